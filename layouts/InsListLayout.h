#pragma once
// The layout of the instrument list panel.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class InsListRegion : uint8_t {
    Area,
};

inline constexpr LayoutRegion kInsListRegions[] = {
    {0, 0, 281, kTopH, RegionKind::Panel, ""},  // Area
};
static_assert(std::size(kInsListRegions) == size_t(InsListRegion::Area) + 1, "one region per name");

inline constexpr ScreenLayout kInsListLayout = {"InsList", kBgInsList, 519, 0, 281, kTopH, kInsListRegions, std::size(kInsListRegions), kNoRegion};
