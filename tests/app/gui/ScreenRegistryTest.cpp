// The screen registry: one row per screen, each row's layout is the one its
// background names, and the installed factory comes before the placeholders.
#include <gtest/gtest.h>

#include <set>

#include "app/gui/EditorScreens.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/ScreenRegistry.h"
#include "layouts/Layout.h"

namespace {

// The loop ties a row's position, its slot number and its id together, and each of them must lead
// back to the others. The set would come out smaller than n if two rows shared a slot.
TEST(ScreenRegistry, OneRowPerScreenInSlotOrder) {
    size_t n = 0;
    const ScreenRow* rows = GetScreenRows(&n);
    // Fatal on purpose, because n bounds the walk over the rows below.
    ASSERT_EQ(n, size_t(kScreenCount));
    std::set<int> slots;
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(SlotOf(rows[i].id), int(i));
        // Compares addresses, so the lookup by id has to return the table's own row and not an
        // equal copy.
        EXPECT_EQ(&GetScreenRow(rows[i].id), &rows[i]);
        EXPECT_EQ(ScreenId(SlotOf(rows[i].id)), rows[i].id);
        slots.insert(SlotOf(rows[i].id));
        EXPECT_GE(rows[i].group, kGroupTopArea) << i;
        EXPECT_LE(rows[i].group, kGroupDialog) << i;
        EXPECT_NE(rows[i].placeholder, nullptr) << i;
    }
    EXPECT_EQ(slots.size(), n);
}

TEST(ScreenRegistry, EveryRowsLayoutIsTheOneItsBackgroundNames) {
    size_t n = 0;
    const ScreenRow* rows = GetScreenRows(&n);
    for (size_t i = 0; i < n; ++i) {
        const ScreenRow& r = rows[i];
        // A row without a layout must carry background 0, and there is then no picture to look up.
        if (!r.layout) {
            EXPECT_EQ(r.background, 0u) << i;
            continue;
        }
        EXPECT_EQ(FindScreenLayout(r.background), r.layout) << i;
        EXPECT_EQ(r.layout->backgroundId, r.background) << i;
    }
    // Only the song position panel and the dialog pseudo-screen have no picture of their own.
    EXPECT_EQ(GetScreenRow(ScreenId::SongPos).layout, nullptr);
    EXPECT_EQ(GetScreenRow(ScreenId::Dialog).layout, nullptr);
}

TEST(ScreenRegistry, PlaceholdersTakeTheirRowsLayoutAndGroup) {
    GScreenManager m;
    size_t n = 0;
    const ScreenRow* rows = GetScreenRows(&n);
    for (size_t i = 0; i < n; ++i) {
        GScreen* s = m.Screen(rows[i].id);
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s->group, rows[i].group) << i;
        // A screen of another type has no layout to ask for, so only its group is checked.
        if (auto* l = dynamic_cast<GLayoutScreen*>(s)) {
            EXPECT_EQ(l->Id(), rows[i].id) << i;
            EXPECT_EQ(l->Layout(), rows[i].layout) << i;
            EXPECT_EQ(l->BackgroundId(), rows[i].background) << i;
        }
    }
}

class BuiltScreen : public GScreen {};

// Returning null for the other ids hands the choice back to the manager, which then makes its
// placeholder.
GScreen* OnlyTheMixer(ScreenId id) { return id == ScreenId::Mixer ? new BuiltScreen : nullptr; }

TEST(ScreenRegistry, TheInstalledFactoryComesBeforeThePlaceholder) {
    SetEditorScreenFactory(OnlyTheMixer);
    {
        GScreenManager m;
        EXPECT_NE(dynamic_cast<BuiltScreen*>(m.Screen(ScreenId::Mixer)), nullptr);
        // BuiltScreen sets no group itself, so this value has to come from the manager.
        EXPECT_EQ(m.Screen(ScreenId::Mixer)->group, kGroupEditArea);
        EXPECT_NE(dynamic_cast<GPatternScreen*>(m.Screen(ScreenId::Pattern)), nullptr);
        EXPECT_TRUE(m.ToggleScreen(ScreenId::Mixer));
        EXPECT_FALSE(m.IsVisible(ScreenId::Pattern));
    }
    // The factory is global state and outlives the manager above. Without this reset the next
    // manager, and later tests in the same process, would still get BuiltScreen.
    SetEditorScreenFactory(nullptr);
    GScreenManager plain;
    EXPECT_NE(dynamic_cast<GMixerScreen*>(plain.Screen(ScreenId::Mixer)), nullptr);
}

}  // namespace
