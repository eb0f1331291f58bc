// Strings drawn from strips give the very pixels of their glyph quads (the
// outline's eight passes, then the text), which is how a string is drawn the
// first time it appears at a place: the frames after it, the first that makes
// the strips and those that keep them, must equal that first frame, glyph
// rows on a texel boundary included.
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
    std::vector<std::string> chunks;
    chunks.reserve(8);
    for (int i = 0; i < 8; ++i) {
        chunks.push_back(all.substr(size_t(i) * 28, 28));
        const uint32_t colours[4] = {0xFFFFFFFF, 0xFF10C080, 0xFFE0E0E0, 0x80FF4000};
        lines.push_back({chunks.back().c_str(), Point{3 + 7 * i, 4 + 27 * i + i % 3}, colours[i % 4], i % 2 == 1, window});
    }
    lines.push_back({"gjpqy clipped", Point{-5, 6}, 0xFFFFFF00, true, Rect{50, 60, 70, 11}});
    lines.push_back({"gjpqy [edge]", Point{250, 228}, 0xFFFFFFFF, false, window});
    lines.push_back({"QW|_@", Point{31, 17}, 0xFF00FFFF, true, Rect{200, 150, 100, 60}});
    lines.push_back({"outside", Point{10, 10}, 0xFFFFFFFF, true, Rect{300, 230, 60, 40}});

    const auto first = Frame(lines, "strips_first");  // glyph quads; the strips wait for the next frame
    const auto again = Frame(lines, "strips_again");  // the strips made, then drawn
    const auto kept = Frame(lines, "strips_kept");    // every strip kept
    size_t againDiff = 0, keptDiff = 0, inked = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        againDiff += !(again[i] == first[i]);
        keptDiff += !(kept[i] == first[i]);
    }
    const auto blank = [&] {
        EXPECT_TRUE(renderer->BeginFrame(width, height));
        Background();
        auto px = ReadBack("strips_blank");
        renderer->EndFrame();
        return px;
    }();
    for (size_t i = 0; i < first.size(); ++i) inked += !(first[i] == blank[i]);
    EXPECT_GT(inked, 3000u) << "the strings drew";
    EXPECT_EQ(againDiff, 0u) << "pixels differing from new strips";
    EXPECT_EQ(keptDiff, 0u) << "pixels differing from kept strips";
}

}  // namespace
}  // namespace tk::gltest
