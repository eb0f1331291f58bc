#pragma once
// The layout of the track editor panel.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

// Track editor's right-hand panel, origin (542, 248).
enum class ChanEdRegion : uint8_t {
    Exit,
};

inline constexpr LayoutRegion kChanEdRegions[] = {
    {183, 327, TextW(8), 20, RegionKind::Button, "Exit"},  // Exit
};
static_assert(std::size(kChanEdRegions) == size_t(ChanEdRegion::Exit) + 1, "one region per name");

inline constexpr ScreenLayout kChanEdLayout = {"ChanEd", kBgChanEd, 542, kEditY, 258, kEditH, kChanEdRegions, std::size(kChanEdRegions), int16_t(ChanEdRegion::Exit)};
