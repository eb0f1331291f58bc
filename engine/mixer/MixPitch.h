#pragma once
// Pitch and gain arithmetic of the mixing channels: linear and Amiga periods,
// period -> frequency -> 14.18 fixed-point step, and the pan/volume gains.
#include <cstdint>

constexpr double kMaxLinearPeriod = 7680.0;
constexpr uint32_t kStepOne = 0x40000;     // one frame per output frame in 14.18
constexpr uint32_t kFracMask = 0x3FFFF;

// 7680 - note x 64 - fineTune / 2 (the halving truncates toward zero); not clamped.
double LinearPeriod(int32_t note, int32_t fineTune);
// trunc(8363 x 2^((4608 - p) / 768)).
uint32_t PeriodToFrequency(double period);
// (f / rate) x 2^18 in 14.18 fixed point; 0 for a rate of 0.
uint32_t FrequencyToStep(uint32_t frequency, uint32_t rate);
// Note and finetune that a linear period stands for.
int32_t NoteFromPeriod(double period);
int32_t FineTuneFromPeriod(double period);
// Amiga period of a note with a finetune in 1/128 semitone.
int32_t AmigaPeriod(int32_t note, int32_t fineTune);

// Gains of a voice with pan byte q at channel volume v (0..128); inline, as every
// tick computes them for every voice.
inline float PanGainLeft(uint32_t pan, int32_t volume) {
    int32_t q = int32_t(pan & 0xFF);
    int32_t m = 255 - q < 128 ? 255 - q : 128;
    return float(m * volume) * 0.003f / 128.0f;
}
inline float PanGainRight(uint32_t pan, int32_t volume) {
    int32_t q = int32_t(pan & 0xFF);
    int32_t m = q < 128 ? q : 128;
    return float(m * volume) * 0.003f / 128.0f;
}
