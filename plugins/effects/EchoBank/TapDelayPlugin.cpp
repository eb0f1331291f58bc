/*
 * Mixes both inputs into one circular delay line and reads it back at three distances to form the
 * stereo output and the feedback. setParameter turns normalised host values into sample offsets
 * and gains, published as atomics, and Run loads them at the start of each block. Offsets depend
 * on both the sample rate and the line length, so the line must exist before parameters are
 * applied, and they must be applied again after either changes.
 */
#include "plugins/effects/EchoBank/TapDelayPlugin.h"

#include <cmath>
#include <cstring>
#include <new>

using plat::vst2::VstInt32;

namespace {

// Both text tables and kDefaults are indexed by Param, so their order must follow that enum.
constexpr const char* kNames[TapDelayPlugin::kNumParams] = {
    "Time 1    ", "Time 2    ", "Time 3    ",
    "Feedback 1", "Feedback 2", "Feedback 3",
    "Panpot 1  ", "Panpot 2  ", "Panpot 3  ",
    "DelayLev 1", "DelayLev 2", "DelayLev 3",
    "DirectLev ",
};

constexpr const char* kLabels[TapDelayPlugin::kNumParams] = {
    "    ms   ", "    ms   ", "    ms   ",
    "         ", "         ", "         ",
    "         ", "         ", "         ",
    "    dB   ", "    dB   ", "    dB   ",
    "    dB   ",
};

// Program "init": taps at 500, 250 and 1,000 ms; centre, left, right; unity
// level; no direct signal.
constexpr float kDefaults[TapDelayPlugin::kNumParams] = {
    0.125f, 0.0625f, 0.25f,
    0.2f, 0.0f, 0.0f,
    0.5f, 0.0f, 1.0f,
    0.5f, 0.5f, 0.5f,
    0.0f,
};

constexpr double kMinTimeMs = 0.1;

}  // namespace

// The line and the first program are set up here because the base constructor cannot reach this
// class's AllocateLine and setParameter overrides. On an allocation failure it returns early with
// the out-of-memory mark set, and VSTPluginMain then deletes the object.
TapDelayPlugin::TapDelayPlugin(plat::vst2::audioMasterCallback host)
    : ProgramBankEffect(host, kNumPrograms, kNumParams, kNames, kLabels) {
    if (isOutOfMemory()) return;
    for (int p = 0; p < kNumPrograms; ++p) {
        copyText(m_programs[p].name, "init", kProgramNameMax);
        std::memcpy(m_programs[p].values, kDefaults, sizeof kDefaults);
    }
    // The line exists from the start, for the base's default rate, so that
    // processing before the host's first rate is safe.
    if (!AllocateLine(getSampleRate())) {
        setOutOfMemory();
        return;
    }
    setNumInputs(2);
    setNumOutputs(2);
    canMono();
    canProcessReplacing();
    setUniqueID(plat::vst2::FourCC('k', 'v', '0', '7'));
    // Needs the line already allocated: setParameter caps offsets at m_lineLength, and a length of
    // 0 would reduce each one to 0.
    setProgram(0);
    suspend();
}

TapDelayPlugin::~TapDelayPlugin() {
    delete[] m_line;
}

bool TapDelayPlugin::AllocateLine(float sampleRate) {
    // Whole samples for the longest delay: 4,000 ms at 44,100 Hz gives 176,400.
    const double length = std::trunc(double(m_maxDelay) * double(sampleRate) / 1000.0);
    // The length must fit the int indices and be at least 1; the negated form also turns away NaN.
    if (!(length >= 1.0 && length <= double(0x7FFFFFFF))) return false;
    // Allocated before the old line is released, so a failure leaves the current line and its
    // length usable.
    float* line = new (std::nothrow) float[size_t(length)]();
    if (!line) return false;
    delete[] m_line;
    m_line = line;
    m_lineLength = int(length);
    // The old index could lie past the end of a shorter new line.
    m_writeIndex = 0;
    return true;
}

// Turns level and pan into two gains. The centre keeps full level on both sides, and moving away
// lowers only the opposite one: pan -0.5 at level 1.0 gives left 1.0 and right 0.5.
void TapDelayPlugin::UpdateGains(int tap) {
    const float level = m_level[tap];
    const float pan = m_pan[tap];
    m_leftGain[tap].store(pan <= 0.0f ? level : (1.0f - pan) * level, std::memory_order_relaxed);
    m_rightGain[tap].store(pan >= 0.0f ? level : (pan + 1.0f) * level, std::memory_order_relaxed);
}

void TapDelayPlugin::setParameter(VstInt32 index, float value) {
    float* values = CurrentValues();
    if (!values || !ValidParam(index)) return;
    // Saved in the current program, so an edit is still there when the host leaves this program
    // and comes back.
    values[index] = value;
    // The chain relies on the order of Param, each branch taking the indices above the previous
    // limit.
    if (index <= kTime3) {
        const int tap = index - kTime1;
        // 0.125 of 4,000 ms is 500 ms, which at 48,000 Hz becomes an offset of 24,000 samples.
        double t = double(value) * double(m_maxDelay);
        if (!(t >= kMinTimeMs)) t = kMinTimeMs;  // also catches NaN
        m_time[tap] = float(t);
        // A tap never reaches further back than the line.
        double offset = std::trunc(double(getSampleRate()) * t / 1000.0);
        // A value of 1.0 gives exactly the line length; larger ones are held there, which Run
        // needs for its single wrap.
        if (!(offset <= double(m_lineLength))) offset = double(m_lineLength);
        m_offset[tap].store(int(offset), std::memory_order_relaxed);
    } else if (index <= kFeedback3) {
        m_feedback[index - kFeedback1].store(value, std::memory_order_relaxed);
    } else if (index <= kPan3) {
        const int tap = index - kPan1;
        // Maps 0..1 to -1..1, so 0.5 is the centre.
        m_pan[tap] = 2.0f * value - 1.0f;
        UpdateGains(tap);
    } else if (index <= kLevel3) {
        const int tap = index - kLevel1;
        // 0.5 is unity and 1.0 doubles the signal, about +6 dB.
        m_level[tap] = 2.0f * value;
        UpdateGains(tap);
    } else {
        m_direct.store(2.0f * value, std::memory_order_relaxed);
    }
}

// Shows the converted quantity, not the raw 0..1 value: milliseconds, the feedback factor, pan
// from -1 to 1, or decibels. An unknown index writes nothing.
void TapDelayPlugin::getParameterDisplay(VstInt32 index, char* text) {
    constexpr VstInt32 kLen = plat::vst2::kVstMaxParamStrLen;
    if (index >= kTime1 && index <= kTime3) float2string(m_time[index - kTime1], text, kLen);
    else if (index >= kFeedback1 && index <= kFeedback3) float2string(m_feedback[index - kFeedback1].load(std::memory_order_relaxed), text, kLen);
    else if (index >= kPan1 && index <= kPan3) float2string(m_pan[index - kPan1], text, kLen);
    else if (index >= kLevel1 && index <= kLevel3) dB2string(m_level[index - kLevel1], text, kLen);
    else if (index == kDirect) dB2string(m_direct.load(std::memory_order_relaxed), text, kLen);
}

bool TapDelayPlugin::getEffectName(char* name) {
    copyText(name, kEffectName, plat::vst2::kVstMaxEffectNameLen);
    return true;
}

bool TapDelayPlugin::getVendorString(char* text) {
    copyText(text, kVendorName, plat::vst2::kVstMaxVendorStrLen);
    return true;
}

bool TapDelayPlugin::getProductString(char* text) {
    copyText(text, kProductName, plat::vst2::kVstMaxProductStrLen);
    return true;
}

// Clears the line so that echoes from before a stop are not heard after the restart.
void TapDelayPlugin::suspend() {
    m_writeIndex = 0;
    if (m_line) std::memset(m_line, 0, sizeof(float) * size_t(m_lineLength));
}

// One loop serves both host calls; Accumulate decides at compile time whether the result is added
// to the output or replaces it.
template <bool Accumulate>
void TapDelayPlugin::Run(float** inputs, float** outputs, VstInt32 frames) {
    if (frames <= 0 || !inputs || !outputs) return;
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    const int len = m_lineLength;
    if (!m_line || len <= 0) {
        // With no line, replacing must still write silence, while accumulating has nothing to add.
        if (!Accumulate) {
            std::memset(outL, 0, sizeof(float) * size_t(frames));
            std::memset(outR, 0, sizeof(float) * size_t(frames));
        }
        return;
    }
    float* line = m_line;
    int w = m_writeIndex;
    int r[kTaps];
    float feedback[kTaps], leftGain[kTaps], rightGain[kTaps];
    for (int k = 0; k < kTaps; ++k) {
        // The read position trails the write position by the offset. With w 0, offset 22,050 and
        // length 176,400 it wraps to 154,350. One addition is enough because no offset exceeds the
        // length.
        r[k] = w - m_offset[k].load(std::memory_order_relaxed);
        if (r[k] < 0) r[k] += len;
        feedback[k] = m_feedback[k].load(std::memory_order_relaxed);
        leftGain[k] = m_leftGain[k].load(std::memory_order_relaxed);
        rightGain[k] = m_rightGain[k].load(std::memory_order_relaxed);
    }
    const float direct = m_direct.load(std::memory_order_relaxed);
    for (VstInt32 i = 0; i < frames; ++i) {
        // Write and read positions advance together before use, which keeps their distance fixed
        // through the block.
        if (++w >= len) w = 0;
        for (int k = 0; k < kTaps; ++k)
            if (++r[k] >= len) r[k] = 0;
        // Taps are read before line[w] is overwritten. At an offset equal to the line length a tap
        // points at that very slot and needs its old sample.
        const float t1 = line[r[0]];
        const float t2 = line[r[1]];
        const float t3 = line[r[2]];
        // Both inputs are read before either output is written, so the host may
        // pass the same buffers for input and output.
        const float left = inL[i];
        const float right = inR[i];
        const float sum = left + right;
        // Feedback from the three taps returns to the same mono line, so each tap also repeats the
        // echoes of the others.
        line[w] = t1 * feedback[0] + sum + t2 * feedback[1] + t3 * feedback[2];
        const float l = left * direct + t1 * leftGain[0] + t2 * leftGain[1] + t3 * leftGain[2];
        const float rr = right * direct + t1 * rightGain[0] + t2 * rightGain[1] + t3 * rightGain[2];
        if (Accumulate) {
            outL[i] += l;
            outR[i] += rr;
        } else {
            outL[i] = l;
            outR[i] = rr;
        }
    }
    // Saved so that the next block continues where this one ended.
    m_writeIndex = w;
}

void TapDelayPlugin::process(float** inputs, float** outputs, VstInt32 frames) {
    Run<true>(inputs, outputs, frames);
}

void TapDelayPlugin::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
    Run<false>(inputs, outputs, frames);
}
