#pragma once
// The layout of the console.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

// Console: no screen shows it yet.
enum class ConsoleRegion : uint8_t {
    Area,
};

inline constexpr LayoutRegion kConsoleRegions[] = {
    {0, 0, 800, kTopH, RegionKind::Panel, ""},  // Area
};
static_assert(std::size(kConsoleRegions) == size_t(ConsoleRegion::Area) + 1, "one region per name");

inline constexpr ScreenLayout kConsoleLayout = {"Console", kBgConsole, 0, 0, 800, kTopH, kConsoleRegions, std::size(kConsoleRegions), kNoRegion};
