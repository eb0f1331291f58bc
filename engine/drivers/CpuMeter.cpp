/*
 * Measures how much processor time each slot takes by adding up counter ticks between Begin and
 * End. Ticks go into one of two arrays while GetPercent reads the other, which holds the last
 * finished window; Update swaps them. Init must run first, as it allocates the arrays and blocks
 * briefly to measure the counter's rate. Update has to be called regularly, since it alone ends a
 * window and refines that rate.
 */
#include "engine/drivers/CpuMeter.h"

#include "platform/timer/Timer.h"

#include <x86intrin.h>

namespace {

constexpr double kNsPerSecond = 1e9;
constexpr uint32_t kCalibrationSleepMs = 1;
// Readings of the two clocks taken to find the one least disturbed.
constexpr int kClockReadings = 8;
constexpr uint32_t kWindowMs = 1000;

uint64_t ReadTsc() { return __rdtsc(); }

}  // namespace

CpuMeter* CreateCpuMeter() { return new RdtscCpuMeter(ReadTsc, plat::TimeGetTime, plat::MonotonicNs); }

RdtscCpuMeter::RdtscCpuMeter(Counter counter, MsClock msClock, NsClock nsClock)
    : m_counter(counter), m_ms(msClock), m_ns(nsClock) {
    m_windowStart = m_ms();
}

RdtscCpuMeter::ClockReading RdtscCpuMeter::ReadClocks() const {
    // The ns clock between two counter reads, the counter taken half-way; of
    // several readings the one with the two counter reads closest together
    // (not interrupted between them).
    ClockReading best;
    uint64_t bestGap = UINT64_MAX;
    for (int i = 0; i < kClockReadings; ++i) {
        const uint64_t before = m_counter();
        const uint64_t ns = m_ns();
        const uint64_t after = m_counter();
        if (after - before < bestGap) {
            bestGap = after - before;
            // Adding half the gap to the first read cannot overflow: reads of 1000 and 1200 give
            // 1100.
            best = {before + (after - before) / 2, ns};
        }
    }
    return best;
}

float RdtscCpuMeter::MeasuredRate() const {
    const ClockReading now = ReadClocks();
    const uint64_t ns = now.ns - m_calibrationStart.ns;
    if (ns == 0) return 0.0f;
    // For example, 15,000,000 ticks in 5,000,000 ns give 3e9 ticks per second.
    return float(double(now.ticks - m_calibrationStart.ticks) * kNsPerSecond / double(ns));
}

void RdtscCpuMeter::Init(int32_t slots) {
    m_slots = slots > 0 ? slots : 0;
    m_a.reset(new std::atomic<uint64_t>[size_t(m_slots)]);
    m_b.reset(new std::atomic<uint64_t>[size_t(m_slots)]);
    for (int32_t i = 0; i < m_slots; ++i) {
        m_a[size_t(i)] = 0;
        m_b[size_t(i)] = 0;
    }
    m_current = 0;
    // A first rate from a short stretch; Update refines it over a second.
    m_calibrationStart = ReadClocks();
    while (m_ns() - m_calibrationStart.ns < kQuickCalibrationNs) plat::SleepMs(kCalibrationSleepMs);
    const float tps = MeasuredRate();
    m_refinePending = true;
    // The fallback of 1 keeps GetPercent from dividing by zero.
    m_ticksPerSecond.store(tps > 0.0f ? tps : 1.0f, std::memory_order_relaxed);
    m_windowStart = m_ms();
}

void RdtscCpuMeter::Begin(int32_t slot) {
    m_openSlot = slot;
    m_begin = m_counter();
}

void RdtscCpuMeter::End(int32_t slot) {
    uint64_t end = m_counter();
    // The counter is read before these checks so that their cost is not measured. An End that does
    // not match the latest Begin adds nothing, so pairs cannot be nested.
    if (slot != m_openSlot || slot < 0 || slot >= m_slots) return;
    auto& arr = m_current.load() == 0 ? m_a : m_b;
    arr[size_t(slot)].fetch_add(end - m_begin, std::memory_order_relaxed);
}

float RdtscCpuMeter::GetPercent(int32_t slot) {
    if (slot < 0 || slot >= m_slots) return 0.0f;
    auto& last = m_current.load() == 0 ? m_b : m_a;
    const double tps = m_ticksPerSecond.load(std::memory_order_relaxed);
    // Ticks over ticks per second give a share of one second: 30,000,000 at 3e9 is 1 percent.
    return float(double(last[size_t(slot)].load(std::memory_order_relaxed)) / tps * 100.0);
}

void RdtscCpuMeter::Update() {
    if (m_refinePending && m_ns() - m_calibrationStart.ns >= kRefinedCalibrationNs) {
        const float tps = MeasuredRate();
        if (tps > 0.0f) m_ticksPerSecond.store(tps, std::memory_order_relaxed);
        m_refinePending = false;
    }
    uint32_t now = m_ms();
    // The unsigned difference stays right when the millisecond clock wraps.
    if (now - m_windowStart < kWindowMs) return;
    int next = m_current.load() == 0 ? 1 : 0;
    auto& arr = next == 0 ? m_a : m_b;
    // The array is emptied before m_current points to it, so a new window does not start with old
    // totals.
    for (int32_t i = 0; i < m_slots; ++i) arr[size_t(i)].store(0, std::memory_order_relaxed);
    m_current = next;
    m_windowStart = now;
}
