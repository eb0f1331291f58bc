#pragma once
// What a visual library is fed when it runs without the tracker: silence, a
// sine or a sound file, 512 left and 512 right values a frame on the 16-bit
// scale, the way the visual screen hands over the last rendered output.
#include <cstdint>
#include <string>
#include <vector>

#include "app/plugins/VisualPlugin.h"

namespace visual {

// Values the sound moves on between two frames: one tracker frame of the
// default GUI pace (10 ms) at 44.1 kHz.
constexpr int kFrameRate = 44100;
constexpr int kFrameStepValues = kFrameRate / 100;
constexpr float kFeedSineHz = 440.0f;
constexpr float kFeedSineLevel = 16384.0f;

class VisualFeed {
public:
    // "silence", "sine" or the path of a WAV file; false with *error set when
    // the file cannot be read.
    bool Open(const std::string& input, std::string* error);
    // The next frame's kVisualWaveValues values (a file repeats from its start).
    void Next(float* wave);

private:
    enum class Kind { kSilence, kSine, kFile };
    Kind m_kind = Kind::kSilence;
    std::vector<float> m_left, m_right;  // the file's frames
    uint64_t m_position = 0;             // in frames of the source
    uint32_t m_step = kFrameStepValues;  // source frames per tracker frame
};

// FNV-1a over the bytes of a width x height picture of 32-bit pixels.
uint32_t PictureChecksum(const uint32_t* pixels, int width, int height);

// The picture as 24-bit B, G, R rows (top first) from either pixel byte order.
std::vector<uint8_t> PictureToBgr(const uint32_t* pixels, int width, int height, int pixelOrder);

}  // namespace visual
