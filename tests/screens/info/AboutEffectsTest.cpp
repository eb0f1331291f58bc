/*
 * Tests the arithmetic behind the About picture: the tunnel, the level bars and the scrolling
 * text. The functions take the time, offsets or levels as arguments and write into buffers
 * supplied by the test, so no clock, window or player takes part. In the tunnel tests a texture
 * whose texels hold their own index turns each output pixel into the position that was fetched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "screens/info/AboutEffects.h"

namespace {
TEST(AboutTunnel, EachPixelTakesTheTexelItsTableEntryNames) {
    // A 2 x 2 table: column and row of the texel per pixel; the third byte is not read.
    const uint8_t table[4 * 3] = {0, 0, 99, 10, 0, 99, 0, 5, 99, 255, 255, 99};
    std::vector<uint32_t> texture(size_t(kTextureSize) * kTextureSize);
    for (size_t i = 0; i < texture.size(); ++i) texture[i] = uint32_t(i);
    uint32_t out[4] = {};

    RenderTunnel(table, texture.data(), 0, 0, out, 4);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[1], 5u);              // column 10 halves to 5
    EXPECT_EQ(out[2], 5u * 256);        // row 5
    EXPECT_EQ(out[3], 255u * 256 + 127);

    // The offsets are added before the column is halved and before the row wraps. Pixel 0 has
    // entry (0, 0), so its column is (0 + 4) >> 1 = 2 and its row is 0 + 3 = 3.
    RenderTunnel(table, texture.data(), 4, 3, out, 4);
    EXPECT_EQ(out[0], 3u * 256 + 2);
    EXPECT_EQ(out[3], 2u * 256 + 129);  // (255 + 4) >> 1 = 129; (255 + 3) & 255 = 2
}

TEST(AboutTunnel, TheOffsetWrapsWithinTheTexture) {
    const uint8_t table[3] = {200, 250, 0};
    std::vector<uint32_t> texture(size_t(kTextureSize) * kTextureSize);
    for (size_t i = 0; i < texture.size(); ++i) texture[i] = uint32_t(i);
    uint32_t out = 0;
    RenderTunnel(table, texture.data(), 400, 10, &out, 1);
    // Column (200 + 400) >> 1 = 300 wraps to 44 and row 260 wraps to 4, so texel 4 * 256 + 44 =
    // 1068 is expected.
    EXPECT_EQ(out, ((250u + 10) & 255) * 256 + (((200u + 400) >> 1) & 255));
}

TEST(AboutTunnel, EmptyTablesGiveABlankPicture) {
    TunnelTables blank;
    // The buffer starts as all ones, so a pixel that is skipped fails the check as surely as a
    // wrong one.
    std::vector<uint32_t> out(kTunnelPixels, 0xFFFFFFFFu);
    RenderTunnel(blank.table.data(), blank.texture.data(), TunnelOffsetAt(123456), 0, out.data(), kTunnelPixels);
    for (uint32_t p : out) ASSERT_EQ(p, 0u);
}

TEST(AboutTunnel, OffsetMovesOneColumnEvery32Ms) {
    EXPECT_EQ(TunnelOffsetAt(0), 0u);
    EXPECT_EQ(TunnelOffsetAt(31), 0u);
    EXPECT_EQ(TunnelOffsetAt(64), 2u);
}

TEST(AboutBars, StoppedPlayerLeavesEveryBarEmpty) {
    WaveBar bars[kWaveBars];
    LayOutWaveBars(5000, 0.0f, 0.0f, bars);
    for (const WaveBar& b : bars) EXPECT_EQ(b.fillRows, 0);
}

TEST(AboutBars, FullScaleFillsAllEighteen) {
    WaveBar bars[kWaveBars];
    LayOutWaveBars(5000, 500.0f, 0.0f, bars);
    for (const WaveBar& b : bars) EXPECT_GT(b.fillRows, 0);
    EXPECT_EQ(bars[0].green, 255);
    EXPECT_EQ(bars[0].red, 0);
    EXPECT_EQ(bars[17].red, 228);  // 17 / 19 of 255
}

TEST(AboutBars, HalfLevelFillsTheLeftHalf) {
    WaveBar bars[kWaveBars];
    LayOutWaveBars(0, 0.0f, 250.0f, bars);  // 0.5: bars whose (i + 1) / 19 lies below
    // 9 / 19 is 0.47 and 10 / 19 is 0.53, so bars 0 to 8 fill and bars 9 to 17 stay empty.
    for (int i = 0; i < kWaveBars; ++i) EXPECT_EQ(bars[i].fillRows > 0, (i + 1) / 19.0f < 0.5f) << i;
}

TEST(AboutBars, BarsSlide17PixelsEvery128Ms) {
    WaveBar at0[kWaveBars], at64[kWaveBars], at128[kWaveBars];
    LayOutWaveBars(0, 0, 0, at0);
    LayOutWaveBars(64, 0, 0, at64);
    LayOutWaveBars(128, 0, 0, at128);
    EXPECT_EQ(at0[0].x, 109);
    // Half of the 128 ms period gives 17 * 64 / 128 = 8.5 pixels, cut to 8.
    EXPECT_EQ(at64[0].x, 109 - 8);
    EXPECT_EQ(at128[0].x, 109);
    EXPECT_EQ(at0[17].x, 109 + 17 * 17);
    EXPECT_EQ(at0[3].top, 162 - WaveHeight(at0[3].x, 0));
}

TEST(AboutBars, FillRowsRunFrom173UpToTheWave) {
    WaveBar bars[kWaveBars];
    LayOutWaveBars(0, 500.0f, 500.0f, bars);
    for (const WaveBar& b : bars) {
        // The bar's top is 162 less the wave height, so the height can be taken back from it. With
        // w = 0 the loop counts 173, 170 and 167, three rows.
        const int w = 162 - b.top;
        int rows = 0;
        for (int y = 173; y > 165 - w; y -= 3) ++rows;
        EXPECT_EQ(b.fillRows, rows);
    }
}

TEST(AboutScroller, ShowsOneCharacterFurtherEvery128MsAndWraps) {
    const char* text = "abcdefghij";  // 10 characters, shorter than the 19 shown
    ScrollerGlyph g[kScrollerChars];
    LayOutScroller(text, 0, g);
    EXPECT_EQ(g[0].c, 'a');
    EXPECT_EQ(g[10].c, 'a');
    EXPECT_EQ(g[0].x, 92);
    EXPECT_EQ(g[0].y, 120 - WaveHeight(92, 0));
    LayOutScroller(text, 128 * 9, g);
    EXPECT_EQ(g[0].c, 'j');
    EXPECT_EQ(g[1].c, 'a');
}

TEST(AboutScroller, OwnTextIsLongEnoughToScroll) {
    EXPECT_GT(std::strlen(kAboutScrollerText), size_t(kScrollerChars) * 10);
    ScrollerGlyph g[kScrollerChars];
    // An empty text has no length to wrap by, and blanks are expected in its place.
    LayOutScroller("", 1000, g);
    EXPECT_EQ(g[0].c, ' ');
}
}  // namespace
