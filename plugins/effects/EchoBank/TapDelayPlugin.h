#pragma once
// Stereo three-tap delay: both inputs are summed into one mono line of up to
// 4,000 ms; three taps with their own time, feedback, pan and level, plus a
// direct signal of its own level.
#include <atomic>

#include "plugins/effects/EchoBank/ProgramBankEffect.h"

class TapDelayPlugin final : public ProgramBankEffect {
public:
    static constexpr int kNumPrograms = 32;
    static constexpr int kNumParams = 13;
    static constexpr int kTaps = 3;
    static constexpr int kMaxDelayMs = 4000;
    static constexpr VstInt32 kVendorVersion = 1;
    static constexpr const char* kEffectName = "EchoBank";
    static constexpr const char* kVendorName = "Rivuved";
    static constexpr const char* kProductName = "Rivuved EchoBank";

    enum Param {
        kTime1 = 0, kTime2, kTime3,
        kFeedback1, kFeedback2, kFeedback3,
        kPan1, kPan2, kPan3,
        kLevel1, kLevel2, kLevel3,
        kDirect,
    };

    explicit TapDelayPlugin(plat::vst2::audioMasterCallback host);
    ~TapDelayPlugin() override;

    void setParameter(VstInt32 index, float value) override;
    void process(float** inputs, float** outputs, VstInt32 frames) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void suspend() override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override { return kVendorVersion; }
    bool AllocateLine(float sampleRate) override;

    // Read-only views for tests and hosts that inspect the plug-in.
    int LineLength() const { return m_lineLength; }
    int TapOffset(int tap) const { return m_offset[tap].load(std::memory_order_relaxed); }
    float TapLeftGain(int tap) const { return m_leftGain[tap].load(std::memory_order_relaxed); }
    float TapRightGain(int tap) const { return m_rightGain[tap].load(std::memory_order_relaxed); }

private:
    template <bool Accumulate>
    void Run(float** inputs, float** outputs, VstInt32 frames);
    void UpdateGains(int tap);

    int m_maxDelay = kMaxDelayMs;
    int m_lineLength = 0;
    float m_time[kTaps] = {};
    float m_level[kTaps] = {};
    float m_pan[kTaps] = {};
    // The host sets parameters from its main thread while its audio thread
    // processes: what processing reads is one atomic value each, taken once
    // a block.
    std::atomic<float> m_feedback[kTaps] = {};
    std::atomic<float> m_leftGain[kTaps] = {};
    std::atomic<float> m_rightGain[kTaps] = {};
    std::atomic<int> m_offset[kTaps] = {};
    std::atomic<float> m_direct = 0.0f;
    float* m_line = nullptr;
    int m_writeIndex = 0;
};
