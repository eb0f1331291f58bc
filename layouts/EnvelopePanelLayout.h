#pragma once
// The envelope panel the instrument editor (volume and panning) and the
// filter editor (cutoff and resonance) share: one block of regions per panel,
// the same controls at the same places, placed by the panel's row positions.
#include <array>
#include <cstddef>

#include "layouts/Layout.h"

// The regions of one panel, in block order.
enum class EnvPanelRegion : uint8_t {
    On0, On1, On2, On3, On4, On5, On6, On7,                  // envelope i on/off
    Edit0, Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7,  // envelope i is the edited one
    Sustain, SustainUp, SustainDown,
    Loop, LoopStartUp, LoopStartDown, LoopEndUp, LoopEndDown,
    Preset0, Preset1, Preset2, Preset3, Preset4, Preset5, Preset6, Preset7,
    Add, Del,
    SustainValue, LoopStartValue, LoopEndValue,              // wells of the numbers the screen draws
    SustainLabel, LoopLabel, LoopStartLabel, LoopEndLabel,   // what the toggles and value rows set
    Points,                                                  // the drawing area
    TimingOff, TimingOn,                                     // only where the panel has timing
};
constexpr size_t kEnvPanelRegionsNoTiming = size_t(EnvPanelRegion::Points) + 1;
constexpr size_t kEnvPanelRegions = size_t(EnvPanelRegion::TimingOn) + 1;
constexpr int kEnvPanelSlots = 8;

// Frame rows of one panel (the layouts subtract the screen's origin).
struct EnvPanelRows {
    int16_t on, edit, sustain, sustainValue, loop, loopStart, loopEnd, preset, addDel, timing;
    int16_t pointsTop, pointsHeight;
};
inline constexpr EnvPanelRows kEnvPanelUpper = {250, 258, 276, 296, 316, 336, 356, 252, 254, 274, 270, 110};
inline constexpr EnvPanelRows kEnvPanelLower = {381, 389, 408, 428, 448, 468, 488, 383, 386, 405, 402, 110};

constexpr int16_t kEnvSlotX = 83;
constexpr int16_t kEnvPresetX = 275;
constexpr int16_t kEnvSlotStep = 20;
constexpr int16_t kEnvToggleX = 439;
constexpr int16_t kEnvUpX = 526;
constexpr int16_t kEnvDownX = 546;
constexpr int16_t kEnvAddX = 441;
constexpr int16_t kEnvDelX = 501;
constexpr int16_t kEnvTimingOffX = 499;
constexpr int16_t kEnvTimingOnX = 533;
// Where the screen draws the sustain point and loop values (eight characters
// right of the toggles, on the value rows), and their wells around them.
constexpr int16_t kEnvValueX = kEnvToggleX + 8 * 8;
constexpr int16_t kEnvValueInsetX = 4, kEnvValueInsetY = 2, kEnvValueW = 24;

inline constexpr const char* kSlotCaptions[kEnvPanelSlots] = {"1", "2", "3", "4", "5", "6", "7", "8"};

// Writes one panel's block at out[at..]; timing adds the two timing buttons.
template <size_t N>
constexpr size_t AppendEnvPanel(std::array<LayoutRegion, N>& out, size_t at, const EnvPanelRows& r, int16_t originY,
                                bool timing) {
    auto put = [&](int x, int y, int w, int h, RegionKind kind, const char* caption) {
        out[at++] = {int16_t(x), int16_t(y - originY), int16_t(w), int16_t(h), kind, caption};
    };
    for (int i = 0; i < kEnvPanelSlots; ++i) put(kEnvSlotX + kEnvSlotStep * i, r.on, ButtonW(1), 8, RegionKind::Toggle, "");
    for (int i = 0; i < kEnvPanelSlots; ++i)
        put(kEnvSlotX + kEnvSlotStep * i, r.edit, ButtonW(1), 12, RegionKind::Toggle, kSlotCaptions[i]);
    put(kEnvToggleX, r.sustain, ButtonW(1), 16, RegionKind::Toggle, "S");
    put(kEnvUpX, r.sustainValue, ButtonW(1), 16, RegionKind::Button, "+");
    put(kEnvDownX, r.sustainValue, ButtonW(1), 16, RegionKind::Button, "-");
    put(kEnvToggleX, r.loop, ButtonW(1), 16, RegionKind::Toggle, "L");
    put(kEnvUpX, r.loopStart, ButtonW(1), 16, RegionKind::Button, "+");
    put(kEnvDownX, r.loopStart, ButtonW(1), 16, RegionKind::Button, "-");
    put(kEnvUpX, r.loopEnd, ButtonW(1), 16, RegionKind::Button, "+");
    put(kEnvDownX, r.loopEnd, ButtonW(1), 16, RegionKind::Button, "-");
    for (int j = 0; j < kEnvPanelSlots; ++j)
        put(kEnvPresetX + kEnvSlotStep * j, r.preset, ButtonW(1), 16, RegionKind::Button, kSlotCaptions[j]);
    put(kEnvAddX, r.addDel, TextW(6), 20, RegionKind::Button, "Add");
    put(kEnvDelX, r.addDel, TextW(7), 20, RegionKind::Button, "Del");
    for (int16_t y : {r.sustainValue, r.loopStart, r.loopEnd})
        put(kEnvValueX - kEnvValueInsetX, y - kEnvValueInsetY, kEnvValueW, 16, RegionKind::TextField, "");
    constexpr int16_t labelW = kEnvValueX - kEnvValueInsetX - kEnvToggleX;
    put(kEnvToggleX, r.sustainValue, labelW, 16, RegionKind::Label, "Sustain");
    put(kEnvToggleX + ButtonW(1) + 2, r.loop, kEnvUpX - kEnvToggleX - ButtonW(1) - 4, 16, RegionKind::Label, "Loop");
    put(kEnvToggleX, r.loopStart, labelW, 16, RegionKind::Label, "Start");
    put(kEnvToggleX, r.loopEnd, labelW, 16, RegionKind::Label, "End");
    put(2, r.pointsTop, 430, r.pointsHeight, RegionKind::Panel, "");
    if (timing) {
        put(kEnvTimingOffX, r.timing, ButtonW(3), 16, RegionKind::Toggle, "Tck");
        put(kEnvTimingOnX, r.timing, ButtonW(3), 16, RegionKind::Toggle, "BPM");
    }
    return at;
}

// The region of a panel's block that starts at first.
constexpr size_t EnvRegionIndex(size_t first, EnvPanelRegion r) { return first + size_t(r); }
