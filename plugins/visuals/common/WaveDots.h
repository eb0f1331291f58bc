#pragma once
// The wave drawn as dots, shared by the fire and the oscilloscope: the left
// channel's dots on odd columns, the right channel's on the even columns
// beside them, a positive value below the middle line.
#include <cmath>
#include <cstdint>

#include "app/plugins/VisualPlugin.h"

namespace visual {

// Which right-channel values the even columns show.
enum class RightDots {
    kFirstHalf,   // the first 256 right values, like the left dots
    kEverySecond  // every second right value over all 512
};

inline int RoundHalfEven(float v) { return int(std::nearbyint(v)); }

// A row no picture has: what values beyond any number give.
constexpr int kOffPictureRow = -0x10000;

// Row of a dot for the sample value v: full scale reaches h / 2 rows from the
// middle line, which lies two rows above the picture's centre. The offset is
// taken as a signed 16-bit value.
inline int DotRow(float v, int height) {
    const float scale = float(height / 2) / 32768.0f;
    const float offset = std::nearbyint(scale * v);
    if (!(offset > -2147483648.0f && offset < 2147483648.0f)) return kOffPictureRow;
    return int(int16_t(int32_t(offset))) + height / 2 - 2;
}

// Draws the dots of one frame's wave (kVisualWaveValues floats) into a
// width x height picture; dots that fall outside it are not drawn. Relies on
// the nearest-even rounding of the default floating-point mode.
inline void DrawWaveDots(uint32_t* pixels, int width, int height, const float* wave, RightDots right,
                         uint32_t colour) {
    if (!pixels || !wave || width < 3 || height < 4) return;
    constexpr int kChannelValues = kVisualWaveValues / 2;
    const float step = 256.0f / float(width);
    const int64_t size = int64_t(width) * height;
    auto plot = [&](int row, int x) {
        const int64_t index = int64_t(row) * width + x;
        if (index >= 0 && index < size) pixels[index] = colour;
    };
    for (int x = 1; x < width - 1; x += 2) {
        const int li = RoundHalfEven(float(x) * step);
        int ri = RoundHalfEven(float(x + 1) * step);
        if (right == RightDots::kEverySecond) ri *= 2;
        if (li >= 0 && li < kChannelValues) plot(DotRow(wave[li], height), x);
        if (ri >= 0 && ri < kChannelValues) plot(DotRow(wave[ri + kChannelValues], height), x + 1);
    }
}

}  // namespace visual
