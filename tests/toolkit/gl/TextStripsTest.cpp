// Strings drawn from kept strips give the pixels of the glyph quads the
// font's drawing describes: the outline's eight passes, then the text, each
// glyph a quad P - 1 pixels wide over its whole cell of the font texture. The
// reference here draws those quads itself, with a texture of the same alpha
// image, over the same background, in the same clips.
#include <GL/gl.h>

#include <string>
#include <vector>

#include "toolkit/gl/GlRig.h"

namespace tk::gltest {
namespace {

struct Line {
    const char* text;
    Point pos;
    uint32_t colour;
    bool outline;
    Rect clip;  // in the window
};

class TextStripsTest : public GlRig {
protected:
    TextStripsTest() {
        width = 320;
        height = 240;
    }

    void Background() {
        renderer->Clear();
        renderer->DrawPanel(Rect{0, 0, width, height}, 0xFFFFFFFF, 0, 0.0f, renderer->Texture(TextureSlot::Background));
        renderer->DrawPanel(Rect{40, 30, 200, 120}, 0xB0203040, 0xFFFFFFFF, 1.0f, nullptr);
    }

    // The glyph quads of one string, with the reference's own font texture.
    void ReferenceText(uint32_t texture, const Line& l) {
        const GUIFont& f = renderer->Font();
        const int32_t P = f.CellSize();
        const float cell = 1.0f / float(kFontGridCells);
        auto quads = [&](Point at) {
            int32_t pen = at.x;
            const float y0 = float(at.y - f.Top()), y1 = y0 + float(P - 1);
            for (const char* c = l.text; *c; ++c) {
                const int k = GUIFont::GlyphIndex(uint8_t(*c));
                const float s0 = float(k / kFontGridCells) * cell, t0 = float(k % kFontGridCells) * cell;
                const float x0 = float(pen - f.Glyph(k).minX), x1 = x0 + float(P - 1);
                glTexCoord2f(s0, t0);
                glVertex2f(x0, y0);
                glTexCoord2f(s0, t0 + cell);
                glVertex2f(x0, y1);
                glTexCoord2f(s0 + cell, t0 + cell);
                glVertex2f(x1, y1);
                glTexCoord2f(s0 + cell, t0);
                glVertex2f(x1, y0);
                pen += f.Advance(uint8_t(*c));
            }
        };
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBegin(GL_QUADS);
        if (l.outline || l.colour == kOutlinedTextColour) {
            glColor4ub(0x30, 0x30, 0x30, 0xFF);
            const Point offsets[8] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {0, 1}, {0, -1}, {-1, 0}};
            for (const Point& o : offsets) quads(Point{l.pos.x + o.x, l.pos.y + o.y});
        }
        glColor4ub(GLubyte(l.colour >> 16), GLubyte(l.colour >> 8), GLubyte(l.colour), GLubyte(l.colour >> 24));
        quads(l.pos);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
    }

    std::vector<Pixel> Frame(const std::vector<Line>& lines, const char* shot) {
        EXPECT_TRUE(renderer->BeginFrame(width, height));
        Background();
        for (const Line& l : lines) {
            renderer->SetClipRect(width, height, l.clip);
            renderer->DrawText(l.pos, l.text, l.colour, l.outline);
        }
        auto px = ReadBack(shot);
        renderer->EndFrame();
        return px;
    }
};

TEST_F(TextStripsTest, StringsFromStripsHaveThePixelsOfTheirGlyphQuads) {
    std::vector<Line> lines;
    std::string all;
    for (int c = 32; c < 256; ++c) all += char(c);
    const Rect window{0, 0, 320, 240};
    // Every character, at odd places, outlined and not, opaque and translucent,
    // inside the window, across a clip's edges and across the window's.
    for (int i = 0; i < 8; ++i) {
        static std::vector<std::string> chunks;
        chunks.push_back(all.substr(size_t(i) * 28, 28));
        const uint32_t colours[4] = {0xFFFFFFFF, 0xFF10C080, 0xFFE0E0E0, 0x80FF4000};
        lines.push_back({chunks.back().c_str(), Point{3 + 7 * i, 4 + 27 * i + i % 3}, colours[i % 4], i % 2 == 1, window});
    }
    lines.push_back({"gjpqy clipped", Point{-5, 6}, 0xFFFFFF00, true, Rect{50, 60, 70, 11}});
    lines.push_back({"gjpqy [edge]", Point{250, 228}, 0xFFFFFFFF, false, window});
    lines.push_back({"QW|_@", Point{31, 17}, 0xFF00FFFF, true, Rect{200, 150, 100, 60}});
    lines.push_back({"outside", Point{10, 10}, 0xFFFFFFFF, true, Rect{300, 230, 60, 40}});

    const auto first = Frame(lines, "strips_first");  // glyph quads; the strips wait
    const auto again = Frame(lines, "strips_again");  // the strips made, then drawn
    const auto kept = Frame(lines, "strips_kept");    // every strip kept
    // The reference: the glyph quads themselves, with a texture of the font's alpha image.
    const GUIFont& f = renderer->Font();
    const int32_t T = f.TextureSize();
    const auto want = [&] {
        EXPECT_TRUE(renderer->BeginFrame(width, height));
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, T, T, 0, GL_ALPHA, GL_UNSIGNED_BYTE, f.AlphaImage().data());
        Background();
        for (const Line& l : lines) {
            renderer->SetClipRect(width, height, l.clip);
            ReferenceText(tex, l);
        }
        auto px = ReadBack("strips_reference");
        glDeleteTextures(1, &tex);
        renderer->EndFrame();
        return px;
    }();
    size_t firstDiff = 0, againDiff = 0, keptDiff = 0, inked = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        keptDiff += !(kept[i] == want[i]);
        firstDiff += !(first[i] == want[i]);
        againDiff += !(again[i] == want[i]);
    }
    const auto blank = [&] {
        EXPECT_TRUE(renderer->BeginFrame(width, height));
        Background();
        auto px = ReadBack("strips_blank");
        renderer->EndFrame();
        return px;
    }();
    for (size_t i = 0; i < want.size(); ++i) inked += !(want[i] == blank[i]);
    EXPECT_GT(inked, 3000u) << "the strings drew";
    EXPECT_EQ(firstDiff, 0u) << "pixels differing the first time";
    EXPECT_EQ(againDiff, 0u) << "pixels differing from new strips";
    EXPECT_EQ(keptDiff, 0u) << "pixels differing from kept strips";
}

}  // namespace
}  // namespace tk::gltest
