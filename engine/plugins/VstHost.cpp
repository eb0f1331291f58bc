/*
 * Loads a VST library, calls into the effect record it returns and answers the callbacks the
 * plug-in makes. Load finds the library's entry and hands it VstAudioMaster, which may be called
 * back before Load has stored the record. ProcessAccumulating then feeds audio through in pieces
 * and adds the result to the caller's buffers, rebuilding its channel arrays when the plug-in's
 * counts change. The host rate, time record and text buffers are shared by all instances, while
 * the channel buffers belong to one.
 */
#include "engine/plugins/VstHost.h"

#include "platform/timer/Timer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<int32_t> g_hostRate{44100};
vst::VstTimeInfo g_timeInfo;
// One buffer for each kind of text, shared by all instances: a returned text lasts until the next
// request for the same kind.
char g_texts[3][256];

}  // namespace

void SetVstHostSampleRate(int32_t rate) { g_hostRate = rate; }

char* VstTextBuffer(VstText which) {
    char* b = g_texts[int(which)];
    std::memset(b, 0, sizeof g_texts[0]);
    return b;
}

namespace {

// The hosting instance a record belongs to, kept in the record's host field.
const VstPluginInstance* InstanceOf(const vst::AEffect* effect) {
    // Load fills this field only after the entry has returned. A callback during the entry with
    // the field still zero gets null here, and RateFor falls back on the host rate.
    return effect ? reinterpret_cast<const VstPluginInstance*>(effect->resvd1) : nullptr;
}

int32_t RateFor(const vst::AEffect* effect) {
    const VstPluginInstance* instance = InstanceOf(effect);
    const int32_t own = instance ? instance->SampleRate() : 0;
    // An instance whose own rate is 0 while the host rate is 48000 answers 48000.
    return own > 0 ? own : g_hostRate.load();
}

}  // namespace

vst::VstIntPtr VstAudioMaster(vst::AEffect* effect, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*,
                              float) {
    switch (opcode) {
        case vst::audioMasterAutomate:
            return 0;
        case vst::audioMasterVersion:
            return 7;
        case vst::audioMasterWantMidi:
            return 0;
        case vst::audioMasterGetTime: {
            // The plug-in receives a pointer to this record, so it has static storage; each
            // request refills it for whoever asks.
            vst::VstTimeInfo& t = g_timeInfo;
            t.samplePos = 0.0;
            t.sampleRate = double(g_hostRate.load());
            t.nanoSeconds = double(plat::TimeGetTime());
            t.ppqPos = 1.0;
            t.tempo = 125.0;
            t.barStartPos = 1.0;
            t.cycleStartPos = 2.0;
            t.cycleEndPos = 2.0;
            t.timeSigNumerator = 0;
            t.timeSigDenominator = 0;
            t.smpteOffset = 0;
            t.smpteFrameRate = 0;
            t.samplesToNextClock = 1380;
            // No flag is set, so none of the optional time fields is announced as valid.
            t.flags = 0;
            return reinterpret_cast<vst::VstIntPtr>(&g_timeInfo);
        }
        case vst::audioMasterTempoAt:
            // Tempo in ten-thousandths of a beat per minute: 125.0 x 10000, the same tempo the
            // time record gives.
            return 1250000;
        case vst::audioMasterNeedIdle:
            return 0;
        case vst::audioMasterGetSampleRate:
            return RateFor(effect);
        case vst::audioMasterGetBlockSize:
            return VstPluginInstance::kBlockFrames;
        default:
            return 0;
    }
}

bool VstPluginInstance::Load(const char* path, std::string& error) {
    // An instance can be loaded again, so the earlier plug-in is shut down before its library
    // handle is reused.
    Close();
    m_path = path ? path : "";
    // Opening runs the library's own start-up code, then its entry makes the record.
    auto call = Call();
    if (!path || !m_lib.Open(path)) {
        const std::string why = path ? m_lib.Error() : std::string();
        error = "cannot load library";
        if (!why.empty()) error += ": " + why;
        return false;
    }
    auto entry = reinterpret_cast<vst::VstPluginMainProc>(m_lib.Symbol("VSTPluginMain"));
    // The older export name, tried only when the first is absent.
    if (!entry) entry = reinterpret_cast<vst::VstPluginMainProc>(m_lib.Symbol("main"));
    if (!entry) {
        error = "no main entry";
        m_lib.Close();
        return false;
    }
    vst::AEffect* e = entry(&VstAudioMaster);
    if (!e || e->magic != vst::kEffectMagic || !e->dispatcher) {
        // No record, or not a VST one: nothing of it may be called.
        error = e ? "no effect record" : "the plug-in refused to start";
        // m_effect is still null here, so no effClose goes to a record that failed the check.
        m_lib.Close();
        return false;
    }
    // Stored before the channel check so that Close, on that failure, sends effClose to this
    // record.
    m_effect = e;
    if (e->numInputs > kMaxChannels || e->numOutputs > kMaxChannels) {
        error = "the plug-in declares " + std::to_string(e->numInputs) + " inputs and " +
                std::to_string(e->numOutputs) + " outputs; at most " + std::to_string(kMaxChannels) +
                " of each are hosted";
        Close();
        return false;
    }
    // The record now holds this object's address, so the object must not move while the plug-in is
    // loaded.
    e->resvd1 = reinterpret_cast<vst::VstIntPtr>(this);
    return true;
}

void VstPluginInstance::Close() {
    auto call = Call();
    // effClose runs code in the library, so it has to come before m_lib.Close.
    if (m_effect) m_effect->dispatcher(m_effect, vst::effClose, 0, 0, nullptr, 0.0f);
    m_effect = nullptr;
    m_lib.Close();
    // The counts are never below 0, so -1 cannot match and the next plug-in gets its arrays
    // prepared anew.
    m_preparedInputs = m_preparedOutputs = -1;
    m_inputs.clear();
    m_outputs.clear();
    m_silence.clear();
    m_scratch.clear();
}

vst::VstIntPtr VstPluginInstance::Dispatch(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value,
                                           void* ptr, float opt) const {
    // With nothing loaded the caller gets 0 and ptr is left untouched, so ParamText returns its
    // cleared buffer as an empty text.
    if (!m_effect) return 0;
    auto call = Call();
    return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
}

// A negative declared count reads as 0, which keeps the array sizes in PrepareChannels valid.
int32_t VstPluginInstance::NumInputs() const { return m_effect ? std::max<int32_t>(m_effect->numInputs, 0) : 0; }

int32_t VstPluginInstance::NumOutputs() const { return m_effect ? std::max<int32_t>(m_effect->numOutputs, 0) : 0; }

void VstPluginInstance::SetSampleRate(int32_t rate) { m_sampleRate = rate; }

// Sizes the arrays for the current counts, with at least two entries each because ProcessPiece
// fills the first two whatever the plug-in declares. One input and four outputs give two input
// pointers, no silence buffer and four scratch buffers. The declared counts are remembered, not
// the raised ones, so that the comparison in ProcessAccumulating holds. It allocates, which is why
// it runs only on a change.
void VstPluginInstance::PrepareChannels() {
    m_preparedInputs = NumInputs();
    m_preparedOutputs = NumOutputs();
    const int32_t ins = std::max(m_preparedInputs, 2), outs = std::max(m_preparedOutputs, 2);
    m_inputs.assign(size_t(ins), nullptr);
    m_outputs.assign(size_t(outs), nullptr);
    m_silence.assign(size_t(ins - 2), std::vector<float>(size_t(kBlockFrames), 0.0f));
    m_scratch.assign(size_t(outs), std::vector<float>(size_t(kBlockFrames), 0.0f));
    for (size_t i = 2; i < m_inputs.size(); ++i) m_inputs[i] = m_silence[i - 2].data();
}

void VstPluginInstance::ProcessAccumulating(float* in0, float* in1, float* out0, float* out1, int32_t frames) {
    if (!m_effect || frames <= 0) return;
    // A plug-in may change its counts after effOpen (audioMasterIOChanged).
    if (m_preparedInputs != NumInputs() || m_preparedOutputs != NumOutputs()) {
        // The block is left as it was, and the test repeats each time until the counts are back
        // within the limit.
        if (NumInputs() > kMaxChannels || NumOutputs() > kMaxChannels) return;
        PrepareChannels();
    }
    // Frames past kMaxFrames are not processed, and the output there stays unchanged.
    frames = std::min(frames, kMaxFrames);
    auto call = Call();
    for (int32_t done = 0; done < frames;) {
        // Scratch and silence buffers hold kBlockFrames values, so a longer block goes through in
        // pieces and the last takes the rest.
        const int32_t n = std::min(frames - done, kBlockFrames);
        ProcessPiece(in0 + done, in1 + done, out0 + done, out1 + done, n);
        done += n;
    }
}

void VstPluginInstance::ProcessPiece(float* in0, float* in1, float* out0, float* out1, int32_t frames) {
    m_inputs[0] = in0;
    m_inputs[1] = in1;
    // Cleared for every piece, as the plug-in gets writable pointers and may have used these
    // buffers itself.
    for (std::vector<float>& silent : m_silence) std::fill_n(silent.data(), frames, 0.0f);
    // Both the function and its flag are needed; otherwise the accumulating process call is used,
    // if there is one.
    const bool replacing = m_effect->processReplacing && (m_effect->flags & vst::effFlagsCanReplacing);
    if (replacing) {
        for (size_t c = 0; c < m_outputs.size(); ++c) {
            // An output the plug-in does not write then adds nothing, as with the second one of a
            // mono plug-in.
            std::fill_n(m_scratch[c].data(), frames, 0.0f);
            m_outputs[c] = m_scratch[c].data();
        }
        m_effect->processReplacing(m_effect, m_inputs.data(), m_outputs.data(), frames);
        float* targets[2] = {out0, out1};
        for (size_t c = 0; c < 2; ++c) {
            // Only the first output is added then; adding the second as well would sum both
            // channels into the one buffer.
            if (c == 1 && out1 == out0) break;  // one buffer serves both
            const float* src = m_scratch[c].data();
            float* dst = targets[c];
            for (int32_t i = 0; i < frames; ++i) dst[i] += src[i];
        }
    } else if (m_effect->process) {
        // process adds to its outputs by itself, so the first two go straight to the caller's
        // buffers. Further outputs land in scratch and are dropped.
        m_outputs[0] = out0;
        m_outputs[1] = out1;
        for (size_t c = 2; c < m_outputs.size(); ++c) {
            std::fill_n(m_scratch[c].data(), frames, 0.0f);
            m_outputs[c] = m_scratch[c].data();
        }
        m_effect->process(m_effect, m_inputs.data(), m_outputs.data(), frames);
    }
}

void VstPluginInstance::SetParameter(int32_t i, float v) const {
    // Indexes run from 0 to numParams - 1; others never reach the plug-in.
    if (!m_effect || !m_effect->setParameter || i < 0 || i >= m_effect->numParams) return;
    auto call = Call();
    m_effect->setParameter(m_effect, i, v);
}

float VstPluginInstance::GetParameter(int32_t i) const {
    if (!m_effect || !m_effect->getParameter || i < 0 || i >= m_effect->numParams) return 0.0f;
    auto call = Call();
    return m_effect->getParameter(m_effect, i);
}

const char* VstPluginInstance::ParamText(VstText which, int32_t i) const {
    // The order must follow VstText, since the same value picks both the opcode and the buffer.
    static constexpr vst::VstInt32 kOpcodes[] = {vst::effGetParamName, vst::effGetParamDisplay, vst::effGetParamLabel};
    char* b = VstTextBuffer(which);
    Dispatch(kOpcodes[int(which)], i, 0, b);
    b[255] = '\0';
    return b;
}

const char* VstPluginInstance::ProgramName(char (&buf)[52]) const {
    std::memset(buf, 0, sizeof buf);
    Dispatch(vst::effGetProgramName, 0, 0, buf);
    // Ends a name that fills all 52 bytes; with nothing loaded the cleared buffer is an empty
    // name.
    buf[sizeof buf - 1] = '\0';
    return buf;
}
