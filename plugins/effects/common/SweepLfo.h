#pragma once
// The sweep LFO of the flanger and the chorus. Timing is fixed for 44,100
// frames per second of interleaved stereo: the rate parameter v gives a period
// of 8,820 / v floats (v x 10 Hz).
//
// The phase is kept as the position within the period (a fraction 0 <= t < 1,
// in double), so the sweep stays exact over any running time. A rate of 0 holds
// the LFO where it is (at 0 after a reset).
#include <cmath>

#include "plugins/effects/common/FxDsp.h"

class SweepLfo {
public:
    // 1 / 8,820 as the single-precision factor from the rate parameter to the
    // phase step per float.
    static constexpr float kRateFactor = 0.000113378686f;
    static constexpr float kTwoPi = 6.28318548f;

    void Reset() { m_phase = 0.0; }

    // Once per block: rate parameter and shape (triangle when type >= 0.5).
    void Begin(float rate, float type) {
        const float k = rate * kRateFactor;
        m_step = std::isfinite(k) ? double(k) : 0.0;
        m_triangle = !(type < 0.5f);
    }

    float Value() const { return m_triangle ? Triangle(m_phase) : Sine(m_phase); }

    // One float further along the period.
    void Advance() {
        m_phase += m_step;
        if (m_phase >= 1.0 || m_phase < 0.0) m_phase -= std::floor(m_phase);
    }

    double Phase() const { return m_phase; }

    static float Sine(double t) { return float(std::sin(double(kTwoPi) * t)); }

    // Rises 0 -> 1 over the first eighth, falls 1 -> -1 over the next three
    // quarters and rises -1 -> 0 over the last eighth.
    static float Triangle(double t) {
        if (t < 0.125) return float(t * 8.0);
        if (t < 0.5) return float(1.0 - (t - 0.125) / 0.375);
        if (t < 0.875) return float(-(t - 0.5) / 0.375);
        return float((t - 0.875) * 8.0 - 1.0);
    }

private:
    double m_phase = 0.0;
    double m_step = 0.0;
    bool m_triangle = true;
};

// The swept read position of the flanger and the chorus, per block.
struct SweepGeometry {
    float base;    // D: the base delay in floats
    float swing;   // A: the LFO's swing in floats
    float centre;  // B: the centre of the sweep behind the write index

    // delay: 0..1 -> 1 .. 353.8 floats (0 .. 4 ms); depth: fraction of D.
    static SweepGeometry From(float delay, float depth) {
        const float d = delay * 352.8f + 1.0f;
        return {d, d * depth, 2.0f * d};
    }

    // Index into a line of (mask + 1) floats, floored so that positions before
    // the start of the line wrap to its end without a double hit at the seam.
    int32_t ReadIndex(int32_t w, float lfo, int32_t mask) const {
        return fxdsp::FloorIndex(double(float(w) - centre + lfo * swing)) & mask;
    }
};
