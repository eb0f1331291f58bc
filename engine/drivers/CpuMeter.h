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
    using NsClock = uint64_t (*)();  // monotonic nanoseconds

    // How long Init measures the counter against the ns clock, and after how
    // long Update measures it again over the whole stretch since then.
    static constexpr uint64_t kQuickCalibrationNs = 5'000'000;
    static constexpr uint64_t kRefinedCalibrationNs = 1'000'000'000;

    // The counter's rate measured against nsClock: first over the short
    // stretch Init waits (kQuickCalibrationNs), then once more when Update
    // sees kRefinedCalibrationNs passed.
    RdtscCpuMeter(Counter counter, MsClock msClock, NsClock nsClock);
    void Init(int32_t slots) override;
    void Begin(int32_t slot) override;
    void End(int32_t slot) override;
    float GetPercent(int32_t slot) override;
    float GetMHz() override { return m_ticksPerSecond.load(std::memory_order_relaxed) * 0.000001f; }
    void Update() override;

private:
    // The counter and the ns clock read at one moment.
    struct ClockReading {
        uint64_t ticks = 0;
        uint64_t ns = 0;
    };
    ClockReading ReadClocks() const;
    // Counter ticks per second since the calibration's start; 0 before any
    // nanosecond has passed.
    float MeasuredRate() const;

    Counter m_counter;
    MsClock m_ms;
    NsClock m_ns;
    int32_t m_slots = 0;
    // Two windows of 64-bit counters; readers see whole values.
    std::unique_ptr<std::atomic<uint64_t>[]> m_a, m_b;
    std::atomic<int> m_current{0};  // 0: A is being filled, 1: B
    std::atomic<float> m_ticksPerSecond{1.0f};
    int32_t m_openSlot = -1;
    uint64_t m_begin = 0;
    uint32_t m_windowStart = 0;
    // Where the clocks stood when the calibration began; the rate is still
    // to be refined while m_refinePending is set.
    ClockReading m_calibrationStart;
    bool m_refinePending = false;
};

CpuMeter* CreateCpuMeter();
