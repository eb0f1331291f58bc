/*
 * Keeps the level in force in one atomic byte, which starts from the environment or the detected
 * processor and can later be set to any level up to the processor's best.
 */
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

}  // namespace

SimdLevel GetCpuSimdLevel() {
    // Detection runs on the first call, so StartLevel can use it while the globals are still being
    // initialised.
    static const SimdLevel cpu = DetectCpu();
    return cpu;
}

// Set while the program loads, before anything renders.
std::atomic<uint8_t> g_simdLevel{uint8_t(StartLevel())};

void SetSimdLevel(SimdLevel level) {
    if (uint8_t(level) > uint8_t(GetCpuSimdLevel())) level = GetCpuSimdLevel();
    g_simdLevel.store(uint8_t(level), std::memory_order_relaxed);
}
