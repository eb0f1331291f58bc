/*
 * Paints shapes, gradients and text into a picture in memory and encodes it as a 24 or 32 bit
 * Targa. Pixels are four bytes, blue, green, red, alpha, in rows from y 0 down. Drawing ends in
 * Set or Fill, which replace all four channels, or in Blend, which lays a colour over what is
 * there and stores it through Set. These clip to the canvas, so shapes may hang over its edges.
 */
#include "assets/gen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "assets/gen/FontImage.h"
#include "assets/gen/FontRaster.h"
#include "engine/core/TgaWriter.h"

namespace art {

namespace {

uint8_t Lerp8(uint8_t a, uint8_t b, double t) {
    const double v = a + (double(b) - double(a)) * t;
    return uint8_t(std::clamp(int(std::lround(v)), 0, 255));
}

// Coverage of a pixel by the band |d| <= half, with a one-pixel soft edge.
double EdgeCoverage(double distance, double half) { return std::clamp(half + 0.5 - distance, 0.0, 1.0); }

}  // namespace

Colour Mix(Colour c1, Colour c2, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return Colour{Lerp8(c1.r, c2.r, t), Lerp8(c1.g, c2.g, t), Lerp8(c1.b, c2.b, t), Lerp8(c1.a, c2.a, t)};
}

// Alpha is left alone. Channels stop at 255, so 200 scaled by 1.5 gives 255 and not a wrapped 300.
Colour Scale(Colour c, double f) {
    auto s = [f](uint8_t v) { return uint8_t(std::clamp(int(std::lround(v * f)), 0, 255)); };
    return Colour{s(c.r), s(c.g), s(c.b), c.a};
}

// Sizes below 1 become 1, so the pixel store is never empty.
Canvas::Canvas(int width, int height, Colour fill)
    : m_w(std::max(width, 1)), m_h(std::max(height, 1)), m_px(size_t(m_w) * size_t(m_h) * 4) {
    Fill(0, 0, m_w, m_h, fill);
}

Colour Canvas::Get(int x, int y) const {
    if (!Inside(x, y)) return Colour{0, 0, 0, 0};
    const uint8_t* p = &m_px[(size_t(y) * size_t(m_w) + size_t(x)) * 4];
    return Colour{p[2], p[1], p[0], p[3]};
}

void Canvas::Set(int x, int y, Colour c) {
    if (!Inside(x, y)) return;
    uint8_t* p = &m_px[(size_t(y) * size_t(m_w) + size_t(x)) * 4];
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
    p[3] = c.a;
}

// The result is divided by its own alpha so that colours aren't darkened by what is transparent.
// Opaque red at half coverage over a clear pixel stays red 255 with alpha 128; over opaque black
// it gives red 128 with alpha 255.
void Canvas::Blend(int x, int y, Colour c, double coverage) {
    if (!Inside(x, y)) return;
    const double a = std::clamp(coverage, 0.0, 1.0) * (c.a / 255.0);
    if (a <= 0.0) return;
    const Colour d = Get(x, y);
    const double da = d.a / 255.0;
    const double outA = a + da * (1.0 - a);
    auto ch = [&](uint8_t s, uint8_t t) {
        if (outA <= 0.0) return uint8_t(0);
        return uint8_t(std::clamp(int(std::lround((s * a + t * da * (1.0 - a)) / outA)), 0, 255));
    };
    Set(x, y, Colour{ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), uint8_t(std::lround(outA * 255.0))});
}

void Canvas::Fill(int x, int y, int w, int h, Colour c) {
    const int x0 = std::max(x, 0), x1 = std::min(x + w, m_w);
    // Covers both a width of zero or less and a rectangle wholly beside the canvas.
    if (x0 >= x1) return;
    const uint8_t px[4] = {c.b, c.g, c.r, c.a};
    for (int j = std::max(y, 0); j < std::min(y + h, m_h); ++j) {
        uint8_t* p = &m_px[(size_t(j) * size_t(m_w) + size_t(x0)) * 4];
        for (int i = x0; i < x1; ++i, p += 4) std::memcpy(p, px, 4);
    }
}

void Canvas::VGradient(int x, int y, int w, int h, Colour top, Colour bottom) {
    // Dividing by h - 1 makes the last row exactly the bottom colour: five rows use 0, 0.25, 0.5,
    // 0.75 and 1. A single row takes the top colour, which also avoids dividing by 0.
    for (int j = 0; j < h; ++j) Fill(x, y + j, w, 1, Mix(top, bottom, h > 1 ? double(j) / (h - 1) : 0.0));
}

void Canvas::HGradient(int x, int y, int w, int h, Colour left, Colour right) {
    for (int i = 0; i < w; ++i) Fill(x + i, y, 1, h, Mix(left, right, w > 1 ? double(i) / (w - 1) : 0.0));
}

void Canvas::Frame(int x, int y, int w, int h, Colour c) { Bevel(x, y, w, h, c, c); }

void Canvas::Bevel(int x, int y, int w, int h, Colour light, Colour dark) {
    if (w <= 0 || h <= 0) return;
    Fill(x, y, w, 1, light);
    Fill(x, y, 1, h, light);
    // The dark edges are drawn last, so they own the top right and bottom left corners.
    Fill(x, y + h - 1, w, 1, dark);
    Fill(x + w - 1, y, 1, h, dark);
}

// Whole-number stepping with one error term for both axes, and both ends are drawn. From 0,0 to
// 4,2 it sets 0,0, then 1,1, 2,1, 3,2 and 4,2.
void Canvas::Line(int x0, int y0, int x1, int y1, Colour c) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Set(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// The inner radius is -1 so that the centre is fully covered. With 0, the soft inner edge would
// leave a pixel at distance 0 only half covered.
void Canvas::Disc(double cx, double cy, double r, Colour c) { Ring(cx, cy, -1.0, r, c); }

void Canvas::Ring(double cx, double cy, double r0, double r1, Colour c) {
    const double mid = (r0 + r1) / 2.0, half = (r1 - r0) / 2.0;
    for (int y = int(std::floor(cy - r1 - 1)); y <= int(std::ceil(cy + r1 + 1)); ++y)
        for (int x = int(std::floor(cx - r1 - 1)); x <= int(std::ceil(cx + r1 + 1)); ++x) {
            // Distance is measured from the pixel's middle, hence the 0.5. The loops reach one
            // pixel beyond r1 to take in the soft edge.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double cov = EdgeCoverage(std::fabs(d - mid), half);
            if (cov > 0.0) Blend(x, y, c, cov);
        }
}

void Canvas::Stroke(double x0, double y0, double x1, double y1, double width, Colour c) {
    const double vx = x1 - x0, vy = y1 - y0;
    const double len2 = vx * vx + vy * vy;
    const double pad = width + 1.0;
    for (int y = int(std::floor(std::min(y0, y1) - pad)); y <= int(std::ceil(std::max(y0, y1) + pad)); ++y)
        for (int x = int(std::floor(std::min(x0, x1) - pad)); x <= int(std::ceil(std::max(x0, x1) + pad)); ++x) {
            const double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // The nearest point is held between the two ends, which makes the ends round. A stroke
            // of no length uses t 0 and becomes a dot.
            const double t = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0, 1.0) : 0.0;
            const double d = std::hypot(px - t * vx, py - t * vy);
            const double cov = EdgeCoverage(d, width / 2.0);
            if (cov > 0.0) Blend(x, y, c, cov);
        }
}

// Copies alpha as it is without blending, so clear source pixels erase what lies under them.
void Canvas::Paste(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.Height(); ++j)
        for (int i = 0; i < src.Width(); ++i) Set(x + i, y + j, src.Get(i, j));
}

// Here y is the top of the character cells, while OutlineText takes a baseline. Both return the x
// at which further text would go on.
int Canvas::Text(const FontImage& font, int x, int y, const std::string& text, Colour c) {
    for (unsigned char ch : text) {
        for (int r = 0; r < FontImage::kCellRows; ++r)
            for (int col = 0; col < font.CellWidth(); ++col)
                if (font.Lit(ch, col, r)) Set(x + col, y + r, c);
        x += font.Advance();
    }
    return x;
}

int Canvas::OutlineText(FontRaster& font, int x, int baseline, const std::string& text, Colour c) {
    for (unsigned char ch : text) {
        GlyphBits b;
        // A glyph that can't be had is skipped with no advance. OutlineTextWidth follows the same
        // rule, so its width matches the distance moved here.
        if (!font.Glyph(ch, &b)) continue;
        for (int y = 0; y < b.rows; ++y)
            for (int i = 0; i < b.width; ++i) {
                const uint8_t cov = b.cover[size_t(y) * b.width + i];
                if (cov) Blend(x + b.left + i, baseline - b.top + y, c, cov / 255.0);
            }
        x += b.advance;
    }
    return x;
}

int Canvas::OutlineTextWidth(FontRaster& font, const std::string& text) {
    int w = 0;
    for (unsigned char ch : text) {
        GlyphBits b;
        if (font.Glyph(ch, &b)) w += b.advance;
    }
    return w;
}

std::vector<uint8_t> Canvas::Bgr() const {
    std::vector<uint8_t> out(size_t(m_w) * size_t(m_h) * 3);
    // Copying three bytes of each four drops the alpha and keeps the blue, green, red order.
    for (size_t i = 0, o = 0; i < m_px.size(); i += 4, o += 3) std::memcpy(&out[o], &m_px[i], 3);
    return out;
}

std::vector<uint8_t> Canvas::Bgra() const { return m_px; }

std::vector<uint8_t> Canvas::Tga24() const { return EncodeTga(m_w, m_h, 24, Bgr()); }

std::vector<uint8_t> Canvas::Tga32() const { return EncodeTga(m_w, m_h, 32, Bgra()); }

}  // namespace art
