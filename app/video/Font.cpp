/*
 * Turns font pictures into per-glyph lists of lit pixels and draws strings from them into a
 * caller's pixel buffer. Build must know the buffer's pitch and depth, because the stored steps
 * depend on both, and SetTarget must supply the pixels. The public draw calls check the disabled
 * flag, report the text to a recorder shared by all fonts, and go through DrawRun to DrawChar,
 * which clips at the edges. The functions at the end work on one shared table of fonts.
 */
#include "app/video/Font.h"

#include <cstring>

namespace {
GFont::TextRecorder g_recorder = nullptr;
}

// Each glyph starts with a run count of 0, so a font used before Build draws nothing; the run
// arrays stay unset until then.
GFont::GFont() : m_glyphs(new Glyph[256]) {}

void GFont::SetTextRecorder(TextRecorder recorder) { g_recorder = recorder; }

void GFont::Record(int x, int y, const void* text, size_t count, uint32_t colour) const {
    if (g_recorder) g_recorder(*this, x, y, static_cast<const char*>(text), count, colour);
}

GFont::~GFont() { delete[] m_glyphs; }

void GFont::Build(uint32_t bitsPerPixel, int32_t pitchBytes, const uint8_t* bgr, int width, int height,
                  uint8_t cellWidth, uint8_t advancePixels) {
    m_bitsPerPixel = bitsPerPixel == 24 || bitsPerPixel == 32 ? bitsPerPixel : 16;
    // Steps are kept in bytes at 16 and 24 bits but in 2-byte units at 32, where DrawChar doubles
    // them: a pitch of 3200 is stored as 1600.
    m_pitch = m_bitsPerPixel == 32 ? pitchBytes / 2 : pitchBytes;
    m_advance = uint16_t(m_bitsPerPixel == 24 ? advancePixels * 3 : advancePixels * 2);
    m_advancePixels = advancePixels;
    m_cellWidth = cellWidth;
    const int unit = m_bitsPerPixel == 24 ? 3 : 2;  // pos(c) = unit x c
    const int cols = cellWidth < width ? cellWidth : width;
    for (int g = 0; g < 256; ++g) {
        Glyph& glyph = m_glyphs[g];
        glyph.runCount = 0;
        int prevRow = 0, prevCol = 0;
        for (int r = 0; r < kCellRows; ++r) {
            const int imageRow = g * kCellRows + r;
            if (!bgr || imageRow >= height) break;
            for (int c = 0; c < cols; ++c) {
                if (bgr[(size_t(imageRow) * size_t(width) + size_t(c)) * 3] == 0) continue;
                // Lit pixels past the run limit are dropped, which keeps the writes below inside
                // the arrays; a cell up to 16 pixels wide cannot exceed it.
                if (glyph.runCount >= kMaxRuns) continue;
                Run& run = glyph.runs[glyph.runCount];
                // The step starts at the previous lit pixel, not at the cell. At 32 bits with a
                // 3200-byte pitch, going from row 0, column 5 to row 1, column 3 gives 1600 + 6 -
                // 10 = 1596, doubled to 3192 bytes: one row down, two pixels back.
                run.offset = (r - prevRow) * m_pitch + unit * c - unit * prevCol;
                run.length = 1;
                glyph.column[glyph.runCount] = uint8_t(c);
                glyph.row[glyph.runCount] = uint8_t(r);
                ++glyph.runCount;
                prevRow = r;
                prevCol = c;
            }
        }
    }
}

void GFont::SetTarget(uint8_t* pixels, int width, int height) {
    m_target = pixels;
    m_targetWidth = width;
    m_targetHeight = height;
}

static inline void FillPixels(uint8_t* q, int32_t n, uint32_t bpp, uint32_t colour) {
    for (int32_t k = 0; k < n; ++k) {
        switch (bpp) {
        case 16: { uint16_t v = uint16_t(colour); std::memcpy(q, &v, 2); q += 2; break; }
        case 24: q[0] = uint8_t(colour); q[1] = uint8_t(colour >> 8); q[2] = uint8_t(colour >> 16); q += 3; break;
        default: std::memcpy(q, &colour, 4); q += 4; break;
        }
    }
}

void GFont::DrawChar(int x, int y, uint8_t g, uint32_t colour) {
    const Glyph& glyph = m_glyphs[g];
    const int bytes = int(m_bitsPerPixel / 8);
    const size_t pitchBytes = size_t(m_bitsPerPixel == 32 ? m_pitch * 2 : m_pitch);
    if (x >= 0 && y >= 0 && x + m_cellWidth <= m_targetWidth && y + kCellRows <= m_targetHeight) {
        // Whole cell inside: run offsets only.
        const int scale = m_bitsPerPixel == 32 ? 2 : 1;
        uint8_t* q = m_target + size_t(y) * pitchBytes + size_t(x) * bytes;
        for (int32_t k = 0; k < glyph.runCount; ++k) {
            q += std::ptrdiff_t(glyph.runs[k].offset) * scale;
            FillPixels(q, glyph.runs[k].length, m_bitsPerPixel, colour);
        }
        return;
    }
    // At the frame's edges: each pixel kept inside the target.
    for (int32_t k = 0; k < glyph.runCount; ++k) {
        const int py = y + glyph.row[k];
        for (int32_t n = 0; n < glyph.runs[k].length; ++n) {
            const int px = x + glyph.column[k] + n;
            if (px < 0 || py < 0 || px >= m_targetWidth || py >= m_targetHeight) continue;
            FillPixels(m_target + size_t(py) * pitchBytes + size_t(px) * bytes, 1, m_bitsPerPixel, colour);
        }
    }
}

void GFont::DrawRun(int x, int y, const uint8_t* text, size_t count, uint32_t colour) {
    if (!m_target || !text) return;
    for (size_t i = 0; i < count; ++i) {
        // Computed in 64 bits so a long string cannot overflow the position. Once one character
        // starts past the right edge the later ones do too, hence the break.
        const int64_t px = int64_t(x) + int64_t(i) * m_advancePixels;
        if (px >= m_targetWidth) break;
        DrawChar(int(px), y, text[i], colour);
    }
}

void GFont::DrawText(int x, int y, const char* text) {
    if (m_disabled || !text) return;
    const size_t n = std::strlen(text);
    const auto* t = reinterpret_cast<const uint8_t*>(text);
    Record(x, y, t, n, m_colour);
    // The shadow goes first so that the text covers it where they overlap.
    DrawRun(x + 2, y + 1, t, n, 0);
    DrawRun(x, y, t, n, m_colour);
}

void GFont::DrawTextColour(int x, int y, uint32_t colour, const char* text) {
    if (m_disabled || !text) return;
    const size_t n = std::strlen(text);
    const auto* t = reinterpret_cast<const uint8_t*>(text);
    Record(x, y, t, n, colour);
    // Black text would merge with its black shadow, so it gets none.
    if (colour != 0) DrawRun(x + 2, y + 1, t, n, 0);
    DrawRun(x, y, t, n, colour);
}

void GFont::DrawTextClipped(int x, int y, unsigned maxChars, char* text, uint32_t colour) {
    if (m_disabled || !text) return;
    size_t n = std::strlen(text);
    if (n > maxChars) n = maxChars;
    // Colour 0 selects the font's own colour here, whereas DrawTextColour takes 0 as black.
    const uint32_t c = colour != 0 ? colour : m_colour;
    const auto* t = reinterpret_cast<const uint8_t*>(text);
    // Same as drawing the cut string with DrawTextColour, without touching it.
    Record(x, y, t, n, c);
    if (c != 0) DrawRun(x + 2, y + 1, t, n, 0);
    DrawRun(x, y, t, n, c);
}

// Slides a window of maxChars back and forth over a longer text, one step per call. In state, bits
// 5 to 30 hold the first character shown, the low 5 bits count 32 calls per character, and bit 31
// means moving back. With 20 characters and room for 16, the start climbs to 4; when the count
// reaches 160 it is set back to 128 with bit 31 on.
void GFont::DrawScrollingText(int x, int y, uint32_t* state, unsigned maxChars, char* text) {
    if (m_disabled || !text || !state) return;
    const size_t len = std::strlen(text);
    if (len <= maxChars) {
        DrawText(x, y, text);
        return;
    }
    const uint32_t last = uint32_t(len - maxChars);
    uint32_t start = (*state >> 5) & 0x03FFFFFFu;
    if (start > last) {
        // The text got shorter since the last call: keep the window on it.
        start = last;
        *state = (*state & 0x8000001Fu) | (start << 5);
    }
    const auto* t = reinterpret_cast<const uint8_t*>(text) + start;
    Record(x, y, t, maxChars, m_colour);
    DrawRun(x + 2, y + 1, t, maxChars, 0);
    DrawRun(x, y, t, maxChars, m_colour);
    if (*state & 0x80000000u) {
        *state = start == 0 ? 0 : *state - 1;
    } else {
        *state += 1;
        if (((*state >> 5) & 0x03FFFFFFu) > last) *state = (last << 5) | 0x80000000u;
    }
}

// Takes a count instead of a terminator, so glyph 0 can be drawn too, and adds no shadow.
void GFont::BlitGlyphs(int x, int y, const uint8_t* glyphs, unsigned count, uint32_t colour) {
    if (m_disabled) return;
    Record(x, y, glyphs, count, colour);
    DrawRun(x, y, glyphs, count, colour);
}

GFont& GetFont(FontId id) {
    static GFont fonts[kFontCount];
    const int i = int(id);
    return fonts[i >= 0 && i < kFontCount ? i : 0];
}

const FontSpec& FontSpecOf(FontId id) {
    static const FontSpec kSpecs[kFontCount] = {
        {"skin\\Fonts\\Std.tga", 8, 8},     {"skin\\Fonts\\StdBig.tga", 8, 8},
        {"skin\\Fonts\\Small.tga", 7, 7},   {"skin\\Fonts\\Mini.tga", 5, 4},
        {"skin\\Fonts\\Big.tga", 12, 12},   {"skin\\Fonts\\Bigger.tga", 28, 28},
    };
    const int i = int(id);
    return kSpecs[i >= 0 && i < kFontCount ? i : 0];
}

void SetFontsDisabled(bool on) {
    for (int i = 0; i < kFontCount; ++i) GetFont(FontId(i)).SetDisabled(on);
}

// Relies on SetTarget's default size, so the buffer must hold 800 x 600 pixels; null makes DrawRun
// return at once.
void SetFontsTarget(uint8_t* pixels) {
    for (int i = 0; i < kFontCount; ++i) GetFont(FontId(i)).SetTarget(pixels);
}

void SetFontsColour(uint32_t colour) {
    for (int i = 0; i < kFontCount; ++i) GetFont(FontId(i)).SetColour(colour);
}
