#pragma once
// Small helpers shared by the unit tests.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/SimdLevel.h"

namespace rivtest {

// A fresh empty folder below the system's temporary folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// How long a test waits for what another thread or process does: long enough
// for a loaded machine under a sanitizer; a passing test waits only as long as
// the thing takes.
constexpr std::chrono::seconds kPatientWait{30};

// Polls done until it holds or wait has passed; whether it holds.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds wait = kPatientWait);

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Runs fn with this process's file-size limit lowered to bytes and SIGXFSZ
// ignored, so a write past the limit fails (EFBIG) as on a full disk; false
// when the limit could not be set (fn did not run).
bool WithFileSizeLimit(uint64_t bytes, const std::function<void()>& fn);

// Whether an X display can show the message boxes a test looks at (a box in a
// forked process and ThreadSanitizer do not go together).
bool BoxDisplayAround();

// A shell command's standard output and how it ended.
struct ShellRun {
    bool ran = false;     // the shell could be started
    bool exited = false;  // it returned, not ended by a signal
    int code = -1;        // its exit code; -1 when it did not exit
    std::string output;
};
ShellRun RunShell(const std::string& command);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
std::string FixturePath(const std::string& name);

// Little-endian byte builder for hand-made file fixtures.
class Bytes {
public:
    Bytes& u8(uint32_t v) { m_b.push_back(uint8_t(v)); return *this; }
    Bytes& u16(uint32_t v) { u8(v); return u8(v >> 8); }
    Bytes& u32(uint32_t v) { u16(v); return u16(v >> 16); }
    Bytes& u16be(uint32_t v) { u8(v >> 8); return u8(v); }
    Bytes& u32be(uint32_t v) { u16be(v >> 16); return u16be(v); }
    Bytes& str(const std::string& s, size_t width);  // NUL-padded or cut to width
    Bytes& raw(const void* p, size_t n);
    Bytes& fill(uint8_t v, size_t n) { m_b.insert(m_b.end(), n, v); return *this; }
    size_t size() const { return m_b.size(); }
    std::vector<uint8_t>& vec() { return m_b; }
    const std::vector<uint8_t>& vec() const { return m_b; }
    void patch32(size_t at, uint32_t v);

private:
    std::vector<uint8_t> m_b;
};

// Runs body(level) with the engine's loops held to each instruction set the
// processor has (SSE2, then AVX2 where present); the level in force before
// comes back afterwards.
template <class Body>
void ForEachSimdLevel(Body body) {
    const SimdLevel saved = GetSimdLevel();
    for (SimdLevel level : {SimdLevel::kSse2, SimdLevel::kAvx2}) {
        if (uint8_t(level) > uint8_t(GetCpuSimdLevel())) break;
        SetSimdLevel(level);
        body(level);
    }
    SetSimdLevel(saved);
}

}  // namespace rivtest
