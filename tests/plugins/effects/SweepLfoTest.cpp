// The sweep LFO shared by the flanger and the chorus.
#include <gtest/gtest.h>

#include <cmath>

#include "plugins/effects/common/SweepLfo.h"

namespace {

// Advances a fresh LFO by n floats.
SweepLfo At(float rate, float type, long n) {
    SweepLfo lfo;
    lfo.Reset();
    lfo.Begin(rate, type);
    for (long i = 0; i < n; ++i) lfo.Advance();
    return lfo;
}

TEST(SweepLfo, ValuesAtTheMarksOfThePeriod) {
    // Rate 0.5: a period of 1 / (0.5 x 0.000113378686) = about 17,640 floats.
    const float rate = 0.5f;
    const double period = 1.0 / double(rate * SweepLfo::kRateFactor);
    struct Case {
        double fraction;
        float triangle, sine;
    } cases[] = {
        {0.0, 0.0f, 0.0f}, {0.125, 1.0f, float(std::sqrt(0.5))}, {0.25, 2.0f / 3.0f, 1.0f},
        {0.5, 0.0f, 0.0f}, {0.75, -2.0f / 3.0f, -1.0f}, {0.875, -1.0f, -float(std::sqrt(0.5))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        const long n = std::lround(c.fraction * period);
        // One float moves the wave by at most 8 / period.
        const float tolerance = float(8.0 / period);
        EXPECT_NEAR(At(rate, 1.0f, n).Value(), c.triangle, tolerance);
        EXPECT_NEAR(At(rate, 0.0f, n).Value(), c.sine, tolerance);
    }
    // Exactly on the marks.
    EXPECT_EQ(SweepLfo::Triangle(0.0), 0.0f);
    EXPECT_EQ(SweepLfo::Triangle(0.125), 1.0f);
    EXPECT_EQ(SweepLfo::Triangle(0.5), 0.0f);
    EXPECT_EQ(SweepLfo::Triangle(0.875), -1.0f);
}

TEST(SweepLfo, TypeHalfSelectsTheTriangle) {
    EXPECT_EQ(At(0.5f, 0.5f, 2205).Value(), SweepLfo::Triangle(At(0.5f, 0.5f, 2205).Phase()));
    EXPECT_EQ(At(0.5f, 0.4999f, 2205).Value(), SweepLfo::Sine(At(0.5f, 0.4999f, 2205).Phase()));
}

TEST(SweepLfo, RateZeroHoldsAndNonNumbersDoNotSpread) {
    for (float rate : {0.0f, NAN, INFINITY, -INFINITY}) {
        SCOPED_TRACE(rate);
        const SweepLfo lfo = At(rate, 1.0f, 100000);
        EXPECT_EQ(lfo.Phase(), 0.0);
        EXPECT_EQ(lfo.Value(), 0.0f);
    }
    // Negative and very fast rates still keep the phase inside the period.
    for (float rate : {-0.3f, 20000.0f}) {
        const SweepLfo lfo = At(rate, 0.0f, 12345);
        EXPECT_GE(lfo.Phase(), 0.0);
        EXPECT_LT(lfo.Phase(), 1.0);
        EXPECT_TRUE(std::isfinite(lfo.Value()));
    }
}

// Long runs keep the phase exact: after 10^8 floats (almost 19 minutes of
// stereo) it is where n x step says, and the wave has not drifted.
TEST(SweepLfo, PhaseKeepsItsPrecisionOverLongRuns) {
    const float rate = 1.0f;
    const long n = 100000000;
    const SweepLfo lfo = At(rate, 1.0f, n);
    const long double exact = (long double)n * (long double)(rate * SweepLfo::kRateFactor);
    const double expected = double(exact - std::floor(exact));
    EXPECT_NEAR(lfo.Phase(), expected, 1e-6);
}

}  // namespace
