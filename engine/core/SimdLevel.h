#pragma once
// The instruction set the engine's hot loops run on, chosen once at run time:
// SSE2 (the base of every x86-64 processor) or AVX2 where the processor has it.
// Both give the same values: the wider loops do the same operations in the
// same order, only more of them at a time.
#include <atomic>
#include <cstdint>

enum class SimdLevel : uint8_t { kSse2 = 0, kAvx2 = 1 };

// The level in force: the processor's best, or SSE2 when the environment sets
// RIV_SIMD=sse2 (read once, as the program loads). Read once per run of a loop.
extern std::atomic<uint8_t> g_simdLevel;
inline SimdLevel GetSimdLevel() { return SimdLevel(g_simdLevel.load(std::memory_order_relaxed)); }

// The best level the processor offers.
SimdLevel GetCpuSimdLevel();

// Limits the loops to a level (never above the processor's best); benchmarks
// and tests compare the two. Set it while nothing renders.
void SetSimdLevel(SimdLevel level);

inline bool UseAvx2() { return GetSimdLevel() == SimdLevel::kAvx2; }
