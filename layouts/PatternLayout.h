#pragma once
// The layout of the pattern editor. The scroll bar's regions lie on the
// scroll-bar strip (its own picture, drawn at the bottom while the song has
// more channels than the view shows), so they are not painted into the
// background; while it is shown the pattern area ends above it.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class PatternRegion : uint8_t {
    Area,
    AreaAboveScroll,
    ScrollLeft,
    ScrollSlider,
    ScrollRight,
};

// The strip's top, relative to the screen (y = 584 of the frame).
constexpr int16_t kPatternScrollY = 336;

inline constexpr LayoutRegion kPatternRegions[] = {
    {0, 0, 800, kEditH, RegionKind::Panel, ""},                          // Area
    {0, 0, 800, kPatternScrollY + 1, RegionKind::Panel, ""},             // AreaAboveScroll
    {0, kPatternScrollY, ButtonW(1), 8, RegionKind::Button, ""},         // ScrollLeft
    {16, kPatternScrollY, 764, 16, RegionKind::ScrollBar, ""},           // ScrollSlider
    {780, kPatternScrollY, ButtonW(1), 8, RegionKind::Button, ""},       // ScrollRight
};
static_assert(std::size(kPatternRegions) == size_t(PatternRegion::ScrollRight) + 1, "one region per name");

inline constexpr ScreenLayout kPatternLayout = {"Pattern", kBgPattern, 0, kEditY, 800, kEditH, kPatternRegions,
                                                std::size(kPatternRegions), kNoRegion,
                                                int16_t(PatternRegion::AreaAboveScroll)};
