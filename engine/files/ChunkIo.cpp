/*
 * Turns numbers, texts and nested chunks into little-endian bytes and back. On the way out a chunk
 * starts with a zero length field, the body follows, and a patch call seeks back to fill the
 * length in, so the stream must be seekable. On the way in Enter narrows the readable range to one
 * body and Leave widens it again, so the calls must nest like brackets. Errors on either side set
 * a flag for the caller to check instead of stopping the sequence of calls.
 */
#include "engine/files/ChunkIo.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "engine/core/FileStream.h"
#include "engine/core/Log.h"

uint32_t FloatBits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

float BitsFloat(uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// The range checks come before the cast because converting an out-of-range float to an integer is
// undefined. 1.9 gives 1, -1.9 gives -1.
int16_t SaturateToInt16(float v) {
    if (!(v == v)) return 0;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return int16_t(std::trunc(v));
}

// ---- output ----

void ChunkWriter::Bytes(const void* data, size_t n) {
    if (n == 0) return;
    if (!m_stream || m_stream->Write(data, 1, n) != n) m_failed = true;
}

void ChunkWriter::U8(uint32_t v) {
    uint8_t b = uint8_t(v);
    Bytes(&b, 1);
}

void ChunkWriter::U16(uint32_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    Bytes(b, 2);
}

void ChunkWriter::U32(uint32_t v) {
    uint8_t b[4];
    StoreLe32(b, v);
    Bytes(b, 4);
}

void ChunkWriter::F32(float v) { U32(FloatBits(v)); }

uint32_t ChunkWriter::String(const char* text) {
    if (!text) {
        U8(0);
        return 1;
    }
    size_t n = std::strlen(text) + 1;
    Bytes(text, n);
    return uint32_t(n);
}

int64_t ChunkWriter::Tell() {
    if (!m_stream) {
        m_failed = true;
        return 0;
    }
    int32_t p = m_stream->Tell();
    // Positions come through the stream's 32-bit slot; a file that reaches its
    // limit cannot have its lengths patched.
    if (p < 0 || p == INT32_MAX) m_failed = true;
    return p;
}

bool ChunkWriter::SeekTo(int64_t pos) {
    if (!m_stream || pos < 0 || pos >= INT32_MAX || m_stream->Seek(int32_t(pos), 0) != 0) {
        m_failed = true;
        return false;
    }
    return true;
}

int64_t ChunkWriter::BeginChunk(uint32_t id) {
    U32(id);
    int64_t start = Tell();
    U32(0);
    return start;
}

void ChunkWriter::PatchU32(int64_t pos, int64_t value) {
    if (value < 0 || value > int64_t(UINT32_MAX)) {
        m_failed = true;
        return;
    }
    // The end is noted before moving; if the seek to pos fails, nothing is written.
    int64_t end = Tell();
    if (!SeekTo(pos)) return;
    U32(uint32_t(value));
    SeekTo(end);
}

// The field's own 4 bytes don't count: with the field at 104 and the body ending at 128, 20 is
// stored.
void ChunkWriter::PatchChunkLength(int64_t start) { PatchU32(start, Tell() - start - 4); }

int64_t ChunkWriter::BeginSmallChunk(uint16_t id) {
    U16(id);
    int64_t start = Tell();
    U16(0);
    return start;
}

void ChunkWriter::PatchSmallChunkLength(int64_t start) {
    int64_t end = Tell();
    int64_t length = end - start - 2;
    if (length < 0) {
        m_failed = true;
        return;
    }
    if (length > 0xFFFF) LogPrintf("WARNING: WriteChunkLenghtW > 64k\n");
    if (!SeekTo(start)) return;
    U16(uint32_t(length) & 0xFFFF);
    SeekTo(end);
}

// ---- input ----

ChunkReader::ChunkReader(FileStream* stream) : m_reader(stream) { m_limit = m_reader.Size(); }

bool ChunkReader::Bytes(void* dst, size_t n) {
    // Takes what is left and zeroes the rest: with 3 bytes left, a U32 gets those as its low bytes
    // and 0 on top.
    if (int64_t(n) > Left()) {
        size_t part = size_t(Left());
        if (part) m_reader.Read(dst, part);
        std::memset(static_cast<uint8_t*>(dst) + part, 0, n - part);
        m_short = true;
        return false;
    }
    if (n == 0) return true;
    if (!m_reader.Read(dst, n)) {
        m_short = true;
        return false;
    }
    return true;
}

uint8_t ChunkReader::U8() {
    uint8_t b = 0;
    Bytes(&b, 1);
    return b;
}

uint16_t ChunkReader::U16() {
    uint8_t b[2];
    Bytes(b, 2);
    return uint16_t(b[0] | b[1] << 8);
}

uint32_t ChunkReader::U32() {
    uint8_t b[4];
    Bytes(b, 4);
    return LoadLe32(b);
}

float ChunkReader::F32() { return BitsFloat(U32()); }

std::string ChunkReader::String() {
    std::string text;
    char buf[64];
    for (;;) {
        // Read ahead as far as the chunk allows, then step back behind the terminator.
        size_t n = size_t(Left() < int64_t(sizeof buf) ? Left() : int64_t(sizeof buf));
        if (n == 0) {
            m_short = true;
            return text;
        }
        int64_t at = Pos();
        if (!Bytes(buf, n)) return text;
        const void* zero = std::memchr(buf, 0, n);
        if (zero) {
            size_t len = size_t(static_cast<const char*>(zero) - buf);
            text.append(buf, len);
            // For "abc" starting at 200 this goes back to 204, however far the block was read.
            SeekTo(at + int64_t(len) + 1);
            return text;
        }
        text.append(buf, n);
    }
}

bool ChunkReader::SeekTo(int64_t pos) {
    if (pos < 0 || pos > m_limit) {
        m_short = true;
        return false;
    }
    if (!m_reader.SeekTo(pos)) {
        m_short = true;
        return false;
    }
    return true;
}

// The end is clipped to the outer limit: at position 100 with limit 150, a length of 80 gives end
// 150 and sets cut. Clearing the short flag makes it report on this body alone.
ChunkReader::Scope ChunkReader::Enter(uint32_t length) {
    Scope s;
    s.outerLimit = m_limit;
    s.outerShort = m_short;
    int64_t end = Pos() + int64_t(length);
    s.cut = end > m_limit;
    s.end = s.cut ? m_limit : end;
    m_limit = s.end;
    m_short = false;
    return s;
}

bool ChunkReader::Leave(const Scope& scope) {
    // Worked out before the outer flag is put back: a short body shows in the return value and
    // doesn't mark the outer chunk.
    bool whole = !m_short && !scope.cut;
    m_limit = scope.outerLimit;
    m_short = scope.outerShort;
    // Body bytes the caller left unread are skipped here.
    if (Pos() != scope.end && !m_reader.SeekTo(scope.end)) m_short = true;
    return whole;
}
