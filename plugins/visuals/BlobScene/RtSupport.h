#pragma once
// The ray tracer's support: its levelled text log, the tracker that names
// every block of memory the visual allocates, and the two random generators
// its noise tables are drawn from (our own, so every machine draws the same
// pictures).
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace rt {

constexpr const char* kLogFileName = "RLOG.TXT";

// A text log written only above level 0; at level 0 nothing is formatted and
// the file is never opened.
class RtLog {
public:
    explicit RtLog(std::string path = kLogFileName) : m_path(std::move(path)) {}
    ~RtLog() { Close(); }
    RtLog(const RtLog&) = delete;
    RtLog& operator=(const RtLog&) = delete;

    void SetLevel(int level) { m_level = level; }
    int Level() const { return m_level; }
    // A later opening appends to what this log wrote before.
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

private:
    bool Open();
    // One numbered line: prefix, the formatted text, suffix.
    void Write(const char* prefix, const char* suffix, const char* format, va_list args)
        __attribute__((format(printf, 4, 0)));

    std::string m_path;
    std::FILE* m_file = nullptr;
    int m_level = 0;
    int m_line = 0;
    bool m_opened = false;  // the file was written before: append
};

// Named blocks of memory; everything still held is freed by ReleaseAll.
class MemTracker {
public:
    explicit MemTracker(RtLog& log);
    ~MemTracker() { ReleaseAll(); }
    MemTracker(const MemTracker&) = delete;
    MemTracker& operator=(const MemTracker&) = delete;

    // A zeroed block of bytes recorded under name; null when memory runs out.
    void* Alloc(size_t bytes, const char* name);
    template <class T>
    T* AllocArray(size_t count, const char* name) {
        return static_cast<T*>(Alloc(count * sizeof(T), name));
    }
    // Frees a block made here; null and unknown blocks are refused (logged).
    void Free(void* block);
    void ReleaseAll();
    // Logs every block still held.
    void List();
    size_t Count() const { return m_blocks.size(); }
    // The names of the blocks held, oldest first.
    std::vector<std::string> Names() const;

private:
    struct Block {
        void* data;
        std::string name;
    };
    RtLog& m_log;
    std::vector<Block> m_blocks;
};

// A linear congruential sequence: state x Multiplier + Increment, giving
// (state >> 16) & 0x7FFF, from state Start.
template <uint32_t Multiplier, uint32_t Increment, uint32_t Start>
class LcgRandom {
public:
    int Next() {
        m_state = m_state * Multiplier + Increment;
        return int((m_state >> 16) & 0x7FFFu);
    }

private:
    uint32_t m_state = Start;
};

// The sequence state x 214013 + 2531011 from state 1.
using CrtRandom = LcgRandom<214013u, 2531011u, 1u>;
// The sequence seed x 0x6C078965 + 0x3039 from seed 0.
using SeedRandom = LcgRandom<0x6C078965u, 0x3039u, 0u>;

}  // namespace rt
