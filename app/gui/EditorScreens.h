#pragma once
// The 24 screen classes the manager creates. Until each editor screen is
// written out, a screen draws its background from its layout and registers
// its " Exit " region; the panels without a picture of their own draw nothing.
#include "app/gui/Screen.h"

// A screen of the editor area or a panel, drawn from its background's layout.
#define RIV_LAYOUT_SCREEN(Class, index, background)                      \
    class Class : public GLayoutScreen {                                 \
    public:                                                              \
        Class() : GLayoutScreen(index, background) {}                    \
    };

RIV_LAYOUT_SCREEN(GPatternScreen, 0, 13)
RIV_LAYOUT_SCREEN(GTransportPanel, 1, 3)
RIV_LAYOUT_SCREEN(GMenuPanel, 2, 5)
RIV_LAYOUT_SCREEN(GChannelInfoPanel, 4, 1)
RIV_LAYOUT_SCREEN(GInstrEdScreen, 5, 11)
RIV_LAYOUT_SCREEN(GInsListPanel, 6, 7)
RIV_LAYOUT_SCREEN(GSampleEdScreen, 7, 17)
RIV_LAYOUT_SCREEN(GAboutScreen, 9, 19)
RIV_LAYOUT_SCREEN(GConfigScreen, 10, 15)
RIV_LAYOUT_SCREEN(GInsEExtScreen, 11, 37)
RIV_LAYOUT_SCREEN(GMultiFxScreen, 12, 35)
RIV_LAYOUT_SCREEN(GInstrFltScreen, 13, 21)
RIV_LAYOUT_SCREEN(GCpuScanScreen, 14, 23)
RIV_LAYOUT_SCREEN(GFunGameScreen, 15, 39)
RIV_LAYOUT_SCREEN(GMixerScreen, 17, 41)
RIV_LAYOUT_SCREEN(GAdvEditScreen, 18, 29)
RIV_LAYOUT_SCREEN(GFunVisScreen, 20, 33)
RIV_LAYOUT_SCREEN(GSynthListScreen, 23, 35)
#undef RIV_LAYOUT_SCREEN

// A screen whose text scrolls by lines (help, song information).
class GTextScreen : public GLayoutScreen {
public:
    GTextScreen(int index, uint32_t background, int shownLines)
        : GLayoutScreen(index, background), m_shownLines(shownLines) {}
    void ScrollDown();  // at most to lineCount - shown lines
    void ScrollUp();    // not above the first line
    int firstLine = 0;
    int lineCount = 0;

private:
    int m_shownLines;
};

class GHelpScreen : public GTextScreen {
public:
    GHelpScreen() : GTextScreen(16, 27, 15) {}
};

class GSongInfoScreen : public GTextScreen {
public:
    GSongInfoScreen() : GTextScreen(19, 31, 13) {}
};

class GDiskOpScreen : public GLayoutScreen {
public:
    GDiskOpScreen() : GLayoutScreen(3, 9) {}
    // The file list, one entry down or up (the wheel's action).
    virtual void ScrollDown();
    virtual void ScrollUp();
    int firstEntry = 0;
    int entryCount = 0;
};

// The pattern picture under the track editor's panel.
class GChanEdScreen : public GLayoutScreen {
public:
    GChanEdScreen() : GLayoutScreen(21, 60) {}
    void DrawBackground() override;
};

// The song position panel never sets an origin; it draws into the other panels.
class GSongPosPanel : public GScreen {};

// The dialog pseudo-screen: the frame draws the open dialog instead.
class GDialogScreen : public GScreen {};

// Wheel and key operations on the text screens (nothing while the screen is missing).
void HelpScrollDown();
void HelpScrollUp();
void SongInfoScrollDown();
void SongInfoScrollUp();

// The list the previous/next-entry keys act on: 0 instruments, 1 synths, 2 effects.
int GetActiveList();
