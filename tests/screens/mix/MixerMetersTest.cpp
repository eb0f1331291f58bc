// The mixer's meters: sampling points at every rate, the sources each strip
// reads from a rendered engine block, smoothing, the bars' heights and
// places, and the bars drawn on the mixer screen.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ScreensRig.h"
#include "app/gui/ScreenManager.h"
#include "engine/mixer/MixChannel.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/Song.h"
#include "engine/plugins/Synth.h"
#include "layouts/MixerLayout.h"
#include "screens/mix/MixerControls.h"
#include "screens/mix/MixerMeters.h"
#include "screens/panels/BusLevels.h"
#include "tests/engine/frame/EngineFakes.h"
#include "tests/engine/mixer/MixerTestUtil.h"

namespace rivtest {
namespace {

using enginefake::FakeEffect;

// A stereo block of silence with one frame set.
std::vector<float> Spike(uint32_t frame, float left, float right) {
    // Left and right alternate, so frame f fills values 2f and 2f + 1. The highest frame that fits
    // is kRenderMaxFrames - 1.
    std::vector<float> block(kRenderBufferValues, 0.0f);
    block[2 * frame] = left;
    block[2 * frame + 1] = right;
    return block;
}

// The points are spaced for 44.1 kHz and stretched with the rate: point p reads frame p * rate /
// 44100, rounded down. At 96 kHz point 1 is 2.18, so frame 2, and point 199 is 433.2, so frame
// 433.
TEST(MixerMeterSampling, PointsCoverTheSameSpanAtEveryRate) {
    struct Case {
        const char* name;
        uint32_t frame;
        int points;
        int32_t rate;
        bool read;
    };
    // With 400 points the last is 399, and 399 * 96000 / 44100 = 868.6 gives frame 868. At a rate
    // of ten million it would be frame 90,476, so reading has to stop at the block's end whatever
    // the rate says.
    const Case cases[] = {
        {"44.1 kHz: the first frame", 0, kStripMeterPoints, 44100, true},
        {"44.1 kHz: frame 199 is the last", 199, kStripMeterPoints, 44100, true},
        {"44.1 kHz: frame 200 is past the span", 200, kStripMeterPoints, 44100, false},
        {"96 kHz: frame 433 is the last", 433, kStripMeterPoints, 96000, true},
        {"96 kHz: frame 434 is past the span", 434, kStripMeterPoints, 96000, false},
        {"96 kHz: frame 1 lies between two points", 1, kStripMeterPoints, 96000, false},
        {"96 kHz: frame 2 is point 1", 2, kStripMeterPoints, 96000, true},
        {"virtual channels: 400 points at 96 kHz end at 868", 868, kVirtualMeterPoints, 96000, true},
        {"virtual channels: and not later", 869, kVirtualMeterPoints, 96000, false},
        {"an absurd rate reads no frame past the block", kRenderMaxFrames - 1, kVirtualMeterPoints, 10000000, false},
    };
    for (const Case& c : cases) {
        const auto block = mixtest::ShownOf(Spike(c.frame, 0.5f, -0.25f));
        // The two scales bring both sides to the same result, 0.5 * 2 = 1 and 0.25 * 4 = 1. The
        // right value is negative, so the peak must be taken from magnitudes.
        const StereoPeak p = SamplePeak(block.get(), true, c.points, c.rate, 2.0f, 4.0f);
        EXPECT_FLOAT_EQ(p.left, c.read ? 1.0f : 0.0f) << c.name;
        EXPECT_FLOAT_EQ(p.right, c.read ? 1.0f : 0.0f) << c.name << " (right, magnitude)";
    }
    EXPECT_EQ(MeterFrame(kStripMeterPoints - 1, 96000), 433u);
}

TEST(MixerMeterSampling, PeaksAreHeldToTheScaleAndMonoBlocksFeedBothSides) {
    // An infinite peak has to be held to a finite one before it is stored: a meter that falls by a
    // factor would stay infinite for good.
    const auto loud = mixtest::ShownOf(Spike(10, 1e9f, std::numeric_limits<float>::infinity()));
    const StereoPeak held = SamplePeak(loud.get(), true, kStripMeterPoints, 44100, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(held.left, kMeterPeakMax);
    EXPECT_FLOAT_EQ(held.right, kMeterPeakMax);

    std::vector<float> mono(kRenderBufferValues, 0.0f);
    mono[7] = -0.5f;  // frame 7 of a mono block
    // In a mono block index 7 is frame 7; read as stereo it would be the right half of frame 3.
    // Each side applies its own scale to the same 0.5, giving 5 and 50. The temporary block lives
    // until the call has returned.
    const StereoPeak m = SamplePeak(mixtest::ShownOf(mono).get(), false, kStripMeterPoints, 44100, 10.0f, 100.0f);
    EXPECT_FLOAT_EQ(m.left, 5.0f);
    EXPECT_FLOAT_EQ(m.right, 50.0f);

    // A null block counts as silence, so callers may pass a buffer that does not exist.
    const StereoPeak none = SamplePeak(nullptr, true, kStripMeterPoints, 44100, 1.0f, 1.0f);
    EXPECT_EQ(none.left, 0.0f);
}

TEST(MixerMeterBars, HeightsAreHeldToTheMeters) {
    struct Case {
        float level;
        int full, height;
    };
    // A level of 500 fills the meter, and 250 of a 32-row meter gives 16. Small levels do not
    // follow the plain proportion: 7.9 * 70 / 500 is 1.1, yet no row is drawn. Negative and NaN
    // levels give 0. Huge ones must be limited before the conversion to int, which is undefined
    // for values out of range.
    const Case cases[] = {
        {0.0f, kStripMeterHeight, 0},      {7.9f, kStripMeterHeight, 0},    {50.0f, kStripMeterHeight, 7},
        {499.9f, kStripMeterHeight, 69},   {500.0f, kStripMeterHeight, 70}, {9000.0f, kStripMeterHeight, 70},
        {-3.0f, kStripMeterHeight, 0},     {250.0f, kBusMeterHeight, 16},   {1e30f, kBusMeterHeight, 32},
        {std::numeric_limits<float>::quiet_NaN(), kStripMeterHeight, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MeterBarHeight(c.level, c.full), c.height) << c.level << " of " << c.full;
}

// A bar of the list at x, or null.
const MeterBar* BarAt(const MeterBarList& list, int x, int bottom) {
    // Both coordinates are compared because the buses stand in two rows, with bottoms at 288 and
    // 337, and x alone need not name one bar. The result points into the list and is valid as long
    // as the list is.
    for (int i = 0; i < list.count; ++i)
        if (list.bars[i].x == x && list.bars[i].bottom == bottom) return &list.bars[i];
    return nullptr;
}

TEST(MixerMeterBars, MasterAndBusesComeFromTheBusTable) {
    BusLevelTable buses;
    // Table index 0 feeds both the master and bus 1, and index 9 is bus 10. The levels above 500
    // check the limit at both meter sizes.
    buses.Feed(0, 1000.0f, 250.0f);
    buses.Feed(9, 600.0f, 125.0f);
    const MixerMeters meters;
    const MeterBarList list = MeterBars(meters, buses);
    // Master, bus and sub-group bars are in the list from the start, in pairs for left and right.
    // Channel and effect strips join once a measurement has found something in their slots.
    EXPECT_EQ(list.count, 2 + 2 * kBusMeters + 2 * kSubGroupStrips) << "no strip is shown before the first frame";
    struct Case {
        const char* name;
        int x, bottom, width, height;
    };
    // Heights are level * full / 500: the master's right side is 250 * 70 / 500 = 35 and bus 10's
    // right is 125 * 32 / 500 = 8. A silent bus keeps its bar in the list with height 0.
    // Sub-groups stand 50 pixels apart, so the fourth is 150 to the right of the first.
    const Case cases[] = {
        {"master left, held at 70", 762, 335, 10, 70},
        {"master right", 776, 335, 10, 35},
        {"bus 1 left, also bus 0", 604, 288, 7, 32},
        {"bus 10 left, held at 32", 622, 337, 7, 32},
        {"bus 10 right", 630, 337, 7, 8},
        {"bus 16 right, silent", 612 + 7 * 18, 337, 7, 0},
        {"sub-group 4 left at the start level", 414 + 150, 335, 10, 7},
    };
    for (const Case& c : cases) {
        const MeterBar* bar = BarAt(list, c.x, c.bottom);
        ASSERT_NE(bar, nullptr) << c.name;
        EXPECT_EQ(bar->width, c.width) << c.name;
        EXPECT_EQ(bar->height, c.height) << c.name;
    }
}

// An engine with its channels and a song, rendering without a player.
struct MeterRig {
    SndEngine engine;
    Song song;
    // A constant mono loop: once the start ramp is over, each rendered frame has the same value,
    // so one frame is enough to work out the expected peak.
    mixtest::Block loop = mixtest::Block(std::vector<float>(64, 10000.0f), false);

    MeterRig() {
        engine.SetSampleRate(44100);
        engine.CreateTrackChannels(kMaxTrackChannels);
        engine.CreateVirtualChannels(kMaxVirtualChannels);
        engine.ResetAllChannels();
        engine.SetSong(&song);
        // The song uses the engine's effect slots rather than slots of its own, so effects set on
        // the engine are seen through both.
        song.m_pEffectSlots = engine.m_pEffectSlots;
    }
    ~MeterRig() {
        // Members are destroyed in reverse order, the song before the engine. The links in both
        // directions are cut first so that neither is left with a pointer into the other.
        engine.SetSong(nullptr);
        song.m_pEffectSlots = nullptr;
    }
    Instrument* AddInstrument(int slot, float volume, float pan) {
        auto* inst = new Instrument();
        inst->m_filter.volume = volume;
        inst->m_fPan = pan;
        song.SetInstrument(uint16_t(slot), inst);
        return inst;
    }
    // A loop on track channel i at note volume (0..128) playing instrument slot.
    void Play(int i, int slot, uint8_t volume, uint8_t subGroups = 0) {
        // The last parameter of Play is a bit mask: 1u << 3 feeds sub-group 3, and the default 0
        // feeds none. The engine keeps raw pointers into the loop, so the loop must outlive the
        // note.
        engine.StartNote(i, loop.data(), loop.end(), loop.end(), loop.data(), volume, 1, 1, uint8_t(slot), 0, 60,
                         1.0f, 1.0f, 0, nullptr, 0, 0.0f, 0.0f, 0, 60, 0, 0, subGroups, nullptr);
        engine.UpdateChannel(engine.GetTrackChannel(i));
    }
    // Track channel i's note carried on in a virtual channel (released, still sounding).
    int MoveToVirtual(int i) {
        // The index has to be read before the move, because the move uses up that virtual channel
        // and the next call could name another.
        const int v = engine.GetNextVirtualIndex();
        engine.GetTrackChannel(i)->m_volumeEnv.active = 1;
        engine.MoveToVirtualChannel(i);
        return v;
    }
    void Render() { engine.Render(512); }
    // The meter value of a rendered block of a constant loop: its last sampled
    // frame, past the note's start ramp.
    static StereoPeak Scaled(const float* block, float volume, float pan, float scale) {
        // Frame 199 is the last point a strip reads at 44.1 kHz, the rate the rig sets. Pan splits
        // linearly: with pan 0.25 and volume 2 the left side is multiplied by 1.5 and the right by
        // 0.5.
        const float* steady = block + 2 * (kStripMeterPoints - 1);
        return {std::fabs(steady[0]) * (1.0f - pan) * volume * scale, std::fabs(steady[1]) * pan * volume * scale};
    }
};

TEST(MixerMeterSources, ChannelStripsPeakOverTheChannelsOfTheirInstrument) {
    MeterRig rig;
    rig.AddInstrument(2, 2.0f, 0.25f);
    rig.AddInstrument(3, 1.0f, 0.5f);
    rig.AddInstrument(10, 1.0f, 0.5f);
    // Channels 0 and 5 play the same instrument at volumes 40 and 128. The strip must show the
    // louder one, not their sum, so the expected value is taken from channel 5 alone.
    rig.Play(0, 2, 40);
    rig.Play(5, 2, 128);   // the louder channel of the strip's instrument
    rig.Play(6, 3, 128);
    rig.Play(7, 10, 128);  // another block's instrument
    rig.Render();
    MixerMeters meters;
    meters.Measure(rig.engine, &rig.song, false, 0);
    const StereoPeak two = MeterRig::Scaled(rig.engine.GetTrackChannelBuffer(5), 2.0f, 0.25f, kChannelMeterScale);
    // A peak above the present level is taken at once, without smoothing. This guard makes sure
    // the left side is in that case, so the next check can compare with the raw peak.
    ASSERT_GT(two.left, kMeterStartLevel) << "the note is loud enough to lift the meter";
    EXPECT_FLOAT_EQ(meters.Left(MixerStripKind::Channel, 2), two.left);
    EXPECT_FLOAT_EQ(meters.Right(MixerStripKind::Channel, 2), SmoothMeterLevel(kMeterStartLevel, two.right));
    const StereoPeak three = MeterRig::Scaled(rig.engine.GetTrackChannelBuffer(6), 1.0f, 0.5f, kChannelMeterScale);
    EXPECT_FLOAT_EQ(meters.Left(MixerStripKind::Channel, 3), SmoothMeterLevel(kMeterStartLevel, three.left));
    EXPECT_TRUE(meters.Shown(MixerStripKind::Channel, 3));
    EXPECT_FALSE(meters.Shown(MixerStripKind::Channel, 4)) << "no instrument in slot 4";

    MixerMeters second;
    // The last argument is the slot of strip 0, so with 8 strip 2 reads slot 10. Fresh meters are
    // used so that no level from the first block enters the smoothing.
    second.Measure(rig.engine, &rig.song, false, 8);
    EXPECT_FLOAT_EQ(second.Left(MixerStripKind::Channel, 2), SmoothMeterLevel(kMeterStartLevel, three.left))
        << "block 2's strip 3 is slot 10, as loud as slot 3";
    EXPECT_FALSE(second.Shown(MixerStripKind::Channel, 0));
}

TEST(MixerMeterSources, VirtualChannelsStillPlayingTheInstrumentCount) {
    MeterRig rig;
    rig.AddInstrument(1, 3.0f, 0.5f);
    rig.Play(4, 1, 128);
    const int v = rig.MoveToVirtual(4);
    // With the track channel silent, the level can come from the virtual channel alone.
    ASSERT_EQ(rig.engine.GetTrackChannel(4)->m_bSounding, 0) << "the track channel is free";
    rig.Render();
    const float* block = rig.engine.GetVirtualChannelBuffer(v);
    MixerMeters meters;
    meters.Measure(rig.engine, &rig.song, false, 0);
    const StereoPeak expected = MeterRig::Scaled(block, 3.0f, 0.5f, kChannelMeterScale);
    EXPECT_FLOAT_EQ(meters.Left(MixerStripKind::Channel, 1), SmoothMeterLevel(kMeterStartLevel, expected.left));
    EXPECT_FLOAT_EQ(meters.Right(MixerStripKind::Channel, 1), SmoothMeterLevel(kMeterStartLevel, expected.right));
}

// A synth that renders `sound` from the start of each block.
class MeterSynth : public Synth {
public:
    // The buffer starts silent at full output size; tests write the frames they need into it
    // before rendering.
    explicit MeterSynth(bool stereo) : sound(kOutputValues, 0.0f), m_stereo(stereo) {}
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    bool IsStereoOut() override { return m_stereo; }
    int32_t Render(float* buffer, int32_t frames, int32_t) override {
        // Two values per frame are copied whether or not the synth claims to be stereo, so frames
        // may be at most half of kOutputValues.
        std::copy_n(sound.begin(), 2 * frames, buffer);
        return 0;
    }

    std::vector<float> sound;

private:
    bool m_stereo;
};

TEST(MixerMeterSources, SynthModeReadsTheSynthsOutput) {
    MeterRig rig;
    auto* synth = new MeterSynth(true);
    synth->m_fVolume = 2.0f;
    synth->m_fPan = 0.75f;
    // Frame 3 is hit exactly, as at 44.1 kHz each point is one frame. Its right value is negative
    // and must count by magnitude.
    synth->sound[2 * 3] = 0.2f;
    synth->sound[2 * 3 + 1] = -0.1f;
    rig.song.SetSynth(9, synth);
    rig.AddInstrument(9, 1.0f, 0.5f);  // not read in synth mode
    rig.Render();
    MixerMeters meters;
    meters.Measure(rig.engine, &rig.song, true, 8);
    // Slot 9 with the first strip at slot 8 is strip 1. Pan 0.75 leaves a quarter for the left
    // side, so 0.2 becomes 0.1 after the volume of 2, before the meter scale.
    EXPECT_FLOAT_EQ(meters.Left(MixerStripKind::Channel, 1), 0.2f * 0.25f * 2.0f * kSynthMeterScale);
    EXPECT_FLOAT_EQ(meters.Right(MixerStripKind::Channel, 1), 0.1f * 0.75f * 2.0f * kSynthMeterScale);
    EXPECT_FALSE(meters.Shown(MixerStripKind::Channel, 0));
}

TEST(MixerMeterSources, EffectStripsReadTheirSlotsProcessedBlock) {
    MeterRig rig;
    auto* stereo = new FakeEffect(true, true);
    // The effect's tail is the constant it leaves in its block, so the peak is known without any
    // input: 0.25 * 0.75 * 2 = 0.375 on the left, before the scale.
    stereo->tail = 0.25f;
    stereo->m_fVolume = 2.0f;
    stereo->m_fPan = 0.25f;
    rig.engine.SetEffect(0, stereo);
    // The mono effect's one channel feeds both meters, and its negative output must show as a
    // positive level.
    auto* mono = new FakeEffect(false, false);
    mono->tail = -0.5f;
    mono->m_fVolume = 1.0f;
    mono->m_fPan = 0.5f;
    rig.engine.SetEffect(4, mono);
    rig.Render();
    MixerMeters meters;
    meters.Measure(rig.engine, &rig.song, false, 0);
    EXPECT_FLOAT_EQ(meters.Left(MixerStripKind::Effect, 0), 0.25f * 0.75f * 2.0f * kEffectMeterScale);
    EXPECT_FLOAT_EQ(meters.Right(MixerStripKind::Effect, 0), 0.25f * 0.25f * 2.0f * kEffectMeterScale);
    EXPECT_FLOAT_EQ(meters.Left(MixerStripKind::Effect, 4), 0.5f * 0.5f * kEffectMeterScale) << "mono: both sides";
    EXPECT_FLOAT_EQ(meters.Right(MixerStripKind::Effect, 4), 0.5f * 0.5f * kEffectMeterScale);
    EXPECT_FALSE(meters.Shown(MixerStripKind::Effect, 1));
    // An empty slot is skipped altogether, so its level does not fall by 5 percent as that of a
    // silent but present source does.
    EXPECT_FLOAT_EQ(meters.Left(MixerStripKind::Effect, 1), kMeterStartLevel) << "an empty slot keeps its level";
}

TEST(MixerMeterSources, SubGroupsMeterOnlyWhatTheLastRenderFedAfterTheirFader) {
    MeterRig rig;
    rig.AddInstrument(0, 1.0f, 0.5f);
    rig.song.m_aSubGroups[1].on = 1;
    rig.song.m_aSubGroups[1].volume = 2.0f;
    rig.song.m_aSubGroups[3].on = 0;
    rig.song.m_aSubGroups[3].volume = 0.5f;
    // The two notes are alike and each feeds one group, so the difference between the groups comes
    // from their faders alone.
    rig.Play(0, 0, 128, 1u << 1);
    rig.Play(1, 0, 128, 1u << 3);
    rig.Render();
    ASSERT_EQ(rig.engine.GetActiveSubGroups(), (1u << 1) | (1u << 3));
    MixerMeters meters;
    meters.Measure(rig.engine, &rig.song, false, 0);
    // Both groups hear one channel of the same note; its meter value after
    // each group's fader:
    const float* channel = rig.engine.GetTrackChannelBuffer(0) + 2 * (kStripMeterPoints - 1);
    // No pan enters here: the group's block is measured as it is, with the sub-group scale.
    const float dry = std::fabs(channel[0]) * kSubGroupMeterScale;
    ASSERT_GT(dry * 2.0f, kMeterStartLevel);
    // The block already holds the sound after the fader. Applying the volume again while measuring
    // would give four times the dry level instead of twice.
    EXPECT_NEAR(meters.Left(MixerStripKind::SubGroup, 1), dry * 2.0f, 1e-3f) << "on: the volume counts once";
    EXPECT_NEAR(meters.Left(MixerStripKind::SubGroup, 3), SmoothMeterLevel(kMeterStartLevel, dry * 0.5f), 1e-3f)
        << "off but fed: after its fader too";
    // A group that the render did not feed may have old sound in its block, so it is metered as
    // silence: one fall of 5 percent from the start level.
    EXPECT_FLOAT_EQ(meters.Left(MixerStripKind::SubGroup, 2), kMeterStartLevel * 0.95f) << "not fed: a peak of 0";
    EXPECT_TRUE(meters.Shown(MixerStripKind::SubGroup, 2)) << "sub-groups are always drawn";
}

TEST(MixerMeterSources, AnEmptyStripKeepsItsLevelsAndDrawsNoBar) {
    MeterRig rig;
    rig.AddInstrument(0, 3.0f, 0.5f);
    rig.Play(0, 0, 128);
    rig.Render();
    MixerMeters meters;
    meters.Measure(rig.engine, &rig.song, false, 0);
    const float shown = meters.Left(MixerStripKind::Channel, 0);
    ASSERT_GT(shown, kMeterStartLevel);
    BusLevelTable buses;
    EXPECT_NE(BarAt(MeterBars(meters, buses), 14, 335), nullptr);

    // The notes are stopped before their instrument is taken out of the song, so that no channel
    // still refers to slot 0.
    rig.engine.ResetAllChannels();
    rig.song.SetInstrument(0, nullptr);
    // If the empty strip went on falling, ten measurements would leave about 60 percent of the
    // level (0.95 to the tenth power), far outside the tolerance of the check below.
    for (int i = 0; i < 10; ++i) meters.Measure(rig.engine, &rig.song, false, 0);
    EXPECT_FLOAT_EQ(meters.Left(MixerStripKind::Channel, 0), shown);
    EXPECT_FALSE(meters.Shown(MixerStripKind::Channel, 0));
    EXPECT_EQ(BarAt(MeterBars(meters, buses), 14, 335), nullptr);
    EXPECT_EQ(BarAt(MeterBars(meters, buses), 30, 335), nullptr);
}

TEST(MixerMeterSources, SilenceFallsSlowly) {
    MeterRig rig;
    rig.AddInstrument(0, 1.0f, 0.5f);
    MixerMeters meters;
    for (int i = 0; i < 2; ++i) meters.Measure(rig.engine, &rig.song, false, 0);
    // The instrument is present but nothing sounds, so each measurement multiplies the level by
    // 0.95, twice here.
    EXPECT_FLOAT_EQ(meters.Left(MixerStripKind::Channel, 0), kMeterStartLevel * 0.95f * 0.95f);
}

class MixerMeterScreen : public ScreensRig {
protected:
    // A bar is made of pixels from the pressed picture, which the test skin gives the colour one
    // above the mixer's background. The coordinates are relative to the mixer, so its origin is
    // added to y.
    bool Lit(int x, int y) { return Back(x, kMixerLayout.originY + y) == Packed(SkinColourOf(kBgMixer + 1)); }
};

TEST_F(MixerMeterScreen, BarsArePiecesOfThePressedPicture) {
    Start();
    auto* inst = new Instrument();
    inst->m_filter.volume = 3.0f;
    inst->m_fPan = 0.5f;
    CurrentSong().SetInstrument(0, inst);
    SndEngine& engine = sndPlayer->GetEngine();
    // Static, because the player's engine holds raw pointers into the loop and goes on using them
    // until the fixture is taken down, after this function's locals are gone.
    static const mixtest::Block loop(std::vector<float>(64, 10000.0f), false);
    engine.StartNote(0, loop.data(), loop.end(), loop.end(), loop.data(), 128, 1, 1, 0, 0, 60, 1.0f, 1.0f, 0, nullptr,
                     0, 0.0f, 0.0f, 0, 60, 0, 0, 0, nullptr);
    engine.UpdateChannel(engine.GetTrackChannel(0));
    // The block must be rendered before the screen opens, since the meters read the engine's last
    // output when a frame is drawn.
    Render(512);
    manager->ToggleScreen(ScreenId::Mixer);
    Frames(2);
    const float level = std::fabs(engine.GetTrackChannelBuffer(0)[2 * (kStripMeterPoints - 1)]) * 0.5f * 3.0f * kChannelMeterScale;
    const int h = MeterBarHeight(level, kStripMeterHeight);
    // A bar of some height is needed, or the checks of its top row and of the row above it would
    // say little.
    ASSERT_GT(h, 10);
    // The bottom coordinate 335 is exclusive: a bar of height h covers rows 335 - h to 334.
    EXPECT_TRUE(Lit(14, 334)) << "the bar's bottom row";
    EXPECT_TRUE(Lit(14, 335 - h)) << "its top row";
    EXPECT_FALSE(Lit(14, 335 - h - 1)) << "above the bar";
    // The right bar starts at x 30, so 39 lies within it; strips are 50 pixels apart, which puts
    // strip 1's left bar at 64.
    EXPECT_TRUE(Lit(39, 335 - h)) << "the right bar";
    EXPECT_FALSE(Lit(14 + 50, 334)) << "strip 1 has no instrument";
    EXPECT_TRUE(Lit(414, 334)) << "sub-group 1 at its start level";
    EXPECT_FALSE(Lit(414, 159 - 1)) << "effect slot 0 is empty";
    const LayoutRegion& mode = RegionAt(kMixerLayout, MixerRegion::ModeInstruments);
    EXPECT_TRUE(Lit(mode.x + 1, mode.y + 1)) << "the mode indicator";
    Shot("mixer-meters");
}

TEST_F(MixerMeterScreen, SynthModeMetersTheSynthsAndMovesTheIndicator) {
    Start();
    auto* synth = new MeterSynth(true);
    synth->m_fVolume = 1.0f;
    synth->m_fPan = 0.5f;
    // A constant sound over the span of the strip's points, so the peak is 0.25 whichever of them
    // is read.
    std::fill_n(synth->sound.begin(), 2 * kStripMeterPoints, 0.25f);
    CurrentSong().SetSynth(2, synth);
    Render(512);
    main->mixerShowsSynths = 1;
    manager->ToggleScreen(ScreenId::Mixer);
    Frames(2);
    const int h = MeterBarHeight(0.25f * 0.5f * kSynthMeterScale, kStripMeterHeight);
    ASSERT_GT(h, 10);
    EXPECT_TRUE(Lit(14 + 100, 335 - h)) << "strip 2 shows synth slot 2";
    EXPECT_FALSE(Lit(14 + 100, 335 - h - 1));
    EXPECT_FALSE(Lit(14, 334)) << "no synth in slot 0";
    const LayoutRegion& synths = RegionAt(kMixerLayout, MixerRegion::ModeSynths);
    const LayoutRegion& instruments = RegionAt(kMixerLayout, MixerRegion::ModeInstruments);
    EXPECT_TRUE(Lit(synths.x + 1, synths.y + 1));
    EXPECT_FALSE(Lit(instruments.x + 1, instruments.y + 1));

    manager->ToggleScreen(ScreenId::Mixer);  // closed: the levels stand still
    std::fill(synth->sound.begin(), synth->sound.end(), 0.0f);
    // The silent block is rendered while the screen is closed. If the meters went on running,
    // these three frames would lower the level before it is shown again.
    Render(512);
    Frames(3);
    manager->ToggleScreen(ScreenId::Mixer);
    Frame();
    // One drawn frame means a single factor of 0.95 on the old level.
    const int fallen = MeterBarHeight(0.25f * 0.5f * kSynthMeterScale * 0.95f, kStripMeterHeight);
    // Separates the remembered level from one that was reset on reopening: the fallen bar must be
    // more than twice as high as a bar at the start level.
    ASSERT_GT(fallen, 2 * MeterBarHeight(kMeterStartLevel, kStripMeterHeight));
    EXPECT_TRUE(Lit(14 + 100, 335 - fallen)) << "reopened from the level it last showed, one frame of fall";
    EXPECT_FALSE(Lit(14 + 100, 335 - fallen - 1));
}

}  // namespace
}  // namespace rivtest
