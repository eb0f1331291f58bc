#pragma once
// Per-stage processor load of the audio tick, over one-second windows.
#include <atomic>
#include <cstdint>
#include <memory>

class CpuMeter {
public:
    virtual ~CpuMeter() = default;
    virtual void Init(int32_t slots) = 0;
    virtual void Begin(int32_t slot) = 0;
    virtual void End(int32_t slot) = 0;
    virtual float GetPercent(int32_t slot) = 0;
    virtual float GetMHz() = 0;
    virtual void Update() = 0;
};

class RdtscCpuMeter : public CpuMeter {
public:
    using Counter = uint64_t (*)();
    using MsClock = uint32_t (*)();
    // Counter ticks per second.
    using Calibration = float (*)(Counter counter, MsClock msClock);

    // The default calibration counts the ticks of one second of msClock.
    static float MeasureOneSecond(Counter counter, MsClock msClock);

    RdtscCpuMeter(Counter counter, MsClock msClock, Calibration calibrate = MeasureOneSecond);
    void Init(int32_t slots) override;
    void Begin(int32_t slot) override;
    void End(int32_t slot) override;
    float GetPercent(int32_t slot) override;
    float GetMHz() override { return m_ticksPerSecond * 0.000001f; }
    void Update() override;

private:
    Counter m_counter;
    MsClock m_ms;
    Calibration m_calibrate;
    int32_t m_slots = 0;
    // Two windows of 64-bit counters; readers see whole values.
    std::unique_ptr<std::atomic<uint64_t>[]> m_a, m_b;
    std::atomic<int> m_current{0};  // 0: A is being filled, 1: B
    float m_ticksPerSecond = 1.0f;
    int32_t m_openSlot = -1;
    uint64_t m_begin = 0;
    uint32_t m_windowStart = 0;
};

CpuMeter* CreateCpuMeter();
