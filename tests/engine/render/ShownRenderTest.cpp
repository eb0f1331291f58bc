// What the render shows the other threads: after every block the shown blocks
// hold what the render left in its buffers (channels that fell silent and
// frames past a short block keep what they showed), and a reader on another
// thread reads them, the channels' flags and the voices' positions while the
// render plays a song. Under ThreadSanitizer any access of the reader that
// races with the render fails the second test.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/mixer/ShownRender.h"
#include "engine/mixer/SndEngine.h"
#include "tests/engine/frame/EngineFakes.h"
#include "tests/engine/mixer/MixerTestUtil.h"
#include "tests/engine/player/PlayerHarness.h"

namespace {

using enginefake::FakeEffect;

// Values [0, count) of a shown block against the render's buffer.
void ExpectShows(const ShownBlock* shown, const float* rendered, size_t count, const std::string& what) {
    ASSERT_NE(shown, nullptr) << what;
    for (size_t i = 0; i < count; ++i) {
        if (shown->At(i) != rendered[i]) {
            ADD_FAILURE() << what << ", value " << i << ": " << shown->At(i) << " shown, " << rendered[i]
                          << " rendered";
            return;
        }
    }
}

// A song synth sounding a slow ramp, one value per frame.
class RampSynth : public Synth {
public:
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t Render(float* buffer, int32_t frames, int32_t) override {
        for (int32_t i = 0; i < frames; ++i, m_phase += 0.001f) buffer[i] = m_phase;
        return 0;
    }

private:
    float m_phase = 0.0f;
};

// An engine without a player: notes through instrument 0 to bus 0, into
// sub-group 1 (bus 3) and into effect slot 2 (bus 5); one note carried on by
// a virtual channel, and a song synth on bus 0.
struct ShowRig {
    SndEngine engine;
    Song song;
    mixtest::Block loop = mixtest::Block(Wave(), false);
    FakeEffect* effect = new FakeEffect(true, true);

    static std::vector<float> Wave() {
        std::vector<float> v(64);
        for (size_t i = 0; i < v.size(); ++i) v[i] = 9000.0f * std::sin(0.3f * float(i));
        return v;
    }
    explicit ShowRig(int32_t rate) {
        engine.SetSampleRate(rate);
        engine.CreateTrackChannels(kMaxTrackChannels);
        engine.CreateVirtualChannels(kMaxVirtualChannels);
        engine.ResetAllChannels();
        engine.SetSong(&song);
        song.m_pEffectSlots = engine.m_pEffectSlots;
        song.SetInstrument(0, new Instrument());
        song.SetSynth(4, new RampSynth());
        song.m_aSubGroups[1].on = 1;
        song.m_aSubGroups[1].volume = 0.5f;
        song.m_aSubGroups[1].flag2 = 3;
        effect->m_nOutputBus = 5;
        engine.SetEffect(2, effect);
        const float sends[kNumSends] = {0.0f, 0.0f, 16000.0f};
        for (int i = 0; i < 6; ++i) {
            engine.StartNote(i, loop.data(), loop.end(), loop.end(), loop.data(), uint8_t(40 + 16 * i), 1, 1, 0,
                             i % 2 ? 1u << 2 : 0u, 60, 1.0f, 1.0f, 1, sends, 0, 0.0f, 0.0f, 0, uint32_t(48 + i), 0, 0,
                             i == 3 ? uint8_t(1u << 1) : uint8_t(0), nullptr);
            engine.UpdateChannel(engine.GetTrackChannel(i));
        }
        engine.GetTrackChannel(5)->m_volumeEnv.active = 1;
        engine.MoveToVirtualChannel(5);
    }
    ~ShowRig() {
        engine.SetSong(nullptr);
        song.m_pEffectSlots = nullptr;
    }

    // Every shown source against the render's buffers over the shown frames.
    void ExpectAllShown(const std::string& when) {
        const ShownRender& shown = engine.Shown();
        const size_t values = 2 * size_t(ShownFrames(engine.m_nSampleRate));
        const size_t trackValues = 2 * size_t(ShownFrames(engine.m_nSampleRate, kShownTrackReferenceFrames));
        for (int i = 0; i < kMaxTrackChannels; ++i)
            ExpectShows(shown.TrackChannel(i), engine.GetTrackChannelBuffer(i), trackValues,
                        when + ": track " + std::to_string(i));
        for (int i = 0; i < kMaxVirtualChannels; ++i)
            ExpectShows(shown.VirtualChannel(i), engine.GetVirtualChannelBuffer(i), values,
                        when + ": virtual " + std::to_string(i));
        for (int b = 0; b < kOutputBuses; ++b)
            ExpectShows(shown.OutputBus(b), engine.GetOutputBus(b), values, when + ": bus " + std::to_string(b));
        for (int e = 0; e < kEffectSlots; ++e)
            ExpectShows(shown.EffectInput(e), engine.GetEffectSendBuffer(e), values, when + ": effect " + std::to_string(e));
        for (int g = 0; g < kSubGroups; ++g)
            ExpectShows(shown.SubGroup(g), engine.GetSubGroupBuffer(g), values, when + ": sub-group " + std::to_string(g));
        const Synth* synth = song.GetSynth(4);
        ExpectShows(&synth->m_shownOutput, synth->m_afOutput, values, when + ": synth");
        EXPECT_EQ(shown.ActiveSubGroups(), engine.GetActiveSubGroups()) << when;
        for (int i = 0; i < kMaxTrackChannels; ++i) {
            const MixChannel* ch = engine.GetTrackChannel(i);
            for (int k = 0; k < kMaxVoices; ++k) {
                const MixVoice& v = ch->m_voices[k];
                const bool plays = k < ch->m_nVoices && v.m_pPos;
                const ShownVoice seen = shown.Voice(i, k);
                EXPECT_EQ(seen.pos, plays ? v.m_pPos : nullptr) << when << ": track " << i << " voice " << k;
                EXPECT_EQ(seen.block, plays ? v.GetBlock() : nullptr) << when << ": track " << i << " voice " << k;
            }
        }
    }
};

TEST(ShownRender, EveryBlockShowsWhatTheRenderLeft) {
    struct Phase {
        const char* name;
        std::vector<uint32_t> blocks;
        bool silence;   // the channels are cut and the effect falls quiet first
    };
    const Phase phases[] = {
        {"blocks of every length", {64, 700, 2048, 1024, 1}, false},
        {"silent channels keep their last block, the buses fall silent", {512, 300}, true},
    };
    for (const int32_t rate : {44100, 96000}) {
        ShowRig rig(rate);
        for (const Phase& phase : phases) {
            if (phase.silence) {
                for (int i = 0; i < kMaxTrackChannels; ++i) rig.engine.CutChannel(rig.engine.GetTrackChannel(i));
                for (int i = 0; i < kMaxVirtualChannels; ++i) rig.engine.CutVirtualChannel(i);
                rig.engine.SetEffect(2, nullptr);
            }
            for (const uint32_t frames : phase.blocks) {
                rig.engine.Render(frames);
                rig.ExpectAllShown(std::to_string(rate) + " Hz, " + phase.name + ", block of " + std::to_string(frames));
            }
        }
        EXPECT_NE(rig.engine.Shown().TrackChannel(1)->At(2 * 40), 0.0f) << rate << ": the cut channel's last block";
        EXPECT_EQ(rig.engine.Shown().OutputBus(5)->At(2 * 40), 0.0f) << rate << ": the effect's bus is silent";
    }
}

// A tick's update ends the passes over the channels after the last busy one;
// a channel that rendered earlier in the block and fell idle at that tick
// still shows what it rendered.
TEST(ShownRender, AChannelFallenIdleAtATickShowsItsLastBlock) {
    ShowRig rig(44100);
    enginefake::FakePlayer player(rig.engine);
    player.samplesPerTick = 400.0f;
    rig.engine.m_fSamplesPerTick = player.samplesPerTick;
    rig.engine.SetPlayer(&player);
    rig.engine.Render(1024);   // the ticks' updates find tracks 0 to 4 busy
    ASSERT_EQ(rig.engine.GetTrackScanEnd(), 5);
    // Track 4's fade ends before the block's second tick, which finds it idle.
    rig.engine.CutChannel(rig.engine.GetTrackChannel(4));
    rig.engine.Render(1024);
    EXPECT_EQ(rig.engine.GetTrackScanEnd(), 4);
    rig.ExpectAllShown("a track fallen idle at a tick");
    rig.engine.SetPlayer(nullptr);
}

TEST(ShownRender, TheShownFramesReachTheReferenceFramesAtTheOutputRate) {
    struct Case {
        int32_t rate;
        uint32_t frames, trackFrames;
    };
    // The frame the reference frames reach, and one to spare for rounding.
    const Case cases[] = {{8000, 94, 48},       {44100, 514, 258},   {48000, 559, 280}, {96000, 1116, 559},
                          {176400, 2048, 1026}, {192000, 2048, 1116}, {384000, 2048, 2048}, {0, 2, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(ShownFrames(c.rate), c.frames) << c.rate;
        EXPECT_EQ(ShownFrames(c.rate, kShownTrackReferenceFrames), c.trackFrames) << c.rate << ", track channels";
    }
}

// Notes on every other row of eight tracks, fading out on virtual channels,
// with envelopes running.
Song* BusySong() {
    Song* song = playertest::MakeSong(8, 16);
    Instrument* ins = song->GetInstrument(0);
    ins->SetNewNoteAction(1);
    ins->SetFadeOut(4);
    for (int e = 0; e < kEnvelopesPerKind; ++e) ins->GetEnvelope(kEnvVolume, e)->SetEnabled(true);
    for (int t = 0; t < 8; ++t)
        for (int row = t % 2; row < 16; row += 2) playertest::SetCell(song, 0, t, row, uint8_t(playertest::C4 + t), 1);
    song->SetTempo(1);
    return song;
}

TEST(ShownRender, DisplaysReadWhileTheRenderPlays) {
    playertest::FramedPlayer rig(BusySong());
    SndPlayer& player = rig.player;
    SndEngine& engine = rig.engine;
    player.Play(0);

    constexpr int kBlocks = 300;
    std::atomic<bool> done{false};
    std::thread render([&] {
        for (int b = 0; b < kBlocks; ++b) engine.Render(b % 3 ? 256 : 1024);
        done = true;
    });

    // What the panels, meters, scopes and lamps read, every frame.
    const ShownRender& shown = engine.Shown();
    int frames = 0, sounding = 0;
    float loudest = 0.0f;
    bool mute = false;
    while (!done) {
        const int32_t rate = engine.m_nSampleRate;
        const size_t values = 2 * size_t(ShownFrames(rate));
        const size_t trackValues = 2 * size_t(ShownFrames(rate, kShownTrackReferenceFrames));
        for (int b = 0; b < kOutputBuses; ++b)
            for (size_t i = 0; i < values; ++i) loudest = std::max(loudest, std::fabs(shown.OutputBus(b)->At(i)));
        for (int t = 0; t < kMaxTrackChannels; ++t) {
            if (player.IsTrackSounding(t)) ++sounding;
            const MixChannel* ch = engine.GetTrackChannel(t);
            (void)player.GetTrackInstrument(t), (void)engine.GetChannelInstrument(t), (void)player.GetTrackNoteFlag(t);
            (void)player.IsTrackMuted(t), (void)(ch->m_bMidiNoteOn + ch->m_nRoute + ch->m_bInstrumentMuted);
            (void)(ch->m_volumeEnv.active + ch->m_volumeEnv.position + ch->m_cutoffEnv.position);
            for (int k = 0; k < kMaxVoices; ++k) (void)shown.Voice(t, k);
            for (size_t i = 0; i < trackValues; i += 7) (void)shown.TrackChannel(t)->At(i);
        }
        for (int v = 0; v < kMaxVirtualChannels; ++v) {
            (void)engine.IsMixChannelSounding(engine.GetVirtualChannel(v));
            (void)shown.VirtualChannel(v)->At(2 * size_t(v));
        }
        for (int e = 0; e < kEffectSlots; ++e) (void)shown.EffectInput(e)->At(0);
        for (int g = 0; g < kSubGroups; ++g) (void)shown.SubGroup(g)->At(0);
        (void)shown.ActiveSubGroups();
        // A click on a track cell mutes and unmutes it.
        player.SetTrackMuted(7, mute = !mute);
        ++frames;
        std::this_thread::yield();
    }
    render.join();
    EXPECT_GT(frames, 0);
    EXPECT_GT(sounding, 0) << "the reader saw the song play";
    EXPECT_GT(loudest, 0.0f);
    EXPECT_LE(loudest, kOutputLimit) << "every value read is one the render wrote";
}

}  // namespace
