#include "screens/ScreenFactory.h"

#include <new>

#include "screens/pattern/PatternScreen.h"

GScreen* CreateBuiltScreen(ScreenId id) {
    switch (id) {
    case ScreenId::Pattern: return new (std::nothrow) PatternEditorScreen();
    default: return nullptr;
    }
}
