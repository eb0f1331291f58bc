#include "screens/ScreenFactory.h"

#include "screens/info/AboutScreen.h"
#include "screens/info/ConfigScreen.h"
#include "screens/info/FunScreens.h"
#include "screens/info/HelpScreens.h"
#include "screens/mix/PluginScreens.h"
#include "screens/pattern/AdvEditScreen.h"

GScreen* CreateBuiltScreen(ScreenId id) {
    switch (id) {
    case ScreenId::Help: return new GHelpTextScreen();
    case ScreenId::SongInfo: return new GSongInfoTextScreen();
    case ScreenId::About: return new GAboutTunnelScreen();
    case ScreenId::CpuScan: return new GCpuScanTableScreen();
    case ScreenId::FunVis: return new GFunVisHostScreen();
    case ScreenId::FunGame: return new GFunGameHostScreen();
    case ScreenId::Config: return new GConfigPanelScreen();
    case ScreenId::MultiFx: return new GEffectSlotScreen();
    case ScreenId::SynthList: return new GSongSynthScreen();
    case ScreenId::AdvEdit: return new GAdvEditPanelScreen();
    default: return nullptr;
    }
}
