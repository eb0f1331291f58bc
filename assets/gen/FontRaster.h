#pragma once
// Renders glyphs of an outline font file (through FreeType) into 1-bit pixels.
#include <memory>
#include <string>
#include <vector>

namespace art {

struct GlyphBits {
    int width = 0, rows = 0;
    int left = 0, top = 0;  // bitmap origin from the pen: x right, y up from the baseline
    int advance = 0;        // pixels
    std::vector<uint8_t> on;     // width x rows, 1 = ink
    std::vector<uint8_t> cover;  // width x rows, coverage 0..255 (grey mode; 0 or 255 in mono mode)
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < rows && on[size_t(y) * width + x]; }
};

struct FaceSpec {
    std::string file;       // the font file
    int pixelHeight = 12;   // nominal size in pixels
    double xScale = 1.0;    // horizontal stretch
    bool mono = true;       // hinted 1-bit rendering; else grey coverage above threshold
    int threshold = 110;    // 0..255, grey mode only
};

class FontRaster {
public:
    FontRaster();
    ~FontRaster();
    FontRaster(const FontRaster&) = delete;
    FontRaster& operator=(const FontRaster&) = delete;

    // False (with Error()) when the file cannot be read as a font.
    bool Open(const FaceSpec& spec);
    // The glyph of a Unicode code point; false when the font has none.
    bool Glyph(unsigned codepoint, GlyphBits* out);
    const std::string& Error() const { return m_error; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_error;
};

}  // namespace art
