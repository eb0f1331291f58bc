#pragma once
// The layout of the instrument filter editor.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class InstrFltRegion : uint8_t {
    Exit,
};

inline constexpr LayoutRegion kInstrFltRegions[] = {
    {725, 328, TextW(8), 20, RegionKind::Button, "Exit"},  // Exit
};
static_assert(std::size(kInstrFltRegions) == size_t(InstrFltRegion::Exit) + 1, "one region per name");

inline constexpr ScreenLayout kInstrFltLayout = {"InstrFlt", kBgInstrFlt, 0, kEditY, 800, kEditH, kInstrFltRegions, std::size(kInstrFltRegions), int16_t(InstrFltRegion::Exit)};
