/*
 * Encodes floats on the 16-bit scale to Ogg files, decodes them and compares the results.
 * EncodeToFile and DecodeFile own the stream around the codec: they open it, run the encoder or
 * decoder, close the codec first and the stream after it. The size returned by the first is the
 * byte count that the second needs. Since the coding is lossy, signals are compared by their
 * signal-to-noise ratio and not value by value.
 */
#include "engine/files/OggSampleCodec.h"

#include "engine/core/FileStream.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using rivtest::TempDir;

namespace {

// Encodes values into a file and returns its size in bytes.
int64_t EncodeToFile(const std::string& path, const std::vector<float>& values, bool stereo, uint32_t frames) {
    FileStream* s = FileOpen(path.c_str(), "wb");
    EXPECT_NE(s, nullptr);
    OggSampleEncoder enc;
    EXPECT_TRUE(enc.Setup(values.data(), stereo, 44100, frames, s));
    EXPECT_TRUE(enc.Encode());
    enc.Close();
    // In a newly written file the position is also the size. It is taken after the encoder's Close
    // and before the stream is gone, so all that the encoder wrote is counted.
    int64_t size = s->Tell64();
    s->Close();
    delete s;
    return size;
}

std::vector<float> DecodeFile(const std::string& path, uint32_t bytes, size_t capacity, int channels) {
    // The filler is a value the tests never encode, so if Decode claims more than it wrote, the
    // gap shows up in the result.
    std::vector<float> out(capacity, -12345.f);
    FileStream* s = FileOpen(path.c_str(), "rb");
    EXPECT_NE(s, nullptr);
    OggSampleDecoder dec;
    dec.Open();
    // Capacity and result count single values, not frames: 3000 stereo frames come back as 6000.
    size_t n = dec.Decode(out.data(), out.size(), s, bytes, channels);
    dec.Close();
    s->Close();
    delete s;
    out.resize(n);
    return out;
}

// Each channel is shifted by one radian from the one before, so swapped or mixed channels would
// spoil the ratio.
std::vector<float> Sine(uint32_t frames, int channels, float amp) {
    std::vector<float> v(size_t(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) v[i * channels + c] = amp * std::sin(0.05f * i + c);
    return v;
}

// Reads as many values from got as ref holds, so the lengths must be checked first. The floor of
// 1e-9 avoids dividing by zero when both are equal. 20 dB means an error energy of one hundredth
// of the signal's.
double SnrDb(const std::vector<float>& ref, const std::vector<float>& got) {
    double sig = 0, err = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        sig += double(ref[i]) * ref[i];
        double d = double(ref[i]) - got[i];
        err += d * d;
    }
    return 10 * std::log10(sig / std::max(err, 1e-9));
}

}  // namespace

TEST(OggSampleCodec, ZeroFramesWritesHeadersAndDecodesToNothing) {
    TempDir dir;
    std::string path = dir.file("z.ogg");
    std::vector<float> none;
    int64_t size = EncodeToFile(path, none, false, 0);
    EXPECT_GT(size, 0);
    auto bytes = rivtest::ReadFileBytes(path);
    int pages = 0;
    // Each Ogg page begins with the letters "OggS", so counting them counts the pages.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (bytes[i] == 'O' && bytes[i + 1] == 'g' && bytes[i + 2] == 'g' && bytes[i + 3] == 'S') ++pages;
    EXPECT_GE(pages, 3) << "headers on pages of their own, then the end-of-stream page";
    EXPECT_TRUE(DecodeFile(path, uint32_t(size), 16, 1).empty());
}

TEST(OggSampleCodec, StereoRoundTripKeepsFramesAndSignal) {
    TempDir dir;
    std::string path = dir.file("s.ogg");
    auto values = Sine(3000, 2, 12000.f);
    int64_t size = EncodeToFile(path, values, true, 3000);
    auto out = DecodeFile(path, uint32_t(size), 6000, 2);
    ASSERT_EQ(out.size(), 6000u);
    EXPECT_GT(SnrDb(values, out), 20.0);
    for (float v : out) EXPECT_EQ(v, std::trunc(v)) << "whole numbers on the 16-bit scale";
}

TEST(OggSampleCodec, FullScaleIsLimited) {
    TempDir dir;
    std::string path = dir.file("f.ogg");
    std::vector<float> values(4000);
    // A square wave that flips every 20 samples. Lossy coding overshoots at such edges, and 32768
    // is already one above the largest 16-bit value, so decoding has to limit the result.
    for (size_t i = 0; i < values.size(); ++i) values[i] = (i / 20) % 2 ? 32768.f : -32768.f;
    int64_t size = EncodeToFile(path, values, false, 4000);
    auto out = DecodeFile(path, uint32_t(size), 4000, 1);
    ASSERT_FALSE(out.empty());
    for (float v : out) {
        EXPECT_LE(v, 32767.f);
        EXPECT_GE(v, -32768.f);
    }
}

TEST(OggSampleCodec, DecodeStopsAtCapacityAndAtByteCount) {
    TempDir dir;
    std::string path = dir.file("c.ogg");
    auto values = Sine(200000, 1, 8000.f);
    int64_t size = EncodeToFile(path, values, false, 200000);
    // A destination smaller than the stream is never written past.
    std::vector<float> small(1000 + 8, 7.f);
    {
        FileStream* s = FileOpen(path.c_str(), "rb");
        OggSampleDecoder dec;
        dec.Open();
        EXPECT_EQ(dec.Decode(small.data(), 1000, s, uint32_t(size), 1), 1000u);
        s->Close();
        delete s;
        for (size_t i = 1000; i < small.size(); ++i) EXPECT_EQ(small[i], 7.f);
    }
    // Fewer bytes than the stream holds: the decode ends where the data end.
    auto part = DecodeFile(path, uint32_t(size * 3 / 4), 200000, 1);
    EXPECT_GT(part.size(), 0u);
    EXPECT_LT(part.size(), 200000u);
}

TEST(OggSampleCodec, ChannelCountMismatchAndGarbageAreRefused) {
    TempDir dir;
    std::string path = dir.file("m.ogg");
    auto values = Sine(2000, 1, 8000.f);
    int64_t size = EncodeToFile(path, values, false, 2000);
    // The room for 4000 values would hold 2000 stereo frames, so the empty result comes from the
    // channel count and not from a lack of space.
    EXPECT_TRUE(DecodeFile(path, uint32_t(size), 4000, 2).empty());
    std::string junk = dir.file("junk.ogg");
    // 0x4F is the letter O: the first letter of a page mark is everywhere, but the mark is never
    // completed.
    ASSERT_TRUE(rivtest::WriteFileBytes(junk, std::vector<uint8_t>(10000, 0x4F)));
    EXPECT_TRUE(DecodeFile(junk, 10000, 100, 1).empty());
}

TEST(OggSampleCodec, UnsupportedRateFailsWithoutWriting) {
    TempDir dir;
    std::string path = dir.file("r.ogg");
    FileStream* s = FileOpen(path.c_str(), "wb");
    std::vector<float> v(10, 0.f);
    OggSampleEncoder enc;
    // The rate of 0 is given to Setup, but the test looks for the failure in Encode, and the
    // position of 0 shows that no header went out before it.
    enc.Setup(v.data(), false, 0, 10, s);
    EXPECT_FALSE(enc.Encode());
    EXPECT_EQ(s->Tell(), 0);
    s->Close();
    delete s;
}
