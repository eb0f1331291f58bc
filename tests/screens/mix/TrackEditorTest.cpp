// The track editor: the column steps as one table, the effect number's
// stepper, the bars of the cells, and the rows scrolled at the edges.
#include "ScreensRig.h"
#include "app/gui/ScreenManager.h"
#include "layouts/ChanEdLayout.h"
#include "screens/pattern/TrackEditorScreen.h"

namespace rivtest {
namespace {

class TrackEditor : public ScreensRig {
protected:
    Pattern* Show(int rows = 64) {
        Start();
        Pattern* p = MakePattern(0, rows);
        main->ProcessPending();
        manager->ToggleScreen(ScreenId::ChanEd);
        Frames(2);
        return p;
    }
    PatternCell At(Pattern* p, int row) const { return ReadCell(p->GetCell(main->GetCursorChannel(), row)); }
};

TEST_F(TrackEditor, ColumnStepsWriteTheRowUnderTheMouse) {
    struct Case {
        const char* name;
        TrackColumn column;
        int dx, dy;
        bool right;
        int row;               // the row written, -1 for none
        uint16_t volume;
        uint8_t effect, param;
    };
    // The cursor on row 20: line 13 (dy 169..181) is row 20.
    const Case cases[] = {
        {"volume from dx", TrackColumn::Volume, 77, 13 * 13 + 2, false, 20, 77, 0x0C, 0x33},
        {"volume clamped", TrackColumn::Volume, 300, 14 * 13, false, 21, 128, 0x0C, 0x33},
        {"right clears the volume", TrackColumn::Volume, 40, 13 * 13, true, 20, kVolumeEmpty, 0x0C, 0x33},
        {"effect of the chosen number", TrackColumn::Effect, 99, 12 * 13, false, 19, 64, 0x05, 100},
        {"parameter clamped", TrackColumn::Effect, 400, 13 * 13, false, 20, 64, 0x05, 255},
        {"right clears effect and parameter", TrackColumn::Effect, 10, 13 * 13, true, 20, 64, 0, 0},
        {"past the last row", TrackColumn::Volume, 50, 57 * 13, false, -1, 0, 0, 0},
    };
    Pattern* p = Show();
    main->trackEditorValueNext = 5;
    for (const Case& c : cases) {
        for (int i = 0; i < 64 && main->GetCursorRow() != 20; ++i) {
            main->GetCursorRow() < 20 ? main->CursorDown() : main->CursorUp();
            Frame();
        }
        ASSERT_EQ(main->GetCursorRow(), 20) << c.name;
        PatternCell preset;
        preset.volume = 64;
        preset.effect = 0x0C;
        preset.param = 0x33;
        for (int r = 0; r < 64; ++r) WriteCell(p->GetCell(main->GetCursorChannel(), r), preset);
        TrackColumnStep(*main, c.column, c.dx, c.dy, c.right);
        if (c.row < 0) {
            for (int r = 0; r < 64; ++r) EXPECT_EQ(At(p, r).volume, 64) << c.name << r;
            continue;
        }
        const PatternCell cell = At(p, c.row);
        EXPECT_EQ(cell.volume, c.volume) << c.name;
        EXPECT_EQ(cell.effect, c.effect) << c.name;
        EXPECT_EQ(cell.param, c.param) << c.name;
        EXPECT_EQ(At(p, c.row == 20 ? 22 : 20).volume, 64) << c.name << ": one row only";
    }
}

TEST_F(TrackEditor, HoldingAtTheEdgesScrollsUntilTheEndsAndNoFurther) {
    Show(16);
    for (int i = 0; i < 40; ++i) {
        TrackColumnStep(*main, TrackColumn::Volume, 10, 350, false);
        Frame();
    }
    EXPECT_EQ(main->GetCursorRow(), 15);
    for (int i = 0; i < 40; ++i) {
        TrackColumnStep(*main, TrackColumn::Volume, 10, 0, false);
        Frame();
    }
    EXPECT_EQ(main->GetCursorRow(), 0);
}

TEST_F(TrackEditor, TheEffectNumberStepsWithinZeroToFifteen) {
    EXPECT_EQ(StepTrackEffect(0, false), 0u);
    EXPECT_EQ(StepTrackEffect(15, true), 15u);
    EXPECT_EQ(StepTrackEffect(7, true), 8u);
    Show();
    const LayoutRegion& up = RegionAt(kChanEdLayout, ChanEdRegion::NumberUp);
    Click(kChanEdLayout.originX + up.x + 4, kChanEdLayout.originY + up.y + 4);
    Frame();
    EXPECT_EQ(main->trackEditorValue, 1u);
    bool shown = false;
    for (const DrawnText& t : TextsAt(248))
        if (t.x == 350 && t.text == "Effect 1") shown = true;
    EXPECT_TRUE(shown);
}

TEST_F(TrackEditor, PaintingWithTheMouseWritesTheCursorTrackAndUsesTheEightTrackLayout) {
    Pattern* p = Show();
    EXPECT_EQ(main->GetVisibleChannelCount(), 8);
    const LayoutRegion& vol = RegionAt(kChanEdLayout, ChanEdRegion::VolumeColumn);
    const int x = kChanEdLayout.originX + vol.x + 60, y = kChanEdLayout.originY + 13 * 13 + 4;
    Click(x, y);
    EXPECT_EQ(At(p, 0).volume, 60);
    Mouse(x, y, false, true);
    Frame();
    Mouse(x, y, false, false);
    Frame();
    EXPECT_EQ(At(p, 0).volume, kVolumeEmpty);
    Shot("track-editor");
    manager->ToggleScreen(ScreenId::ChanEd);
    Frames(2);
    EXPECT_NE(main->GetVisibleChannelCount(), 8) << "the pattern editor's own view again";
}

}  // namespace
}  // namespace rivtest
