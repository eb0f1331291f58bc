#pragma once
// The configuration screen's steppers: which setting each "+" / "-" pair
// changes, where the pair lies, and the step and bounds of every setting.
#include <cstddef>
#include <cstdint>

#include "app/editor/PatternView.h"
#include "layouts/ConfigLayout.h"

enum class ConfigStepper : uint8_t {
    Amplification,
    Latency,
    Interpolation,
    MidiIn,
    MidiOutPort,
    MidiOutDelay,
    PatternChannels,
    KeyRepeatRate,
    KeyRepeatDelay,
    MouseRepeatRate,
    MouseRepeatDelay,
};
constexpr size_t kConfigStepperCount = size_t(ConfigStepper::MouseRepeatDelay) + 1;

enum class StepDirection : int8_t { Down = -1, Up = 1 };

struct ConfigStepperRow {
    ConfigStepper stepper;
    ConfigRegion plus, minus;
};
extern const ConfigStepperRow kConfigStepperRows[kConfigStepperCount];

// Amplification steps by 0.01 within 0..1.
constexpr float kAmplificationStep = 0.01f;
// Latency goes down only while above 2 ms; up it has no bound of its own (a
// driver holds it within its buffer).
constexpr int32_t kLatencyFloorMs = 2;
constexpr int32_t kMidiOutDelayMaxMs = 500;
constexpr int32_t kLastMidiDevice = 15;
constexpr int32_t kRepeatMax = 50;

// The automatic visible-channel setting (chosen from the song's channels).
constexpr int32_t kChannelsAuto = kPatternChannelsAuto;

// The value after one step of current in dir. Amplification is a volume 0..1,
// interpolation the engine mode 1..3, pattern channels 4, 8, 16, 24, 32 or
// kChannelsAuto (anything else counts as automatic).
float StepAmplification(float current, StepDirection dir);
// The volume as the screen shows it: whole percent, truncated.
int32_t AmplificationPercent(float volume);
int32_t StepConfigValue(ConfigStepper stepper, int32_t current, StepDirection dir);

// PATTERN_CHANNELS of a visible-channel setting: 0..4 for 4..32, 5 automatic.
constexpr int32_t kPatternChannelsAutoIndex = kPatternLayoutCount;
int32_t PatternChannelsIndex(int32_t channels);
// The engine's interpolation mode 1..3 as INTERPOLATION (0 none, 1 linear, 2 cubic).
int32_t InterpolationSetting(int32_t mode);
