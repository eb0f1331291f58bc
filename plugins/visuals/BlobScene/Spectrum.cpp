/*
 * Turns one frame of wave values into a smoothed spectrum, three band levels and a loudness, and
 * paints a spectrum as bars. Analyse scales the wave, transforms it and mixes the magnitudes into
 * the caller's spectrum; the bands are then summed from that smoothed result, so the order
 * matters. The caller's spectrum and levels carry the history and must be kept from one frame to
 * the next.
 */
#include "plugins/visuals/BlobScene/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace rt {

namespace {

constexpr float kWaveScale = 1.0f / 65536.0f;   // 2^-16
// 1,024 values of magnitude 32,768 sum to 2^25, so a full-scale frame gives level 1.
constexpr float kLevelScale = 1.0f / 33554432.0f;  // 2^-25
constexpr float kMagnitudeScale = 0.0078125f;
constexpr float kSmoothing = 0.33333334f;
constexpr float kBandScale = 0.0234375f;
// Bins of the three bands: [first, last].
constexpr int kBands[3][2] = {{0, 41}, {42, 84}, {85, 127}};
constexpr float kBarScale = 150.0f;
constexpr int kBarCapped = 60;
constexpr uint32_t kBarBottom = 0xFFFF0000u;
constexpr uint32_t kBarTop = 0xFFFFFFFFu;
constexpr double kTwoPi = 6.283185307179586;

}  // namespace

RealFft::RealFft() {
    int bits = 0;
    while ((1 << bits) < kHalf) ++bits;
    for (int i = 0; i < kHalf; ++i) {
        int r = 0;
        // Mirrors the 9 index bits: i = 1 goes to 256, i = 3 to 384.
        for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
        m_reverse[i] = r;
        m_cos[i] = float(std::cos(kTwoPi * i / kFftSize));
        m_sin[i] = float(-std::sin(kTwoPi * i / kFftSize));
    }
}

void RealFft::Transform(const float* x, float* re, float* im) {
    // z[n] = x[2n] + i x[2n + 1], in bit-reversed order.
    for (int n = 0; n < kHalf; ++n) {
        m_re[m_reverse[n]] = x[2 * n];
        m_im[m_reverse[n]] = x[2 * n + 1];
    }
    for (int size = 2; size <= kHalf; size <<= 1) {
        // The tables step by 1/1024 of a turn, so size 8 uses every 128th entry: j = 1 reads index
        // 128, an eighth of a turn.
        const int half = size / 2, stride = kFftSize / size;  // twiddle e^(-2 pi i j / size)
        for (int start = 0; start < kHalf; start += size) {
            for (int j = 0; j < half; ++j) {
                const float wr = m_cos[j * stride], wi = m_sin[j * stride];
                const int a = start + j, b = a + half;
                const float tr = m_re[b] * wr - m_im[b] * wi;
                const float ti = m_re[b] * wi + m_im[b] * wr;
                m_re[b] = m_re[a] - tr;
                m_im[b] = m_im[a] - ti;
                m_re[a] += tr;
                m_im[a] += ti;
            }
        }
    }
    // Split: X[k] = E[k] + W^k O[k] with E, O from Z[k] and conj(Z[N/2 - k]).
    for (int k = 0; k < kHalf; ++k) {
        // The mask sends k = 0 to itself instead of to index 512, past the end; re[0] then becomes
        // the sum of all values and im[0] becomes 0.
        const int m = (kHalf - k) & (kHalf - 1);
        const float zr = m_re[k], zi = m_im[k], cr = m_re[m], ci = -m_im[m];
        const float er = 0.5f * (zr + cr), ei = 0.5f * (zi + ci);
        // O[k] = (Z[k] - conj(Z[N/2 - k])) / 2i
        const float dr = zr - cr, di = zi - ci;
        const float orr = 0.5f * di, oi = -0.5f * dr;
        const float wr = m_cos[k], wi = m_sin[k];
        re[k] = er + orr * wr - oi * wi;
        im[k] = ei + orr * wi + oi * wr;
    }
}

void SpectrumAnalyser::Analyse(const float* wave, float* scaledWave, float* spectrum, BandLevels* levels) {
    // Values that are no numbers count as silence.
    for (int i = 0; i < kFftSize; ++i) scaledWave[i] = std::isfinite(wave[i]) ? wave[i] * kWaveScale : 0.0f;
    m_fft.Transform(scaledWave, m_re, m_im);
    for (int k = 0; k < kSpectrumBins; ++k) {
        float m = (std::fabs(m_re[k]) + std::fabs(m_im[k])) * kMagnitudeScale;
        if (m > 1.0f) m = 1.0f;
        // Moves a third of the way to the new value per frame: from 0, a steady 0.9 gives 0.3,
        // 0.5, 0.63.
        spectrum[k] = (2.0f * spectrum[k] + m) * kSmoothing;
    }
    int64_t loud = 0;
    for (int i = 0; i < kFftSize; ++i) {
        const float v = std::isfinite(wave[i]) ? std::clamp(wave[i], -2147483648.0f, 2147483520.0f) : 0.0f;
        loud += std::llabs(int64_t(std::trunc(v)));
    }
    levels->level = float(loud) * kLevelScale;
    float* bands[3] = {&levels->b0, &levels->b1, &levels->b2};
    for (int b = 0; b < 3; ++b) {
        float s = 0.0f;
        for (int k = kBands[b][0]; k <= kBands[b][1]; ++k) s += spectrum[k];
        *bands[b] = (*bands[b] + kBandScale * s) * 0.5f;
    }
    levels->sum = levels->b2 + levels->b1 + levels->b0;
}

int BarHeight(float s, int height) {
    const float n = kBarScale * s;
    // Negated so that a NaN also gives no bar.
    if (!(n > 0.0f)) return 0;
    // At height 240 the limit is 80: s = 0.5 gives 75, while s = 0.6 would give 90 and drops to
    // 60.
    return n <= float(height / 3) ? int(n) : kBarCapped;
}

void DrawSpectrumBars(uint32_t* pixels, int width, int height, const float* spectrum) {
    const int base = 2 * (height / 3) - 3;
    for (int i = 0; i + 2 < width && i < kSpectrumBins; ++i) {
        const int n = BarHeight(spectrum[i], height);
        for (int j = 0; j < n; ++j) {
            const int row = base - j;
            // A capped bar can be taller than the room above it: at height 90 base is 57, and 60
            // rows would run past row 0.
            if (row < 0) break;
            // j stays below n, so w does not reach 1: with n = 4 the green byte runs 0, 63, 127,
            // 191.
            const float w = float(j) / float(n);
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const float a = float((kBarBottom >> shift) & 0xFF), b = float((kBarTop >> shift) & 0xFF);
                out |= uint32_t((1.0f - w) * a + w * b) << shift;
            }
            pixels[size_t(row) * size_t(width) + size_t(i + 1)] = out;
        }
    }
}

}  // namespace rt

