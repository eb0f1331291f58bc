#include "screens/ScreenFactory.h"

#include <new>

#include "screens/info/AboutScreen.h"
#include "screens/info/ConfigScreen.h"
#include "screens/info/FunScreens.h"
#include "screens/info/HelpScreens.h"
#include "screens/instrument/InsEExtScreen.h"
#include "screens/instrument/InstrEdScreen.h"
#include "screens/instrument/InstrFltScreen.h"
#include "screens/instrument/SampleEdScreen.h"

GScreen* CreateBuiltScreen(ScreenId id) {
    switch (id) {
    case ScreenId::Help: return new GHelpTextScreen();
    case ScreenId::SongInfo: return new GSongInfoTextScreen();
    case ScreenId::About: return new GAboutTunnelScreen();
    case ScreenId::CpuScan: return new GCpuScanTableScreen();
    case ScreenId::FunVis: return new GFunVisHostScreen();
    case ScreenId::FunGame: return new GFunGameHostScreen();
    case ScreenId::Config: return new GConfigPanelScreen();
    case ScreenId::InstrEd: return new (std::nothrow) GInstrEdScreen();
    case ScreenId::InstrFlt: return new (std::nothrow) GInstrFltScreen();
    case ScreenId::InsEExt: return new (std::nothrow) GInsEExtScreen();
    case ScreenId::SampleEd: return new (std::nothrow) GSampleEdScreen();
    default: return nullptr;
    }
}
