// The mixer's strip rows driven with the mouse: sends, equaliser bands,
// sub-group routes, bus switches with and without Ctrl, effect routes and
// sub-group sends, empty strips and synth mode; and the settings made there
// saved to a song file and read back.
#include <memory>
#include <string>

#include "ScreensRig.h"
#include "app/gui/ScreenManager.h"
#include "engine/core/FileStream.h"
#include "engine/files/SongReader.h"
#include "engine/files/SongWriter.h"
#include "engine/import/Importers.h"
#include "engine/model/Instrument.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "layouts/MixerLayout.h"
#include "screens/mix/MixerControls.h"
#include "support/TestSupport.h"

namespace rivtest {
namespace {

using K = MixerStripKind;
using P = MixerStripPart;

class NamedEffect : public MultiFx {
public:
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t Unload() override { return 0; }
    const char* GetPath() override { return "named.so"; }
    const char* GetName() override { return "Echo"; }
};

// The same kind of stub for a synth slot. Synth mode needs a synth in the slot for the strip's
// presses to have something to change.
class NamedSynth : public Synth {
public:
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    const char* GetName() override { return "Pad"; }
};

TEST(MixerStripValues, EqualiserKnobsMapTheirBand) {
    struct Case {
        const char* name;
        float got, expected;
    };
    // Each band is a straight line between its ends: low 15 to 50 Hz, mid 80 to 5000, high 5000 to
    // 22000. So a quarter of the high band is 5000 + 0.25 * 17000 = 9250, and 32 Hz in the low
    // band is (32 - 15) / 35. Gain runs from -1 to 1, so 0.4 is shown at (0.4 + 1) / 2 = 0.7.
    const Case cases[] = {
        {"low band bottom", EqFrequency(0, 0.0f), 15.0f},
        {"low band top", EqFrequency(0, 1.0f), 50.0f},
        {"mid band half", EqFrequency(1, 0.5f), 2540.0f},
        {"high band top", EqFrequency(2, 1.0f), 22000.0f},
        {"high band quarter", EqFrequency(2, 0.25f), 9250.0f},
        {"low band shown from 32 Hz", EqFrequencyFraction(0, 32.0f), 17.0f / 35.0f},
        {"a frequency below the band shows the bottom", EqFrequencyFraction(1, 20.0f), 0.0f},
        {"a frequency above the band shows the top", EqFrequencyFraction(0, 13500.0f), 1.0f},
        {"gain bottom", EqGain(0.0f), -1.0f},
        {"gain centre", EqGain(0.5f), 0.0f},
        {"gain shown", EqGainFraction(0.4f), 0.7f},
    };
    // The tolerance is absolute. Neighbouring floats near 22000 lie about 0.002 apart, so the top
    // of the high band has to come out exactly.
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-3f) << c.name;
}

// Without Ctrl either button flips the switch and leaves the bus alone. With Ctrl the button gives
// the direction, the bus moves by one and the switch keeps its state. Buses are stored from 0 to
// 15.
TEST(MixerStripValues, BusSwitchesToggleOrStepWithCtrl) {
    struct Case {
        const char* name;
        BusSwitch before;
        bool ctrl, right;
        BusSwitch after;
    };
    // Both fields are given in every row, so a press that changes the wrong one shows up. In the
    // last row 90 is first held to 15 and then lowered, which gives 14 and not 89.
    const Case cases[] = {
        {"a press toggles on", {false, 4}, false, false, {true, 4}},
        {"a right press toggles off", {true, 4}, false, true, {false, 4}},
        {"Ctrl right raises", {true, 4}, true, true, {true, 5}},
        {"Ctrl left lowers", {false, 4}, true, false, {false, 3}},
        {"Ctrl right stops at the last bus", {true, 15}, true, true, {true, 15}},
        {"Ctrl left stops at the first bus", {true, 0}, true, false, {true, 0}},
        {"a bus read out of range steps from the last", {true, 90}, true, false, {true, 14}},
    };
    for (const Case& c : cases) {
        const BusSwitch got = PressBusSwitch(c.before, c.ctrl, c.right);
        EXPECT_EQ(got.on, c.after.on) << c.name;
        EXPECT_EQ(got.bus, c.after.bus) << c.name;
    }
    struct Target {
        const char* name;
        int got, expected;
    };
    // Send targets are slots 0 to 7. A value of 200 is held to 7 before the step, so one step down
    // lands on 6.
    const Target targets[] = {
        {"up", StepSendTarget(3, true), 4},
        {"up stops at slot 7", StepSendTarget(7, true), 7},
        {"down stops at slot 0", StepSendTarget(0, false), 0},
        {"read out of range is held first", StepSendTarget(200, false), 6},
        {"shown held", HeldSendTarget(200), 7},
    };
    for (const Target& t : targets) EXPECT_EQ(t.got, t.expected) << t.name;
}

class MixerStrips : public ScreensRig {
protected:
    // Every test of this fixture calls this first, before it touches the song, the engine or the
    // mouse.
    void Show() {
        Start();
        manager->ToggleScreen(ScreenId::Mixer);
        Frames(2);
    }
    // The song gets the raw pointer and the tests never delete it; they keep it only to look at
    // the fields afterwards. The name is not empty by default because an unnamed instrument has
    // its send labels drawn in another colour.
    Instrument* AddInstrument(int slot, const char* name = "Bass") {
        auto* instrument = new Instrument();
        instrument->SetName(name);
        CurrentSong().SetInstrument(slot, instrument);
        return instrument;
    }
    // Looks the region up through the same index function and layout table for every part, so
    // presses follow the layout if it moves. The row tells apart parts that repeat within a strip,
    // such as sends and equaliser bands.
    static const LayoutRegion& Region(K kind, int strip, P part, int row = 0) {
        return kMixerLayout.regions[MixerStripRegion(kind, strip, part, row)];
    }
    // Layout regions are relative to the mixer's origin while the mouse works in screen
    // coordinates, so the origin is added here and in CentreY.
    static int CentreX(K kind, int strip, P part, int row = 0) {
        const LayoutRegion& r = Region(kind, strip, part, row);
        return kMixerLayout.originX + r.x + r.w / 2;
    }
    static int CentreY(K kind, int strip, P part, int row = 0) {
        const LayoutRegion& r = Region(kind, strip, part, row);
        return kMixerLayout.originY + r.y + r.h / 2;
    }
    // The button is down for one frame and up for the next, so each call is one complete press.
    // Without the release frame a second call would look like the same press still held.
    void Press(K kind, int strip, P part, int row, bool right) {
        const int x = CentreX(kind, strip, part, row), y = CentreY(kind, strip, part, row);
        Mouse(x, y, !right, right);
        Frame();
        Mouse(x, y, false, false);
        Frame();
    }
    // Grabs the part at its centre, moves it in a single step and lets go. A positive dy is
    // downwards and lowers the value. Knobs change by 0.015 of their value per pixel, so 200
    // pixels run a 0 to 1 knob into its end from wherever it starts.
    void Drag(K kind, int strip, P part, int row, int dy) {
        const int x = CentreX(kind, strip, part, row), y = CentreY(kind, strip, part, row);
        Mouse(x, y, true, false);
        Frame();
        g_rigNow += 1000;  // mouse ticks pass while the button is held
        Mouse(x, y + dy, true, false);
        Frame();
        Mouse(x, y + dy, false, false);
        Frame();
    }
    // The Mini text drawn at (x, y) relative to the screen; "" when none.
    std::string MiniAt(int x, int y) const {
        // The position must match to the pixel, and the first match wins. A label that moves
        // therefore reads as "", and the comparison in the test fails.
        for (const DrawnText& t : texts)
            if (t.font == FontId::Mini && t.x == kMixerLayout.originX + x && t.y == kMixerLayout.originY + y)
                return t.text;
        return "";
    }
    // For tests that need the colour, or must tell a missing text from an empty one. The pointer
    // leads into texts, so copy what you need from it before running another frame.
    const DrawnText* MiniTextAt(int x, int y) const {
        for (const DrawnText& t : texts)
            if (t.font == FontId::Mini && t.x == kMixerLayout.originX + x && t.y == kMixerLayout.originY + y)
                return &t;
        return nullptr;
    }
    // The route text of effect slot i, route k, and a sub-group send's.
    std::string RouteText(int i, int k) const { return MiniAt(kEffectStripX + kStripStep * i - 13, 15 * k + 4); }
    // Sub-group strips share the effect strips' columns but sit lower: send 2 of a group is at y =
    // 180 + 30 = 210, where route 2 of an effect is at 34.
    std::string SubGroupSendText(int g, int k) const {
        return MiniAt(kEffectStripX + kStripStep * g - 13, 180 + 15 * k);
    }
};

TEST_F(MixerStrips, BusSwitchesStepWithCtrlAndToggleWithout) {
    Show();
    Instrument* instrument = AddInstrument(0);
    // Starts the switch off, like the effect's mute and the sub-group's, so that the one plain
    // press near the end turns all three fields on.
    instrument->SetGroupOutputOn(false);
    auto* fx = new NamedEffect();
    sndPlayer->GetEngine().SetEffect(2, fx);
    SubGroup& group = CurrentSong().m_aSubGroups[1];
    struct Case {
        const char* name;
        K kind;
        int strip;
        P part;
        int textX, textY;
    };
    // Strips are 50 pixels apart, hence 100 for effect strip 2 and 50 for sub-group 1. The
    // effect's bus is drawn at y = 94 and the sub-group's at 269, on the same row as the
    // channel's.
    const Case cases[] = {
        {"channel group output", K::Channel, 0, P::GroupOutput, 2, 269},
        {"effect mute", K::Effect, 2, P::Switch, kEffectStripX + 100 - 14, 94},
        {"sub-group on", K::SubGroup, 1, P::Switch, kEffectStripX + 50 - 14, 269},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The instrument and the effect were added after the last frame, so one more is needed
        // before their texts can be read.
        Frame();
        EXPECT_EQ(MiniAt(c.textX, c.textY), "01");
        manager->ctrlDown = true;
        // Going from bus 0 to 15 takes 15 steps, so 18 presses also run into the stop. The label
        // counts from one: stored 15 is shown as "16".
        for (int i = 0; i < 18; ++i) Press(c.kind, c.strip, c.part, 0, true);
        EXPECT_EQ(MiniAt(c.textX, c.textY), "16");
        Press(c.kind, c.strip, c.part, 0, false);
        EXPECT_EQ(MiniAt(c.textX, c.textY), "15");
        for (int i = 0; i < 18; ++i) Press(c.kind, c.strip, c.part, 0, false);
        EXPECT_EQ(MiniAt(c.textX, c.textY), "01");
        manager->ctrlDown = false;
    }
    EXPECT_FALSE(instrument->IsGroupOutputOn()) << "Ctrl steps leave the switch as it was";
    EXPECT_EQ(fx->m_bMute, 0);
    EXPECT_EQ(group.on, 0);
    // Ctrl is up now, so the same left press that lowered the bus flips the switch instead.
    for (const Case& c : cases) Press(c.kind, c.strip, c.part, 0, false);
    EXPECT_TRUE(instrument->IsGroupOutputOn());
    EXPECT_EQ(fx->m_bMute, 1);
    EXPECT_EQ(group.on, 1);
    // Both fields were just set to 1, yet the two switches look different: the channel's is lit
    // when its output is on, while the effect's goes dark when it is muted.
    const DrawnText* lit = MiniTextAt(2, 269);
    ASSERT_NE(lit, nullptr);
    const DrawnText* dark = MiniTextAt(kEffectStripX + 100 - 14, 94);
    ASSERT_NE(dark, nullptr);
    EXPECT_NE(lit->colour, dark->colour) << "a bus on a lit switch is drawn black, on a dark one white";
    // The 18 steps down brought each bus back to 0, and the plain presses after them must not have
    // moved it.
    EXPECT_EQ(instrument->GetOutputGroup(), 0);
    EXPECT_EQ(fx->m_nOutputBus, 0);
    EXPECT_EQ(group.flag2, 0);
}

TEST_F(MixerStrips, EffectRoutesWalkFromTheNextSlot) {
    Show();
    sndPlayer->GetEngine().SetEffect(5, new NamedEffect());
    // Slot 7 gets an effect too, since an empty strip would ignore the presses further down and
    // prove nothing about the last slot.
    sndPlayer->GetEngine().SetEffect(7, new NamedEffect());
    EffectRoute& routes = CurrentSong().m_aEffectRouting[5];
    // Clears the route so that the walk starts from "--" whatever a new song holds.
    routes.target[1] = kRouteNone;
    Frame();
    struct Step {
        const char* name;
        bool right;
        const char* shown;
    };
    // The stored targets run none, 6, 7, 7, 6, 6 and are shown one higher. An effect in slot 5 can
    // feed only slots 6 and 7, so stepping left stops at 6 and does not return to "--".
    const Step steps[] = {
        {"first right press: the next slot", true, "07"}, {"second: slot 7", true, "08"},
        {"held at slot 7", true, "08"},                   {"left goes back", false, "07"},
        {"never below the next slot", false, "07"},
    };
    EXPECT_EQ(RouteText(5, 1), "--");
    for (const Step& s : steps) {
        Press(K::Effect, 5, P::SendTarget, 1, s.right);
        EXPECT_EQ(RouteText(5, 1), s.shown) << s.name;
    }
    EXPECT_EQ(routes.target[1], 6);
    // There is no slot after 7, so even repeated steps up leave the route at none.
    for (int i = 0; i < 3; ++i) Press(K::Effect, 7, P::SendTarget, 0, true);
    EXPECT_EQ(RouteText(7, 0), "--") << "slot 7 routes nowhere";
    EXPECT_EQ(CurrentSong().m_aEffectRouting[7].target[0], kRouteNone);
}

TEST_F(MixerStrips, ValuesReadFromAFileAreHeldBeforeTheyAreShownOrStepped) {
    Show();
    sndPlayer->GetEngine().SetEffect(2, new NamedEffect());
    EffectRoute& routes = CurrentSong().m_aEffectRouting[2];
    // Four values a file could carry outside their range. An effect route above slot 7 counts as
    // none, one at or below its own slot becomes the next slot, and a bus or send target that is
    // too high becomes the last one.
    routes.target[0] = 40;
    routes.target[1] = 1;
    SubGroup& group = CurrentSong().m_aSubGroups[3];
    group.flag2 = 200;
    group.sendTarget[2] = 99;
    Frame();
    EXPECT_EQ(RouteText(2, 0), "--");
    EXPECT_EQ(RouteText(2, 1), "04") << "a route at or below its own slot shows the next slot";
    EXPECT_EQ(MiniAt(kEffectStripX + 150 - 14, 269), "16");
    EXPECT_EQ(SubGroupSendText(3, 2), "08");
    // Each step starts from the held value, not the stored one: 40 counts as none and goes to slot
    // 3, bus 200 counts as 15 and goes to 14, and send target 99 counts as 7 and goes to 6.
    Press(K::Effect, 2, P::SendTarget, 0, true);
    EXPECT_EQ(routes.target[0], 3);
    manager->ctrlDown = true;
    Press(K::SubGroup, 3, P::Switch, 0, false);
    manager->ctrlDown = false;
    EXPECT_EQ(group.flag2, 14);
    Press(K::SubGroup, 3, P::SendTarget, 2, false);
    EXPECT_EQ(group.sendTarget[2], 6);
}

TEST_F(MixerStrips, SubGroupSendsStepTheirTargetSlot) {
    Show();
    SubGroup& group = CurrentSong().m_aSubGroups[0];
    group.sendTarget[3] = 5;
    struct Step {
        bool right;
        const char* shown;
    };
    // From slot 5 the target goes 6, 7, 7, 6, shown one higher. Sub-group sends take any of slots
    // 0 to 7; the rule that a route must point past its own slot holds only for effects.
    const Step steps[] = {{true, "07"}, {true, "08"}, {true, "08"}, {false, "07"}};
    for (const Step& s : steps) {
        Press(K::SubGroup, 0, P::SendTarget, 3, s.right);
        EXPECT_EQ(SubGroupSendText(0, 3), s.shown);
    }
    Press(K::SubGroup, 0, P::SendOn, 3, false);
    EXPECT_EQ(group.sendOn[3], 1);
    Drag(K::SubGroup, 0, P::SendLevel, 3, 100);
    EXPECT_FLOAT_EQ(group.sendLevel[3], 0.0f);
}

TEST_F(MixerStrips, EqualiserRowsDriveTheirBand) {
    Show();
    Instrument* instrument = AddInstrument(0);
    struct Case {
        const char* name;
        P part;
        int row, dy;
        int band;
        float frequency, gain;  // expected afterwards; NaN: unchanged
    };
    // The rows run from high to low, so row 0 is band 2 and row 2 is band 0. The cases share one
    // instrument and build on each other: the gain cases expect the 50 and 80 Hz that earlier rows
    // left behind. Ten pixels down take the gain knob from 0.5 to 0.35, which is 0.35 * 2 - 1 =
    // -0.3.
    const Case cases[] = {
        {"top row is the high band, to its top", P::EqFrequency, 0, -200, 2, 22000.0f, 0.0f},
        {"middle row, to its bottom", P::EqFrequency, 1, 200, 1, 80.0f, 0.0f},
        {"bottom row is the low band", P::EqFrequency, 2, -200, 0, 50.0f, 0.0f},
        {"gain of the low band up", P::EqGain, 2, -200, 0, 50.0f, 1.0f},
        {"gain of the mid band 10 pixels down", P::EqGain, 1, 10, 1, 80.0f, -0.3f},
    };
    for (const Case& c : cases) {
        Drag(K::Channel, 0, c.part, c.row, c.dy);
        EXPECT_NEAR(instrument->m_aEq[c.band].frequency, c.frequency, 0.01f) << c.name;
        EXPECT_NEAR(instrument->m_aEq[c.band].gain, c.gain, 1e-4f) << c.name;
    }
    // The middle row is band 1 whichever way the rows are counted; the other two bands are checked
    // to show that a press switches only its own.
    Press(K::Channel, 0, P::EqOn, 1, false);
    EXPECT_EQ(instrument->m_aEq[1].on, 1);
    EXPECT_EQ(instrument->m_aEq[0].on, 0);
    EXPECT_EQ(instrument->m_aEq[2].on, 0);
}

TEST_F(MixerStrips, SendsAndSubGroupRoutesOfAChannel) {
    Show();
    Instrument* instrument = AddInstrument(9);
    // With the block set to 1 the channel strips show the next eight instruments, so strip 1
    // stands for slot 9. This proves that the controls go through the block and not straight to
    // the strip's number.
    main->instrBlock = main->instrBlockNext = 1;
    Frame();
    Press(K::Channel, 1, P::SendOn, 6, false);
    EXPECT_EQ(instrument->m_aSends[6].on, 1);
    Drag(K::Channel, 1, P::SendLevel, 6, -20);
    // A send starts at level 1.0, and 20 pixels up add 20 * 0.015 = 0.3.
    EXPECT_NEAR(instrument->m_aSends[6].level, 1.0f + 20 * 0.015f, 1e-4f);
    Press(K::Channel, 1, P::SubGroupRoute, 2, false);
    EXPECT_EQ(instrument->m_aSubGroupFeed[2], 1);
    EXPECT_EQ(instrument->m_aSubGroupFeed[1], 0);
    const LayoutRegion& pad = Region(K::Channel, 1, P::SendPad, 6);
    const DrawnText* named = MiniTextAt(pad.x + 2, pad.y - 2);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->text, "07");
    // The colour is copied because the next frame draws the texts again and the pointer may not
    // outlive that.
    const uint32_t namedColour = named->colour;
    instrument->SetName("");
    Frame();
    const DrawnText* unnamed = MiniTextAt(pad.x + 2, pad.y - 2);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_NE(unnamed->colour, namedColour) << "an unnamed instrument's send labels are dimmed";
}

TEST_F(MixerStrips, AnEmptyStripIgnoresEveryControl) {
    Show();
    sndPlayer->GetEngine().SetEffect(4, new NamedEffect());  // the strip beside stays empty
    // A song nobody has touched serves as the reference for the effect routes, so the test does
    // not need to know their default values.
    Song before;
    struct Case {
        const char* name;
        K kind;
        int strip;
        P part;
        int row;
    };
    const Case cases[] = {
        {"send on", K::Channel, 3, P::SendOn, 2},         {"send level", K::Channel, 3, P::SendLevel, 2},
        {"equaliser on", K::Channel, 3, P::EqOn, 0},      {"equaliser gain", K::Channel, 3, P::EqGain, 1},
        {"group output", K::Channel, 3, P::GroupOutput, 0}, {"sub-group route", K::Channel, 3, P::SubGroupRoute, 1},
        {"mute", K::Channel, 3, P::Switch, 0},            {"effect route on", K::Effect, 3, P::SendOn, 0},
        {"effect route target", K::Effect, 3, P::SendTarget, 0}, {"effect mute", K::Effect, 3, P::Switch, 0},
        {"effect route level", K::Effect, 3, P::SendLevel, 1},
    };
    // Each control gets a left press, a right press and a drag, since parts react to different
    // ones of these. The routes are compared after every case so that a failure names the control
    // that caused it.
    for (const Case& c : cases) {
        Press(c.kind, c.strip, c.part, c.row, false);
        Press(c.kind, c.strip, c.part, c.row, true);
        Drag(c.kind, c.strip, c.part, c.row, -30);
        EXPECT_EQ(CurrentSong().GetInstrument(3), nullptr) << c.name;
        const EffectRoute& r = CurrentSong().m_aEffectRouting[3];
        const EffectRoute& untouched = before.m_aEffectRouting[3];
        for (int k = 0; k < kRouteSends; ++k) {
            EXPECT_EQ(r.on[k], untouched.on[k]) << c.name;
            EXPECT_EQ(r.target[k], untouched.target[k]) << c.name;
            EXPECT_EQ(r.level[k], untouched.level[k]) << c.name;
        }
    }
    Frame();
    // An empty strip still draws its bus as "01", in the channel row and in the effect row.
    EXPECT_EQ(MiniAt(3 * kStripStep + 2, 269), "01");
    EXPECT_EQ(MiniAt(kEffectStripX + 150 - 14, 94), "01");
}

TEST_F(MixerStrips, SynthModeEditsTheSynthAndLeavesTheEqualiserAlone) {
    Show();
    Instrument* instrument = AddInstrument(0);
    // Sets a value that a stray drag would visibly change: 100 pixels down on this knob would end
    // at -1.
    instrument->m_aEq[2].gain = 0.5f;
    auto* synth = new NamedSynth();
    CurrentSong().SetSynth(0, synth);
    main->mixerShowsSynths = 1;
    Frame();
    Drag(K::Channel, 0, P::EqFrequency, 0, -200);
    Drag(K::Channel, 0, P::EqGain, 0, 100);
    Press(K::Channel, 0, P::EqOn, 0, false);
    EXPECT_EQ(instrument->m_aEq[2].on, 0);
    EXPECT_FLOAT_EQ(instrument->m_aEq[2].gain, 0.5f);
    // The frequency was never set here, so it is compared with that of a new instrument.
    EXPECT_FLOAT_EQ(instrument->m_aEq[2].frequency, Instrument().m_aEq[2].frequency);
    // The rows still show the instrument at the strip's place: its gain knob
    // registered at three quarters.
    const LayoutRegion& gain = Region(K::Channel, 0, P::EqGain, 0);
    // Regions are looked up by their screen position. The flag makes the test fail when no region
    // sits there, since the loop would otherwise pass without checking a thing. The expected 0.75
    // is the gain of 0.5 as a knob position, (0.5 + 1) / 2.
    bool found = false;
    for (int i = 0; i < Widgets().RegionCount(); ++i) {
        const int* r = Widgets().RegionRect(i);
        if (r[0] != kMixerLayout.originX + gain.x || r[1] != kMixerLayout.originY + gain.y) continue;
        EXPECT_FLOAT_EQ(Widgets().RegionParams(i)->value, 0.75f);
        found = true;
    }
    EXPECT_TRUE(found);

    // These four controls do belong to the synth in this mode. The instrument in the same slot
    // must keep its own send, route, output and mute.
    Press(K::Channel, 0, P::SendOn, 0, false);
    Press(K::Channel, 0, P::SubGroupRoute, 3, false);
    Press(K::Channel, 0, P::GroupOutput, 0, false);
    Press(K::Channel, 0, P::Switch, 0, false);
    EXPECT_EQ(synth->m_aSends[0].on, 1);
    EXPECT_EQ(synth->m_aSubGroupRoutes[3], 1);
    EXPECT_EQ(synth->m_bDirectOutput, 0);
    EXPECT_EQ(synth->m_bMute, 1);
    EXPECT_EQ(instrument->m_aSends[0].on, 0);
    EXPECT_EQ(instrument->m_aSubGroupFeed[3], 0);
    EXPECT_TRUE(instrument->IsGroupOutputOn());
    EXPECT_FALSE(instrument->IsMuted());
}

TEST_F(MixerStrips, SettingsMadeHereAreSavedWithTheSong) {
    Show();
    Instrument* instrument = AddInstrument(0);
    sndPlayer->GetEngine().SetEffect(1, new NamedEffect());
    // Starts from no route, so the two right presses below go to slot 2 and then to slot 3.
    CurrentSong().m_aEffectRouting[1].target[2] = kRouteNone;
    Drag(K::Channel, 0, P::Volume, 0, 30);
    Drag(K::Channel, 0, P::Pan, 0, -10);
    Press(K::Channel, 0, P::SendOn, 3, false);
    Drag(K::Channel, 0, P::SendLevel, 3, 20);
    Drag(K::Channel, 0, P::EqFrequency, 1, -10);
    Drag(K::Channel, 0, P::EqGain, 1, 10);
    Drag(K::Channel, 0, P::EqGain, 0, -20);
    Press(K::Channel, 0, P::EqOn, 0, false);
    Press(K::Channel, 0, P::SubGroupRoute, 1, false);
    // Ctrl is held only for the two bus steps, each from 0 to 1. The sub-group's switch is pressed
    // again later without Ctrl to turn it on.
    manager->ctrlDown = true;
    Press(K::Channel, 0, P::GroupOutput, 0, true);
    Press(K::SubGroup, 2, P::Switch, 0, true);
    manager->ctrlDown = false;
    Press(K::Effect, 1, P::SendTarget, 2, true);
    Press(K::Effect, 1, P::SendTarget, 2, true);
    Press(K::Effect, 1, P::SendOn, 2, false);
    Drag(K::Effect, 1, P::SendLevel, 2, -15);
    Press(K::SubGroup, 2, P::Switch, 0, false);
    Drag(K::SubGroup, 2, P::Volume, 0, 20);
    Drag(K::SubGroup, 2, P::Pan, 0, 12);
    Press(K::SubGroup, 2, P::SendOn, 1, false);
    Press(K::SubGroup, 2, P::SendTarget, 1, true);
    Drag(K::SubGroup, 2, P::SendLevel, 1, 8);
    const Instrument& want = *instrument;
    const Song& song = CurrentSong();
    // Makes sure the setup really covers this case: band 1 was dragged but never switched on, and
    // with a gain of 0 the comparison after loading would say little.
    ASSERT_EQ(want.m_aEq[1].on, 0) << "an equaliser band that is off keeps its settings too";
    ASSERT_NE(want.m_aEq[1].gain, 0.0f);

    TempDir dir;
    const std::string path = dir.file("mixed.ovm");
    FileStream* out = FileOpen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(SongWriter().Save(out, &song, nullptr), 0);
    // The stream is closed before the file is opened again for reading, so that everything written
    // is there to be read.
    out->Close();
    delete out;
    FileStream* in = FileOpen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    SongReader reader;
    ASSERT_TRUE(reader.Probe(in));
    // Probe reads from the stream to recognise the format, so Load has to be given the stream from
    // its start again.
    in->Seek(0, 0);
    LoadContext context;
    std::unique_ptr<Song> back(reader.Load(in, &context));
    delete in;
    ASSERT_TRUE(back);

    const Instrument* got = back->GetInstrument(0);
    ASSERT_NE(got, nullptr);
    // Floats are compared exactly here and below: saving and loading must return the same value,
    // not a rounded one.
    EXPECT_EQ(got->m_filter.volume, want.m_filter.volume);
    EXPECT_EQ(got->m_fPan, want.m_fPan);
    for (int s = 0; s < kInstrumentSends; ++s) {
        EXPECT_EQ(got->m_aSends[s].on, want.m_aSends[s].on) << s;
        EXPECT_EQ(got->m_aSends[s].level, want.m_aSends[s].level) << s;
    }
    for (int b = 0; b < kEqBands; ++b) {
        EXPECT_EQ(got->m_aEq[b].on, want.m_aEq[b].on) << b;
        EXPECT_EQ(got->m_aEq[b].frequency, want.m_aEq[b].frequency) << b;
        EXPECT_EQ(got->m_aEq[b].gain, want.m_aEq[b].gain) << b;
    }
    for (int g = 0; g < kInstrumentSubGroups; ++g) EXPECT_EQ(got->m_aSubGroupFeed[g], want.m_aSubGroupFeed[g]) << g;
    EXPECT_EQ(got->IsGroupOutputOn(), want.IsGroupOutputOn());
    // Checked against the number itself, as are the route and sub-group values below, so that the
    // test also fails if the presses never took effect and both songs merely agree.
    EXPECT_EQ(got->GetOutputGroup(), 1);
    const EffectRoute& route = back->m_aEffectRouting[1];
    EXPECT_EQ(route.target[2], 3);
    EXPECT_EQ(route.on[2], 1);
    EXPECT_EQ(route.level[2], song.m_aEffectRouting[1].level[2]);
    const SubGroup& group = back->m_aSubGroups[2];
    const SubGroup& wantGroup = song.m_aSubGroups[2];
    EXPECT_EQ(group.on, 1);
    EXPECT_EQ(group.flag2, 1);
    EXPECT_EQ(group.volume, wantGroup.volume);
    EXPECT_EQ(group.pan, wantGroup.pan);
    EXPECT_EQ(group.sendOn[1], 1);
    EXPECT_EQ(group.sendTarget[1], 2);
    EXPECT_EQ(group.sendLevel[1], wantGroup.sendLevel[1]);
}

}  // namespace
}  // namespace rivtest
