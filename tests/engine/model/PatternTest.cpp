/*
 * Checks the pattern grid: its cells, its tracks and the pattern that holds 64 of them. The row
 * count is kept twice, in the pattern and in each track, so the tests that change it compare both.
 * Most copy and resize checks first stamp cells with their own position through Mark, then use
 * IsMarked and AllEmpty to tell kept rows from lost or new ones.
 */
#include <gtest/gtest.h>

#include "engine/model/Pattern.h"

namespace {

// Both rows are included. A null cell counts as a failure, so a range that reaches past the
// pattern returns false instead of passing unnoticed.
bool AllEmpty(const Pattern& p, int firstRow, int lastRow) {
    for (int t = 0; t < p.GetNumTracks(); ++t) {
        for (int r = firstRow; r <= lastRow; ++r) {
            const PatternCell* c = p.GetCell(t, r);
            if (!c || !c->IsEmpty()) return false;
        }
    }
    return true;
}

// Marks every cell with its track and row so copies can be checked.
void Mark(Pattern& p) {
    for (int t = 0; t < p.GetNumTracks(); ++t) {
        for (int r = 0; r < p.GetNumRows(); ++r) {
            PatternCell* c = p.GetCell(t, r);
            // Notes repeat every 96 rows: row 100 gets note 4, as row 4 does. The volume holds the
            // full row and keeps them apart, and instrument t + 1 is never the empty value 0.
            c->note = uint8_t(r % 96);
            c->instrument = uint8_t(t + 1);
            c->volume = uint16_t(r);
            c->effect = 3;
            c->param = uint8_t(t);
        }
    }
}

bool IsMarked(const Pattern& p, int t, int r) {
    const PatternCell* c = p.GetCell(t, r);
    return c && c->note == r % 96 && c->instrument == t + 1 && c->volume == r && c->effect == 3 && c->param == t;
}

}  // namespace

TEST(PatternCell, EmptyCellAndVolumeCommands) {
    PatternCell c;
    EXPECT_EQ(c.note, 128);
    EXPECT_EQ(c.instrument, 0);
    EXPECT_EQ(c.volume, 129);
    EXPECT_EQ(c.effect, 0);
    EXPECT_EQ(c.param, 0);
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_FALSE(c.HasVolumeCommand());

    // The top bit marks a command; the low byte holds the command in its upper four bits and the
    // parameter in its lower four. So 0x8065 is command 6 with parameter 5, while a plain 129 is
    // no command.
    c.volume = 0x8065;
    EXPECT_TRUE(c.HasVolumeCommand());
    EXPECT_EQ(c.GetVolumeCommand(), 6);
    EXPECT_EQ(c.GetVolumeParam(), 5);
    EXPECT_EQ(PatternCell::MakeVolumeCommand(6, 5), 0x8065);
    EXPECT_EQ(PatternCell::MakeVolumeCommand(12, 15), 0x80CF);
}

TEST(Pattern, NewPatternIs64By64Empty) {
    Pattern p;
    EXPECT_EQ(p.GetNumTracks(), 64);
    EXPECT_EQ(p.GetNumRows(), 64);
    for (int t = 0; t < 64; ++t) EXPECT_EQ(p.m_pTracks[t].m_nNumRows, 64);
    EXPECT_TRUE(AllEmpty(p, 0, 63));
}

// Shrinking really drops the rows: after 64 to 32 and back to 64, rows 32 to 63 are new empty
// cells, not the old ones.
TEST(Pattern, ShrinkThenGrowLosesTheCutRows) {
    Pattern p;
    Mark(p);
    p.SetNumRows(32);
    EXPECT_EQ(p.GetNumRows(), 32);
    for (int t = 0; t < 64; ++t) {
        EXPECT_EQ(p.m_pTracks[t].m_nNumRows, 32);
        for (int r = 0; r < 32; ++r) ASSERT_TRUE(IsMarked(p, t, r)) << t << "," << r;
    }
    EXPECT_EQ(p.GetCell(0, 32), nullptr);
    p.SetNumRows(64);
    EXPECT_TRUE(AllEmpty(p, 32, 63));
    EXPECT_TRUE(IsMarked(p, 63, 31));
}

// The asked 32 is not used as the track count. The call leaves 64 tracks, empties every cell and
// keeps the 48 rows.
TEST(Pattern, SetNumTracksAlwaysGives64EmptyTracks) {
    Pattern p;
    p.SetNumRows(48);
    Mark(p);
    p.SetNumTracks(32);
    EXPECT_EQ(p.GetNumTracks(), 64);
    EXPECT_EQ(p.GetNumRows(), 48);
    for (int t = 0; t < 64; ++t) EXPECT_EQ(p.m_pTracks[t].m_nNumRows, 48);
    EXPECT_TRUE(AllEmpty(p, 0, 47));
}

// Zero and negative counts become the default 64, while counts above 256 are cut to 256.
TEST(Pattern, RowCountsOutsideTheRangeAreHeld) {
    struct Case {
        int asked;
        int expected;
    } cases[] = {{0, 64}, {-5, 64}, {1, 1}, {256, 256}, {257, 256}, {100000, 256}};
    for (const Case& c : cases) {
        Pattern p;
        p.SetNumRows(c.asked);
        EXPECT_EQ(p.GetNumRows(), c.expected) << c.asked;
        for (int t = 0; t < 64; ++t) ASSERT_EQ(p.m_pTracks[t].m_nNumRows, c.expected);
        // The last row is reachable, the one after is not.
        EXPECT_NE(p.GetCell(63, c.expected - 1), nullptr);
        EXPECT_EQ(p.GetCell(63, c.expected), nullptr);
    }
}

TEST(Pattern, CopyKeepsTheDestinationRowCount) {
    struct Case {
        int sourceRows;
        int destRows;
    } cases[] = {{64, 32}, {32, 64}, {64, 64}, {1, 256}};
    for (const Case& c : cases) {
        Pattern src, dst;
        src.SetNumRows(c.sourceRows);
        dst.SetNumRows(c.destRows);
        Mark(src);
        PatternCell keep;
        // Note 77 fills the destination first, so rows the copy must not touch can be told from
        // copied ones.
        keep.note = 77;
        for (int t = 0; t < 64; ++t) {
            for (int r = 0; r < c.destRows; ++r) *dst.GetCell(t, r) = keep;
        }
        src.CopyTo(&dst);
        EXPECT_EQ(dst.GetNumRows(), c.destRows);
        // Only rows present in both are copied: 32 rows into 64 leaves rows 32 to 63 at 77, and 1
        // row into 256 changes row 0 alone.
        int copied = c.sourceRows < c.destRows ? c.sourceRows : c.destRows;
        for (int t = 0; t < 64; ++t) {
            for (int r = 0; r < c.destRows; ++r) {
                if (r < copied) ASSERT_TRUE(IsMarked(dst, t, r));
                else ASSERT_EQ(dst.GetCell(t, r)->note, 77);
            }
        }
    }
}

TEST(Pattern, ClearEmptiesEveryCell) {
    Pattern p;
    Mark(p);
    p.Clear();
    // AllEmpty fails on null cells, so this also shows that Clear kept all 64 rows.
    EXPECT_TRUE(AllEmpty(p, 0, 63));
}

TEST(PatternTrack, ResizeAndLookups) {
    PatternTrack track;
    EXPECT_EQ(track.GetCell(0), nullptr);
    // A refused size, zero or negative, returns false and leaves the track as it was: without
    // cells here, with its 3 rows further down.
    EXPECT_FALSE(track.Resize(0));
    EXPECT_EQ(track.m_pCells, nullptr);
    EXPECT_TRUE(track.Resize(3));
    EXPECT_EQ(track.GetNumRows(), 3);
    track.GetCell(2)->note = 5;
    EXPECT_FALSE(track.Resize(-1));
    EXPECT_EQ(track.GetNumRows(), 3);
    EXPECT_TRUE(track.Resize(5));
    EXPECT_EQ(track.GetCell(2)->note, 5);
    EXPECT_TRUE(track.GetCell(4)->IsEmpty());
    EXPECT_EQ(track.GetCell(-1), nullptr);
    EXPECT_EQ(track.GetCell(5), nullptr);

    PatternTrack empty;
    track.CopyTo(&empty);  // destination without cells: nothing to copy into
    EXPECT_EQ(empty.GetNumRows(), 0);
}

TEST(Pattern, LookupsOutsideThePatternAreNull) {
    Pattern p;
    EXPECT_EQ(p.GetTrack(-1), nullptr);
    EXPECT_EQ(p.GetTrack(64), nullptr);
    EXPECT_EQ(p.GetCell(0, -1), nullptr);
    EXPECT_EQ(p.GetCell(64, 0), nullptr);
    EXPECT_NE(p.GetCell(63, 63), nullptr);
}

TEST(Pattern, ValidateRepairsDirectlyWrittenRowCounts) {
    Pattern p;
    p.GetCell(5, 10)->note = 40;
    // Skips SetNumRows, so the pattern says 300 while each track still has 64 rows. Validate has
    // to limit the count to 256 and then resize the tracks to match, keeping the cells they had.
    p.m_nNumRows = 300;          // written directly, tracks still 64 rows
    p.Validate();
    EXPECT_EQ(p.GetNumRows(), 256);
    for (int t = 0; t < 64; ++t) ASSERT_EQ(p.m_pTracks[t].m_nNumRows, 256);
    EXPECT_EQ(p.GetCell(5, 10)->note, 40);

    // Validate raises 0 to 1, unlike SetNumRows(0), which falls back to 64 rows.
    p.m_nNumRows = 0;
    p.Validate();
    EXPECT_EQ(p.GetNumRows(), 1);
    for (int t = 0; t < 64; ++t) ASSERT_EQ(p.m_pTracks[t].m_nNumRows, 1);
}
