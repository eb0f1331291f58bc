#pragma once
// The layout of the about screen.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

// Tunnel picture at (84, 70); the wave bars and the scroller run over the
// panel below and across it.
enum class AboutRegion : uint8_t {
    Title,
    Tunnel,
    Exit,
};

inline constexpr LayoutRegion kAboutRegions[] = {
    {84, 30, 342, 20, RegionKind::Label, "Rivuved music tracker"},  // Title
    {84, 70, 342, 104, RegionKind::Panel, ""},  // Tunnel
    {368, 224, TextW(6), 20, RegionKind::Button, "Exit"},  // Exit
};
static_assert(std::size(kAboutRegions) == size_t(AboutRegion::Exit) + 1, "one region per name");

inline constexpr ScreenLayout kAboutLayout = {"About", kBgAbout, 0, 0, 431, kTopH, kAboutRegions, std::size(kAboutRegions), int16_t(AboutRegion::Exit)};
