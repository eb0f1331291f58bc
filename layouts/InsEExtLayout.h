#pragma once
// The layout of the extended instrument editor.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class InsEExtRegion : uint8_t {
    Exit,
};

inline constexpr LayoutRegion kInsEExtRegions[] = {
    {725, 327, TextW(8), 20, RegionKind::Button, "Exit"},  // Exit
};
static_assert(std::size(kInsEExtRegions) == size_t(InsEExtRegion::Exit) + 1, "one region per name");

inline constexpr ScreenLayout kInsEExtLayout = {"InsEExt", kBgInsEExt, 0, kEditY, 800, kEditH, kInsEExtRegions, std::size(kInsEExtRegions), int16_t(InsEExtRegion::Exit)};
