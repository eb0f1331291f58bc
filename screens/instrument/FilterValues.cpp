/*
 * Steps, sets and reads the filter settings directly in the InstrumentFilter it is given, holding
 * each new value within its range. Changes to A or B end in HoldB, so lowering A can pull B down
 * with it, and raising A again does not bring B back. The slider functions work in both
 * directions, from fraction to value and from value to knob position.
 */
#include "screens/instrument/FilterValues.h"

#include <algorithm>

#include "engine/model/Instrument.h"

namespace {

constexpr float kRateFloorAt = 2.0f;   // a step down to this or less gives the lowest rate

// Value B never stands above value A.
void HoldB(InstrumentFilter& f) {
    if (f.lfoDepth > f.cutoff) f.lfoDepth = f.cutoff;
}

Relaxed<float>& Field(InstrumentFilter& f, FilterValue which) {
    return which == FilterValue::A ? f.cutoff : which == FilterValue::B ? f.lfoDepth : f.lfoRate;
}

}  // namespace

void StepFilterValue(InstrumentFilter& f, FilterValue which, int delta) {
    Relaxed<float>& v = Field(f, which);
    if (which == FilterValue::Rate) {
        // From 3.0 a step down reaches 2.0 and therefore jumps to the lowest rate; from 3.5 it
        // gives 2.5.
        if (delta < 0) v = v - 1.0f <= kRateFloorAt ? kLfoRateMin : v - 1.0f;
        else v = v + 1.0f > kLfoRateMax ? kLfoRateMax : v + 1.0f;
        return;
    }
    if (delta < 0) v = v - 1.0f <= 0.0f ? 0.0f : v - 1.0f;
    else v = v + 1.0f > kFilterValueMax ? kFilterValueMax : v + 1.0f;
    HoldB(f);
}

void SetFilterValueFromSlider(InstrumentFilter& f, FilterValue which, float fraction) {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (which == FilterValue::Rate) {
        const float rate = fraction * kLfoRateMax;
        f.lfoRate = rate < kLfoRateMin ? kLfoRateMin : rate;
        return;
    }
    Field(f, which) = fraction * kFilterValueMax;
    HoldB(f);
}

float FilterValueOf(const InstrumentFilter& f, FilterValue which) {
    return which == FilterValue::A ? f.cutoff : which == FilterValue::B ? f.lfoDepth : f.lfoRate;
}

int FilterSliderSteps(FilterValue which) { return which == FilterValue::Rate ? int(kLfoRateMax) : int(kFilterValueMax); }

int FilterSliderPosition(const InstrumentFilter& f, FilterValue which) {
    // Held to the track, so a stored value outside the range still puts the knob at one of the
    // ends.
    const float v = std::clamp(FilterValueOf(f, which), 0.0f, float(FilterSliderSteps(which)));
    return int(v);
}

uint32_t HeldFilterKind(const InstrumentFilter& f) {
    const uint32_t type = f.type;
    return type < kFilterKindFirst ? kFilterKindFirst : (type > kFilterKindLast ? kFilterKindLast : type);
}

void StepFilterKind(InstrumentFilter& f, int delta) {
    // Starts from the held kind: a stored 0 counts as 1, so a step up gives 2.
    uint32_t k = HeldFilterKind(f);
    if (delta > 0 && k < kFilterKindLast) ++k;
    else if (delta < 0 && k > kFilterKindFirst) --k;
    f.type = k;
}

void SetFilterShape(InstrumentFilter& f, uint32_t shape) {
    // An unknown shape is ignored and the current one stays.
    if (shape < kLfoKinds) f.lfoKind = shape;
}
