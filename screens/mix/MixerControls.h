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
// A destination held to what slot may route to: a later slot up to 7, else none.
int HeldRouteTarget(int slot, int target);
// The destination of a route of slot after a press: the right button walks
// up, the left down but never below the next slot.
int StepRouteTarget(int slot, int target, bool right, bool left);
// The stereo frame that meter sampling point j reads at sampleRate.
uint32_t MeterFrame(uint32_t point, int32_t sampleRate);
// Fast rise, slow fall.
float SmoothMeterLevel(float shown, float peak);
// Every track channel playing instrument slot gets the strip's left and right gains.
void ApplyStripGains(SndEngine& engine, int slot, float volume, float pan);
