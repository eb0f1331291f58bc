/*
 * Returns null for every id, since the switch lists none.
 */
#include "screens/ScreenFactory.h"

GScreen* CreateBuiltScreen(ScreenId id) {
    switch (id) {
    default: return nullptr;
    }
}
