/*
 * Places a Delete and an Exit button on an 800-wide screen that starts at kEditY. Each
 * MultiFxRegion value is the index of its row in the region table.
 */
#pragma once
// The layout of the effect slot screen.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class MultiFxRegion : uint8_t {
    Delete,
    Exit,
};

inline constexpr LayoutRegion kMultiFxRegions[] = {
    {445, 38, TextW(8), 20, RegionKind::Button, "Delete"},  // Delete
    {725, 327, TextW(8), 20, RegionKind::Button, "Exit"},  // Exit
};
static_assert(std::size(kMultiFxRegions) == size_t(MultiFxRegion::Exit) + 1, "one region per name");

// The last field carries Exit's index, 1, where other layouts have kNoRegion.
inline constexpr ScreenLayout kMultiFxLayout = {"MultiFX", kBgMultiFx, 0, kEditY, 800, kEditH, kMultiFxRegions, std::size(kMultiFxRegions), int16_t(MultiFxRegion::Exit)};
