/*
 * Lays out a full-width screen at the top edge: title and counts on the left, a scrollable comment
 * panel on the right. Captions and the fields they describe are separate regions, and
 * SongInfoRegion values index the table in order.
 */
#pragma once
// The layout of the song information screen.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

// Title at (80, 30), counts at x 80, comments at (355, 21) downwards.
enum class SongInfoRegion : uint8_t {
    Title,
    TitleLabel,
    TitleField,
    ChannelsLabel,
    Channels,
    InstrumentsLabel,
    Instruments,
    SamplesLabel,
    Samples,
    EffectsLabel,
    Effects,
    SynthsLabel,
    Synths,
    CommentsLabel,
    Comments,
    ScrollUp,
    ScrollBar,
    ScrollDown,
    Exit,
};

// Captions start at x 6 and are 70 wide, so their fields begin at 76. The comment panel spans y 18
// to 246, and the scroll column beside it fits that height: up button at 19, bar from 35 to 229,
// down button from 230 to 246. Changing the panel's height means adjusting these three as well.
inline constexpr LayoutRegion kSongInfoRegions[] = {
    {6, 6, 150, 16, RegionKind::Label, "Song information"},  // Title
    {6, 27, 70, 18, RegionKind::Label, "Title"},  // TitleLabel
    {76, 26, 270, 20, RegionKind::TextField, ""},  // TitleField
    {6, 119, 70, 17, RegionKind::Label, "Channels"},  // ChannelsLabel
    {76, 119, 36, 17, RegionKind::TextField, ""},  // Channels
    {6, 137, 70, 17, RegionKind::Label, "Instrs"},  // InstrumentsLabel
    {76, 137, 36, 17, RegionKind::TextField, ""},  // Instruments
    {6, 155, 70, 17, RegionKind::Label, "Samples"},  // SamplesLabel
    {76, 155, 36, 17, RegionKind::TextField, ""},  // Samples
    {6, 174, 70, 17, RegionKind::Label, "Effects"},  // EffectsLabel
    {76, 174, 36, 17, RegionKind::TextField, ""},  // Effects
    {6, 193, 70, 17, RegionKind::Label, "Synths"},  // SynthsLabel
    {76, 193, 36, 17, RegionKind::TextField, ""},  // Synths
    {351, 2, 150, 16, RegionKind::Label, "Comments"},  // CommentsLabel
    {351, 18, 428, 228, RegionKind::Panel, ""},  // Comments
    {782, 19, ButtonW(1), 16, RegionKind::Button, "^"},  // ScrollUp
    {782, 35, 16, 194, RegionKind::ScrollBar, ""},  // ScrollBar
    {782, 230, ButtonW(1), 16, RegionKind::Button, "v"},  // ScrollDown
    {6, 223, TextW(8), 20, RegionKind::Button, "Exit"},  // Exit
};
// Exit is 18, so 19 rows are required.
static_assert(std::size(kSongInfoRegions) == size_t(SongInfoRegion::Exit) + 1, "one region per name");

// Exit's index goes in the last field, cast because a scoped enum does not convert to an integer
// by itself.
inline constexpr ScreenLayout kSongInfoLayout = {"SongInfo", kBgSongInfo, 0, 0, 800, kTopH, kSongInfoRegions, std::size(kSongInfoRegions), int16_t(SongInfoRegion::Exit)};
