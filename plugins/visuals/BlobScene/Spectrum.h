#pragma once
// The ray-traced visual's sound analysis: the spectrum of the 1,024 wave
// values taken as one signal, smoothed over frames, the three band levels
// and the overall level; and the bars that show the spectrum.
#include <cstdint>

#include "app/plugins/VisualPlugin.h"

namespace rt {

constexpr int kFftSize = kVisualWaveValues;  // real values in
constexpr int kSpectrumBins = kFftSize / 2;  // bins 0..511 kept

// The unnormalised DFT of 1,024 real values by a 512-point complex FFT of
// the even and odd values and the split step.
class RealFft {
public:
    RealFft();
    // re[k], im[k] for k = 0..511.
    void Transform(const float* x, float* re, float* im);

private:
    static constexpr int kHalf = kFftSize / 2;
    float m_cos[kHalf], m_sin[kHalf];  // e^(-2 pi i k / 1024) for the split
    int m_reverse[kHalf];
    float m_re[kHalf], m_im[kHalf];
};

struct BandLevels {
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    float level = 0.0f;  // overall loudness
    float sum = 0.0f;    // b0 + b1 + b2
};

// One frame's analysis: the scaled wave into scaledWave (1,024 values), the
// smoothed spectrum updated in spectrum (512 values used), the levels updated.
class SpectrumAnalyser {
public:
    void Analyse(const float* wave, float* scaledWave, float* spectrum, BandLevels* levels);

private:
    RealFft m_fft;
    float m_re[kSpectrumBins], m_im[kSpectrumBins];
};

// The height in pixels of the bar of spectrum value s in a picture h high:
// trunc(150 s) while that is at most h / 3, else 60.
int BarHeight(float s, int height);

// The bars over the middle band: column i + 1 shows spectrum[i] as a bar
// from row 2 h / 3 - 3 upwards, red at the bottom fading to white. Pixels
// are B, G, R, x.
void DrawSpectrumBars(uint32_t* pixels, int width, int height, const float* spectrum);

}  // namespace rt
