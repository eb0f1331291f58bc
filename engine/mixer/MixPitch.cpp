/*
 * Works out pitch in stages: a note and finetune give a period, a period gives a frequency, and a
 * frequency gives the step by which a voice advances through its sample.
 */
#include "engine/mixer/MixPitch.h"

#include <cmath>

double LinearPeriod(int32_t note, int32_t fineTune) {
    return double(7680 - note * 64 - fineTune / 2);
}

uint32_t PeriodToFrequency(double period) {
    const float kInv768 = 0.0013020834f;
    double f = 8363.0 * std::pow(2.0, (4608.0 - period) * double(kInv768));
    // Written negated so that NaN also ends up as 0; converting NaN or a too large value to
    // uint32_t would be undefined.
    if (!(f >= 0.0)) return 0;
    if (f >= 4294967295.0) return 0xFFFFFFFFu;
    return uint32_t(f);
}

uint32_t FrequencyToStep(uint32_t frequency, uint32_t rate) {
    if (rate == 0) return 0;
    uint32_t whole = frequency / rate;
    uint32_t rest = frequency % rate;
    return (whole << 18) + uint32_t(double(rest) / double(rate) * 262144.0);
}

int32_t NoteFromPeriod(double period) { return int32_t((7680.0 - period) / 64.0); }

int32_t FineTuneFromPeriod(double period) {
    double d = 7680.0 - period;
    int32_t note = int32_t(d / 64.0);
    return int32_t((d - double(note) * 64.0) * 2.0);
}

namespace {
int32_t AmigaBase(int32_t exponent) {
    const float kTwelfth = 0.083333336f;
    return int32_t(13.375 * std::pow(2.0, double(exponent) * double(kTwelfth)));
}
}  // namespace

int32_t AmigaPeriod(int32_t note, int32_t fineTune) {
    int32_t p = AmigaBase(132 - note);
    // A negative finetune leans towards the longer period one semitone down: -64 lands about
    // halfway.
    if (fineTune < 0 && note > 0) {
        int32_t next = AmigaBase(133 - note);
        return p - (-fineTune) * (p - next) / 128;
    }
    int32_t prev = AmigaBase(131 - note);
    return p - (p - prev) * fineTune / 128;
}
