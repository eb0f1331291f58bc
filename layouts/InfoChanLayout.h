/*
 * Describes a panel that is one single drawing area, with no buttons of its own.
 */
#pragma once
// The layout of the channel information panel.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class InfoChanRegion : uint8_t {
    Area,
};

inline constexpr LayoutRegion kInfoChanRegions[] = {
    {0, 0, 343, kTopH, RegionKind::Panel, ""},  // Area
};
static_assert(std::size(kInfoChanRegions) == size_t(InfoChanRegion::Area) + 1, "one region per name");

// The area fills the whole background, and kNoRegion says no region closes it.
inline constexpr ScreenLayout kInfoChanLayout = {"InfoChan", kBgInfoChan, 0, 0, 343, kTopH, kInfoChanRegions, std::size(kInfoChanRegions), kNoRegion};
