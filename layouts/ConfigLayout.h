/*
 * Places two buttons on a full-width top panel; a region's enum value is its table index, which
 * RegionAt relies on.
 */
#pragma once
// The layout of the configuration screen.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class ConfigRegion : uint8_t {
    Save,
    Exit,
};

inline constexpr LayoutRegion kConfigRegions[] = {
    {718, 198, TextW(8), 20, RegionKind::Button, "Save"},  // Save
    {718, 223, TextW(8), 20, RegionKind::Button, "Exit"},  // Exit
};
static_assert(std::size(kConfigRegions) == size_t(ConfigRegion::Exit) + 1, "one region per name");

// Naming Exit here marks it as the region that closes the screen.
inline constexpr ScreenLayout kConfigLayout = {"Config", kBgConfig, 0, 0, 800, kTopH, kConfigRegions, std::size(kConfigRegions), int16_t(ConfigRegion::Exit)};
