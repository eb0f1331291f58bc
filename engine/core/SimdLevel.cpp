#include "engine/core/SimdLevel.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

SimdLevel DetectCpu() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return SimdLevel::kAvx2;
#endif
    return SimdLevel::kSse2;
}

SimdLevel StartLevel() {
    const char* asked = std::getenv("RIV_SIMD");
    if (asked && std::strcmp(asked, "sse2") == 0) return SimdLevel::kSse2;
    return GetCpuSimdLevel();
}

std::atomic<uint8_t>& Level() {
    static std::atomic<uint8_t> level{uint8_t(StartLevel())};
    return level;
}

}  // namespace

SimdLevel GetCpuSimdLevel() {
    static const SimdLevel cpu = DetectCpu();
    return cpu;
}

SimdLevel GetSimdLevel() { return SimdLevel(Level().load(std::memory_order_relaxed)); }

void SetSimdLevel(SimdLevel level) {
    if (uint8_t(level) > uint8_t(GetCpuSimdLevel())) level = GetCpuSimdLevel();
    Level().store(uint8_t(level), std::memory_order_relaxed);
}
