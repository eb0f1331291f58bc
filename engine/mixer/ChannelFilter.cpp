#include "engine/mixer/ChannelFilter.h"

#include <cmath>
#include <type_traits>

namespace {

// Angle per Hz; both assume a 44,100 Hz rate whatever the engine runs at.
constexpr float kAngleK1 = 0.00014247619f;  // 6.2832 / 44100
constexpr float kAngleK2 = 0.00014247166f;  // 6.283 / 44100

// Largest pole radius (or damping) the resonant kinds accept; 1.0 and above
// would make them ring up without bound.
constexpr float kMaxPoleRadius = 0.9999f;

float LimitRadius(float r) { return r > kMaxPoleRadius ? kMaxPoleRadius : r; }

const char* Pick(int32_t index, const char* name, const char* p1, const char* p2) {
    if (index == 1) return p1;
    if (index == 2) return p2;
    return name;
}

}  // namespace

float ClampFilterFrequency(float hz) {
    if (!(hz >= 1.0f)) return 1.0f;  // also catches NaN
    if (hz > 10000.0f) return 10000.0f;
    return hz;
}

float FloorFilterAmount(float value) {
    if (!(value >= 0.01f)) return 0.01f;
    return value;
}

// --- base: no filter ---

void ChannelFilter::Process(float*, int32_t) {}
void ChannelFilter::SetParam1(float) {}
void ChannelFilter::SetParam2(float) {}
void ChannelFilter::Reset() {}
const char* ChannelFilter::GetName(int32_t) { return ""; }

ChannelFilter* CreateChannelFilter(uint32_t kind) {
    ChannelFilter* made = nullptr;
    VisitFilterKind(kind, [&](auto* kindTag) { made = new std::remove_pointer_t<decltype(kindTag)>(); });
    return made ? made : new ChannelFilter();
}

// --- 2-pole resonant low-pass ---

Lpf2PFilter::Lpf2PFilter() {
    SetParam1(500.0f);
    SetParam2(0.95f);
}

void Lpf2PFilter::SetParam1(float value) {
    m_fCutoff = ClampFilterFrequency(value);
    float w = kAngleK1 * m_fCutoff;
    m_fC = float(2.0 - 2.0 * std::cos(double(w)));
    m_fOneMinusC = 1.0f - m_fC;
}

void Lpf2PFilter::SetParam2(float value) {
    // Above 1 the feedback makes the filter ring up without bound.
    m_fQ = FloorFilterAmount(value);
    if (m_fQ > 1.0f) m_fQ = 1.0f;
    // At c == 1 (about 7,350 Hz) the feedback's denominator is zero; the
    // feedback term is then multiplied by s1 - s2, which that c drives to zero.
    if (m_fOneMinusC == 0.0f)
        m_fFeedback = m_fQ;
    else
        m_fFeedback = m_fQ * (1.0f / m_fOneMinusC + 1.0f);
}

void Lpf2PFilter::Process(float* samples, int32_t frames) { ProcessSide(*this, samples, frames); }

void Lpf2PFilter::Reset() { m_fS1 = m_fS2 = 0.0f; }

const char* Lpf2PFilter::GetName(int32_t index) { return Pick(index, "LPF 2P", "Cutoff", "Q"); }

// --- damped spring low-pass ---

LpfFilter::LpfFilter() {
    SetParam1(500.0f);
    SetParam2(0.95f);
}

void LpfFilter::SetParam1(float value) {
    m_fCutoff = ClampFilterFrequency(value);
    float w = kAngleK1 * m_fCutoff;
    m_fC = 2.0f - 2.0f * std::cos(w);
}

void LpfFilter::SetParam2(float value) { m_fDamping = LimitRadius(FloorFilterAmount(value)); }

void LpfFilter::Process(float* samples, int32_t frames) { ProcessSide(*this, samples, frames); }

void LpfFilter::Reset() { m_fPos = m_fVel = 0.0f; }

const char* LpfFilter::GetName(int32_t index) { return Pick(index, "LPF", "Cutoff", "Q"); }

// --- damped spring low-pass with Q-derived damping ---

Lpf2Filter::Lpf2Filter() {
    SetParam1(500.0f);
    SetParam2(0.95f);
}

void Lpf2Filter::SetParam1(float value) {
    m_fCutoff = ClampFilterFrequency(value);
    float w = kAngleK2 * m_fCutoff;
    m_fCosW = std::cos(w);
    m_fC = 2.0f - 2.0f * m_fCosW;
}

void Lpf2Filter::SetParam2(float value) {
    float q = FloorFilterAmount(value);
    float d = m_fCosW - 1.0f;
    // Below about 2 Hz cos w rounds to 1 and the formula is 0 / 0; the
    // filter passes nothing there (c is 0), so the floor is as good as any.
    float r = 0.01f;
    if (d != 0.0f) {
        float dq = d * q;
        r = FloorFilterAmount((std::sqrt(2.0f) * std::sqrt(-(d * d * d)) + dq) / dq);
    }
    m_fDamping = LimitRadius(r);
}

const char* Lpf2Filter::GetName(int32_t index) { return Pick(index, "LPF 2", "Cutoff", "Q"); }

// --- two-pole resonator ---

void BandpassFilter::SetParam1(float value) {
    m_fFrequency = ClampFilterFrequency(value);
    m_fCosW = std::cos(kAngleK2 * m_fFrequency);
}

void BandpassFilter::SetParam2(float value) {
    float r = LimitRadius(FloorFilterAmount(value));
    m_fAmount = r;
    float cw = m_fCosW;
    // The radicand is (1 - r)^2 at w = 0; rounding can take it just below zero.
    float radicand = r * (r - 4.0f * cw * cw + 2.0f) + 1.0f;
    m_fA0 = (1.0f - r) * std::sqrt(radicand > 0.0f ? radicand : 0.0f);
    m_fB1 = 2.0f * r * cw;
    m_fB2 = -(r * r);
}

void BandpassFilter::Process(float* samples, int32_t frames) { ProcessSide(*this, samples, frames); }

void BandpassFilter::Reset() { m_fY1 = m_fY2 = 0.0f; }

const char* BandpassFilter::GetName(int32_t index) { return Pick(index, "Bandpass", "Freq.", "Amount"); }

// --- notch ---

void NotchFilter::SetParam1(float value) {
    m_fFrequency = ClampFilterFrequency(value);
    m_fCosW = std::cos(kAngleK2 * m_fFrequency);
}

void NotchFilter::SetParam2(float value) {
    float r = LimitRadius(FloorFilterAmount(value));
    m_fAmount = r;
    float cw = m_fCosW;
    float omr = 1.0f - r;
    m_fA0 = r + omr * omr / (2.0f * (1.0f + std::fabs(cw)));
    m_fA1 = -2.0f * m_fA0 * cw;
    m_fB1 = 2.0f * r * cw;
    m_fB2 = -(r * r);
}

void NotchFilter::Process(float* samples, int32_t frames) { ProcessSide(*this, samples, frames); }

void NotchFilter::Reset() { m_fX1 = m_fX2 = m_fY1 = m_fY2 = 0.0f; }

const char* NotchFilter::GetName(int32_t index) { return Pick(index, "Notch", "Freq.", "Amount"); }

// --- one-pole low-pass ---

void Lpf3Filter::SetParam2(float value) {
    float a = FloorFilterAmount(value);
    // 2 and above puts the pole outside the unit circle.
    m_fAmount = a > 1.9999f ? 1.9999f : a;
}

void Lpf3Filter::Process(float* samples, int32_t frames) { ProcessSide(*this, samples, frames); }

void Lpf3Filter::Reset() { m_fState = 0.0f; }

const char* Lpf3Filter::GetName(int32_t index) { return Pick(index, "LPF 3", "None", "Amount"); }

// --- second-order all-pass ---

void AllpassFilter::SetParam1(float value) {
    m_fFrequency = ClampFilterFrequency(value);
    float w = kAngleK2 * m_fFrequency;
    m_fCosW = std::cos(w);
    m_fSinW = std::sin(w);
}

void AllpassFilter::SetParam2(float value) {
    float r = LimitRadius(FloorFilterAmount(value));
    m_fAmount = r;
    m_fCosOverR = m_fCosW / r;
    m_fSinOverR = m_fSinW / r;
    m_fRCos = r * m_fCosW;
    m_fRSin = r * m_fSinW;
    m_fC0 = r * r;
    m_fC1 = -2.0f * r * m_fCosW;
    m_fC2 = r * r * (m_fCosOverR * m_fCosOverR + m_fSinOverR * m_fSinOverR);
    m_fC3 = 2.0f * r * m_fCosW;
    m_fC4 = -(m_fRSin * m_fRSin + m_fRCos * m_fRCos);
}

void AllpassFilter::Process(float* samples, int32_t frames) { ProcessSide(*this, samples, frames); }

void AllpassFilter::Reset() { m_fX1 = m_fX2 = m_fY1 = m_fY2 = 0.0f; }

const char* AllpassFilter::GetName(int32_t index) { return Pick(index, "Allpass", "Freq.", "Amount"); }

// --- DC removal ---

void DcRemovalFilter::Process(float* samples, int32_t frames) { ProcessSide(*this, samples, frames); }

void DcRemovalFilter::Reset() { m_fPos = m_fVel = 0.0f; }

const char* DcRemovalFilter::GetName(int32_t index) { return Pick(index, "DC Removal", "None", "None"); }

// --- peaking equaliser ---

PeakingEq::PeakingEq() { Update(); }

void PeakingEq::Update() {
    // Conditioned copies: a band at or past half the rate (or below 0 Hz)
    // would turn unstable, and an absurd gain would overflow to infinity.
    float rate = m_fRate > 0.0f ? m_fRate : 44100.0f;
    float freq = m_fFrequency;
    if (!(freq >= 0.0f)) freq = 0.0f;
    if (freq > 0.499f * rate) freq = 0.499f * rate;
    float gain = m_fGain;
    if (!(gain >= -200.0f)) gain = -200.0f;
    if (gain > 200.0f) gain = 200.0f;

    float A = std::pow(10.0f, 0.025f * gain);
    float w = 6.2831855f * freq / rate;
    float alpha = 0.5f * std::sin(w);
    float cw = std::cos(w);
    m_fB0 = 1.0f + alpha * A;
    m_fB1 = -2.0f * cw;
    m_fB2 = 1.0f - alpha * A;
    m_fA0 = 1.0f + alpha / A;
    m_fA1 = -2.0f * cw;
    m_fA2 = 1.0f - alpha / A;
}

void PeakingEq::Process(float* samples, int32_t frames) { ProcessSide(*this, samples, frames); }
