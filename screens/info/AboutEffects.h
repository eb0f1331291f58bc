#pragma once
// The about screen's moving pictures: the texture tunnel, the wave of level
// bars and the scroller's wave, as numbers the screen then draws.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kTunnelWidth = 342;
constexpr int kTunnelHeight = 104;
constexpr size_t kTunnelPixels = size_t(kTunnelWidth) * kTunnelHeight;
constexpr size_t kTunnelTableBytes = kTunnelPixels * 3;     // column, row, unused per pixel
constexpr int kTextureSize = 256;
constexpr size_t kTextureBytes = size_t(kTextureSize) * kTextureSize * 4;  // R, G, B, x

// The lookup table and the texture, as read from the data archive; what is
// missing of either stays zero, so a short entry gives a blank tunnel.
struct TunnelTables {
    std::vector<uint8_t> table = std::vector<uint8_t>(kTunnelTableBytes, 0);
    std::vector<uint32_t> texture = std::vector<uint32_t>(size_t(kTextureSize) * kTextureSize, 0);
};

// out[p] = texture[v * 256 + u] with u = ((table column + offsetX) >> 1) & 255 and
// v = (table row + offsetY) & 255, for the pixels p < pixels of the table.
void RenderTunnel(const uint8_t* table, const uint32_t* texture, uint32_t offsetX, uint32_t offsetY,
                  uint32_t* out, size_t pixels);

// The horizontal offset of the next frame: one texture column every 32 ms.
constexpr uint32_t TunnelOffsetAt(uint32_t ms) { return ms / 32; }

constexpr int kWaveBars = 18;
constexpr int kBarWidth = 17;

// The wave's height at x for animation time ms (the bars' tops and the scroller's rows).
int WaveHeight(int x, uint32_t ms);

// The level lines of a bar: rows 173, 170, ... upwards.
constexpr int kWaveFillFirstRow = 173;
constexpr int kWaveFillRowStep = 3;

struct WaveBar {
    int x;         // left end; the bar runs to x + 17
    int top;       // the grey line's row: 162 - wave height
    int fillRows;  // level lines, 0 when the level is under the bar
    uint8_t red, green;
};

// The 18 bars for time ms and the louder of the two master levels (0..500 meter scale).
void LayOutWaveBars(uint32_t ms, float levelLeft, float levelRight, WaveBar out[kWaveBars]);

constexpr int kScrollerChars = 19;

struct ScrollerGlyph {
    char c;
    int x, y;
};

// The 19 characters of text shown at time ms, one character further every 128 ms.
void LayOutScroller(const char* text, uint32_t ms, ScrollerGlyph out[kScrollerChars]);

// What the program does, in plain words, for the scroller.
extern const char* const kAboutScrollerText;

