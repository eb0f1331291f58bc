/*
 * Checks the screen layout table against the skin bitmap table and an 800 by 600 frame. A layout
 * is keyed by its background id, and one with a pressed twin must also be found under the next id,
 * whose bitmap name has a p before the extension. The tests either walk the whole table or look up
 * single ids, share no state and can run in any order.
 */
#include "layouts/Layout.h"
#include "layouts/SkinBitmapTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string BackgroundName(const ScreenLayout& l, bool pressed) {
    return std::string("skin\\BGrounds\\") + l.name + (pressed ? "p" : "") + ".tga";
}

}  // namespace

TEST(ScreenLayouts, OnePerBackgroundNamedAsTheBitmapTable) {
    size_t n = 0;
    const ScreenLayout* const* all = GetScreenLayouts(&n);
    ASSERT_NE(all, nullptr);
    std::set<uint32_t> ids;
    for (size_t i = 0; i < n; ++i) {
        const ScreenLayout& l = *all[i];
        ids.insert(l.backgroundId);
        EXPECT_EQ(GetSkinBitmapEntry(l.backgroundId).name, BackgroundName(l, false)) << l.name;
        EXPECT_EQ(FindScreenLayout(l.backgroundId), &l);
        // Without a twin the next id is not this layout's: 55 has none, so looking up 56 must give
        // null.
        if (!HasPressedTwin(l)) continue;
        EXPECT_EQ(GetSkinBitmapEntry(l.backgroundId + 1).name, BackgroundName(l, true)) << l.name;
        EXPECT_EQ(FindScreenLayout(l.backgroundId + 1), &l);
    }
    std::set<uint32_t> expected = {48, 55, 60, 64, 387};
    for (uint32_t id = 1; id <= 41; id += 2) expected.insert(id);
    EXPECT_EQ(ids, expected);
    // A set hides duplicates, so two layouts sharing a background id would pass the set
    // comparison. The count catches them: 21 odd ids plus 5 others make 26.
    EXPECT_EQ(n, expected.size());
    EXPECT_EQ(FindScreenLayout(0), nullptr);
    EXPECT_EQ(FindScreenLayout(45), nullptr);
    EXPECT_FALSE(HasPressedTwin(*FindScreenLayout(55)));
    EXPECT_EQ(FindScreenLayout(56), nullptr);  // PatExt, not a pressed notice
    EXPECT_EQ(FindScreenLayout(120), nullptr);
}

TEST(ScreenLayouts, PicturesFitTheFrameAndRegionsFitThePictures) {
    size_t n = 0;
    const ScreenLayout* const* all = GetScreenLayouts(&n);
    for (size_t i = 0; i < n; ++i) {
        const ScreenLayout& l = *all[i];
        EXPECT_GT(l.width, 0) << l.name;
        EXPECT_GT(l.height, 0) << l.name;
        EXPECT_GE(l.originX, 0) << l.name;
        EXPECT_GE(l.originY, 0) << l.name;
        EXPECT_LE(l.originX + l.width, 800) << l.name;
        EXPECT_LE(l.originY + l.height, 600) << l.name;
        // A null region list is allowed only with a count of zero; the ASSERT ends the test before
        // the loop could dereference it.
        ASSERT_TRUE(l.regions != nullptr || l.regionCount == 0) << l.name;
        for (size_t r = 0; r < l.regionCount; ++r) {
            const LayoutRegion& g = l.regions[r];
            EXPECT_NE(g.caption, nullptr) << l.name << " region " << r;
            EXPECT_GE(g.x, 0) << l.name << " region " << r;
            EXPECT_GE(g.y, 0) << l.name << " region " << r;
            EXPECT_LE(g.x + g.w, l.width) << l.name << " region " << r;
            EXPECT_LE(g.y + g.h, l.height) << l.name << " region " << r;
        }
    }
}

TEST(ScreenLayouts, KnownPlacesTable) {
    struct Case {
        uint32_t id;
        int x, y, w, h;
    } cases[] = {
        {1, 0, 0, 343, 248},   {3, 343, 0, 88, 248},   {5, 431, 0, 88, 248},   {7, 519, 0, 281, 248},
        {13, 0, 248, 800, 352}, {41, 0, 248, 800, 352}, {60, 542, 248, 258, 352}, {19, 0, 0, 431, 248},
    };
    // The first four cases fill the top strip side by side, 343 + 88 + 88 + 281 = 800, and id 13
    // takes the 352 rows below it, 248 + 352 = 600.
    for (const Case& c : cases) {
        const ScreenLayout* l = FindScreenLayout(c.id);
        ASSERT_NE(l, nullptr) << c.id;
        EXPECT_EQ(l->originX, c.x) << c.id;
        EXPECT_EQ(l->originY, c.y) << c.id;
        EXPECT_EQ(l->width, c.w) << c.id;
        EXPECT_EQ(l->height, c.h) << c.id;
    }
}

// Screens with an " Exit " button carry it in their layout, so the picture shows it.
TEST(ScreenLayouts, ExitButtonsWhereTheScreensHaveThem) {
    for (uint32_t id : {9u, 11u, 15u, 17u, 19u, 21u, 23u, 27u, 29u, 31u, 33u, 35u, 37u, 39u, 60u}) {
        const ScreenLayout* l = FindScreenLayout(id);
        ASSERT_NE(l, nullptr) << id;
        // Caption and kind must match in the same region, so an Exit caption on another kind of
        // region does not count.
        bool found = false;
        for (size_t r = 0; r < l->regionCount; ++r)
            if (std::string(l->regions[r].caption) == "Exit" && l->regions[r].kind == RegionKind::Button) found = true;
        EXPECT_TRUE(found) << l->name;
    }
}
