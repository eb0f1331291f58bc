// The sequencer clock and row advance: rows through the order list, breaks,
// jumps, loops, pattern delay, song end, seeks, envelopes and fade-outs.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "PlayerHarness.h"

using namespace playertest;

namespace {

using RowList = std::vector<std::pair<int, int>>;

// A song of `positions` order entries 0, 1, 2, ... each its own pattern of `rows` rows.
Song* MakeOrderSong(int positions, int rows, int restart = 0) {
    // MakeSong already brings pattern 0, so the loop adds patterns only from position 1 on. They
    // are added in order, which makes pattern i the one that entry i plays.
    Song* song = MakeSong(4, rows);
    uint8_t order[kOrderListSize] = {};
    for (int i = 0; i < positions; ++i) {
        order[i] = uint8_t(i);
        if (i > 0) {
            Pattern* p = new Pattern();
            p->SetNumRows(rows);
            song->AddPattern(p);
        }
    }
    song->SetPatternList(order);
    song->SetPatternPosLength(uint32_t(positions));
    song->SetPatternPosRestart(uint32_t(restart));
    return song;
}

// Cut to the length of the log, so a log that is too short fails the comparison instead of being
// read past its end.
RowList Prefix(const RowList& rows, size_t n) { return RowList(rows.begin(), rows.begin() + std::min(n, rows.size())); }

}  // namespace

// Play leaves a full row of ticks before row 0. With tempo 3, ticks 1 and 2 are silent and the
// third starts the row and sets the tick back to 0.
TEST(Sequencer, FirstRowComesTempoTicksAfterThePlay) {
    for (uint32_t tempo : {1u, 3u, 6u, 31u}) {
        SCOPED_TRACE(tempo);
        Harness h;
        h.song()->SetTempo(tempo);
        SetCell(h.song(), 0, 0, 0, C4, 1);
        h.player.Play(0);
        EXPECT_EQ(h.player.GetTick(), 0);
        for (uint32_t i = 1; i < tempo; ++i) {
            h.player.Tick();
            EXPECT_FALSE(h.player.IsTrackSounding(0)) << "tick " << i;
        }
        h.player.Tick();
        EXPECT_TRUE(h.player.IsTrackSounding(0));
        EXPECT_EQ(h.player.GetPlayPosRow(), 0);
        EXPECT_EQ(h.player.GetTick(), 0);
        EXPECT_EQ(h.player.GetTickCount(), tempo);
    }
}

TEST(Sequencer, RowsAdvanceThroughTheOrderList) {
    Harness h(MakeOrderSong(3, 4));
    SetCell(h.song(), 1, 0, 0, C4, 1);
    // 13 rows at 6 ticks each: the 12 rows of the song and one more, which shows the wrap to the
    // first position.
    RowList rows = h.RowLog(6 * 13);
    RowList expected{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2},
                     {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {0, 0}};
    EXPECT_EQ(rows, expected);
}

TEST(Sequencer, NewPatternStartsWithItsOwnFirstRow) {
    // Row 0 of the second pattern holds the only note: it must sound when that row is reached.
    Harness h(MakeOrderSong(2, 4));
    SetCell(h.song(), 1, 0, 0, C4, 1);
    h.player.Play(0);
    // The four rows of the first pattern start on ticks 6, 12, 18 and 24, so the note in the next
    // pattern must not have sounded yet.
    for (int i = 0; i < 6 * 4; ++i) h.player.Tick();
    EXPECT_FALSE(h.player.IsTrackSounding(0));
    h.player.Tick();
    // Together with the tick above this makes six, which brings tick 30 and with it row 0 of the
    // second position.
    for (int i = 0; i < 5; ++i) h.player.Tick();
    EXPECT_EQ(h.player.GetPatternListPos(), 1);
    EXPECT_EQ(h.player.GetPlayPosRow(), 0);
    EXPECT_TRUE(h.player.IsTrackSounding(0));
}

TEST(Sequencer, BreaksAndJumps) {
    struct Cell {
        int track;
        uint8_t effect, param;
    };
    struct Case {
        const char* name;
        std::vector<Cell> row0;
        uint8_t playFlags;
        RowList expected;
    };
    // A break's parameter is read as two decimal digits: 0x16 is row 16, not 22, and 0x64 is row
    // 64, one past the last row, so it becomes 0. A jump takes its parameter as the position; 9 is
    // beyond the three entries and gives 0, where row 0 jumps again each time.
    const Case cases[] = {
        {"break to row 16 of the next position", {{0, 0x0D, 0x16}}, 0, {{0, 0}, {1, 16}, {1, 17}}},
        {"break to row 64 goes to row 0", {{0, 0x0D, 0x64}}, 0, {{0, 0}, {1, 0}, {1, 1}}},
        {"break in pattern mode stays on row 0", {{0, 0x0D, 0x16}}, kPlayPatternOnly, {{0, 0}, {0, 0}, {0, 0}}},
        {"jump", {{0, 0x0B, 0x02}}, 0, {{0, 0}, {2, 0}, {2, 1}}},
        {"jump past the length goes to 0", {{0, 0x0B, 0x09}}, 0, {{0, 0}, {0, 0}, {0, 0}}},
        {"first jump of the row wins", {{0, 0x0B, 0x02}, {1, 0x0B, 0x01}}, 0, {{0, 0}, {2, 0}, {2, 1}}},
        {"jump and break: the jump's position at the break's row",
         {{0, 0x0B, 0x02}, {1, 0x0D, 0x05}},
         0,
         {{0, 0}, {2, 5}, {2, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(MakeOrderSong(3, 64));
        for (const Cell& cell : c.row0) SetCell(h.song(), 0, cell.track, 0, kNoteEmpty, 0, kVolumeEmpty, cell.effect, cell.param);
        EXPECT_EQ(Prefix(h.RowLog(6 * 3, c.playFlags), 3), c.expected);
    }
}

// 0x60 marks row 4 as the start, and 0x62 on row 8 goes back twice. The 20 rows are 0 to 8, two
// repeats of 4 to 8, and row 9.
TEST(Sequencer, PatternLoopPlaysTheRowsThreeTimes) {
    Harness h(MakeOrderSong(1, 16));
    SetCell(h.song(), 0, 0, 4, kNoteEmpty, 0, kVolumeEmpty, 0x0E, 0x60);
    SetCell(h.song(), 0, 0, 8, kNoteEmpty, 0, kVolumeEmpty, 0x0E, 0x62);
    RowList rows = h.RowLog(6 * 20);
    std::vector<int> played;
    for (auto& r : rows) played.push_back(r.second);
    std::vector<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 4, 5, 6, 7, 8, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(played, expected);
    // The count is back at -1 once the loop is done, so the next loop on this track starts afresh.
    EXPECT_EQ(h.player.GetLoopCount(0), -1);
}

TEST(Sequencer, LoopStartOfALongerPatternStaysInsideTheCurrentOne) {
    Harness h(MakeOrderSong(2, 64));
    h.song()->GetPattern(1)->SetNumRows(8);
    // Row 40 is marked as a loop start in the first pattern, and the second has no start of its
    // own. Its loop would go back to row 40, which doesn't exist among 8 rows, so it goes to row
    // 0.
    SetCell(h.song(), 0, 0, 40, kNoteEmpty, 0, kVolumeEmpty, 0x0E, 0x60);
    SetCell(h.song(), 1, 0, 2, kNoteEmpty, 0, kVolumeEmpty, 0x0E, 0x61);
    RowList rows = h.RowLog(6 * 70);
    // Skips the 64 rows of the first pattern. The log must hold 70 rows for these iterators to be
    // valid.
    RowList tail(rows.begin() + 64, rows.begin() + 70);
    RowList expected{{1, 0}, {1, 1}, {1, 2}, {1, 0}, {1, 1}, {1, 2}};
    EXPECT_EQ(tail, expected);
}

TEST(Sequencer, ShrunkPatternWrapsToTheNextPosition) {
    Harness h(MakeOrderSong(2, 64));
    h.PlayToFirstRow();
    h.player.SetPlayPosRow(40);
    // The pattern shrinks after the row has been set, so row 40 is only found to be missing when
    // the row is due.
    h.song()->GetPattern(0)->SetNumRows(32);
    for (int i = 0; i < 6; ++i) h.player.Tick();
    EXPECT_EQ(h.player.GetPatternListPos(), 1);
    EXPECT_EQ(h.player.GetPlayPosRow(), 0);
}

// The row that was set is itself the next one played. It is not stepped over, so 10 comes before
// 11.
TEST(Sequencer, SetPlayPosRowPlaysThatRowNext) {
    Harness h(MakeOrderSong(1, 64));
    h.PlayToFirstRow();
    h.player.SetPlayPosRow(10);
    for (int i = 0; i < 6; ++i) h.player.Tick();
    EXPECT_EQ(h.player.GetPlayPosRow(), 10);
    for (int i = 0; i < 6; ++i) h.player.Tick();
    EXPECT_EQ(h.player.GetPlayPosRow(), 11);
}

// The parameter 0xE2 adds two row lengths, so row 0 lasts 3 x 6 = 18 ticks. The first was the row
// start, 17 more stay on the row, and the next one brings row 1.
TEST(Sequencer, PatternDelayStretchesTheRowAndKeepsTickEffects) {
    Harness h;
    SetCell(h.song(), 0, 0, 0, C4, 1, 64, 0x0E, 0xE2);
    SetCell(h.song(), 0, 1, 0, C4, 1, 64, 0x0A, 0x02);
    h.PlayToFirstRow();
    // The test takes an unchanged channel pointer as the sign that the note was not started again
    // on the delayed row ticks.
    MixChannel* first = h.track(0);
    int rowTicks = 0;
    for (int i = 0; i < 17; ++i) {
        h.player.Tick();
        EXPECT_EQ(h.player.GetPlayPosRow(), 0) << "tick " << i;
        rowTicks += h.player.GetTick() == 0;
    }
    EXPECT_EQ(rowTicks, 2) << "two delayed row ticks";
    EXPECT_EQ(h.track(0), first) << "no retrigger while delayed";
    // The slide works on each tick that isn't a row tick: 17 - 2 = 15 slides of 4 take 60 off 64
    // and leave 4.
    EXPECT_EQ(h.track(1)->m_nNoteVolume, 64 - 15 * 4);
    h.player.Tick();
    EXPECT_EQ(h.player.GetPlayPosRow(), 1);
}

// Three positions of two rows make six rows, so the seventh row start is the wrap. It falls on the
// 42nd tick, index 41, and goes to restart position 1 rather than 0. Tick returns true on that
// tick only.
TEST(Sequencer, SongEndWrapsToRestartAndReportsOnce) {
    Harness h(MakeOrderSong(3, 2, 1));
    h.player.Play(0);
    int ends = 0, endTick = -1;
    for (int i = 0; i < 6 * 7; ++i) {
        if (h.player.Tick()) {
            ++ends;
            endTick = i;
        }
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(endTick, 6 * 7 - 1);
    EXPECT_EQ(h.player.GetPatternListPos(), 1);
    EXPECT_EQ(h.player.GetPlayPosRow(), 0);
}

TEST(Sequencer, StopAtSongEndFreezesTheRows) {
    Harness h(MakeOrderSong(1, 2));
    h.player.SetStopAtSongEnd(1);
    h.player.Play(0);
    // Two rows start on ticks 6 and 12. The end is noticed on tick 18, when a third row would be
    // due.
    for (int i = 0; i < 6 * 3; ++i) h.player.Tick();
    EXPECT_TRUE(h.player.IsSongEnded());
    uint32_t count = h.player.GetTickCount();
    // After the end, Tick does nothing: it reports no second end and the count stands still.
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(h.player.Tick());
    EXPECT_EQ(h.player.GetTickCount(), count);
    // Taking the option back also clears the ended state.
    h.player.SetStopAtSongEnd(0);
    EXPECT_FALSE(h.player.IsSongEnded());
}

TEST(Sequencer, SeekTicksReplaysRowsSilently) {
    struct Case {
        int ticks;
        int row;
    };
    // 12 ticks still leave row 0 and 13 reach row 1. 6 x 64 + 7 = 391 ticks pass the 64 rows of
    // the first pattern and arrive at row 0 again.
    for (const Case c : {Case{13, 1}, Case{12, 0}, Case{6 * 64 + 7, 0}}) {
        SCOPED_TRACE(c.ticks);
        Harness h(MakeOrderSong(2, 64));
        // Puts notes on the rows the seek passes over, so that the silence checked below is not
        // just an empty song.
        for (int r = 0; r < 4; ++r) SetCell(h.song(), 0, 0, r, C4, 1);
        h.player.SeekTicks(c.ticks);
        EXPECT_EQ(h.player.GetPlayPosRow(), c.row);
        EXPECT_EQ(h.player.GetTickCount(), uint32_t(c.ticks));
        EXPECT_FALSE(h.player.IsTrackSounding(0)) << "no note is started by a seek";
    }
}

// The tick count stands still after a song end, so a seek that only waited for the count to reach
// 1000 would never return.
TEST(Sequencer, SeekEndsAfterASongEnd) {
    Harness h(MakeOrderSong(1, 2));
    h.player.SetStopAtSongEnd(1);
    h.player.SeekTicks(1000);   // the song ends after 18 ticks; the seek must still return
    EXPECT_TRUE(h.player.IsSongEnded());
}

TEST(Sequencer, FadeOutAfterKeyOff) {
    Harness h;
    Instrument* inst = h.song()->GetInstrument(0);
    inst->SetFadeOut(1000);
    Envelope* env = inst->GetEnvelope(kEnvVolume, 0);
    env->SetEnabled(true);
    env->SetNumPoints(2);
    // Both points have the value 64, so the envelope keeps the note alive without changing its
    // volume, and what changes is the fade alone.
    env->SetPoint(0, 0, 64);
    env->SetPoint(1, 100, 64);
    SetCell(h.song(), 0, 0, 0, C4, 1);
    SetCell(h.song(), 0, 0, 1, kNoteOff, 0);
    h.PlayToFirstRow();
    for (int i = 0; i < 6; ++i) h.player.Tick();   // row 1: the key-off
    EXPECT_EQ(h.track(0)->m_bKeyReleased, 1);
    // Each tick takes twice the fade-out value, and the key-off tick already takes its first step:
    // 65536 - 2 x 1000 = 63536.
    EXPECT_EQ(h.track(0)->m_nFade, 63536);
    std::vector<int> fades;
    // k counts ticks from the key-off, which was tick 1. After tick 32 the fade is 65536 - 32 x
    // 2000 = 1536, less than one more step, so tick 33 ends the note.
    for (int k = 2; k <= 32; ++k) {
        h.player.Tick();
        fades.push_back(h.track(0)->m_nFade);
        ASSERT_TRUE(h.player.IsTrackSounding(0)) << "tick " << k;
    }
    EXPECT_EQ(fades[0], 61536);
    // The channel volume is applied with the fade before the step: 100 x 64 x 3536 >> 22.
    EXPECT_EQ(h.track(0)->m_fTargetVolume, 5.0f);
    h.player.Tick();
    EXPECT_FALSE(h.player.IsTrackSounding(0)) << "stopped after 33 ticks";
}

// The same key-off as above, but with the volume envelope off there is no fade and the note ends
// on that very tick.
TEST(Sequencer, KeyOffWithoutEnvelopeStopsTheChannel) {
    Harness h;
    SetCell(h.song(), 0, 0, 0, C4, 1);
    SetCell(h.song(), 0, 0, 1, kNoteOff, 0);
    h.PlayToFirstRow();
    EXPECT_TRUE(h.player.IsTrackSounding(0));
    for (int i = 0; i < 6; ++i) h.player.Tick();
    EXPECT_FALSE(h.player.IsTrackSounding(0));
}

TEST(Sequencer, VolumeEnvelopeStepsEveryTick) {
    Harness h;
    Envelope* env = h.song()->GetInstrument(0)->GetEnvelope(kEnvVolume, 0);
    env->SetEnabled(true);
    env->SetNumPoints(2);
    env->SetPoint(0, 0, 64);
    env->SetPoint(1, 100, 0);
    h.player.PlayNote(C4, 0, 128);
    std::vector<int> factors;
    // Runs two ticks beyond the last point at 100, to see that the value stays at the end of the
    // curve.
    for (int i = 0; i < 102; ++i) {
        h.player.Tick();
        factors.push_back(h.track(0)->m_nEnvelopeVolume);
    }
    // Started at position 0 (64), then 1 (63.36), 2 (62.72) ... 0 from position 100 on.
    EXPECT_EQ(factors[0], 63);
    EXPECT_EQ(factors[1], 62);
    // This is position 99, where the line is at 0.64 and is cut to 0, one tick before the last
    // point.
    EXPECT_EQ(factors[98], 0);
    EXPECT_EQ(factors[101], 0);
}

TEST(Sequencer, SamplesPerTickAndTickTime) {
    struct Case {
        int32_t rate;
        float bpm;
        float samples;
        float tickTime;
    };
    // Samples are rate / (BPM x 0.4), so 44100 at 150 BPM gives 44100 / 60 = 735. The tick time is
    // relative to 125 BPM and doesn't depend on the rate: 125 / 150 = 0.8333 and 125 / 32 =
    // 3.90625.
    const Case cases[] = {{44100, 125.0f, 882.0f, 1.0f}, {44100, 150.0f, 735.0f, 0.8333333f},
                          {48000, 125.0f, 960.0f, 1.0f}, {48000, 150.0f, 800.0f, 0.8333333f},
                          {44100, 32.0f, 3445.3125f, 3.90625f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Harness h;
        h.player.SetSampleRate(c.rate);
        h.player.SetBpmFloat(c.bpm);
        EXPECT_FLOAT_EQ(h.player.GetSamplesPerTick(), c.samples);
        EXPECT_NEAR(h.player.GetTickTime(), c.tickTime, 1e-4);
        EXPECT_EQ(h.song()->GetBpm(), uint32_t(c.bpm));
        // The engine keeps a copy of its own that changes only inside a tick, so it must not be
        // compared before one has run.
        h.player.Tick();
        EXPECT_FLOAT_EQ(h.engine.m_fSamplesPerTick, c.samples) << "the engine's copy follows at the tick";
    }
}

TEST(Sequencer, BpmAndTempoAreHeldInTheirRanges) {
    struct Case {
        float bpm;
        uint32_t expected;
    };
    // BPM is held between 32 and 255. NaN is neither below nor above any limit, so a simple clamp
    // could let it through; it must end at 32, and the samples per tick stay finite.
    for (const Case c : {Case{10.0f, 32}, Case{0.0f, 32}, Case{-5.0f, 32}, Case{300.0f, 255}, Case{NAN, 32},
                         Case{INFINITY, 255}}) {
        Harness h;
        h.player.SetBpmFloat(c.bpm);
        EXPECT_EQ(h.song()->GetBpm(), c.expected);
        EXPECT_TRUE(std::isfinite(h.player.GetSamplesPerTick()));
    }
    Harness h;
    h.player.SetTempo(40);
    EXPECT_EQ(h.song()->GetTempo(), 31u);
    h.player.SetTempo(0);
    // Tempo has an upper limit of 31 but no lower one. With 0 the rows stand still, so 100 ticks
    // later the song is still on row 0.
    EXPECT_EQ(h.song()->GetTempo(), 0u);
    h.player.Play(0);
    for (int i = 0; i < 100; ++i) h.player.Tick();
    EXPECT_EQ(h.player.GetPlayPosRow(), 0);

    Song* wild = MakeSong();
    wild->SetTempo(200);
    wild->SetBpm(0);
    // The values were set on the song before the player got it, so here it is the handover that
    // brings them into range, not SetTempo or SetBpmFloat.
    Harness w(wild);
    EXPECT_EQ(w.song()->GetTempo(), 31u);
    EXPECT_EQ(w.song()->GetBpm(), 32u);
    w.player.Play(0);
    for (int i = 0; i < 31; ++i) w.player.Tick();
    EXPECT_EQ(w.player.GetTick(), 0) << "the row tick comes 31 ticks after the play";
}

TEST(Sequencer, TicksPerSecondOfRenderedFrames) {
    struct Case {
        int32_t rate;
        float bpm;
        int ticks;
    };
    // A tick lasts trunc(rate / (BPM x 0.4)) frames: 50 a second at 125 BPM.
    const Case cases[] = {{44100, 125.0f, 50}, {48000, 125.0f, 50}, {44100, 150.0f, 60},
                          {48000, 150.0f, 60}, {44100, 255.0f, 102}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Harness h;
        h.player.SetSampleRate(c.rate);
        h.player.SetBpmFloat(c.bpm);
        RenderClock clock;
        // Ten blocks of a tenth of a second. At 255 BPM a tick lasts 44100 / 102 = 432 frames and
        // a block of 4410 holds 10.2 of them, so 102 ticks come out only if the rest is carried
        // from block to block.
        for (int block = 0; block < 10; ++block) clock.Render(h.player, uint32_t(c.rate / 10));
        EXPECT_EQ(clock.ticks, c.ticks);
    }
}

// The main thread moves positions and changes tempo while the render thread
// ticks: each change arrives whole and the rows stay inside the song.
TEST(Sequencer, PositionAndTempoChangesWhileTicking) {
    Harness h(MakeOrderSong(4, 16));
    for (int p = 0; p < 4; ++p)
        for (int r = 0; r < 16; r += 2) SetCell(h.song(), p, r % 4, r, uint8_t(C4 + r), 1, 64, 0x0A, 0x01);
    h.player.Play(0);
    std::atomic<bool> done{false};
    // The render thread only counts bad rows, and the main thread checks the sum after the join.
    std::atomic<int> badRows{0};
    std::thread render([&] {
        while (!done.load()) {
            h.player.Tick();
            int row = h.player.GetPlayPosRow();
            if (row < 0 || row >= 16) ++badRows;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        // Covers 32 to 255, the whole allowed range, so no value is altered by the limits.
        h.player.SetBpm(uint16_t(32 + i % 224));
        h.player.SetTempo(uint8_t(1 + i % 8));
        // The targets run from 0 to 4, and 4 is one past the last position. That jump must be
        // ignored, which the check on the position relies on.
        if (i % 7 == 0) h.player.JumpToPatternListPos(i % 5);
        if (i % 11 == 0) h.player.SetPlayPosRow(i % 16);
        h.player.SetMasterVolume(float(i % 3));
        EXPECT_LE(h.player.GetPatternListPos(), 3);
    }
    // Has to be set before the join, or the render loop would never end.
    done = true;
    render.join();
    EXPECT_EQ(badRows.load(), 0);
}
