/*
 * Checks copying, scaling, filling and locking of software surfaces by writing known pixels,
 * making one call and reading the target back with GetPixel. Rectangles are given as left, top,
 * right, bottom, with the right and bottom edges excluded. A rectangle that does not fit is
 * refused with a result code instead of being clipped. In keyed copies a source pixel of value 0
 * leaves the target as it was. Several tests reuse a surface from one call to the next, so the
 * order of their steps matters to the expected values.
 */
#include <gtest/gtest.h>

#include "platform/display/Surface.h"

namespace {

using plat::BlitResult;
using plat::PixelRect;
using plat::Surface;

TEST(SoftwareSurface, BlitRulesOfTheHardwareBlitter) {
    Surface dst(10, 10, 16), src(4, 4, 16), other(4, 4, 32);
    // Numbers the source pixels 1 to 16, so none is black and each can be recognised in the
    // target; (3,3) holds 1 + 3 + 12 = 16.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.SetPixel(x, y, uint32_t(1 + x + 4 * y));
    struct Case {
        const char* name;
        int x, y;
        PixelRect rect;
        BlitResult want;
    };
    // The target is 10 wide and the source 4, so x = 6 ends exactly at 10 and fits, while x = 7
    // would end at 11. An empty rectangle has left equal to right, as in {1, 1, 1, 3}.
    const Case cases[] = {
        {"inside", 0, 0, {0, 0, 4, 4}, BlitResult::Ok},
        {"touching the far edges", 6, 6, {0, 0, 4, 4}, BlitResult::Ok},
        {"past the right", 7, 0, {0, 0, 4, 4}, BlitResult::InvalidRect},
        {"past the bottom", 0, 7, {0, 0, 4, 4}, BlitResult::InvalidRect},
        {"left of the target", -1, 0, {0, 0, 4, 4}, BlitResult::InvalidRect},
        {"source past its surface", 0, 0, {2, 2, 6, 4}, BlitResult::InvalidRect},
        {"empty source", 0, 0, {1, 1, 1, 3}, BlitResult::InvalidRect},
        {"inverted source", 0, 0, {3, 0, 1, 2}, BlitResult::InvalidRect},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::BltFast(dst, c.x, c.y, src, c.rect, false), c.want) << c.name;
    // Among the accepted copies only the one to (6,6) reaches this corner, and it brings source
    // pixel (3,3).
    EXPECT_EQ(dst.GetPixel(9, 9), 16u);
    // The rectangles fit here; the differing depths, 32 against 16 bits, are what is refused.
    EXPECT_EQ(plat::BltFast(dst, 0, 0, other, {0, 0, 4, 4}, false), BlitResult::InvalidParams);
    // A lost surface refuses both copying from it and locking until Restore. The refused Lock
    // needs no Unlock; the successful one is paired below.
    src.MarkLost();
    EXPECT_EQ(plat::BltFast(dst, 0, 0, src, {0, 0, 4, 4}, false), BlitResult::SurfaceLost);
    uint8_t* px = nullptr;
    int pitch = 0;
    EXPECT_EQ(src.Lock(&px, &pitch), BlitResult::SurfaceLost);
    src.Restore();
    EXPECT_EQ(src.Lock(&px, &pitch), BlitResult::Ok);
    EXPECT_EQ(pitch % 4, 0);
    src.Unlock();
}

TEST(SoftwareSurface, OverlappingStretchWithinOneSurface) {
    Surface s(8, 1, 24);
    for (int x = 0; x < 8; ++x) s.SetPixel(x, 0, uint32_t(0x010101 * (x + 1)));
    // Shift the first four pixels one to the right, read before written.
    const PixelRect from{0, 0, 4, 1}, to{1, 0, 5, 1};
    EXPECT_EQ(plat::Blt(s, &to, s, &from, false), BlitResult::Ok);
    // Targets 1 to 4 receive the old values 1 to 4, and pixel 5 keeps its 6. Copying left to right
    // in place would instead smear the first 1 over all four targets.
    const uint32_t want[8] = {1, 1, 2, 3, 4, 6, 7, 8};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(s.GetPixel(x, 0), want[x] * 0x010101u) << x;
    // Scaled down by two: every second source pixel.
    const PixelRect all{0, 0, 8, 1}, half{0, 0, 4, 1};
    EXPECT_EQ(plat::Blt(s, &half, s, &all, false), BlitResult::Ok);
    // Target x reads source 2x of the row as it stood before this call: 1 reads pixel 2, which
    // holds 2, and 3 reads pixel 6, which holds 7.
    EXPECT_EQ(s.GetPixel(1, 0), 2u * 0x010101u);
    EXPECT_EQ(s.GetPixel(3, 0), 7u * 0x010101u);
}

TEST(SoftwareSurface, KeyedCopiesSkipBlackAndFillsStayInside) {
    Surface dst(4, 1, 32), src(4, 1, 32);
    // Pixels 0 and 2 stay black and are skipped. The value 1 in pixel 3 is nearly black but must
    // be copied, since the key matches exactly 0.
    src.SetPixel(1, 0, 0x123456);
    src.SetPixel(3, 0, 0x000001);
    EXPECT_EQ(plat::ColorFill(dst, nullptr, 0xABCDEF), BlitResult::Ok);
    EXPECT_EQ(plat::BltFast(dst, 0, 0, src, {0, 0, 4, 1}, true), BlitResult::Ok);
    EXPECT_EQ(dst.GetPixel(0, 0), 0xABCDEFu);
    EXPECT_EQ(dst.GetPixel(1, 0), 0x123456u);
    EXPECT_EQ(dst.GetPixel(2, 0), 0xABCDEFu);
    EXPECT_EQ(dst.GetPixel(3, 0), 1u);
    // Columns 2 and 3 lie inside the 4-pixel row and column 4 does not. The whole fill is refused,
    // so column 2 keeps its colour.
    const PixelRect out{2, 0, 5, 1};
    EXPECT_EQ(plat::ColorFill(dst, &out, 0), BlitResult::InvalidRect);
    EXPECT_EQ(dst.GetPixel(2, 0), 0xABCDEFu);
    plat::PixelMasks m;
    EXPECT_TRUE(plat::MasksForDepth(16, &m));
    // Six green bits, that is the 5-6-5 layout.
    EXPECT_EQ(m.green, 0x07E0u);
    EXPECT_FALSE(plat::MasksForDepth(8, &m));
}

TEST(SoftwareSurface, WideBlitsAtEveryDepthKeyedPlainAndScaled) {
    // Rows longer than a register of pixels, starting at odd columns: every
    // target pixel is the source pixel under it, or stays where the source
    // is black in a keyed copy; scaled copies take the nearest source pixel.
    for (const int bpp : {16, 24, 32}) {
        const uint32_t mask = bpp == 16 ? 0xFFFFu : 0xFFFFFFu;
        Surface src(41, 3, bpp);
        // Every third pixel along a diagonal is black. The | 1 keeps the others from being 0, so
        // the key cannot skip them by accident.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 41; ++x) src.SetPixel(x, y, (x + y) % 3 == 0 ? 0u : (uint32_t(x * 977 + y * 131) & mask) | 1u);
        for (const bool keyed : {false, true}) {
            Surface dst(64, 8, bpp);
            plat::ColorFill(dst, nullptr, 0x5A5A5Au & mask);
            ASSERT_EQ(plat::BltFast(dst, 3, 2, src, {1, 0, 40, 3}, keyed), BlitResult::Ok);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 64; ++x) {
                    // Source columns 1 to 39 are 39 pixels and land on target columns 3 to 41; x =
                    // 41 reads source column 41 - 3 + 1 = 39. Checking the whole target also
                    // catches writes outside that area.
                    const bool under = x >= 3 && x < 42 && y >= 2 && y < 5;
                    const uint32_t from = under ? src.GetPixel(x - 3 + 1, y - 2) : 0;
                    const uint32_t want = under && !(keyed && from == 0) ? from : 0x5A5A5Au & mask;
                    ASSERT_EQ(dst.GetPixel(x, y), want) << bpp << (keyed ? " keyed" : " plain") << " at " << x << "," << y;
                }
            // Shrinks the width from 41 to 20 and doubles the height in one call. Integer division
            // picks the source: column 19 reads 19 * 41 / 20 = 38, and rows 0 and 1 both read row
            // 0.
            const PixelRect to{0, 0, 20, 6}, from{0, 0, 41, 3};
            ASSERT_EQ(plat::Blt(dst, &to, src, &from, keyed), BlitResult::Ok);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 20; ++x) {
                    const uint32_t v = src.GetPixel(x * 41 / 20, y * 3 / 6);
                    // Where the key skips a pixel, the target still holds what the copy before
                    // left there, so those pixels are not compared.
                    if (!(keyed && v == 0)) ASSERT_EQ(dst.GetPixel(x, y), v) << bpp << " scaled at " << x << "," << y;
                }
        }
    }
}

}  // namespace
