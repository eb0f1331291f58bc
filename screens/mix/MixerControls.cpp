/*
 * Pure arithmetic behind the mixer's controls, apart from ApplyStripGains, which writes to the
 * engine's channels. Drags start from the fraction shown at the press and return a value clamped
 * to the control's range. Presses on buses, sends and routes clamp to the legal range around each
 * step, so an out-of-range stored number is corrected by the next press.
 */
#include "screens/mix/MixerControls.h"

#include <algorithm>

#include "engine/mixer/MixChannel.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/Pattern.h"

namespace {
constexpr float kStripGain = 2.0f;
constexpr float kMeterFall = 0.95f;

struct EqRange {
    float low, high;
};
constexpr EqRange kEqRanges[kEqBands] = {{15.0f, 50.0f}, {80.0f, 5000.0f}, {5000.0f, 22000.0f}};

const EqRange& EqRangeOf(int band) { return kEqRanges[std::clamp(band, 0, kEqBands - 1)]; }
}  // namespace

int FaderPosition(float value, float maximum, bool present) {
    // An absent strip or a maximum of zero rests at the bottom, which also avoids dividing by
    // zero. A value of 0.75 out of 3 gives 191.
    if (!present || maximum <= 0.0f) return kFaderSteps;
    return std::clamp(int((1.0f - value / maximum) * float(kFaderSteps)), 0, kFaderSteps);
}

float FaderDrag(float start, int dy, float maximum, float rate) {
    // The fader's fraction counts down from the top, hence 1 - start; KnobDrag takes its fraction
    // upwards. From 0.5 with maximum 3 and rate 0.0475, dragging down 10 pixels gives 1.5 - 0.475
    // = 1.025.
    return std::clamp(maximum * (1.0f - start) - float(dy) * rate, 0.0f, maximum);
}

float KnobDrag(float start, int dy, float maximum) {
    return std::clamp(start * maximum - float(dy) * kKnobRate, 0.0f, maximum);
}

float PanKnob(float start, int dy, bool rightButton) {
    return rightButton ? kPanCentre : KnobDrag(start, dy, 1.0f);
}

int HeldBus(int bus) { return std::clamp(bus, 0, kBusMax); }

int StepBus(int bus, bool up) { return HeldBus(bus + (up ? 1 : -1)); }

BusSwitch PressBusSwitch(BusSwitch s, bool ctrl, bool right) {
    // Holding first makes the step visible: a stored 20 lowered once becomes 14, not 15.
    s.bus = HeldBus(s.bus);
    if (ctrl) s.bus = StepBus(s.bus, right);
    else s.on = !s.on;
    return s;
}

int HeldSendTarget(int target) { return std::clamp(target, 0, kSendTargetMax); }

int StepSendTarget(int target, bool right) { return HeldSendTarget(HeldSendTarget(target) + (right ? 1 : -1)); }

float EqFrequency(int band, float fraction) {
    const EqRange& r = EqRangeOf(band);
    // The scale is linear: half a turn on band 1 gives 80 + 0.5 * 4920 = 2540 Hz.
    return r.low + std::clamp(fraction, 0.0f, 1.0f) * (r.high - r.low);
}

float EqFrequencyFraction(int band, float frequency) {
    const EqRange& r = EqRangeOf(band);
    return std::clamp((frequency - r.low) / (r.high - r.low), 0.0f, 1.0f);
}

float EqGain(float fraction) { return 2.0f * std::clamp(fraction, 0.0f, 1.0f) - 1.0f; }

float EqGainFraction(float gain) { return std::clamp((gain + 1.0f) * 0.5f, 0.0f, 1.0f); }

int HeldRouteTarget(int slot, int target) {
    if (target == kRouteNone) return kRouteNone;
    if (target > kLastRoutedSlot) return kRouteNone;
    // Routes lead only to later slots, so they cannot form a loop. Slot 3 asking for 2 gets 4; the
    // last slot gets none.
    if (target <= slot) return slot + 1 > kLastRoutedSlot ? kRouteNone : slot + 1;
    return target;
}

int StepRouteTarget(int slot, int target, bool right, bool left) {
    if (right && !left) {
        if (target < kLastRoutedSlot) ++target;
    } else if (left && target != kRouteNone && target > slot + 1) {
        // With both buttons down this branch runs, so left wins.
        --target;
    }
    return HeldRouteTarget(slot, target);
}

uint32_t MeterFrame(uint32_t point, int32_t sampleRate) {
    // The product is taken in 64 bits, and a negative rate counts as 0. Point 441 at 48000 Hz
    // reads frame 480.
    return uint32_t(uint64_t(point) * uint64_t(std::max(sampleRate, 0)) / uint64_t(kMeterRate));
}

float SmoothMeterLevel(float shown, float peak) {
    // A shown 100 with a peak of 50 falls to 95 + 2.5 = 97.5.
    return peak >= shown ? peak : kMeterFall * shown + (1.0f - kMeterFall) * peak;
}

void ApplyStripGains(SndEngine& engine, int slot, float volume, float pan) {
    for (int i = 0; i < kPatternTracks; ++i) {
        if (engine.GetChannelInstrument(i) != slot) continue;
        if (MixChannel* ch = engine.GetTrackChannel(i)) {
            // The factor 2 makes centre pan neutral: 0.5 * volume * 2 is the volume itself.
            ch->m_fOutGainL = (1.0f - pan) * volume * kStripGain;
            ch->m_fOutGainR = pan * volume * kStripGain;
        }
    }
}
