#pragma once
// Trace logger. This build discards every line; calls stay so the trace
// points remain where they are useful.
inline void LogPrintf(const char*, ...) {}
inline void LogIndent() {}
inline void LogUnindent() {}
