#pragma once
// The one table of the editor's screens: per screen its group, layout,
// background and the placeholder that stands in until the screen is built.
// A program installs the factory of its real screens before start-up; the
// screen manager asks it first and falls back to the placeholder.
#include <cstddef>
#include <cstdint>

#include "app/gui/ScreenId.h"

class GScreen;
struct ScreenLayout;

struct ScreenRow {
    ScreenId id;
    ScreenGroup group;
    const ScreenLayout* layout;  // null for the screens without a picture of their own
    uint32_t background;         // skin bitmap id of the layout's picture, 0 without
    GScreen* (*placeholder)();
};

// The rows, one per screen in slot order.
const ScreenRow* GetScreenRows(size_t* count);
// The row of a screen.
const ScreenRow& GetScreenRow(ScreenId id);

// Makes the real screen of an id, or null to keep the placeholder.
using ScreenFactory = GScreen* (*)(ScreenId id);
// Installed by the program's entry before start-up; null removes it.
void SetEditorScreenFactory(ScreenFactory factory);
ScreenFactory GetEditorScreenFactory();

// The screen of id: the installed factory's, else the placeholder (null when
// memory runs out). Its group is set from the row.
GScreen* CreateEditorScreen(ScreenId id);
