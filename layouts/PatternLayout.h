/*
 * Describes the pattern editor as one panel that fills its whole 800 x kEditH area, with no
 * separate regions for anything inside it.
 */
#pragma once
// The layout of the pattern editor.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class PatternRegion : uint8_t {
    Area,
};

inline constexpr LayoutRegion kPatternRegions[] = {
    {0, 0, 800, kEditH, RegionKind::Panel, ""},  // Area
};
static_assert(std::size(kPatternRegions) == size_t(PatternRegion::Area) + 1, "one region per name");

inline constexpr ScreenLayout kPatternLayout = {"Pattern", kBgPattern, 0, kEditY, 800, kEditH, kPatternRegions, std::size(kPatternRegions), kNoRegion};
