// Test effect libraries of the system's own interface. TEST_VERSION sets what
// GetOrvelFXVersion answers; TEST_NO_DESTROY leaves that export out;
// TEST_FAULT_IN_PROCESS, TEST_FAULT_IN_CREATE and TEST_FAULT_IN_GET_PARAM write
// through a null pointer in Process, in the create export or when asked for a
// parameter, as a broken plug-in does.
#include "engine/plugins/OrvelFxEffect.h"
#include "tests/engine/plugins/testplugins/TestFault.h"

#include <string>

#ifndef TEST_VERSION
#define TEST_VERSION 1
#endif

namespace {

std::string g_log;

class HalfGain final : public OrvelFxEffect {
public:
    int Init(const int* rate) override {
        g_log += "init:" + std::to_string(*rate) + ";";
        return 0;
    }
    void Reserved() override {}
    int Reset(const int* rate) override {
        g_log += "reset:" + std::to_string(*rate) + ";";
        return 0;
    }
    void Process(const float* in, float* out, int frames) override {
#ifdef TEST_FAULT_IN_PROCESS
        WriteThroughNull();
#endif
        g_log += "process:" + std::to_string(frames) + ";";
        // A tail from silence shows as a constant 0.125.
        for (int i = 0; i < frames * 2; ++i) out[i] = in[i] * m_gain + 0.125f;
    }
    int GetParamCount() override { return 1; }
    float GetParam(int) override {
#ifdef TEST_FAULT_IN_GET_PARAM
        WriteThroughNull();
#endif
        return m_gain;
    }
    void SetParam(int i, float v) override {
        if (i == 0) m_gain = v;
    }
    const char* GetParamName(int) override { return "Gain"; }
    const char* GetParamDisplay(int) override { return "half"; }
    const char* GetParamUnit(int) override { return "x"; }
    const char* GetName() override { return "Half Gain"; }
    ~HalfGain() = default;

private:
    float m_gain = 0.5f;
};

}  // namespace

extern "C" {
ORVELFX_EXPORT int GetOrvelFXVersion(void) { return TEST_VERSION; }
ORVELFX_EXPORT OrvelFxEffect* CreateOrvelFX(void) {
#ifdef TEST_FAULT_IN_CREATE
    WriteThroughNull();
#endif
    return new HalfGain;
}
#ifndef TEST_NO_DESTROY
ORVELFX_EXPORT void DestroyOrvelFX(OrvelFxEffect* e) {
    g_log += "destroy;";
    delete static_cast<HalfGain*>(e);
}
#endif
__attribute__((visibility("default"))) const char* TestFxLog(void) { return g_log.c_str(); }
}
