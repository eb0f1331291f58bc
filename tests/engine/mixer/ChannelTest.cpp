/*
 * Drives SndEngine and its channels directly: a test starts a note on a block of samples, changes
 * settings through the engine, then reads the channel and voice fields. StartNote fills voice 0
 * and StartVoice adds a further voice on the same channel, so many checks look at both to see that
 * a channel setting reaches each of them. Voices hold raw pointers into the sample block, which
 * must stay alive while they are used. Volume, pan and filter settings take effect in two steps, a
 * setter followed by UpdateChannel. The later tests put a logging effect and an in-memory driver
 * behind the engine to check ownership, call order and unit conversions.
 */
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "MixerTestUtil.h"
#include "engine/mixer/MixPitch.h"
#include "engine/mixer/SndEngine.h"
#include "engine/drivers/OutputDriver.h"
#include "engine/plugins/MultiFx.h"

using mixtest::Block;

namespace {

// Creates the track and virtual channels up front, so a test can start notes at once.
struct Engine {
    SndEngine e;
    Engine() {
        e.CreateTrackChannels(kMaxTrackChannels);
        e.CreateVirtualChannels(kMaxVirtualChannels);
    }
    MixChannel* ch(int i = 0) { return e.GetTrackChannel(i); }
    // Starts voice 0 at volume 100. The defaults give a one-shot sample whose note equals its key,
    // so the note offset is 0 and the linear period is 7680 - 48 * 64 = 4608.
    void Start(int i, const Block& b, uint8_t loopMode = 0, uint32_t ls = 0, uint32_t le = 0, uint32_t note = 48,
               int8_t fineTune = 0, uint8_t key = 48) {
        // StartNote takes the loop end before the loop start, the reverse of this helper's own
        // parameters. Swapping the two pointers would still compile.
        float sends[8] = {};
        e.StartNote(i, b.data(), b.end(), b.at(le), b.at(ls), 100, loopMode, b.stereo ? 2 : 1, 3, 0, key, 1.0f, 1.0f,
                    0, sends, 0, 0.0f, 0.95f, 0, note, fineTune, 0, 0, nullptr);
    }
};

}  // namespace

TEST(MixChannel, FreshAndResetState) {
    MixChannel c;
    EXPECT_EQ(c.m_nVoices, 1);
    EXPECT_EQ(c.m_bSounding, 0);
    EXPECT_EQ(c.m_fVolume, 128.0f);
    EXPECT_EQ(c.m_fCutoff, 0.0f);
    EXPECT_EQ(c.m_fResonance, 0.95f);
    EXPECT_EQ(c.m_fOutGainL, 1.0f);
    EXPECT_EQ(c.m_nOutputBus, 0);
    EXPECT_EQ(c.m_pFilterL, c.m_filtersL[0]);
    EXPECT_EQ(c.m_pFilterR, c.m_filtersR[0]);
    // Each side needs its own filter objects, because a filter carries state from sample to sample
    // and the two sides hold different signals.
    EXPECT_NE(c.m_filtersL[0], c.m_filtersR[0]);
    for (uint8_t m : c.m_controllerMap) EXPECT_EQ(m, 0xFF);
    // Full scale for the fade. At 8190 a tick, eight steps leave 65536 - 65520 = 16 and the ninth
    // gives -8174, which is the value the sign check below is about.
    EXPECT_EQ(c.m_nFade, 65536);
    // The fade-out steps the fade down by up to 8190 a tick: it must be able to
    // go below zero (and end the note) instead of wrapping to full scale.
    static_assert(std::is_signed_v<decltype(c.m_nFade)>, "the channel fade is signed");
    EXPECT_EQ(c.m_nNoteVolume, 128);
    EXPECT_EQ(c.m_nEnvelopeVolume, 64);
    const MixVoice& v = c.m_voices[2];
    EXPECT_EQ(v.m_pPos, nullptr);
    EXPECT_EQ(v.m_nStep, 0x10000u);
    EXPECT_EQ(v.m_fGainL, 128.0f);
    EXPECT_EQ(v.m_nPan, 128);

    Engine en;
    Block b(std::vector<float>(100, 1.0f), false);
    en.Start(4, b, 1, 10, 90);
    // A second, looping voice gives the reset more than voice 0 to clear.
    en.e.StartVoice(4, b.data(), b.end(), b.at(90), b.at(10), 1, 1, 50, 0);
    MixChannel* ch = en.ch(4);
    // From here the channel is put out of its start state field by field, since a reset that
    // skipped one of these would otherwise go unnoticed.
    ch->SelectFilter(kFilterNotch);
    ch->m_eq[1].m_bOn = 1;
    ch->m_controllerMap[3] = 7;
    ch->m_nNewNoteAction = 1;
    en.e.ResetTrackChannel(4);
    EXPECT_EQ(ch->m_nVoices, 1);
    EXPECT_EQ(ch->m_bSounding, 0);
    EXPECT_EQ(ch->m_nInstrument, 0xFF);
    EXPECT_EQ(ch->m_nLastInstrument, 0xFF);
    EXPECT_EQ(ch->m_bNoteActive, 0);
    EXPECT_EQ(ch->m_pFilterL, ch->m_filtersL[0]);
    EXPECT_EQ(ch->m_eq[1].m_bOn, 0);
    EXPECT_EQ(ch->m_controllerMap[3], 0xFF);
    EXPECT_EQ(ch->m_nNewNoteAction, 0);
    for (const MixVoice& voice : ch->m_voices) {
        EXPECT_EQ(voice.m_pPos, nullptr);
        EXPECT_EQ(voice.m_pLoopEnd, nullptr);
        EXPECT_EQ(voice.m_nLoopMode, 0);
        EXPECT_EQ(voice.m_nRampFrames, 0);
    }
    // A reset channel cannot be resumed: there is nothing to play.
    en.e.SetChannelSounding(4, true);
    EXPECT_EQ(ch->m_bSounding, 0);
}

// On the linear scale a semitone is 64 units and larger periods mean lower notes: note = (7680 -
// period) / 64, with the period held within 0 to 7680.
TEST(MixChannel, PeriodsClampAndDeriveNoteAndFineTune) {
    Engine en;
    Block b(std::vector<float>(64, 0.0f), false);
    en.Start(0, b);
    // The second voice starts on note 60, so the two voices differ until SetChannelPeriod gives
    // both the same period.
    en.e.StartVoice(0, b.data(), b.end(), b.end(), b.data(), 0, 1, 60, 0);
    struct Case {
        float period;
        double kept;
        uint32_t frequency;
        int32_t note, fineTune;
    };
    // Fine tune is twice the remainder below a semitone. For 4545: 7680 - 4545 = 3135 = 48 * 64 +
    // 63, so note 48 and fine tune 126. For 4600.5 the remainder is 7.5, which gives 15. Period 0
    // lies six octaves above 4608, so its frequency is 8363 * 64 = 535232.
    const Case cases[] = {
        {9000.0f, 7680.0, 522, 0, 0},       // above 7680: 8363 x 2^-4
        {-50.0f, 0.0, 535232, 120, 0},
        {4608.0f, 4608.0, 8363, 48, 0},
        {4545.0f, 4545.0, 8852, 48, 126},
        {4600.5f, 4600.5, PeriodToFrequency(4600.5), 48, 15},
    };
    for (const Case& c : cases) {
        en.e.SetChannelPeriod(0, c.period);
        for (int k = 0; k < 2; ++k) {
            const MixVoice& v = en.ch()->m_voices[k];
            EXPECT_EQ(v.m_fPeriod, c.kept) << c.period;
            EXPECT_EQ(v.m_nFrequency, c.frequency) << c.period;
            EXPECT_EQ(v.m_nStep, FrequencyToStep(c.frequency, 44100)) << c.period;
            EXPECT_EQ(v.m_nNote, c.note) << c.period;
            EXPECT_EQ(v.m_nFineTune, c.fineTune) << c.period;
        }
    }
    en.e.SetChannelPeriod(0, 4608.0f);
    en.e.AddChannelPeriod(0, 64.0f);  // a semitone down
    EXPECT_EQ(en.ch()->m_voices[0].m_fPeriod, 4672.0);
    // Changes are relative and add up: 4608 + 64 - 128 = 4544, and voice 1 moves together with
    // voice 0.
    en.e.SubChannelPeriod(0, 128.0f);
    EXPECT_EQ(en.ch()->m_voices[1].m_fPeriod, 4544.0);
    EXPECT_EQ(en.e.GetChannelPeriod(0, false), 4544.0);
    // Setting a note replaces the period outright: 7680 - 60 * 64 = 3840, whatever was added or
    // subtracted before.
    en.e.SetChannelNote(0, 60);
    EXPECT_EQ(en.ch()->m_voices[1].m_fPeriod, 3840.0);
    EXPECT_EQ(en.e.GetChannelNote(0), 60);
}

TEST(MixChannel, NotePeriodsWithOffsetAndFineTune) {
    Engine en;
    Block b(std::vector<float>(64, 0.0f), false);
    en.Start(0, b, 0, 0, 0, 50, -9, 48);  // voice note 50 for key 48: offset 2
    // The offset is the voice's note minus the key, 50 - 48. It is added to later keys, so key 48
    // is looked up as note 50 again.
    EXPECT_EQ(en.ch()->m_nNoteOffset, 2);
    EXPECT_EQ(en.e.GetChannelKey(0), 48);
    // h = -9 / 2 = -4 (toward zero)
    EXPECT_EQ(en.e.GetNotePeriod(0, 48, false), 7680.0 - 50 * 64 + 4);
    // The period for a key uses the halved fine tune, -4, while the channel's own Amiga period
    // further down uses the full -9. The two are not interchangeable.
    EXPECT_EQ(en.e.GetNotePeriod(0, 48, true), double(AmigaPeriod(50, -4)));
    en.ch()->m_nNoteOffset = -60;
    // Key 10 with offset -60 gives -50, which is raised to 0 before the period is worked out. The
    // fine tune is still applied afterwards, so the result, 7684, lies above the 7680 limit that
    // SetChannelPeriod keeps.
    EXPECT_EQ(en.e.GetNotePeriod(0, 10, false), 7680.0 + 4);  // negative note taken as 0
    EXPECT_EQ(en.e.GetChannelPeriod(0, true), double(AmigaPeriod(50, -9)));
    // Out-of-range channels answer without touching anything.
    EXPECT_EQ(en.e.GetNotePeriod(64, 10, false), 0.0);
    en.e.SetChannelPeriod(-1, 100.0f);
}

TEST(MixChannel, GainsAndRamps) {
    Engine en;
    Block b(std::vector<float>(64, 0.0f), false);
    en.Start(0, b);
    MixChannel* ch = en.ch();
    MixVoice& v = ch->m_voices[0];
    // A new note starts silent with its volume held as a target, and the gains climb over 128
    // frames instead of jumping.
    EXPECT_EQ(ch->m_fVolume, 0.0f);
    EXPECT_EQ(ch->m_fTargetVolume, 100.0f);
    EXPECT_EQ(v.m_nRampFrames, 128);
    en.e.UpdateChannel(ch);
    EXPECT_EQ(v.m_fGainL, 0.0f);
    // The ramp is an increment, the distance from gain 0 to the target divided by the 128 ramp
    // frames.
    EXPECT_EQ(v.m_fRampL, PanGainLeft(128, 100) / 128.0f);
    EXPECT_EQ(v.m_fRampR, PanGainRight(128, 100) / 128.0f);
    // The channel volume takes its target value during the update, although the voice gain is
    // still 0 and has the whole ramp ahead.
    EXPECT_EQ(ch->m_fVolume, 100.0f);
    EXPECT_EQ(en.e.GetChannelVolume(0), 100);

    // A pan change: the next update snaps to the settings in force and ramps to the target.
    en.e.SetTrackVoicePan(0, 0, 0);
    en.e.UpdateChannel(ch);
    // Nothing has been mixed since the first update, so the gain was still 0. It reaches the full
    // value for pan 128 by the snap alone, which makes the new ramp start from the old pan and not
    // from silence.
    EXPECT_EQ(v.m_fGainL, PanGainLeft(128, 100));
    EXPECT_EQ(v.m_nPan, 0);
    EXPECT_EQ(v.m_fRampL, (PanGainLeft(0, 100) - PanGainLeft(128, 100)) / 128.0f);
    EXPECT_EQ(v.m_fRampR, (PanGainRight(0, 100) - PanGainRight(128, 100)) / 128.0f);

    // Fading voices keep their gains.
    en.e.CutChannel(ch);
    // The gain at the moment of the cut is kept, because neither the new volume nor the snap may
    // alter a voice that is already fading.
    float g = v.m_fGainL;
    en.e.SetMixChannelVolume(ch, 10);
    en.e.SnapChannelGains(ch);
    EXPECT_EQ(v.m_fGainL, g);
    // The fade step is the gain times -1/256, so 256 such steps bring the voice to zero however
    // loud it was.
    EXPECT_EQ(v.m_fFadeL, g * -0.00390625f);
}

TEST(MixChannel, FilterParametersReachBothSidesOnUpdate) {
    Engine en;
    Block b(std::vector<float>(64, 0.0f), false);
    float sends[8] = {};
    en.e.StartNote(0, b.data(), b.end(), b.end(), b.data(), 100, 0, 1, 0, 0, 48, 1, 1, 0, sends, 1, 800.0f, 0.7f,
                   kFilterNotch, 48, 0, 0, 0, nullptr);
    MixChannel* ch = en.ch();
    EXPECT_EQ(ch->m_pFilterL, ch->m_filtersL[kFilterNotch]);
    // The setters are followed by UpdateChannel before the filters are read, and the values 800
    // and 0.7 given at the start must be gone by then.
    en.e.SetChannelCutoff(0, 1200.0f);
    en.e.SetChannelResonance(0, 0.5f);
    en.e.UpdateChannel(ch);
    for (ChannelFilter* f : {ch->m_pFilterL, ch->m_pFilterR}) {
        // The cast is unchecked and holds only because the note was started with kFilterNotch, as
        // the pointer check above confirms for the left side.
        auto* n = static_cast<NotchFilter*>(f);
        EXPECT_EQ(n->m_fFrequency, 1200.0f);
        EXPECT_EQ(n->m_fAmount, 0.5f);
    }
    // An unknown kind from a caller falls back to no filter.
    en.e.StartNote(1, b.data(), b.end(), b.end(), b.data(), 100, 0, 1, 0, 0, 48, 1, 1, 0, sends, 1, 800.0f, 0.7f,
                   99, 48, 0, 0, 0, nullptr);
    EXPECT_EQ(en.ch(1)->m_pFilterL, en.ch(1)->m_filtersL[0]);
}

TEST(MixChannel, SampleOffset) {
    Engine en;
    Block mono(std::vector<float>(100, 0.0f), false);
    // 200 values are 100 stereo frames, so both blocks are equally long in frames and one offset
    // can be compared across the two voices.
    Block stereo(std::vector<float>(200, 0.0f), true);
    en.Start(0, mono);
    en.e.StartVoice(0, stereo.data(), stereo.end(), stereo.end(), stereo.data(), 0, 2, 48, 0);
    en.e.SetSampleOffset(0, 30);
    EXPECT_EQ(en.ch()->m_voices[0].m_pPos, mono.at(30));
    EXPECT_EQ(en.ch()->m_voices[1].m_pPos, stereo.at(60));  // the same number of frames
    en.e.SetSampleOffset(0, 100);                           // past the end of both: unchanged
    EXPECT_EQ(en.ch()->m_voices[0].m_pPos, mono.at(30));
    EXPECT_EQ(en.ch()->m_voices[1].m_pPos, stereo.at(60));
    // Doubling this offset for stereo needs 33 bits. In 32 bits it would wrap, so the length check
    // has to work without that product.
    en.e.SetSampleOffset(0, 0xFFFFFFFFu);
    EXPECT_EQ(en.ch()->m_voices[1].m_pPos, stereo.at(60));

    en.Start(1, mono, 1, 20, 50);
    en.e.SetSampleOffset(1, 60);
    // An offset beyond the loop goes to the loop start and is not folded back by the distance
    // overshot: 60 in the loop 20 to 50 gives 20, not 30.
    EXPECT_EQ(en.ch(1)->m_voices[0].m_pPos, mono.at(20));
    en.Start(2, mono, 2, 20, 50);
    en.e.SetSampleOffset(2, 60);
    // In a ping-pong loop the same offset lands on the loop end and turns the voice round, so it
    // plays back towards 20.
    EXPECT_EQ(en.ch(2)->m_voices[0].m_pPos, mono.at(50));
    EXPECT_EQ(en.ch(2)->m_voices[0].m_bBackwards, 1);
    en.e.SetSampleOffset(2, 40);
    EXPECT_EQ(en.ch(2)->m_voices[0].m_pPos, mono.at(40));
}

// A paused voice may have been left on or past a boundary. Resuming must first put it on a
// playable sample, or leave the channel silent if there is none.
TEST(MixChannel, ResumeSoundingByVoiceZero) {
    Block b(std::vector<float>(100, 0.0f), false);
    struct Case {
        uint8_t loop;
        uint32_t pos;
        uint8_t backwards;
        uint8_t sounds;
        uint32_t newPos;
        uint8_t newBackwards;
    };
    // Without a loop, frame 99 is the last playable one and 100 is the end, so the channel stays
    // off. A forward loop sends 50 back to 20. A ping-pong loop sends 55 to 49, the last frame
    // inside the loop, now backwards, and a backwards voice at 20 turns forwards. Positions inside
    // the loop keep their place and direction.
    const Case cases[] = {
        {0, 99, 0, 1, 99, 0}, {0, 100, 0, 0, 100, 0},
        {1, 50, 0, 1, 20, 0}, {1, 30, 0, 1, 30, 0},
        {2, 55, 0, 1, 49, 1}, {2, 20, 1, 1, 20, 0}, {2, 30, 1, 1, 30, 1},
    };
    for (const Case& c : cases) {
        // A new engine for each case keeps the position and direction left by one case out of the
        // next.
        Engine en;
        en.Start(0, b, c.loop, 20, 50);
        MixVoice& v = en.ch()->m_voices[0];
        v.m_pPos = b.at(c.pos);
        v.m_bBackwards = c.backwards;
        en.e.SetChannelSounding(0, false);
        EXPECT_EQ(en.e.IsChannelSounding(0), 0);
        en.e.SetChannelSounding(0, true);
        EXPECT_EQ(en.e.IsChannelSounding(0), c.sounds) << int(c.loop) << " " << c.pos;
        EXPECT_EQ(v.m_pPos, b.at(c.newPos)) << int(c.loop) << " " << c.pos;
        EXPECT_EQ(v.m_bBackwards, c.newBackwards) << int(c.loop) << " " << c.pos;
    }
}

TEST(MixChannel, StartDelayIsAFractionOfARow) {
    Engine en;
    Block b(std::vector<float>(100, 0.0f), false);
    en.e.m_fSamplesPerTick = 882.0f;
    en.e.NotifyEffectsTiming(125, 6);
    en.e.SetStartDelay(0, 128);  // not sounding: nothing
    EXPECT_EQ(en.ch()->m_voices[0].m_nStartDelay, 0u);
    en.Start(0, b);
    en.e.SetStartDelay(0, 128);
    // The delay is in 255ths of a row of 6 ticks. The exact result, 2656.38, is cut to whole
    // samples.
    EXPECT_EQ(en.ch()->m_voices[0].m_nStartDelay, 2656u);  // 6 x 128 x 882 / 255
    en.e.SetStartDelay(0, 255);
    EXPECT_EQ(en.ch()->m_voices[0].m_nStartDelay, 5292u);  // a whole row
}

TEST(MixChannel, SmallQueries) {
    Engine en;
    en.e.SetChannelMuted(3, 1);
    EXPECT_EQ(en.e.IsChannelMuted(3), 1);
    EXPECT_EQ(en.e.IsChannelNoteActive(3), 0);
    // A channel that has never played answers 0 here, while ResetTrackChannel leaves the
    // instrument at 0xFF.
    EXPECT_EQ(en.e.GetChannelInstrument(3), 0);
    en.e.SetInterpolation(kInterpCubic);
    EXPECT_EQ(en.e.GetInterpolation(), kInterpCubic);
    // Indexes outside the channel arrays give null, so a caller must test the pointer before using
    // it.
    EXPECT_EQ(en.e.GetTrackChannel(64), nullptr);
    EXPECT_EQ(en.e.GetVirtualChannel(-1), nullptr);
    EXPECT_EQ(en.e.IsChannelSounding(200), 0);
}

namespace {

// Writes each life-cycle call to a shared log, so a test can check the order of calls as well as
// the final state. A nonzero initResult makes Init refuse. The log is borrowed and must outlive
// the effect, whose destructor still writes to it.
class FakeFx : public MultiFx {
public:
    FakeFx(int initResult, std::vector<std::string>* log, const char* name)
        : m_init(initResult), m_log(log), m_name(name) {}
    ~FakeFx() override { m_log->push_back(std::string("delete ") + m_name); }
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t rate) override {
        m_log->push_back(std::string("init ") + m_name + " " + std::to_string(rate));
        return m_init;
    }
    int32_t Unload() override {
        m_log->push_back(std::string("unload ") + m_name);
        return 0;
    }
    const char* GetPath() override { return m_name; }
    void TimingChanged() override { m_log->push_back(std::string("timing ") + m_name); }

private:
    int m_init;
    std::vector<std::string>* m_log;
    const char* m_name;
};

}  // namespace

TEST(SndEngineEffects, SetEffectInitialisesReplacesAndEmpties) {
    // Declared outside the inner block because the engine deletes its last effect when that block
    // ends, and the log must still exist then.
    std::vector<std::string> log;
    {
        SndEngine e;
        e.SetSampleRate(48000);
        auto* a = new FakeFx(0, &log, "a");
        e.SetEffect(3, a);
        EXPECT_EQ(e.GetEffect(3), a);
        // Switched on only for the first effect, so that the replacement can be seen to take over
        // the setting.
        a->SetEnabled(true);
        // A refused object is deleted; the slot keeps its effect.
        e.SetEffect(3, new FakeFx(1, &log, "bad"));
        EXPECT_EQ(e.GetEffect(3), a);
        auto* b = new FakeFx(0, &log, "b");
        // The engine owns its effects: this call deletes a, and the pointer must not be followed
        // afterwards.
        e.SetEffect(3, b);
        EXPECT_EQ(e.GetEffect(3), b);
        EXPECT_EQ(b->m_bEnabled, 1);  // inherited
        e.NotifyEffectsTiming(140, 4);
        EXPECT_EQ(e.m_nSongTempo, 4);
        e.SetEffect(3, nullptr);  // null is safe: the slot empties
        EXPECT_EQ(e.GetEffect(3), nullptr);
        e.SetEffect(3, nullptr);
        e.SetEffect(10, nullptr);
        // Null is reported with the same nonzero result that a refusing effect gives.
        EXPECT_EQ(e.InitEffect(nullptr), 1);
        e.SetEffect(9, new FakeFx(0, &log, "c"));  // released with the engine
    }
    // The new effect is initialised before the old one is unloaded, which is what lets a refusal
    // leave the slot as it was. The refused object is deleted without an unload, since its Init
    // never succeeded.
    const std::vector<std::string> expect = {"init a 48000", "init bad 48000", "delete bad", "init b 48000",
                                             "unload a", "delete a", "timing b", "unload b", "delete b",
                                             "init c 48000", "unload c", "delete c"};
    EXPECT_EQ(log, expect);
}

namespace {

// Keeps latency and volume in plain fields and lets the test set the host position, so the
// engine's conversions can be checked without a sound device.
class FakeDriver : public OutputDriver {
public:
    AudioTimer* GetTimer() override { return nullptr; }
    double GetHostPpqPos() override { return ppq; }
    bool HasNewTimeInfo() override { return fresh; }
    bool IsHostSynced() override { return true; }
    const char* GetName() override { return "fake"; }
    void SetLatency(uint32_t b) override { bytes = b; }
    uint32_t GetLatency() override { return bytes; }
    float GetVolume() override { return volume; }
    void SetVolume(float v) override { volume = v; }

    double ppq = 0.0;
    bool fresh = false;
    uint32_t bytes = 0;
    float volume = 1.0f;
};

}  // namespace

TEST(SndEngineServices, ForwardToTheDriver) {
    SndEngine e;
    // The -1 values show that tick is written even when the call fails: without a driver it must
    // come back as 0.
    int32_t tick = -1, row = -1;
    float frac = -1.0f;
    EXPECT_FALSE(e.GetHostPosition(&tick, &frac, &row));  // no driver
    EXPECT_EQ(tick, 0);
    EXPECT_EQ(e.GetTimer(), nullptr);
    EXPECT_FALSE(e.IsHostSynced());
    EXPECT_STREQ(e.GetDriverName(), "");
    e.SetLatencyMs(100);
    EXPECT_EQ(e.GetLatencyMs(), 0u);

    auto* d = new FakeDriver;
    e.m_pDriver = d;
    // With 24 ticks to a quarter note, 2.51 * 24 = 60.24: tick 60, fraction 0.24, and row 60 / 6 =
    // 10.
    d->ppq = 2.51;
    d->fresh = true;
    e.NotifyEffectsTiming(125, 6);
    EXPECT_TRUE(e.GetHostPosition(&tick, &frac, &row));
    EXPECT_EQ(tick, 60);
    EXPECT_NEAR(frac, 0.24f, 1e-5f);
    EXPECT_EQ(row, 10);
    // Ticks are divided by this value to get the row, so 0 needs its own answer instead of a
    // division by zero.
    e.NotifyEffectsTiming(125, 0);
    e.GetHostPosition(&tick, &frac, &row);
    EXPECT_EQ(row, 0);  // tempo 0
    EXPECT_TRUE(e.IsHostSynced());
    EXPECT_STREQ(e.GetDriverName(), "fake");
    e.SetLatencyMs(100);
    EXPECT_EQ(d->bytes, 17660u);  // 100 x 44100 x 4 / 1000 + 20
    // The 20 extra bytes are about 0.1 ms and do not show in whole milliseconds.
    EXPECT_EQ(e.GetLatencyMs(), 100u);
    e.SetVolume(0.5f);
    EXPECT_EQ(e.GetVolume(), 0.5f);
    // There is no result to compare; the call only has to return normally.
    e.LogSoundDevices();
    // Absent MIDI devices answer null or 0.
    EXPECT_EQ(e.GetMidiOutName(3), nullptr);
    EXPECT_EQ(e.GetMidiOutDelay(300), 0u);
    EXPECT_EQ(e.GetMidiInName(0), nullptr);
    EXPECT_EQ(e.GetMidiInLastEvent(-1), 0u);
    auto* port = new mixtest::RecordingMidi;
    e.SetMidiOutPort(2, port);
    e.SetMidiOutDelay(2, 7);
    EXPECT_EQ(e.GetMidiOutDelay(2), 7u);
    EXPECT_STREQ(e.GetMidiOutName(2), "recorder");
}
