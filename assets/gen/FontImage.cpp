/*
 * Stores a skin font as one byte per pixel, with the cells stacked in the same order as the
 * finished picture. Reading and writing share one index formula and one range check, which the
 * counting and clearing loops rely on, and Tga24 can therefore walk the array straight through.
 */
#include "assets/gen/FontImage.h"

#include "engine/core/TgaWriter.h"

namespace art {

FontImage::FontImage(int cellWidth, int advance)
    : m_cellWidth(cellWidth), m_advance(advance), m_lit(size_t(cellWidth) * kCellRows * kGlyphs, 0) {}

bool FontImage::Lit(int glyph, int col, int row) const {
    if (glyph < 0 || glyph >= kGlyphs || col < 0 || col >= m_cellWidth || row < 0 || row >= kCellRows) return false;
    // With cells 8 wide, glyph 2, row 3, column 1 is at (2 x 16 + 3) x 8 + 1 = 281.
    return m_lit[(size_t(glyph) * kCellRows + size_t(row)) * size_t(m_cellWidth) + size_t(col)] != 0;
}

void FontImage::SetLit(int glyph, int col, int row, bool on) {
    if (glyph < 0 || glyph >= kGlyphs || col < 0 || col >= m_cellWidth || row < 0 || row >= kCellRows) return;
    m_lit[(size_t(glyph) * kCellRows + size_t(row)) * size_t(m_cellWidth) + size_t(col)] = on ? 1 : 0;
}

void FontImage::Clear(int glyph) {
    for (int r = 0; r < kCellRows; ++r)
        for (int c = 0; c < m_cellWidth; ++c) SetLit(glyph, c, r, false);
}

int FontImage::LitCount(int glyph) const {
    int n = 0;
    for (int r = 0; r < kCellRows; ++r)
        for (int c = 0; c < m_cellWidth; ++c) n += Lit(glyph, c, r) ? 1 : 0;
    return n;
}

// For a glyph without lit pixels, *top and *bottom are left untouched, so test the result before
// using them.
bool FontImage::RowBounds(int glyph, int* top, int* bottom) const {
    bool any = false;
    for (int r = 0; r < kCellRows; ++r)
        for (int c = 0; c < m_cellWidth; ++c)
            if (Lit(glyph, c, r)) {
                if (!any) *top = r;
                *bottom = r;
                any = true;
            }
    return any;
}

std::vector<uint8_t> FontImage::Tga24() const {
    std::vector<uint8_t> px;
    px.reserve(m_lit.size() * 3);
    for (uint8_t v : m_lit) px.insert(px.end(), 3, v ? 255 : 0);
    return EncodeTga(m_cellWidth, kCellRows * kGlyphs, 24, px);
}

}  // namespace art
