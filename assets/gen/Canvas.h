#pragma once
// A small drawing surface for the generated pictures: 8-bit B, G, R, A pixels,
// rows top to bottom, with the few shapes the skin art needs.
#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

constexpr Colour Rgb(int r, int g, int b, int a = 255) {
    return Colour{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
}
// c1 + (c2 - c1) x t, t in 0..1; alpha too.
Colour Mix(Colour c1, Colour c2, double t);
Colour Scale(Colour c, double f);

class FontImage;
class FontRaster;

class Canvas {
public:
    Canvas(int width, int height, Colour fill = Rgb(0, 0, 0, 0));

    int Width() const { return m_w; }
    int Height() const { return m_h; }
    Colour Get(int x, int y) const;
    void Set(int x, int y, Colour c);
    // Source-over blend with the colour's alpha times coverage (0..1).
    void Blend(int x, int y, Colour c, double coverage = 1.0);

    void Fill(int x, int y, int w, int h, Colour c);
    void VGradient(int x, int y, int w, int h, Colour top, Colour bottom);
    void HGradient(int x, int y, int w, int h, Colour left, Colour right);
    void Frame(int x, int y, int w, int h, Colour c);
    // Light top and left edge, dark bottom and right edge.
    void Bevel(int x, int y, int w, int h, Colour light, Colour dark);
    void Line(int x0, int y0, int x1, int y1, Colour c);
    // Antialiased disc and ring (centre and radii in pixels, may be fractional).
    void Disc(double cx, double cy, double r, Colour c);
    void Ring(double cx, double cy, double r0, double r1, Colour c);
    // Antialiased thick line segment.
    void Stroke(double x0, double y0, double x1, double y1, double width, Colour c);
    void Paste(const Canvas& src, int x, int y);

    // Text in the font's lit pixels; returns the pen x after the text.
    int Text(const FontImage& font, int x, int y, const std::string& text, Colour c);

    // Antialiased text of an outline font, pen from (x, baseline); returns the pen x after it.
    int OutlineText(FontRaster& font, int x, int baseline, const std::string& text, Colour c);
    static int OutlineTextWidth(FontRaster& font, const std::string& text);

    // B, G, R per pixel (24-bit pictures) or B, G, R, A (32-bit pictures).
    std::vector<uint8_t> Bgr() const;
    std::vector<uint8_t> Bgra() const;
    std::vector<uint8_t> Tga24() const;
    std::vector<uint8_t> Tga32() const;

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_w && y < m_h; }
    int m_w, m_h;
    std::vector<uint8_t> m_px;  // B, G, R, A
};

}  // namespace art
