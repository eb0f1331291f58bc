#pragma once
// Hosts an effect library of the system's own interface in an effect slot.
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/OrvelFxEffect.h"
#include "engine/plugins/PluginCall.h"
#include "platform/dynlib/DynLib.h"

#include <string>

class FxHostPlugin : public MultiFx {
public:
    static constexpr int32_t kScratchFrames = 4096;

    ~FxHostPlugin() override {}
    bool Load(const char* path) override;
    int32_t Process(float* block, int32_t frames, int32_t mode) override;
    int32_t Init(int32_t, int32_t, int32_t, int32_t sampleRate) override;
    int32_t Unload() override;
    const char* GetPath() override { return m_path.c_str(); }
    const char* GetName() override { return m_name; }
    void SetName(const char* name) override;
    const char* GetProgramName() override { return ""; }
    const char* GetParamName(int32_t i) override;
    int32_t GetNumParams() override;
    const char* GetParamDisplay(int32_t i) override;
    const char* GetParamLabel(int32_t i) override;
    void SetParameter(int32_t i, float v) override;
    float GetParameter(int32_t i) override;
    bool IsStereoOut() override { return true; }
    bool IsStereoIn() override { return true; }
    void SetEnabled(bool on) override;

    OrvelFxEffect* GetEffect() const { return m_effect; }
    // Why the last Load failed; FoundExports: the library opened and has all
    // three exports (so it is one of ours, whatever else failed).
    const std::string& LoadError() const { return m_error; }
    bool FoundExports() const { return m_foundExports; }

private:
    // The note for a call into the plug-in's code.
    PluginCallScope Call() const;

    plat::DynLib m_lib;
    OrvelFxVersionFn m_version = nullptr;
    OrvelFxCreateFn m_create = nullptr;
    OrvelFxDestroyFn m_destroy = nullptr;
    std::string m_path;
    OrvelFxEffect* m_effect = nullptr;
    int m_sampleRate = 44100;
    char m_name[256] = {};
    std::string m_error;
    bool m_foundExports = false;
};
