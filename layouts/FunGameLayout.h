/*
 * Lays out a full-width top panel with play controls at the lower left and the remaining buttons
 * stacked at the right, indexed by enum value.
 */
#pragma once
// The layout of the game screen.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class FunGameRegion : uint8_t {
    Play,
    Reset,
    Load,
    About,
    Help,
    Exit,
};

// Play is a toggle, so it stays lit while on; the right-hand buttons step by 22, leaving 2 pixels
// between them.
inline constexpr LayoutRegion kFunGameRegions[] = {
    {15, 198, TextW(8), 20, RegionKind::Toggle, "Play"},  // Play
    {15, 223, TextW(8), 20, RegionKind::Button, "Reset"},  // Reset
    {718, 157, TextW(8), 20, RegionKind::Button, "Load"},  // Load
    {718, 179, TextW(8), 20, RegionKind::Button, "About"},  // About
    {718, 201, TextW(8), 20, RegionKind::Button, "Help"},  // Help
    {718, 223, TextW(8), 20, RegionKind::Button, "Exit"},  // Exit
};
static_assert(std::size(kFunGameRegions) == size_t(FunGameRegion::Exit) + 1, "one region per name");

inline constexpr ScreenLayout kFunGameLayout = {"FunGame", kBgFunGame, 0, 0, 800, kTopH, kFunGameRegions, std::size(kFunGameRegions), int16_t(FunGameRegion::Exit)};
