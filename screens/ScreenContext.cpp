/*
 * Keeps one source that Context() asks on each call; installing null clears the screen factory and
 * yields default contexts.
 */
#include "screens/ScreenContext.h"

#include "app/gui/ScreenRegistry.h"
#include "screens/ScreenFactory.h"

namespace {
ScreenContextSource g_source = nullptr;
}

void InstallEditorScreens(ScreenContextSource source) {
    g_source = source;
    SetEditorScreenFactory(source ? CreateBuiltScreen : nullptr);
}

ScreenContext Context() { return g_source ? g_source() : ScreenContext{}; }
