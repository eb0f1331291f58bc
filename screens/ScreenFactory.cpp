#include "screens/ScreenFactory.h"

#include "screens/info/AboutScreen.h"
#include "screens/info/ConfigScreen.h"
#include "screens/info/FunScreens.h"
#include "screens/info/HelpScreens.h"
#include "screens/panels/ChannelInfoPanel.h"
#include "screens/panels/InsListPanel.h"
#include "screens/panels/SongPosPanel.h"

GScreen* CreateBuiltScreen(ScreenId id) {
    switch (id) {
    case ScreenId::Help: return new GHelpTextScreen();
    case ScreenId::SongInfo: return new GSongInfoTextScreen();
    case ScreenId::About: return new GAboutTunnelScreen();
    case ScreenId::CpuScan: return new GCpuScanTableScreen();
    case ScreenId::FunVis: return new GFunVisHostScreen();
    case ScreenId::FunGame: return new GFunGameHostScreen();
    case ScreenId::Config: return new GConfigPanelScreen();
    case ScreenId::ChannelInfo: return new GChannelInfoLayoutPanel();
    case ScreenId::InsList: return new GInsListLayoutPanel();
    case ScreenId::SongPos: return new GSongPosCellsPanel();
    default: return nullptr;
    }
}
