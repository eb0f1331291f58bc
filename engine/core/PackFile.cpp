/*
 * Gives access to named entries inside one pack file. The constructor reads a 4-byte count and the
 * directory behind it, Select finds an entry and seeks to it, and Read then delivers its bytes in
 * order. One stream and one position are shared, so selecting another entry ends the reading of
 * the previous one.
 */
#include "engine/core/PackFile.h"

#include "engine/core/FileStream.h"

#include <cstring>

namespace {

// Assembled byte by byte, so neither host byte order nor alignment matters.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

PackFile::PackFile(const char* path) {
    FileStream* s = FileOpen(path, "rb");
    if (!s) return;
    int64_t fileSize = s->Size();
    uint8_t head[4];
    bool ok = s->Read(head, 1, 4) == 4;
    uint32_t count = ok ? Le32(head) : 0;
    // The directory must fit in the file, and every entry must lie inside it.
    if (ok && fileSize >= 0 && uint64_t(count) * kDirEntrySize > uint64_t(fileSize) - 4) ok = false;
    if (ok) {
        m_entries.resize(count);
        for (uint32_t i = 0; i < count && ok; ++i) {
            uint8_t rec[kDirEntrySize];
            if (s->Read(rec, 1, kDirEntrySize) != size_t(kDirEntrySize)) {
                ok = false;
                break;
            }
            Entry& e = m_entries[i];
            std::memcpy(e.name, rec, kNameLength);
            // A stored name may fill its whole field without a terminator.
            e.name[kNameLength] = '\0';
            uint32_t offset = Le32(rec + 30);
            uint32_t size = Le32(rec + 34);
            // The sum is taken in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and
            // pass.
            if (uint64_t(offset) + size > uint64_t(fileSize)) ok = false;
            e.offset = offset;
            e.end = offset + size;
        }
    }
    if (!ok) {
        m_entries.clear();
        s->Close();
        delete s;
        return;
    }
    // Set only after the whole directory has passed; one bad entry rejects the pack.
    m_stream = s;
    m_count = int32_t(count);
}

PackFile::~PackFile() {
    if (m_stream) {
        m_stream->Close();
        delete m_stream;
    }
}

bool PackFile::Select(const char* name) {
    if (!m_stream || !name) return false;
    for (const Entry& e : m_entries) {
        // Among duplicate names the first entry wins.
        if (std::strncmp(e.name, name, kNameLength) != 0) continue;
        if (m_stream->Seek64(e.offset, 0) != 0) return false;
        m_start = m_current = uint32_t(m_stream->Tell64());
        m_end = e.end;
        return true;
    }
    return false;
}

bool PackFile::Read(void* buffer, uint32_t n) {
    if (!m_stream) return false;
    uint64_t next = uint64_t(m_current) + n;
    // Once past the end, every later read of this entry fails until it is selected again.
    m_current = next > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(next);
    // With 10 bytes left, a read of 12 fails and leaves the buffer untouched.
    if (next > m_end) return false;
    if (n == 0) return true;
    return m_stream->Read(buffer, n, 1) == 1;
}
