#pragma once
// The layout of the channel information panel: the order list with its
// steppers, song length and restart, BPM, speed and cursor step, the pattern
// number and rows, the CPU bar and the two master scopes.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class InfoChanRegion : uint8_t {
    OrderList,
    OrderPrevious,
    OrderScroll,
    OrderNext,
    EntryUp,
    EntryDown,
    Insert,
    Delete,
    LengthLabel,
    LengthUp,
    LengthDown,
    RestartLabel,
    RestartUp,
    RestartDown,
    LeftScope,
    RightScope,
    BpmLabel,
    BpmUp,
    BpmDown,
    TempoLabel,
    TempoUp,
    TempoDown,
    StepLabel,
    StepUp,
    StepDown,
    PatternLabel,
    PatternUp,
    PatternDown,
    RowsLabel,
    RowsUp,
    RowsDown,
    Expand,
    Shrink,
    CpuLabel,
    CpuBar,
};

inline constexpr LayoutRegion kInfoChanRegions[] = {
    {2, 3, 60, 68, RegionKind::Panel, ""},  // OrderList
    {64, 4, ButtonW(1), 16, RegionKind::Button, "-"},  // OrderPrevious
    {65, 21, 14, 37, RegionKind::ScrollBar, ""},  // OrderScroll
    {64, 58, ButtonW(1), 16, RegionKind::Button, "+"},  // OrderNext
    {84, 30, ButtonW(1), 16, RegionKind::Button, "+"},  // EntryUp
    {101, 30, ButtonW(1), 16, RegionKind::Button, "-"},  // EntryDown
    {84, 7, TextW(3), 20, RegionKind::Button, "Ins"},  // Insert
    {84, 51, TextW(3), 20, RegionKind::Button, "Del"},  // Delete
    {2, 74, 60, 16, RegionKind::Label, "Length"},  // LengthLabel
    {84, 74, ButtonW(1), 16, RegionKind::Button, "+"},  // LengthUp
    {101, 74, ButtonW(1), 16, RegionKind::Button, "-"},  // LengthDown
    {2, 91, 60, 16, RegionKind::Label, "Restart"},  // RestartLabel
    {84, 91, ButtonW(1), 16, RegionKind::Button, "+"},  // RestartUp
    {101, 91, ButtonW(1), 16, RegionKind::Button, "-"},  // RestartDown
    {121, 1, 109, 43, RegionKind::Panel, ""},  // LeftScope
    {232, 1, 110, 43, RegionKind::Panel, ""},  // RightScope
    {122, 50, 34, 16, RegionKind::Label, "BPM"},  // BpmLabel
    {194, 49, ButtonW(1), 16, RegionKind::Button, "+"},  // BpmUp
    {211, 49, ButtonW(1), 16, RegionKind::Button, "-"},  // BpmDown
    {122, 70, 42, 16, RegionKind::Label, "Speed"},  // TempoLabel
    {194, 70, ButtonW(1), 16, RegionKind::Button, "+"},  // TempoUp
    {211, 70, ButtonW(1), 16, RegionKind::Button, "-"},  // TempoDown
    {122, 90, 42, 16, RegionKind::Label, "Step"},  // StepLabel
    {194, 90, ButtonW(1), 16, RegionKind::Button, "+"},  // StepUp
    {211, 90, ButtonW(1), 16, RegionKind::Button, "-"},  // StepDown
    {234, 48, 42, 16, RegionKind::Label, "Patt"},  // PatternLabel
    {305, 49, ButtonW(1), 16, RegionKind::Button, "+"},  // PatternUp
    {325, 49, ButtonW(1), 16, RegionKind::Button, "-"},  // PatternDown
    {234, 68, 34, 16, RegionKind::Label, "Rows"},  // RowsLabel
    {305, 69, ButtonW(1), 16, RegionKind::Button, "+"},  // RowsUp
    {325, 69, ButtonW(1), 16, RegionKind::Button, "-"},  // RowsDown
    {230, 87, TextW(6), 20, RegionKind::Button, "Expd."},  // Expand
    {286, 87, TextW(6), 20, RegionKind::Button, "Srnk."},  // Shrink
    {78, 112, 32, 16, RegionKind::Label, "CPU"},  // CpuLabel
    {111, 114, 56, 12, RegionKind::Meter, ""},  // CpuBar
};
static_assert(std::size(kInfoChanRegions) == size_t(InfoChanRegion::CpuBar) + 1, "one region per name");

inline constexpr ScreenLayout kInfoChanLayout = {"InfoChan", kBgInfoChan, 0, 0, 343, kTopH, kInfoChanRegions, std::size(kInfoChanRegions), kNoRegion};
