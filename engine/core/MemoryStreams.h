#pragma once
// Songs in memory (host chunks, the backup's bytes): file streams over
// memory. Like FileStream, Read and Write count whole items; Seek's origin 2
// is relative to the end; every position stays within 0 .. size (seeking
// never lengthens a stream).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/FileStream.h"

// What both streams share: a size, a position within it, and no file.
class MemoryStream : public FileStream {
public:
    bool Open(const char*, const char*) override { return false; }
    int Close() override { return 0; }
    int Seek(int32_t offset, int origin) override { return Seek64(offset, origin); }
    int Flush() override { return 0; }
    int32_t Tell() override { return int32_t(m_pos); }
    int Printf(const char*, ...) override { return 0; }
    char* Gets(char*, int) override { return nullptr; }
    bool IsOpen() const override { return true; }
    const char* GetName() const override { return ""; }
    int Seek64(int64_t offset, int origin) override;
    int64_t Tell64() override { return int64_t(m_pos); }
    int64_t Size() override { return int64_t(m_size); }

protected:
    size_t m_size = 0;
    size_t m_pos = 0;
};

// Reads the host's bytes (not owned; they must outlive the stream).
class MemoryReadStream : public MemoryStream {
public:
    MemoryReadStream(const void* data, size_t size);

    size_t Write(const void*, size_t, size_t) override { return 0; }
    size_t Read(void* buffer, size_t itemSize, size_t count) override;

private:
    const uint8_t* m_data;
};

// Collects a song in its own growing buffer. HasWriteError is set when the
// buffer could not grow; the write then took nothing.
class MemoryWriteStream : public MemoryStream {
public:
    static constexpr size_t kInitialCapacity = 65536;

    MemoryWriteStream();

    size_t Write(const void* buffer, size_t itemSize, size_t count) override;
    size_t Read(void*, size_t, size_t) override { return 0; }

    const uint8_t* Data() const { return m_buffer.get(); }
    size_t ByteSize() const { return m_size; }
    size_t Capacity() const { return m_capacity; }

private:
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_capacity = 0;
};
