// The screen table, the groups and the rules of showing and hiding.
#include "app/gui/ScreenManager.h"

#include "app/gui/Screen.h"
#include "app/gui/ScreenRegistry.h"
#include "app/gui/SkinBitmaps.h"
#include "app/input/Input.h"
#include "app/video/Video.h"
#include "platform/timer/Timer.h"

namespace {

// CreateEditorScreen sets this before it makes a screen, so code running in a screen's constructor
// can read its group. It is shared by the whole program, not kept per manager.
int32_t g_constructionGroup = 0;

// The arrays are static and not owned. A null pointer goes with a count of 0, so the loops over it
// do nothing.
struct GroupRule {
    const ScreenId* hides;
    int hideCount;
    const ScreenId* shows;
    int showCount;
};

using S = ScreenId;

// Screens each group covers (HideGroup) and the area's default screens (RestoreGroup).
constexpr ScreenId kHideTopArea[] = {S::Config, S::Help,   S::SongInfo, S::FunGame,   S::DiskOp,
                                     S::Menu,   S::About,  S::FunVis,   S::CpuScan,   S::Transport,
                                     S::Dialog, S::AdvEdit, S::SongPos, S::ChannelInfo, S::InsList};
// Each group's defaults also appear in its hide list, so RestoreGroup has to hide first and show
// afterwards.
constexpr ScreenId kShowTopArea[] = {S::Menu, S::Transport, S::SongPos, S::ChannelInfo, S::InsList};
constexpr ScreenId kHideEditArea[] = {S::Pattern,  S::InstrEd, S::SampleEd, S::InsEExt,  S::MultiFx,
                                      S::InstrFlt, S::Mixer,   S::ChanEd,   S::SynthList};
constexpr ScreenId kShowEditArea[] = {S::Pattern};
// Reaches beyond its own group: a 519 pixel wide screen such as DiskOp also covers the transport
// column and the channel information. InsList is left out, as it starts at x = 519.
constexpr ScreenId kHideTopLeft[] = {S::DiskOp,    S::Menu,   S::About,   S::FunVis,  S::CpuScan,
                                     S::Transport, S::Dialog, S::AdvEdit, S::SongPos, S::ChannelInfo};
constexpr ScreenId kShowTopLeft[] = {S::Menu, S::Transport, S::SongPos, S::ChannelInfo};
// Menu is not listed: About, FunVis and CpuScan are 431 wide and end where the menu column begins.
constexpr ScreenId kHideTopMiddle[] = {S::About,  S::FunVis,  S::CpuScan, S::Transport,
                                       S::Dialog, S::AdvEdit, S::SongPos, S::ChannelInfo};
constexpr ScreenId kShowTopMiddle[] = {S::Transport, S::SongPos, S::ChannelInfo};
constexpr ScreenId kHideInfo[] = {S::AdvEdit, S::SongPos, S::ChannelInfo};
constexpr ScreenId kShowInfo[] = {S::SongPos, S::ChannelInfo};
constexpr ScreenId kHideInsList[] = {S::InsList};
constexpr ScreenId kShowInsList[] = {S::InsList};

#define RULE(h, s) {h, int(sizeof h / sizeof *h), s, int(sizeof s / sizeof *s)}
// Indexed by ScreenGroup value, so the rows must keep that order. The first and last rows (no
// group, dialog) hide and show nothing.
const GroupRule kRules[kGroupDialog + 1] = {
    {nullptr, 0, nullptr, 0},
    RULE(kHideTopArea, kShowTopArea),
    RULE(kHideEditArea, kShowEditArea),
    RULE(kHideTopLeft, kShowTopLeft),
    RULE(kHideTopMiddle, kShowTopMiddle),
    RULE(kHideInfo, kShowInfo),
    RULE(kHideInsList, kShowInsList),
    {nullptr, 0, nullptr, 0},
};
#undef RULE

// Null for kGroupNone and for numbers outside the enum. The dialog group does get a rule, an empty
// one.
const GroupRule* RuleOf(int group) { return group >= kGroupTopArea && group <= kGroupDialog ? &kRules[group] : nullptr; }

}  // namespace

// At 60 ticks per second the period is 1000 / 60 = 16 ms; 50 ms then give 3 ticks, and the
// remaining 2 ms count towards the next call. Rates below 1 count as 1, and rates above 1000 give
// a period of 1 ms. Unsigned subtraction keeps the elapsed time right when the clock wraps.
int TickClock::Advance(uint32_t now, int32_t ticksPerSecond) {
    const uint32_t rate = ticksPerSecond < 1 ? 1 : uint32_t(ticksPerSecond);
    uint32_t period = 1000 / rate;
    if (period < 1) period = 1;
    const uint32_t elapsed = now - lastTime + remainder;
    uint32_t ticks = elapsed / period;
    remainder = elapsed - ticks * period;
    lastTime = now;
    // Capped after the remainder is taken, so ticks above 10 are dropped and not made up later.
    if (ticks > 10) ticks = 10;
    return int(ticks);
}

int32_t GScreenManager::GetConstructionGroup() { return g_constructionGroup; }
void GScreenManager::SetConstructionGroup(int32_t group) { g_constructionGroup = group; }

GScreenManager::GScreenManager() : m_clock(plat::TimeGetTime), m_sleep(plat::SleepMs) {
    for (uint16_t& t : noteTrack) t = kNoTrack;
    for (GScreen*& s : screens) s = nullptr;
    size_t rows = 0;
    const ScreenRow* row = GetScreenRows(&rows);
    // An entry may stay null when a screen could not be created; the visibility methods skip such
    // slots.
    for (size_t i = 0; i < rows; ++i) screens[SlotOf(row[i].id)] = CreateEditorScreen(row[i].id);
    g_constructionGroup = kGroupNone;
    RestoreGroup(kGroupTopArea);
    HideGroup(kGroupEditArea);
    SetVisible(ScreenId::Pattern, true);
    f8Toggle = false;
}

GScreenManager::~GScreenManager() {
    for (GScreen*& s : screens) {
        delete s;
        s = nullptr;
    }
}

// Takes ownership in every case, even for an invalid slot, where the new screen is deleted at
// once.
void GScreenManager::SetScreen(ScreenId id, GScreen* screen) {
    const int i = SlotOf(id);
    if (!IsScreenSlot(i)) {
        delete screen;
        return;
    }
    // Without this test, installing the same screen again would delete it and keep a dangling
    // pointer.
    if (screens[i] == screen) return;
    if (screen && screens[i]) {
        screen->visible = screens[i]->visible;
        screen->group = screens[i]->group;
    }
    delete screens[i];
    screens[i] = screen;
}

bool GScreenManager::IsVisible(ScreenId i) const {
    const GScreen* s = Screen(i);
    return s && s->visible;
}

void GScreenManager::SetVisible(ScreenId i, bool on) {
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

void GScreenManager::ShowScreen(ScreenId i) {
    GScreen* s = Screen(i);
    if (!s || s->visible) return;
    // Has to come before the screen is made visible, since the group's hide list may contain the
    // screen itself.
    HideGroup(s->group);
    s->visible = true;
}

bool GScreenManager::ToggleScreen(ScreenId i) {
    GScreen* s = Screen(i);
    if (!s) return false;
    if (!s->visible) {
        HideGroup(s->group);
        s->visible = true;
    } else {
        RestoreGroup(s->group);
        // Comes after RestoreGroup, which may show this very screen: InsList is its group's
        // default, and would otherwise stay visible when toggled off.
        s->visible = false;
    }
    return s->visible;
}

// Resets the area to its defaults before opening. For About, the top area is restored, then its
// own group is hidden, leaving About beside Menu and InsList. A dialog leaves the other screens as
// they are.
void GScreenManager::OpenScreen(ScreenId i) {
    GScreen* s = Screen(i);
    if (!s || s->visible) return;
    const int g = s->group;
    if (g == kGroupEditArea) RestoreGroup(kGroupEditArea);
    else if (g != kGroupDialog) RestoreGroup(kGroupTopArea);
    if (!s->visible) HideGroup(g);
    else RestoreGroup(g);
    s->visible = true;
}

void GScreenManager::ReleaseGraphics(bool keep) {
    GVideo* const video = Shell().Video();
    GInput* const input = Shell().Input();
    if (keep) return;
    ReleaseSkinBitmaps(false);
    if (video) video->ReleaseAllSurfaces();
    if (input) input->Release();
}

void GScreenManager::ReleaseSurfacesIfFullScreen() {
    GVideo* const video = Shell().Video();
    if (fullScreen && video) video->ReleaseAllSurfaces();
}

// Input is released before the restart is requested; fullScreen is not changed here.
void GScreenManager::ToggleWindowMode() {
    GInput* const input = Shell().Input();
    if (input) input->Release();
    Shell().RequestRestart();
}

// Keys are dropped while no dispatcher is installed.
void GScreenManager::DispatchKey(uint32_t key, bool pressed, bool real) {
    if (m_keys) m_keys->DispatchKey(key, pressed, real);
}

void GScreenManager::PollKeyRepeat() {
    if (m_keys) m_keys->PollKeyRepeat();
}

void GScreenManager::PlayNote(int note, bool absolute, int velocity) {
    if (m_editor) m_editor->PlayNote(*this, note, absolute, velocity);
}
