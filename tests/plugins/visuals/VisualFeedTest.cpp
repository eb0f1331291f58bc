// What the frame renderer feeds a visual, and how it writes a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/visual/VisualFeed.h"
#include "support/TestSupport.h"

namespace {

using visual::VisualFeed;

// A 16-bit PCM WAV file of the given interleaved values.
void WriteWav(const std::string& path, int channels, int rate, const std::vector<int16_t>& values) {
    // Both helpers append the low byte first, as WAV requires, whatever the byte order of the
    // machine running the test.
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s += char(v & 0xFF);
        s += char(v >> 8);
    };
    std::string f = "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data header make 36. With 2000 stereo frames there are 4000 values, so 8000
    // data bytes and a size of 8036.
    u32(f, uint32_t(36 + 2 * values.size()));
    f += "WAVEfmt ";
    u32(f, 16);
    u16(f, 1);
    u16(f, uint16_t(channels));
    u32(f, uint32_t(rate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    u32(f, uint32_t(rate * channels * 2));
    u16(f, uint16_t(channels * 2));
    u16(f, 16);
    f += "data";
    u32(f, uint32_t(2 * values.size()));
    for (int16_t v : values) u16(f, uint16_t(v));
    std::FILE* out = std::fopen(path.c_str(), "wb");
    // A failed ASSERT returns from this helper alone; the calling test carries on and fails later
    // when it opens the file.
    ASSERT_NE(out, nullptr);
    std::fwrite(f.data(), 1, f.size(), out);
    std::fclose(out);
}

TEST(VisualFeed, SilenceAndSine) {
    VisualFeed feed;
    // Starting from 1 shows that silence really writes zeros instead of leaving the buffer alone.
    std::vector<float> wave(kVisualWaveValues, 1.0f);
    ASSERT_TRUE(feed.Open("silence", nullptr));
    feed.Next(wave.data());
    for (float v : wave) ASSERT_EQ(v, 0.0f);
    ASSERT_TRUE(feed.Open("sine", nullptr));
    feed.Next(wave.data());
    float peak = 0.0f;
    for (int i = 0; i < kVisualWaveValues / 2; ++i) {
        ASSERT_EQ(wave[size_t(i)], wave[size_t(i + kVisualWaveValues / 2)]);  // both channels
        peak = std::max(peak, std::fabs(wave[size_t(i)]));
    }
    // The samples need not land exactly on the crest of the sine, hence the margin.
    EXPECT_NEAR(peak, visual::kFeedSineLevel, 10.0f);
}

TEST(VisualFeed, FilesMoveOnOneTrackerFrameAFrameAndRepeat) {
    rivtest::TempDir dir;
    const int frames = 2000;
    std::vector<int16_t> stereo;
    for (int i = 0; i < frames; ++i) {
        // The left value is the frame number and the right its negative, so each value read back
        // tells both its place in the file and its channel.
        stereo.push_back(int16_t(i));
        stereo.push_back(int16_t(-i));
    }
    WriteWav(dir.file("stereo.wav"), 2, 44100, stereo);
    VisualFeed feed;
    std::string error;
    ASSERT_TRUE(feed.Open(dir.file("stereo.wav"), &error)) << error;
    std::vector<float> wave(kVisualWaveValues);
    const int half = kVisualWaveValues / 2;
    for (int frame = 0; frame < 6; ++frame) {
        feed.Next(wave.data());
        const int start = frame * visual::kFrameStepValues;
        for (int i : {0, 1, half - 1}) {
            // The remainder takes a window that runs past frame 1999 back to frame 0, even in the
            // middle of a window.
            const int at = (start + i) % frames;
            ASSERT_EQ(wave[size_t(i)], float(at)) << frame;
            ASSERT_EQ(wave[size_t(i + half)], float(-at)) << frame;
        }
    }

    // A mono file feeds both channels; a file at another rate moves on 10 ms of its own.
    std::vector<int16_t> mono(3000);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = int16_t(i * 3);
    WriteWav(dir.file("mono.wav"), 1, 22050, mono);
    ASSERT_TRUE(feed.Open(dir.file("mono.wav"), &error)) << error;
    feed.Next(wave.data());
    feed.Next(wave.data());
    // The second window starts one step in. 10 ms at 22050 Hz is 220.5 frames, cut to 220, and
    // frame 220 holds 660.
    EXPECT_EQ(wave[0], float(220 * 3));
    EXPECT_EQ(wave[size_t(half)], float(220 * 3));
}

TEST(VisualFeed, FilesThatCannotFeedAreRefusedWithAReason) {
    rivtest::TempDir dir;
    WriteWav(dir.file("empty.wav"), 2, 44100, {});
    {
        std::FILE* f = std::fopen(dir.file("text.wav").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a sound", f);
        std::fclose(f);
    }
    // Four different failures: a valid header with no samples, content that is not WAV, no file at
    // all, and a directory. Each gets a fresh feed and an empty error text, so a reason cannot be
    // left over from the one before.
    for (const std::string& path : {dir.file("empty.wav"), dir.file("text.wav"), dir.file("missing.wav"), dir.path()}) {
        VisualFeed feed;
        std::string error;
        EXPECT_FALSE(feed.Open(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
}

TEST(VisualPicture, BothByteOrdersBecomeBlueGreenRed) {
    // The top bytes differ, 00 and FF, and neither may reach the output. The lowest byte, 11 in
    // the first pixel, is blue in one order and red in the other.
    const uint32_t pixels[2] = {0x00332211u, 0xFF665544u};
    const struct {
        int order;
        std::vector<uint8_t> bgr;
    } cases[] = {
        {kPixelOrderBgrx, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}},
        {kPixelOrderRgbx, {0x33, 0x22, 0x11, 0x66, 0x55, 0x44}},
    };
    for (const auto& c : cases) EXPECT_EQ(visual::PictureToBgr(pixels, 2, 1, c.order), c.bgr) << c.order;
    // Dropping the second pixel must change the checksum.
    EXPECT_NE(visual::PictureChecksum(pixels, 2, 1), visual::PictureChecksum(pixels, 1, 1));
}

}  // namespace
