/*
 * Checks the Envelope record and the EnvelopeState that plays it. Make builds an enabled envelope
 * without validating it, so a test can work on raw values or call Validate itself. Playing follows
 * one pattern: Start gives the state an envelope, then Step returns the value at the current
 * position and moves on afterwards, by one a tick or, in real-time mode, by the step passed in. An
 * expected value therefore belongs to the position before the step, and an expected position to
 * the one after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/model/Envelope.h"

namespace {

// Points beyond those given keep their defaults, which matters when a test raises the count
// afterwards. At most twelve points fit the record.
Envelope Make(std::vector<EnvelopePoint> pts) {
    Envelope e;
    e.SetEnabled(true);
    e.SetNumPoints(uint8_t(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i) e.SetPoint(int(i), pts[i].x, pts[i].y);
    return e;
}

// Entry i is the value at position i until a sustain, a loop or the last point interferes, because
// Step reads before it moves. The key state and step stay the same for the whole run.
std::vector<int> StepEnvelope(const Envelope& e, int ticks, bool released = false, float step = 0.0f) {
    EnvelopeState st;
    st.Start(&e);
    std::vector<int> out;
    for (int i = 0; i < ticks; ++i) out.push_back(st.Step(released, step));
    return out;
}

}  // namespace

TEST(Envelope, RecordLayoutAndDefaults) {
    // Twelve points of four bytes take 48 bytes, and eight more hold the settings.
    EXPECT_EQ(sizeof(Envelope), 56u);
    Envelope e;
    EXPECT_FALSE(e.IsEnabled());
    EXPECT_EQ(e.GetPointCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(e.GetPoint(i)->x, 40 * i);
        EXPECT_EQ(e.GetPoint(i)->y, 32);
    }
    EXPECT_FALSE(e.IsSustainOn());
    EXPECT_FALSE(e.IsLoopOn());
    EXPECT_EQ(e.realTime, 0);

    // Reset leaves points 5..11 as they were.
    e.SetPoint(7, 300, 9);
    e.SetNumPoints(9);
    e.Reset();
    EXPECT_EQ(e.GetPoint(7)->x, 300);
    EXPECT_EQ(e.GetPointCount(), 5);
}

TEST(Envelope, BytesRoundTrip) {
    // Point 1 starts at byte 4 and point 2 at byte 8, x first with its low byte leading. 0x1234 is
    // far above the largest x that Validate allows, which shows that the byte functions carry raw
    // values.
    Envelope e = Make({{0, 10}, {300, 64}, {0x1234, 0xABCD}});
    e.SetSustainOn(true);
    e.SetSustainPoint(1);
    e.SetLoopOn(true);
    e.SetLoopStart(1);
    e.SetLoopEnd(2);
    e.SetRealTime(true);
    uint8_t bytes[56];
    e.ToBytes(bytes);
    EXPECT_EQ(bytes[4], 0x2C);   // 300 little-endian
    EXPECT_EQ(bytes[5], 0x01);
    EXPECT_EQ(bytes[8], 0x34);
    EXPECT_EQ(bytes[9], 0x12);
    EXPECT_EQ(bytes[48], 1);
    EXPECT_EQ(bytes[49], 3);
    EXPECT_EQ(bytes[55], 1);
    Envelope back;
    back.FromBytes(bytes);
    uint8_t again[56];
    back.ToBytes(again);
    // Comparing two serialised forms also covers the settings that have no check of their own
    // above.
    EXPECT_EQ(0, memcmp(bytes, again, 56));
}

TEST(Envelope, ValidateEstablishesTheInvariants) {
    // The rows in order: an x of 30 after 50 is raised to 50; a count of 0 becomes 1 and the first
    // x is forced to 0; a loop end before the loop start is raised to it; x stops at 420, y at 64
    // and the indices at the last used point; a count of 200 becomes 12.
    struct Case {
        std::vector<EnvelopePoint> points;
        int count;
        int sustain, loopStart, loopEnd;
        std::vector<EnvelopePoint> want;
        int wantCount, wantSustain, wantLoopStart, wantLoopEnd;
    } cases[] = {
        {{{0, 0}, {50, 0}, {30, 0}}, 3, 0, 0, 0, {{0, 0}, {50, 0}, {50, 0}}, 3, 0, 0, 0},
        {{{7, 10}}, 0, 0, 0, 0, {{0, 10}}, 1, 0, 0, 0},
        {{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}, 5, 0, 4, 2, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}, 5, 0, 4, 4},
        {{{5, 100}, {500, 70}}, 2, 9, 9, 200, {{0, 64}, {420, 64}}, 2, 1, 1, 1},
        {{{0, 0}, {10, 0}}, 200, 0, 0, 0, {{0, 0}, {10, 0}}, 12, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Envelope e = Make(c.points);
        // Make has set the count from the list, so the raw count has to be written after it.
        e.SetNumPoints(uint8_t(c.count));
        e.SetSustainPoint(uint8_t(c.sustain));
        e.SetLoopStart(uint8_t(c.loopStart));
        e.SetLoopEnd(uint8_t(c.loopEnd));
        e.Validate();
        EXPECT_EQ(e.GetPointCount(), c.wantCount);
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(e.GetPoint(int(i))->x, c.want[i].x) << i;
            EXPECT_EQ(e.GetPoint(int(i))->y, c.want[i].y) << i;
        }
        EXPECT_EQ(e.GetSustainPoint(), c.wantSustain);
        EXPECT_EQ(e.GetLoopStart(), c.wantLoopStart);
        EXPECT_EQ(e.GetLoopEnd(), c.wantLoopEnd);
        // Every used x is non-decreasing and within range after validation.
        for (int i = 1; i < e.GetPointCount(); ++i) EXPECT_GE(e.GetPoint(i)->x, e.GetPoint(i - 1)->x);
    }
}

// Between two points the new one goes half-way: 80 and 120 give 100. After the last point it goes
// 20 further on, so 160 gives 180, with the same y.
TEST(Envelope, InsertAndDeletePoints) {
    struct Case {
        int insertAfter;
        int wantCount;
        int newIndex;
        EnvelopePoint want;
    } cases[] = {
        {0, 6, 1, {20, 32}},
        {4, 6, 5, {180, 32}},
        {2, 6, 3, {100, 32}},
        {5, 5, -1, {0, 0}},     // not a used point: only validates
        {-1, 5, -1, {0, 0}},
    };
    for (const Case& c : cases) {
        Envelope e;
        e.InsertPoint(c.insertAfter);
        EXPECT_EQ(e.GetPointCount(), c.wantCount) << c.insertAfter;
        if (c.newIndex >= 0) {
            EXPECT_EQ(e.GetPoint(c.newIndex)->x, c.want.x) << c.insertAfter;
            EXPECT_EQ(e.GetPoint(c.newIndex)->y, c.want.y) << c.insertAfter;
        }
    }

    Envelope mid = Make({{0, 0}, {11, 9}});
    mid.InsertPoint(0);
    EXPECT_EQ(mid.GetPoint(1)->x, 5);   // 0 + 11 / 2 truncated
    EXPECT_EQ(mid.GetPoint(1)->y, 4);
    EXPECT_EQ(mid.GetPoint(2)->x, 11);

    // The y difference is negative here. Taken as unsigned 16 bits it would be 65472, and half of
    // that added to 64 would be held at 64 instead of giving 32.
    Envelope down = Make({{0, 64}, {10, 0}});
    down.InsertPoint(0);
    EXPECT_EQ(down.GetPoint(1)->y, 32);

    // A full envelope takes no further point, so point 4 is not shifted and stays at 40.
    // Validation still runs and lowers each y of 70 to 64.
    Envelope full;
    full.SetNumPoints(12);
    for (int i = 0; i < 12; ++i) full.SetPoint(i, uint16_t(i * 10), 70);
    full.InsertPoint(3);
    EXPECT_EQ(full.GetPointCount(), 12);
    EXPECT_EQ(full.GetPoint(4)->x, 40);
    EXPECT_EQ(full.GetPoint(4)->y, 64);  // validated

    Envelope last;
    last.SetPoint(4, 410, 10);
    last.InsertPoint(4);                  // 430 is held at 420
    EXPECT_EQ(last.GetPoint(5)->x, 420);

    // Point 0 cannot be deleted, and neither can an index past the used points. Deleting point 2
    // moves the later ones down, so the x of 120 arrives at index 2.
    Envelope del;
    del.DeletePoint(0);
    EXPECT_EQ(del.GetPointCount(), 5);
    del.DeletePoint(2);
    EXPECT_EQ(del.GetPointCount(), 4);
    EXPECT_EQ(del.GetPoint(2)->x, 120);
    Envelope one = Make({{0, 5}});
    one.DeletePoint(1);
    one.DeletePoint(0);
    EXPECT_EQ(one.GetPointCount(), 1);
}

// The slope is -0.64 a tick, so position 50 gives exactly 32. The run goes past position 100 to
// show that the last value is held.
TEST(EnvelopeState, LinearSegmentsAndTheLastPoint) {
    Envelope e = Make({{0, 64}, {100, 0}});
    std::vector<int> v = StepEnvelope(e, 103);
    EXPECT_EQ(v[0], 64);
    EXPECT_EQ(v[1], 63);   // 63.36 truncated
    EXPECT_EQ(v[50], 32);
    EXPECT_EQ(v[99], 0);   // 0.64 truncated
    EXPECT_EQ(v[100], 0);
    EXPECT_EQ(v[102], 0);
}

TEST(EnvelopeState, SustainHoldsUntilRelease) {
    Envelope e = Make({{0, 0}, {40, 64}, {80, 0}});
    e.SetSustainOn(true);
    e.SetSustainPoint(1);
    EnvelopeState st;
    st.Start(&e);
    // Forty steps reach the sustain point and the other twenty must leave the position there. The
    // first released step then moves on by one.
    for (int i = 0; i < 60; ++i) st.Step(false, 0);
    EXPECT_EQ(st.position, 40.0f);
    EXPECT_EQ(st.value, 64);
    st.Step(true, 0);
    EXPECT_EQ(st.position, 41.0f);
    for (int i = 0; i < 10; ++i) st.Step(true, 0);
    EXPECT_GT(st.position, 50.0f);
}

// The loop runs from x 40 to x 120. Reaching 120 wraps at once, so that position is never seen
// after a step.
TEST(EnvelopeState, LoopWrapsToTheLoopStart) {
    Envelope e = Make({{0, 0}, {40, 64}, {80, 0}, {120, 64}, {160, 0}});
    e.SetLoopOn(true);
    e.SetLoopStart(1);
    e.SetLoopEnd(3);
    EnvelopeState st;
    st.Start(&e);
    float maxPos = 0;
    for (int i = 0; i < 500; ++i) {
        st.Step(false, 0);
        if (st.position > maxPos) maxPos = st.position;
        // The step with i = 39 is the first to reach 40; from then on the position may not fall
        // below the loop start.
        ASSERT_GE(st.position, i < 40 ? 0.0f : 40.0f);
    }
    EXPECT_LT(maxPos, 120.0f);
}

// Two points at the same x leave no length to interpolate over, so the later point's value counts:
// 60 at position 20, not 30.
TEST(EnvelopeState, EqualXGivesTheLeftValue) {
    Envelope e = Make({{0, 10}, {0, 50}, {10, 50}});
    // Segment 1 starts at x 0 too, so the first step reads point 1's value.
    EXPECT_EQ(StepEnvelope(e, 1)[0], 50);
    Envelope f = Make({{0, 10}, {20, 30}, {20, 60}, {40, 60}});
    EnvelopeState st;
    st.Start(&f);
    st.position = 20.0f;
    EXPECT_EQ(st.Step(false, 0), 60);
}

TEST(EnvelopeState, RealTimeStepFollowsTheTempo) {
    Envelope e = Make({{0, 0}, {100, 64}});
    e.SetRealTime(true);
    struct Case {
        float bpm;
        float perTick;
    } cases[] = {{125, 1.0f}, {250, 0.5f}, {62.5f, 2.0f}};
    // A step of 125 / bpm is 0.5 at 250 bpm, so ten ticks move 5. Envelopes that are not in
    // real-time mode ignore the argument and move by one.
    for (const Case& c : cases) {
        EnvelopeState st;
        st.Start(&e);
        st.Step(false, 0.0f);   // note start
        EXPECT_EQ(st.position, 0.0f);
        for (int i = 0; i < 10; ++i) st.Step(false, 125.0f / c.bpm);
        EXPECT_FLOAT_EQ(st.position, 10 * c.perTick) << c.bpm;
    }
}

TEST(EnvelopeState, AHeldValueIsComputedAgainWhenWhatHeldItChanges) {
    // Each state is first held (at its end, a sustain or a loop of no length:
    // the position stays), then changed; the next step reads the change.
    const Envelope rising = Make({{0, 10}, {10, 50}});
    const Envelope flat = Make({{0, 40}});
    Envelope sustained = Make({{0, 0}, {40, 64}, {80, 0}});
    sustained.SetSustainOn(true);
    sustained.SetSustainPoint(1);
    Envelope stuck = Make({{0, 0}, {20, 64}, {40, 0}});
    stuck.SetLoopOn(true);
    stuck.SetLoopStart(1);
    stuck.SetLoopEnd(1);
    Envelope timed = Make({{0, 0}, {100, 64}});
    timed.SetRealTime(true);
    struct Case {
        const char* what;
        const Envelope* held;
        float heldStep;
        // Changes the state directly, or the arguments of the next Step through the references.
        // The lambdas capture nothing, so they convert to this plain pointer.
        void (*change)(EnvelopeState&, bool& released, float& step);
        int expected;
        float position;   // after the step
    } cases[] = {
        {"the position set from outside", &rising, 0.0f,
         [](EnvelopeState& st, bool&, float&) { st.position = 5.0f; }, 30, 6.0f},
        {"another envelope started at the same position", &flat, 0.0f,
         [](EnvelopeState& st, bool&, float&) {
             // Static because the state is stepped after this function has returned.
             static const Envelope other = Make({{0, 20}});
             st.Start(&other);
         },
         20, 0.0f},
        {"the key released at the sustain", &sustained, 0.0f,
         [](EnvelopeState&, bool& released, float&) { released = true; }, 64, 41.0f},
        {"a release leaves a loop of no length where it is", &stuck, 0.0f,
         [](EnvelopeState&, bool& released, float&) { released = true; }, 64, 20.0f},
        {"a real-time step after the note start", &timed, 0.0f,
         [](EnvelopeState&, bool&, float& step) { step = 2.0f; }, 0, 2.0f},
    };
    for (const Case& c : cases) {
        EnvelopeState st;
        st.Start(c.held);
        bool released = false;
        float step = c.heldStep;
        // The longest way to a holding point is 40 ticks, so 100 steps are enough. The extra step
        // below proves that the position really is held before the change is made.
        for (int i = 0; i < 100; ++i) st.Step(released, step);
        const float heldAt = st.position;
        st.Step(released, step);
        ASSERT_EQ(st.position, heldAt) << c.what << ": held";
        c.change(st, released, step);
        EXPECT_EQ(st.Step(released, step), c.expected) << c.what;
        EXPECT_EQ(st.position, c.position) << c.what;
    }
}

// Step on a state that was never started, or was stopped, returns the stored value unchanged.
// Start and Stop leave that value alone too, hence 17 twice.
TEST(EnvelopeState, InactiveStatesDoNothing) {
    Envelope e = Make({{0, 64}, {10, 0}});
    EnvelopeState st;
    st.value = 17;
    EXPECT_EQ(st.Step(false, 1), 17);
    st.Start(&e);
    st.Stop();
    EXPECT_EQ(st.Step(false, 1), 17);
    EXPECT_EQ(st.position, 0.0f);
}

// Validate is not called, so Step itself has to cope with a count and indices far beyond twelve
// and with x values that fall. Real-time mode makes the NaN step count.
TEST(EnvelopeState, UnvalidatedRecordsCannotReachOutside) {
    Envelope e;
    e.SetEnabled(true);
    e.SetNumPoints(255);
    e.SetSustainOn(true);
    e.SetSustainPoint(200);
    e.SetLoopOn(true);
    e.SetLoopStart(250);
    e.SetLoopEnd(251);
    for (int i = 0; i < 12; ++i) e.SetPoint(i, uint16_t(65535 - i), 65535);
    e.realTime = 1;
    EnvelopeState st;
    st.Start(&e);
    for (int i = 0; i < 20; ++i) st.Step(false, std::nanf(""));
    EXPECT_GE(st.value, 0);
}

// Value 32 is the centre, and the swing is scaled by the distance from the base to its nearer
// edge. Base 200 has 56 to the top; value 16 is half-way down from 32, so 28 comes off and 172 is
// left. Base 128 with 64 would give 256 and is held at 255.
TEST(EnvelopeState, PanningFromTheValue) {
    struct Case {
        uint8_t basePan;
        int value;
        int pan;
    } cases[] = {{128, 32, 128}, {128, 0, 0}, {128, 64, 255}, {64, 0, 0}, {64, 64, 128}, {255, 64, 255}, {0, 0, 0}, {200, 16, 172}};
    for (const Case& c : cases) {
        EXPECT_EQ(EnvelopeState::PanFromValue(c.basePan, c.value), c.pan) << int(c.basePan) << " " << c.value;
    }
}
