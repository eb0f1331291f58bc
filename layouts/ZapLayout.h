/*
 * Lays out a 256 x 100 dialog with four choices of what to clear and a Cancel button. ZapRegion
 * values index the region table, so both keep one order.
 */
#pragma once
// The layout of the clearing dialog.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

// Clearing dialog at (280, 200).
enum class ZapRegion : uint8_t {
    Title,
    Song,
    Patterns,
    Instruments,
    Effects,
    Cancel,
};

// The choices form two columns, at x 11 and 94, and two rows, at y 50 and 73; Cancel at 62 sits
// midway beside them.
inline constexpr LayoutRegion kZapRegions[] = {
    {4, 4, 248, 18, RegionKind::Label, "Clear what?"},  // Title
    {11, 50, TextW(8), 20, RegionKind::Button, "Song"},  // Song
    {94, 50, TextW(8), 20, RegionKind::Button, "Patterns"},  // Patterns
    {11, 73, TextW(8), 20, RegionKind::Button, "Instrs"},  // Instruments
    {94, 73, TextW(8), 20, RegionKind::Button, "Effects"},  // Effects
    {176, 62, TextW(8), 20, RegionKind::Button, "Cancel"},  // Cancel
};
static_assert(std::size(kZapRegions) == size_t(ZapRegion::Cancel) + 1, "one region per name");

inline constexpr ScreenLayout kZapLayout = {"Zap", kBgZap, 280, 200, 256, 100, kZapRegions, std::size(kZapRegions), kNoRegion};
