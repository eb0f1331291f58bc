/*
 * Moves the scroll positions of the text screens and the file list within their limits. The free
 * functions find a screen by its id in the manager and pass the step on.
 */
#include "app/gui/EditorScreens.h"

#include "app/gui/ScreenManager.h"
#include "app/gui/SkinBitmaps.h"
#include "app/video/Video.h"
#include "layouts/Backgrounds.h"

void GTextScreen::ScrollDown() {
    // With 20 lines and 15 shown the top line stops at 5; a text shorter than the view gives a
    // negative limit and stays at 0.
    if (firstLine < lineCount - m_shownLines) ++firstLine;
}

void GTextScreen::ScrollUp() {
    if (firstLine > 0) --firstLine;
}

void GDiskOpScreen::ScrollDown() {
    // The limit is the last entry, not the last full page; an empty list gives -1, so nothing
    // moves.
    if (firstEntry < entryCount - 1) ++firstEntry;
}

void GDiskOpScreen::ScrollUp() {
    if (firstEntry > 0) --firstEntry;
}

void GChanEdScreen::DrawBackground() {
    // The pattern picture goes first, so the layout's own background lands on top of it.
    if (GVideo* video = Shell().Video()) video->DrawSurface(0, 248, int(GetSkinBitmap(kBgPattern, false)));
    GLayoutScreen::DrawBackground();
}

namespace {
template <typename T>
T* ScreenAs(const GScreenManager& manager, ScreenId id) {
    // Gives null both for a missing screen and for one of another type, which is why callers test
    // the result.
    return dynamic_cast<T*>(manager.Screen(id));
}
}  // namespace

void HelpScrollDown(GScreenManager& manager) {
    if (auto* s = ScreenAs<GTextScreen>(manager, ScreenId::Help)) s->ScrollDown();
}
void HelpScrollUp(GScreenManager& manager) {
    if (auto* s = ScreenAs<GTextScreen>(manager, ScreenId::Help)) s->ScrollUp();
}
void SongInfoScrollDown(GScreenManager& manager) {
    if (auto* s = ScreenAs<GTextScreen>(manager, ScreenId::SongInfo)) s->ScrollDown();
}
void SongInfoScrollUp(GScreenManager& manager) {
    if (auto* s = ScreenAs<GTextScreen>(manager, ScreenId::SongInfo)) s->ScrollUp();
}
