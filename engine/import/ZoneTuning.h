#pragma once
// What the AKP and SoundFont 2 importers share: the pitch of a sample from
// its recording rate, and the four-point real-time volume envelope both
// build from their envelope times.
#include <cstdint>

class Instrument;

namespace ZoneTuning {

// Semitones (64 period units each) and finetune (2 per period unit) of a
// sample recorded at rate Hz, relative to 8363 Hz at note 48: a rate of
// 8363 gives {48, 0}. A rate of 0 is taken as 8363.
struct RateTuning {
    int note;
    int fineTune;
};
RateTuning FromRate(uint32_t rate);

// Held within the relative notes the player can use (-96..95).
int8_t ClampRelativeNote(int64_t note);

// Folds a finetune sum into one semitone of 127 steps, moving the
// relative note by the semitones folded away.
void FoldFineTune(int64_t& note, int64_t& fineTune);

// Envelope x positions from a time in seconds x 50 (ticks), held within
// 0..420 in floating point before converting.
uint16_t EnvelopeTicks(double ticks);

// The instrument's first volume envelope becomes an enabled real-time
// envelope of four points, sustained at the last one.
void SetRealTimeVolumeEnvelope(Instrument* instrument, const uint16_t x[4], const uint16_t y[4]);

}  // namespace ZoneTuning
