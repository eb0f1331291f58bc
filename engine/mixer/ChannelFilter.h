#pragma once
// Built-in filters of a mixing channel (nine kinds chosen by index) and the
// peaking equaliser band. Each object filters one side of an interleaved
// stereo block in place: it touches samples[0], samples[2], ... only.
#include <cstdint>

class ChannelFilter {
public:
    virtual ~ChannelFilter() = default;
    virtual void Process(float* samples, int32_t frames);
    virtual void SetParam1(float value);
    virtual void SetParam2(float value);
    virtual void Reset();
    // 1: first parameter's name, 2: second parameter's name, else the kind's name.
    virtual const char* GetName(int32_t index);
};

// Kind indexes as instruments store them.
enum ChannelFilterKind : uint32_t {
    kFilterNone = 0,
    kFilterLpf2P = 1,
    kFilterLpf = 2,
    kFilterLpf2 = 3,
    kFilterBandpass = 4,
    kFilterNotch = 5,
    kFilterLpf3 = 6,
    kFilterAllpass = 7,
    kFilterDcRemoval = 8,
    kFilterKindCount = 9,
};

// A new filter object of the given kind (kind 0, or any unknown kind: pass-through).
ChannelFilter* CreateChannelFilter(uint32_t kind);

// Parameter conditioning shared by the kinds.
float ClampFilterFrequency(float hz);   // 1 .. 10,000 Hz
float FloorFilterAmount(float value);   // at least 0.01

class Lpf2PFilter : public ChannelFilter {
public:
    Lpf2PFilter();
    void Process(float* samples, int32_t frames) override;
    void SetParam1(float value) override;
    void SetParam2(float value) override;
    void Reset() override;
    const char* GetName(int32_t index) override;

    float m_fQ = 0.0f;
    float m_fCutoff = 0.0f;
    float m_fC = 0.0f;
    float m_fOneMinusC = 1.0f;
    float m_fFeedback = 0.0f;
    float m_fS1 = 0.0f;
    float m_fS2 = 0.0f;
};

class LpfFilter : public ChannelFilter {
public:
    LpfFilter();
    void Process(float* samples, int32_t frames) override;
    void SetParam1(float value) override;
    void SetParam2(float value) override;
    void Reset() override;
    const char* GetName(int32_t index) override;

    float m_fDamping = 0.0f;
    float m_fCutoff = 0.0f;
    float m_fC = 0.0f;
    float m_fPos = 0.0f;
    float m_fVel = 0.0f;
};

class Lpf2Filter : public LpfFilter {
public:
    Lpf2Filter();
    void SetParam1(float value) override;
    void SetParam2(float value) override;
    const char* GetName(int32_t index) override;

    float m_fCosW = 1.0f;
};

class BandpassFilter : public ChannelFilter {
public:
    void Process(float* samples, int32_t frames) override;
    void SetParam1(float value) override;
    void SetParam2(float value) override;
    void Reset() override;
    const char* GetName(int32_t index) override;

    float m_fY1 = 0.0f;
    float m_fY2 = 0.0f;
    float m_fFrequency = 0.0f;
    float m_fAmount = 0.0f;
    float m_fCosW = 0.0f;
    float m_fA0 = 0.0f;
    float m_fB1 = 0.0f;
    float m_fB2 = 0.0f;
};

class NotchFilter : public ChannelFilter {
public:
    void Process(float* samples, int32_t frames) override;
    void SetParam1(float value) override;
    void SetParam2(float value) override;
    void Reset() override;
    const char* GetName(int32_t index) override;

    float m_fY1 = 0.0f;
    float m_fY2 = 0.0f;
    float m_fX1 = 0.0f;
    float m_fX2 = 0.0f;
    float m_fCosW = 0.0f;
    float m_fA0 = 0.0f;
    float m_fA1 = 0.0f;
    float m_fB1 = 0.0f;
    float m_fB2 = 0.0f;
    float m_fAmount = 0.0f;
    float m_fFrequency = 0.0f;
};

class Lpf3Filter : public ChannelFilter {
public:
    void Process(float* samples, int32_t frames) override;
    void SetParam2(float value) override;
    void Reset() override;
    const char* GetName(int32_t index) override;

    float m_fAmount = 0.0f;
    float m_fState = 0.0f;
};

class AllpassFilter : public ChannelFilter {
public:
    void Process(float* samples, int32_t frames) override;
    void SetParam1(float value) override;
    void SetParam2(float value) override;
    void Reset() override;
    const char* GetName(int32_t index) override;

    float m_fFrequency = 0.0f;
    float m_fAmount = 0.0f;
    float m_fCosW = 0.0f;
    float m_fSinW = 0.0f;
    float m_fCosOverR = 0.0f;
    float m_fSinOverR = 0.0f;
    float m_fRCos = 0.0f;
    float m_fRSin = 0.0f;
    float m_fC[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float m_fX1 = 0.0f;
    float m_fX2 = 0.0f;
    float m_fY1 = 0.0f;
    float m_fY2 = 0.0f;
};

class DcRemovalFilter : public ChannelFilter {
public:
    void Process(float* samples, int32_t frames) override;
    void Reset() override;
    const char* GetName(int32_t index) override;

    float m_fPos = 0.0f;
    float m_fVel = 0.0f;
};

// One equaliser band of one side: the peaking equaliser with Q = 1.
class PeakingEq {
public:
    PeakingEq();
    virtual ~PeakingEq() = default;
    void Update();
    void Process(float* samples, int32_t frames);

    float m_fRate = 44100.0f;
    float m_fGain = 0.0f;        // dB
    float m_fFrequency = 11050.0f;
    float m_fA0 = 1.0f, m_fA1 = 0.0f, m_fA2 = 0.0f;
    float m_fB0 = 1.0f, m_fB1 = 0.0f, m_fB2 = 0.0f;
    float m_fX0 = 0.0f, m_fX1 = 0.0f, m_fX2 = 0.0f;
    float m_fY1 = 0.0f, m_fY2 = 0.0f;
};
