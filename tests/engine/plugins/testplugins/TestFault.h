#pragma once
// The fault of a broken plug-in: a write through a null pointer (read through
// a volatile, so the compiler cannot turn it into a trap of its own). The
// sanitizers would report it themselves; the host's fault guard is to take it.

__attribute__((noinline, no_sanitize("address", "undefined"))) inline void WriteThroughNull() {
    volatile int* volatile target = nullptr;
    *target = 1;
}
