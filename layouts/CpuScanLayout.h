/*
 * Describes a 431-pixel-wide top panel whose single button is also the region that closes it.
 */
#pragma once
// The layout of the CPU scan screen.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class CpuScanRegion : uint8_t {
    Exit,
};

// TextW(6) is 57, so the button ends at x 412, inside the panel.
inline constexpr LayoutRegion kCpuScanRegions[] = {
    {355, 225, TextW(6), 20, RegionKind::Button, "Exit"},  // Exit
};
static_assert(std::size(kCpuScanRegions) == size_t(CpuScanRegion::Exit) + 1, "one region per name");

inline constexpr ScreenLayout kCpuScanLayout = {"CPUScan", kBgCpuScan, 0, 0, 431, kTopH, kCpuScanRegions, std::size(kCpuScanRegions), int16_t(CpuScanRegion::Exit)};
