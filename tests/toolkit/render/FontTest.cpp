/*
 * Builds fonts from generated pixel strips and checks the glyph cells, text widths and line height
 * that come out, then loads strips from TGA files to see which are refused. Strip draws blocks of
 * ink whose width depends on the cell number, so the expected widths can be worked out by hand.
 * One last test covers the conversion of a clip rectangle to a viewport.
 */
#include <gtest/gtest.h>

#include "engine/core/TgaWriter.h"
#include "support/TestSupport.h"
#include "toolkit/render/Font.h"
#include "toolkit/render/Renderer.h"

namespace tk {
namespace {

// A strip of W-wide cells; cell k gets a block of ink from column k % W / 4
// to inkRight(k), rows 2..W-3; cells listed in blank stay empty.
std::vector<uint8_t> Strip(int W, const std::vector<int>& blank = {}) {
    std::vector<uint8_t> px(size_t(W) * W * kFontGlyphs * 3, 0);
    // Cell 0 is the space and stays without ink.
    for (int k = 1; k < kFontGlyphs; ++k) {
        if (std::find(blank.begin(), blank.end(), k) != blank.end()) continue;
        // Glyph A is cell 33, with ink from column 0 to 0 + 2 + 3 = 5; B is cell 34, from 1 to 1 +
        // 2 + 4 = 7.
        const int left = (k % 3), right = std::min(W - 1, left + 2 + k % 5);
        for (int y = 2; y < W - 2; ++y)
            for (int x = left; x <= right; ++x) {
                uint8_t* p = &px[((size_t(k) * W + y) * W + x) * 3];
                p[0] = p[1] = p[2] = 200;
            }
    }
    return px;
}

TEST(FontTest, StripSizesGiveTheCellAndTextureSize) {
    struct Case {
        const char* name;
        int w, h;
        bool ok;
        int cell;
    } cases[] = {
        {"16 wide", 16, 16 * 224, true, 16},
        {"20 wide", 20, 20 * 224, true, 32},
        {"64 wide", 64, 64 * 224, true, 64},
        {"65 wide", 65, 65 * 224, false, 0},
        {"16 wide, 3000 high", 16, 3000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> px(size_t(c.w) * c.h * 3, 0);
        GUIFont font;
        std::string error;
        // A width of 20 is rounded up to a cell of 32, and 16 cells a side make a texture of 512.
        // The 3000-high strip fails because 16 * 224 is 3584.
        EXPECT_EQ(font.Build(c.w, c.h, 24, px.data(), px.size(), &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(font.CellSize(), c.cell);
            EXPECT_EQ(font.TextureSize(), c.cell * 16);
            EXPECT_EQ(font.AlphaImage().size(), size_t(c.cell * 16) * size_t(c.cell * 16));
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(FontTest, TextWidthSumsTheAdvancesWithSpacing) {
    const int W = 16;
    auto px = Strip(W);
    GUIFont font;
    ASSERT_TRUE(font.Build(W, W * 224, 24, px.data(), px.size(), nullptr));
    const GUIGlyph& a = font.Glyph('A' - 32);
    const GUIGlyph& b = font.Glyph('B' - 32);
    // With the columns Strip draws, A advances 5 - 0 + 2 = 7 and B 7 - 1 + 2 = 8, 15 together.
    EXPECT_EQ(font.TextWidth("AB"), float((a.maxX - a.minX + 2) + (b.maxX - b.minX + 2)));
    EXPECT_EQ(font.TextWidth(""), 0.0f);
    // The tab lies below the first glyph and advances like the space, 16 / 2 + 2 = 10.
    EXPECT_EQ(font.TextWidth("\t"), float(W / 2 + 2));
    EXPECT_EQ(font.TextWidth(" "), float(W / 2 + 2));
    // The ink runs from row 2 to row 13, and the height is the difference, 11, not the count of
    // rows.
    EXPECT_EQ(font.LineHeight(), float((W - 3) - 2));
    EXPECT_EQ(font.Top(), 2);
}

TEST(FontTest, HighBytesUseTheirOwnGlyphs) {
    const int W = 16;
    auto px = Strip(W);
    GUIFont font;
    ASSERT_TRUE(font.Build(W, W * 224, 24, px.data(), px.size(), nullptr));
    const GUIGlyph& g = font.Glyph(0xE9 - 32);
    EXPECT_EQ(font.TextWidth("\xE9"), float(g.maxX - g.minX + 2));
    // Where char is signed, this byte is negative; taken for a control character it would get the
    // space's 10 instead of 3 - 0 + 2 = 5.
    EXPECT_NE(font.TextWidth("\xE9"), font.TextWidth(" "));
}

TEST(FontTest, ACellWithoutInkAdvancesLikeTheSpace) {
    const int W = 16;
    auto px = Strip(W, {'x' - 32});
    GUIFont font;
    ASSERT_TRUE(font.Build(W, W * 224, 24, px.data(), px.size(), nullptr));
    EXPECT_EQ(font.TextWidth("x"), font.TextWidth(" "));
}

TEST(FontTest, FilesAreCheckedBeforeTheirPixelsAreRead) {
    rivtest::TempDir dir;
    struct Case {
        const char* name;
        int w, h, bits;
        bool ok;
    } cases[] = {
        {"good strip", 8, 8 * 224, 24, true},
        {"32-bit strip", 8, 8 * 224, 32, false},
        {"too wide", 65, 65 * 224, 24, false},
        {"wrong height", 8, 1000, 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> px(size_t(c.w) * c.h * (c.bits / 8), 0);
        const std::string path = dir.file(std::string(c.name) + ".tga");
        ASSERT_TRUE(WriteTga(path, c.w, c.h, c.bits, px));
        GUIFont font;
        std::string error;
        EXPECT_EQ(font.Load(path, &error), c.ok) << error;
    }
    // A header that promises more than the file holds.
    auto bytes = EncodeTga(8, 8 * 224, 24, std::vector<uint8_t>(8 * 8 * 224 * 3, 0));
    // Half the bytes still hold the whole header, so only the pixel data falls short.
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("cut.tga"), bytes));
    GUIFont font;
    EXPECT_FALSE(font.Load(dir.file("cut.tga"), nullptr));
    EXPECT_FALSE(font.Load(dir.file("missing.tga"), nullptr));
}

TEST(FontTest, TheGeneratedFontLoads) {
    GUIFont font;
    std::string error;
    ASSERT_TRUE(font.Load(std::string(RIV_RUN_DIR) + "/" + kFontFile, &error)) << error;
    EXPECT_GT(font.LineHeight(), 4.0f);
    EXPECT_GT(font.TextWidth("Hello"), font.TextWidth("Hi"));
}

TEST(ClipTest, ClipRectGivesTheViewportFromTheBottom) {
    const Rect v = ClipViewport(480, Rect{10, 20, 100, 50});
    EXPECT_EQ(v.x, 10);
    // The viewport's y counts from the bottom: 480 - 20 - 50 = 410. Width and height each come out
    // one larger than the rectangle's.
    EXPECT_EQ(v.y, 410);
    EXPECT_EQ(v.w, 101);
    EXPECT_EQ(v.h, 51);
}

}  // namespace
}  // namespace tk
