/*
 * Checks how pictures and fonts from a skin pack become surfaces and pixels at 16, 24 and 32 bits.
 * The fixture writes small TGA pictures with known pixels into a pack in a temporary directory,
 * opens it, and sets up video on a hidden window. The tests load pictures by name and compare
 * single pixels, on the surface or after drawing to the back buffer, with colours packed at the
 * same depth. Because expected values go through PackColour, the same checks hold at each depth.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/TestSupport.h"
#include "app/Headless.h"
#include "app/video/Font.h"
#include "app/video/Video.h"
#include "engine/core/PackFile.h"
#include "engine/core/PackWriter.h"
#include "engine/core/TgaWriter.h"

namespace {

// 4 x 2 pictures, rows top to bottom. Pixel (x, y) has blue 10 + x, green 20 + y, red 30.
std::vector<uint8_t> Picture24() {
    // Bytes are in blue, green, red order while PackColour takes red, green, blue: pixel (2, 1) is
    // stored as 12, 21, 30 and expected as PackColour(30, 21, 12).
    std::vector<uint8_t> px;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            if (x == 3 && y == 1) px.insert(px.end(), {0, 0, 0});  // black, opaque: not keyed in 24 bits
            else px.insert(px.end(), {uint8_t(10 + x), uint8_t(20 + y), 30});
        }
    return px;
}

// Same colours with alpha: (0, 0) transparent, (1, 0) opaque black, the rest opaque.
std::vector<uint8_t> Picture32() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            if (x == 0 && y == 0) px.insert(px.end(), {50, 60, 70, 0});
            else if (x == 1 && y == 0) px.insert(px.end(), {0, 0, 0, 255});
            else px.insert(px.end(), {uint8_t(10 + x), uint8_t(20 + y), 30, 255});
        }
    return px;
}

// The test parameter is the display depth in bits.
class Bitmaps : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        PackWriter w;
        ASSERT_TRUE(w.Add("skin\\Misc\\p24.tga", EncodeTga(4, 2, 24, Picture24())));
        ASSERT_TRUE(w.Add("skin\\Misc\\p32.tga", EncodeTga(4, 2, 32, Picture32())));
        std::vector<uint8_t> one = {0x40, 0x80, 0xC0};
        ASSERT_TRUE(w.Add("skin\\Colors\\font1.tga", EncodeTga(1, 1, 24, one)));
        // A font picture: 8 x 4096, 'A' lights (0, 0) and (7, 15).
        std::vector<uint8_t> font(8 * 4096 * 3, 0);
        // Each glyph takes 16 rows of 8 pixels, so 'A' (65) starts at row 1040, and the 256 glyphs
        // fill the 4096 rows. Only the first byte of the two pixels, blue, is set.
        font[(size_t('A') * 16 * 8) * 3] = 255;
        font[((size_t('A') * 16 + 15) * 8 + 7) * 3] = 255;
        ASSERT_TRUE(w.Add("skin\\Fonts\\Std.tga", EncodeTga(8, 4096, 24, font)));
        ASSERT_TRUE(w.Save(dir.file("skin.ovs")));
        // The pack can be opened only once the writer has saved it.
        pack = std::make_unique<PackFile>(dir.file("skin.ovs").c_str());
        ASSERT_TRUE(pack->IsOpen());

        window = rivtest::HiddenWindow("bitmaps");
        ASSERT_NE(window, nullptr);
        video.Init(800, 600, GetParam(), window.get(), false, false);
        // A grey background differs from 0, so a pixel skipped by the key can be told from one
        // drawn black.
        bg = video.PackColour(90, 90, 90);
        video.Clear(bg);
    }
    void TearDown() override { video.ReleaseAllSurfaces(); }
    // Needs a picture that loaded, as the record of a failed load has no surface.
    uint32_t Px(int i, int x, int y) { return video.Record(i)->surface->GetPixel(x, y); }
    uint32_t Back(int x, int y) { return video.BackBuffer()->GetPixel(x, y); }

    rivtest::TempDir dir;
    std::unique_ptr<PackFile> pack;
    std::unique_ptr<plat::Window> window;
    GVideoDDraw video;
    uint32_t bg = 0;
};

TEST_P(Bitmaps, PicturesLoadAtTheDisplayDepthInOrder) {
    const int a = video.LoadBitmap(pack.get(), "skin\\Misc\\p24.tga", false);
    const int missing = video.LoadBitmap(pack.get(), "skin\\Misc\\nothere.tga", false);
    const int b = video.LoadBitmap(pack.get(), "skin\\Misc\\p32.tga", false);
    // A failed load still takes an index, so the pictures after it keep the numbers their load
    // order gives them.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(video.SurfaceCount(), 3);
    EXPECT_EQ(video.Record(missing)->surface, nullptr);
    video.DrawSurface(0, 0, missing);  // draws nothing

    const SurfaceRecord* ra = video.Record(a);
    EXPECT_FALSE(ra->keyed);
    EXPECT_EQ(ra->width, 4);
    EXPECT_EQ(ra->height, 2);
    EXPECT_EQ(ra->name, "skin\\Misc\\p24.tga");
    EXPECT_EQ(ra->pack, pack.get());
    EXPECT_EQ(Px(a, 2, 1), video.PackColour(30, 21, 12));
    EXPECT_EQ(Px(a, 3, 1), 0u);

    const SurfaceRecord* rb = video.Record(b);
    EXPECT_TRUE(rb->keyed);
    EXPECT_EQ(Px(b, 0, 0), 0u);                              // transparent
    // In a keyed surface 0 means transparent, so opaque black is stored as the nearest colour that
    // is not 0.
    EXPECT_EQ(Px(b, 1, 0), video.PackColourKeyed(1, 1, 1));  // opaque black stays visible
    EXPECT_NE(Px(b, 1, 0), 0u);

    // A 24-bit picture is drawn opaque, black included; a 32-bit one keyed.
    video.DrawSurface(100, 100, a);
    video.DrawSurface(200, 100, b);
    EXPECT_EQ(Back(103, 101), 0u);
    EXPECT_EQ(Back(200, 100), bg);
    EXPECT_EQ(Back(201, 100), video.PackColourKeyed(1, 1, 1));
}

TEST_P(Bitmaps, InvertedAlphaAndDecimatedLoads) {
    const int inv = video.LoadBitmap(pack.get(), "skin\\Misc\\p32.tga", true);
    EXPECT_NE(Px(inv, 0, 0), 0u);  // alpha 0 now shows
    EXPECT_EQ(Px(inv, 2, 0), 0u);  // alpha 255 now hides
    // A step of 2 keeps columns 0 and 2 and all the rows: four columns become two, and column 1 of
    // the surface has blue 10 + 2 = 12.
    const int dec = video.LoadBitmapDecimated(pack.get(), "skin\\Misc\\p24.tga", 2);
    const SurfaceRecord* r = video.Record(dec);
    EXPECT_EQ(r->width, 2);
    EXPECT_EQ(r->columnStep, 2);
    EXPECT_EQ(Px(dec, 0, 0), video.PackColour(30, 20, 10));
    EXPECT_EQ(Px(dec, 1, 0), video.PackColour(30, 20, 12));
    EXPECT_EQ(Px(dec, 1, 1), video.PackColour(30, 21, 12));
}

TEST_P(Bitmaps, ReloadGivesThePictureBack) {
    const int dec = video.LoadBitmapDecimated(pack.get(), "skin\\Misc\\p24.tga", 2);
    const uint32_t before = Px(dec, 1, 1);
    // Wipes the surface, so the pixel can only come back by being read again, with the column step
    // kept in the record.
    plat::ColorFill(*video.Record(dec)->surface, nullptr, 0);
    video.ReloadSurface(video.Record(dec));
    EXPECT_EQ(Px(dec, 1, 1), before);
    // A picture larger than its surface (the skin changed) fills only the surface.
    const int small = video.CreateBlankSurface(2, 1);
    SurfaceRecord* r = video.Record(small);
    r->name = "skin\\Misc\\p24.tga";
    r->pack = pack.get();
    video.ReloadSurface(r);
    // The 2 x 1 surface takes the top left of the 4 x 2 picture, so its last pixel is source pixel
    // (1, 0), with blue 11.
    EXPECT_EQ(Px(small, 1, 0), video.PackColour(30, 20, 11));
    // A null record and one that names no picture are both accepted.
    video.ReloadSurface(nullptr);
    SurfaceRecord blank;
    video.ReloadSurface(&blank);
}

TEST_P(Bitmaps, ColourOfAOnePixelPicture) {
    EXPECT_EQ(video.ColourFromBitmap(pack.get(), "skin\\Colors\\font1.tga"), video.PackColour(0xC0, 0x80, 0x40));
    // A picture that is not in the pack gives 0.
    EXPECT_EQ(video.ColourFromBitmap(pack.get(), "skin\\Colors\\none.tga"), 0u);
}

TEST_P(Bitmaps, FontsLoadFromTheSkin) {
    int pitch = 0;
    uint8_t* px = video.LockBackBuffer(&pitch);
    ASSERT_NE(px, nullptr);
    // The result counts the fonts that failed to load. Loading takes the pitch of the target, so
    // the back buffer is locked first.
    EXPECT_EQ(LoadSkinFonts(uint32_t(GetParam()), pitch, pack.get()), 5);  // only Std is in this skin
    GFont& std = GetFont(FontId::Std);
    // The two lit pixels lie in different rows, so each is a run of its own.
    ASSERT_EQ(std.GlyphOf('A').runCount, 2);
    const uint32_t c = video.PackColour(255, 0, 0);
    std.SetTarget(px);
    std.SetColour(c);
    std.SetDisabled(false);
    std.DrawText(40, 50, "A");
    // The glyph's pixels (0, 0) and (7, 15) land at (40, 50) and (47, 65). The unlit pixel at (42,
    // 51) reads 0, not the grey background.
    EXPECT_EQ(Back(40, 50), c);
    EXPECT_EQ(Back(47, 65), c);
    EXPECT_EQ(Back(42, 51), 0u);
    // A missing font keeps what it had.
    EXPECT_EQ(std.Load(uint32_t(GetParam()), pitch, pack.get(), "skin\\Fonts\\Gone.tga", 8, 8), 1);
    EXPECT_EQ(std.GlyphOf('A').runCount, 2);
    // The pixel pointer holds only while the buffer is locked, so the font drops it before the
    // unlock.
    std.SetTarget(nullptr);
    video.UnlockBackBuffer();
}

// Runs each test of the fixture once per depth.
INSTANTIATE_TEST_SUITE_P(Depths, Bitmaps, ::testing::Values(16, 24, 32));

}  // namespace
