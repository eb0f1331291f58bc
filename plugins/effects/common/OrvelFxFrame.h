#pragma once
// The frame every OrvelFX effect library shares: the parameter table, the stored
// values, the texts and the three exports. A library derives its effect class
// from OrvelFxFrame, implements Reset and Process, and names the class once with
// ORVELFX_LIBRARY. OrvelFxFrame.cpp is compiled into each library, so each has
// its own display buffer; the processing state lives in the library's own file.
#include <atomic>
#include <new>

#include "engine/plugins/OrvelFxEffect.h"

// One parameter of a library's table.
struct FxParamInfo {
    const char* name;
    const char* unit;
    float defaultValue;
    // The display is the value times this factor, printed with "%f";
    // kFxShapeDisplay shows "Sine" below 0.5 and "Triangle" from 0.5 up.
    float displayFactor;
};

constexpr float kFxShapeDisplay = 0.0f;

class OrvelFxFrame : public OrvelFxEffect {
public:
    static constexpr int kMaxParams = 5;

    int Init(const int* sampleRate) override;
    void Reserved() override;
    int GetParamCount() override;
    // Indexes outside 0 .. count - 1: GetParam gives 0, SetParam is ignored and
    // the texts are empty.
    float GetParam(int index) override;
    void SetParam(int index, float value) override;
    const char* GetParamName(int index) override;
    const char* GetParamDisplay(int index) override;
    const char* GetParamUnit(int index) override;
    const char* GetName() override;

protected:
    OrvelFxFrame(const FxParamInfo* table, int count, const char* name);
    ~OrvelFxFrame() = default;

    // The value of parameter i (any thread).
    float Param(int i) const { return m_params[i].load(std::memory_order_relaxed); }

private:
    bool Valid(int index) const { return index >= 0 && index < m_count; }

    // Set from the host's main thread while its audio thread processes: each
    // value is one atomic float, read where the effect needs it.
    std::atomic<float> m_params[kMaxParams];
    const FxParamInfo* m_table;
    int m_count;
    const char* m_name;
};

// The three exports of a library whose effect class is EffectClass.
#define ORVELFX_LIBRARY(EffectClass)                                                   \
    extern "C" int GetOrvelFXVersion(void) { return kOrvelFxVersion; }                \
    extern "C" OrvelFxEffect* CreateOrvelFX(void) { return new (std::nothrow) EffectClass(); } \
    extern "C" void DestroyOrvelFX(OrvelFxEffect* effect) { delete static_cast<EffectClass*>(effect); }
