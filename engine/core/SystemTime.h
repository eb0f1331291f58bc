#pragma once
// The millisecond system clock and sleeping.
#include <cstdint>

// Monotonic milliseconds (wraps after about 49 days).
uint32_t GetSystemMs();
// Suspends the calling thread.
void SleepMs(uint32_t ms);
