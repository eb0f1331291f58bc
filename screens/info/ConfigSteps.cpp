/*
 * Works out the value one click leads to, without touching the engine, the editor or the settings.
 * StepConfigValue picks the bounds for a stepper and leaves the move to StepWithin or StepFrom,
 * while amplification, being a float, has its own function. Pattern channels step through a list
 * by index. The caller applies and stores the result.
 */
#include "screens/info/ConfigSteps.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "engine/mixer/SndEngine.h"

// Rows must stay in the order of ConfigStepper, because the screen passes the row's index as the
// stepper; a swapped row would make its buttons change another setting.
const ConfigStepperRow kConfigStepperRows[kConfigStepperCount] = {
    {ConfigStepper::Amplification, ConfigRegion::AmplificationUp, ConfigRegion::AmplificationDown},
    {ConfigStepper::Latency, ConfigRegion::LatencyUp, ConfigRegion::LatencyDown},
    {ConfigStepper::Interpolation, ConfigRegion::InterpolationUp, ConfigRegion::InterpolationDown},
    {ConfigStepper::MidiIn, ConfigRegion::MidiInUp, ConfigRegion::MidiInDown},
    {ConfigStepper::MidiOutPort, ConfigRegion::MidiOutPortUp, ConfigRegion::MidiOutPortDown},
    {ConfigStepper::MidiOutDelay, ConfigRegion::MidiOutDelayUp, ConfigRegion::MidiOutDelayDown},
    {ConfigStepper::PatternChannels, ConfigRegion::ChannelsNext, ConfigRegion::ChannelsPrevious},
    {ConfigStepper::KeyRepeatRate, ConfigRegion::KeyRateUp, ConfigRegion::KeyRateDown},
    {ConfigStepper::KeyRepeatDelay, ConfigRegion::KeyDelayUp, ConfigRegion::KeyDelayDown},
    {ConfigStepper::MouseRepeatRate, ConfigRegion::MouseRateUp, ConfigRegion::MouseRateDown},
    {ConfigStepper::MouseRepeatDelay, ConfigRegion::MouseDelayUp, ConfigRegion::MouseDelayDown},
};

namespace {
constexpr int32_t kAutoIndex = kPatternChannelsAutoIndex;
static_assert(std::size(kPatternChannelsSettings) == size_t(kAutoIndex) + 1, "one setting per index");

// A value already outside the bounds is not pulled in: with 0..50, a current 60 stays 60 going up
// and becomes 59 going down.
int32_t StepWithin(int32_t current, StepDirection dir, int32_t low, int32_t high) {
    if (dir == StepDirection::Up) return current < high ? current + 1 : current;
    return current > low ? current - 1 : current;
}

int32_t StepFrom(int32_t current, StepDirection dir, int32_t low) {
    // StepWithin compares before it adds, so the largest integer stays put instead of overflowing.
    return StepWithin(current, dir, low, std::numeric_limits<int32_t>::max());
}
}  // namespace

float StepAmplification(float current, StepDirection dir) {
    return std::clamp(current + (dir == StepDirection::Up ? kAmplificationStep : -kAmplificationStep), 0.0f, 1.0f);
}

int32_t AmplificationPercent(float volume) {
    // Steps of 0.01 in float land a little below their whole percent (87
    // steps up from 0 give 0.8699995); that much under one is taken as it.
    constexpr float kShortfall = 1e-3f;
    return int32_t(volume * 100.0f + kShortfall);
}

int32_t PatternChannelsIndex(int32_t channels) {
    for (int32_t i = 0; i < kAutoIndex; ++i)
        if (kPatternChannelsSettings[i] == channels) return i;
    // The loop leaves out the last entry, the automatic one, and whatever it did not match ends
    // here.
    return kAutoIndex;
}

int32_t InterpolationSetting(int32_t mode) {
    if (mode == kInterpNone) return 0;
    if (mode == kInterpCubic) return 2;
    // Linear, and also the fallback for a mode outside the known three.
    return 1;
}

int32_t StepConfigValue(ConfigStepper stepper, int32_t current, StepDirection dir) {
    switch (stepper) {
    // Handled by StepAmplification; here the value passes through unchanged.
    case ConfigStepper::Amplification: return current;
    case ConfigStepper::Latency: return StepFrom(current, dir, kLatencyFloorMs);
    case ConfigStepper::Interpolation: return StepWithin(current, dir, kInterpNone, kInterpCubic);
    case ConfigStepper::MidiIn:
    case ConfigStepper::MidiOutPort: return StepWithin(current, dir, 0, kLastMidiDevice);
    case ConfigStepper::MidiOutDelay: return StepWithin(current, dir, 0, kMidiOutDelayMaxMs);
    case ConfigStepper::PatternChannels: {
        const int32_t index = PatternChannelsIndex(current);
        // Up from 32 goes from index 4 to 5, automatic, and down from automatic returns to 32. An
        // unlisted 12 counts as automatic, so down gives 32 as well.
        return kPatternChannelsSettings[StepWithin(index, dir, 0, kAutoIndex)];
    }
    case ConfigStepper::KeyRepeatRate:
    // Rates stop at 1, while the delays below may reach 0.
    case ConfigStepper::MouseRepeatRate: return StepWithin(current, dir, 1, kRepeatMax);
    case ConfigStepper::KeyRepeatDelay:
    case ConfigStepper::MouseRepeatDelay: return StepWithin(current, dir, 0, kRepeatMax);
    }
    return current;
}
