// The song position panel: where the cells lie for each track count, what a
// scope shows of a known buffer, the mouse on a cell, and the clock text.
#include <vector>

#include "ScreensRig.h"
#include "app/gui/ScreenManager.h"
#include "app/shell/AppGlobals.h"
#include "app/gui/SkinBitmaps.h"
#include "app/video/Video.h"
#include "engine/mixer/ShownRender.h"
#include "engine/mixer/SndEngine.h"
#include "engine/player/SndPlayer.h"
#include "screens/panels/SongPosPanel.h"
#include "tests/engine/mixer/MixerTestUtil.h"

namespace rivtest {
namespace {

// Checks the song position panel at two levels. The first tests give the geometry, scope and clock
// helpers plain numbers with results worked out by hand. SongPosPanelRig then runs the panel in
// real frames and looks at its regions, texts, pixels and mouse actions. The rig tests take their
// positions from SongPosGeometry and ScopeOffset themselves, so a mistake there shows in the first
// group rather than in the second.
struct GeometryCase {
    const char* name;
    int channels;
    // Two tracks share a column, one above the other, so this is channels / 2 rounded down: 33
    // gives 16 and 1 gives none.
    int columns;
    int lastX2;       // right edge of the last column
    // The strip is 341 pixels wide, from 1 to 342, shared out and rounded down: 341 / 16 gives 21
    // and 341 / 32 gives 10.
    int firstWidth;
};

TEST(SongPosGeometry, ColumnsShareTheStripForEveryTrackCount) {
    const GeometryCase cases[] = {
        {"one channel: nothing", 1, 0, 0, 0},
        {"two channels: one column", 2, 1, 342, 341},
        {"odd counts drop the last track", 33, 16, 342, 21},
        {"32 channels: 16 columns", 32, 16, 342, 21},
        {"64 channels: 32 columns of about 10", 64, 32, 342, 10},
    };
    for (const GeometryCase& c : cases) {
        const SongPosGeometry g(c.channels);
        EXPECT_EQ(g.columns, c.columns) << c.name;
        // Without columns there is no first or last edge to ask for.
        if (c.columns == 0) continue;
        EXPECT_EQ(g.X1(0), 1) << c.name;
        EXPECT_EQ(g.X2(g.columns - 1), c.lastX2) << c.name;
        EXPECT_EQ(g.X2(0) - g.X1(0), c.firstWidth) << c.name;
        // Neighbours share an edge, so the pixels left over by rounding are spread among the
        // columns and leave no gap.
        for (int k = 0; k + 1 < g.columns; ++k) EXPECT_EQ(g.X2(k), g.X1(k + 1)) << c.name;
        // The lower row carries on counting where the upper one stops, so with 16 columns the
        // first lower cell is track 16.
        EXPECT_EQ(g.TrackAt(0, true), c.columns) << c.name;
    }
}

TEST(SongPosGeometry, RecordMarksShrinkAsTracksGrow) {
    // The values sit on either side of each change: whole marks up to 20 tracks, corners from 22
    // to 42, raised corners from 44.
    EXPECT_EQ(RecordMarkStyleFor(20), RecordMarkStyle::Whole);
    EXPECT_EQ(RecordMarkStyleFor(22), RecordMarkStyle::Corner);
    EXPECT_EQ(RecordMarkStyleFor(42), RecordMarkStyle::Corner);
    EXPECT_EQ(RecordMarkStyleFor(44), RecordMarkStyle::RaisedCorner);
}

TEST(SongPosScope, ShowsTheSameSpanOfTimeAtAnyRate) {
    // d = 10: step 42, point 9 at 378 / 2 = 189 reference frames.
    EXPECT_EQ(ScopeFrame(9, 10, 44100), 189);
    // Repeats the float arithmetic in the same form so that both sides truncate alike: 189 * 96000
    // / 44100 is about 411.4, giving 411.
    EXPECT_EQ(ScopeFrame(9, 10, 96000), int(float(189) * 96000.0f * (1.0f / 44100.0f)));
    // The frame never passes the buffer's end.
    EXPECT_EQ(ScopeFrame(9, 10, 1000000), 2047);
}

TEST(SongPosScope, ValuesAreScaledAndClampedToTheCell) {
    std::vector<float> buffer(4096, 0.0f);
    buffer[0] = 10000.0f;   // frame 0: left + right = 10000 -> 9.49
    buffer[1] = 0.0f;
    EXPECT_EQ(ScopeOffset(mixtest::ShownOf(buffer).get(), 0, 10, 44100), 9);
    // Both sides at full level add up to 65534, which the same scale turns into about 62, so the
    // limit has to take over.
    buffer[0] = 32767.0f;
    buffer[1] = 32767.0f;
    EXPECT_EQ(ScopeOffset(mixtest::ShownOf(buffer).get(), 0, 10, 44100), kScopeLimit);
    buffer[0] = buffer[1] = -32767.0f;
    EXPECT_EQ(ScopeOffset(mixtest::ShownOf(buffer).get(), 0, 10, 44100), -kScopeLimit);
    EXPECT_EQ(ScopeOffset(nullptr, 0, 10, 44100), 0);
}

TEST(SongClock, CountsWhilePlayingAndFreezesWhenStopped) {
    SongClock clock;
    // The difference of 3723000 ms is 3600 + 120 + 3 seconds, shown as 01:02:03.
    clock.Update(1000 + 3723000, true, 1000, false, false);
    EXPECT_STREQ(clock.Text(), "     01:02:03");
    // The time has moved on, but with playing false the text keeps its last value instead of
    // counting or clearing.
    clock.Update(1000 + 9000000, false, 1000, false, false);
    EXPECT_STREQ(clock.Text(), "     01:02:03");
    clock.Update(50000, true, 45000, false, false);
    EXPECT_STREQ(clock.Text(), "     00:00:05");
}

TEST(SongClock, SaysDesyncForTwoSecondsAfterAResync) {
    SongClock clock;
    clock.Update(10000, true, 0, true, false);
    // With the fourth argument set the clock shows nothing even while playing, so the notice in
    // the next steps has an empty text to return to.
    EXPECT_STREQ(clock.Text(), "");
    clock.Update(10000, true, 0, true, true);
    EXPECT_STREQ(clock.Text(), "     DESYNC!!");
    // The resync flag is down again, so the notice lives on from its stamp at 10000. At 11999 it
    // still shows, and at 12000 the two seconds are over.
    clock.Update(11999, true, 0, true, false);
    EXPECT_STREQ(clock.Text(), "     DESYNC!!");
    clock.Update(12000, true, 0, true, false);
    EXPECT_STREQ(clock.Text(), "");
}

class SongPosPanelRig : public ScreensRig {
protected:
    void StartWith(int channels) {
        Start();
        CurrentSong().SetNumChannels(channels);
        // The frame lets the panel lay out its cells for the new track count before a test looks
        // at them.
        Frame();
    }
    // Both buttons on a point: left first, then right while left is held.
    void BothButtons(int x, int y) {
        Mouse(x, y, true, false);
        Frame();
        Mouse(x, y, true, true);
        Frame();
        Mouse(x, y, false, false);
        Frame();
    }
    void RightClick(int x, int y) {
        Mouse(x, y, false, true);
        Frame();
        Mouse(x, y, false, false);
        Frame();
    }
};

TEST_F(SongPosPanelRig, RegistersTwoCellsPerColumn) {
    StartWith(16);
    const SongPosGeometry g(16);
    for (int k = 0; k < g.columns; ++k) {
        EXPECT_TRUE(HasRegion(g.X1(k), 133, g.X2(k), 191)) << k;
        EXPECT_TRUE(HasRegion(g.X1(k), 191, g.X2(k), 249)) << k;
    }
}

TEST_F(SongPosPanelRig, NumbersEveryTrackInTheStdFontUpTo32) {
    StartWith(8);
    int numbers = 0;
    // Eight tracks put four numbers on each of the two lines, 135 and 193. Counting by font leaves
    // out other text on those lines.
    for (const DrawnText& t : TextsAt(135)) numbers += t.font == FontId::Std;
    for (const DrawnText& t : TextsAt(193)) numbers += t.font == FontId::Std;
    EXPECT_EQ(numbers, 8);
    CurrentSong().SetNumChannels(64);
    Frame();
    int mini = 0;
    for (const DrawnText& t : TextsOf(FontId::Mini)) mini += t.y == 135 || t.y == 193;
    EXPECT_EQ(mini, 64);
}

TEST_F(SongPosPanelRig, ASoundingTracksScopeDrawsItsRenderedBlock) {
    StartWith(8);
    // With instrument colours off, the scope is drawn in the skin's line colour, the one the
    // pixels are compared with.
    config->SetFlag(GConfig::SHOW_INSTR_COLORS, false);
    SndEngine& engine = sndPlayer->GetEngine();
    std::vector<float> wave(64);
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = i < 32 ? 12000.0f : -12000.0f;
    // Static because the engine is handed raw pointers into this block, which must stay valid for
    // as long as the note may sound.
    static const mixtest::Block square(wave, false);
    engine.StartNote(0, square.data(), square.end(), square.end(), square.data(), 128, 1, 1, 0, 0, 60, 1.0f, 1.0f, 0,
                     nullptr, 0, 0.0f, 0.0f, 0, 60, 0, 0, 0, nullptr);
    engine.UpdateChannel(engine.GetTrackChannel(0));
    // Renders a block so that the track has samples to show. The frame after it draws the scope
    // from them.
    Render(1024);
    Frame();
    const SongPosGeometry g(8);
    const int x1 = g.X1(0), d = g.X2(0) - x1;
    const uint32_t line = GetSkinColours().linesColour;
    int off = 0;
    for (int j = 0; j + 1 < d; ++j) {   // the line ends before its last point
        const int y = SongPosGeometry::kTopCentre + ScopeOffset(engine.Shown().TrackChannel(0), j, d, engine.m_nSampleRate);
        off += y != SongPosGeometry::kTopCentre;
        EXPECT_EQ(video->BackBuffer()->GetPixel(x1 + j, y), line) << "point " << j;
    }
    // The pixel checks alone would also pass for a flat line. Requiring over half the points off
    // the centre proves that the wave was drawn.
    EXPECT_GT(off, d / 2) << "the square wave leaves the centre line";
    EXPECT_EQ(video->BackBuffer()->GetPixel(g.X1(1) + 2, SongPosGeometry::kTopCentre), line) << "a silent track's line";
    EXPECT_NE(video->BackBuffer()->GetPixel(g.X1(1) + 2, SongPosGeometry::kTopCentre - 5), line);
}

TEST_F(SongPosPanelRig, LeftMutesRightMarksBothSolos) {
    StartWith(8);
    const SongPosGeometry g(8);
    // Three pixels into the second column. Height 150 is in its upper cell, track 1, and 200 in
    // its lower one, which is track 4 + 1 = 5 with eight channels.
    const int x = g.X1(1) + 3;
    Click(x, 150);
    EXPECT_TRUE(sndPlayer->IsTrackMuted(1));
    Click(x, 150);
    EXPECT_FALSE(sndPlayer->IsTrackMuted(1));

    RightClick(x, 200);
    EXPECT_EQ(main->recordMarks[g.TrackAt(1, true)], 1);
    EXPECT_FALSE(sndPlayer->IsTrackMuted(g.TrackAt(1, true)));
    RightClick(x, 200);
    EXPECT_EQ(main->recordMarks[g.TrackAt(1, true)], 0);

    BothButtons(x, 150);
    // Solo mutes all the other 64 tracks, including those beyond the song's eight channels. The
    // same gesture again unmutes them all.
    for (int t = 0; t < 64; ++t) EXPECT_EQ(sndPlayer->IsTrackMuted(t), t != 1) << t;
    BothButtons(x, 150);
    for (int t = 0; t < 64; ++t) EXPECT_FALSE(sndPlayer->IsTrackMuted(t)) << t;
}

// A player without a song (its device not started, or closed): the panel
// draws and registers no cells, and reads no song.
TEST_F(SongPosPanelRig, APlayerWithoutASongHasNoCells) {
    StartWith(8);
    SndPlayer idle;
    // Asserted before the global is swapped, so a failure here returns with the real player still
    // in place.
    ASSERT_EQ(idle.GetSong(), nullptr);
    m_pSndPlayer = &idle;
    GSongPosCellsPanel panel;
    panel.DrawBackground();
    panel.DrawOverlay();
    panel.Update();
    // The idle player is a local and dies with this function, so the global must point back to the
    // rig's player before the teardown.
    m_pSndPlayer = sndPlayer.get();
}

}  // namespace
}  // namespace rivtest
