// The rows a render has started: which are met again in the same state.
#include <gtest/gtest.h>

#include <vector>

#include "engine/model/Pattern.h"
#include "engine/player/RowVisits.h"

namespace {

// One row start: the position, the row, and the loop of track `loopTrack`
// (-1: no loop anywhere).
struct Visit {
    int32_t listPos;
    int32_t row;
    int loopTrack;
    // A count of -1 stands for no loop running on the track.
    int32_t loopCount;
    uint8_t loopStart;
    bool seenBefore;
};

}  // namespace

// The state is the position, the row and the loop values of each track. A row counts as met again
// only if all of these match an earlier visit, so the repeats of a pattern loop are not taken for
// an endless song.
TEST(RowVisits, ARowIsSeenAgainOnlyInTheSameState) {
    struct Case {
        const char* what;
        // In the loop case row 4 of position 2 is met with no loop, then with count 2, then 1.
        // Those are three states, and only the second visit with count 1 is a repeat.
        std::vector<Visit> visits;
    } cases[] = {
        {"a row started again with no loop running",
         {{0, 0, -1, 0, 0, false}, {0, 1, -1, 0, 0, false}, {0, 0, -1, 0, 0, true}}},
        {"the same row of another position is new", {{0, 5, -1, 0, 0, false}, {1, 5, -1, 0, 0, false}}},
        {"a loop in progress makes the row new",
         {{2, 4, -1, 0, 0, false}, {2, 4, 3, 2, 4, false}, {2, 4, 3, 1, 4, false}, {2, 4, 3, 1, 4, true}}},
        {"the loop's track counts", {{0, 8, 1, 1, 0, false}, {0, 8, 2, 1, 0, false}, {0, 8, 1, 1, 0, true}}},
        {"a loop start alone is a loop state", {{0, 3, 0, -1, 3, false}, {0, 3, -1, 0, 0, false}}},
        {"the last position and row", {{255, 255, -1, 0, 0, false}, {255, 255, -1, 0, 0, true}}},
        {"a position outside the order list is still recorded", {{300, 0, -1, 0, 0, false}, {300, 0, -1, 0, 0, true}}},
    };
    for (const Case& c : cases) {
        RowVisits visits;
        visits.Clear();
        for (size_t i = 0; i < c.visits.size(); ++i) {
            const Visit& v = c.visits[i];
            int32_t counts[kPatternTracks];
            uint8_t starts[kPatternTracks] = {};
            // Each visit begins with no loop on any track, so that only the one named in the table
            // differs.
            for (int32_t& n : counts) n = -1;
            if (v.loopTrack >= 0) {
                counts[v.loopTrack] = v.loopCount;
                starts[v.loopTrack] = v.loopStart;
            }
            EXPECT_EQ(visits.Visit(v.listPos, v.row, counts, starts), v.seenBefore) << c.what << ", visit " << i;
        }
    }
}

TEST(RowVisits, ClearForgetsEveryRow) {
    RowVisits visits;
    int32_t counts[kPatternTracks];
    uint8_t starts[kPatternTracks] = {};
    for (int32_t& n : counts) n = -1;
    EXPECT_FALSE(visits.Visit(1, 2, counts, starts));
    // Records a second state of the same row. Clear has to forget both, not just the latest one.
    counts[5] = 3;
    EXPECT_FALSE(visits.Visit(1, 2, counts, starts));
    visits.Clear();
    EXPECT_FALSE(visits.Visit(1, 2, counts, starts));
    counts[5] = -1;
    EXPECT_FALSE(visits.Visit(1, 2, counts, starts));
}
