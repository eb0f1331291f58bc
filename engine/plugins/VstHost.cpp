#include "engine/plugins/VstHost.h"

#include "engine/core/SystemTime.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<int32_t> g_hostRate{44100};
vst::VstTimeInfo g_timeInfo;
char g_texts[3][256];

}  // namespace

void SetVstHostSampleRate(int32_t rate) { g_hostRate = rate; }

char* VstTextBuffer(VstText which) {
    char* b = g_texts[int(which)];
    std::memset(b, 0, sizeof g_texts[0]);
    return b;
}

vst::VstIntPtr VstAudioMaster(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*, float) {
    switch (opcode) {
        case vst::audioMasterAutomate:
            return 0;
        case vst::audioMasterVersion:
            return 7;
        case vst::audioMasterWantMidi:
            return 0;
        case vst::audioMasterGetTime: {
            vst::VstTimeInfo& t = g_timeInfo;
            t.samplePos = 0.0;
            t.sampleRate = double(g_hostRate.load());
            t.nanoSeconds = double(GetSystemMs());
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
            t.flags = 0;
            return reinterpret_cast<vst::VstIntPtr>(&g_timeInfo);
        }
        case vst::audioMasterTempoAt:
            return 1250000;
        case vst::audioMasterNeedIdle:
            return 0;
        default:
            return 0;
    }
}

bool VstPluginInstance::Load(const char* path, std::string& error) {
    Close();
    if (!path || !m_lib.Open(path)) {
        error = "cannot load library";
        return false;
    }
    auto entry = reinterpret_cast<vst::VstPluginMainProc>(m_lib.Symbol("VSTPluginMain"));
    if (!entry) entry = reinterpret_cast<vst::VstPluginMainProc>(m_lib.Symbol("main"));
    if (!entry) {
        error = "no main entry";
        m_lib.Close();
        return false;
    }
    vst::AEffect* e = entry(&VstAudioMaster);
    if (!e || e->magic != vst::kEffectMagic || !e->dispatcher) {
        // Not a VST record: nothing of it may be called.
        error = "no effect record";
        m_lib.Close();
        return false;
    }
    m_effect = e;
    return true;
}

void VstPluginInstance::Close() {
    if (m_effect) m_effect->dispatcher(m_effect, vst::effClose, 0, 0, nullptr, 0.0f);
    m_effect = nullptr;
    m_lib.Close();
    m_inputs.clear();
    m_outputs.clear();
    m_extra.clear();
    m_replacing.clear();
    m_replacingPtrs.clear();
}

vst::VstIntPtr VstPluginInstance::Dispatch(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value,
                                           void* ptr, float opt) const {
    return m_effect ? m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt) : 0;
}

int32_t VstPluginInstance::NumInputs() const {
    return m_effect ? std::clamp<int32_t>(m_effect->numInputs, 0, kMaxChannels) : 0;
}

int32_t VstPluginInstance::NumOutputs() const {
    return m_effect ? std::clamp<int32_t>(m_effect->numOutputs, 0, kMaxChannels) : 0;
}

void VstPluginInstance::PrepareChannels() {
    int32_t ins = std::max(NumInputs(), 2), outs = std::max(NumOutputs(), 2);
    m_inputs.assign(size_t(ins), nullptr);
    m_outputs.assign(size_t(outs), nullptr);
    m_extra.assign(size_t(ins - 2 + outs - 2), std::vector<float>(size_t(kMaxFrames), 0.0f));
    bool replacing = m_effect && !m_effect->process && m_effect->processReplacing &&
                     (m_effect->flags & vst::effFlagsCanReplacing);
    m_replacing.assign(replacing ? size_t(outs) : 0, std::vector<float>(size_t(kMaxFrames), 0.0f));
    m_replacingPtrs.assign(m_replacing.size(), nullptr);
    for (size_t i = 0; i < m_replacing.size(); ++i) m_replacingPtrs[i] = m_replacing[i].data();
}

void VstPluginInstance::ProcessAccumulating(float* in0, float* in1, float* out0, float* out1, int32_t frames) {
    if (!m_effect || frames <= 0) return;
    if (m_inputs.empty()) PrepareChannels();
    frames = std::min(frames, kMaxFrames);
    m_inputs[0] = in0;
    m_inputs[1] = in1;
    m_outputs[0] = out0;
    m_outputs[1] = out1;
    size_t extra = 0;
    for (size_t i = 2; i < m_inputs.size(); ++i) {
        std::fill_n(m_extra[extra].data(), frames, 0.0f);
        m_inputs[i] = m_extra[extra++].data();
    }
    for (size_t i = 2; i < m_outputs.size(); ++i) {
        std::fill_n(m_extra[extra].data(), frames, 0.0f);
        m_outputs[i] = m_extra[extra++].data();
    }
    if (m_effect->process) {
        m_effect->process(m_effect, m_inputs.data(), m_outputs.data(), frames);
    } else if (!m_replacing.empty()) {
        m_effect->processReplacing(m_effect, m_inputs.data(), m_replacingPtrs.data(), frames);
        for (size_t c = 0; c < 2; ++c) {
            float* dst = m_outputs[c];
            const float* src = m_replacing[c].data();
            if (c == 1 && m_outputs[1] == m_outputs[0]) break;  // one buffer serves both
            for (int32_t i = 0; i < frames; ++i) dst[i] += src[i];
        }
    }
}

void VstPluginInstance::SetParameter(int32_t i, float v) const {
    if (m_effect && m_effect->setParameter && i >= 0 && i < m_effect->numParams) m_effect->setParameter(m_effect, i, v);
}

float VstPluginInstance::GetParameter(int32_t i) const {
    if (m_effect && m_effect->getParameter && i >= 0 && i < m_effect->numParams) return m_effect->getParameter(m_effect, i);
    return 0.0f;
}

const char* VstPluginInstance::ParamText(VstText which, int32_t i) const {
    static constexpr vst::VstInt32 kOpcodes[] = {vst::effGetParamName, vst::effGetParamDisplay, vst::effGetParamLabel};
    char* b = VstTextBuffer(which);
    Dispatch(kOpcodes[int(which)], i, 0, b);
    b[255] = '\0';
    return b;
}

const char* VstPluginInstance::ProgramName(char (&buf)[52]) const {
    std::memset(buf, 0, sizeof buf);
    Dispatch(vst::effGetProgramName, 0, 0, buf);
    buf[sizeof buf - 1] = '\0';
    return buf;
}
