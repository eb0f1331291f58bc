/*
 * Renders voices from small known samples and compares the output frame by frame with values
 * worked out by hand or by a reference mixer. A Rig starts a note through the engine, then
 * overwrites step, gains and ramp so that the expected numbers stay simple. Render fills the
 * channel buffer, where the first voice stores and later voices add, and the voice state carries
 * over to the next call. The last large tests repeat this on each instruction set and demand
 * identical bits, so the order of float operations matters in the expected values too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "MixerTestUtil.h"
#include "VoiceReference.h"
#include "engine/mixer/MixPitch.h"
#include "engine/mixer/SndEngine.h"
#include "support/TestSupport.h"

using mixtest::Block;

namespace {

// The buffer is filled with this value beforehand, so a frame that still holds it was not written
// by the render.
constexpr float kSentinel = -12345.0f;

struct Rig {
    SndEngine engine;
    std::vector<float> out = std::vector<float>(2 * kChannelBufferFrames, kSentinel);
    uint8_t fading[kMaxTrackChannels] = {};

    Rig() {
        engine.CreateTrackChannels(kMaxTrackChannels);
        engine.CreateVirtualChannels(kMaxVirtualChannels);
    }
    MixChannel* ch(int i = 0) { return engine.GetTrackChannel(i); }
    MixVoice& voice(int k = 0, int i = 0) { return ch(i)->m_voices[k]; }

    // A note with fixed gains and step, no ramp; loop points in values.
    void Start(const Block& b, uint8_t loopMode = 0, uint32_t loopStart = 0, uint32_t loopEnd = 0,
               double stepFrames = 1.0, float gainL = 1.0f, float gainR = 1.0f, int i = 0) {
        // The loop points count values, so for a stereo block they must be even. Shape has to come
        // after StartNote, which sets its own step, gains and ramp.
        float sends[8] = {};
        engine.StartNote(i, b.data(), b.end(), b.at(loopEnd), b.at(loopStart), 128, loopMode, b.stereo ? 2 : 1, 0, 0,
                         60, 1.0f, 1.0f, 0, sends, 0, 0.0f, 0.95f, 0, 60, 0, 0, 0, nullptr);
        Shape(0, stepFrames, gainL, gainR, i);
    }
    void Layer(const Block& b, uint8_t loopMode = 0, uint32_t loopStart = 0, uint32_t loopEnd = 0,
               double stepFrames = 1.0, float gainL = 1.0f, float gainR = 1.0f, int i = 0) {
        // Start must already have run on this channel. The new voice is the last one, so Shape
        // addresses it through the raised voice count.
        engine.StartVoice(i, b.data(), b.end(), b.at(loopEnd), b.at(loopStart), loopMode, b.stereo ? 2 : 1, 60, 0);
        Shape(ch(i)->m_nVoices - 1, stepFrames, gainL, gainR, i);
    }
    void Shape(int k, double stepFrames, float gainL, float gainR, int i = 0) {
        MixVoice& v = voice(k, i);
        // A step has 18 fraction bits, so one frame is 262144; adding 0.5 rounds to the nearest
        // step, as in 0.37 frames giving 96993.
        v.m_nStep = uint32_t(stepFrames * 262144.0 + 0.5);
        v.m_fGainL = gainL;
        v.m_fGainR = gainR;
        v.m_nRampFrames = 0;
    }
    // Each call writes from the start of the buffer again, so L and R count frames from the latest
    // render. The buffer holds kChannelBufferFrames, which limits the frames per call.
    void Render(uint32_t frames, int i = 0) {
        engine.RenderChannel(out.data(), ch(i), i, fading, frames);
    }
    float L(int f) const { return out[2 * f]; }
    float R(int f) const { return out[2 * f + 1]; }
};

// Each value tells its own position: with the default scale an output of 40 was read from frame 4.
std::vector<float> Ramp(int n, float scale = 10.0f, float base = 0.0f) {
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i) v[i] = base + scale * float(i);
    return v;
}

}  // namespace

TEST(VoiceMix, NonLoopingEndFadesAtTheHeldValue) {
    Rig r;
    Block b({100, 200, 300, 400}, false);
    r.engine.SetInterpolation(kInterpNone);
    r.Start(b);
    // The 300 frames are 4 played ones, 256 of fade and 40 of silence.
    r.Render(300);
    for (int f = 0; f < 4; ++f) EXPECT_EQ(r.L(f), 100.0f * float(f + 1));
    for (int j = 0; j < 256; ++j) {
        // The first fade frame already lies one step down, 400 * 255/256 = 398.4375, and the last
        // one is exactly 0.
        float g = 1.0f - float(j + 1) / 256.0f;
        ASSERT_EQ(r.L(4 + j), 400.0f * g) << j;
        ASSERT_EQ(r.R(4 + j), 400.0f * g) << j;
    }
    // The rest of the piece is written as zeros; the fill value does not remain.
    for (int f = 260; f < 300; ++f) EXPECT_EQ(r.L(f), 0.0f);
    EXPECT_EQ(r.ch()->m_bSounding, 0);
    EXPECT_EQ(r.fading[0], 1);
    EXPECT_EQ(r.voice().m_nFadeFrames, 0u);
    // Afterwards the voice writes nothing at all.
    std::fill(r.out.begin(), r.out.end(), kSentinel);
    r.Render(64);
    EXPECT_EQ(r.L(0), kSentinel);
    // The render that holds the fade sets the flag, and the next one clears it again.
    EXPECT_EQ(r.fading[0], 0);
}

TEST(VoiceMix, StartDelayLongerThanThePiece) {
    Rig r;
    // The ramp begins at 5, so the first sample value can be told from the silence of the delay.
    Block b(Ramp(100, 1.0f, 5.0f), false);
    r.Start(b);
    r.voice().m_nStartDelay = 300;
    r.Render(256);
    for (int f = 0; f < 256; ++f) ASSERT_EQ(r.L(f), 0.0f);
    // 256 of the 300 delay frames are used up; the other 44 carry over, and the sample starts at
    // frame 44 of the next piece.
    EXPECT_EQ(r.voice().m_nStartDelay, 44u);
    r.engine.SetInterpolation(kInterpNone);
    r.Render(50);
    for (int f = 0; f < 44; ++f) ASSERT_EQ(r.L(f), 0.0f);
    EXPECT_EQ(r.L(44), 5.0f);
    EXPECT_EQ(r.L(45), 6.0f);
}

TEST(VoiceMix, ForwardLoopKeepsTheOvershoot) {
    Rig r;
    r.engine.SetInterpolation(kInterpNone);
    Block b(Ramp(20), false);
    // Step 5 frames, loop [1, 7): 0, 5, then 10 overshoots the loop end by 3.
    r.Start(b, 1, 1, 7, 5.0);
    r.Render(4);
    EXPECT_EQ(r.L(0), 0.0f);
    EXPECT_EQ(r.L(1), 50.0f);
    EXPECT_EQ(r.L(2), 40.0f);  // loop start 1 + 3
    EXPECT_EQ(r.L(3), 30.0f);  // 9 -> 1 + 2
}

TEST(VoiceMix, PingPongTurnsAndLaterVoicesAdd) {
    Rig r;
    r.engine.SetInterpolation(kInterpNone);
    Block b(Ramp(10), false);
    r.Start(b, 2, 2, 6, 1.0);        // 0 1 2 3 4 5 | 5 4 3 | 2 3 4 5 | 5 ...
    r.Layer(b, 2, 2, 6, 1.0, 0.5f, 0.5f);
    r.voice(1).m_pPos = b.at(5);
    r.voice(1).m_bBackwards = 1;     // second voice already running backwards
    r.Render(12);
    const float first[12] = {0, 1, 2, 3, 4, 5, 5, 4, 3, 2, 3, 4};
    // Voice 1 runs backwards from 5, turns at the loop start and again one frame before the end.
    const float v1[12] = {5, 4, 3, 2, 3, 4, 5, 5, 4, 3, 2, 3};
    // Frame 1 is 10 * 1 + 5 * 4 = 30. The half gain of the second voice makes a missing or
    // overwritten voice show in the sum.
    for (int f = 0; f < 12; ++f) ASSERT_EQ(r.L(f), 10.0f * first[f] + 0.5f * 10.0f * v1[f]) << f;
}

TEST(VoiceMix, CutFadesLinearlyOver256Frames) {
    Rig r;
    r.engine.SetInterpolation(kInterpLinear);
    // With a constant sample the output is simply 1000 times the gain.
    Block b(std::vector<float>(600, 1000.0f), false);
    r.Start(b, 1, 0, 600, 1.0, 0.5f, 0.25f);
    r.Render(10);
    r.engine.CutChannel(r.ch());
    // The channel counts as not sounding from the moment of the cut, while the voice goes on
    // fading through m_nFadeFrames.
    EXPECT_EQ(r.ch()->m_bSounding, 0);
    EXPECT_EQ(r.ch()->m_nInstrument, 0xFF);
    r.Render(300);
    for (int k = 1; k <= 256; ++k) {
        // Each side falls by 1/256 of its own gain per frame, so both reach 0 together. The left
        // side starts with 1000 * (0.5 - 0.5/256) = 498.046875.
        ASSERT_EQ(r.L(k - 1), 1000.0f * (0.5f - 0.5f * float(k) / 256.0f)) << k;
        ASSERT_EQ(r.R(k - 1), 1000.0f * (0.25f - 0.25f * float(k) / 256.0f)) << k;
    }
    EXPECT_EQ(r.L(255), 0.0f);
    for (int f = 256; f < 300; ++f) ASSERT_EQ(r.L(f), 0.0f);
    EXPECT_EQ(r.fading[0], 1);
    // A silent channel: a cut starts no fade but clears the instrument.
    Rig s;
    s.ch()->m_nInstrument = 7;
    s.engine.CutChannel(s.ch());
    EXPECT_EQ(s.voice().m_nFadeFrames, 0u);
    EXPECT_EQ(s.ch()->m_nInstrument, 0xFF);
}

TEST(VoiceMix, GainChangesRampOver128FramesButNotDuringACut) {
    Rig r;
    r.engine.SetInterpolation(kInterpNone);
    Block b(std::vector<float>(1000, 1000.0f), false);
    r.Start(b, 1, 0, 1000);
    r.voice().m_nRampFrames = kRampFrames;  // as the note start leaves it
    // The first update after note start fades in from 0 over 128 frames.
    r.engine.UpdateChannel(r.ch());
    float target = PanGainLeft(128, 128);
    EXPECT_EQ(r.voice().m_fGainL, 0.0f);
    r.Render(200);
    // The gain is summed up frame by frame, as the voice does it, because the comparison is exact
    // and a product would round differently.
    float g = 0.0f, step = target / 128.0f;
    for (int f = 0; f < 128; ++f) {
        g += step;
        ASSERT_EQ(r.L(f), 1000.0f * g) << f;
    }
    // After the ramp the gain stays at the accumulated sum and is not set to the target.
    for (int f = 128; f < 200; ++f) ASSERT_EQ(r.L(f), 1000.0f * g);
    // A change armed during a cut fade does not ramp: the fade wins.
    r.engine.CutChannel(r.ch());
    r.engine.SetMixChannelVolume(r.ch(), 20);
    r.engine.UpdateChannel(r.ch());
    // The factor is -1/256. The fade starts from the gain reached at the cut, and the volume of 20
    // set afterwards has no effect on it.
    float fadeStart = r.voice().m_fGainL, fade = fadeStart * -0.00390625f;
    r.Render(10);
    float h = fadeStart;
    for (int f = 0; f < 10; ++f) {
        h += fade;
        ASSERT_EQ(r.L(f), 1000.0f * h);
    }
}

TEST(VoiceMix, InterpolationModes) {
    Block b({10, 20, 40, 80, 160, 320}, false);
    struct Case {
        int32_t mode;
        bool linear, cubic;
    };
    // Mode values outside the known ones, here 0, 4 and -1, play without interpolation.
    const Case cases[] = {{kInterpNone, false, false}, {0, false, false}, {4, false, false}, {-1, false, false},
                          {kInterpLinear, true, false}, {kInterpCubic, false, true}};
    const float* v = b.data();
    for (const Case& c : cases) {
        Rig r;
        r.engine.SetInterpolation(c.mode);
        // A quarter step gives four output frames for each value, so 24 frames just cover the six
        // values before the end fade.
        r.Start(b, 0, 0, 0, 0.25);
        r.Render(24);
        for (int f = 0; f < 24; ++f) {
            int i = f / 4;
            // A quarter frame is 65536 in the 18-bit fraction, and shifted down by 8 it is table
            // index 256 of 1024.
            uint32_t t = uint32_t(f % 4) * 256;  // fraction >> 8
            float expect;
            if (c.linear) {
                // For frame 1 the weight is 0.25, so the result is 0.25 * 20 + 0.75 * 10 = 12.5.
                float w = float(t) / 1024.0f;
                expect = w * v[i + 1] + (1.0f - w) * v[i];
            } else if (c.cubic) {
                // v[-1] before the first value and v[1], v[2] past the end are guard values.
                const CubicCoeffs& k = GetCubicTable()[t];
                // The comparison is exact and float addition depends on order, so the four terms
                // must keep this order.
                expect = k.c1 * v[i] + k.c0 * v[i - 1] + k.c2 * v[i + 1] + k.c3 * v[i + 2];
            } else {
                expect = v[i];
            }
            ASSERT_EQ(r.L(f), expect) << "mode " << c.mode << " frame " << f;
        }
        // Guards: zero before the data, the last value twice after it (mono).
        EXPECT_EQ(v[-1], 0.0f);
        EXPECT_EQ(v[6], 320.0f);
        EXPECT_EQ(v[7], 320.0f);
    }
}

TEST(VoiceMix, CubicTableIsCatmullRom) {
    const CubicCoeffs* t = GetCubicTable();
    EXPECT_EQ(t[0].c0, 0.0f);
    EXPECT_EQ(t[0].c1, 1.0f);
    EXPECT_EQ(t[0].c2, 0.0f);
    EXPECT_EQ(t[0].c3, 0.0f);
    // Halfway between two values the weights are -1/16, 9/16, 9/16 and -1/16.
    EXPECT_FLOAT_EQ(t[512].c0, -0.0625f);
    EXPECT_FLOAT_EQ(t[512].c1, 0.5625f);
    EXPECT_FLOAT_EQ(t[512].c2, 0.5625f);
    EXPECT_FLOAT_EQ(t[512].c3, -0.0625f);
    // Weights that add up to 1 leave a constant signal at its level.
    for (int i = 0; i < kInterpTableSize; ++i)
        ASSERT_NEAR(t[i].c0 + t[i].c1 + t[i].c2 + t[i].c3, 1.0f, 1e-6f) << i;
    EXPECT_EQ(GetLinearTable()[256], 0.25f);
}

TEST(VoiceMix, StereoVoiceReadsInterleavedFrames) {
    Rig r;
    r.engine.SetInterpolation(kInterpLinear);
    Block b({1, -1, 3, -3, 5, -5, 7, -7}, true);
    r.Start(b, 0, 0, 0, 0.5, 2.0f, 3.0f);
    r.Render(8);
    // Frame 1 lies halfway between 1 and 3 and gives 2. A stereo block keeps zeros after its data,
    // so the last frame is halfway between 7 and 0.
    const float l[] = {1, 2, 3, 4, 5, 6, 7, 3.5f};  // the last frame leans on the zero guard
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(r.L(f), 2.0f * l[f]) << f;
        EXPECT_EQ(r.R(f), -3.0f * l[f]) << f;
    }
}

TEST(VoiceMix, DegenerateLoopsEndInsteadOfSpinning) {
    Block b(Ramp(16), false);
    for (uint8_t mode : {uint8_t(1), uint8_t(2)}) {
        Rig r;
        r.engine.SetInterpolation(kInterpCubic);
        r.Start(b, mode, 4, 8, 13.0);
        // The points are made equal only after the start, because a note started with equal points
        // in mode 1 gives up its loop and the loop code would not be reached.
        r.voice().m_pLoopStart = r.voice().m_pLoopEnd = b.at(8);  // as a hostile caller could leave it
        r.Render(2048);
        EXPECT_EQ(r.ch()->m_bSounding, 0) << int(mode);
        EXPECT_EQ(r.fading[0], 1);
    }
    // A one-frame ping-pong loop at a huge step keeps playing inside its data.
    Rig p;
    p.engine.SetInterpolation(kInterpCubic);
    // The loop is one frame long and the step 13.7 frames, so each step overshoots it many times
    // over.
    p.Start(b, 2, 7, 8, 13.7);
    for (int piece = 0; piece < 20; ++piece) p.Render(2048);
    EXPECT_EQ(p.ch()->m_bSounding, 1);  // and every read stayed inside the block (sanitizer)
}

// The engine's loops against the frame-by-frame reference, bit for bit, on
// each instruction set.
TEST(VoiceMix, MatchesTheFrameByFrameRules) {
    rivtest::ForEachSimdLevel([](SimdLevel level) {
    uint32_t seed = 99;
    auto rnd = [&](uint32_t n) {
        // The fixed seed restarts for each instruction set, so all of them get the same samples
        // and piece lengths. The low 8 bits are dropped because they repeat quickly in this kind
        // of generator. Another rnd call changes every case after it.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const double steps[] = {0.37, 1.0, 1.618, 2.7, 7.9, 13.1};
    int cases = 0;
    for (int32_t mode : {kInterpNone, kInterpLinear, kInterpCubic})
        for (bool stereo : {false, true})
            for (uint8_t loop : {uint8_t(0), uint8_t(1), uint8_t(2)})
                for (double stepFrames : steps) {
                    const int C = stereo ? 2 : 1;
                    std::vector<float> values(C * (40 + rnd(300)));
                    for (float& x : values) x = float(int32_t(rnd(65536)) - 32768);
                    Block b(values, stereo);
                    uint32_t frames = b.count / C;
                    // Start and length are drawn in frames and multiplied by the channel count, so
                    // a stereo loop never splits a frame. With 100 stereo frames and a draw of 30
                    // the loop starts at value 60 and ends between 62 and 200.
                    uint32_t ls = C * rnd(frames / 2), le = ls + C * (1 + rnd(frames - ls / C));
                    if (le > b.count) le = b.count;

                    Rig r;
                    r.engine.SetInterpolation(mode);
                    r.Start(b, loop, ls, le, stepFrames, 0.31f, 0.27f);
                    r.Layer(b, loop, ls, le, stepFrames * 0.77, 0.11f, 0.5f);
                    r.voice(0).m_nStartDelay = rnd(50);
                    r.voice(0).m_nRampFrames = uint8_t(rnd(129));
                    r.voice(0).m_fRampL = 0.001f;
                    r.voice(0).m_fRampR = -0.002f;

                    // The copies are taken after the delay and ramp are set, so the reference
                    // begins in the same state. They point into the same sample but advance on
                    // their own.
                    MixVoice ref[2] = {r.voice(0), r.voice(1)};
                    uint8_t refSounding = 1, refFading = 0;
                    std::vector<float> expect(2 * kChannelBufferFrames);
                    for (int piece = 0; piece < 12; ++piece) {
                        // Uneven pieces of 1 to 700 frames let delays, ramps, fades and loop turns
                        // fall across the border between two calls.
                        uint32_t n = 1 + rnd(700);
                        if (piece == 6) {
                            r.engine.CutChannel(r.ch());
                            // The reference voices get the fade that CutChannel gives the engine's
                            // voices, and only while the channel still sounds. The flag is cleared
                            // after both voices; clearing it earlier would leave them without a
                            // fade.
                            for (MixVoice& v : ref)
                                if (refSounding) v.StartCutFade();
                            refSounding = 0;
                        }
                        // Both buffers get the same fill, so a frame that only one side writes
                        // shows up as a difference.
                        std::fill(r.out.begin(), r.out.end(), kSentinel);
                        std::fill(expect.begin(), expect.end(), kSentinel);
                        r.Render(n);
                        mixtest::RefMixVoice(expect.data(), refSounding, ref[0], refFading, n, false, mode);
                        mixtest::RefMixVoice(expect.data(), refSounding, ref[1], refFading, n, true, mode);
                        // A byte comparison is stricter than ==: it also tells 0.0 from -0.0.
                        ASSERT_EQ(0, std::memcmp(expect.data(), r.out.data(), sizeof(float) * 2 * n))
                            << "mode " << mode << " stereo " << stereo << " loop " << int(loop) << " step "
                            << stepFrames << " piece " << piece << " level " << int(level);
                        ASSERT_EQ(refSounding, r.ch()->m_bSounding);
                        ASSERT_EQ(refFading, r.fading[0]);
                        // A wrong position or fraction might not be heard until the next piece, so
                        // the voice state is compared as well.
                        for (int k = 0; k < 2; ++k) {
                            ASSERT_EQ(ref[k].m_pPos, r.voice(k).m_pPos) << "piece " << piece << " voice " << k;
                            ASSERT_EQ(ref[k].m_nFrac, r.voice(k).m_nFrac);
                            ASSERT_EQ(ref[k].m_bBackwards, r.voice(k).m_bBackwards);
                            ASSERT_EQ(ref[k].m_fGainL, r.voice(k).m_fGainL);
                            ASSERT_EQ(ref[k].m_nFadeFrames, r.voice(k).m_nFadeFrames);
                            ASSERT_EQ(ref[k].m_nStartDelay, r.voice(k).m_nStartDelay);
                        }
                        ++cases;
                    }
                }
    // The product counts modes, mono and stereo, loop kinds, steps and pieces, 1296 in all, which
    // shows that no combination was skipped.
    EXPECT_EQ(cases, 3 * 2 * 3 * 6 * 12);
    });
}

// A lone voice mixed straight into a destination gives what its channel
// buffer scaled into the destination gives: added, or stored (the first to
// feed it), with silence where the voice has none.
TEST(VoiceMix, StraightIntoADestinationMatchesTheChannelBuffer) {
    rivtest::ForEachSimdLevel([](SimdLevel level) {
        uint32_t seed = 5;
        auto rnd = [&](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        for (int32_t mode : {kInterpNone, kInterpLinear, kInterpCubic})
            for (bool stereo : {false, true})
                for (uint8_t loop : {uint8_t(0), uint8_t(1), uint8_t(2)})
                    for (double stepFrames : {0.61, 1.0, 3.3, 9.7}) {
                        const int C = stereo ? 2 : 1;
                        std::vector<float> values(C * (60 + rnd(400)));
                        for (float& x : values) x = float(int32_t(rnd(65536)) - 32768);
                        Block b(values, stereo);
                        const uint32_t frames = b.count / C;
                        // The drawn length may run past the data, so the end is cut to the block:
                        // with 100 mono frames, start 40 and a draw of 80, 121 becomes 100.
                        const uint32_t ls = C * rnd(frames / 2), le = std::min(b.count, ls + C * (1 + rnd(frames)));
                        Rig viaBuffer, straight;
                        for (Rig* r : {&viaBuffer, &straight}) {
                            r->engine.SetInterpolation(mode);
                            r->Start(b, loop, ls, le, stepFrames, 0.41f, 0.23f);
                            r->voice(0).m_nStartDelay = 30;
                            r->voice(0).m_nRampFrames = 100;
                            r->voice(0).m_fRampL = 0.002f;
                            r->voice(0).m_fRampR = -0.001f;
                        }
                        const float gl = 0.8f, gr = 1.3f;
                        // Both destinations start at 3, so an added piece has something to add to
                        // and a stored one must replace it.
                        std::vector<float> want(2 * kChannelBufferFrames, 3.0f), got = want;
                        for (int piece = 0; piece < 10; ++piece) {
                            if (piece == 7) {
                                viaBuffer.engine.CutChannel(viaBuffer.ch());
                                straight.engine.CutChannel(straight.ch());
                            }
                            if (viaBuffer.ch()->IsSilent()) break;   // the render mixes no silent channel
                            const uint32_t n = 1 + rnd(600);
                            // Pieces 0, 3, 6 and 9 are stored and the others added, so the cut at
                            // piece 7 begins in an added piece.
                            const bool store = piece % 3 == 0;
                            viaBuffer.Render(n);
                            for (uint32_t i = 0; i < n; ++i) {
                                // The buffer values already contain the voice gain, rounded to
                                // float, before this second factor. The straight mix has to round
                                // in the same two steps to match bit for bit.
                                const float l = viaBuffer.L(int(i)) * gl, r = viaBuffer.R(int(i)) * gr;
                                want[2 * i] = store ? l : want[2 * i] + l;
                                want[2 * i + 1] = store ? r : want[2 * i + 1] + r;
                            }
                            straight.engine.RenderChannelInto(got.data(), straight.ch(), 0, straight.fading, n, gl, gr,
                                                              store);
                            ASSERT_EQ(0, std::memcmp(want.data(), got.data(), sizeof(float) * 2 * n))
                                << "mode " << mode << " stereo " << stereo << " loop " << int(loop) << " step "
                                << stepFrames << " piece " << piece << " level " << int(level);
                            ASSERT_EQ(viaBuffer.fading[0], straight.fading[0]);
                            ASSERT_EQ(viaBuffer.voice(0).m_pPos, straight.voice(0).m_pPos);
                        }
                    }
    });
}

TEST(VoiceMix, PeakLevelReadsOneSide) {
    const float block[] = {1.0f, 100.0f, -7.5f, 100.0f, 3.0f, -200.0f};
    EXPECT_EQ(PeakLevel(block, 3), 7.5f);
    // The function steps over two values per frame, so starting one value later reads the right
    // side: 100, 100 and -200, whose largest magnitude is 200. Zero frames give 0.
    EXPECT_EQ(PeakLevel(block + 1, 3), 200.0f);
    EXPECT_EQ(PeakLevel(block, 0), 0.0f);
}
