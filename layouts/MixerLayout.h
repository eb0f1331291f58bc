#pragma once
// The layout of the mixer.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class MixerRegion : uint8_t {
    Area,
};

inline constexpr LayoutRegion kMixerRegions[] = {
    {0, 0, 800, kEditH, RegionKind::Panel, ""},  // Area
};
static_assert(std::size(kMixerRegions) == size_t(MixerRegion::Area) + 1, "one region per name");

inline constexpr ScreenLayout kMixerLayout = {"Mixer", kBgMixer, 0, kEditY, 800, kEditH, kMixerRegions, std::size(kMixerRegions), kNoRegion};
