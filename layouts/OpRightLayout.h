/*
 * Lays out a second 88-wide column, with a title over thirteen full-width controls. An
 * OpRightRegion value picks its row in the region table by position, so a new control has to be
 * inserted at the same place in both.
 */
#pragma once
// The layout of the right button column (transport).
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class OpRightRegion : uint8_t {
    Title,
    Play,
    PlayPattern,
    Stop,
    RecordSong,
    RecordPattern,
    DiskOp,
    InstrEd,
    SampleEd,
    Synths,
    Config,
    Help,
    Cpu,
    Quit,
};

// With the title at index 0, each control sits on the ColumnRow one below its index: Quit is 13
// and lies on row 12.
inline constexpr LayoutRegion kOpRightRegions[] = {
    {0, 3, 88, 16, RegionKind::Label, "Tracker"},  // Title
    {0, ColumnRow(0), ButtonW(10), 16, RegionKind::Button, "Play"},  // Play
    {0, ColumnRow(1), ButtonW(10), 16, RegionKind::Button, "Play Pat"},  // PlayPattern
    {0, ColumnRow(2), ButtonW(10), 16, RegionKind::Button, "Stop"},  // Stop
    {0, ColumnRow(3), ButtonW(10), 16, RegionKind::Button, "Rec Song"},  // RecordSong
    {0, ColumnRow(4), ButtonW(10), 16, RegionKind::Button, "Rec Pat"},  // RecordPattern
    {0, ColumnRow(5), ButtonW(10), 16, RegionKind::Button, "Disk Op"},  // DiskOp
    {0, ColumnRow(6), ButtonW(10), 16, RegionKind::Toggle, "Instr Ed"},  // InstrEd
    {0, ColumnRow(7), ButtonW(10), 16, RegionKind::Toggle, "Sample Ed"},  // SampleEd
    {0, ColumnRow(8), ButtonW(10), 16, RegionKind::Toggle, "Synths"},  // Synths
    {0, ColumnRow(9), ButtonW(10), 16, RegionKind::Button, "Config"},  // Config
    {0, ColumnRow(10), ButtonW(10), 16, RegionKind::Button, "Help"},  // Help
    {0, ColumnRow(11), ButtonW(10), 16, RegionKind::Toggle, "CPU"},  // Cpu
    {0, ColumnRow(12), ButtonW(10), 16, RegionKind::Button, "Quit"},  // Quit
};
// This compares the length alone (Quit is 13, so 14 rows); the order has to be checked by eye
// against the trailing names.
static_assert(std::size(kOpRightRegions) == size_t(OpRightRegion::Quit) + 1, "one region per name");

// The x of 431 is the left column's 343 plus its width of 88, so moving or widening that column
// means changing this value too.
inline constexpr ScreenLayout kOpRightLayout = {"OpRight", kBgOpRight, 431, 0, 88, kTopH, kOpRightRegions, std::size(kOpRightRegions), kNoRegion};
