#pragma once
// Hosts a VST 2 effect in an effect slot.
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/VstHost.h"

#include <string>

class VstHostPlugin : public MultiFx {
public:
    static constexpr int32_t kBufferFrames = VstPluginInstance::kMaxFrames;
    static constexpr int32_t kBlockSize = 1378;

    VstHostPlugin();
    ~VstHostPlugin() override {}  // the owner unloads first
    bool Load(const char* path) override;
    int32_t Process(float* block, int32_t frames, int32_t mode) override;
    int32_t Init(int32_t, int32_t, int32_t, int32_t sampleRate) override;
    int32_t Unload() override;
    const char* GetPath() override { return m_path.c_str(); }
    const char* GetName() override { return m_name; }
    void SetName(const char* name) override;
    const char* GetProgramName() override;
    const char* GetParamName(int32_t i) override;
    int32_t GetNumParams() override;
    const char* GetParamDisplay(int32_t i) override;
    const char* GetParamLabel(int32_t i) override;
    void SetParameter(int32_t i, float v) override;
    float GetParameter(int32_t i) override;
    bool IsStereoOut() override { return m_vst.NumOutputs() == 2; }
    bool IsStereoIn() override { return m_vst.NumInputs() == 2; }
    void SetEnabled(bool on) override;
    void Suspend() override;
    void EditOpen(void* window) override;
    void EditClose() override;
    void EditIdle() override;
    bool HasEditor() override { return m_vst.HasEditor(); }

    vst::AEffect* GetEffect() const { return m_vst.Effect(); }
    // Why the last Load failed, for the caller's message.
    const std::string& LoadError() const { return m_error; }

private:
    int32_t ProcessPiece(float* block, int32_t frames, int32_t mode);

    VstPluginInstance m_vst;
    int32_t m_sampleRate = 44100;
    std::vector<float> m_inL, m_inR, m_outL, m_outR;
    char m_name[256] = {};
    std::string m_path;
    char m_programName[52] = {};
    std::string m_error;
};
