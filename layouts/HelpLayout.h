#pragma once
// The layout of the help screen.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

// Help text at (170, 5) downwards, 74 columns; scroll bar on the right.
enum class HelpRegion : uint8_t {
    Title,
    EffectsToggle,
    EffectsLabel,
    Text,
    ScrollUp,
    ScrollBar,
    ScrollDown,
    Exit,
};

inline constexpr LayoutRegion kHelpRegions[] = {
    {5, 6, 150, 16, RegionKind::Label, "Help"},  // Title
    {5, 29, ButtonW(1), 16, RegionKind::Toggle, ""},  // EffectsToggle
    {24, 29, 120, 16, RegionKind::Label, "Effects"},  // EffectsLabel
    {166, 2, 612, 244, RegionKind::Panel, ""},  // Text
    {782, 4, ButtonW(1), 16, RegionKind::Button, "^"},  // ScrollUp
    {782, 20, 16, 209, RegionKind::ScrollBar, ""},  // ScrollBar
    {782, 230, ButtonW(1), 16, RegionKind::Button, "v"},  // ScrollDown
    {5, 223, TextW(8), 20, RegionKind::Button, "Exit"},  // Exit
};
static_assert(std::size(kHelpRegions) == size_t(HelpRegion::Exit) + 1, "one region per name");

inline constexpr ScreenLayout kHelpLayout = {"Help", kBgHelp, 0, 0, 800, kTopH, kHelpRegions, std::size(kHelpRegions), int16_t(HelpRegion::Exit)};
