/*
 * Lets code written for FileStream read from and write to memory. Both streams share m_pos and
 * m_size and keep m_pos at or below m_size, which the subtraction in Read depends on. The reader
 * borrows its bytes, while the writer owns a buffer that it replaces when full.
 */
#include "engine/core/MemoryStreams.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

enum SeekOrigin { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// The new position of a seek, clamped to 0 .. size.
size_t SeekTarget(int64_t offset, int origin, size_t pos, size_t size) {
    int64_t base = 0;
    if (origin == kSeekCurrent) base = int64_t(pos);
    else if (origin == kSeekEnd) base = int64_t(size);
    const int64_t target = base + offset;
    // With size 10, a seek of -20 from the end lands on 0 and one of +5 on 10.
    return target <= 0 ? 0 : std::min(size_t(target), size);
}

// size x count in bytes, or false when it overflows.
bool ByteCount(size_t itemSize, size_t count, size_t* bytes) {
    // Dividing the limit avoids the overflow that multiplying first would cause.
    if (itemSize != 0 && count > std::numeric_limits<size_t>::max() / itemSize) return false;
    *bytes = itemSize * count;
    return true;
}

}  // namespace

int MemoryStream::Seek64(int64_t offset, int origin) {
    m_pos = SeekTarget(offset, origin, m_pos, m_size);
    return 0;
}

MemoryReadStream::MemoryReadStream(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)) {
    m_size = data ? size : 0;
}

size_t MemoryReadStream::Read(void* buffer, size_t itemSize, size_t count) {
    size_t bytes = 0;
    if (!buffer || itemSize == 0 || !ByteCount(itemSize, count, &bytes)) return 0;
    bytes = std::min(bytes, m_size - m_pos);
    if (bytes) std::memcpy(buffer, m_data + m_pos, bytes);
    m_pos += bytes;
    // A partial last item is copied and passed over but not counted: 10 bytes left, read as three
    // 4-byte items, return 2.
    return bytes / itemSize;
}

MemoryWriteStream::MemoryWriteStream()
    : m_buffer(new (std::nothrow) uint8_t[kInitialCapacity]), m_capacity(m_buffer ? kInitialCapacity : 0) {
    if (!m_buffer) m_writeError = true;
}

size_t MemoryWriteStream::Write(const void* buffer, size_t itemSize, size_t count) {
    size_t bytes = 0;
    if (!buffer || itemSize == 0 || !ByteCount(itemSize, count, &bytes) || bytes > SIZE_MAX - m_pos) return 0;
    if (m_pos + bytes > m_capacity) {
        // Doubling keeps many small writes cheap, and a larger write gets exactly what it needs:
        // from 65536, 100 bytes more give 131072.
        const size_t capacity = std::max(m_capacity * 2, m_pos + bytes);
        std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[capacity]);
        if (!grown) {
            m_writeError = true;
            return 0;
        }
        // The old buffer is kept until the copy is done, so a failed allocation loses nothing.
        // Pointers from Data() do not survive the swap.
        if (m_size) std::memcpy(grown.get(), m_buffer.get(), m_size);
        m_buffer = std::move(grown);
        m_capacity = capacity;
    }
    std::memcpy(m_buffer.get() + m_pos, buffer, bytes);
    m_pos += bytes;
    // Writing after a seek back overwrites bytes and leaves the size alone until it passes the old
    // end.
    m_size = std::max(m_size, m_pos);
    return count;
}
