/*
 * Drives the engine's block render directly and checks what reaches the output buses, the effects
 * and the instrument buffers. RenderRig joins an engine, a counting player and a song, and its
 * helpers add instruments, looping notes and recording effects. A test sets up the rig, renders
 * one or more blocks, then reads the buses, which hold only the latest block, or the calls a
 * FakeEffect recorded. Constant signals make an output value equal to signal times gain, so the
 * expected numbers can be worked out by hand. Later tests compare two mixing paths value for value
 * and check where the passes over the channels end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/mixer/SndEngine.h"
#include "engine/model/Song.h"
#include "engine/plugins/Synth.h"
#include "tests/engine/frame/EngineFakes.h"
#include "tests/engine/mixer/MixerTestUtil.h"

using namespace enginefake;

namespace {

constexpr int32_t kRate = 44100;

// Gains of a voice with pan byte q at channel volume v.
float LeftGain(int q, int v) { return float(std::min(255 - q, 128) * v) * 0.003f / 128.0f; }
// The two sides differ slightly at pan 128: left takes 127 and right 128. At volume 128 that gives
// gains of 0.381 and 0.384, so a constant 1000 becomes 381 on the left and 384 on the right.
float RightGain(int q, int v) { return float(std::min(q, 128) * v) * 0.003f / 128.0f; }

class TestSynth : public Synth {
public:
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    bool IsStereoOut() override { return true; }
    int32_t Render(float* buffer, int32_t frames, int32_t) override {
        // Adds to the interleaved buffer instead of overwriting it, so the expected levels count
        // on the buffer starting at zero.
        for (int32_t i = 0; i < 2 * frames; ++i) buffer[i] += value;
        ++renders;
        return 1;
    }
    float value = 0.25f;
    int renders = 0;
};

// An engine with its channels, a song and a counting player; no driver.
struct RenderRig {
    SndEngine engine;
    // Built from the engine, so the engine has to be declared before it.
    FakePlayer player{engine};
    Song song;

    RenderRig() {
        engine.SetSampleRate(kRate);
        engine.CreateTrackChannels(kMaxTrackChannels);
        engine.CreateVirtualChannels(kMaxVirtualChannels);
        engine.ResetAllChannels();
        engine.SetSong(&song);
        engine.SetPlayer(&player);
        // The song borrows the engine's effect slots, so that its effect routes and the engine's
        // processing work on the same effects.
        song.m_pEffectSlots = engine.m_pEffectSlots;
    }
    ~RenderRig() {
        // Members are destroyed in reverse order, the song before the engine. Both links are cut
        // here first, so the engine keeps no pointer to a dead song and the song none to slots it
        // doesn't own.
        engine.SetSong(nullptr);
        song.m_pEffectSlots = nullptr;
    }

    // An instrument in slot i with output bus group.
    Instrument* AddInstrument(int slot, uint8_t group) {
        // Handed to the song with SetInstrument; the rig itself never deletes it.
        auto* inst = new Instrument();
        inst->SetOutputGroup(group);
        song.SetInstrument(uint16_t(slot), inst);
        return inst;
    }
    // A looping sample playing on track channel i at full volume, centre pan.
    void StartLoop(int i, const mixtest::Block& b, uint8_t instrument, uint8_t outputBus, uint32_t note = 60,
                   uint32_t sendMask = 0, const float* sends = nullptr, uint8_t subGroups = 0) {
        // The loop start equals the block's start, so the whole block repeats. The note number is
        // passed twice, as the note itself and as the pitch. Bits of sendMask and subGroups select
        // sends and sub-groups: a subGroups value of 2 means sub-group 1 alone.
        engine.StartNote(i, b.data(), b.end(), b.end(), b.data(), 128, 1, 1, instrument, sendMask, uint8_t(note), 1.0f,
                         1.0f, outputBus, sends, 0, 0.0f, 0.0f, 0, note, 0, 0, subGroups, nullptr);
        engine.UpdateChannel(engine.GetTrackChannel(i));
    }
    FakeEffect* AddEffect(int slot, bool stereoIn, bool stereoOut) {
        auto* fx = new FakeEffect(stereoIn, stereoOut);
        engine.SetEffect(slot, fx);
        fx->SetEnabled(true);
        return fx;
    }
    // Renders frames in blocks of at most 1,024, as the audio tick does.
    void RenderFrames(uint32_t frames, std::vector<float>* bus = nullptr, int b = 0) {
        while (frames > 0) {
            uint32_t n = frames < 1024 ? frames : 1024;
            engine.Render(n);
            // Each render replaces the bus contents, so they are collected block by block. The bus
            // is interleaved, hence 2 x n values for n frames.
            if (bus) bus->insert(bus->end(), engine.GetOutputBus(b), engine.GetOutputBus(b) + 2 * n);
            frames -= n;
        }
    }
    // Compares with exactly zero over both sides; even a tiny remainder counts as sound. The frame
    // count may exceed the last block, to look for stale values behind it.
    bool BusSilent(int b, uint32_t frames) const {
        const float* v = engine.GetOutputBus(b);
        for (uint32_t i = 0; i < 2 * frames; ++i)
            if (v[i] != 0.0f) return false;
        return true;
    }
};

mixtest::Block Constant(float v, uint32_t n = 64) { return mixtest::Block(std::vector<float>(n, v), false); }

// One cycle of a square wave of 64 values.
mixtest::Block SquareCycle() {
    std::vector<float> v(64);
    // Half the cycle is high and half low, so each pass through the loop gives one rising edge,
    // which is what the pitch test counts.
    for (int i = 0; i < 64; ++i) v[size_t(i)] = i < 32 ? 1000.0f : -1000.0f;
    return mixtest::Block(v, false);
}

// Slot 0's effect is called once per piece, which makes its recorded frame counts the piece
// lengths. Starting at 60.7 with 100 frames a tick, the first piece is 100 - 60 = 40 frames; the
// remaining 210 split into 100, 100 and 10, with ticks at 40, 140 and 240 and an end position of
// 10.
TEST(BlockRender, PiecesEndAtTickBoundaries) {
    struct Case {
        float samplesPerTick;
        float tickPos;
        uint32_t frames;
        std::vector<int32_t> pieces;
        std::vector<uint32_t> tickAt;   // frame offsets of the ticks in the block
        float endPos;
    } cases[] = {
        {100.0f, 0.0f, 50, {50}, {}, 50.0f},
        {100.0f, 0.0f, 250, {100, 100, 50}, {100, 200}, 50.0f},
        {100.9f, 0.0f, 250, {100, 100, 50}, {100, 200}, 50.0f},     // the fraction is dropped
        {100.0f, 60.7f, 250, {40, 100, 100, 10}, {40, 140, 240}, 10.0f},
        {100.0f, 0.0f, 200, {100, 100}, {100, 200}, 0.0f},
        {0.0f, 0.0f, 256, {256}, {256}, 0.0f},                     // no tick length: one piece, one tick
        {100.0f, 100.0f, 50, {50}, {0}, 50.0f},                    // a tick already due runs first
        {882.0f, 0.0f, 1024, {882, 142}, {882}, 142.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samplesPerTick << " " << c.tickPos << " " << c.frames);
        RenderRig rig;
        FakeEffect* fx = rig.AddEffect(0, true, true);
        // The tick length is kept both in the engine and in the fake player; the tests set the two
        // to the same value so that ticks don't change it.
        rig.engine.m_fSamplesPerTick = c.samplesPerTick;
        rig.player.samplesPerTick = c.samplesPerTick;
        rig.engine.SetTickPos(c.tickPos);
        std::vector<uint32_t> tickAt;
        rig.player.onTick = [&](int) {
            // The frames the effect has been given so far are the tick's offset in the block,
            // because the pieces before a tick are processed before it fires.
            uint32_t at = 0;
            for (auto& call : fx->calls) at += uint32_t(call.frames);
            tickAt.push_back(at);
        };
        rig.engine.Render(c.frames);
        std::vector<int32_t> pieces;
        for (auto& call : fx->calls) pieces.push_back(call.frames);
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(tickAt, c.tickAt);
        EXPECT_EQ(rig.engine.GetTickPos(), c.endPos);
    }
}

// Ticks fall every 100 frames. The first 250 frames hold ticks 1 and 2 and stop 50 into the next;
// the second render reaches tick 3 and reports the end. The third holds tick 4 and returns false,
// so the report belongs to the block with the ending tick and doesn't stick.
TEST(BlockRender, SongEndIsReported) {
    RenderRig rig;
    rig.engine.m_fSamplesPerTick = 100.0f;
    rig.player.samplesPerTick = 100.0f;
    rig.player.songEndAt = 3;
    EXPECT_FALSE(rig.engine.Render(250));
    EXPECT_TRUE(rig.engine.Render(100));
    EXPECT_FALSE(rig.engine.Render(100));
}

// At 125 BPM a tick is 882 frames and a second holds 50 ticks, the last due exactly at its final
// frame. At 150 it is 735 frames and 60 ticks; at 99 the length 1113.6 is cut to 1113, giving 39
// whole ticks.
TEST(BlockRender, TickLengthFollowsTheTempo) {
    for (float bpm : {125.0f, 150.0f, 99.0f}) {
        SCOPED_TRACE(bpm);
        RenderRig rig;
        const float spt = float(kRate) / (bpm * 0.4f);
        rig.engine.m_fSamplesPerTick = spt;
        rig.player.samplesPerTick = spt;
        rig.RenderFrames(uint32_t(kRate));
        // One second holds rate / trunc(rate / (BPM x 0.4)) whole ticks.
        EXPECT_EQ(rig.player.ticks, int(kRate / uint32_t(spt)));
    }
}

TEST(BlockRender, NoteFrequencyFollowsThePeriod) {
    // frequency = 8363 x 2^((4608 - period) / 768), period = 7680 - note x 64; a 64-value cycle.
    for (uint32_t note : {48u, 60u, 66u}) {
        SCOPED_TRACE(note);
        RenderRig rig;
        rig.AddInstrument(0, 0);
        mixtest::Block b = SquareCycle();
        rig.StartLoop(0, b, 0, 1, note);
        std::vector<float> bus;
        rig.RenderFrames(uint32_t(kRate), &bus, 0);
        int rising = 0;
        // Steps from frame to frame on the left values only; comparing neighbouring array entries
        // would mix the two sides.
        for (size_t i = 1; i < bus.size() / 2; ++i)
            if (bus[2 * (i - 1)] < 0.0f && bus[2 * i] >= 0.0f) ++rising;
        const double period = 7680.0 - double(note) * 64.0;
        const double cycles = 8363.0 * std::pow(2.0, (4608.0 - period) / 768.0) / 64.0;
        EXPECT_NEAR(rising, cycles, 1.0);
    }
}

// The note is started with output bus 4, yet the signal must follow its instrument's group, bus 3.
// With the master volume at 0.5 the expected values are 190.5 on the left and 192 on the right.
TEST(BlockRender, OneChannelReachesOnlyItsInstrumentsBus) {
    RenderRig rig;
    rig.AddInstrument(2, 3);
    mixtest::Block b = Constant(1000.0f);
    rig.StartLoop(0, b, 2, 4);
    rig.player.masterVolume = 0.5f;
    rig.RenderFrames(512);   // past the 128-frame fade-in
    rig.engine.Render(256);
    const float* bus3 = rig.engine.GetOutputBus(3);
    for (int i = 0; i < 256; ++i) {
        ASSERT_FLOAT_EQ(bus3[2 * i], 1000.0f * LeftGain(128, 128) * 0.5f) << i;
        ASSERT_FLOAT_EQ(bus3[2 * i + 1], 1000.0f * RightGain(128, 128) * 0.5f) << i;
    }
    for (int bus = 0; bus < kOutputBuses; ++bus) {
        if (bus == 3) continue;
        EXPECT_TRUE(rig.BusSilent(bus, 256)) << bus;
    }
    EXPECT_TRUE(rig.engine.IsInstrumentUsed(2));
    EXPECT_FALSE(rig.engine.IsInstrumentUsed(0));
    // The track channel buffer holds the block's channel signal.
    EXPECT_FLOAT_EQ(rig.engine.GetTrackChannelBuffer(0)[0], 1000.0f * LeftGain(128, 128));
}

// The channel is given three ways out: its instrument on bus 0, sub-group 0 on bus 1 and a send
// into slot 0. Muting must close all three while the channel's own buffer is still filled.
TEST(BlockRender, InstrumentMutedChannelIsMixedButReachesNothing) {
    RenderRig rig;
    rig.AddInstrument(0, 0);
    FakeEffect* fx = rig.AddEffect(0, true, true);
    SubGroup* sg = rig.song.GetSubGroup(0);
    sg->on = 1;
    sg->flag2 = 1;
    float sends[kNumSends] = {32768.0f};
    mixtest::Block b = Constant(1000.0f);
    rig.StartLoop(0, b, 0, 1, 60, 1, sends, 1);
    rig.engine.GetTrackChannel(0)->m_bInstrumentMuted = 1;
    rig.RenderFrames(512);
    // Frame 300 lies past the 128-frame fade-in, and the 512 frames were rendered as one block, so
    // the buffer still holds it.
    EXPECT_NE(rig.engine.GetTrackChannelBuffer(0)[2 * 300], 0.0f);
    for (int bus = 0; bus < kOutputBuses; ++bus) EXPECT_TRUE(rig.BusSilent(bus, 512)) << bus;
    for (auto& call : fx->calls) EXPECT_EQ(call.mode, 1);   // its send got nothing
}

// First checks a sub-group's bus, set through flag2, and its send, then gives every destination a
// number outside its table. The bus carries 381 x 0.5 = 190.5 on the left, while the send at level
// 32768 passes the full 381.
TEST(BlockRender, SubGroupsSendsAndOutputBusesAreChecked) {
    RenderRig rig;
    mixtest::Block b = Constant(1000.0f);
    SubGroup* sg = rig.song.GetSubGroup(1);
    sg->on = 1;
    sg->volume = 0.5f;
    sg->flag2 = 7;
    sg->sendOn[0] = 1;
    sg->sendTarget[0] = 2;
    sg->sendLevel[0] = 32768.0f;
    FakeEffect* fx = rig.AddEffect(2, true, true);
    rig.StartLoop(0, b, 0, 0, 60, 0, nullptr, 2);   // sub-group 1 only, no instrument bus
    rig.RenderFrames(512);
    // A separate short block after the fade-in, so that its first frame is already at full level.
    rig.engine.Render(64);
    const float* bus7 = rig.engine.GetOutputBus(7);
    EXPECT_FLOAT_EQ(bus7[0], 1000.0f * LeftGain(128, 128) * 0.5f);
    EXPECT_FLOAT_EQ(bus7[1], 1000.0f * RightGain(128, 128) * 0.5f);
    ASSERT_FALSE(fx->calls.empty());
    EXPECT_EQ(fx->calls.back().mode, 0);
    EXPECT_FLOAT_EQ(fx->calls.back().first, 1000.0f * LeftGain(128, 128));   // the sub-group before its volume

    // Bus numbers and route targets outside their tables reach nothing.
    sg->flag2 = 40;
    sg->sendTarget[0] = 200;
    fx->m_nOutputBus = 99;
    fx->tail = 1.0f;   // written from now on: its routes and bus are looked at
    EffectRoute* route = rig.song.GetEffectRoute(2);
    route->on[0] = route->on[1] = 1;
    route->target[0] = 12;
    route->target[1] = -7;
    rig.engine.Render(64);
    rig.engine.Render(64);
    for (int bus = 0; bus < kOutputBuses; ++bus) EXPECT_TRUE(rig.BusSilent(bus, 64)) << bus;
}

TEST(BlockRender, EffectTailAloneFeedsItsBusAndOutputIsClamped) {
    struct Case {
        float tail;
        float out;
    } cases[] = {{1.0f, 16384.0f}, {-0.5f, -8192.0f}, {40000.0f / 16384.0f, 32764.0f}, {-40000.0f / 16384.0f, -32764.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        RenderRig rig;
        FakeEffect* fx = rig.AddEffect(0, true, true);
        fx->m_nOutputBus = 5;
        fx->m_fVolume = 1.0f;
        fx->m_fPan = 0.5f;
        fx->tail = c.tail;
        rig.engine.Render(128);
        const float* bus5 = rig.engine.GetOutputBus(5);
        EXPECT_EQ(bus5[0], c.out);
        // Index 255 is the right value of frame 127, the last one of the block, so both ends and
        // both sides are covered.
        EXPECT_EQ(bus5[255], c.out);
        // Mode 1 is what the effect is called with when nothing was sent to it; mode 0 means it
        // had input.
        EXPECT_EQ(fx->calls[0].mode, 1);
        // The tail ends: the bus is zeroed once and stays silent.
        fx->tail = 0.0f;
        rig.engine.Render(128);
        // Looks at the whole buffer, beyond the 128 frames just rendered, so leftovers behind them
        // would be found too.
        EXPECT_TRUE(rig.BusSilent(5, kRenderMaxFrames));
    }
}

// Both sources lie before slot 5, so their outputs are added up by the time it runs, in a single
// call. Pan 0.5 halves each side: 0.25 x 0.5 + 0.5 x 0.5 = 0.375. A second source overwriting the
// first would leave 0.25.
TEST(BlockRender, TwoSlotsRoutingIntoOneBothReachIt) {
    RenderRig rig;
    FakeEffect* a = rig.AddEffect(0, true, true);
    FakeEffect* b = rig.AddEffect(1, true, true);
    FakeEffect* target = rig.AddEffect(5, true, true);
    a->tail = 0.25f;
    b->tail = 0.5f;
    for (int e : {0, 1}) {
        EffectRoute* r = rig.song.GetEffectRoute(e);
        r->on[0] = 1;
        r->target[0] = 5;
        r->level[0] = 1.0f;
        rig.engine.GetEffect(e)->m_fVolume = 1.0f;
        rig.engine.GetEffect(e)->m_fPan = 0.5f;
        rig.engine.GetEffect(e)->m_bMute = 0;
    }
    rig.engine.Render(64);
    ASSERT_EQ(target->calls.size(), 1u);
    EXPECT_EQ(target->calls[0].mode, 0);
    EXPECT_FLOAT_EQ(target->calls[0].first, 0.25f * 0.5f + 0.5f * 0.5f);

    // A mono-in target gets (left + right) x volume x level x 0.5.
    RenderRig mono;
    FakeEffect* src = mono.AddEffect(0, true, true);
    FakeEffect* dst = mono.AddEffect(3, false, false);
    src->tail = 0.5f;
    src->m_fVolume = 1.0f;
    EffectRoute* r = mono.song.GetEffectRoute(0);
    // Uses route 2 so that more than the first route of a slot is covered. The expected value is
    // (0.5 + 0.5) x 0.5 x 0.5 = 0.25.
    r->on[2] = 1;
    r->target[2] = 3;
    r->level[2] = 0.5f;
    mono.engine.Render(32);
    ASSERT_EQ(dst->calls.size(), 1u);
    EXPECT_FLOAT_EQ(dst->calls[0].first, (0.5f + 0.5f) * 0.5f * 0.5f);
}

// Slots run in rising order, so a route to slot 1 or to slot 2 itself comes too late for this
// block. Bus 4 must hold the plain 16384 of a tail of 1.0, and slot 1 must not be run a second
// time.
TEST(BlockRender, RoutesToItselfOrEarlierSlotsChangeNothing) {
    RenderRig rig;
    FakeEffect* early = rig.AddEffect(1, true, true);
    FakeEffect* fx = rig.AddEffect(2, true, true);
    fx->tail = 1.0f;
    fx->m_nOutputBus = 4;
    fx->m_fVolume = 1.0f;
    EffectRoute* r = rig.song.GetEffectRoute(2);
    for (int k = 0; k < 2; ++k) {
        r->on[k] = 1;
        r->level[k] = 1.0f;
    }
    r->target[0] = 2;
    r->target[1] = 1;
    rig.engine.Render(64);
    EXPECT_EQ(rig.engine.GetOutputBus(4)[0], 16384.0f);
    ASSERT_EQ(early->calls.size(), 1u);   // processed before slot 2 ran, and only once
}

// Slots 8 and 9 process bus 0 itself. The stereo one runs in mode 0 over all 300 frames although
// nothing plays, unlike a send effect without input; the one with mono input is skipped.
TEST(BlockRender, MasterEffectsRunOnBusZeroWhenStereo) {
    RenderRig rig;
    FakeEffect* mono = rig.AddEffect(8, false, true);
    FakeEffect* stereo = rig.AddEffect(9, true, true);
    rig.engine.Render(300);
    EXPECT_TRUE(mono->calls.empty());
    ASSERT_EQ(stereo->calls.size(), 1u);
    EXPECT_EQ(stereo->calls[0].frames, 300);
    EXPECT_EQ(stereo->calls[0].mode, 0);
    EXPECT_TRUE(rig.BusSilent(0, 300));
}

// One synth feeds three destinations at once: bus 2 directly, bus 6 through sub-group 3, and slot
// 1 through a send. Both buses hold 0.25 x 0.5 x 65536 = 8192, while the effect receives 0.125,
// without the factor of 65536.
TEST(BlockRender, SynthsReachTheirBusSubGroupsAndSends) {
    RenderRig rig;
    auto* synth = new TestSynth();
    synth->m_nOutputBus = 2;
    synth->m_fPan = 0.5f;
    synth->m_fVolume = 1.0f;
    synth->m_aSubGroupRoutes[3] = 1;
    synth->m_aSends[1].on = 1;
    synth->m_aSends[1].level = 0.5f;
    rig.song.SetSynth(4, synth);
    SubGroup* sg = rig.song.GetSubGroup(3);
    sg->on = 1;
    sg->volume = 1.0f;
    sg->flag2 = 6;
    FakeEffect* fx = rig.AddEffect(1, true, true);
    rig.engine.Render(100);
    EXPECT_EQ(synth->renders, 1);
    EXPECT_FLOAT_EQ(rig.engine.GetOutputBus(2)[0], 0.25f * 0.5f * 65536.0f);
    EXPECT_FLOAT_EQ(rig.engine.GetOutputBus(6)[1], 0.25f * 0.5f * 65536.0f);
    ASSERT_EQ(fx->calls.size(), 1u);
    EXPECT_FLOAT_EQ(fx->calls[0].first, 0.25f * 0.5f);
    // Muting takes effect in the next block and has to close the direct bus and the sub-group
    // alike.
    synth->m_bMute = 1;
    rig.engine.Render(100);
    EXPECT_TRUE(rig.BusSilent(2, 100));
    EXPECT_TRUE(rig.BusSilent(6, 100));
}

// A low and a high port number are used, so a flush loop that stops early would miss port 200. One
// render flushes each port once.
TEST(BlockRender, MidiFlushCoversEveryPort) {
    RenderRig rig;
    auto* low = new CountingMidiOut();
    auto* high = new CountingMidiOut();
    rig.engine.SetMidiOutPort(3, low);
    rig.engine.SetMidiOutPort(200, high);
    rig.engine.Render(64);
    EXPECT_EQ(low->flushes, 1);
    EXPECT_EQ(high->flushes, 1);
}

// The surplus is dropped, not rendered in further rounds: the pieces together add up to
// kRenderMaxFrames, whatever was asked for.
TEST(BlockRender, OversizedBlockIsHeldToTheBuffers) {
    RenderRig rig;
    FakeEffect* fx = rig.AddEffect(0, true, true);
    rig.engine.Render(100000);
    int32_t total = 0;
    for (auto& call : fx->calls) total += call.frames;
    EXPECT_EQ(total, int32_t(kRenderMaxFrames));
}

}  // namespace

// While nothing reads the channel buffers, channels whose only destination is
// their instrument are mixed straight into its buffer; every bus and every
// instrument buffer must hold what mixing through the channel buffers gives.
TEST(BlockRender, ChannelsStraightIntoTheirInstrumentsSoundTheSame) {
    // Three unlike, irregular signals, so that a voice that is shifted, swapped or sent to the
    // wrong place changes the sums instead of cancelling out.
    std::vector<float> ramp(3000), stereo(2 * 1500), shortOne(300);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = 9000.0f * std::sin(0.031f * float(i)) + float(i % 13);
    for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = 7000.0f * std::cos(0.017f * float(i)) - float(i % 7);
    for (size_t i = 0; i < shortOne.size(); ++i) shortOne[i] = float(int(i * 37 % 2000) - 1000);
    const mixtest::Block loop(ramp, false), pair(stereo, true), once(shortOne, false);
    float sends[kNumSends] = {16000.0f};

    // Builds the same situation in both rigs. They differ only in SetChannelBuffersRead, so any
    // difference in the output comes from the mixing path.
    auto scene = [&](RenderRig& rig) {
        rig.engine.SetInterpolation(kInterpCubic);
        rig.player.samplesPerTick = 700.0f;
        rig.engine.m_fSamplesPerTick = 700.0f;
        rig.AddInstrument(1, 0);
        rig.AddInstrument(2, 0);
        rig.AddInstrument(3, 5);
        rig.AddEffect(0, true, true);
        SndEngine& e = rig.engine;
        // Copies of what the tick callback needs: it runs after this function returns.
        auto note = [&e, &sends](int i, const mixtest::Block& b, uint8_t loopMode, uint8_t inst, uint32_t pitch,
                                 uint32_t sendMask = 0, uint8_t filterOn = 0, int32_t nna = 0) {
            // The loop starts at frame 100 in either case: 200 values into an interleaved stereo
            // block, 100 into a mono one.
            e.StartNote(i, b.data(), b.end(), b.end(), b.data() + (b.stereo ? 200 : 100), 110, loopMode,
                        b.stereo ? 2 : 1, inst, sendMask, 60, 0.9f, 0.7f, 1, sends, filterOn, 2500.0f, 0.6f,
                        kFilterLpf, pitch, 3, nna, 0, nullptr);
            // Spreads the channels over the pan range; the highest, channel 6, gets 240, which
            // still fits the byte.
            e.SetTrackVoicePan(i, uint8_t(40 * i), 0);
            e.UpdateChannel(e.GetTrackChannel(i));
        };
        note(0, loop, 1, 1, 60, 0, 0, 1);   // straight in; handed to a virtual channel later
        note(1, once, 0, 1, 67);            // ends within a piece, fades out
        note(2, pair, 2, 2, 55);            // stereo ping-pong
        note(3, loop, 1, 2, 48, 0, 1);      // filtered: through its channel buffer, into the same instrument
        note(4, loop, 1, 3, 62);
        e.StartVoice(4, pair.data(), pair.end(), pair.end(), pair.data(), 1, 2, 50, 0);   // two voices
        note(5, loop, 1, 1, 64);
        // 120 frames is well inside the first 700-frame tick, so the start falls within a piece
        // and not on its edge.
        e.SetStartDelay(5, 120);            // starts within a piece
        note(6, once, 1, 2, 58, 1);         // feeds the effect's send
        rig.player.onTick = [&e, note, &once](int tick) {
            if (tick == 2) e.CutChannel(e.GetTrackChannel(2));
            if (tick == 3) {
                // Has to come before the new note on the same channel, which would otherwise
                // replace the old one before it was handed over.
                e.NewNoteAction(0);         // the old note fades on a virtual channel
                note(0, once, 0, 2, 72, 0, 0, 1);
            }
            if (tick == 5) e.GetTrackChannel(4)->m_bInstrumentMuted = 1;
        };
    };

    RenderRig through, straight;
    scene(through);
    scene(straight);
    straight.engine.SetChannelBuffersRead(false);
    for (int block = 0; block < 12; ++block) {
        // Blocks of 1024, 1024 and 333 frames don't line up with the 700-frame ticks, so the
        // pieces are cut at changing places. The twelve blocks come to 9524 frames, or 13 ticks.
        const uint32_t frames = block % 3 == 2 ? 333 : 1024;
        through.engine.Render(frames);
        straight.engine.Render(frames);
        for (int b = 0; b < kOutputBuses; ++b)
            for (uint32_t i = 0; i < 2 * frames; ++i)
                ASSERT_EQ(through.engine.GetOutputBus(b)[i], straight.engine.GetOutputBus(b)[i])
                    << "block " << block << ", bus " << b << ", value " << i;
        // Slot 0 has no instrument. Only slots used in this block are compared, so the others are
        // skipped before their buffers are touched; both rigs must agree on which ones those are.
        for (int slot = 0; slot < 4; ++slot) {
            ASSERT_EQ(through.engine.IsInstrumentUsed(slot), straight.engine.IsInstrumentUsed(slot)) << slot;
            if (!through.engine.IsInstrumentUsed(slot)) continue;
            const float* a = through.song.GetInstrument(slot)->m_mixBuffer;
            const float* b = straight.song.GetInstrument(slot)->m_mixBuffer;
            for (uint32_t i = 0; i < 2 * frames; ++i)
                ASSERT_EQ(a[i], b[i]) << "block " << block << ", instrument " << slot << ", value " << i;
        }
    }
    // Two silent rigs would also agree, so this makes sure there was something to compare. The
    // last block is one of 333 frames.
    EXPECT_FALSE(straight.BusSilent(0, 333));
    // The last scheduled change comes at tick 5; more ticks than that show that all of them took
    // place.
    EXPECT_GT(through.player.ticks, 5);
}

// Passes over the channels stop after the last one that is not idle; a
// channel woken in any slot past that, by any of the ways there are, is still
// rendered or updated.
TEST(BlockRender, ChannelsWokenPastTheLastBusyOneAreSeen) {
    mixtest::Block b = Constant(1000.0f, 4096);
    // Each case wakes one slot beyond the scan end and names what proves that it was visited.
    // Notes are heard within 100 frames, half a tick; volume, pan and reset are given 400 frames,
    // two ticks, to reach the channel.
    struct Case {
        const char* what;
        std::function<void(RenderRig&)> wake;
        uint32_t frames;                          // rendered before the check (200 a tick)
        std::function<bool(RenderRig&)> seen;
    } cases[] = {
        {"a note on a high track",
         [&](RenderRig& r) { r.StartLoop(40, b, 1, 1); }, 100,
         [](RenderRig& r) { return !r.BusSilent(0, 100); }},
        {"the volume of an idle virtual channel",
         [](RenderRig& r) { r.engine.SetMixChannelVolume(r.engine.GetVirtualChannel(50), 77); }, 400,
         [](RenderRig& r) { return r.engine.GetVirtualChannel(50)->m_fVolume == 77.0f; }},
        {"the pan of an idle track",
         [](RenderRig& r) { r.engine.SetVoicePan(r.engine.GetTrackChannel(60), 9, 0); }, 400,
         [](RenderRig& r) { return r.engine.GetTrackChannel(60)->m_voices[0].m_nPan == 9; }},
        {"a reset of a high virtual slot",
         [](RenderRig& r) {
             // 33 serves as a marker to look for in m_fVolume afterwards.
             r.engine.GetVirtualChannel(63)->m_fTargetVolume = 33.0f;
             r.engine.ResetVirtualChannel(63);
         },
         400, [](RenderRig& r) { return r.engine.GetVirtualChannel(63)->m_fVolume == 33.0f; }},
        {"a note handed to a high virtual slot",
         [&](RenderRig& r) {
             r.StartLoop(45, b, 1, 1);
             r.RenderFrames(300);          // past its fade-in
             r.engine.NewNoteAction(45);   // action 0: virtual slot 45 takes it, fading
         },
         100, [](RenderRig& r) { return !r.BusSilent(0, 100); }},
    };
    for (const Case& c : cases) {
        RenderRig rig;
        rig.AddInstrument(1, 0);
        rig.player.samplesPerTick = 200.0f;
        rig.engine.m_fSamplesPerTick = 200.0f;
        rig.RenderFrames(1000);   // every channel idle: the passes end at 0
        // Without this the woken slot might still lie inside the scanned range, and the case would
        // prove nothing.
        ASSERT_EQ(rig.engine.GetTrackScanEnd(), 0) << c.what;
        ASSERT_EQ(rig.engine.GetVirtualScanEnd(), 0) << c.what;
        c.wake(rig);
        rig.RenderFrames(c.frames);
        EXPECT_TRUE(c.seen(rig)) << c.what;
    }
}

// Channels deleted (the engine shut down, a new driver not opened) leave no
// pass with a channel to look at: a render then sounds nothing.
TEST(BlockRender, DeletedChannelsLeaveNothingToScan) {
    mixtest::Block b = Constant(1000.0f, 4096);
    RenderRig rig;
    rig.AddInstrument(1, 0);
    rig.player.samplesPerTick = 200.0f;
    rig.engine.m_fSamplesPerTick = 200.0f;
    // Track 5 keeps playing while 9 is moved away below, so after the tick the track scan must
    // have shrunk to 6, one past the last busy channel.
    rig.StartLoop(5, b, 1, 1);
    rig.StartLoop(9, b, 1, 1);
    rig.engine.MoveToVirtualChannel(9);   // fading out there for 256 frames
    // 200 frames end before the 256-frame fade does, so the virtual channel is still busy when its
    // scan end is checked.
    rig.RenderFrames(200);                 // to the first tick
    ASSERT_EQ(rig.engine.GetTrackScanEnd(), 6);
    ASSERT_GT(rig.engine.GetVirtualScanEnd(), 0);
    // Both scan ends were above zero just before. They must drop to 0 along with the channels, or
    // the next pass would look at channels that no longer exist.
    rig.engine.DeleteAllChannels();
    EXPECT_EQ(rig.engine.GetTrackScanEnd(), 0);
    EXPECT_EQ(rig.engine.GetVirtualScanEnd(), 0);
    // 1000 frames contain five ticks, so the passes made while rendering and those made on a tick
    // both run without channels.
    rig.RenderFrames(1000);
    EXPECT_TRUE(rig.BusSilent(0, 1000));
}
