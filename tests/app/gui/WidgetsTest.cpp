// The hit-region list and the mouse state machine, without a display.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/config/GConfig.h"
#include "app/gui/GuiLinks.h"
#include "app/gui/Widgets.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/AppLinks.h"

namespace {

// The log both callbacks append to, in call order. Tests read its size as the number of calls and
// its text for which region ran and where.
std::vector<std::string> g_calls;
// A copy of the record as the latest Call saw it, so the out fields can still be checked after the
// frame. Drag does not touch it.
WidgetParams g_last;

int Call(WidgetParams* p) {
    g_calls.push_back("call " + std::to_string(p ? p->data0 : 999));
    if (p) g_last = *p;
    return 1;
}
// Logs the pointer position along with the id, so a drag call can be told from a plain call on the
// same region. The rectangle argument is left alone.
int Drag(WidgetParams* p, int x, int y, int*) {
    g_calls.push_back("drag " + std::to_string(p->data0) + " " + std::to_string(x) + "," + std::to_string(y));
    return 1;
}

// Gives each test a fresh widget list and configuration. Region registers a square and Frame plays
// mouse frames against it, while the callbacks write to the two globals above.
class WidgetsTest : public ::testing::Test {
protected:
    // Some tests call this again in the middle to start over. It does not touch prevL and prevR,
    // so those tests clear them by hand; otherwise a button left down would hide the next press
    // edge.
    void SetUp() override {
        config = std::make_unique<GConfig>();
        config->SetDefaults();
        // The hold delay which the tick counts in the repeat tests are worked out from.
        config->TICKS_DELAY_MOUSE = 3;
        // The global only borrows the configuration, so it has to be set again each time config is
        // replaced.
        m_pConfig = config.get();
        SetGuiShell(&ProgramGuiShell());
        w = std::make_unique<GWidgets>();
        g_calls.clear();
        g_last = WidgetParams();
    }
    void TearDown() override {
        // Both globals are cleared before the fixture's members are destroyed, so neither points
        // at a dead object between tests.
        SetGuiShell(nullptr);
        m_pConfig = nullptr;
    }

    // Registers a 10 x 10 region at (100, 100) answering flags, data0 = id.
    void Region(uint32_t flags, uint32_t id = 1, WidgetDragCallback drag = nullptr, uint8_t repeatDelay = 1) {
        WidgetParams p;
        p.flags = flags;
        p.data0 = id;
        p.repeatDelay = repeatDelay;
        w->AddRegion(100, 100, 110, 110, Call, drag, &p);
    }
    // One frame of the mouse: buttons now, and the edges from the previous frame.
    void Frame(int x, int y, bool left, bool right, int ticks = 1) {
        // A press edge is a button down now that was up in the previous frame. Holding for three
        // frames therefore gives one edge and three frames of the held state.
        w->HandleMouse(x, y, left && !prevL, right && !prevR, left, right, ticks);
        prevL = left;
        prevR = right;
    }

    std::unique_ptr<GConfig> config;
    std::unique_ptr<GWidgets> w;
    bool prevL = false, prevR = false;
};

TEST_F(WidgetsTest, PressHoldReleaseSequences) {
    struct Case {
        const char* name;
        uint32_t flags;
        // Frames: pointer inside?, left, right.
        std::vector<std::array<int, 3>> frames;
        size_t calls;
    } cases[] = {
        {"release inside", kEventRelease, {{1, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 1},
        {"release outside calls nothing", kEventRelease, {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 0},
        {"left press", kEventLeftPress, {{1, 1, 0}, {1, 0, 0}}, 1},
        {"left press ignores right", kEventLeftPress, {{1, 0, 1}, {1, 0, 0}}, 0},
        {"right press", kEventRightPress, {{1, 0, 1}, {1, 0, 0}}, 1},
        {"right held: the press, then each tick", kEventRightHeld, {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 0}}, 3},
        {"left held alone takes a one-frame click", kEventLeftHeld, {{1, 1, 0}, {1, 0, 0}}, 1},
        {"a list row takes a one-frame click", kEventRightPress | kEventLeftHeld | kEventHeldOutsideCalls,
         {{1, 1, 0}, {1, 0, 0}}, 1},
        {"held with release: the release answers the click", kEventLeftHeld | kEventRelease, {{1, 1, 0}, {1, 0, 0}}, 1},
        {"right held with release: the release answers", kEventRightHeld | kEventRelease, {{1, 0, 1}, {1, 0, 0}}, 1},
        {"both pressed", kEventBothPress, {{1, 1, 1}}, 1},
        {"both held", kEventBothHeld, {{1, 1, 0}, {1, 1, 1}, {1, 1, 1}}, 0},
        {"no flag, nothing", 0, {{1, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 0},
    };
    for (const Case& c : cases) {
        // Each case needs an empty region list and log, since a region left from the case before
        // would lie on the same square and be hit first.
        SetUp();
        prevL = prevR = false;
        Region(c.flags);
        // x = 105 lies inside the square from 100 to 110, and x = 300 lies well outside it. Each
        // frame brings one tick.
        for (const auto& f : c.frames) Frame(f[0] ? 105 : 300, 105, f[1] != 0, f[2] != 0);
        EXPECT_EQ(g_calls.size(), c.calls) << c.name;
        // Once the last frame has both buttons up, no region may still be held. Cases that end
        // with a button down are exempt from this check.
        EXPECT_FALSE(w->IsActive() && !c.frames.back()[1] && !c.frames.back()[2]) << c.name;
    }
}

TEST_F(WidgetsTest, ReleaseReportsTheButtonsThatWereDown) {
    Region(kEventRelease);
    Frame(105, 105, false, true);
    Frame(105, 105, false, true);
    Frame(105, 105, false, false);
    ASSERT_EQ(g_calls.size(), 1u);
    // No button is down in the last frame, so the event fields have to describe what was down
    // before it: the right button and not the left.
    EXPECT_EQ(g_last.released, 1);
    EXPECT_EQ(g_last.rightEvent, 1);
    EXPECT_EQ(g_last.leftEvent, 0);
    EXPECT_FALSE(w->IsActive());
}

TEST_F(WidgetsTest, BothPressedReleasesAndMarksInside) {
    Region(kEventBothPress | kEventRelease);
    Frame(105, 105, true, true);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_last.inside, 1u);
    EXPECT_EQ(g_last.leftEvent, 1);
    EXPECT_EQ(g_last.rightEvent, 1);
    // Both buttons are still down here, yet the region has already been let go, so holding on
    // cannot lead to a later release call.
    EXPECT_FALSE(w->IsActive());
    // Outside: still called, inside stays 0.
    g_calls.clear();
    // Drops the first region, so the press below can only hit the one registered next.
    w->Reset();
    prevL = prevR = false;
    Region(kEventBothPress);
    w->HandleMouse(105, 105, true, true, true, true, 1);  // press inside
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(WidgetsTest, HeldRepeatWaitsTheDelayInTicks) {
    // Delay 3 ticks; the press frame's own ticks count.
    Region(kEventLeftPress | kEventLeftHeld);
    Frame(105, 105, true, false, 2);  // press: fires; countdown 3 - 2 = 1
    EXPECT_EQ(g_calls.size(), 1u);
    Frame(105, 105, true, false, 1);  // the last tick of the delay
    EXPECT_EQ(g_calls.size(), 1u);
    Frame(105, 105, true, false, 1);  // from here on every tick
    EXPECT_EQ(g_calls.size(), 2u);
    // With the delay used up, a frame calls once for each of its ticks: two calls so far and three
    // ticks make five.
    Frame(105, 105, true, false, 3);
    EXPECT_EQ(g_calls.size(), 5u);
    Frame(105, 105, true, false, 0);  // a frame without ticks repeats nothing
    EXPECT_EQ(g_calls.size(), 5u);
    Frame(105, 105, false, false);
    EXPECT_FALSE(w->IsActive());
}

TEST_F(WidgetsTest, NoRepeatDelayRepeatsOncePerFrame) {
    // The last argument turns the delay off, and with it the counting of ticks. Even the frame
    // with 0 ticks makes a call, which gives three calls for three frames.
    Region(kEventLeftHeld, 1, nullptr, 0);
    Frame(105, 105, true, false, 5);   // the press: the first held call
    Frame(105, 105, true, false, 5);   // one call, whatever the ticks
    Frame(105, 105, true, false, 0);
    EXPECT_EQ(g_calls.size(), 3u);
}

TEST_F(WidgetsTest, AHeldOnlyRegionActsOnThePressThenWaitsTheDelay) {
    // Delay 3 ticks, as a button answering the press and the hold waits it.
    Region(kEventLeftHeld | kEventHeldOutsideCalls);
    // The press uses up none of the delay as it brings no ticks. The countdown then goes 3, 1, 0
    // over the next two frames, and the tick after that makes the second call.
    Frame(105, 105, true, false, 0);  // a press in a frame without ticks still acts
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_last.pressedState, 1) << "the first call after the press";
    EXPECT_EQ(g_last.leftEvent, 1);
    Frame(105, 105, true, false, 2);
    EXPECT_EQ(g_calls.size(), 1u);
    Frame(105, 105, true, false, 1);  // the last tick of the delay
    EXPECT_EQ(g_calls.size(), 1u);
    Frame(105, 105, true, false, 1);
    EXPECT_EQ(g_calls.size(), 2u);
    // Only the call made by the press carries pressedState 1, so a callback can tell the first
    // call from a repeat.
    EXPECT_EQ(g_last.pressedState, 0);
    Frame(105, 105, false, false);
    EXPECT_EQ(g_calls.size(), 2u) << "no release flag, no release call";
    EXPECT_FALSE(w->IsActive());
}

TEST_F(WidgetsTest, DragOutsideRunsTheDragCallback) {
    // The release flag keeps the press frame silent. Both logged calls therefore come from the
    // second frame, one for each of its two ticks, and the drag does not wait for the hold delay
    // of 3.
    Region(kEventLeftHeld | kEventRelease, 4, Drag);
    Frame(105, 105, true, false);
    Frame(150, 90, true, false, 2);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0], "drag 4 150,90");
    Frame(150, 90, false, false);  // released outside: no release call
    EXPECT_EQ(g_calls.size(), 2u);
    // Without a drag callback, 0x40 makes the callback itself run outside.
    SetUp();
    // The new widget list has seen no press yet, so the next frame must count as an edge.
    prevL = prevR = false;
    // A repeat delay of 0 lets the very next frame call again, so the outside call shows without
    // playing any ticks first.
    Region(kEventLeftHeld | kEventHeldOutsideCalls, 5, nullptr, 0);
    Frame(105, 105, true, false);
    Frame(200, 200, true, false);
    EXPECT_EQ(g_calls.size(), 2u) << "the press, then outside";
}

// An envelope point's drag: the region shrinks to the pixel the point moved to.
int DragToPixel(WidgetParams* p, int x, int y, int rect[4]) {
    Drag(p, x, y, rect);
    // The order is left, top, right, bottom. Edges count as inside, so a rectangle with equal
    // corners still contains the one pixel (x, y).
    rect[0] = rect[2] = x;
    rect[1] = rect[3] = y;
    return 1;
}

TEST_F(WidgetsTest, TheDragMovesTheHeldRectangle) {
    // A repeat delay of 0 gives one call a frame, so each of the four held frames shows as one
    // entry in the log.
    Region(kEventLeftPress | kEventLeftHeld, 6, DragToPixel, 0);
    Frame(105, 105, true, false);   // press: the callback
    Frame(150, 150, true, false);   // off the square: drag, the region is now (150, 150)
    Frame(150, 150, true, false);   // on the moved region: the callback
    Frame(104, 104, true, false);   // back over the old square: still a drag
    Frame(104, 104, false, false);
    // The kind of call follows the moved rectangle, not the registered one: (104, 104) lies in the
    // old square but is logged as a drag. The release adds nothing, since the release flag is not
    // set.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"call 6", "drag 6 150,150", "call 6", "drag 6 104,104"}));
}

TEST_F(WidgetsTest, OutFieldsOfTheHeldRegion) {
    Region(kEventLeftHeld, 1, nullptr, 0);
    Frame(102, 104, true, false);
    Frame(108, 109, true, false);
    ASSERT_EQ(g_calls.size(), 2u);  // the press and this frame
    // The rel fields count from the region's corner, 108 - 100 = 8 and 109 - 100 = 9. The drag
    // fields count from the point of the first frame, 108 - 102 = 6 and 109 - 104 = 5.
    EXPECT_EQ(g_last.relX, 8);
    EXPECT_EQ(g_last.relY, 9);
    EXPECT_EQ(g_last.dragX, 6);
    EXPECT_EQ(g_last.dragY, 5);
    // The relative position over the region's size: 8 / 10 across and 9 / 10 down.
    EXPECT_FLOAT_EQ(g_last.fracX, 0.8f);
    EXPECT_FLOAT_EQ(g_last.fracY, 0.9f);
    EXPECT_EQ(g_last.regionLeft, 100);
    EXPECT_EQ(g_last.leftHeld, 1);
    // The button was already down in the frame before, so leftHeld is set while this field is not.
    EXPECT_EQ(g_last.leftJustHeld, 0);
    EXPECT_EQ(g_last.hadTicks, 1);
}

TEST_F(WidgetsTest, FractionsAreClampedAndNeverDivideByZero) {
    // A size of 0 with a positive position answers 1 and is never divided by. Values very near an
    // end snap to it, so 0.995 gives 1 and 0.005 gives 0, and a negative position is clamped to 0.
    EXPECT_EQ(WidgetFraction(5, 0), 1.0f);
    EXPECT_EQ(WidgetFraction(0.995f, 1), 1.0f);
    EXPECT_EQ(WidgetFraction(0.005f, 1), 0.0f);
    EXPECT_EQ(WidgetFraction(-3, 10), 0.0f);
    EXPECT_FLOAT_EQ(WidgetFraction(5, 10), 0.5f);
    // A one-pixel region: fractions 0, no division by zero.
    WidgetParams p;
    p.flags = kEventLeftPress;
    // Both corners are the same pixel, so position and size are both 0, and the expected fraction
    // is 0, unlike the 1 for position 5 above.
    w->AddRegion(7, 7, 7, 7, Call, nullptr, &p);
    Frame(7, 7, true, false);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_last.fracX, 0.0f);
    EXPECT_EQ(g_last.fracY, 0.0f);
}

// The point (45, 45) lies in both squares, and so does (50, 50), the last pixel of the first one.
// Only (51, 51) is left to the second. The release between the clicks gives each of them a new
// press edge.
TEST_F(WidgetsTest, OverlapFirstRegisteredWinsAndEdgesAreInside) {
    WidgetParams a, b;
    a.flags = b.flags = kEventLeftPress;
    a.data0 = 1;
    b.data0 = 2;
    w->AddRegion(0, 0, 50, 50, Call, nullptr, &a);
    w->AddRegion(40, 40, 90, 90, Call, nullptr, &b);
    Frame(45, 45, true, false);
    Frame(45, 45, false, false);
    Frame(50, 50, true, false);  // the right/bottom edge belongs to the first
    Frame(50, 50, false, false);
    Frame(51, 51, true, false);
    Frame(51, 51, false, false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"call 1", "call 1", "call 2"}));
}

TEST_F(WidgetsTest, AtMost800RegionsAFrame) {
    WidgetParams p;
    p.flags = kEventLeftPress;
    // Region i covers just the pixel (i, 0) and carries i as its id, so a click at x shows whether
    // that very region was kept.
    for (int i = 0; i < 805; ++i) {
        p.data0 = uint32_t(i);
        w->AddRegion(i, 0, i, 0, Call, nullptr, &p);
    }
    EXPECT_EQ(w->RegionCount(), GWidgets::kMaxRegions);
    Frame(799, 0, true, false);
    Frame(799, 0, false, false);
    // Regions 800 to 804 came after the list was full and were dropped, so this click finds
    // nothing and the log keeps its single entry.
    Frame(802, 0, true, false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"call 799"}));
    w->Reset();
    EXPECT_EQ(w->RegionCount(), 0);
}

TEST_F(WidgetsTest, RegistrationCopiesTheRecordAndClearsThePieceFlag) {
    WidgetParams p;
    p.flags = kEventLeftPress;
    p.pieceFlag = 1;
    p.data2 = 77;
    char text[26] = "abc";
    p.text = text;
    w->AddRegionValue(0, 0, 10, 10, 0.25f, Call, nullptr, &p);
    // Registering clears the flag in the caller's record, so a record used again for the next
    // region does not pass it on. The copy in the slot keeps the 1.
    EXPECT_EQ(p.pieceFlag, 0);
    const WidgetParams* slot = w->RegionParams(0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->pieceFlag, 1);
    EXPECT_EQ(slot->data2, 77u);
    // Only the pointer is copied, not the characters, so the buffer must live as long as the
    // region is in use.
    EXPECT_EQ(slot->text, text);
    EXPECT_EQ(slot->value, 0.25f);
    // Without a record the slot gets the defaults, not what was there before.
    w->Reset();
    w->AddRegion(0, 0, 10, 10, Call, nullptr, nullptr);
    // Slot 0 held flags, text and data2 from the first registration, so the checks below also show
    // that nothing of it leaks through.
    slot = w->RegionParams(0);
    EXPECT_EQ(slot->flags, uint32_t(kEventRelease));
    EXPECT_EQ(slot->bitmap, kNoPressedBitmap);
    EXPECT_EQ(slot->pieceFlag, 0);
    EXPECT_EQ(slot->text, nullptr);
    EXPECT_EQ(slot->data2, 0u);
}

// The expected corners are worked out by the widgets from position, style and length. A length of
// 5 gives a button 48 wide in styles 0 to 2 and 43 wide in style 3, and a text region of length 7
// is 65 wide.
TEST_F(WidgetsTest, WidgetRectanglesAndRegistrationOnlyInTheLockedPass) {
    struct Case {
        const char* name;
        int l, t, r, b;
    };
    // Mode 0 is the pass that registers regions; mode 1 further down is the blit pass.
    w->SetMode(0);
    w->AddButtonRegion(10, 20, 5, "x", Call, 0, nullptr, 0, 0, 3, 0);
    w->AddButtonRegion(10, 20, 5, "x", Call, 0, nullptr, 0, 0, 3, 1);
    w->AddButtonRegion(10, 20, 5, "x", Call, 0, nullptr, 0, 0, 3, 2);
    w->AddButtonRegion(10, 20, 5, "x", Call, 0, nullptr, 0, 0, 3, 3);
    w->AddTextRegion(10, 20, 7, "x", Call, 0, nullptr, 4, 5, 3);
    w->AddKnob(30, 40, 10, 5, Call, nullptr, 0, 0);
    w->AddSlider(0, 0, 100, 8, 0, -5, 0, Call, 0, nullptr, -1, 0, 0, false);
    // In the same order as the registrations above, because the loop pairs case i with region i.
    const Case cases[] = {
        {"button", 10, 20, 58, 36}, {"style 1", 10, 20, 58, 28}, {"style 2", 10, 20, 58, 32},
        {"style 3", 10, 20, 53, 29}, {"text", 10, 20, 75, 40},   {"knob", 30, 40, 46, 56},
        {"slider", 0, 0, 100, 8},
    };
    ASSERT_EQ(w->RegionCount(), 7);
    for (int i = 0; i < 7; ++i) {
        const int* r = w->RegionRect(i);
        // Copied into arrays so that the four numbers are compared by value and not as pointers.
        EXPECT_EQ((std::array<int, 4>{r[0], r[1], r[2], r[3]}),
                  (std::array<int, 4>{cases[i].l, cases[i].t, cases[i].r, cases[i].b}))
            << cases[i].name;
    }
    EXPECT_EQ(w->RegionParams(0)->pieceFlag, 1);
    EXPECT_EQ(w->RegionParams(4)->originX, 4);
    EXPECT_EQ(w->RegionParams(5)->bitmap, kNoPressedBitmap);
    // The knob's range of 10 and position of 5 are stored as the fraction 5 / 10.
    EXPECT_FLOAT_EQ(w->RegionParams(5)->value, 0.5f);
    EXPECT_EQ(w->RegionParams(6)->repeatDelay, 0);
    // The blit pass registers nothing (text fields excepted).
    w->Reset();
    w->SetMode(1);
    w->AddButtonRegion(10, 20, 5, "x", Call, 0, nullptr, 0, 0, 3, 0);
    w->AddTextRegion(10, 20, 7, "x", Call, 0, nullptr, 4, 5, 3);
    char text[26] = "";
    w->AddTextField(0, 0, 10, 10, text, 0, nullptr);
    // The button and the text region are skipped in this mode, so the one entry is the text field.
    EXPECT_EQ(w->RegionCount(), 1);
}

TEST_F(WidgetsTest, TextFieldStartsTextEntry) {
    char text[26] = "name";
    w->AddTextField(0, 0, 50, 10, text, 0, nullptr);
    Frame(5, 5, true, false);
    Frame(5, 5, false, false);
    // Compares pointers: the entry works on the caller's own buffer and not on a copy.
    EXPECT_EQ(EditedText(), text);
    // The buffer is local to this test, so text entry has to end before it goes out of scope.
    EndTextEdit();
    EXPECT_EQ(EditedText(), nullptr);
}

}  // namespace
