#include "screens/ScreenFactory.h"

#include <new>

#include "screens/instrument/InstrEdScreen.h"
#include "screens/instrument/InstrFltScreen.h"

GScreen* CreateBuiltScreen(ScreenId id) {
    switch (id) {
    case ScreenId::InstrEd: return new (std::nothrow) GInstrEdScreen();
    case ScreenId::InstrFlt: return new (std::nothrow) GInstrFltScreen();
    default: return nullptr;
    }
}
