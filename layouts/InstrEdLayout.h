/*
 * Describes the editor-area background and the one button in its table, which closes the screen.
 */
#pragma once
// The layout of the instrument editor.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

enum class InstrEdRegion : uint8_t {
    Exit,
};

inline constexpr LayoutRegion kInstrEdRegions[] = {
    {736, 160, TextW(6), 20, RegionKind::Button, "Exit"},  // Exit
};
static_assert(std::size(kInstrEdRegions) == size_t(InstrEdRegion::Exit) + 1, "one region per name");

// The origin is kEditY, so Exit at y 160 appears at 408 on screen.
inline constexpr ScreenLayout kInstrEdLayout = {"InstrEd", kBgInstrEd, 0, kEditY, 800, kEditH, kInstrEdRegions, std::size(kInstrEdRegions), int16_t(InstrEdRegion::Exit)};
