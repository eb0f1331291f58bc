/*
 * Pairs a 320 x 240 drawing area with two buttons to its right, in a panel 431 pixels wide.
 */
#pragma once
// The layout of the visual-effect screen.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class FunVisRegion : uint8_t {
    Picture,
    Load,
    Exit,
};

// The picture ends at x 330, so the buttons from x 343 on stay clear of it.
inline constexpr LayoutRegion kFunVisRegions[] = {
    {10, 4, 320, 240, RegionKind::Panel, ""},  // Picture
    {343, 25, TextW(9), 20, RegionKind::Button, "Load"},  // Load
    {356, 225, TextW(8), 20, RegionKind::Button, "Exit"},  // Exit
};
static_assert(std::size(kFunVisRegions) == size_t(FunVisRegion::Exit) + 1, "one region per name");

inline constexpr ScreenLayout kFunVisLayout = {"FunVis", kBgFunVis, 0, 0, 431, kTopH, kFunVisRegions, std::size(kFunVisRegions), int16_t(FunVisRegion::Exit)};
