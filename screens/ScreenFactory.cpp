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
#include "screens/mix/MixerScreen.h"
#include "screens/mix/PluginScreens.h"
#include "screens/panels/ChannelInfoPanel.h"
#include "screens/panels/InsListPanel.h"
#include "screens/panels/Panels.h"
#include "screens/panels/SongPosPanel.h"
#include "screens/pattern/AdvEditScreen.h"
#include "screens/pattern/PatternScreen.h"
#include "screens/pattern/TrackEditorScreen.h"

GScreen* CreateBuiltScreen(ScreenId id) {
    switch (id) {
    case ScreenId::Pattern: return new (std::nothrow) PatternEditorScreen();
    case ScreenId::Transport: return new (std::nothrow) GTransportColumn();
    case ScreenId::Menu: return new (std::nothrow) GMenuColumn();
    case ScreenId::Help: return new (std::nothrow) GHelpTextScreen();
    case ScreenId::SongInfo: return new (std::nothrow) GSongInfoTextScreen();
    case ScreenId::About: return new (std::nothrow) GAboutTunnelScreen();
    case ScreenId::CpuScan: return new (std::nothrow) GCpuScanTableScreen();
    case ScreenId::FunVis: return new (std::nothrow) GFunVisHostScreen();
    case ScreenId::FunGame: return new (std::nothrow) GFunGameHostScreen();
    case ScreenId::Config: return new (std::nothrow) GConfigPanelScreen();
    case ScreenId::MultiFx: return new (std::nothrow) GEffectSlotScreen();
    case ScreenId::SynthList: return new (std::nothrow) GSongSynthScreen();
    case ScreenId::AdvEdit: return new (std::nothrow) GAdvEditPanelScreen();
    case ScreenId::ChanEd: return new (std::nothrow) GTrackEditorScreen();
    case ScreenId::Mixer: return new (std::nothrow) GMixerPanelScreen();
    case ScreenId::ChannelInfo: return new (std::nothrow) GChannelInfoLayoutPanel();
    case ScreenId::InsList: return new (std::nothrow) GInsListLayoutPanel();
    case ScreenId::SongPos: return new (std::nothrow) GSongPosCellsPanel();
    case ScreenId::InstrEd: return new (std::nothrow) GInstrEdScreen();
    case ScreenId::InstrFlt: return new (std::nothrow) GInstrFltScreen();
    case ScreenId::InsEExt: return new (std::nothrow) GInsEExtScreen();
    case ScreenId::SampleEd: return new (std::nothrow) GSampleEdScreen();
    default: return nullptr;
    }
}
