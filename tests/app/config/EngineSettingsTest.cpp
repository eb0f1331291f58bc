// What the sound and pattern-view settings become when they are applied.
#include <gtest/gtest.h>

#include "app/config/EngineSettings.h"
#include "app/editor/PatternView.h"

namespace {

TEST(EngineSettings, InterpolationSettingToEngineKind) {
    const int cases[][2] = {{0, 1}, {1, 2}, {2, 3}, {-1, 2}, {3, 2}, {100, 2}};
    for (const auto& c : cases) EXPECT_EQ(EngineInterpolationForSetting(c[0]), c[1]) << c[0];
}

TEST(EngineSettings, PatternChannelsAndCursorColumn) {
    struct Case {
        int setting, column;
        int channels;
        bool wide;
        int newColumn;
    };
    const Case cases[] = {
        {0, 4, 4, true, 4},     // 4 channels: wide layout keeps every column
        {1, 3, 8, true, 3},
        {2, 3, 16, false, 2},   // narrow layout: volume columns fold onto 2
        {2, 4, 16, false, 2},
        {2, 5, 16, false, 5},
        {3, 2, 24, false, 2},
        {3, 5, 24, false, 0},   // above 16 channels only the first columns stay
        {3, 3, 24, false, 2},   // folded onto 2 first, which stays
        {4, 1, 32, false, 0},   // above 24 channels the cursor goes to the note
        {5, 4, 0, true, 4},     // automatic
        {6, 4, 0, true, 4},
        {-1, 7, 0, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << " column " << c.column);
        const int channels = PatternChannelsForSetting(c.setting);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(IsWideLayout(channels), c.wide);
        EXPECT_EQ(CursorColumnIn(channels, IsWideLayout(channels), c.column), c.newColumn);
    }
}

}  // namespace
