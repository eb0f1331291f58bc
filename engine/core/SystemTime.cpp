/*
 * Reads the monotonic clock and sleeps through the POSIX calls.
 */
#include "engine/core/SystemTime.h"

#include <ctime>

uint32_t GetSystemMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

void SleepMs(uint32_t ms) {
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // A signal can cut the sleep short; nanosleep then leaves the remaining time in ts, and the
    // loop sleeps on for that.
    while (nanosleep(&ts, &ts) != 0) {
    }
}
