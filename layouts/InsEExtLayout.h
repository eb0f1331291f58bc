#pragma once
// The layout of the extended instrument editor: the MIDI or song-synth
// output with its six stepping rows, the effect-to-controller map, the effect
// remap, the transpose and fine-tune rows and the new-note action.
#include <array>

#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

// The six stepping rows, left column then right column.
enum class InsEExtStepper : uint8_t { Channel, Volume, Balance, Bank, Program, Transpose };
constexpr int kInsEExtSteppers = 6;
inline constexpr int16_t kInsEExtStepperY[kInsEExtSteppers] = {287, 305, 323, 287, 305, 323};
inline constexpr int16_t kInsEExtStepperUpX[kInsEExtSteppers] = {110, 110, 110, 263, 263, 263};
inline constexpr const char* kInsEExtStepperCaptions[kInsEExtSteppers] = {"Chn", "Vol", "Bal", "Bank", "Prg", "Trn"};
constexpr int kInsEExtControllers = 16;
constexpr int kInsEExtRemaps = 16;
constexpr int16_t kInsEExtStepGap = 18;   // the decrement lies this far right of the increment

constexpr int16_t ControllerX(int e) { return int16_t(144 + 176 * (e / 8)); }
constexpr int16_t ControllerY(int e) { return int16_t(371 + 18 * (e % 8)); }
constexpr int16_t RemapY(int i) { return int16_t(303 + 18 * i); }

// The slider rows: the instrument's transpose and fine-tune.
enum class InsEExtSlider : uint8_t { Transpose, FineTune };
inline constexpr int16_t kInsEExtSliderY[2] = {254, 272};

enum class InsEExtRegion : uint8_t {
    NoteCut, NoteFade,
    OutputMidi, OutputSynth,
    OutputOn,
    TargetUp, TargetDown,
    FirstStepper,                                                  // per row: up, down
    FirstController = uint8_t(FirstStepper + 2 * kInsEExtSteppers),  // per entry: up, down
    FirstRemap = uint8_t(FirstController + 2 * kInsEExtControllers), // per entry: up, down
    FirstSlider = uint8_t(FirstRemap + 2 * kInsEExtRemaps),          // per row: down, slider, up
    Exit = uint8_t(FirstSlider + 6),
    FirstLabel,
    Count = uint8_t(FirstLabel + kInsEExtSteppers + 6),
};

constexpr auto MakeInsEExtRegions() {
    std::array<LayoutRegion, size_t(InsEExtRegion::Count)> r{};
    size_t at = 0;
    auto put = [&](int x, int y, int w, int h, RegionKind kind, const char* caption) {
        r[at++] = {int16_t(x), int16_t(y - kEditY), int16_t(w), int16_t(h), kind, caption};
    };
    put(463, 255, ButtonW(3), 16, RegionKind::Toggle, "Cut");
    put(503, 255, ButtonW(6), 16, RegionKind::Toggle, "Fade out");
    put(17, 248, ButtonW(9), 16, RegionKind::Toggle, "MIDI port");
    put(102, 248, ButtonW(9), 16, RegionKind::Toggle, "Song synth");
    put(7, 267, ButtonW(1), 16, RegionKind::Toggle, "");
    put(321, 267, ButtonW(1), 16, RegionKind::Button, "+");
    put(339, 267, ButtonW(1), 16, RegionKind::Button, "-");
    for (int k = 0; k < kInsEExtSteppers; ++k) {
        put(kInsEExtStepperUpX[k], kInsEExtStepperY[k], ButtonW(1), 16, RegionKind::Button, "+");
        put(kInsEExtStepperUpX[k] + kInsEExtStepGap, kInsEExtStepperY[k], ButtonW(1), 16, RegionKind::Button, "-");
    }
    for (int e = 0; e < kInsEExtControllers; ++e) {
        put(ControllerX(e), ControllerY(e), ButtonW(1), 16, RegionKind::Button, "+");
        put(ControllerX(e) + kInsEExtStepGap, ControllerY(e), ButtonW(1), 16, RegionKind::Button, "-");
    }
    for (int i = 0; i < kInsEExtRemaps; ++i) {
        put(529, RemapY(i), ButtonW(1), 16, RegionKind::Button, "+");
        put(547, RemapY(i), ButtonW(1), 16, RegionKind::Button, "-");
    }
    for (int s = 0; s < 2; ++s) {
        put(677, kInsEExtSliderY[s], ButtonW(1), 16, RegionKind::Button, "-");
        put(693, kInsEExtSliderY[s] + 1, 84, 14, RegionKind::Slider, "");
        put(777, kInsEExtSliderY[s], ButtonW(1), 16, RegionKind::Button, "+");
    }
    put(725, 575, TextW(8), 20, RegionKind::Button, "Exit");
    for (int k = 0; k < kInsEExtSteppers; ++k)
        put(k < 3 ? 44 : 186, kInsEExtStepperY[k], 34, 16, RegionKind::Label, kInsEExtStepperCaptions[k]);
    put(575, 254, 70, 16, RegionKind::Label, "Transpose");
    put(575, 272, 70, 16, RegionKind::Label, "Finetune");
    put(30, 353, 180, 16, RegionKind::Label, "Effect controllers");
    put(407, 285, 120, 16, RegionKind::Label, "Effect remap");
    put(400, 255, 60, 16, RegionKind::Label, "New note");
    put(25, 267, 54, 16, RegionKind::Label, "Output");  // the on/off lamp's; the target follows at x 80
    return r;
}

inline constexpr auto kInsEExtRegions = MakeInsEExtRegions();

inline constexpr ScreenLayout kInsEExtLayout = {"InsEExt", kBgInsEExt, 0, kEditY, 800, kEditH, kInsEExtRegions.data(),
                                                kInsEExtRegions.size(), int16_t(InsEExtRegion::Exit)};
