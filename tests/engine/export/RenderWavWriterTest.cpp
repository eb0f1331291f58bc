/*
 * Writes small WAV files into a temporary folder and checks their bytes, reading little-endian
 * fields through U32 and U16. The offsets are those of a 44-byte header: 4 RIFF size, 22 channels,
 * 24 rate, 28 bytes per second, 32 frame size, 34 bits, 40 data size, then the samples. Input is
 * interleaved stereo floats on the 16-bit scale. A file is read back only after Close has
 * succeeded, and its length is asserted before its bytes are indexed.
 */
#include "engine/export/RenderWavWriter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

namespace {

// The top byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would
// overflow an int. Nothing checks the bounds, so the size must be asserted first. Bytes 80 BB 00
// 00 give 0xBB80, which is 48000.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

}  // namespace

// Values are clamped to -32768..32767 and cut toward zero before they are fitted to the width:
// 40000 becomes 32767, stored as FF 7F at 16 bits and as 0x7FFF0000 at 32. 8-bit samples are
// unsigned, so silence is 128 and the ends of the range are 0 and 255.
TEST(RenderWavWriter, HeaderAndValueConversionTable) {
    struct Case {
        uint32_t bits;
        float value;
        std::vector<uint8_t> bytes;  // of the left value
    } cases[] = {
        {16, 40000.0f, {0xFF, 0x7F}},
        {16, -40000.0f, {0x00, 0x80}},
        {16, -1.9f, {0xFF, 0xFF}},
        {32, 40000.0f, {0x00, 0x00, 0xFF, 0x7F}},
        {32, -32768.0f, {0x00, 0x00, 0x00, 0x80}},
        {8, 0.0f, {128}},
        {8, 32767.0f, {255}},
        {8, -32768.0f, {0}},
    };
    rivtest::TempDir dir;
    for (const Case& c : cases) {
        std::string path = dir.file("t.wav");
        RenderWavWriter w;
        ASSERT_TRUE(w.Open(path, 48000, c.bits));
        float frame[2] = {c.value, 0.0f};
        w.WriteFrames(frame, 1);
        ASSERT_TRUE(w.Close());
        auto b = rivtest::ReadFileBytes(path);
        // The size of one stereo frame. At 16 bits it is 4, so the file has 48 bytes and its RIFF
        // size, which leaves out the first 8, is 40.
        const uint32_t align = c.bits / 8 * 2;
        ASSERT_EQ(b.size(), 44u + align);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(U32(b, 4), 36u + align) << "riff size matches the file";
        EXPECT_EQ(U16(b, 22), 2);
        EXPECT_EQ(U32(b, 24), 48000u);
        EXPECT_EQ(U32(b, 28), align * 48000u);
        EXPECT_EQ(U16(b, 32), align);
        EXPECT_EQ(U16(b, 34), c.bits);
        EXPECT_EQ(U32(b, 40), align);
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 44, b.begin() + 44 + c.bytes.size()), c.bytes)
            << c.bits << " bits, value " << c.value;
    }
}

// Finite values out of range clamp to the nearest end, but NaN and both infinities are stored as
// 0, at whatever SIMD level runs.
TEST(RenderWavWriter, SixteenBitBlocksConvertEveryValueAlike) {
    // Long writes go eight values at a time: each case at every lane and in the tail.
    struct Case {
        float value;
        int16_t stored;
    } cases[] = {
        {0.0f, 0},        {-0.0f, 0},         {1.9f, 1},           {-1.9f, -1},
        {32767.4f, 32767}, {-32768.0f, -32768}, {40000.0f, 32767},   {-1e30f, -32768},
        {std::nanf(""), 0}, {INFINITY, 0},      {-INFINITY, 0},      {12345.678f, 12345},
    };
    const size_t n = std::size(cases);
    std::vector<float> values;
    std::vector<int16_t> want;
    for (size_t k = 0; k < 8 * n + 3; ++k) {
        values.push_back(cases[k % n].value);
        want.push_back(cases[k % n].stored);
    }
    // The loop leaves 8 * 12 + 3 = 99 values, an odd count; one more makes 100, which is 50 stereo
    // frames.
    values.push_back(0.0f);   // whole frames
    want.push_back(0);
    rivtest::ForEachSimdLevel([&](SimdLevel level) {
        rivtest::TempDir dir;
        RenderWavWriter w;
        ASSERT_TRUE(w.Open(dir.file("b.wav"), 44100, 16));
        w.WriteFrames(values.data(), uint32_t(values.size() / 2));
        ASSERT_TRUE(w.Close());
        auto b = rivtest::ReadFileBytes(dir.file("b.wav"));
        ASSERT_EQ(b.size(), 44 + 2 * want.size());
        for (size_t k = 0; k < want.size(); ++k)
            EXPECT_EQ(int16_t(U16(b, 44 + 2 * k)), want[k]) << "value " << k << ": " << values[k] << ", level "
                                                             << int(level);
    });
}

// Blocks are gathered into larger writes: many blocks, and a block larger than
// what one write gathers, reach the file whole and in order.
TEST(RenderWavWriter, GatheredWritesKeepEveryBlockInOrder) {
    rivtest::TempDir dir;
    RenderWavWriter w;
    ASSERT_TRUE(w.Open(dir.file("g.wav"), 44100, 16));
    // A 16-bit stereo frame takes 4 bytes, so this block is about 77 frames (308 bytes) larger
    // than one chunk.
    const uint32_t big = uint32_t(RenderWavWriter::kWriteChunkBytes / 4 + 77);
    std::vector<uint32_t> sizes = {1024, 1024, 333, big, 5, 1024};
    for (int k = 0; k < 60; ++k) sizes.push_back(1024);
    int next = 0;   // values written so far
    for (uint32_t frames : sizes) {
        std::vector<float> v(2 * frames);
        // Whole numbers below 30000 survive the 16-bit conversion unchanged, so a sample tells its
        // place in the sequence and a swapped block shows up as a mismatch.
        for (float& x : v) x = float(next++ % 30000);
        w.WriteFrames(v.data(), frames);
    }
    ASSERT_TRUE(w.Close());
    auto b = rivtest::ReadFileBytes(dir.file("g.wav"));
    ASSERT_EQ(b.size(), 44 + 2 * size_t(next));
    EXPECT_EQ(U32(b, 40), 2u * uint32_t(next));
    for (int k = 0; k < next; ++k) ASSERT_EQ(int16_t(U16(b, 44 + 2 * size_t(k))), int16_t(k % 30000)) << k;
}

TEST(RenderWavWriter, RefusesAndReportsFailures) {
    RenderWavWriter w;
    EXPECT_FALSE(w.Open("/nonexistent/dir/x.wav", 44100, 16));
    EXPECT_FALSE(w.IsOpen());
    rivtest::TempDir dir;
    EXPECT_FALSE(w.Open(dir.file("x.wav"), 44100, 24)) << "24-bit renders are refused";
    RenderWavWriter full;
    // /dev/full opens normally but fails its writes for lack of space; where it can't be opened
    // this part is skipped. The failure has to come out of Close, the last call before a render
    // counts as done.
    if (full.Open("/dev/full", 44100, 16)) {
        std::vector<float> v(2 * 100000, 1.0f);
        full.WriteFrames(v.data(), 100000);
        EXPECT_FALSE(full.Close()) << "a full disk is a failed render";
    }
}
