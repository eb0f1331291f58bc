#pragma once
// A skin font picture: 256 cells of cell-width pixels by 16 rows, one under the
// other (byte value g in rows 16 g .. 16 g + 15), each pixel lit or not.
#include <cstdint>
#include <vector>

namespace art {

class FontImage {
public:
    static constexpr int kCellRows = 16;
    static constexpr int kGlyphs = 256;

    FontImage(int cellWidth, int advance);

    int CellWidth() const { return m_cellWidth; }
    int Advance() const { return m_advance; }
    bool Lit(int glyph, int col, int row) const;
    void SetLit(int glyph, int col, int row, bool on = true);
    void Clear(int glyph);
    int LitCount(int glyph) const;
    // Top and bottom lit row of a glyph; false when it has none.
    bool RowBounds(int glyph, int* top, int* bottom) const;

    // 24-bit picture: lit pixels white, the rest black.
    std::vector<uint8_t> Tga24() const;

private:
    int m_cellWidth, m_advance;
    std::vector<uint8_t> m_lit;
};

}  // namespace art
