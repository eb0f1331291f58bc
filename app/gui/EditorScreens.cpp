#include "app/gui/EditorScreens.h"

#include "app/gui/ScreenManager.h"
#include "app/gui/SkinBitmaps.h"
#include "app/shell/AppGlobals.h"
#include "app/video/Video.h"
#include "layouts/Backgrounds.h"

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
    if (m_pVideo) m_pVideo->DrawSurface(0, 248, int(GetSkinBitmap(kBgPattern, false)));
    GLayoutScreen::DrawBackground();
}

namespace {
template <typename T>
T* ScreenAs(ScreenId id) {
    return m_pScreenManager ? dynamic_cast<T*>(m_pScreenManager->Screen(id)) : nullptr;
}
}  // namespace

void HelpScrollDown() {
    if (auto* s = ScreenAs<GTextScreen>(ScreenId::Help)) s->ScrollDown();
}
void HelpScrollUp() {
    if (auto* s = ScreenAs<GTextScreen>(ScreenId::Help)) s->ScrollUp();
}
void SongInfoScrollDown() {
    if (auto* s = ScreenAs<GTextScreen>(ScreenId::SongInfo)) s->ScrollDown();
}
void SongInfoScrollUp() {
    if (auto* s = ScreenAs<GTextScreen>(ScreenId::SongInfo)) s->ScrollUp();
}
