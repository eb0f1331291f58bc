#pragma once
// Read-only archive of named entries: a u32 count, a directory of 38-byte
// records (30-character name, u32 offset, u32 size), then the entries' bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

class FileStream;

class PackFile {
public:
    static constexpr int kNameLength = 30;
    static constexpr int kDirEntrySize = 38;

    struct Entry {
        char name[kNameLength + 1];  // terminated copy of the stored name
        uint32_t offset;
        uint32_t end;
    };

    explicit PackFile(const char* path);
    ~PackFile();
    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;

    bool Select(const char* name);
    bool Read(void* buffer, uint32_t n);

    // Null when the archive could not be opened or its directory is damaged.
    FileStream* GetStream() const { return m_stream; }
    bool IsOpen() const { return m_stream != nullptr; }
    int GetCount() const { return m_count; }
    const Entry* GetEntry(int i) const { return i >= 0 && i < m_count ? &m_entries[size_t(i)] : nullptr; }
    // Bytes of the selected entry not yet read.
    uint32_t Remaining() const { return m_current < m_end ? m_end - m_current : 0; }
    uint32_t SelectedSize() const { return m_end - m_start; }

private:
    FileStream* m_stream = nullptr;
    uint32_t m_current = 0;
    uint32_t m_end = 0;
    uint32_t m_start = 0;
    std::vector<Entry> m_entries;
    int32_t m_count = 0;
};
