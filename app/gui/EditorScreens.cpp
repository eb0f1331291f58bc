#include "app/gui/EditorScreens.h"

#include <new>

#include "app/gui/ScreenManager.h"
#include "app/gui/SkinBitmaps.h"
#include "app/shell/AppGlobals.h"
#include "app/video/Video.h"

GScreen* CreateEditorScreen(int index) {
    switch (index) {
    case 0: return new (std::nothrow) GPatternScreen();
    case 1: return new (std::nothrow) GTransportPanel();
    case 2: return new (std::nothrow) GMenuPanel();
    case 3: return new (std::nothrow) GDiskOpScreen();
    case 4: return new (std::nothrow) GChannelInfoPanel();
    case 5: return new (std::nothrow) GInstrEdScreen();
    case 6: return new (std::nothrow) GInsListPanel();
    case 7: return new (std::nothrow) GSampleEdScreen();
    case 8: return new (std::nothrow) GSongPosPanel();
    case 9: return new (std::nothrow) GAboutScreen();
    case 10: return new (std::nothrow) GConfigScreen();
    case 11: return new (std::nothrow) GInsEExtScreen();
    case 12: return new (std::nothrow) GMultiFxScreen();
    case 13: return new (std::nothrow) GInstrFltScreen();
    case 14: return new (std::nothrow) GCpuScanScreen();
    case 15: return new (std::nothrow) GFunGameScreen();
    case 16: return new (std::nothrow) GHelpScreen();
    case 17: return new (std::nothrow) GMixerScreen();
    case 18: return new (std::nothrow) GAdvEditScreen();
    case 19: return new (std::nothrow) GSongInfoScreen();
    case 20: return new (std::nothrow) GFunVisScreen();
    case 21: return new (std::nothrow) GChanEdScreen();
    case 22: return new (std::nothrow) GDialogScreen();
    case 23: return new (std::nothrow) GSynthListScreen();
    default: return nullptr;
    }
}

void GTextScreen::ScrollDown() {
    if (firstLine < lineCount - m_shownLines) ++firstLine;
}

void GTextScreen::ScrollUp() {
    if (firstLine > 0) --firstLine;
}

void GDiskOpScreen::ScrollDown() {
    if (firstEntry < entryCount - 1) ++firstEntry;
}

void GDiskOpScreen::ScrollUp() {
    if (firstEntry > 0) --firstEntry;
}

void GChanEdScreen::DrawBackground() {
    if (m_pVideo) m_pVideo->DrawSurface(0, 248, int(GetSkinBitmap(13, false)));
    GLayoutScreen::DrawBackground();
}

namespace {
template <typename T>
T* ScreenAs(int index) {
    return m_pScreenManager ? dynamic_cast<T*>(m_pScreenManager->Screen(index)) : nullptr;
}
}  // namespace

void HelpScrollDown() {
    if (auto* s = ScreenAs<GTextScreen>(kScreenHelp)) s->ScrollDown();
}
void HelpScrollUp() {
    if (auto* s = ScreenAs<GTextScreen>(kScreenHelp)) s->ScrollUp();
}
void SongInfoScrollDown() {
    if (auto* s = ScreenAs<GTextScreen>(kScreenSongInfo)) s->ScrollDown();
}
void SongInfoScrollUp() {
    if (auto* s = ScreenAs<GTextScreen>(kScreenSongInfo)) s->ScrollUp();
}

int GetActiveList() {
    if (!m_pScreenManager) return 0;
    const GScreenManager& m = *m_pScreenManager;
    GuiEditor* editor = m.Editor();
    if (m.IsVisible(kScreenDiskOp)) {
        const int kind = editor ? editor->DiskOpKind() : 1;
        return kind == 3 ? 1 : kind == 4 ? 2 : 0;
    }
    if (m.IsVisible(kScreenMixer) && editor && editor->MixerShowsSynths()) return 1;
    if (m.IsVisible(kScreenSynthList)) return 1;
    if (m.IsVisible(kScreenMultiFx)) return 2;
    return 0;
}
