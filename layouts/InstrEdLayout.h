#pragma once
// The layout of the instrument editor: the volume and panning envelope
// panels, the sample and fade-out rows, the relative note and the piano.
#include "layouts/Backgrounds.h"
#include "layouts/EnvelopePanelLayout.h"
#include "layouts/Layout.h"

// The value rows, top to bottom (each a "-" button, a slider and a "+" button).
enum class InstrEdRow : uint8_t { Volume, Panning, FineTune, FadeOut };
constexpr int kInstrEdRows = 4;
inline constexpr int16_t kInstrEdRowTextY[kInstrEdRows] = {254, 272, 290, 319};
inline constexpr const char* kInstrEdRowCaptions[kInstrEdRows] = {"Volume", "Panning", "Fine", "Fadeout"};
constexpr int16_t kInstrEdValueX = 575;
constexpr int16_t kInstrEdDownX = 677;
constexpr int16_t kInstrEdUpX = 777;
constexpr int16_t kInstrEdSliderLeft = 693;
constexpr int16_t kInstrEdSliderRight = 777;

enum class InstrEdRegion : uint8_t {
    VolumeEnvelope = 0,                                  // a block of kEnvPanelRegions
    PanningEnvelope = uint8_t(kEnvPanelRegions),         // a block of kEnvPanelRegions
    FirstRow = uint8_t(2 * kEnvPanelRegions),            // per row: down, slider, up
    OctaveUp = uint8_t(FirstRow + 3 * kInstrEdRows),
    OctaveDown,
    HalftoneUp,
    HalftoneDown,
    Piano,
    Exit,
    FirstLabel,                                          // the rows' captions
    RelativeNoteLabel = uint8_t(FirstLabel + kInstrEdRows),
    VolumeEnvelopeLabel,
    PanningEnvelopeLabel,
    Count,
};

// The region of row's part: 0 down, 1 slider, 2 up.
constexpr size_t InstrEdRowRegion(InstrEdRow row, int part) {
    return size_t(InstrEdRegion::FirstRow) + 3 * size_t(row) + size_t(part);
}

constexpr auto MakeInstrEdRegions() {
    std::array<LayoutRegion, size_t(InstrEdRegion::Count)> r{};
    size_t at = AppendEnvPanel(r, 0, kEnvPanelUpper, kEditY, true);
    at = AppendEnvPanel(r, at, kEnvPanelLower, kEditY, true);
    for (int i = 0; i < kInstrEdRows; ++i) {
        const int16_t y = int16_t(kInstrEdRowTextY[i] - kEditY);
        r[at++] = {kInstrEdDownX, y, ButtonW(1), 16, RegionKind::Button, "-"};
        r[at++] = {kInstrEdSliderLeft, int16_t(y + 1), kInstrEdSliderRight - kInstrEdSliderLeft, 14,
                   RegionKind::Slider, ""};
        r[at++] = {kInstrEdUpX, y, ButtonW(1), 16, RegionKind::Button, "+"};
    }
    r[at++] = {575, 462 - kEditY, TextW(11), 20, RegionKind::Button, "Octave up"};
    r[at++] = {575, 483 - kEditY, TextW(11), 20, RegionKind::Button, "Octave down"};
    r[at++] = {681, 462 - kEditY, TextW(13), 20, RegionKind::Button, "Halftone up"};
    r[at++] = {681, 483 - kEditY, TextW(13), 20, RegionKind::Button, "Halftone down"};
    r[at++] = {8, 512 - kEditY, 785, 88, RegionKind::Panel, ""};
    r[at++] = {736, 408 - kEditY, TextW(6), 20, RegionKind::Button, "Exit"};
    for (int i = 0; i < kInstrEdRows; ++i)
        r[at++] = {kInstrEdValueX, int16_t(kInstrEdRowTextY[i] - kEditY), 80, 16, RegionKind::Label,
                   kInstrEdRowCaptions[i]};
    r[at++] = {kInstrEdValueX, 444 - kEditY, 100, 16, RegionKind::Label, "Relative note"};
    r[at++] = {4, 252 - kEditY, 76, 16, RegionKind::Label, "Volume"};
    r[at++] = {4, 384 - kEditY, 76, 16, RegionKind::Label, "Panning"};
    return r;
}

inline constexpr auto kInstrEdRegions = MakeInstrEdRegions();

inline constexpr ScreenLayout kInstrEdLayout = {"InstrEd", kBgInstrEd, 0, kEditY, 800, kEditH, kInstrEdRegions.data(),
                                                kInstrEdRegions.size(), int16_t(InstrEdRegion::Exit)};
