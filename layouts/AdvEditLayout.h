#pragma once
// The layout of the advanced edit screen.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class AdvEditRegion : uint8_t {
    Exit,
};

inline constexpr LayoutRegion kAdvEditRegions[] = {
    {442, 223, TextW(8), 20, RegionKind::Button, "Exit"},  // Exit
};
static_assert(std::size(kAdvEditRegions) == size_t(AdvEditRegion::Exit) + 1, "one region per name");

inline constexpr ScreenLayout kAdvEditLayout = {"AdvEdit", kBgAdvEdit, 0, 0, 519, kTopH, kAdvEditRegions, std::size(kAdvEditRegions), int16_t(AdvEditRegion::Exit)};
