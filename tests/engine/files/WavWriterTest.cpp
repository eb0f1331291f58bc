/*
 * Checks the exact bytes WavWriter puts on disk. Each case copies float values into a Sample,
 * saves it and compares the file with a header and 16-bit frames assembled by hand. A second test
 * checks that a null or empty sample returns 1 and leaves no file.
 */
#include "engine/files/WavWriter.h"

#include <gtest/gtest.h>

#include "engine/model/Sample.h"
#include "support/TestSupport.h"

using rivtest::Bytes;

namespace {

TEST(WavWriter, FilesAreGolden) {
    struct Case {
        const char* name;
        std::vector<float> values;
        int channels;
        std::vector<int16_t> frames;
    };
    const Case cases[] = {
        {"mono, three values", {1.0f, -2.0f, 300.75f}, 1, {1, -2, 300}},
        {"stereo, an odd count keeps whole frames", {1, 2, 3, 4, 5}, 2, {1, 2, 3, 4}},
        {"values beyond 16 bits saturate, fractions truncate toward zero",
         {40000.0f, -40000.0f, 32767.9f, -32768.5f, -1.9f, 1.9f},
         1,
         {32767, -32768, 32767, -32768, -1, 1}},
    };
    rivtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s;
        ASSERT_TRUE(s.CopyData(c.values.data(), uint32_t(c.values.size()), c.channels));
        s.SetFineTune(50);  // tuning does not change the rate written
        std::string path = dir.file("s.wav");
        ASSERT_EQ(WavWriter().SaveSample(path.c_str(), &s), 0u);
        uint32_t data = uint32_t(c.frames.size() * 2);
        Bytes want;
        // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data.
        want.raw("RIFF", 4).u32(36 + data).raw("WAVE", 4).raw("fmt ", 4).u32(16).u16(1).u16(c.channels);
        want.u32(44100).u32(44100 * 2 * c.channels).u16(2 * c.channels).u16(16).raw("data", 4).u32(data);
        for (int16_t v : c.frames) want.u16(uint16_t(v));
        EXPECT_EQ(rivtest::ReadFileBytes(path), want.vec());
    }
    // The cases share one path, so this sees the last case: six mono values, 12 bytes. A case
    // added at the end changes the number.
    EXPECT_EQ(rivtest::ReadFileBytes(dir.file("s.wav")).size(), 44u + 12u);
}

TEST(WavWriter, NothingToWriteMakesNoFile) {
    rivtest::TempDir dir;
    Sample empty;
    std::string path = dir.file("none.wav");
    EXPECT_EQ(WavWriter().SaveSample(path.c_str(), &empty), 1u);
    EXPECT_EQ(WavWriter().SaveSample(path.c_str(), nullptr), 1u);
    FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(f, nullptr);
    if (f) std::fclose(f);
}

}  // namespace
