/*
 * Places two conversion buttons and an Exit button near the right edge of an 800-wide screen that
 * starts at kEditY. SampleEdRegion values index the region table in order.
 */
#pragma once
// The layout of the sample editor.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class SampleEdRegion : uint8_t {
    Convert,
    ConvertWords,
    Exit,
};

// The conversion buttons touch: the first starts at 267 and is 20 high, so the second starts at
// 287.
inline constexpr LayoutRegion kSampleEdRegions[] = {
    {750, 267, TextW(5), 20, RegionKind::Button, "Conv."},  // Convert
    {750, 287, TextW(5), 20, RegionKind::Button, "ConvW"},  // ConvertWords
    {725, 328, TextW(8), 20, RegionKind::Button, "Exit"},  // Exit
};
static_assert(std::size(kSampleEdRegions) == size_t(SampleEdRegion::Exit) + 1, "one region per name");

inline constexpr ScreenLayout kSampleEdLayout = {"SampleEd", kBgSampleEd, 0, kEditY, 800, kEditH, kSampleEdRegions, std::size(kSampleEdRegions), int16_t(SampleEdRegion::Exit)};
