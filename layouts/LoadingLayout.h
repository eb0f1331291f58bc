/*
 * Describes a 252 x 60 notice at (280, 280) whose single panel covers it completely, because
 * region positions count from the layout's own corner.
 */
#pragma once
// The layout of the load/save notice.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class LoadingRegion : uint8_t {
    Area,
};

inline constexpr LayoutRegion kLoadingRegions[] = {
    {0, 0, 252, 60, RegionKind::Panel, ""},  // Area
};
static_assert(std::size(kLoadingRegions) == size_t(LoadingRegion::Area) + 1, "one region per name");

inline constexpr ScreenLayout kLoadingLayout = {"Loading", kBgLoading, 280, 280, 252, 60, kLoadingRegions, std::size(kLoadingRegions), kNoRegion};
