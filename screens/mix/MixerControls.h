#pragma once
// The mixer's value mapping: faders and knobs from the value shown at the
// press and the mouse's vertical movement, stepped buses and effect routes,
// the gains of the playing channels, and the meters' sampling points.
#include <cstdint>

#include "engine/model/Song.h"

class SndEngine;

inline constexpr float kStripVolumeMax = 3.0f;   // channel, effect and sub-group faders
inline constexpr float kMasterVolumeMax = 2.0f;
inline constexpr float kSendLevelMax = 2.5f;
inline constexpr float kStripFaderRate = 0.0475f;      // per pixel
inline constexpr float kMasterFaderRate = 0.0316667f;  // per pixel
inline constexpr float kKnobRate = 0.015f;             // per pixel
inline constexpr float kPanCentre = 0.5f;
inline constexpr int kFaderSteps = 255;
inline constexpr int kBusMax = 15;
inline constexpr int kLastRoutedSlot = kEffectRoutes - 1;
inline constexpr int kMeterRate = 44100;
inline constexpr int kSendTargetMax = kEffectRoutes - 1;  // sub-group sends feed effect slots 0..7

// What a bus switch holds: its on flag (group output on, effect playing,
// sub-group on) and its output bus.
struct BusSwitch {
    bool on = false;
    int bus = 0;
};

// The fader position of a value: 0 at the top (the maximum), 255 at the bottom and for an empty strip.
int FaderPosition(float value, float maximum, bool present);
// The value after a drag of dy pixels (down positive) from the shown fraction start.
float FaderDrag(float start, int dy, float maximum, float rate);
// A knob of 0..maximum dragged dy pixels from the shown fraction start.
float KnobDrag(float start, int dy, float maximum);
// A pan knob: the right button centres it exactly.
float PanKnob(float start, int dy, bool rightButton);
// An output bus one step up or down, held within 0..15.
int StepBus(int bus, bool up);
// A bus read from a file held to 0..15.
int HeldBus(int bus);
// A press on a bus switch: without Ctrl it toggles the on flag; with Ctrl the
// right button raises the bus and the left lowers it (held bus first).
BusSwitch PressBusSwitch(BusSwitch s, bool ctrl, bool right);
// A sub-group send target held to the effect slots 0..7, and one step of it
// (right button up, left down).
int HeldSendTarget(int target);
int StepSendTarget(int target, bool right);
// The equaliser knobs: band 0 low (15..50 Hz), 1 mid (80..5000 Hz), 2 high
// (5000..22000 Hz); the gain -1..1 on the whole knob.
float EqFrequency(int band, float fraction);
float EqFrequencyFraction(int band, float frequency);
float EqGain(float fraction);
float EqGainFraction(float gain);
// A destination held to what slot may route to: a later slot up to 7, else none.
int HeldRouteTarget(int slot, int target);
// The destination of a route of slot after a press: the right button walks
// up, the left down but never below the next slot.
int StepRouteTarget(int slot, int target, bool right, bool left);
// The stereo frame that meter sampling point j reads at sampleRate.
uint32_t MeterFrame(uint32_t point, int32_t sampleRate);
// Fast rise, slow fall: the rule of the bus meters.
float SmoothMeterLevel(float shown, float peak);
// Every track channel playing instrument slot gets the strip's left and right gains.
void ApplyStripGains(SndEngine& engine, int slot, float volume, float pan);
