// The ray-traced visual's sound analysis and its spectrum bars.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

#include "plugins/visuals/BlobScene/Spectrum.h"

namespace {

using rt::kFftSize;
using rt::kSpectrumBins;

// Reference for the fast transform: the defining sum of x[n] e^(-2 pi i k n / N), taken term by
// term in double precision and not divided by N. It costs a full pass over x for each bin, and x
// must hold kFftSize values.
std::vector<std::complex<double>> NaiveDft(const std::vector<float>& x) {
    std::vector<std::complex<double>> out(kSpectrumBins);
    for (int k = 0; k < kSpectrumBins; ++k) {
        std::complex<double> sum;
        for (int n = 0; n < kFftSize; ++n)
            sum += double(x[size_t(n)]) * std::polar(1.0, -2.0 * M_PI * k * n / kFftSize);
        out[size_t(k)] = sum;
    }
    return out;
}

// The signals have spectra that are easy to predict: the impulse gives 1 in each bin, the late one
// the same size 0.5 everywhere with a turning phase, which shows up a wrong sign in the exponent.
// The bin 10 cosine peaks at 1024 / 2 = 512 in the real part.
TEST(RealFft, MatchesTheNaiveDft) {
    const struct {
        const char* name;
        std::function<float(int)> signal;
    } cases[] = {
        {"impulse", [](int n) { return n == 0 ? 1.0f : 0.0f; }},
        {"late impulse", [](int n) { return n == 777 ? 0.5f : 0.0f; }},
        {"constant", [](int) { return 0.25f; }},
        {"bin 10 cosine", [](int n) { return float(std::cos(2.0 * M_PI * 10 * n / kFftSize)); }},
        {"bin 301 sine", [](int n) { return float(std::sin(2.0 * M_PI * 301 * n / kFftSize)); }},
        {"noise", [](int n) { return float(int((n * 2654435761u) >> 20) % 2001 - 1000) / 1000.0f; }},
        {"odd only", [](int n) { return n % 2 ? 1.0f : -1.0f; }},
    };
    rt::RealFft fft;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> x(kFftSize);
        for (int n = 0; n < kFftSize; ++n) x[size_t(n)] = c.signal(n);
        std::vector<float> re(kSpectrumBins), im(kSpectrumBins);
        fft.Transform(x.data(), re.data(), im.data());
        const auto expected = NaiveDft(x);
        for (int k = 0; k < kSpectrumBins; ++k) {
            // The tolerance is absolute: against a peak of 512 it is about 4 parts in a million,
            // close to what float can hold.
            ASSERT_NEAR(re[size_t(k)], expected[size_t(k)].real(), 2e-3) << "bin " << k;
            ASSERT_NEAR(im[size_t(k)], expected[size_t(k)].imag(), 2e-3) << "bin " << k;
        }
    }
}

// Keeps the buffers and the analyser together between calls of Run, because each frame's spectrum
// is smoothed with the one before. All starts at zero, so the first Run gives a third of the
// measured value.
struct Analysis {
    std::vector<float> wave = std::vector<float>(kFftSize, 0.0f);
    std::vector<float> scaled = std::vector<float>(kFftSize, 0.0f);
    std::vector<float> spectrum = std::vector<float>(kFftSize, 0.0f);
    rt::BandLevels levels;
    rt::SpectrumAnalyser analyser;
    void Run() { analyser.Analyse(wave.data(), scaled.data(), spectrum.data(), &levels); }
};

TEST(SpectrumAnalyser, ScalesTheWaveAndMeasuresBinsAndLevel) {
    auto a = std::make_unique<Analysis>();
    // A cosine of bin 20 at 1/4 of full scale: x = 0.125 cos, X[20] = 1024/2 x 0.125 = 64, m = 0.5.
    for (int n = 0; n < kFftSize; ++n)
        a->wave[size_t(n)] = 8192.0f * float(std::cos(2.0 * M_PI * 20 * n / kFftSize));
    a->Run();
    // Samples are divided by 65536: 8192 / 65536 = 0.125, and full scale becomes 0.5.
    EXPECT_FLOAT_EQ(a->scaled[0], 0.125f);
    EXPECT_NEAR(a->spectrum[20], 0.5f / 3.0f, 1e-4);  // (2 x 0 + 0.5) / 3
    EXPECT_NEAR(a->spectrum[100], 0.0f, 1e-4);
    // Band 0 holds bins 0..41: b0 = (0 + 0.0234375 x S[20]) / 2.
    EXPECT_NEAR(a->levels.b0, 0.0234375f * a->spectrum[20] / 2.0f, 1e-5);
    EXPECT_NEAR(a->levels.b1, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(a->levels.sum, a->levels.b0 + a->levels.b1 + a->levels.b2);
    double loud = 0;
    for (float v : a->wave) loud += std::fabs(std::trunc(v));
    // The divisor is 1024 x 32768, so the level is the mean absolute sample as a part of full
    // scale, here about 0.25 x 2 / pi = 0.16.
    EXPECT_NEAR(a->levels.level, loud / 33554432.0, 1e-4);

    // Loud values are held at 1 before smoothing.
    auto full = std::make_unique<Analysis>();
    for (int n = 0; n < kFftSize; ++n)
        full->wave[size_t(n)] = 32767.0f * float(std::cos(2.0 * M_PI * 5 * n / kFftSize));
    full->Run();
    // Full scale gives X[5] = 512 x 0.5 = 256. At the rate above, where 64 gives 0.5, that is 2,
    // held at 1 and then smoothed to (0 + 1) / 3.
    EXPECT_NEAR(full->spectrum[5], 1.0f / 3.0f, 1e-4);
}

TEST(SpectrumAnalyser, SilenceDecaysTheSpectrumToTwoThirdsAFrame) {
    auto a = std::make_unique<Analysis>();
    for (int n = 0; n < kFftSize; ++n) a->wave[size_t(n)] = 20000.0f * float(std::sin(0.3 * n) + std::sin(1.7 * n));
    for (int i = 0; i < 5; ++i) a->Run();
    std::fill(a->wave.begin(), a->wave.end(), 0.0f);
    for (int frame = 0; frame < 30; ++frame) {
        const std::vector<float> before = a->spectrum;
        const float bands = a->levels.sum;
        a->Run();
        for (int k = 0; k < kSpectrumBins; ++k)
            ASSERT_NEAR(a->spectrum[size_t(k)], before[size_t(k)] * 2.0f / 3.0f, 1e-6f + 1e-6f * before[size_t(k)]);
        EXPECT_EQ(a->levels.level, 0.0f);
        // Bands are smoothed a second time on top of the spectrum, so they have no fixed ratio
        // from frame to frame; they only must not rise.
        EXPECT_LE(a->levels.sum, bands);
    }
    EXPECT_LT(a->levels.sum, 1e-4f);
}

// The height is s x 150 cut to a whole number, so 0.01 gives 1 and 0.53 gives 79. Past 80 it drops
// to 60 instead of stopping at the limit: 0.54 would be 81.
TEST(SpectrumBars, Heights) {
    const struct {
        float s;
        int height;
    } cases[] = {
        {0.0f, 0}, {-0.2f, 0}, {0.5f, 75}, {0.6f, 60},  // 90 is above 80: shown as 60
        {0.53f, 79}, {0.54f, 60}, {0.01f, 1}, {1.0f, 60},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::BarHeight(c.s, 240), c.height) << c.s;
}

TEST(SpectrumBars, RedAtTheBottomFadingToWhite) {
    // A background that is neither black nor a bar colour, so untouched pixels can be told from
    // drawn ones.
    std::vector<uint32_t> px(320 * 240, 0x00123456u);
    std::vector<float> s(kFftSize, 0.0f);
    s[0] = 0.5f;   // column 1: 75 pixels
    s[10] = 0.6f;  // column 11: 60 pixels
    s[317] = 0.1f; // column 318: 15 pixels, the last bar
    rt::DrawSpectrumBars(px.data(), 320, 240, s.data());
    auto at = [&](int x, int y) { return px[size_t(y) * 320 + size_t(x)]; };
    EXPECT_EQ(at(1, 157), 0xFFFF0000u);          // j = 0: all bottom colour
    // Green and blue are 255 x j / height, cut to a whole number: 255 x 74 / 75 = 251, or FB. As j
    // ends at height - 1, the top pixel stays just short of white.
    EXPECT_EQ(at(1, 157 - 74), 0xFFFFFBFBu);     // j = 74 of 75
    EXPECT_EQ(at(1, 157 - 75), 0x00123456u);     // above the bar
    EXPECT_EQ(at(1, 158), 0x00123456u);          // below the bar
    EXPECT_EQ(at(11, 157 - 30), 0xFFFF7F7Fu);    // halfway up a 60-pixel bar
    EXPECT_EQ(at(11, 157 - 60), 0x00123456u);
    EXPECT_EQ(at(318, 157 - 14), 0xFFFFEEEEu);
    EXPECT_EQ(at(319, 157), 0x00123456u);        // the last column has no bar
    EXPECT_EQ(at(0, 157), 0x00123456u);
    EXPECT_EQ(at(2, 157), 0x00123456u);          // a spectrum value of 0 draws nothing
}

}  // namespace
