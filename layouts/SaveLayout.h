/*
 * Lays out a 500 x 252 dialog with a name field, a toggle for each file format, the WAV settings
 * and the closing buttons. Each toggle and its caption are separate regions, so code that handles
 * a format has two SaveRegion values to deal with. Those values index the region table, and both
 * lists must keep the same order.
 */
#pragma once
// The layout of the save dialog.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

// Save dialog at (150, 150).
enum class SaveRegion : uint8_t {
    Title,
    NameField,
    SongToggle,
    SongLabel,
    WavToggle,
    WavLabel,
    RenderLabel,
    XmToggle,
    XmLabel,
    ModToggle,
    ModLabel,
    MidiToggle,
    MidiLabel,
    PlainToggle,
    PlainLabel,
    OggToggle,
    OggLabel,
    Bits32,
    Bits24,
    Bits16,
    Bits8,
    RateLabel,
    RateUp,
    RateDown,
    SeparateFiles,
    Cancel,
    Save,
};

// Positions count from the dialog's corner, so Save at (396, 227) appears at (546, 377) on screen.
// Captions start 21 to the right of their toggle, as with 5 and 26; Ogg is reversed, its caption
// ending at 428 just before the toggle at 430. The four bit-depth toggles step by 57, from 57 to
// 228.
inline constexpr LayoutRegion kSaveRegions[] = {
    {4, 3, 92, 14, RegionKind::Label, "Save as:"},  // Title
    {96, 1, 200, 18, RegionKind::TextField, ""},  // NameField
    {5, 20, TextW(1), 20, RegionKind::Toggle, ""},  // SongToggle
    {26, 20, 150, 20, RegionKind::Label, "Song file"},  // SongLabel
    {5, 97, TextW(1), 20, RegionKind::Toggle, ""},  // WavToggle
    {26, 97, 30, 20, RegionKind::Label, "WAV"},  // WavLabel
    {26, 77, 150, 18, RegionKind::Label, "WAV render"},  // RenderLabel
    {5, 180, TextW(1), 20, RegionKind::Toggle, ""},  // XmToggle
    {26, 180, 100, 20, RegionKind::Label, "XM"},  // XmLabel
    {5, 200, TextW(1), 20, RegionKind::Toggle, ""},  // ModToggle
    {26, 200, 100, 20, RegionKind::Label, "MOD"},  // ModLabel
    {5, 220, TextW(1), 20, RegionKind::Toggle, ""},  // MidiToggle
    {26, 220, 100, 20, RegionKind::Label, "MIDI"},  // MidiLabel
    {200, 20, TextW(1), 20, RegionKind::Toggle, ""},  // PlainToggle
    {221, 20, 100, 20, RegionKind::Label, "Plain"},  // PlainLabel
    {430, 20, TextW(1), 20, RegionKind::Toggle, ""},  // OggToggle
    {392, 20, 36, 20, RegionKind::Label, "Ogg"},  // OggLabel
    {57, 97, TextW(3), 20, RegionKind::Toggle, "32"},  // Bits32
    {114, 97, TextW(3), 20, RegionKind::Toggle, "24"},  // Bits24
    {171, 97, TextW(3), 20, RegionKind::Toggle, "16"},  // Bits16
    {228, 97, TextW(3), 20, RegionKind::Toggle, "8"},  // Bits8
    {57, 120, 110, 20, RegionKind::Label, "Rate"},  // RateLabel
    {237, 120, ButtonW(1), 16, RegionKind::Button, "+"},  // RateUp
    {255, 120, ButtonW(1), 16, RegionKind::Button, "-"},  // RateDown
    {290, 97, TextW(3), 23, RegionKind::Toggle, "Stm"},  // SeparateFiles
    {306, 227, TextW(10), 20, RegionKind::Button, "Cancel"},  // Cancel
    {396, 227, TextW(10), 20, RegionKind::Button, "Save"},  // Save
};
// Save is 26, so the table must hold 27 rows. A toggle and its label entered in the wrong order
// would not be caught.
static_assert(std::size(kSaveRegions) == size_t(SaveRegion::Save) + 1, "one region per name");

inline constexpr ScreenLayout kSaveLayout = {"Save", kBgSave, 150, 150, 500, 252, kSaveRegions, std::size(kSaveRegions), kNoRegion};
