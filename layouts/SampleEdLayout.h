#pragma once
// The layout of the sample editor: the waveform across the full width, the
// loop type and points, the selection edits, the clone link and the sign
// conversion.
#include <array>

#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class SampleEdRegion : uint8_t {
    Wave,            // the waveform with the loop marker handles
    LoopNone, LoopForward, LoopPingPong,
    LoopStartUp, LoopStartDown, LoopEndUp, LoopEndDown,
    SelectAll, Deselect, Delete, Crop, Cut, Copy, Paste,
    DoClone,
    Convert,
    ConvertWords,
    Exit,
    LoopStartLabel, LoopEndLabel,
    Count,
};

inline constexpr std::array<LayoutRegion, size_t(SampleEdRegion::Count)> kSampleEdRegions = {{
    {0, 0, 800, 264, RegionKind::Panel, ""},                  // Wave
    {2, 267, TextW(2), 20, RegionKind::Toggle, "Off"},        // LoopNone
    {32, 267, TextW(2), 20, RegionKind::Toggle, "Fwd"},       // LoopForward
    {62, 267, TextW(2), 20, RegionKind::Toggle, "P-P"},       // LoopPingPong
    {103, 287, TextW(1), 20, RegionKind::Button, "+"},        // LoopStartUp
    {121, 287, TextW(1), 20, RegionKind::Button, "-"},        // LoopStartDown
    {103, 307, TextW(1), 20, RegionKind::Button, "+"},        // LoopEndUp
    {121, 307, TextW(1), 20, RegionKind::Button, "-"},        // LoopEndDown
    {142, 267, TextW(8), 20, RegionKind::Button, "SelAll"},   // SelectAll
    {142, 287, TextW(8), 20, RegionKind::Button, "DeSel"},    // Deselect
    {142, 307, TextW(8), 20, RegionKind::Button, "Delete"},   // Delete
    {142, 327, TextW(8), 20, RegionKind::Button, "Crop"},     // Crop
    {216, 267, TextW(8), 20, RegionKind::Button, "Cut"},      // Cut
    {216, 287, TextW(8), 20, RegionKind::Button, "Copy"},     // Copy
    {216, 307, TextW(8), 20, RegionKind::Button, "Paste"},    // Paste
    {20, 325, TextW(8), 20, RegionKind::Button, "Do Clone"},  // DoClone
    {750, 267, TextW(5), 20, RegionKind::Button, "Conv."},    // Convert
    {750, 287, TextW(5), 20, RegionKind::Button, "ConvW"},    // ConvertWords
    {725, 328, TextW(8), 20, RegionKind::Button, "Exit"},     // Exit
    {2, 288, 42, 16, RegionKind::Label, "Start"},             // LoopStartLabel
    {2, 308, 42, 16, RegionKind::Label, "End"},               // LoopEndLabel
}};

inline constexpr ScreenLayout kSampleEdLayout = {"SampleEd", kBgSampleEd, 0, kEditY, 800, kEditH, kSampleEdRegions.data(),
                                                 kSampleEdRegions.size(), int16_t(SampleEdRegion::Exit)};
