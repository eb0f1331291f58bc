// The screen table, the groups and the rules of showing and hiding.
#include "app/gui/ScreenManager.h"

#include "app/gui/Screen.h"
#include "app/gui/SkinBitmaps.h"
#include "app/input/Input.h"
#include "app/shell/AppGlobals.h"
#include "app/video/Video.h"
#include "platform/timer/Timer.h"

namespace {

int32_t g_constructionGroup = 0;

struct GroupRule {
    const int* hides;
    int hideCount;
    const int* shows;
    int showCount;
};

// Screens each group covers (HideGroup) and the area's default screens (RestoreGroup).
constexpr int kHide1[] = {10, 16, 19, 15, 3, 2, 9, 20, 14, 1, 22, 18, 8, 4, 6};
constexpr int kShow1[] = {2, 1, 8, 4, 6};
constexpr int kHide2[] = {0, 5, 7, 11, 12, 13, 17, 21, 23};
constexpr int kShow2[] = {0};
constexpr int kHide3[] = {3, 2, 9, 20, 14, 1, 22, 18, 8, 4};
constexpr int kShow3[] = {2, 1, 8, 4};
constexpr int kHide4[] = {9, 20, 14, 1, 22, 18, 8, 4};
constexpr int kShow4[] = {1, 8, 4};
constexpr int kHide5[] = {18, 8, 4};
constexpr int kShow5[] = {8, 4};
constexpr int kHide6[] = {6};
constexpr int kShow6[] = {6};

#define RULE(h, s) {h, int(sizeof h / sizeof *h), s, int(sizeof s / sizeof *s)}
const GroupRule kRules[8] = {
    {nullptr, 0, nullptr, 0}, RULE(kHide1, kShow1), RULE(kHide2, kShow2), RULE(kHide3, kShow3),
    RULE(kHide4, kShow4),     RULE(kHide5, kShow5), RULE(kHide6, kShow6), {nullptr, 0, nullptr, 0},
};
#undef RULE

const GroupRule* RuleOf(int group) { return group >= 1 && group <= 7 ? &kRules[group] : nullptr; }

// Construction order: group, then its screens.
struct ConstructionRun {
    int group;
    int screens[9];
    int count;
};
constexpr ConstructionRun kConstruction[] = {
    {2, {0, 5, 7, 11, 12, 13, 17, 21, 23}, 9}, {1, {10, 16, 19, 15}, 4}, {3, {2, 3, 18}, 3},
    {4, {1, 9, 14, 20}, 4}, {5, {4, 8}, 2}, {6, {6}, 1}, {7, {22}, 1},
};

}  // namespace

int TickClock::Advance(uint32_t now, int32_t ticksPerSecond) {
    const uint32_t rate = ticksPerSecond < 1 ? 1 : uint32_t(ticksPerSecond);
    uint32_t period = 1000 / rate;
    if (period < 1) period = 1;
    const uint32_t elapsed = now - lastTime + remainder;
    uint32_t ticks = elapsed / period;
    remainder = elapsed - ticks * period;
    lastTime = now;
    if (ticks > 10) ticks = 10;
    return int(ticks);
}

int32_t GScreenManager::GetConstructionGroup() { return g_constructionGroup; }
void GScreenManager::SetConstructionGroup(int32_t group) { g_constructionGroup = group; }

GScreenManager::GScreenManager() : m_clock(plat::TimeGetTime), m_sleep(plat::SleepMs) {
    for (uint16_t& t : noteTrack) t = kNoTrack;
    for (GScreen*& s : screens) s = nullptr;
    for (const ConstructionRun& run : kConstruction) {
        g_constructionGroup = run.group;
        for (int k = 0; k < run.count; ++k) screens[run.screens[k]] = CreateEditorScreen(run.screens[k]);
    }
    RestoreGroup(1);
    HideGroup(2);
    SetVisible(kScreenPattern, true);
    f8Toggle = false;
}

GScreenManager::~GScreenManager() {
    for (GScreen*& s : screens) {
        delete s;
        s = nullptr;
    }
}

void GScreenManager::SetScreen(int i, GScreen* screen) {
    if (i < 0 || i >= kScreenCount) {
        delete screen;
        return;
    }
    if (screens[i] == screen) return;
    if (screen && screens[i]) {
        screen->visible = screens[i]->visible;
        screen->group = screens[i]->group;
    }
    delete screens[i];
    screens[i] = screen;
}

bool GScreenManager::IsVisible(int i) const {
    const GScreen* s = Screen(i);
    return s && s->visible;
}

void GScreenManager::SetVisible(int i, bool on) {
    if (GScreen* s = Screen(i)) s->visible = on;
}

void GScreenManager::HideGroup(int group) {
    const GroupRule* r = RuleOf(group);
    if (!r) return;
    for (int k = 0; k < r->hideCount; ++k) SetVisible(r->hides[k], false);
}

void GScreenManager::RestoreGroup(int group) {
    const GroupRule* r = RuleOf(group);
    if (!r) return;
    HideGroup(group);
    for (int k = 0; k < r->showCount; ++k) SetVisible(r->shows[k], true);
}

void GScreenManager::ShowScreen(int i) {
    GScreen* s = Screen(i);
    if (!s || s->visible) return;
    HideGroup(s->group);
    s->visible = true;
}

bool GScreenManager::ToggleScreen(int i) {
    GScreen* s = Screen(i);
    if (!s) return false;
    if (!s->visible) {
        HideGroup(s->group);
        s->visible = true;
    } else {
        RestoreGroup(s->group);
        s->visible = false;
    }
    return s->visible;
}

void GScreenManager::OpenScreen(int i) {
    GScreen* s = Screen(i);
    if (!s || s->visible) return;
    const int g = s->group;
    if (g == 2) RestoreGroup(2);
    else if (g != 7) RestoreGroup(1);
    if (!s->visible) HideGroup(g);
    else RestoreGroup(g);
    s->visible = true;
}

void GScreenManager::ReleaseGraphics(bool keep) {
    if (keep) return;
    ReleaseSkinBitmaps(false);
    if (m_pVideo) m_pVideo->ReleaseAllSurfaces();
    if (m_pInput) m_pInput->Release();
}

void GScreenManager::ReleaseSurfacesIfFullScreen() {
    if (fullScreen && m_pVideo) m_pVideo->ReleaseAllSurfaces();
}

void GScreenManager::ToggleWindowMode() {
    if (m_pInput) m_pInput->Release();
    RequestRestart();
}

void GScreenManager::DispatchKey(uint32_t key, bool pressed, bool real) {
    if (m_keys) m_keys->DispatchKey(key, pressed, real);
}

void GScreenManager::PollKeyRepeat() {
    if (m_keys) m_keys->PollKeyRepeat();
}

void GScreenManager::PlayNote(int note, bool absolute, int velocity) {
    if (m_editor) m_editor->PlayNote(*this, note, absolute, velocity);
}
