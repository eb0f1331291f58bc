/*
 * Reads fields from a stream under a failure flag that stays set until it is cleared, and walks
 * chunks on top of that. The field readers go through Read and ReadUpTo, which advances m_pos by
 * the bytes received, while Skip and SeekTo move m_pos and the stream together. A ChunkWalker
 * keeps its own next position and seeks to it before each header, so a caller may read as much or
 * as little of a chunk as it likes. Nested walkers share one reader.
 */
#include "engine/import/ByteReader.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/core/FileStream.h"

ByteReader::ByteReader(FileStream* stream) : m_stream(stream) {
    if (!m_stream || !m_stream->IsOpen()) {
        m_stream = nullptr;
        m_failed = true;
        return;
    }
    m_base = m_stream->Tell();
    int64_t total = m_stream->Size();
    if (total < 0) {
        // Streams that cannot tell their size: measure it by seeking to the end.
        if (m_stream->Seek(0, 2) == 0) total = m_stream->Tell();
        // Goes back to the start position, since measuring left the stream at its end.
        m_stream->Seek(int32_t(m_base), 0);
    }
    m_size = total > m_base ? total - m_base : 0;
}

bool ByteReader::SeekStream(int64_t pos) {
    int64_t abs = m_base + pos;
    int rc = abs <= INT32_MAX ? m_stream->Seek(int32_t(abs), 0) : m_stream->Seek64(abs, 0);
    return rc == 0;
}

size_t ByteReader::ReadUpTo(void* dst, size_t n) {
    if (!m_stream || n == 0) return 0;
    size_t got = m_stream->Read(dst, 1, n);
    // Holds the count to n, so that n - got in Read cannot wrap below zero.
    if (got > n) got = n;
    m_pos += int64_t(got);
    return got;
}

bool ByteReader::Read(void* dst, size_t n) {
    size_t got = ReadUpTo(dst, n);
    if (got == n) return true;
    std::memset(static_cast<uint8_t*>(dst) + got, 0, n - got);
    m_failed = true;
    return false;
}

uint8_t ByteReader::U8() {
    uint8_t b = 0;
    Read(&b, 1);
    return b;
}

uint16_t ByteReader::U16LE() {
    uint8_t b[2];
    if (!Read(b, 2)) return 0;
    return uint16_t(b[0] | (b[1] << 8));
}

uint16_t ByteReader::U16BE() {
    uint8_t b[2];
    if (!Read(b, 2)) return 0;
    return uint16_t((b[0] << 8) | b[1]);
}

uint32_t ByteReader::U32LE() {
    uint8_t b[4];
    if (!Read(b, 4)) return 0;
    // Each byte is widened before the shift; a top byte of 128 or more would otherwise be shifted
    // into the sign bit of an int.
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

uint32_t ByteReader::U32BE() {
    uint8_t b[4];
    if (!Read(b, 4)) return 0;
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

// Consumes the full width even after a NUL or once out is full, so the reader ends at the next
// field. "ABCD" with outSize 3 leaves "AB".
bool ByteReader::Text(char* out, size_t outSize, size_t width) {
    uint8_t buf[256];
    bool ok = true;
    size_t kept = 0;
    size_t left = width;
    bool ended = false;
    while (left > 0) {
        size_t n = std::min(left, sizeof buf);
        ok = Read(buf, n) && ok;
        for (size_t i = 0; i < n && !ended; ++i) {
            if (buf[i] == 0) {
                ended = true;
            } else if (outSize > 0 && kept + 1 < outSize) {
                out[kept++] = char(buf[i]);
            }
        }
        left -= n;
    }
    if (outSize > 0) out[kept] = '\0';
    return ok;
}

bool ByteReader::Skip(uint64_t n) {
    if (!m_stream) return false;
    if (n > uint64_t(Remaining())) {
        m_pos = std::max(m_pos, m_size);
        SeekStream(m_pos);
        m_failed = true;
        return false;
    }
    if (n == 0) return true;
    m_pos += int64_t(n);
    if (!SeekStream(m_pos)) {
        m_failed = true;
        return false;
    }
    return true;
}

bool ByteReader::SeekTo(int64_t pos) {
    if (!m_stream || pos < 0) {
        m_failed = true;
        return false;
    }
    // The end itself is a valid target; anything beyond it moves to the end and fails.
    bool inside = pos <= m_size;
    m_pos = inside ? pos : m_size;
    if (!SeekStream(m_pos) || !inside) {
        m_failed = true;
        return false;
    }
    return true;
}

bool ChunkInfo::Is(const char* fourcc) const { return std::memcmp(id, fourcc, 4) == 0; }

ChunkWalker::ChunkWalker(ByteReader& reader, int64_t begin, int64_t end, bool bigEndian, bool padEven)
    : m_reader(reader),
      m_next(begin),
      m_end(std::min(end, reader.Size())),
      m_bigEndian(bigEndian),
      m_padEven(padEven) {}

bool ChunkWalker::Next(ChunkInfo& chunk) {
    if (m_next < 0 || m_end - m_next < 8) return false;
    if (!m_reader.SeekTo(m_next)) return false;
    uint8_t id[4];
    if (!m_reader.Read(id, 4)) return false;
    uint32_t size = m_bigEndian ? m_reader.U32BE() : m_reader.U32LE();
    // Catches a short size field, and equally any earlier failure on the shared reader that was
    // not cleared.
    if (!m_reader.Ok()) return false;
    std::memcpy(chunk.id, id, 4);
    chunk.id[4] = '\0';
    chunk.size = size;
    chunk.dataPos = m_next + 8;
    // In a parent ending at 100, a chunk at 80 that declares 50 bytes has data from 88 and a
    // declared end of 138. It is marked truncated, dataEnd becomes 100 and the walk stops after
    // it.
    int64_t declaredEnd = chunk.dataPos + int64_t(size);
    chunk.truncated = declaredEnd > m_end;
    chunk.dataEnd = std::min(declaredEnd, m_end);
    int64_t next = declaredEnd;
    if (m_padEven && (size & 1u)) ++next;
    // 64-bit sums cannot wrap and a header is eight bytes, so each step moves
    // strictly forward; a chunk running past the parent ends the walk.
    m_next = std::min(next, m_end);
    return true;
}

// The new walker keeps the byte order and padding rule. A negative offset counts as 0, and one
// past the data gives a walker that finds nothing.
ChunkWalker ChunkWalker::Inside(const ChunkInfo& chunk, int64_t offset) const {
    int64_t begin = chunk.dataPos + std::max<int64_t>(0, offset);
    return ChunkWalker(m_reader, std::min(begin, chunk.dataEnd), chunk.dataEnd, m_bigEndian, m_padEven);
}
