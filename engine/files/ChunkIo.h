#pragma once
// Field-by-field little-endian output and bounded input for the native song and
// instrument files: chunks with patched lengths on the way out, chunk scopes that
// reads can never leave on the way in.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/import/ByteReader.h"

class FileStream;

// Writes fields through the stream and remembers the first failure (a short
// write, a position that cannot be told or a seek back that fails).
class ChunkWriter {
public:
    explicit ChunkWriter(FileStream* stream) : m_stream(stream) {}

    void U8(uint32_t v);
    void I8(int32_t v) { U8(uint32_t(v)); }
    void U16(uint32_t v);
    void I16(int32_t v) { U16(uint32_t(v)); }
    void U32(uint32_t v);
    void I32(int32_t v) { U32(uint32_t(v)); }
    void F32(float v);
    void Bytes(const void* data, size_t n);
    // The text and its terminator, or one zero byte for a null text; bytes written.
    uint32_t String(const char* text);

    // u32 id and a length placeholder; returns the position of the length field.
    int64_t BeginChunk(uint32_t id);
    // Writes (current position - start - 4) at start and returns to the end.
    void PatchChunkLength(int64_t start);
    // The same with a u16 id and length (records inside a pattern).
    int64_t BeginSmallChunk(uint16_t id);
    void PatchSmallChunkLength(int64_t start);
    // Writes value as u32 at pos and returns to the end.
    void PatchU32(int64_t pos, int64_t value);
    void EndChunk() { U32(0xFFFF0001u); U32(0); }

    int64_t Tell();
    bool SeekTo(int64_t pos);
    bool Ok() const { return !m_failed; }
    void Fail() { m_failed = true; }
    FileStream* Stream() const { return m_stream; }

private:
    FileStream* m_stream;
    bool m_failed = false;
};

// Reads fields from the stream inside the innermost open chunk. A read that would
// pass the chunk's end (or the file's) gives zeros and marks the chunk as short.
class ChunkReader {
public:
    explicit ChunkReader(FileStream* stream);

    bool IsValid() const { return m_reader.IsValid(); }
    int64_t Pos() const { return m_reader.Pos(); }
    // Bytes left before the end of the innermost chunk.
    int64_t Left() const { return m_limit > Pos() ? m_limit - Pos() : 0; }
    // False once a read of this chunk came up short.
    bool Ok() const { return !m_short; }
    void MarkShort() { m_short = true; }

    bool Bytes(void* dst, size_t n);
    uint8_t U8();
    int8_t I8() { return int8_t(U8()); }
    uint16_t U16();
    int16_t I16() { return int16_t(U16()); }
    uint32_t U32();
    int32_t I32() { return int32_t(U32()); }
    float F32();
    // Bytes up to the zero byte (consumed); a text that runs into the end of the
    // chunk is cut there and the chunk marked short.
    std::string String();
    // Moves to an absolute position inside the innermost chunk.
    bool SeekTo(int64_t pos);
    // Brings the underlying stream back to Pos() after someone else read from it.
    bool Resync() { return m_reader.SeekTo(Pos()); }

    // A chunk whose body of length bytes starts here.
    struct Scope {
        int64_t end = 0;          // where the body ends (held inside the outer chunk)
        int64_t outerLimit = 0;
        bool outerShort = false;
        bool cut = false;         // the declared length runs past the outer chunk
    };
    Scope Enter(uint32_t length);
    // Moves to the end of the body and back to the outer chunk; true when the body
    // was complete and every read inside it was whole.
    bool Leave(const Scope& scope);

private:
    ByteReader m_reader;
    int64_t m_limit = 0;
    bool m_short = false;
};

// Little-endian helpers for value blocks.
inline uint32_t LoadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void StoreLe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
uint32_t FloatBits(float v);
float BitsFloat(uint32_t bits);
// Truncated toward zero and held within -32768..32767 (NaN gives 0).
int16_t SaturateToInt16(float v);
