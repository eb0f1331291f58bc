/*
 * Turns a strip of glyph cells into one square alpha image plus the ink bounds of each glyph. Load
 * checks the image header, reads the pixels and passes them to Build, which checks them again,
 * since it can also be called directly. Build sets m_loaded last, and the advances and line height
 * come from the bounds it measured.
 */
#include "toolkit/render/Font.h"

#include <algorithm>

#include "engine/core/ImageLoader.h"

namespace tk {

namespace {

// A 24-bit vertical strip of the glyph cells, each square and at most the widest cell.
bool IsFontStrip(int width, int height, int bits) {
    // The height must match exactly: cells 16 wide need 3584 rows.
    return bits == 24 && width > 0 && width <= kFontMaxCellWidth && int64_t(height) == int64_t(kFontGlyphs) * width;
}
static_assert(uint64_t(kFontMaxCellWidth) * kFontMaxCellWidth * kFontGlyphs * 3 <= kImageReadBuffer,
              "the largest font strip fits the image read buffer");

}  // namespace

int32_t PowerOfTwoAtLeast(int32_t n) {
    int32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

bool GUIFont::Load(const std::string& path, std::string* error) {
    m_loaded = false;
    int32_t w = 0, h = 0, bits = 0;
    if (ProbeTga(nullptr, path.c_str(), &w, &h, &bits) != kTgaOk) {
        if (error) *error = "cannot read the font image " + path;
        return false;
    }
    if (!IsFontStrip(w, h, bits)) {
        if (error) *error = "the font image " + path + " is not a 24-bit strip of 224 cells";
        return false;
    }
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 3);
    int32_t rw = 0, rh = 0, rbits = 0;
    // The file is opened a second time here, so the size is compared with the probed one that the
    // buffer was made for.
    if (ReadImageKeyed(nullptr, path.c_str(), &rw, &rh, pixels.data(), pixels.size(), &rbits, 0) != kTgaOk ||
        rw != w || rh != h) {
        if (error) *error = "cannot read the font image " + path;
        return false;
    }
    return Build(rw, rh, rbits, pixels.data(), pixels.size(), error);
}

bool GUIFont::Build(int width, int height, int bits, const uint8_t* pixels, size_t size, std::string* error) {
    m_loaded = false;
    if (!IsFontStrip(width, height, bits) || !pixels || size < size_t(width) * size_t(height) * 3) {
        if (error) *error = "the font image is not a 24-bit strip of 224 cells";
        return false;
    }
    const int32_t W = width;
    // Cells 12 wide get P = 16 and T = 256; the unused part of each cell stays at alpha 0.
    const int32_t P = PowerOfTwoAtLeast(W);
    const int32_t T = P * kFontGridCells;
    m_alpha.assign(size_t(T) * size_t(T), 0);
    for (int k = 0; k < kFontGlyphs; ++k) {
        // Glyphs run down the columns: 'A' is k = 33 and lands in column 2, row 1. TextQuads
        // computes its texture coordinates in the same order.
        const int32_t ox = (k / kFontGridCells) * P;
        const int32_t oy = (k % kFontGridCells) * P;
        // The bounds start inverted, so a maxX still at -1 afterwards means the cell had no ink.
        GUIGlyph g{W, -1, W, -1};
        for (int32_t y = 0; y < W; ++y) {
            const uint8_t* row = pixels + (size_t(k) * W + y) * size_t(W) * 3;
            for (int32_t x = 0; x < W; ++x) {
                const uint8_t* p = row + size_t(x) * 3;
                // Integer division drops near-black: channel sums of 1 and 2 give 0, and 3 is the
                // first that counts as ink.
                const bool ink = (int(p[0]) + p[1] + p[2]) / 3 > 0;
                if (!ink) continue;
                m_alpha[size_t(oy + y) * T + size_t(ox + x)] = 255;
                g.minX = std::min(g.minX, x);
                g.maxX = std::max(g.maxX, x);
                g.minY = std::min(g.minY, y);
                g.maxY = std::max(g.maxY, y);
            }
        }
        m_glyphs[size_t(k)] = g;
    }
    // The space always has half a cell of width; any other cell without ink
    // advances like the space.
    const GUIGlyph space{0, W / 2, 0, W};
    int32_t top = W, bottom = -1;
    for (int k = 1; k < kFontGlyphs; ++k) {
        GUIGlyph& g = m_glyphs[size_t(k)];
        if (g.maxX < 0) {
            g = space;
            continue;
        }
        top = std::min(top, g.minY);
        bottom = std::max(bottom, g.maxY);
    }
    // The loop starts at cell 1, so whatever is drawn in the space's own cell affects neither its
    // width nor the line height.
    m_glyphs[0] = space;
    if (bottom < 0) {
        top = 0;
        bottom = W;
    }
    m_top = top;
    m_lineHeight = bottom - top;
    m_cellSize = P;
    m_spacing = 1;
    m_loaded = true;
    return true;
}

int32_t GUIFont::Advance(uint8_t c) const {
    const GUIGlyph& g = m_glyphs[size_t(GlyphIndex(c))];
    // The bounds are inclusive, hence the 1: a space in a 16-wide cell spans 0 to 8 and advances
    // 10.
    return g.maxX - g.minX + 1 + m_spacing;
}

float GUIFont::TextWidth(std::string_view text) const {
    if (!m_loaded) return 0.0f;
    int64_t w = 0;
    for (char ch : text) w += Advance(uint8_t(ch));
    return float(w);
}

}  // namespace tk
