#pragma once
// The layout of the track editor panel: the effect number's stepper and
// slider and " Exit " on the panel, and the two drawing columns over the
// pattern picture to its left (not painted into the panel).
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

// Track editor's right-hand panel, origin (542, 248).
enum class ChanEdRegion : uint8_t {
    Exit,
    NumberDown,
    NumberSlider,
    NumberUp,
    VolumeColumn,  // window x 119..247
    EffectColumn,  // window x 256..512
};

inline constexpr LayoutRegion kChanEdRegions[] = {
    {183, 327, TextW(8), 20, RegionKind::Button, "Exit"},  // Exit
    {135, 20, ButtonW(1), 16, RegionKind::Button, "-"},     // NumberDown
    {151, 21, 84, 14, RegionKind::Slider, ""},             // NumberSlider
    {235, 20, ButtonW(1), 16, RegionKind::Button, "+"},     // NumberUp
    {119 - 542, 0, 128, kEditH, RegionKind::Panel, ""},    // VolumeColumn
    {256 - 542, 0, 256, kEditH, RegionKind::Panel, ""},    // EffectColumn
};
static_assert(std::size(kChanEdRegions) == size_t(ChanEdRegion::EffectColumn) + 1, "one region per name");

inline constexpr ScreenLayout kChanEdLayout = {"ChanEd", kBgChanEd, 542, kEditY, 258, kEditH, kChanEdRegions,
                                               std::size(kChanEdRegions), int16_t(ChanEdRegion::Exit),
                                               int16_t(ChanEdRegion::VolumeColumn)};
