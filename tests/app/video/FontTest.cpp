/*
 * Builds a GFont from a synthetic picture of 256 stacked cells, draws with it and counts or
 * samples the resulting pixels. The FontDepth tests run at 16, 24 and 32 bits on a back buffer
 * that is cleared to bg and stays locked through the test, while the scrolling and run-limit tests
 * need no video device. The expected counts follow from kLit: 'A' has four lit pixels and cell 200
 * has one, so changing that table changes the numbers below.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "app/Headless.h"
#include "app/video/Font.h"
#include "app/video/Video.h"

namespace {

struct Lit {
    int glyph, x, y;
};
// The synthetic font: 'A' and cell 200 have a few lit pixels, cell 1 is fully lit.
const Lit kLit[] = {{'A', 0, 0}, {'A', 3, 0}, {'A', 1, 2}, {'A', 7, 15}, {200, 2, 5}};

// Cell g starts at picture row g * 16, so pixel (2, 5) of cell 200 lies in row 3205 of 4096.
// Pixels are three bytes in B, G, R order. cellWidth must be at least 8, since kLit lights column
// 7.
std::vector<uint8_t> FontPicture(int cellWidth) {
    std::vector<uint8_t> px(size_t(cellWidth) * 4096 * 3, 0);
    auto light = [&](int g, int x, int y) {
        uint8_t* p = &px[(size_t(g * 16 + y) * cellWidth + x) * 3];
        p[0] = 255;  // only blue decides
    };
    for (const Lit& l : kLit) light(l.glyph, l.x, l.y);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < cellWidth; ++x) light(1, x, y);
    // A pixel with blue 0 but red set is not lit.
    px[(size_t('B' * 16) * cellWidth) * 3 + 2] = 255;
    return px;
}

class FontDepth : public ::testing::TestWithParam<int> {
protected:
    // The order matters: Build folds the pitch into the glyph runs, and the pitch is known only
    // once the back buffer is locked. The font then writes through that locked pointer, so the
    // lock is held until TearDown.
    void SetUp() override {
        window = rivtest::HiddenWindow("font test");
        ASSERT_NE(window, nullptr);
        video = std::make_unique<GVideoDDraw>();
        video->Init(800, 600, GetParam(), window.get(), false, false);
        bg = video->PackColour(100, 100, 100);
        video->Clear(bg);
        pixels = video->LockBackBuffer(&pitch);
        ASSERT_NE(pixels, nullptr);
        const auto pic = FontPicture(8);
        font.Build(uint32_t(GetParam()), pitch, pic.data(), 8, 4096, 8, 8);
        font.SetTarget(pixels);
        colour = video->PackColour(255, 200, 10);
        font.SetColour(colour);
    }
    void TearDown() override {
        video->UnlockBackBuffer();
        video->ReleaseAllSurfaces();
    }
    uint32_t At(int x, int y) { return video->BackBuffer()->GetPixel(x, y); }
    int Drawn(uint32_t c) {
        int n = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) n += At(x, y) == c;
        return n;
    }

    std::unique_ptr<plat::Window> window;
    std::unique_ptr<GVideoDDraw> video;
    GFont font;
    uint8_t* pixels = nullptr;
    int pitch = 0;
    uint32_t bg = 0, colour = 0;
};

// Each offset counts from the start of the run before it, in bytes at 16 and 24 bits and in
// two-byte units at 32. With 16 bits and a pitch of 1600, going from (3, 0) to (1, 2) gives 2 *
// 1600 + 2 - 6 = 3196. Neighbouring lit pixels are not merged: the full 8 x 16 cell has 128 runs.
TEST_P(FontDepth, RunOffsetsFoldInPitchAndPixelSize) {
    const GFont::Glyph& a = font.GlyphOf('A');
    ASSERT_EQ(a.runCount, 4);
    const int unit = GetParam() == 24 ? 3 : 2;
    const int p = GetParam() == 32 ? pitch / 2 : pitch;
    EXPECT_EQ(a.runs[0].offset, 0);
    EXPECT_EQ(a.runs[1].offset, 3 * unit);
    EXPECT_EQ(a.runs[2].offset, 2 * p + unit * 1 - unit * 3);
    EXPECT_EQ(a.runs[3].offset, 13 * p + unit * 7 - unit * 1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(a.runs[k].length, 1);
    EXPECT_EQ(font.GlyphOf('B').runCount, 0);
    EXPECT_EQ(font.GlyphOf(1).runCount, 128);
}

TEST_P(FontDepth, TextWithShadowAtTwoRightOneDown) {
    font.DrawText(10, 20, "AA");
    for (int k = 0; k < 2; ++k) {
        const int x = 10 + 8 * k;
        for (const Lit& l : kLit) {
            if (l.glyph != 'A') continue;
            EXPECT_EQ(At(x + l.x, 20 + l.y), colour) << k << ": " << l.x << "," << l.y;
            EXPECT_EQ(At(x + l.x + 2, 20 + l.y + 1), 0u) << k << ": " << l.x << "," << l.y;
        }
    }
    // Two glyphs of four pixels give eight of each colour. The counts are exact because no shadow
    // pixel lands on a lit one, not even (9, 16) from the first glyph, which reaches into the
    // second cell's columns.
    EXPECT_EQ(Drawn(colour), 8);
    EXPECT_EQ(Drawn(0), 8);
}

TEST_P(FontDepth, ColourZeroDrawsBlackWithoutShadow) {
    const uint32_t other = video->PackColour(0, 255, 0);
    font.DrawTextColour(100, 100, other, "A");
    EXPECT_EQ(Drawn(other), 4);
    EXPECT_EQ(Drawn(0), 4);
    // Colour 0 is also the shadow's value, so a shadow here would raise the black count to 12
    // instead of 8 and turn (202, 101) black.
    font.DrawTextColour(200, 100, 0, "A");
    EXPECT_EQ(Drawn(0), 8);
    EXPECT_EQ(At(200, 100), 0u);
    EXPECT_EQ(At(202, 101), bg);
}

TEST_P(FontDepth, GlyphRunsWithoutShadowAndHighCells) {
    const uint8_t glyphs[] = {'A', 200, 0};
    font.BlitGlyphs(300, 300, glyphs, 2, colour);
    EXPECT_EQ(Drawn(colour), 5);
    EXPECT_EQ(Drawn(0), 0);
    EXPECT_EQ(At(308 + 2, 305), colour);  // cell 200, pixel (2, 5)
}

TEST_P(FontDepth, ClippedTextLeavesTheStringAlone) {
    char text[] = "AAAA";
    font.DrawTextClipped(10, 10, 2, text, 0);
    EXPECT_EQ(Drawn(colour), 8);  // two characters in the font's colour
    EXPECT_STREQ(text, "AAAA");
    font.DrawTextClipped(10, 200, 10, text, 0);
    EXPECT_EQ(Drawn(colour), 8 + 16);
    EXPECT_STREQ(text, "AAAA");
}

// At x = 796 the pixel in column 3 of 'A' falls on 799, the last column, and the next character
// starts outside at 804. The full cell at (-3, -2) covers x up to 4 and y up to 13, so (4, 13) is
// its last visible corner.
TEST_P(FontDepth, TextAtTheFrameEdgesIsClipped) {
    font.DrawText(796, 590, "A\x01");
    font.DrawText(-3, -2, "\x01");
    EXPECT_EQ(At(796, 590), colour);
    EXPECT_EQ(At(799, 590), colour);
    EXPECT_EQ(At(798, 591), 0u);  // shadow of (796, 590)
    EXPECT_EQ(At(0, 0), colour);
    EXPECT_EQ(At(4, 13), colour);
}

TEST_P(FontDepth, DisabledFontsDrawNothing) {
    font.SetDisabled(true);
    char text[] = "AAAAAAAAAA";
    uint32_t state = 0;
    font.DrawText(10, 10, text);
    font.DrawTextColour(10, 10, colour, text);
    font.DrawTextClipped(10, 10, 3, text, colour);
    font.DrawScrollingText(10, 10, &state, 3, text);
    font.BlitGlyphs(10, 10, reinterpret_cast<uint8_t*>(text), 3, colour);
    EXPECT_EQ(Drawn(colour), 0);
    EXPECT_EQ(state, 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, FontDepth, ::testing::Values(16, 24, 32));

// The low five bits of the state count calls and the 26 bits above them hold the window start; the
// mask drops bit 31. Each start is recorded before its call, so starts[32] is the position after
// 32 calls.
TEST(FontScrolling, WindowBouncesOneCharacterPer32Calls) {
    std::vector<uint8_t> target(800 * 600 * 2, 0);
    GFont font;
    const auto pic = FontPicture(8);
    font.Build(16, 1600, pic.data(), 8, 4096, 8, 8);
    font.SetTarget(target.data());
    char text[] = "ABCDEFG";  // 3 longer than the window
    uint32_t state = 0;
    std::vector<uint32_t> starts;
    for (int call = 0; call < 400; ++call) {
        starts.push_back((state >> 5) & 0x03FFFFFFu);
        font.DrawScrollingText(0, 0, &state, 4, text);
    }
    uint32_t maxStart = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        maxStart = std::max(maxStart, starts[i]);
        if (i) {
            EXPECT_LE(std::abs(int(starts[i]) - int(starts[i - 1])), 1);
        }
    }
    EXPECT_EQ(maxStart, 3u);
    EXPECT_EQ(starts[31], 0u);
    EXPECT_EQ(starts[32], 1u);
    EXPECT_EQ(starts[96], 3u);
    // It comes back to 0 and goes forward again.
    const auto back = std::find(starts.begin() + 97, starts.end(), 0u);
    ASSERT_NE(back, starts.end());
    EXPECT_NE(std::find(back, starts.end(), 1u), starts.end());

    // A short text leaves the state alone.
    char shortText[] = "AB";
    uint32_t s2 = 77;
    font.DrawScrollingText(0, 0, &s2, 4, shortText);
    EXPECT_EQ(s2, 77u);
    // A window start left from a longer text is kept on this one.
    uint32_t s3 = 40u << 5;
    font.DrawScrollingText(0, 0, &s3, 4, text);
    EXPECT_LE((s3 >> 5) & 0x03FFFFFFu, 3u);
}

TEST(FontBuild, AtMost256RunsPerGlyph) {
    const auto pic = FontPicture(28);
    GFont font;
    font.Build(16, 1600, pic.data(), 28, 4096, 28, 28);
    EXPECT_EQ(font.GlyphOf(1).runCount, 256);  // 448 lit pixels
    EXPECT_EQ(font.AdvancePixels(), 28);
}

TEST(FontSet, SixFontsOfTheSkin) {
    const std::set<std::string> files = {"skin\\Fonts\\Std.tga", "skin\\Fonts\\StdBig.tga", "skin\\Fonts\\Small.tga",
                                         "skin\\Fonts\\Mini.tga", "skin\\Fonts\\Big.tga", "skin\\Fonts\\Bigger.tga"};
    // A set makes the order of the ids irrelevant, yet two ids sharing a file would leave it one
    // name short and fail.
    std::set<std::string> seen;
    for (int i = 0; i < kFontCount; ++i) seen.insert(FontSpecOf(FontId(i)).file);
    EXPECT_EQ(seen, files);
    EXPECT_EQ(FontSpecOf(FontId::Mini).cellWidth, 5);
    EXPECT_EQ(FontSpecOf(FontId::Mini).advance, 4);
    SetFontsColour(0x1234);
    SetFontsDisabled(true);
    for (int i = 0; i < kFontCount; ++i) {
        EXPECT_EQ(GetFont(FontId(i)).Colour(), 0x1234u);
        EXPECT_TRUE(GetFont(FontId(i)).IsDisabled());
    }
    SetFontsDisabled(false);
    EXPECT_FALSE(GetFont(FontId::Bigger).IsDisabled());
}

}  // namespace
