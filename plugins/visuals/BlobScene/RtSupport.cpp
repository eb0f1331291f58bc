/*
 * Writes a numbered text log and keeps a list of named heap blocks that reports through it. Print
 * and Error both go through Write, which opens the file on demand, so a closed log reopens by
 * itself at the next message. The tracker holds its log by reference and logs while it frees
 * blocks, so the log has to outlive the tracker.
 */
#include "plugins/visuals/BlobScene/RtSupport.h"

#include <cstdarg>
#include <cstdlib>
#include <new>

namespace rt {

namespace {
constexpr const char* kBanner = "Kelvaran-RayTrace V1.0b: \r";
}  // namespace

bool RtLog::Open() {
    if (m_file) return true;
    // The first opening truncates the file and gets the banner; after a Close, m_opened makes
    // later ones append, and m_line goes on counting.
    m_file = std::fopen(m_path.c_str(), m_opened ? "at" : "wt");
    if (!m_file) return false;
    if (!m_opened) std::fputs(kBanner, m_file);
    m_opened = true;
    return true;
}

void RtLog::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void RtLog::Write(const char* prefix, const char* suffix, const char* format, va_list args) {
    if (m_level <= 0 || !Open()) return;
    std::fprintf(m_file, "[%3d]: %s", m_line++, prefix);
    std::vfprintf(m_file, format, args);
    std::fputs(suffix, m_file);
    // Flushed after each message, so the text has left the stdio buffer if the program stops
    // abruptly.
    std::fflush(m_file);
}

void RtLog::Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Write("", "", format, args);
    va_end(args);
}

void RtLog::Error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Write("SRT:!! ", " !!\r\n", format, args);
    va_end(args);
}

MemTracker::MemTracker(RtLog& log) : m_log(log) { m_log.Print("List [%s] Created\n", "Mem Gestor"); }

void* MemTracker::Alloc(size_t bytes, const char* name) {
    const char* label = name ? name : "";
    // calloc of 0 bytes may return null, which would read as a failure, so at least one byte is
    // requested.
    void* data = std::calloc(bytes ? bytes : 1, 1);
    if (data) {
        try {
            m_blocks.push_back({data, label});
        } catch (const std::bad_alloc&) {
            // Without its list entry the block could not be freed through the tracker, so it is
            // given back and reported as a failed allocation.
            std::free(data);
            data = nullptr;
        }
    }
    if (!data) {
        m_log.Error("Can't get %d bytes of mem for %s", int(bytes), label);
        return nullptr;
    }
    m_log.Print("Alloc %d bytes for %s\n", int(bytes), label);
    return data;
}

void MemTracker::Free(void* block) {
    if (!block) {
        m_log.Error("Cant free null pointer");
        return;
    }
    for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
        if (it->data != block) continue;
        m_log.Print("De-Alloc %s\n", it->name.c_str());
        std::free(it->data);
        m_blocks.erase(it);
        return;
    }
    m_log.Error("Can't free a block that was not allocated here");
}

void MemTracker::ReleaseAll() {
    if (m_blocks.empty()) return;
    m_log.Print("Release Mem :\n");
    for (Block& b : m_blocks) {
        m_log.Print(">De-Alloc %s\n", b.name.c_str());
        std::free(b.data);
    }
    m_blocks.clear();
}

void MemTracker::List() {
    m_log.Print("Mem Reserved:\n");
    int i = 0;
    for (const Block& b : m_blocks) m_log.Print("   >[%d] %s\n", i++, b.name.c_str());
}

std::vector<std::string> MemTracker::Names() const {
    std::vector<std::string> names;
    for (const Block& b : m_blocks) names.push_back(b.name);
    return names;
}

}  // namespace rt
