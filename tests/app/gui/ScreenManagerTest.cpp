// The screen table, its groups and the rules of showing and hiding.
#include <gtest/gtest.h>

#include <set>

#include "app/gui/EditorScreens.h"
#include "app/gui/ScreenManager.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/AppLinks.h"

namespace {

// Collects the slot numbers of the visible screens, so that a whole arrangement can be compared in
// one expectation.
std::set<int> Visible(const GScreenManager& m) {
    std::set<int> v;
    for (int i = 0; i < kScreenCount; ++i)
        if (m.IsVisible(ScreenId(i))) v.insert(i);
    return v;
}

// Writes the flags directly, bypassing the group rules, to give a known starting state. Every slot
// must hold a screen, because the pointers aren't checked.
void SetAll(GScreenManager& m, bool on) {
    for (int i = 0; i < kScreenCount; ++i) m.screens[i]->visible = on;
}

std::set<int> AllBut(const std::set<int>& out) {
    std::set<int> v;
    for (int i = 0; i < kScreenCount; ++i)
        if (!out.count(i)) v.insert(i);
    return v;
}

TEST(ScreenManager, ScreensAndTheirGroups) {
    GScreenManager m;
    // The index is the screen's slot, the value its group: slot 0 is in group 2, slot 22 alone in
    // group 7.
    const int groups[kScreenCount] = {2, 4, 3, 3, 5, 2, 6, 2, 5, 4, 1, 2, 2, 2, 4, 1, 1, 2, 3, 1, 4, 2, 7, 2};
    for (int i = 0; i < kScreenCount; ++i) {
        // ASSERT rather than EXPECT, because the next lines dereference the pointer.
        ASSERT_NE(m.screens[i], nullptr) << i;
        EXPECT_EQ(m.screens[i]->group, groups[i]) << i;
        EXPECT_EQ(m.screens[i]->originX, -1);
        EXPECT_EQ(m.screens[i]->pressedBitmap, -1);
    }
    EXPECT_NE(dynamic_cast<GPatternScreen*>(m.Screen(ScreenId(0))), nullptr);
    EXPECT_NE(dynamic_cast<GDiskOpScreen*>(m.Screen(ScreenId(3))), nullptr);
    EXPECT_NE(dynamic_cast<GDialogScreen*>(m.Screen(ScreenId(22))), nullptr);
    EXPECT_NE(dynamic_cast<GSynthListScreen*>(m.Screen(ScreenId(23))), nullptr);
    // Start layout: menu, transport, song position, channel information, instrument list, pattern editor.
    EXPECT_EQ(Visible(m), (std::set<int>{0, 1, 2, 4, 6, 8}));
    EXPECT_FALSE(m.f8Toggle);
    for (uint16_t t : m.noteTrack) EXPECT_EQ(t, kNoTrack);
    // An id beyond the table yields null instead of reading past the array.
    EXPECT_EQ(m.Screen(ScreenId(99)), nullptr);
}

// Hiding reaches beyond the group's own members. Group 1 also clears groups 3 to 7, group 3 clears
// 4, 5 and slot 22, and slot 18 goes with group 5 although it is listed in group 3. Groups 0 and 8
// lie outside the used range and must change nothing.
TEST(ScreenManager, HideGroupAndRestoreGroupTable) {
    struct Case {
        int group;
        std::set<int> hides;
        std::set<int> shows;
    } cases[] = {
        {1, {10, 16, 19, 15, 3, 2, 9, 20, 14, 1, 22, 18, 8, 4, 6}, {2, 1, 8, 4, 6}},
        {2, {0, 5, 7, 11, 12, 13, 17, 21, 23}, {0}},
        {3, {3, 2, 9, 20, 14, 1, 22, 18, 8, 4}, {2, 1, 8, 4}},
        {4, {9, 20, 14, 1, 22, 18, 8, 4}, {1, 8, 4}},
        {5, {18, 8, 4}, {8, 4}},
        {6, {6}, {6}},
        {7, {}, {}},
        {0, {}, {}},
        {8, {}, {}},
    };
    GScreenManager m;
    for (const Case& c : cases) {
        SetAll(m, true);
        m.HideGroup(c.group);
        EXPECT_EQ(Visible(m), AllBut(c.hides)) << "HideGroup " << c.group;
        SetAll(m, false);
        m.RestoreGroup(c.group);
        EXPECT_EQ(Visible(m), c.shows) << "RestoreGroup from none " << c.group;
        // Starting with everything visible proves that RestoreGroup hides before it shows. For
        // group 5 it hides 18, 8 and 4, then shows 8 and 4, so only 18 ends up off.
        SetAll(m, true);
        m.RestoreGroup(c.group);
        std::set<int> expect = AllBut(c.hides);
        expect.insert(c.shows.begin(), c.shows.end());
        EXPECT_EQ(Visible(m), expect) << "RestoreGroup from all " << c.group;
    }
}

TEST(ScreenManager, ConfigurationCoversTheTopAndBringsTheDefaultsBack) {
    GScreenManager m;
    m.ToggleScreen(ScreenId::About);  // something else in the top area first
    m.ToggleScreen(ScreenId::DiskOp);
    EXPECT_TRUE(m.ToggleScreen(ScreenId::Config));
    // Slot 0 stays because the pattern editor is in group 2, which hiding group 1 leaves alone.
    EXPECT_EQ(Visible(m), (std::set<int>{0, 10}));
    EXPECT_FALSE(m.ToggleScreen(ScreenId::Config));
    // Closing returns to the defaults, not to the earlier state: About and DiskOp stay closed.
    EXPECT_EQ(Visible(m), (std::set<int>{0, 1, 2, 4, 6, 8}));
}

TEST(ScreenManager, EditorAreaTogglesBringBackThePatternEditor) {
    GScreenManager m;
    // These are the members of group 2 except the pattern editor itself. Each pass ends with that
    // editor back, so the next one starts from the same arrangement.
    for (int i : {5, 7, 11, 12, 13, 17, 21, 23}) {
        EXPECT_TRUE(m.ToggleScreen(ScreenId(i))) << i;
        EXPECT_FALSE(m.IsVisible(ScreenId::Pattern)) << i;
        EXPECT_FALSE(m.ToggleScreen(ScreenId(i))) << i;
        EXPECT_TRUE(m.IsVisible(ScreenId::Pattern)) << i;
    }
}

// Holds in one direction only: the dialog leaves others alone, but hiding group 1, 3 or 4 does
// hide the dialog, as the group table above shows.
TEST(ScreenManager, DialogHidesAndShowsNothing) {
    GScreenManager m;
    const std::set<int> before = Visible(m);
    EXPECT_TRUE(m.ToggleScreen(ScreenId::Dialog));
    std::set<int> with = before;
    with.insert(SlotOf(ScreenId::Dialog));
    EXPECT_EQ(Visible(m), with);
    EXPECT_FALSE(m.ToggleScreen(ScreenId::Dialog));
    EXPECT_EQ(Visible(m), before);
}

TEST(ScreenManager, ShowAndOpenScreen) {
    GScreenManager m;
    m.ShowScreen(ScreenId::About);
    EXPECT_TRUE(m.IsVisible(ScreenId::About));
    EXPECT_FALSE(m.IsVisible(ScreenId::Transport));
    const std::set<int> shown = Visible(m);
    // Unlike ToggleScreen, which would close a visible screen, ShowScreen and OpenScreen can be
    // repeated without effect.
    m.ShowScreen(ScreenId::About);
    m.OpenScreen(ScreenId::About);  // already visible: nothing changes
    EXPECT_EQ(Visible(m), shown);
    // Opening the sample editor from the instrument editor.
    m.OpenScreen(ScreenId::InstrEd);
    // The editor area shows one screen at a time, so opening the second closes the first without
    // bringing the pattern editor back in between.
    m.OpenScreen(ScreenId::SampleEd);
    EXPECT_TRUE(m.IsVisible(ScreenId::SampleEd));
    EXPECT_FALSE(m.IsVisible(ScreenId::InstrEd));
    EXPECT_FALSE(m.IsVisible(ScreenId::Pattern));
    // A group-4 screen: the top defaults come back first, then its group is hidden.
    m.OpenScreen(ScreenId::CpuScan);
    EXPECT_TRUE(m.IsVisible(ScreenId::CpuScan));
    EXPECT_FALSE(m.IsVisible(ScreenId::About));
    EXPECT_FALSE(m.IsVisible(ScreenId::Transport));
    EXPECT_TRUE(m.IsVisible(ScreenId::Menu));
    EXPECT_TRUE(m.IsVisible(ScreenId::InsList));
    // Opening the pattern editor (a default of its area) restores the area.
    m.OpenScreen(ScreenId::Pattern);
    EXPECT_TRUE(m.IsVisible(ScreenId::Pattern));
    EXPECT_FALSE(m.IsVisible(ScreenId::SampleEd));
    // Leaves the area empty, the pattern editor included, until something is shown there again.
    m.HideEditorScreens();
    EXPECT_FALSE(m.IsVisible(ScreenId::Pattern));
    m.ShowPatternEditor();
    EXPECT_TRUE(m.IsVisible(ScreenId::Pattern));
}

TEST(ScreenManager, MissingScreensAreSkipped) {
    GScreenManager m;
    m.SetScreen(ScreenId::About, nullptr);
    m.SetScreen(ScreenId::Pattern, nullptr);
    EXPECT_FALSE(m.ToggleScreen(ScreenId::About));
    m.ShowScreen(ScreenId::About);
    m.OpenScreen(ScreenId::About);
    // The default screen of group 2 is the pattern editor, which was just removed, so restoring
    // has nothing to show and must cope with the null slot.
    m.RestoreGroup(2);
    m.HideGroup(4);
    EXPECT_FALSE(m.IsVisible(ScreenId::About));
    EXPECT_FALSE(m.IsVisible(ScreenId::Pattern));
}

TEST(ScreenManager, WindowModeSwitchAsksForARestart) {
    GScreenManager m;
    // The switch reaches the restart flag through the shell, so one must be installed first. Shell
    // and flag are global and are put back at the end; EXPECT lets that happen even when the check
    // fails.
    SetGuiShell(&ProgramGuiShell());
    m_bRestartRequested = 0;
    m.ToggleWindowMode();
    EXPECT_EQ(m_bRestartRequested, 1);
    m_bRestartRequested = 0;
    SetGuiShell(nullptr);
}

}  // namespace
