#pragma once
// The effect-slot object: one loaded effect plug-in behind one interface.
#include "engine/core/Relaxed.h"
#include <cstdint>
#include <string>

class MultiFx {
public:
    virtual ~MultiFx() {}
    virtual bool Load(const char* path) = 0;
    // Block on the +-1.0 scale, processed in place; mode 0 sends, mode 1 tail
    // from silence. Non-zero when output was produced.
    virtual int32_t Process(float* block, int32_t frames, int32_t mode) { (void)block, (void)frames, (void)mode; return 0; }
    virtual void Reserved() {}
    virtual int32_t Init(int32_t a, int32_t b, int32_t c, int32_t sampleRate) = 0;
    virtual int32_t Unload() = 0;
    virtual const char* GetPath() = 0;
    virtual const char* GetName() { return ""; }
    virtual void SetName(const char*) {}
    virtual void TimingChanged() {}
    virtual const char* GetProgramName() { return "Init"; }
    virtual const char* GetParamName(int32_t) { return ""; }
    virtual int32_t GetNumParams() { return 0; }
    virtual const char* GetParamDisplay(int32_t) { return ""; }
    virtual const char* GetParamLabel(int32_t) { return ""; }
    virtual void SetParameter(int32_t, float) {}
    virtual float GetParameter(int32_t) { return 0.0f; }
    virtual bool IsStereoOut() { return false; }
    virtual bool IsStereoIn() { return false; }
    virtual void SetEnabled(bool on) { m_bEnabled = on ? 1 : 0; }
    virtual void Suspend() {}
    virtual void EditOpen(void* window) { (void)window; }
    virtual void EditClose() {}
    virtual void EditIdle() {}
    virtual bool HasEditor() { return false; }

    uint8_t m_bEnabled = 0;
    // Set by the mixer's strips while the render reads them.
    Relaxed<float> m_fVolume = 0.8f;
    Relaxed<float> m_fPan = 0.5f;      // left weight 1 - pan, right weight pan
    Relaxed<uint8_t> m_bMute = 0;      // a muted slot's output goes nowhere
    Relaxed<uint8_t> m_nOutputBus = 0;
};

// Tries the system's own effect interface first, then VST; null when neither loads.
MultiFx* CreateEffectPlugin(const char* path, int32_t sampleRate);
// The same; on failure *error (when given) says why, with the system loader's
// own text when the library did not load.
MultiFx* CreateEffectPlugin(const char* path, int32_t sampleRate, std::string* error);
