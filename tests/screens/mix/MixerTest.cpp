// The mixer's value mapping, stepped buses and routes, the gains it gives
// the playing channels, the meters' sampling points, and its strips driven
// with the mouse.
#include <SDL.h>

#include "ScreensRig.h"
#include "app/gui/ScreenManager.h"
#include "engine/mixer/MixChannel.h"
#include "engine/model/Instrument.h"
#include "layouts/MixerLayout.h"
#include "screens/mix/MixerControls.h"

namespace rivtest {
namespace {

TEST(MixerValues, FadersAndKnobsMapTheDragFromTheShownValue) {
    struct Case {
        const char* name;
        float got, expected;
    };
    // A fader's first argument counts from the top, so 0.0 is the full 3.0, while a knob's counts
    // from the bottom. At 0.0475 per pixel 64 pixels make 3.04, just past the whole range, and the
    // result is held at 0. The right button sets the pan to 0.5 whatever the position and the
    // drag.
    const Case cases[] = {
        {"64 pixels down from 3.0 reach 0", FaderDrag(0.0f, 64, kStripVolumeMax, kStripFaderRate), 0.0f},
        {"20 pixels down from 3.0", FaderDrag(0.0f, 20, kStripVolumeMax, kStripFaderRate), 3.0f - 20 * 0.0475f},
        {"up from the bottom is held at the top", FaderDrag(1.0f, -500, kStripVolumeMax, kStripFaderRate), 3.0f},
        {"master", FaderDrag(0.5f, 30, kMasterVolumeMax, kMasterFaderRate), 1.0f - 30 * 0.0316667f},
        {"right button centres the pan", PanKnob(0.9f, 12, true), 0.5f},
        {"pan dragged up", PanKnob(0.5f, -10, false), 0.65f},
        {"send level", KnobDrag(0.4f, 10, kSendLevelMax), 1.0f - 0.15f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-5f) << c.name;
    // The drawn position runs the other way from the volume: 0 is the top and 255 the bottom.
    // Without an instrument it is 255 even for a volume of 3.0.
    EXPECT_EQ(FaderPosition(3.0f, kStripVolumeMax, true), 0);
    EXPECT_EQ(FaderPosition(0.0f, kStripVolumeMax, true), 255);
    EXPECT_EQ(FaderPosition(3.0f, kStripVolumeMax, false), 255) << "an empty strip sits at the bottom";
}

TEST(MixerValues, BusesStepWithinOneToSixteen) {
    int bus = 0;
    // Twenty steps are more than the 15 between the ends, so both loops also press against the
    // stop.
    for (int i = 0; i < 20; ++i) bus = StepBus(bus, true);
    EXPECT_EQ(bus, 15);  // shown "16"
    for (int i = 0; i < 20; ++i) bus = StepBus(bus, false);
    EXPECT_EQ(bus, 0);   // shown "01"
}

TEST(MixerValues, RoutesWalkUpFromTheNextSlotAndNeverBelowIt) {
    // The two flags are step up and step down. From none the first step up goes to the slot after
    // the effect's own, here 6, and stepping down never goes back to none.
    int target = kRouteNone;
    target = StepRouteTarget(5, target, true, false);
    EXPECT_EQ(target, 6);
    target = StepRouteTarget(5, target, true, false);
    EXPECT_EQ(target, 7);
    target = StepRouteTarget(5, target, true, false);
    EXPECT_EQ(target, 7);
    target = StepRouteTarget(5, target, false, true);
    EXPECT_EQ(target, 6);
    target = StepRouteTarget(5, target, false, true);
    EXPECT_EQ(target, 6);
    EXPECT_EQ(StepRouteTarget(7, kRouteNone, true, false), kRouteNone) << "slot 7 never routes";
    struct Held {
        int slot, read, shown;
    };
    // Too high a target, 40, means no route. One at or below the slot, even a negative one,
    // becomes the next slot, so 1 and -7 both give 3 for slot 2. Slot 7 has no next slot, and a
    // valid target such as 4 for slot 0 stays.
    const Held held[] = {{2, 40, kRouteNone}, {2, 1, 3}, {2, -7, 3}, {7, 3, kRouteNone}, {0, 4, 4}};
    for (const Held& h : held) EXPECT_EQ(HeldRouteTarget(h.slot, h.read), h.shown) << h.slot << " " << h.read;
}

TEST(MixerValues, MetersReadTheSameTimeSpanAtEveryRate) {
    EXPECT_EQ(MeterFrame(0, 44100), 0u);
    EXPECT_EQ(MeterFrame(199, 44100), 199u);
    // Sample positions are given for 44100 Hz and scaled to the real rate: 199 * 96000 / 44100 is
    // 433.2, cut to 433. Without this the meters would look at a shorter stretch of time at higher
    // rates.
    EXPECT_EQ(MeterFrame(199, 96000), 433u);
    // A rising level is taken over at once, while a falling one sinks gradually: from 100 towards
    // silence it is still 95 after one step.
    EXPECT_EQ(SmoothMeterLevel(50.0f, 80.0f), 80.0f);
    EXPECT_NEAR(SmoothMeterLevel(100.0f, 0.0f), 95.0f, 1e-4f);
}

class Mixer : public ScreensRig {
protected:
    void Show() {
        Start();
        manager->ToggleScreen(ScreenId::Mixer);
        Frames(2);
    }
    // X and Y give the region's top left corner, not its centre, so the callers add a few pixels
    // to land inside the control.
    static int X(size_t region) { return kMixerLayout.originX + kMixerLayout.regions[region].x; }
    static int Y(size_t region) { return kMixerLayout.originY + kMixerLayout.regions[region].y; }
};

TEST_F(Mixer, ChannelGainsFollowTheStripOfTheirInstrument) {
    Show();
    auto* instrument = new Instrument();
    CurrentSong().SetInstrument(2, instrument);
    SndEngine& engine = sndPlayer->GetEngine();
    engine.GetTrackChannel(4)->m_nInstrument = 2;
    engine.GetTrackChannel(5)->m_nInstrument = 3;
    // Track 5 plays another instrument. Its gain is set to an odd value beforehand so that any
    // write to it would show.
    engine.GetTrackChannel(5)->m_fOutGainL = 0.7f;
    ApplyStripGains(engine, 2, 1.5f, 0.25f);
    // The pan splits the volume, and the factor 2 makes a centred pan leave it unchanged on both
    // sides. Here the left gets 0.75 * 1.5 * 2 = 2.25 and the right 0.25 * 1.5 * 2 = 0.75.
    EXPECT_FLOAT_EQ(engine.GetTrackChannel(4)->m_fOutGainL, 0.75f * 1.5f * 2.0f);
    EXPECT_FLOAT_EQ(engine.GetTrackChannel(4)->m_fOutGainR, 0.25f * 1.5f * 2.0f);
    EXPECT_FLOAT_EQ(engine.GetTrackChannel(5)->m_fOutGainL, 0.7f);
}

TEST_F(Mixer, StripsAreDrivenWithTheMouse) {
    Show();
    auto* instrument = new Instrument();
    CurrentSong().SetInstrument(0, instrument);
    instrument->m_filter.volume = 3.0f;
    instrument->m_fPan = 0.2f;
    Frames(2);
    const size_t fader = MixerStripRegion(MixerStripKind::Channel, 0, MixerStripPart::Volume);
    // At volume 3.0 the fader is drawn at the top, so it is grabbed 2 pixels below the region's
    // upper edge. Dragging 64 pixels from there covers the whole range.
    const int fx = X(fader) + 10, fy = Y(fader) + 2;
    Mouse(fx, fy, true, false);
    Frame();
    Mouse(fx, fy + 64, true, false);
    Frame();
    Mouse(fx, fy + 64, false, false);
    Frame();
    EXPECT_FLOAT_EQ(instrument->m_filter.volume, 0.0f);

    const size_t pan = MixerStripRegion(MixerStripKind::Channel, 0, MixerStripPart::Pan);
    // The button stays down for two frames to show that the pan is still centred while it is held.
    Mouse(X(pan) + 8, Y(pan) + 8, false, true);
    Frame();
    Frame();
    Mouse(X(pan) + 8, Y(pan) + 8, false, false);
    Frame();
    EXPECT_FLOAT_EQ(instrument->m_fPan, 0.5f);

    const size_t mute = MixerStripRegion(MixerStripKind::Channel, 0, MixerStripPart::Switch);
    Click(X(mute) + 8, Y(mute) + 8);
    EXPECT_TRUE(instrument->IsMuted());

    const size_t group = MixerStripRegion(MixerStripKind::SubGroup, 2, MixerStripPart::Switch);
    Click(X(group) + 5, Y(group) + 4);
    EXPECT_EQ(CurrentSong().m_aSubGroups[2].on, 1);
    Shot("mixer");
}

// The render thread reads what the strips change while it plays the song.
TEST_F(Mixer, StripsAreDrivenWhileTheAudioPlays) {
    Show();
    Instrument* instrument = PlaySaw(64);
    const size_t fader = MixerStripRegion(MixerStripKind::Channel, 0, MixerStripPart::Volume);
    const size_t pan = MixerStripRegion(MixerStripKind::Channel, 0, MixerStripPart::Pan);
    const size_t mute = MixerStripRegion(MixerStripKind::Channel, 0, MixerStripPart::Switch);
    const size_t group = MixerStripRegion(MixerStripKind::SubGroup, 2, MixerStripPart::Switch);
    // Two passes, so that each switch is clicked twice and ends where it began, while the fader
    // and the pan end at the same values after either pass.
    for (int pass = 0; pass < 2; ++pass) {
        const int fx = X(fader) + 10, fy = Y(fader) + 2;
        Mouse(fx, fy, true, false);
        // The fader moves in steps of 8 pixels with short real delays between them, which gives
        // the audio time to run between the changes instead of seeing only the last one.
        for (int dy = 0; dy <= 64; dy += 8) {
            Mouse(fx, fy + dy, true, false);
            Frame();
            SDL_Delay(5);
        }
        Mouse(fx, fy + 64, false, false);
        Frame();
        Mouse(X(pan) + 8, Y(pan) + 8, false, true);
        Frame();
        Mouse(X(pan) + 8, Y(pan) + 8, false, false);
        Frame();
        Click(X(mute) + 8, Y(mute) + 8);
        SDL_Delay(20);
        Click(X(group) + 5, Y(group) + 4);
        SDL_Delay(20);
    }
    // The output buses and the sub-group send targets, stepped with Ctrl and the right button.
    const size_t output = MixerStripRegion(MixerStripKind::Channel, 0, MixerStripPart::GroupOutput);
    const size_t target = MixerStripRegion(MixerStripKind::SubGroup, 1, MixerStripPart::SendTarget, 2);
    // With Ctrl down the bus switches step and do not toggle, so the sub-group's on state from the
    // two clicks is left alone.
    manager->ctrlDown = true;
    for (int step = 0; step < 3; ++step) {
        // One right press for each control per round, so three rounds raise each of them by three.
        for (size_t region : {output, group, target}) {
            Mouse(X(region) + 4, Y(region) + 4, false, true);
            Frame();
            Mouse(X(region) + 4, Y(region) + 4, false, false);
            Frame();
            SDL_Delay(10);
        }
    }
    manager->ctrlDown = false;
    EXPECT_EQ(instrument->GetOutputGroup(), 3) << "three steps up";
    EXPECT_EQ(CurrentSong().m_aSubGroups[2].flag2, 3);
    EXPECT_EQ(CurrentSong().m_aSubGroups[1].sendTarget[2], 5) << "from 2, three steps up";
    EXPECT_FLOAT_EQ(instrument->m_filter.volume, 0.0f);
    EXPECT_FLOAT_EQ(instrument->m_fPan, 0.5f);
    EXPECT_FALSE(instrument->IsMuted()) << "two clicks";
    EXPECT_EQ(CurrentSong().m_aSubGroups[2].on, 0) << "two clicks";
    EXPECT_TRUE(sndPlayer->IsPlaying());
    // The audio is stopped only after the check that the song was still playing through all of the
    // changes.
    sndPlayer->SetAudioRunning(false);
}

TEST_F(Mixer, AnEmptyStripIgnoresItsControls) {
    Show();
    const size_t fader = MixerStripRegion(MixerStripKind::Channel, 3, MixerStripPart::Volume);
    Mouse(X(fader) + 10, Y(fader) + 2, true, false);
    Frame();
    // On a strip with an instrument this drag would lower the volume. Here it must neither crash
    // on the missing instrument nor create one.
    Mouse(X(fader) + 10, Y(fader) + 40, true, false);
    Frame();
    Mouse(X(fader) + 10, Y(fader) + 40, false, false);
    Frame();
    EXPECT_EQ(CurrentSong().GetInstrument(3), nullptr);
}

}  // namespace
}  // namespace rivtest
