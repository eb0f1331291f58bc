/*
 * Describes a small box with a caption and two answer buttons, placed by its own origin rather
 * than at a frame edge.
 */
#pragma once
// The layout of the question box.
#include "layouts/Backgrounds.h"
#include "layouts/Layout.h"

// Question box at (280, 200).
enum class DialogRegion : uint8_t {
    Title,
    Yes,
    No,
};

// Coordinates are relative to the box: Yes at (48, 61) appears at (328, 261) on screen.
inline constexpr LayoutRegion kDialogRegions[] = {
    {4, 4, 232, 18, RegionKind::Label, "Question"},  // Title
    {48, 61, TextW(7), 20, RegionKind::Button, "Yes"},  // Yes
    {145, 61, TextW(7), 20, RegionKind::Button, "No"},  // No
};
static_assert(std::size(kDialogRegions) == size_t(DialogRegion::No) + 1, "one region per name");

inline constexpr ScreenLayout kDialogLayout = {"Dialog", kBgDialog, 280, 200, 240, 90, kDialogRegions, std::size(kDialogRegions), kNoRegion};
