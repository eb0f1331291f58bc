/*
 * Checks GetSkinBitmapEntry from two sides: chosen ids must give an exact path, data pack flag and
 * step, and a sweep over ids 0 to 599 must find the right number of names, none too long.
 */
#include "layouts/SkinBitmapTable.h"

#include <gtest/gtest.h>

#include <set>

TEST(SkinBitmapTable, EntriesTable) {
    struct Case {
        uint32_t id;
        const char* name;
        bool data;
        int step;
    } cases[] = {
        {1, "skin\\BGrounds\\InfoChan.tga", false, 0},  {2, "skin\\BGrounds\\InfoChanp.tga", false, 0},
        {13, "skin\\BGrounds\\Pattern.tga", false, 0},  {42, "skin\\BGrounds\\Mixerp.tga", false, 0},
        {47, "data\\aboutgfx.tga", true, 0},            {55, "skin\\BGrounds\\Loading.tga", false, 0},
        {83, "skin\\Misc\\chanmut.tga", false, 1},      {100, "skin\\Misc\\chanmut.tga", false, 18},
        {114, "skin\\Misc\\chanmut.tga", false, 32},    {120, "skin\\Misc\\REC.tga", false, 0},
        {195, "skin\\Buttons\\rr\\00.tga", false, 0},   {258, "skin\\Buttons\\rr\\63.tga", false, 0},
        {259, "skin\\Buttons\\rg\\00.tga", false, 0},   {386, "skin\\Buttons\\rb\\63.tga", false, 0},
        {388, "skin\\BGrounds\\Consolep.tga", false, 0},
    };
    for (const Case& c : cases) {
        SkinBitmapEntry e = GetSkinBitmapEntry(c.id);
        EXPECT_EQ(e.name, c.name) << c.id;
        EXPECT_EQ(e.fromDataPack, c.data) << c.id;
        // For the chanmut picture the step follows the id: 83 gives 1, 100 gives 18 and 114 gives
        // 32, so id - 82.
        EXPECT_EQ(e.decimateStep, c.step) << c.id;
    }
}

TEST(SkinBitmapTable, IdsWithoutPicture) {
    std::set<uint32_t> none;
    int named = 0;
    for (uint32_t id = 0; id < 600; ++id) {
        SkinBitmapEntry e = GetSkinBitmapEntry(id);
        // An empty name is the table's answer for an id without a picture.
        if (e.name.empty()) none.insert(id);
        else {
            ++named;
            EXPECT_LE(e.name.size(), 30u) << "archive names hold at most 30 characters: " << e.name;
        }
    }
    for (uint32_t id : {0u, 43u, 44u, 115u, 119u, 121u, 189u, 389u, 511u, 512u}) EXPECT_TRUE(none.count(id)) << id;
    // The terms add up to 312; the 192 covers ids 195 to 386, 64 pictures in each of the rr, rg
    // and rb folders.
    EXPECT_EQ(named, 42 + 2 + 1 + 2 + 5 + 1 + 4 + 2 + 2 + 2 + 4 + 2 + 5 + 4 + 2 + 32 + 1 + 1 + 3 + 1 + 192 + 2);
}
