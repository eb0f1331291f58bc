/*
 * Checks the channel filters and the peaking equaliser on synthetic signals: steps, sines and
 * noise go in, and the output is judged by its final value, its RMS level or its staying finite.
 * Both kinds of filter work in place on one side of an interleaved stereo block, so the helpers
 * interleave a mono signal, run it and pick the side out again. Filter state lives in the object
 * and carries over from call to call, which some tests rely on and others avoid by making a new
 * filter. Limits and start values are read straight from the fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/mixer/ChannelFilter.h"

namespace {

constexpr float kK2 = 0.00014247166f;

// Parameters go in before Reset, so the filter begins its first block from its reset state with
// both already set. The caller owns the result.
std::unique_ptr<ChannelFilter> Make(uint32_t kind, float p1, float p2) {
    std::unique_ptr<ChannelFilter> f(CreateChannelFilter(kind));
    f->SetParam1(p1);
    f->SetParam2(p2);
    f->Reset();
    return f;
}

// Runs a mono signal through the left side of an interleaved block; the right
// side holds a marker that must come back untouched.
std::vector<float> Filter(ChannelFilter& f, const std::vector<float>& in) {
    std::vector<float> block(in.size() * 2);
    for (size_t i = 0; i < in.size(); ++i) {
        block[2 * i] = in[i];
        block[2 * i + 1] = -7.25f;
    }
    // The count is in frames, not values: Process steps by two floats and reads only the side it
    // is pointed at.
    f.Process(block.data(), int32_t(in.size()));
    std::vector<float> out(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        out[i] = block[2 * i];
        EXPECT_EQ(block[2 * i + 1], -7.25f) << "right side touched at " << i;
    }
    return out;
}

// Level of the signal from index from onwards, which lets a caller leave out the time a filter
// needs to settle. It must be below the vector's size, or the division has no samples to count.
double Rms(const std::vector<float>& v, size_t from) {
    double s = 0;
    for (size_t i = from; i < v.size(); ++i) s += double(v[i]) * v[i];
    return std::sqrt(s / double(v.size() - from));
}

std::vector<float> Sine(float w, size_t n, float amp) {
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = amp * std::sin(w * float(i));
    return s;
}

}  // namespace

TEST(ChannelFilter, NineKindsByIndex) {
    struct Case {
        uint32_t kind;
        const char* name;
        const char* p1;
        const char* p2;
    };
    // GetName takes 1 and 2 for the two parameters; the other indexes tried here, 0 and 3, both
    // give the name of the kind itself.
    const Case cases[] = {
        {0, "", "", ""},
        {1, "LPF 2P", "Cutoff", "Q"},
        {2, "LPF", "Cutoff", "Q"},
        {3, "LPF 2", "Cutoff", "Q"},
        {4, "Bandpass", "Freq.", "Amount"},
        {5, "Notch", "Freq.", "Amount"},
        {6, "LPF 3", "None", "Amount"},
        {7, "Allpass", "Freq.", "Amount"},
        {8, "DC Removal", "None", "None"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ChannelFilter> f(CreateChannelFilter(c.kind));
        EXPECT_STREQ(f->GetName(0), c.name) << c.kind;
        EXPECT_STREQ(f->GetName(3), c.name) << c.kind;
        EXPECT_STREQ(f->GetName(1), c.p1) << c.kind;
        EXPECT_STREQ(f->GetName(2), c.p2) << c.kind;
    }
    // An unknown kind passes the signal like kind 0.
    std::unique_ptr<ChannelFilter> unknown(CreateChannelFilter(42));
    EXPECT_STREQ(unknown->GetName(0), "");
}

TEST(ChannelFilter, BehaviourOfEachKind) {
    // One row per kind: a test signal and what the filter must make of it.
    enum Signal { kStep, kSine };
    enum Measure { kFinalValue, kRmsRatio };
    struct Case {
        uint32_t kind;
        float p1, p2;
        Signal signal;
        float level;     // step level, or sine frequency in Hz
        Measure measure;
        // For kRmsRatio the expected value is output level over input level, so 1.0 means
        // unchanged and 0.0 means silenced. For kFinalValue it is the last sample itself.
        double expect, tolerance;
        const char* what;
    };
    const Case cases[] = {
        {0, 500, 0.5f, kSine, 3000, kRmsRatio, 1.0, 0.0, "none passes the signal unchanged"},
        {1, 800, 0.5f, kStep, 1000, kFinalValue, 1000, 0.5, "LPF 2P settles a step"},
        {2, 500, 0.95f, kStep, 1, kFinalValue, 1.0, 1e-4, "LPF 500 Hz r 0.95 settles a unit step at 1.0"},
        {3, 800, 0.5f, kStep, 1000, kFinalValue, 1000, 0.5, "LPF 2 settles a step"},
        {4, 1000, 0.99f, kSine, 1000, kRmsRatio, 1.0, 0.5, "band-pass passes its centre"},
        {5, 1000, 0.99f, kSine, 1000, kRmsRatio, 0.0, 0.02, "notch attenuates its frequency"},
        {6, 0, 0.1f, kStep, 1000, kFinalValue, 1000, 0.5, "LPF 3 settles a step"},
        {7, 2000, 0.7f, kSine, 3000, kRmsRatio, 1.0, 0.01, "all-pass keeps the level"},
        {8, 0, 0, kStep, 1000, kFinalValue, 0.0, 5.0, "DC removal decays a constant towards 0"},
    };
    // Two seconds at 44100 Hz. RMS ratios use only the second half, after the start-up transient
    // has died away.
    const size_t n = 2 * 44100;
    for (const Case& c : cases) {
        auto f = Make(c.kind, c.p1, c.p2);
        std::vector<float> in = c.signal == kStep ? std::vector<float>(n, c.level) : Sine(c.level * kK2, n, 10000.0f);
        std::vector<float> out = Filter(*f, in);
        double got = c.measure == kFinalValue ? double(out.back()) : Rms(out, n / 2) / Rms(in, n / 2);
        EXPECT_NEAR(got, c.expect, c.tolerance) << "kind " << c.kind << ": " << c.what;
        if (c.kind == 0) {
            // An equal level alone would not show changed samples, so kind 0 is also compared
            // value by value.
            EXPECT_EQ(out, in);
        }
        if (c.kind == 8) {
            // Nearly the whole step passes at first, and only the slowly adapting offset is taken
            // away. The next check sees that what remains is still shrinking between a quarter of
            // the run and its end.
            EXPECT_FLOAT_EQ(out[0], 1000.0f - 0.004567f);
            EXPECT_LT(std::fabs(out.back()), std::fabs(out[n / 4]));
        }
    }
}

// The counterpart of the centre-frequency rows above. A notch that silenced everything or a
// band-pass that let everything through would satisfy those, so here 100 Hz must pass the notch
// within 5 percent and 8000 Hz must lose at least nine tenths of its level in the band-pass.
TEST(ChannelFilter, NotchAndBandpassAwayFromTheirFrequency) {
    auto notch = Make(5, 1000, 0.99f);
    std::vector<float> low = Sine(100.0f * kK2, 44100, 10000.0f);
    EXPECT_NEAR(Rms(Filter(*notch, low), 22050) / Rms(low, 22050), 1.0, 0.05);
    auto band = Make(4, 1000, 0.99f);
    std::vector<float> far = Sine(8000.0f * kK2, 44100, 10000.0f);
    EXPECT_LT(Rms(Filter(*band, far), 22050) / Rms(far, 22050), 0.1);
}

// Cutoffs are held within 1 to 10000 and the second parameter at 0.01 or more. The checks read the
// stored fields, so the limits apply when a value is set and not later in Process.
TEST(ChannelFilter, ParameterClamps) {
    Lpf2PFilter a;
    a.SetParam1(0.5f);
    EXPECT_EQ(a.m_fCutoff, 1.0f);
    a.SetParam1(20000.0f);
    EXPECT_EQ(a.m_fCutoff, 10000.0f);
    a.SetParam2(0.0f);
    EXPECT_EQ(a.m_fQ, 0.01f);
    LpfFilter b;
    // Comparisons with NaN are false, so a plain std::clamp would return it unchanged. The limit
    // has to be written so that NaN ends at the lower bound, or it would spread into the filter
    // state.
    b.SetParam1(std::nanf(""));
    EXPECT_EQ(b.m_fCutoff, 1.0f);
    b.SetParam2(-3.0f);
    EXPECT_EQ(b.m_fDamping, 0.01f);
    NotchFilter c;
    c.SetParam1(20000.0f);
    EXPECT_EQ(c.m_fFrequency, 10000.0f);
    c.SetParam2(0.0f);
    EXPECT_EQ(c.m_fAmount, 0.01f);
    // The start values of the low-pass kinds
    EXPECT_EQ(LpfFilter().m_fCutoff, 500.0f);
    EXPECT_EQ(Lpf2Filter().m_fCutoff, 500.0f);
    EXPECT_EQ(Lpf2PFilter().m_fQ, 0.95f);
}

TEST(ChannelFilter, CutoffResonanceSweepStaysFinite) {
    // Noise bursts and full-scale steps; resonances include values only a
    // damaged or hand-edited file would hold.
    std::vector<float> in(4096);
    uint32_t seed = 12345;
    for (size_t i = 0; i < in.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Runs of 512 samples alternate between noise over the full 16-bit range, -32768 to 32767,
        // and a constant 32767, so each filter meets both sudden jumps and long plateaus.
        in[i] = (i / 512) % 2 ? 32767.0f : float(int32_t(seed >> 16) - 32768);
    }
    // Includes values outside the clamps and a cluster around 7350, the cutoff that the next test
    // examines closely.
    const float cutoffs[] = {0.0f, 1.0f, 1.5f, 2.0f, 50.0f, 500.0f, 2000.0f, 7349.0f, 7350.0f, 7351.0f, 9999.0f, 1e6f};
    const float resonances[] = {-1.0f, 0.0f, 0.01f, 0.5f, 0.95f, 0.9999f, 1.0f, 1.5f, 64.0f, 1e9f};
    for (uint32_t kind = 0; kind < kFilterKindCount; ++kind)
        for (float c : cutoffs)
            for (float r : resonances) {
                auto f = Make(kind, c, r);
                Filter(*f, in);
                std::vector<float> out = Filter(*f, in);  // second block on the kept state
                for (float v : out) {
                    ASSERT_TRUE(std::isfinite(v)) << "kind " << kind << " cutoff " << c << " res " << r;
                    // A bound about 30,000 times full scale also catches a filter that is growing
                    // without limit but has not yet overflowed to infinity.
                    ASSERT_LT(std::fabs(v), 1e9f) << "kind " << kind << " cutoff " << c << " res " << r;
                }
            }
}

TEST(ChannelFilter, TwoPoleLowPassAroundItsSingularCutoff) {
    // Near 7,350 Hz the feedback's denominator 1 - c passes through zero.
    std::vector<float> in(64, 1000.0f);
    in[0] = -32768.0f;
    // Floats near 7350 are 1/2048, about 0.00049, apart, so adding 0.0005 moves to the very next
    // float and the loop visits all 4097 values from 7349 to 7351. A step below half that spacing
    // would round away and the loop would never end.
    for (float c = 7349.0f; c <= 7351.0f; c += 0.0005f) {
        auto f = Make(1, c, 0.95f);
        for (float v : Filter(*f, in)) ASSERT_TRUE(std::isfinite(v)) << c;
    }
}

TEST(ChannelFilter, StateCarriesAcrossBlocks) {
    std::vector<float> in = Sine(0.05f, 1000, 9000.0f);
    // Starts at 1 because kind 0 changes nothing and so has no state to carry.
    for (uint32_t kind = 1; kind < kFilterKindCount; ++kind) {
        auto whole = Make(kind, 1200, 0.8f);
        std::vector<float> a = Filter(*whole, in);
        auto split = Make(kind, 1200, 0.8f);
        // Pieces of 333 and 667 samples, an uneven split that matches no round block size.
        std::vector<float> first(in.begin(), in.begin() + 333), second(in.begin() + 333, in.end());
        std::vector<float> b = Filter(*split, first);
        std::vector<float> b2 = Filter(*split, second);
        b.insert(b.end(), b2.begin(), b2.end());
        // Exact equality is right here: both runs do the same arithmetic in the same order, and
        // only the block boundary differs.
        EXPECT_EQ(a, b) << kind;
    }
}

TEST(PeakingEq, ZeroGainIsIdentity) {
    for (float freq : {32.0f, 2540.0f, 13500.0f}) {
        PeakingEq eq;
        eq.m_fGain = 0.0f;
        eq.m_fFrequency = freq;
        eq.m_fRate = 44100.0f;
        eq.Update();
        // With no gain the numerator and denominator coefficients must match exactly, so they
        // cancel and the output is the input apart from rounding.
        EXPECT_EQ(eq.m_fB0, eq.m_fA0);
        EXPECT_EQ(eq.m_fB1, eq.m_fA1);
        EXPECT_EQ(eq.m_fB2, eq.m_fA2);
        std::vector<float> in = Sine(0.1f, 2000, 20000.0f);
        std::vector<float> block(4000);
        for (size_t i = 0; i < in.size(); ++i) block[2 * i] = in[i];
        eq.Process(block.data(), 2000);
        // Identity up to rounding, which the recursion carries along: the more,
        // the closer its poles sit to 1 (the lowest band).
        float tolerance = freq < 100.0f ? 50.0f : 0.5f;
        for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(block[2 * i], in[i], tolerance) << freq << " " << i;
    }
}

TEST(PeakingEq, BoostsAndCutsAtItsFrequency) {
    for (float gain : {12.0f, -12.0f}) {
        PeakingEq eq;
        eq.m_fGain = gain;
        eq.m_fFrequency = 1000.0f;
        // Gain and frequency are plain fields, and the coefficients are worked out from them here,
        // so Update has to follow a change and precede Process.
        eq.Update();
        // The rate is not set in this test, so the sine meets the band's centre only while m_fRate
        // starts out as 44100.
        float w = 6.2831855f * 1000.0f / 44100.0f;
        std::vector<float> in = Sine(w, 20000, 1000.0f);
        std::vector<float> block(40000);
        for (size_t i = 0; i < in.size(); ++i) block[2 * i] = in[i];
        eq.Process(block.data(), 20000);
        double s = 0, r = 0;
        for (size_t i = 10000; i < in.size(); ++i) {
            s += double(block[2 * i]) * block[2 * i];
            r += double(in[i]) * in[i];
        }
        // A ratio of squared sums is a power ratio, hence 10 and not 20 before the logarithm: +12
        // dB is about 15.8 and -12 dB about 0.063.
        EXPECT_NEAR(10.0 * std::log10(s / r), gain, 0.5) << gain;
    }
}

TEST(PeakingEq, BandsBeyondHalfTheRateStayStable) {
    PeakingEq eq;
    // Half of this rate is 11025 Hz, so the 13500 Hz band lies above what the signal can hold.
    // Coefficients taken from it unchecked could make the recursion grow.
    eq.m_fRate = 22050.0f;
    eq.m_fFrequency = 13500.0f;
    eq.m_fGain = 25.0f;
    eq.Update();
    std::vector<float> block(8192);
    // i counts values, not frames, so the sign changes every 32 frames, and the right side stays
    // 0.
    for (size_t i = 0; i < block.size(); i += 2) block[i] = (i / 64) % 2 ? 30000.0f : -30000.0f;
    eq.Process(block.data(), 4096);
    for (float v : block) ASSERT_TRUE(std::isfinite(v));
    // Index 8190 is the left value of the last frame, where steady growth would have become
    // largest.
    EXPECT_LT(std::fabs(block[8190]), 1e7f);
}

// Filters are held and deleted as ChannelFilter pointers, so the base destructor must be virtual
// for each kind to be destroyed as its own type.
TEST(ChannelFilter, DeletedThroughTheBase) {
    for (uint32_t kind = 0; kind < kFilterKindCount; ++kind) {
        ChannelFilter* f = CreateChannelFilter(kind);
        delete f;  // sized delete of the derived object: the sanitizer checks the size
    }
}
