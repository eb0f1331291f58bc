#pragma once
// Bounded reading of untrusted files: fields read one by one in either byte
// order, every short read reported, positions held in 64 bits, and a chunk
// walker that only ever moves forward and never leaves its parent.
#include <cstddef>
#include <cstdint>
#include <vector>

class FileStream;

class ByteReader {
public:
    // Reads from the stream's current position; positions are counted from there.
    explicit ByteReader(FileStream* stream);

    bool IsValid() const { return m_stream != nullptr; }
    int64_t Pos() const { return m_pos; }
    int64_t Size() const { return m_size; }
    int64_t Remaining() const { return m_size > m_pos ? m_size - m_pos : 0; }
    // False once any read came up short or a seek went past the end.
    bool Ok() const { return !m_failed; }
    void ClearFailure() { m_failed = false; }

    // Reads n bytes; on a short read the rest of dst is zeroed and false returned.
    bool Read(void* dst, size_t n);
    // Reads up to n bytes, returns how many were read (no failure for fewer).
    size_t ReadUpTo(void* dst, size_t n);

    // Field reads; a short read gives 0 and marks the failure.
    uint8_t U8();
    int8_t I8() { return int8_t(U8()); }
    uint16_t U16LE();
    uint16_t U16BE();
    uint32_t U32LE();
    uint32_t U32BE();
    // Fixed-width text field: copies at most width bytes up to the first NUL
    // into out (outSize >= width + 1 keeps it whole) and always terminates it.
    bool Text(char* out, size_t outSize, size_t width);

    // Moves forward by n bytes; false (and positioned at the end) when that
    // passes the end of the file.
    bool Skip(uint64_t n);
    // Moves to an absolute position not beyond the end.
    bool SeekTo(int64_t pos);

private:
    bool SeekStream(int64_t pos);

    FileStream* m_stream = nullptr;
    int64_t m_base = 0;  // stream position that Pos() 0 stands for
    int64_t m_pos = 0;
    int64_t m_size = 0;  // bytes from m_base to the end of the file
    bool m_failed = false;
};

// One chunk found by ChunkWalker.
struct ChunkInfo {
    char id[5] = {};          // four characters and a terminator
    uint32_t size = 0;        // size as declared
    int64_t dataPos = 0;      // first byte after the header
    int64_t dataEnd = 0;      // dataPos + size, held inside the parent
    bool truncated = false;   // the declared size runs past the parent
    int64_t Available() const { return dataEnd - dataPos; }
    bool Is(const char* fourcc) const;
};

// Walks the chunks (four-character id, u32 size) between two positions.
class ChunkWalker {
public:
    // bigEndian: sizes are big-endian (IFF). padEven: odd chunks carry a pad byte.
    ChunkWalker(ByteReader& reader, int64_t begin, int64_t end, bool bigEndian, bool padEven);

    // The next chunk whose header fits inside the parent; the reader is left
    // at its data. False at the end of the parent or when the header cannot be read.
    bool Next(ChunkInfo& chunk);
    // A walker over the inside of a chunk, from offset bytes into its data.
    ChunkWalker Inside(const ChunkInfo& chunk, int64_t offset = 0) const;

private:
    ByteReader& m_reader;
    int64_t m_next;
    int64_t m_end;
    bool m_bigEndian;
    bool m_padEven;
};
