/*
 * Computes the about screen's moving pictures as plain numbers and keeps no state, so the same
 * time and levels give the same frame. RenderTunnel fills a pixel buffer through a lookup table.
 * The bar and scroller layouts slide by the same offset and sample WaveHeight at the slid
 * position, so letters and bars ride one wave.
 */
#include "screens/info/AboutEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void RenderTunnel(const uint8_t* table, const uint32_t* texture, uint32_t offsetX, uint32_t offsetY,
                  uint32_t* out, size_t pixels) {
    for (size_t p = 0; p < pixels; ++p) {
        // The masks wrap both coordinates into the 256 by 256 texture; because of the shift,
        // offsetX must grow by 2 to move u by one.
        const uint32_t u = ((table[3 * p] + offsetX) >> 1) & 255u;
        const uint32_t v = (table[3 * p + 1] + offsetY) & 255u;
        out[p] = texture[v * kTextureSize + u];
    }
}

int WaveHeight(int x, uint32_t ms) {
    const double phase = double(ms) * 1e-5;
    // The first factor runs 0..1 and the second -10..30, so the height can be negative; x = 0 at
    // ms = 0 gives 0.5 * 10 = 5.
    return int((std::sin(0.0098 * x + phase) * 0.5 + 0.5) * (std::sin(-0.03 * x) * 20.0 + 10.0));
}

namespace {
// Bars and glyphs slide left by 17 pixels over 128 ms, then step on.
int SlideOffset(uint32_t ms) { return int(((ms & 127u) * 17u) >> 7); }
constexpr int kBarsLeft = 109;
constexpr int kBarBase = 162;
constexpr float kMeterToFraction = 0.002f;
constexpr int kScrollerLeft = 92;
constexpr int kScrollerBase = 120;
}  // namespace

void LayOutWaveBars(uint32_t ms, float levelLeft, float levelRight, WaveBar out[kWaveBars]) {
    const int x0 = kBarsLeft - SlideOffset(ms);
    const float level = std::max(levelLeft, levelRight) * kMeterToFraction;
    for (int i = 0; i < kWaveBars; ++i) {
        WaveBar& bar = out[i];
        bar.x = x0 + kBarWidth * i;
        const int w = WaveHeight(bar.x, ms);
        bar.top = kBarBase - w;
        bar.fillRows = 0;
        // Bar 0 lights above 1/19, bar 17 above 18/19; a height of 5 then gives rows 173 to 161,
        // five lines.
        if (level > float(i + 1) / 19.0f)
            for (int y = kWaveFillFirstRow; y > 165 - w; y -= kWaveFillRowStep) ++bar.fillRows;
        bar.red = uint8_t(int(float(i) / 19.0f * 255.0f));
        bar.green = uint8_t(255 - bar.red);
    }
}

void LayOutScroller(const char* text, uint32_t ms, ScrollerGlyph out[kScrollerChars]) {
    const size_t n = text ? std::strlen(text) : 0;
    // Steps just when SlideOffset falls back to 0, so the letters glide on instead of jumping
    // back.
    const uint32_t first = ms >> 7;
    const int x0 = kScrollerLeft - SlideOffset(ms);
    for (int i = 0; i < kScrollerChars; ++i) {
        ScrollerGlyph& g = out[i];
        g.x = x0 + kBarWidth * i;
        g.y = kScrollerBase - WaveHeight(g.x, ms);
        // Null or empty text gives spaces, which also avoids a remainder by zero.
        g.c = n ? text[(size_t(i) + first) % n] : ' ';
    }
}

const char* const kAboutScrollerText =
    "Rivuved, a music tracker ... Write songs as patterns of notes, row by row, on up to 64 tracks ... "
    "Play them with sampled instruments, song synths and plug-in instruments ... Up to ten effect "
    "slots with flanger, chorus, echo and delay, sixteen output buses and a mixer ... Load modules "
    "from other trackers and samples in WAV and Ogg Vorbis, save songs in the tracker's own format, "
    "as XM or MOD, or render them to a WAV file ... Drive it from a MIDI keyboard, send notes to MIDI "
    "ports, script it in Lua and build your own screens with its toolkit ... Watch the music with "
    "visual plug-ins, or take a break with a game ... Press Ctrl+H for help on the pattern effects, "
    "Ctrl+C to set up the sound and the keys ... Have fun making music!                 ";


