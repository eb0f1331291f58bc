/*
 * Builds the region table at compile time from two shared envelope blocks followed by the screen's
 * own controls and captions. The enum holds only the first index of each repeated group, and
 * callers add an offset to it. MakeInstrFltRegions fills the table strictly in that order, so enum
 * and builder must change together.
 */
#pragma once
// The layout of the instrument filter editor: the cutoff and resonance
// envelope panels, the modulation rows and shapes, the filter switch and kind.
#include "layouts/Backgrounds.h"
#include "layouts/EnvelopePanelLayout.h"
#include "layouts/Layout.h"

// The modulation rows, top to bottom (each a "-" button, a slider and a "+" button).
enum class InstrFltRow : uint8_t { ValueA, ValueB, Rate };
constexpr int kInstrFltRows = 3;
// Frame rows; the builder subtracts kEditY, so 254 is stored as 6.
inline constexpr int16_t kInstrFltRowY[kInstrFltRows] = {254, 272, 290};
inline constexpr int16_t kInstrFltSliderH[kInstrFltRows] = {14, 14, 15};
inline constexpr const char* kInstrFltRowCaptions[kInstrFltRows] = {"Value A", "Value B", "Rate"};
constexpr int kInstrFltShapes = 6;
inline constexpr const char* kInstrFltShapeCaptions[kInstrFltShapes] = {"Off", "Sin", "Sqr", "Up", "Dn", "Rnd"};
constexpr int16_t kInstrFltShapeX = 577;
constexpr int16_t kInstrFltShapeStep = 30;
constexpr int16_t kInstrFltShapeY = 324;

// Each block without timing has 42 regions, so ResonanceEnvelope is 42, FirstRow 84, FirstShape
// 93, FilterOn 99 and Count 108.
enum class InstrFltRegion : uint8_t {
    CutoffEnvelope = 0,                                  // a block of kEnvPanelRegionsNoTiming
    ResonanceEnvelope = uint8_t(kEnvPanelRegionsNoTiming),
    FirstRow = uint8_t(2 * kEnvPanelRegionsNoTiming),    // per row: down, slider, up
    FirstShape = uint8_t(FirstRow + 3 * kInstrFltRows),
    FilterOn = uint8_t(FirstShape + kInstrFltShapes),
    KindUp,
    KindDown,
    Exit,
    FirstLabel,                                          // the rows' captions
    ShapeLabel = uint8_t(FirstLabel + kInstrFltRows),
    FilterLabel,
    Count,
};

// Part is 0 for down, 1 for the slider, 2 for up: Rate's slider is 84 + 6 + 1 = 91.
constexpr size_t InstrFltRowRegion(InstrFltRow row, int part) {
    return size_t(InstrFltRegion::FirstRow) + 3 * size_t(row) + size_t(part);
}

// Too many entries fail to compile, but too few would leave zeroed regions at the end, and a
// swapped pair goes unnoticed.
constexpr auto MakeInstrFltRegions() {
    std::array<LayoutRegion, size_t(InstrFltRegion::Count)> r{};
    size_t at = AppendEnvPanel(r, 0, kEnvPanelUpper, kEditY, false);
    at = AppendEnvPanel(r, at, kEnvPanelLower, kEditY, false);
    for (int i = 0; i < kInstrFltRows; ++i) {
        const int16_t y = int16_t(kInstrFltRowY[i] - kEditY);
        r[at++] = {677, y, ButtonW(1), 16, RegionKind::Button, "-"};
        // The track fills the gap exactly: the left button ends at 693 and the right one starts at
        // 693 + 84 = 777.
        r[at++] = {693, int16_t(y + 1), 84, kInstrFltSliderH[i], RegionKind::Slider, ""};
        r[at++] = {777, y, ButtonW(1), 16, RegionKind::Button, "+"};
    }
    // ButtonW(3) - 2 is 30, equal to the step, so the six toggles touch without overlapping.
    for (int k = 0; k < kInstrFltShapes; ++k)
        r[at++] = {int16_t(kInstrFltShapeX + kInstrFltShapeStep * k), kInstrFltShapeY - kEditY, ButtonW(3) - 2, 16,
                   RegionKind::Toggle, kInstrFltShapeCaptions[k]};
    r[at++] = {3, 515 - kEditY, ButtonW(1), 16, RegionKind::Toggle, ""};
    r[at++] = {149, 515 - kEditY, ButtonW(1), 16, RegionKind::Button, "+"};
    r[at++] = {169, 515 - kEditY, ButtonW(1), 16, RegionKind::Button, "-"};
    r[at++] = {725, 576 - kEditY, TextW(8), 20, RegionKind::Button, "Exit"};
    for (int i = 0; i < kInstrFltRows; ++i)
        r[at++] = {572, int16_t(kInstrFltRowY[i] - kEditY), 70, 16, RegionKind::Label, kInstrFltRowCaptions[i]};
    r[at++] = {577, 306 - kEditY, 180, 16, RegionKind::Label, "Modulation shape"};
    r[at++] = {19, 515 - kEditY, 46, 16, RegionKind::Label, "Filter"};  // the switch's; the kind follows at x 67
    return r;
}

inline constexpr auto kInstrFltRegions = MakeInstrFltRegions();

inline constexpr ScreenLayout kInstrFltLayout = {"InstrFlt", kBgInstrFlt, 0, kEditY, 800, kEditH, kInstrFltRegions.data(),
                                                 kInstrFltRegions.size(), int16_t(InstrFltRegion::Exit)};
