// The memory streams songs travel in (host chunks, the backup's bytes).
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "engine/core/MemoryStreams.h"

namespace {

// Each byte holds its own index modulo 256, so a value read back tells which position it came
// from.
std::vector<uint8_t> Counting(size_t n) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), uint8_t(0));
    return v;
}

TEST(MemoryReadStream, ReadsCountWholeItemsAndStopAtTheEnd) {
    const std::vector<uint8_t> data = Counting(10);
    MemoryReadStream in(data.data(), data.size());
    EXPECT_EQ(in.Size(), 10);
    uint8_t buf[16] = {};
    EXPECT_EQ(in.Read(buf, 4, 2), 2u);   // 8 bytes
    EXPECT_EQ(buf[7], 7);
    EXPECT_EQ(in.Tell(), 8);
    EXPECT_EQ(in.Read(buf, 1, 10), 2u);  // only the bytes left
    EXPECT_EQ(buf[1], 9);
    EXPECT_EQ(in.Read(buf, 1, 1), 0u);   // at the end
    EXPECT_EQ(in.Write(buf, 1, 1), 0u);
    EXPECT_TRUE(in.IsOpen());
    // The stream is tied to its memory block: it counts as open from construction and can't be
    // pointed at a file.
    EXPECT_FALSE(in.Open("x", "rb"));
}

TEST(MemoryReadStream, PartialItemAtTheEndIsNotCounted) {
    const std::vector<uint8_t> data = Counting(6);
    MemoryReadStream in(data.data(), data.size());
    uint32_t words[2] = {};
    // Six bytes hold one whole 4-byte item and 2 left over. The count is 1, yet the position
    // reaches 6, so it can't be worked out from the count.
    EXPECT_EQ(in.Read(words, 4, 2), 1u);
    EXPECT_EQ(in.Tell(), 6);
}

TEST(MemoryStreams, SeekTable) {
    struct Case {
        const char* name;
        int32_t start;
        int32_t offset;
        int origin;
        int32_t landed;
    };
    // Targets are clamped to 0..100: 10 - 70 lands on 0 and 100 + 9 on 100. The start matters only
    // for origin 1; with 0 and 2 it must have no effect.
    const Case cases[] = {
        {"from the start", 3, 5, 0, 5},
        {"to -5 from the start", 3, -5, 0, 0},
        {"past the size", 3, 500, 0, 100},
        {"forward from the current", 10, 7, 1, 17},
        {"back past the start from the current", 10, -70, 1, 0},
        {"from the end", 10, -4, 2, 96},
        {"past the end from the end", 10, 9, 2, 100},
    };
    const std::vector<uint8_t> data = Counting(100);
    for (const Case& c : cases) {
        MemoryReadStream in(data.data(), data.size());
        in.Seek(c.start, 0);
        // A clamped seek still returns 0, so only Tell reveals where it ended up.
        EXPECT_EQ(in.Seek(c.offset, c.origin), 0) << c.name;
        EXPECT_EQ(in.Tell(), c.landed) << c.name;
        MemoryWriteStream out;
        out.Write(data.data(), 1, data.size());
        out.Seek(c.start, 0);
        out.Seek(c.offset, c.origin);
        EXPECT_EQ(out.Tell(), c.landed) << "write stream, " << c.name;
        EXPECT_EQ(out.Size(), 100) << "seeking never lengthens, " << c.name;
    }
}

TEST(MemoryWriteStream, GrowsByDoublingAndKeepsWhatWasWritten) {
    MemoryWriteStream out;
    EXPECT_EQ(out.Capacity(), 65536u);
    const std::vector<uint8_t> data = Counting(70000);
    EXPECT_EQ(out.Write(data.data(), 7, 10000), 10000u);  // items, not bytes
    // 70000 bytes don't fit in 65536, and one doubling to 131072 is enough.
    EXPECT_EQ(out.Capacity(), 131072u);
    EXPECT_EQ(out.Size(), 70000);
    ASSERT_EQ(out.ByteSize(), 70000u);
    EXPECT_EQ(std::memcmp(out.Data(), data.data(), data.size()), 0);
    // A single write beyond twice the room takes exactly what it needs.
    const std::vector<uint8_t> big(300000, 5);
    out.Write(big.data(), 1, big.size());
    // 70000 + 300000 = 370000, whereas doubling 131072 gives only 262144.
    EXPECT_EQ(out.Capacity(), 370000u);
    EXPECT_FALSE(out.HasWriteError());
}

TEST(MemoryWriteStream, OverwritingInsideKeepsTheSize) {
    MemoryWriteStream out;
    const std::vector<uint8_t> data = Counting(20);
    out.Write(data.data(), 1, 20);
    out.Seek(4, 0);
    const uint32_t word = 0xAABBCCDD;
    // The write covers bytes 4 to 7, inside the existing 20, so the position moves but the size
    // stays.
    EXPECT_EQ(out.Write(&word, 4, 1), 1u);
    EXPECT_EQ(out.Tell(), 8);
    EXPECT_EQ(out.Size(), 20);
    // The low byte comes first because the word is copied as it lies in memory, so this line
    // expects a little-endian host.
    EXPECT_EQ(out.Data()[4], 0xDD);
    EXPECT_EQ(out.Data()[8], 8);
    uint8_t buf[4];
    // Reading gives nothing even though 12 bytes follow the position; written bytes are reached
    // through Data.
    EXPECT_EQ(out.Read(buf, 1, 4), 0u);
}

}  // namespace
