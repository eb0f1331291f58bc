/*
 * Drives GVideoDDraw and reads pixels back to check its blits, fills, lines, colour packing,
 * surface table and flips. The VideoDepth tests run at 16, 24 and 32 bits, each on a back buffer
 * cleared to bg. MakeSurface fills a source from a formula and Colour computes the same formula
 * again as the expected value, so the two must change together. The tests after them create their
 * own devices, because they need other formats, full screen or an empty surface table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/Headless.h"
#include "app/video/Video.h"

namespace {

class VideoDepth : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        window = rivtest::HiddenWindow("video test");
        ASSERT_NE(window, nullptr);
        // The cast is unchecked, so it holds only while CreateVideoDevice returns a GVideoDDraw.
        video.reset(static_cast<GVideoDDraw*>(CreateVideoDevice()));
        video->Init(800, 600, GetParam(), window.get(), false, false);
        ASSERT_NE(video->BackBuffer(), nullptr);
        bg = video->PackColour(10, 20, 30);
        video->Clear(bg);
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at the window assertion, and video is still null
        // then.
        if (video) video->ReleaseAllSurfaces();
    }

    // A w x h surface whose pixel (x, y) is Colour(x, y); pixels with (x + y) % 3 == 0 are black.
    int MakeSurface(int w, int h, bool keyed) {
        std::vector<uint8_t> px(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[(size_t(y) * w + x) * 4];
                const bool black = (x + y) % 3 == 0;
                // Blue steps by 8 and green by 4, so neighbours stay distinct even with the 5 and
                // 6 bits of the 16-bit format. Red 200 keeps the coloured pixels from packing to
                // 0, the key value. Blue wraps from x = 27 and green from y = 39; the largest
                // surface made here is 20 x 20.
                p[0] = black ? 0 : uint8_t(40 + 8 * x);   // B
                p[1] = black ? 0 : uint8_t(100 + 4 * y);  // G
                p[2] = black ? 0 : 200;                   // R
                p[3] = 0;
            }
        const int i = video->CreateBlankSurface(w, h);
        video->CopyBgrxToSurface(i, px.data(), w, h);
        video->Record(i)->keyed = keyed;
        return i;
    }
    uint32_t Colour(int x, int y) const {
        if ((x + y) % 3 == 0) return 0;
        return video->PackColour(200, uint8_t(100 + 4 * y), uint8_t(40 + 8 * x));
    }
    uint32_t Back(int x, int y) { return video->BackBuffer()->GetPixel(x, y); }

    // Members are destroyed in reverse order, so declaring window first keeps it alive until video
    // is gone.
    std::unique_ptr<plat::Window> window;
    std::unique_ptr<GVideoDDraw> video;
    uint32_t bg = 0;
};

TEST_P(VideoDepth, KeyedAndUnkeyedBlitsPixelByPixel) {
    const int plain = MakeSurface(6, 5, false);
    const int keyed = MakeSurface(6, 5, true);
    video->DrawSurface(100, 50, plain);
    video->DrawSurface(200, 60, keyed);
    // The loops run one pixel past each side, so a blit that is too large or shifted also shows up
    // as a wrong pixel in the surrounding bg.
    for (int y = -1; y <= 5; ++y)
        for (int x = -1; x <= 6; ++x) {
            const bool inside = x >= 0 && y >= 0 && x < 6 && y < 5;
            EXPECT_EQ(Back(100 + x, 50 + y), inside ? Colour(x, y) : bg) << x << "," << y;
            const uint32_t k = inside && Colour(x, y) != 0 ? Colour(x, y) : bg;
            EXPECT_EQ(Back(200 + x, 60 + y), k) << x << "," << y;
        }
}

// A blit that does not fit is dropped, not clipped: 795 + 10 exceeds 800, and the strip asks for
// columns 5 to 14 of a surface 10 wide. Comparing the whole buffer, row padding included, catches
// even a partial write. At 790 the surface ends exactly at 800 and is drawn; its corner pixel (9,
// 9) is black, which still differs from bg.
TEST_P(VideoDepth, BlitsThatLeaveTheBackBufferAreRefusedWhole) {
    const int s = MakeSurface(10, 10, false);
    const auto before = std::vector<uint8_t>(video->BackBuffer()->Pixels(),
                                             video->BackBuffer()->Pixels() + video->BackBuffer()->Pitch() * 600);
    video->DrawSurface(795, 10, s);
    video->DrawSurface(10, 595, s);
    video->DrawSurface(-1, 10, s);
    video->DrawSurfaceArea(100, 100, 95, 95, 10, 10, s, false);  // source runs past the surface
    video->DrawSurfaceStrip(0, 0, 5, 10, s);
    EXPECT_EQ(0, std::memcmp(before.data(), video->BackBuffer()->Pixels(), before.size()));
    video->DrawSurface(790, 590, s);  // touches the corner exactly
    EXPECT_EQ(Back(799, 599), Colour(9, 9));
}

TEST_P(VideoDepth, DrawSurfacePartClampsToTheSurface) {
    const int s = MakeSurface(8, 6, false);
    video->DrawSurfacePart(10, 10, 100, 100, s, false);  // whole surface
    EXPECT_EQ(Back(17, 15), Colour(7, 5));
    EXPECT_EQ(Back(18, 15), bg);
    EXPECT_EQ(Back(17, 16), bg);
    video->DrawSurfacePart(40, 10, 3, 2, s, false);  // top-left 3 x 2
    EXPECT_EQ(Back(42, 11), Colour(2, 1));
    EXPECT_EQ(Back(43, 11), bg);
    EXPECT_EQ(Back(42, 12), bg);
    video->DrawSurfacePart(60, 10, 0, 5, s, false);
    video->DrawSurfacePart(60, 10, 5, -1, s, false);
    EXPECT_EQ(Back(61, 11), bg);
    // forceKey keys an unkeyed surface.
    video->DrawSurfacePart(80, 10, 8, 6, s, true);
    EXPECT_EQ(Back(80, 10), bg);
    EXPECT_EQ(Back(81, 10), Colour(1, 0));
}

TEST_P(VideoDepth, DrawSurfaceAreaTakesThePieceUnderTheScreenRectangle) {
    const int s = MakeSurface(20, 20, false);
    // Surface placed at (300, 200); the screen rectangle (305, 207, 4, 3) shows source (5, 7).
    video->DrawSurfaceArea(305, 207, 300, 200, 4, 3, s, false);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Back(305 + x, 207 + y), Colour(5 + x, 7 + y));
    // These points lie just left, right and below the 4 x 3 rectangle. The placed surface reaches
    // under them too, so they stay bg only if the size limits the copy.
    EXPECT_EQ(Back(304, 207), bg);
    EXPECT_EQ(Back(309, 207), bg);
    EXPECT_EQ(Back(305, 210), bg);
    video->DrawSurfaceArea(400, 400, 0, 0, 0, 3, s, false);  // w < 1: nothing (the source would be outside anyway)
}

TEST_P(VideoDepth, StripIsKeyedAndStretchScales) {
    const int s = MakeSurface(10, 4, false);
    video->DrawSurfaceStrip(500, 300, 3, 4, s);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t c = Colour(3 + x, y);
            EXPECT_EQ(Back(500 + x, 300 + y), c ? c : bg);
        }
    // Right and bottom are exclusive, so a 2 x 2 source grows to 4 x 4 and each source pixel
    // covers a 2 x 2 block. Source (2, 1) is black, so the block at (602, 400) keeps bg although
    // the surface itself is not keyed.
    const BlitRect src{1, 1, 3, 3}, dst{600, 400, 604, 404};
    video->StretchSurfaceKeyed(s, &src, &dst);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t c = Colour(1 + x / 2, 1 + y / 2);
            EXPECT_EQ(Back(600 + x, 400 + y), c ? c : bg);
        }
}

TEST_P(VideoDepth, FillRectUsesTheGreyOfTheFormat) {
    video->FillRect(10, 20, 5, 4, 0);
    const uint32_t grey = video->PackColour(0x64, 0x64, 0x64);
    EXPECT_EQ(Back(10, 20), grey);
    EXPECT_EQ(Back(14, 23), grey);
    EXPECT_EQ(Back(15, 23), bg);
    EXPECT_EQ(Back(14, 24), bg);
    // In the 16-bit format 0x64 keeps 12 in the five-bit channels and 25 in green: 12 << 11 | 25
    // << 5 | 12 = 0x632C.
    if (GetParam() == 16) EXPECT_EQ(grey, 0x632Cu);
    else EXPECT_EQ(grey, 0x646464u);
}

TEST_P(VideoDepth, CopyPixelsByteOrdersAndOversizedSources) {
    const int s = video->CreateBlankSurface(3, 2);
    // 5 x 3 source into a 3 x 2 surface: only what fits is copied.
    std::vector<uint8_t> px(5 * 3 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 10;
        px[i + 1] = 20;
        px[i + 2] = 30;
    }
    video->CopyPixelsToSurface(s, px.data(), 5, 3, 2);  // R, G, B
    const plat::Surface* surf = video->Record(s)->surface.get();
    EXPECT_EQ(surf->GetPixel(2, 1), video->PackColour(10, 20, 30));
    video->CopyPixelsToSurface(s, px.data(), 5, 3, 1);  // B, G, R
    EXPECT_EQ(surf->GetPixel(0, 0), video->PackColour(30, 20, 10));
    // White differs from what the surface holds, so a write made with the unknown order would be
    // seen. The last check also shows that this call leaves no lock behind.
    px.assign(px.size(), 0xFF);
    video->CopyPixelsToSurface(s, px.data(), 5, 3, 3);  // unknown order: unchanged
    EXPECT_EQ(surf->GetPixel(1, 1), video->PackColour(30, 20, 10));
    EXPECT_FALSE(surf->IsLocked());
}

TEST_P(VideoDepth, CopyPixelsPacksEveryPixelAsPackColour) {
    // Widths around the blocks the copy works in, every channel value, the
    // unused byte set, both orders; the row's padding stays untouched.
    struct Case {
        int w, h;
    };
    for (const Case c : {Case{1, 2}, Case{7, 3}, Case{8, 1}, Case{13, 5}, Case{320, 4}}) {
        const int s = video->CreateBlankSurface(c.w, c.h);
        plat::Surface* surf = video->Record(s)->surface.get();
        ASSERT_NE(surf, nullptr);
        std::vector<uint8_t> px(size_t(c.w) * c.h * 4);
        // The second term makes the pattern repeat after 2048 bytes instead of 256, so in the
        // 320-pixel row a block taken from 64 pixels away gives wrong values.
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 37 + (i >> 3) * 11);
        const int rowBytes = c.w * surf->BytesPerPixel();
        // The padding is marked before the copies and checked after each order. When the pitch
        // equals rowBytes these loops do nothing.
        for (int y = 0; y < c.h; ++y)
            for (int b = rowBytes; b < surf->Pitch(); ++b) surf->Pixels()[size_t(y) * surf->Pitch() + b] = 0xA5;
        for (const int order : {1, 2}) {
            video->CopyPixelsToSurface(s, px.data(), c.w, c.h, order);
            for (int y = 0; y < c.h; ++y) {
                for (int x = 0; x < c.w; ++x) {
                    const uint8_t* p = &px[(size_t(y) * c.w + x) * 4];
                    const uint32_t want = order == 1 ? video->PackColour(p[2], p[1], p[0]) : video->PackColour(p[0], p[1], p[2]);
                    ASSERT_EQ(surf->GetPixel(x, y), want) << c.w << "x" << c.h << " order " << order << " at " << x << "," << y;
                }
                for (int b = rowBytes; b < surf->Pitch(); ++b)
                    ASSERT_EQ(surf->Pixels()[size_t(y) * surf->Pitch() + b], 0xA5) << "padding of row " << y;
            }
        }
    }
}

TEST_P(VideoDepth, BlitSurfaceComposesOpaquely) {
    const int dst = video->CreateBlankSurface(20, 20);
    const int key = MakeSurface(4, 4, true);
    video->BlitSurface(2, 3, key, dst);
    const plat::Surface* d = video->Record(dst)->surface.get();
    EXPECT_EQ(d->GetPixel(2, 3), 0u);  // black copied too: the compose is opaque
    EXPECT_EQ(d->GetPixel(3, 3), Colour(1, 0));
}

TEST_P(VideoDepth, SoftwareLinesWithShadowAndClipping) {
    int pitch = 0;
    uint8_t* px = video->LockBackBuffer(&pitch);
    ASSERT_NE(px, nullptr);
    // The line functions draw through this pointer, so it is set while the lock is held and
    // cleared again before UnlockBackBuffer.
    video->SetLockedBuffer(px, pitch);
    const uint32_t c = video->PackColour(255, 255, 0);
    const int32_t rect[4] = {100, 100, 10, 14};  // top = bottom: a horizontal line
    video->DrawRect(rect, c);
    // There and back: 10..13 going right, 14..11 coming back.
    for (int x = 10; x <= 14; ++x) {
        EXPECT_EQ(Back(x, 100), c);
        EXPECT_EQ(Back(x + 2, 101), 0u) << x;
    }
    EXPECT_EQ(Back(15, 100), bg);
    EXPECT_EQ(Back(9, 100), bg);
    const int32_t one[1][2] = {{50, 50}};
    video->DrawPolyline(one, 1, c);
    EXPECT_EQ(Back(50, 50), bg);
    // A line leaves out its end point, so (203, 203) stays bg. That is also why the flat rectangle
    // above needs both directions to cover 10 to 14, and why a polyline of one point draws
    // nothing.
    const int32_t diag[2][2] = {{200, 200}, {203, 203}};
    video->DrawPolyline(diag, 2, c);
    EXPECT_EQ(Back(200, 200), c);
    EXPECT_EQ(Back(202, 202), c);
    EXPECT_EQ(Back(203, 203), bg);
    // Lines over the edges write only inside the buffer.
    video->DrawLine(790, 599, 820, 599, c);
    video->DrawLine(-5, -5, 5, 5, c);
    EXPECT_EQ(Back(799, 599), c);
    EXPECT_EQ(Back(2, 2), c);
    video->SetLockedBuffer(nullptr, 0);
    video->UnlockBackBuffer();
}

// Drawing on a lost back buffer restores it first, but the loss stays on record: asking twice
// gives true twice. Releasing the surfaces and calling Init again clears it and leaves the surface
// table empty.
TEST_P(VideoDepth, SurfaceLossIsRestoredAndReported) {
    const int s = MakeSurface(4, 4, false);
    EXPECT_FALSE(video->IsDeviceLost());
    video->BackBuffer()->MarkLost();
    video->DrawSurface(10, 10, s);  // restored, then drawn
    EXPECT_EQ(Back(11, 10), Colour(1, 0));
    EXPECT_TRUE(video->IsDeviceLost());
    EXPECT_TRUE(video->graphicsReloaded);
    EXPECT_TRUE(video->IsDeviceLost());
    video->ReleaseAllSurfaces();
    video->Init(800, 600, GetParam(), window.get(), false, false);
    EXPECT_FALSE(video->IsDeviceLost());
    EXPECT_EQ(video->SurfaceCount(), 0);
}

TEST_P(VideoDepth, LockInfoCarriesTheFormat) {
    const int s = video->CreateBlankSurface(7, 3);
    SurfaceLockInfo info;
    video->LockSurface(s, &info);
    ASSERT_NE(info.pixels, nullptr);
    EXPECT_EQ(info.width, 7);
    EXPECT_EQ(info.bitsPerPixel, uint32_t(GetParam()));
    EXPECT_GE(info.pitch, 7 * GetParam() / 8);
    if (GetParam() == 16) {
        EXPECT_EQ(info.redBits, 5u);
        EXPECT_EQ(info.greenBits, 6u);
        EXPECT_EQ(info.greenShift, 5u);
        EXPECT_EQ(info.redShift, 11u);
    } else {
        EXPECT_EQ(info.redShift, 16u);
        EXPECT_EQ(info.redLoss, 0u);
    }
    video->UnlockSurface(s);
    SurfaceLockInfo none;
    video->LockSurface(1999, &none);  // no surface there
    video->LockSurface(5000, &none);  // outside the table
    EXPECT_EQ(none.pixels, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Depths, VideoDepth, ::testing::Values(16, 24, 32));

TEST(VideoColours, PackingPerFormat) {
    struct Case {
        int bpp;
        uint8_t r, g, b;
        uint32_t plain, keyed;
    };
    // PackColourKeyed keeps a colour that is not black from becoming the key value 0. In 16 bits
    // (1, 1, 1) loses its low bits and packs to 0, so the keyed form is 0x0821, the lowest bit of
    // each channel. True black stays 0, and 24 and 32 bits lose nothing, so both forms agree
    // there.
    const Case cases[] = {
        {16, 1, 1, 1, 0x0000, 0x0821},     {16, 255, 255, 255, 0xFFFF, 0xFFFF},
        {16, 0, 0, 0, 0, 0},               {16, 8, 0, 0, 0x0800, 0x0800},
        {16, 0, 3, 0, 0x0000, 0x0821},     {24, 1, 1, 1, 0x010101, 0x010101},
        {24, 0x12, 0x34, 0x56, 0x123456, 0x123456},
        {32, 0, 0, 1, 0x000001, 0x000001}, {32, 0, 0, 0, 0, 0},
    };
    auto window = rivtest::HiddenWindow("colours");
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        std::unique_ptr<GVideo> v(CreateVideoDevice());
        v->Init(800, 600, c.bpp, window.get(), false, false);
        EXPECT_EQ(v->PackColour(c.r, c.g, c.b), c.plain) << c.bpp << " " << int(c.r) << "," << int(c.g);
        EXPECT_EQ(v->PackColourKeyed(c.r, c.g, c.b), c.keyed) << c.bpp << " " << int(c.r) << "," << int(c.g);
        v->ReleaseAllSurfaces();
    }
}

TEST(VideoDisplay, FullScreenClearAllLeavesAnEvenNumberOfFlips) {
    auto window = rivtest::HiddenWindow("full");
    ASSERT_NE(window, nullptr);
    GVideoDDraw v;
    v.Init(800, 600, 32, window.get(), true, false);
    EXPECT_TRUE(v.Display().HasFront());
    EXPECT_FALSE(v.Display().IsWindowed());
    // One Present makes the count odd, so ClearAll has to add an odd number of flips to reach an
    // even one. The second round repeats this from a later odd count.
    v.Present();
    EXPECT_EQ(v.Display().PresentCount(), 1u);
    v.ClearAll();
    EXPECT_EQ(v.Display().PresentCount() % 2, 0u);
    EXPECT_EQ(v.BackBuffer()->GetPixel(400, 300), 0u);
    v.Present();
    v.ClearAll();
    EXPECT_EQ(v.Display().PresentCount() % 2, 0u);
    v.ReleaseAllSurfaces();
    EXPECT_EQ(v.BackBuffer(), nullptr);
    EXPECT_EQ(v.Clear(0), kVideoErrPointer);
    v.DrawSurface(0, 0, 0);  // no display: nothing happens
}

TEST(VideoDisplay, SurfaceTableHandsOutIndicesInOrder) {
    auto window = rivtest::HiddenWindow("table");
    GVideoDDraw v;
    v.Init(800, 600, 16, window.get(), false, false);
    EXPECT_EQ(v.CreateBlankSurface(320, 240), 0);
    EXPECT_EQ(v.CreateBlankSurface(506, 242), 1);
    EXPECT_EQ(v.Record(1)->width, 506);
    // A freed index is not handed out again: the next surface gets 2, not 0. A request with zero
    // width still uses up an index, though its record has no surface to draw.
    v.FreeSurface(0);
    EXPECT_EQ(v.Record(0)->surface, nullptr);
    EXPECT_EQ(v.Record(0)->width, 320);  // sizes stay
    EXPECT_EQ(v.CreateBlankSurface(0, 10), 2);  // no surface made; drawing it does nothing
    v.DrawSurface(0, 0, 2);
    EXPECT_EQ(v.Record(-1), nullptr);
    EXPECT_EQ(v.Record(GVideo::kMaxSurfaces), nullptr);
    v.ReleaseAllSurfaces();
}

}  // namespace
