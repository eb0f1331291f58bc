#include "engine/drivers/CpuMeter.h"

#include "platform/timer/Timer.h"

#include <x86intrin.h>

namespace {

uint64_t ReadTsc() { return __rdtsc(); }

}  // namespace

CpuMeter* CreateCpuMeter() { return new RdtscCpuMeter(ReadTsc, plat::TimeGetTime); }

RdtscCpuMeter::RdtscCpuMeter(Counter counter, MsClock msClock, Calibration calibrate)
    : m_counter(counter), m_ms(msClock), m_calibrate(calibrate) {
    m_windowStart = m_ms();
}

float RdtscCpuMeter::MeasureOneSecond(Counter counter, MsClock msClock) {
    uint64_t start = counter();
    uint32_t t0 = msClock();
    while (msClock() - t0 < 1000) {
    }
    uint64_t ticks = counter() - start;
    return ticks > 0 ? float(ticks) : 1.0f;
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
    float tps = m_calibrate ? m_calibrate(m_counter, m_ms) : 0.0f;
    m_ticksPerSecond = tps > 0.0f ? tps : 1.0f;
    m_windowStart = m_ms();
}

void RdtscCpuMeter::Begin(int32_t slot) {
    m_openSlot = slot;
    m_begin = m_counter();
}

void RdtscCpuMeter::End(int32_t slot) {
    uint64_t end = m_counter();
    if (slot != m_openSlot || slot < 0 || slot >= m_slots) return;
    auto& arr = m_current.load() == 0 ? m_a : m_b;
    arr[size_t(slot)].fetch_add(end - m_begin, std::memory_order_relaxed);
}

float RdtscCpuMeter::GetPercent(int32_t slot) {
    if (slot < 0 || slot >= m_slots) return 0.0f;
    auto& last = m_current.load() == 0 ? m_b : m_a;
    return float(double(last[size_t(slot)].load(std::memory_order_relaxed)) / m_ticksPerSecond * 100.0);
}

void RdtscCpuMeter::Update() {
    uint32_t now = m_ms();
    if (now - m_windowStart < 1000) return;
    int next = m_current.load() == 0 ? 1 : 0;
    auto& arr = next == 0 ? m_a : m_b;
    for (int32_t i = 0; i < m_slots; ++i) arr[size_t(i)].store(0, std::memory_order_relaxed);
    m_current = next;
    m_windowStart = now;
}
