#pragma once
// The factory of the editor screens built in this library, for the screen
// registry (SetEditorScreenFactory). An id whose screen is not built yet
// gives null, and the registry's placeholder stands in.
#include "app/gui/ScreenId.h"

class GScreen;

GScreen* CreateBuiltScreen(ScreenId id);
