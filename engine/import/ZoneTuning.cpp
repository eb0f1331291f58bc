/*
 * Pitch and envelope arithmetic for importers, kept within the ranges the instrument model takes.
 */
#include "engine/import/ZoneTuning.h"

#include <algorithm>
#include <cmath>

#include "engine/model/Envelope.h"
#include "engine/model/Instrument.h"

namespace ZoneTuning {

RateTuning FromRate(uint32_t rate) {
    if (rate == 0) return {48, 0};
    // A u32 rate keeps x finite: log2 lies within -13.1..19.
    double x = 3072.0 + 768.0 * std::log2(double(rate) * 0.00011957432);
    double n = std::trunc(x / 64.0);
    // 64 units make a semitone, and the rest is doubled into finetune: 11025 Hz gives x of about
    // 3378.2, so note 52 with 50.2 units left, or finetune 100.
    return {int(n), int(std::trunc(2.0 * (x - 64.0 * n)))};
}

int8_t ClampRelativeNote(int64_t note) { return int8_t(std::clamp<int64_t>(note, -96, 95)); }

void FoldFineTune(int64_t& note, int64_t& fineTune) {
    // Finetune 300 becomes 46 with the note raised by 2; -127 and 127 stay as they are.
    while (fineTune < -127) {
        --note;
        fineTune += 127;
    }
    while (fineTune > 127) {
        ++note;
        fineTune -= 127;
    }
}

uint16_t EnvelopeTicks(double ticks) {
    if (!(ticks > 0.0)) return 0;  // also NaN
    return uint16_t(std::trunc(std::min(ticks, double(kEnvelopeMaxX))));
}

void SetRealTimeVolumeEnvelope(Instrument* instrument, const uint16_t x[4], const uint16_t y[4]) {
    Envelope& env = instrument->m_envelopes[kEnvVolume][0];
    env.SetRealTime(true);
    env.SetEnabled(true);
    env.SetNumPoints(4);
    for (int i = 0; i < 4; ++i) env.SetPoint(i, x[i], y[i]);
    env.SetSustainOn(true);
    env.SetSustainPoint(3);
    env.SetLoopOn(false);
}

}  // namespace ZoneTuning
