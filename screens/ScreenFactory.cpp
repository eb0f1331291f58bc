#include "screens/ScreenFactory.h"

#include <new>

#include "screens/panels/Panels.h"
#include "screens/pattern/PatternScreen.h"

GScreen* CreateBuiltScreen(ScreenId id) {
    switch (id) {
    case ScreenId::Pattern: return new (std::nothrow) PatternEditorScreen();
    case ScreenId::Transport: return new (std::nothrow) GTransportColumn();
    case ScreenId::Menu: return new (std::nothrow) GMenuColumn();
    default: return nullptr;
    }
}
