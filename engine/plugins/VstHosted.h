#pragma once
// What a VST effect slot and a VST song synth answer alike: names, parameters,
// channel layout and the editor, all forwarded to the hosted plug-in. Base is
// MultiFx or Synth, whose operations of these names match.
#include "engine/plugins/PluginPath.h"
#include "engine/plugins/VstHost.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

class MultiFx;

template <class Base>
class VstHosted : public Base {
public:
    static constexpr int32_t kBufferFrames = VstPluginInstance::kMaxFrames;
    static constexpr int32_t kBlockSize = VstPluginInstance::kBlockFrames;

    const char* GetPath() override { return m_path.c_str(); }
    const char* GetName() override { return m_name; }
    void SetName(const char* name) override { CopyDisplayName(m_name, name); }
    const char* GetProgramName() override { return m_vst.ProgramName(m_programName); }
    const char* GetParamName(int32_t i) override { return m_vst.ParamText(VstText::Name, i); }
    int32_t GetNumParams() override { return m_vst.NumParams(); }
    const char* GetParamDisplay(int32_t i) override { return m_vst.ParamText(VstText::Display, i); }
    const char* GetParamLabel(int32_t i) override { return m_vst.ParamText(VstText::Label, i); }
    void SetParameter(int32_t i, float v) override { m_vst.SetParameter(i, v); }
    float GetParameter(int32_t i) override { return m_vst.GetParameter(i); }
    bool IsStereoOut() override { return m_vst.NumOutputs() == 2; }
    bool IsStereoIn() override { return m_vst.NumInputs() == 2; }
    void EditOpen(void* window) override { m_vst.Dispatch(vst::effEditOpen, 0, 0, window); }
    void EditClose() override { m_vst.Dispatch(vst::effEditClose); }
    void EditIdle() override { m_vst.Dispatch(vst::effEditIdle); }
    bool HasEditor() override { return m_vst.HasEditor(); }

    vst::AEffect* GetEffect() const { return m_vst.Effect(); }
    // Why the last Load failed, for the caller's message.
    const std::string& LoadError() const { return m_error; }

protected:
    VstHosted()
        : m_inL(size_t(kBufferFrames), 0.0f),
          m_inR(size_t(kBufferFrames), 0.0f),
          m_outL(size_t(kBufferFrames), 0.0f),
          m_outR(size_t(kBufferFrames), 0.0f) {
        m_vst.SetOwner(std::is_same_v<Base, MultiFx> ? PluginKind::Effect : PluginKind::Synth,
                       static_cast<const Base*>(this));
    }

    // Points out0/out1 at what the plug-in adds into: cleared scratch buffers for
    // a stereo output, or when scratch is asked for; otherwise the block itself,
    // so a mono plug-in adds onto it in place.
    void PrepareOutputs(float* block, int32_t frames, bool scratch, float** out0, float** out1) {
        if (IsStereoOut()) {
            std::fill_n(m_outL.data(), frames, 0.0f);
            std::fill_n(m_outR.data(), frames, 0.0f);
            *out0 = m_outL.data();
            *out1 = m_outR.data();
        } else if (scratch) {
            std::fill_n(m_outL.data(), frames, 0.0f);
            *out0 = *out1 = m_outL.data();
        } else {
            *out0 = *out1 = block;
        }
    }
    // Brings the output into the block: stereo interleaved, mono scratch copied.
    void StoreOutputs(float* block, int32_t frames, bool scratch) {
        if (IsStereoOut()) {
            for (int32_t i = 0; i < frames; ++i) {
                block[2 * i] = m_outL[size_t(i)];
                block[2 * i + 1] = m_outR[size_t(i)];
            }
        } else if (scratch) {
            std::copy_n(m_outL.data(), frames, block);
        }
    }

    VstPluginInstance m_vst;
    std::vector<float> m_inL, m_inR, m_outL, m_outR;  // the process buffers
    char m_name[256] = {};
    std::string m_path;
    char m_programName[52] = {};
    std::string m_error;
};
