// The pace of frames on a tracker where nothing moves: every frame while
// anything changes or is held, and once idle only what can change the
// picture brings one.
#include <gtest/gtest.h>

#include <string>

#include "app/shell/FramePacer.h"

namespace {

// Runs quiet frames until the pacer is idle.
void Settle(FramePacer& pacer, const FrameSignals& s) {
    // Passing false says that the frame changed nothing in the picture; the count restarts if s
    // differs or is busy.
    for (int i = 0; i < FramePacer::kQuietFrames; ++i) pacer.FrameRan(s, false);
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(pacer.IsIdle());
}

// Turns the two answers into one word: "resume" is a due frame that ends an idle wait, "frame" is
// one at the running pace.
std::string Due(const FramePacer& pacer, const FrameSignals& s) {
    bool resuming = false;
    const bool due = pacer.FrameDue(s, &resuming);
    return !due ? "wait" : resuming ? "resume" : "frame";
}

TEST(FramePacer, EveryFrameUntilQuietThenOnlyWhatCanChangeThePicture) {
    // Every case starts from these same signals, so the one field it changes is the sole reason
    // for its result.
    FrameSignals base;
    base.windowEvents = 40;
    base.midiStamp = 1234;
    base.second = 1000;
    struct Case {
        const char* name;
        void (*change)(FrameSignals&);
        const char* want;
    };
    const Case cases[] = {
        {"nothing new", [](FrameSignals&) {}, "wait"},
        {"a window event", [](FrameSignals& s) { ++s.windowEvents; }, "resume"},
        {"a MIDI message", [](FrameSignals& s) { s.midiStamp += 3; }, "resume"},
        {"the clock's second", [](FrameSignals& s) { ++s.second; }, "resume"},
        {"playing or held", [](FrameSignals& s) { s.busy = true; }, "resume"},
    };
    for (const Case& c : cases) {
        FramePacer pacer;
        // One frame short of the limit, the pacer must still ask for frames; the single FrameRan
        // after the loop makes it idle.
        for (int i = 0; i < FramePacer::kQuietFrames - 1; ++i) {
            EXPECT_EQ(Due(pacer, base), "frame") << c.name << ": not quiet long enough";
            pacer.FrameRan(base, false);
        }
        pacer.FrameRan(base, false);
        FrameSignals s = base;
        c.change(s);
        EXPECT_EQ(Due(pacer, s), c.want) << c.name;
    }
}

TEST(FramePacer, AChangedPictureOrABusyFrameKeepsThePace) {
    FrameSignals s;
    FramePacer pacer;
    Settle(pacer, s);
    ++s.windowEvents;
    // One changed frame ends idleness, and Settle then needs the full quiet count again.
    pacer.FrameRan(s, true);  // a key that changed the picture
    EXPECT_FALSE(pacer.IsIdle());
    EXPECT_EQ(Due(pacer, s), "frame");
    Settle(pacer, s);
    s.busy = true;  // held: even unchanged frames keep the pace, and skip no ticks after the first
    // Twice the quiet count, to show that unchanged frames do not add up to idleness while busy is
    // set. Only the first one resumes.
    for (int i = 0; i < 2 * FramePacer::kQuietFrames; ++i) {
        EXPECT_EQ(Due(pacer, s), i == 0 ? "resume" : "frame") << i;
        pacer.FrameRan(s, false);
    }
    EXPECT_FALSE(pacer.IsIdle());
}

TEST(FramePacer, TheClockDrawsOnceAndOneMoreFrameTellsWhetherItMovesOn) {
    struct Case {
        const char* name;
        bool secondFrameChanges;
        bool idleAfter;
    };
    for (const Case c : {Case{"only the clock changed", false, true}, Case{"something moves on", true, false}}) {
        FrameSignals s;
        FramePacer pacer;
        Settle(pacer, s);
        ++s.second;
        EXPECT_EQ(Due(pacer, s), "resume") << c.name;
        pacer.FrameRan(s, true);
        EXPECT_EQ(Due(pacer, s), "frame") << c.name << ": the frame after it runs at once";
        // One unchanged frame is enough here to go idle again, without the full quiet count, so a
        // ticking clock costs two frames a second. A second change restores the pace.
        pacer.FrameRan(s, c.secondFrameChanges);
        EXPECT_EQ(pacer.IsIdle(), c.idleAfter) << c.name;
        EXPECT_EQ(Due(pacer, s), c.idleAfter ? "wait" : "frame") << c.name;
    }
}

TEST(FramePacer, WaitsEndAtTheClocksTurnOrAtTheLongestWait) {
    // One millisecond past the turn: 30 gives 31, and 0 gives 1 rather than no wait. For 999 the
    // sum of 1000 is held to kMaxWaitMs.
    EXPECT_EQ(FramePacer::WaitMs(30), 31);
    EXPECT_EQ(FramePacer::WaitMs(0), 1);
    EXPECT_EQ(FramePacer::WaitMs(999), int(FramePacer::kMaxWaitMs));
}

}  // namespace
