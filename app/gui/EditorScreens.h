#pragma once
// The placeholders of the editor's screens. Until a screen is built (and its
// factory installed, see ScreenRegistry.h), its placeholder draws the
// background from its layout and registers its exit region; the panels
// without a picture of their own draw nothing.
#include "app/gui/Screen.h"

// A screen of the editor area or a panel, drawn from its row's layout.
#define RIV_LAYOUT_SCREEN(Class, id)                                     \
    class Class : public GLayoutScreen {                                 \
    public:                                                              \
        Class() : GLayoutScreen(id) {}                                   \
    };

RIV_LAYOUT_SCREEN(GPatternScreen, ScreenId::Pattern)
RIV_LAYOUT_SCREEN(GTransportPanel, ScreenId::Transport)
RIV_LAYOUT_SCREEN(GMenuPanel, ScreenId::Menu)
RIV_LAYOUT_SCREEN(GChannelInfoPanel, ScreenId::ChannelInfo)
RIV_LAYOUT_SCREEN(GInstrEdPlaceholder, ScreenId::InstrEd)
RIV_LAYOUT_SCREEN(GInsListPanel, ScreenId::InsList)
RIV_LAYOUT_SCREEN(GSampleEdPlaceholder, ScreenId::SampleEd)
RIV_LAYOUT_SCREEN(GAboutScreen, ScreenId::About)
RIV_LAYOUT_SCREEN(GConfigScreen, ScreenId::Config)
RIV_LAYOUT_SCREEN(GInsEExtPlaceholder, ScreenId::InsEExt)
RIV_LAYOUT_SCREEN(GMultiFxScreen, ScreenId::MultiFx)
RIV_LAYOUT_SCREEN(GInstrFltPlaceholder, ScreenId::InstrFlt)
RIV_LAYOUT_SCREEN(GCpuScanScreen, ScreenId::CpuScan)
RIV_LAYOUT_SCREEN(GFunGameScreen, ScreenId::FunGame)
RIV_LAYOUT_SCREEN(GMixerScreen, ScreenId::Mixer)
RIV_LAYOUT_SCREEN(GAdvEditScreen, ScreenId::AdvEdit)
RIV_LAYOUT_SCREEN(GFunVisScreen, ScreenId::FunVis)
RIV_LAYOUT_SCREEN(GSynthListScreen, ScreenId::SynthList)
#undef RIV_LAYOUT_SCREEN

// A screen whose text scrolls by lines (help, song information).
class GTextScreen : public GLayoutScreen {
public:
    GTextScreen(ScreenId id, int shownLines) : GLayoutScreen(id), m_shownLines(shownLines) {}
    void ScrollDown();  // at most to lineCount - shown lines
    void ScrollUp();    // not above the first line
    int firstLine = 0;
    int lineCount = 0;

private:
    int m_shownLines;
};

class GHelpScreen : public GTextScreen {
public:
    GHelpScreen() : GTextScreen(ScreenId::Help, 15) {}
};

class GSongInfoScreen : public GTextScreen {
public:
    GSongInfoScreen() : GTextScreen(ScreenId::SongInfo, 13) {}
};

class GDiskOpScreen : public GLayoutScreen {
public:
    GDiskOpScreen() : GLayoutScreen(ScreenId::DiskOp) {}
    // The file list, one entry down or up (the wheel's action).
    virtual void ScrollDown();
    virtual void ScrollUp();
    int firstEntry = 0;
    int entryCount = 0;
};

// The pattern picture under the track editor's panel.
class GChanEdScreen : public GLayoutScreen {
public:
    GChanEdScreen() : GLayoutScreen(ScreenId::ChanEd) {}
    void DrawBackground() override;
};

// The song position panel never sets an origin; it draws into the other panels.
class GSongPosPanel : public GScreen {};

// The dialog pseudo-screen: the frame draws the open dialog instead.
class GDialogScreen : public GScreen {};

class GScreenManager;

// Wheel and key operations on the manager's text screens (nothing while the
// screen is missing).
void HelpScrollDown(GScreenManager& manager);
void HelpScrollUp(GScreenManager& manager);
void SongInfoScrollDown(GScreenManager& manager);
void SongInfoScrollUp(GScreenManager& manager);
