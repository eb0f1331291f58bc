#pragma once
// Small process-wide helpers: ending the program, the message box, a shared
// counter and text comparison.
#include <cstdint>

// Ends the process at once with exit code 1 (exit handlers run).
[[noreturn]] void ExitProgram();
// Modal box with the empty caption and one OK button; returns the box's result.
int ShowMessage(const char* text);
// Interlocked increment; returns the new value.
int32_t AtomicIncrement(volatile int32_t* counter);
// Case-insensitive comparison: negative, 0 or positive.
int CompareNoCase(const char* a, const char* b);
