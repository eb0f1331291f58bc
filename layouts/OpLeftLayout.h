/*
 * Lays out a column of buttons and toggles, 88 wide, at x 343 on the top edge. Each OpLeftRegion
 * value is also an index into the region table, so the two must change together and keep the same
 * order.
 */
#pragma once
// The layout of the left button column (screens).
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class OpLeftRegion : uint8_t {
    Title,
    About,
    Game,
    Visuals,
    SongInfo,
    Zap,
    Effects,
    InstrExt,
    Filter,
    AdvEdit,
    Mixer,
    TrackEd,
    // An uncaptioned button fills this place; its table row keeps the two values after it on their
    // own regions.
    Spare,
    AddChannels,
    RemoveChannels,
};

// The title takes index 0, so a control's ColumnRow number is its index minus one. RemoveChannels
// breaks the pattern: it shares row 12 with AddChannels and starts at x 44, half the column width.
inline constexpr LayoutRegion kOpLeftRegions[] = {
    {0, 3, 88, 16, RegionKind::Label, "Screens"},  // Title
    {0, ColumnRow(0), ButtonW(10), 16, RegionKind::Toggle, "About"},  // About
    {0, ColumnRow(1), ButtonW(10), 16, RegionKind::Toggle, "Game"},  // Game
    {0, ColumnRow(2), ButtonW(10), 16, RegionKind::Toggle, "Visuals"},  // Visuals
    {0, ColumnRow(3), ButtonW(10), 16, RegionKind::Toggle, "Song Info"},  // SongInfo
    {0, ColumnRow(4), ButtonW(10), 16, RegionKind::Button, "Zap"},  // Zap
    {0, ColumnRow(5), ButtonW(10), 16, RegionKind::Toggle, "Effects"},  // Effects
    {0, ColumnRow(6), ButtonW(10), 16, RegionKind::Toggle, "Instr Ext"},  // InstrExt
    {0, ColumnRow(7), ButtonW(10), 16, RegionKind::Toggle, "Filter"},  // Filter
    {0, ColumnRow(8), ButtonW(10), 16, RegionKind::Toggle, "Adv. Edit"},  // AdvEdit
    {0, ColumnRow(9), ButtonW(10), 16, RegionKind::Toggle, "Mixer"},  // Mixer
    {0, ColumnRow(10), ButtonW(10), 16, RegionKind::Toggle, "Track Ed"},  // TrackEd
    {0, ColumnRow(11), ButtonW(10), 16, RegionKind::Button, ""},  // Spare
    {0, ColumnRow(12), ButtonW(4), 16, RegionKind::Button, "+Ch"},  // AddChannels
    {44, ColumnRow(12), ButtonW(4), 16, RegionKind::Button, "-Ch"},  // RemoveChannels
};
// RemoveChannels is 14, so 15 rows are required; two swapped rows would still pass.
static_assert(std::size(kOpLeftRegions) == size_t(OpLeftRegion::RemoveChannels) + 1, "one region per name");

inline constexpr ScreenLayout kOpLeftLayout = {"OpLeft", kBgOpLeft, 343, 0, 88, kTopH, kOpLeftRegions, std::size(kOpLeftRegions), kNoRegion};
