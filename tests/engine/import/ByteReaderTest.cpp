// The bounded reader and the chunk walker every importer stands on.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/FileStream.h"
#include "engine/import/ByteReader.h"
#include "support/TestSupport.h"

using rivtest::Bytes;

namespace {

// Writes the bytes to a temporary file and holds it open for one test. The destructor closes the
// stream before the members go, so the folder object outlives the open file.
struct OpenFile {
    rivtest::TempDir dir;
    std::unique_ptr<FileStream> stream;
    explicit OpenFile(const Bytes& bytes) {
        std::string path = dir.file("in.bin");
        EXPECT_TRUE(rivtest::WriteFileBytes(path, bytes.vec()));
        stream.reset(FileOpen(path.c_str(), "rb"));
        EXPECT_NE(stream, nullptr);
    }
    ~OpenFile() { FileClose(stream.get()); }
};

}  // namespace

TEST(ByteReader, FieldsInBothByteOrders) {
    // The sizes 1 + 2 + 2 + 4 + 4 give the 13 bytes expected below, and 0x81 read as signed is 129
    // - 256 = -127.
    OpenFile f(Bytes().u8(0x81).u16(0x1234).u16be(0x1234).u32(0xA1B2C3D4).u32be(0xA1B2C3D4));
    ByteReader r(f.stream.get());
    EXPECT_EQ(r.Size(), 13);
    EXPECT_EQ(r.I8(), int8_t(-127));
    EXPECT_EQ(r.U16LE(), 0x1234);
    EXPECT_EQ(r.U16BE(), 0x1234);
    EXPECT_EQ(r.U32LE(), 0xA1B2C3D4u);
    EXPECT_EQ(r.U32BE(), 0xA1B2C3D4u);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0);
}

TEST(ByteReader, ShortReadsGiveZeroAndAreReported) {
    OpenFile f(Bytes().u8(1).u8(2).u8(3));
    ByteReader r(f.stream.get());
    EXPECT_EQ(r.U16LE(), 0x0201);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.U32LE(), 0u);  // only one byte was left
    EXPECT_FALSE(r.Ok());
    // Filled with nines so that the zeros checked afterwards can only come from the failed Read
    // clearing the buffer.
    uint8_t buf[4] = {9, 9, 9, 9};
    EXPECT_FALSE(r.Read(buf, 4));
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[3], 0);
}

TEST(ByteReader, NullOrClosedStreamIsInvalid) {
    ByteReader none(nullptr);
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.Ok());
    EXPECT_EQ(none.U32LE(), 0u);
    FileStream closed;
    ByteReader c(&closed);
    EXPECT_FALSE(c.IsValid());
}

TEST(ByteReader, TextFieldsStopAtNulAndAreCut) {
    // The second field fills its 8 bytes with no terminator. The 0x55 after it shows whether both
    // fields were consumed in full, even when the destination holds just three characters and the
    // NUL.
    OpenFile f(Bytes().str("abc", 6).str("abcdefgh", 8).u8(0x55));
    ByteReader r(f.stream.get());
    char a[8];
    EXPECT_TRUE(r.Text(a, sizeof a, 6));
    EXPECT_STREQ(a, "abc");
    char small[4];
    EXPECT_TRUE(r.Text(small, sizeof small, 8));  // the whole field is consumed
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(r.U8(), 0x55);
}

TEST(ByteReader, SkipAndSeekStayInsideTheFile) {
    OpenFile f(Bytes().fill(7, 10).u8(0x42));
    ByteReader r(f.stream.get());
    EXPECT_TRUE(r.Skip(10));
    EXPECT_EQ(r.U8(), 0x42);
    EXPECT_TRUE(r.SeekTo(2));
    EXPECT_EQ(r.Pos(), 2);
    EXPECT_EQ(r.U8(), 7);
    // From position 3 of 11 this skip runs past the end, so it fails and leaves the reader at the
    // end.
    EXPECT_FALSE(r.Skip(0xFFFFFFFFull));
    EXPECT_EQ(r.Pos(), 11);
    EXPECT_FALSE(r.Ok());
    r.ClearFailure();
    // The low 32 bits of this offset are zero, so a position cut to 32 bits would pass as a valid
    // seek to 0.
    EXPECT_FALSE(r.SeekTo(int64_t(1) << 40));
    EXPECT_EQ(r.Pos(), 11);
    EXPECT_FALSE(r.SeekTo(-1));
}

TEST(ByteReader, PositionsCountFromWhereTheStreamStood) {
    OpenFile f(Bytes().u32(0xDEADBEEF).u16(0x0102));
    // The reader is made after this seek, so its position 0 is byte 4 of the file and its size
    // counts the two bytes left.
    f.stream->Seek(4, 0);
    ByteReader r(f.stream.get());
    EXPECT_EQ(r.Pos(), 0);
    EXPECT_EQ(r.Size(), 2);
    EXPECT_EQ(r.U16LE(), 0x0102);
    EXPECT_TRUE(r.SeekTo(0));
    EXPECT_EQ(r.U16LE(), 0x0102);
}

namespace {

// Writes a four-character id, the body size and the body. No pad byte is added, so a caller with
// an odd body must append one itself.
Bytes Chunk(const char* id, const Bytes& body, bool bigEndian = false) {
    Bytes b;
    b.raw(id, 4);
    if (bigEndian) {
        b.u32be(uint32_t(body.size()));
    } else {
        b.u32(uint32_t(body.size()));
    }
    b.raw(body.vec().data(), body.size());
    return b;
}

Bytes& Append(Bytes& to, const Bytes& more) { return to.raw(more.vec().data(), more.size()); }

}  // namespace

TEST(ChunkWalker, WalksPaddedChunksInOrder) {
    Bytes file;
    Append(file, Chunk("odd ", Bytes().u8(1).u8(2).u8(3))).u8(0);  // pad byte
    Append(file, Chunk("next", Bytes().u16(0xBEEF)));
    OpenFile f(file);
    ByteReader r(f.stream.get());
    ChunkWalker w(r, 0, r.Size(), false, true);
    ChunkInfo c;
    ASSERT_TRUE(w.Next(c));
    EXPECT_STREQ(c.id, "odd ");
    EXPECT_EQ(c.size, 3u);
    EXPECT_EQ(c.dataPos, 8);
    EXPECT_EQ(r.U8(), 1);
    // One of the three body bytes was read, yet the walker still finds the next header, because it
    // goes by the chunk's size and not by where the reader stands.
    ASSERT_TRUE(w.Next(c));
    EXPECT_TRUE(c.Is("next"));
    // 8 header bytes + 3 data bytes + 1 pad byte + 8 header bytes = 20.
    EXPECT_EQ(c.dataPos, 20);
    EXPECT_EQ(r.U16LE(), 0xBEEF);
    EXPECT_FALSE(w.Next(c));
}

TEST(ChunkWalker, BigEndianSizesAndNesting) {
    Bytes inner;
    Append(inner, Chunk("VHDR", Bytes().u32be(7), true));
    Append(inner, Chunk("BODY", Bytes().u16be(0x1234), true));
    // The sub-chunks start right at FORM's data, with no form type in front: 12 + 10 = 22 bytes,
    // so TAIL's header begins at 30.
    Bytes file = Chunk("FORM", inner, true);
    Append(file, Chunk("TAIL", Bytes(), true));
    OpenFile f(file);
    ByteReader r(f.stream.get());
    ChunkWalker w(r, 0, r.Size(), true, true);
    ChunkInfo form;
    ASSERT_TRUE(w.Next(form));
    ChunkWalker in = w.Inside(form);
    ChunkInfo c;
    ASSERT_TRUE(in.Next(c));
    EXPECT_TRUE(c.Is("VHDR"));
    EXPECT_EQ(r.U32BE(), 7u);
    ASSERT_TRUE(in.Next(c));
    EXPECT_TRUE(c.Is("BODY"));
    EXPECT_FALSE(in.Next(c));  // TAIL is outside FORM
    // Both walkers move the same reader, so the outer one has to find its place again after the
    // inner walk.
    ASSERT_TRUE(w.Next(c));
    EXPECT_TRUE(c.Is("TAIL"));
}

TEST(ChunkWalker, HostileSizesEndTheWalk) {
    struct Case {
        const char* name;
        // In 32 bits, data position 8 plus 0xFFFFFFF8 wraps to 0, the first header again, and
        // 0xFFFFFFFF wraps to 0 once padded to even. The size 100 merely exceeds the 33-byte file.
        uint32_t size;
    } cases[] = {{"0xFFFFFFF8", 0xFFFFFFF8u}, {"0xFFFFFFFF", 0xFFFFFFFFu}, {"past end", 100}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Bytes file;
        file.raw("big ", 4).u32(k.size).fill(0, 16);
        // A well-formed chunk that lies within the claimed size of the first, so the walk must end
        // without reporting it.
        Append(file, Chunk("data", Bytes().u8(1)));
        OpenFile f(file);
        ByteReader r(f.stream.get());
        ChunkWalker w(r, 0, r.Size(), false, true);
        ChunkInfo c;
        ASSERT_TRUE(w.Next(c));
        EXPECT_TRUE(c.truncated);
        EXPECT_EQ(c.dataEnd, r.Size());
        EXPECT_FALSE(w.Next(c));  // never wraps back to an earlier chunk
    }
}

TEST(ChunkWalker, ZeroSizedChunksStillMoveForward) {
    Bytes file;
    for (int i = 0; i < 3; ++i) file.raw("nil ", 4).u32(0);
    OpenFile f(file);
    ByteReader r(f.stream.get());
    ChunkWalker w(r, 0, r.Size(), false, true);
    ChunkInfo c;
    int n = 0;
    int64_t last = -1;
    // The data positions are 8, 16 and 24, the last equal to the file size. A walker that advanced
    // by the data size alone would stay on the first header.
    while (w.Next(c)) {
        EXPECT_GT(c.dataPos, last);
        last = c.dataPos;
        ++n;
    }
    EXPECT_EQ(n, 3);
}

TEST(ChunkWalker, HeaderCutShortIsNotAChunk) {
    // Six bytes, two fewer than the id and size need.
    OpenFile f(Bytes().raw("abcd", 4).u16(1));
    ByteReader r(f.stream.get());
    ChunkWalker w(r, 0, r.Size(), false, true);
    ChunkInfo c;
    EXPECT_FALSE(w.Next(c));
}
