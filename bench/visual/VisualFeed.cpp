/*
 * Produces the sound blocks that drive a visual and turns the pictures it returns into comparable
 * or writable data. Open chooses silence, a computed sine or a WAV file read whole into memory,
 * and must succeed before Next is called. Next fills one block from the current position and then
 * moves that position on by a fixed step, so the same input gives the same sequence of blocks. The
 * two picture functions keep no state and work on the pixels alone.
 */
#include "bench/visual/VisualFeed.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "engine/import/SampleImporters.h"
#include "engine/model/Sample.h"

namespace visual {

bool VisualFeed::Open(const std::string& input, std::string* error) {
    m_position = 0;
    m_left.clear();
    m_right.clear();
    if (input == "silence") {
        m_kind = Kind::kSilence;
        return true;
    }
    if (input == "sine") {
        m_kind = Kind::kSine;
        return true;
    }
    WavImporter wav;
    if (!wav.Probe(input.c_str())) {
        if (error) *error = input + " is not a WAV file";
        return false;
    }
    std::unique_ptr<Sample> sample(wav.Load(input.c_str()));
    if (!sample) {
        if (error) *error = input + ": " + wav.GetError();
        return false;
    }
    const float* values = sample->GetData();
    const uint32_t count = sample->GetLength();
    const bool stereo = sample->GetChannels() == 2;
    // The length counts values over both channels, so 200 stereo values make 100 frames. A stray
    // last value of an odd stereo count is dropped.
    const uint32_t frames = stereo ? count / 2 : count;
    if (!values || frames == 0) {
        if (error) *error = input + " holds no sound";
        return false;
    }
    m_left.resize(frames);
    m_right.resize(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        // Stereo values are interleaved and get split here; a mono value goes to both sides, so
        // Next needs no mono case.
        m_left[i] = stereo ? values[2 * i] : values[i];
        m_right[i] = stereo ? values[2 * i + 1] : values[i];
    }
    const uint32_t rate = wav.GetSourceRate() ? wav.GetSourceRate() : uint32_t(kFrameRate);
    // One step is a hundredth of a second of the file: 441 frames at 44,100 Hz. A rate below 100
    // would give 0 and freeze the feed on one block, hence the minimum of 1.
    m_step = rate / 100 ? rate / 100 : 1;
    m_kind = Kind::kFile;
    return true;
}

// The block is not interleaved: the left channel fills the first half of wave and the right
// channel the second. The caller must provide room for kVisualWaveValues floats.
void VisualFeed::Next(float* wave) {
    constexpr int half = kVisualWaveValues / 2;
    switch (m_kind) {
    case Kind::kSilence:
        for (int i = 0; i < kVisualWaveValues; ++i) wave[i] = 0.0f;
        break;
    case Kind::kSine:
        for (int i = 0; i < half; ++i) {
            // Time comes from the absolute position, not from the start of the block, so the phase
            // runs on smoothly from one block to the next.
            const double t = double(m_position + uint64_t(i)) / kFrameRate;
            const float v = kFeedSineLevel * float(std::sin(2.0 * std::numbers::pi * kFeedSineHz * t));
            wave[i] = v;
            wave[i + half] = v;
        }
        break;
    case Kind::kFile:
        for (int i = 0; i < half; ++i) {
            // The remainder makes the file repeat, even within a block. Open refuses a file
            // without frames, so the divisor is not zero.
            const size_t at = size_t((m_position + uint64_t(i)) % m_left.size());
            wave[i] = m_left[at];
            wave[i + half] = m_right[at];
        }
        break;
    }
    m_position += m_step;
}

// All four bytes of a pixel count, including the one that holds no colour. They are taken lowest
// first by shifting, so the result does not depend on the machine's byte order.
uint32_t PictureChecksum(const uint32_t* pixels, int width, int height) {
    uint32_t hash = 2166136261u;
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        for (int b = 0; b < 4; ++b) {
            hash ^= (pixels[i] >> (8 * b)) & 0xFFu;
            hash *= 16777619u;
        }
    }
    return hash;
}

std::vector<uint8_t> PictureToBgr(const uint32_t* pixels, int width, int height, int pixelOrder) {
    std::vector<uint8_t> bgr(size_t(width) * size_t(height) * 3);
    // Red and blue sit in bytes 0 and 2, in either order, and green is in byte 1. With
    // kPixelOrderRgbx, pixel 0x00112233 has red 0x33 and blue 0x11, and is written as 11 22 33.
    const int red = pixelOrder == kPixelOrderRgbx ? 0 : 2, blue = 2 - red;
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        const uint32_t p = pixels[i];
        bgr[3 * i + 0] = uint8_t(p >> (8 * blue));
        bgr[3 * i + 1] = uint8_t(p >> 8);
        bgr[3 * i + 2] = uint8_t(p >> (8 * red));
    }
    return bgr;
}

}  // namespace visual
