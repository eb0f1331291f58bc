#pragma once
// The bitmap font: a vertical strip of 224 square cells (characters 32..255)
// packed into one alpha texture of 16 x 16 cells, and its glyph metrics.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

constexpr int kFontGlyphs = 224;
constexpr int kFontFirstChar = 32;
constexpr int kFontMaxCellWidth = 64;
constexpr int kFontGridCells = 16;  // cells per texture row and column
// The read buffer of font and texture images.
constexpr size_t kImageReadBuffer = 4u * 1024u * 1024u;

struct GUIGlyph {
    int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;  // ink bounds inside the cell
};

class GUIFont {
public:
    // Reads a 24-bit TGA strip; false (error set) for a file that cannot be
    // read or is not a strip of 224 cells at most 64 wide.
    bool Load(const std::string& path, std::string* error);
    // The same from pixels in blue-green-red order, rows top to bottom.
    bool Build(int width, int height, int bits, const uint8_t* pixels, size_t size, std::string* error);

    bool IsLoaded() const { return m_loaded; }
    float TextWidth(std::string_view text) const;
    float LineHeight() const { return float(m_lineHeight); }
    // Pixels the pen moves after character byte c.
    int32_t Advance(uint8_t c) const;

    static int GlyphIndex(uint8_t c) { return c > kFontFirstChar ? c - kFontFirstChar : 0; }
    const GUIGlyph& Glyph(int k) const { return m_glyphs[size_t(k)]; }
    int32_t CellSize() const { return m_cellSize; }
    int32_t TextureSize() const { return m_cellSize * kFontGridCells; }
    int32_t Top() const { return m_top; }
    int32_t Spacing() const { return m_spacing; }
    // The alpha image (TextureSize() squared), for upload.
    const std::vector<uint8_t>& AlphaImage() const { return m_alpha; }

private:
    bool m_loaded = false;
    std::vector<GUIGlyph> m_glyphs = std::vector<GUIGlyph>(kFontGlyphs);
    int32_t m_lineHeight = 0;
    int32_t m_cellSize = 0;
    int32_t m_top = 0;
    int32_t m_spacing = 1;
    std::vector<uint8_t> m_alpha;
};

// The smallest power of two not below n (1 for n <= 1).
int32_t PowerOfTwoAtLeast(int32_t n);

}  // namespace tk
