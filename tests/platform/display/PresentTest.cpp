// What a present shows: the bands of changed rows found against the picture
// shown last, and the presenter on the window's own surface, which must
// always end up holding the back buffer's pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/display/PictureChanges.h"
#include "platform/display/Surface.h"

namespace {

using plat::PictureChanges;
using plat::RowBand;
using plat::Surface;

// The initializer runs while statics are set up, before any test opens SDL, so SDL reads the
// variable in time. The last argument 0 keeps a driver that the environment already names.
const bool kHeadless = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    return true;
}();

// Writes each band as first-end with the end row excluded, so row 300 alone reads "300-301". No
// bands read "none", which lets a test compare one string.
std::string Bands(const RowBand* bands, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (s.empty() ? "" : " ") + std::to_string(bands[i].first) + "-" + std::to_string(bands[i].end);
    return s.empty() ? "none" : s;
}

// Takes the changes of a surface.
std::string Take(PictureChanges& changes, const Surface& s) {
    RowBand bands[PictureChanges::kMaxBands];
    // The row's used bytes are passed apart from the pitch, so that padding between rows can be
    // told from pixels.
    const int n = changes.Take(s.Pixels(), s.Pitch(), s.Width() * s.BytesPerPixel(), s.Height(), bands);
    return Bands(bands, n);
}

TEST(PictureChanges, FindsEveryChangedRowAtEveryDepth) {
    struct Case {
        const char* name;
        std::vector<int> rows;  // a pixel changed on each
        const char* want;
    };
    // The expected strings fix the two constants. "100-110" needs 101 + kJoinGap to be row 109, a
    // gap of 8: the eight unchanged rows 101 to 108 are bridged, while nine are not. The last case
    // changes 18 rows but expects 16 bands, the sixteenth running from 300 through the last
    // changed row, 340. Changing either constant means changing these strings.
    const Case cases[] = {
        {"nothing changed", {}, "none"},
        {"one pixel", {300}, "300-301"},
        {"first and last rows", {0, 599}, "0-1 599-600"},
        {"rows kJoinGap apart make one band", {100, 101 + PictureChanges::kJoinGap}, "100-110"},
        {"rows one more apart make two", {100, 102 + PictureChanges::kJoinGap}, "100-101 110-111"},
        {"more bands than kept: the last grows",
         {0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 260, 280, 300, 320, 340},
         "0-1 20-21 40-41 60-61 80-81 100-101 120-121 140-141 160-161 180-181 200-201 220-221 240-241 260-261 "
         "280-281 300-341"},
    };
    for (const int bpp : {16, 24, 32}) {
        for (const Case& c : cases) {
            // A fresh tracker for each case has no earlier picture to compare with, hence the full
            // first band.
            Surface s(800, 600, bpp);
            PictureChanges changes;
            EXPECT_EQ(Take(changes, s), "0-600") << "the first picture is shown whole";
            // The column moves with the row, so changes are not found at one fixed offset: row 300
            // changes column 500, row 599 column 193.
            for (const int y : c.rows) s.SetPixel((y * 7) % 800, y, 0x1234u);
            EXPECT_EQ(Take(changes, s), c.want) << c.name << " at " << bpp;
            EXPECT_EQ(Take(changes, s), "none") << c.name << " at " << bpp << ": the copy took the rows";
        }
    }
}

TEST(PictureChanges, LastByteOfARowAndForgetting) {
    Surface s(801, 3, 24);  // a pitch with padding past the row's bytes
    PictureChanges changes;
    Take(changes, s);
    // The last byte of row 0's pitch. The row uses 801 * 3 = 2403 bytes, so this lies outside what
    // Take is told to compare.
    s.Pixels()[s.Pitch() - 1] = 0xFF;  // padding: not part of the picture
    EXPECT_EQ(Take(changes, s), "none");
    // Pixel 800 covers bytes 2400 to 2402, and with the low byte stored first the 0x01 lands in
    // byte 2402. A comparison in whole words that dropped the tail would miss it.
    s.SetPixel(800, 1, 0x010000u);  // the row's very last byte
    EXPECT_EQ(Take(changes, s), "1-2");
    changes.Forget();
    EXPECT_EQ(Take(changes, s), "0-3");
    // A picture of another size is reported whole without a call to Forget.
    Surface smaller(800, 2, 24);
    EXPECT_EQ(Take(changes, smaller), "0-2");
}

// The window surface's pixel at (x, y) in the back buffer's format.
uint32_t Shown(SDL_Window* window, int x, int y, uint32_t format) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    // This value matches none of the colours tested, so a missing surface fails the comparison.
    if (!s) return 0xFFFFFFFFu;
    uint8_t rgb[4] = {};
    const int from = s->format->BytesPerPixel;
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch + size_t(x) * from;
    uint32_t v = 0;
    SDL_ConvertPixels(1, 1, s->format->format, p, from, format, rgb, 4);
    const int bytes = SDL_BYTESPERPIXEL(format);
    // Puts the bytes together low byte first, the order in which the 24-bit format holds 0x30A0F0
    // as F0 A0 30.
    for (int i = 0; i < bytes; ++i) v |= uint32_t(rgb[i]) << (8 * i);
    return v;
}

TEST(Presenter, AChangedPixelIsAlwaysShownAndNothingElse) {
    struct Depth {
        int bpp;
        uint32_t format;
        uint32_t colour;
    };
    // Each format has to describe the pixel layout of a Surface of that depth, because Shown
    // converts the window's pixel into it before comparing with the value given to SetPixel.
    for (const Depth d : {Depth{16, SDL_PIXELFORMAT_RGB565, 0xF81Fu}, Depth{24, SDL_PIXELFORMAT_BGR24, 0x30A0F0u},
                          Depth{32, SDL_PIXELFORMAT_RGB888, 0x30A0F0u}}) {
        plat::Window::Options opt;
        opt.visible = false;
        auto window = plat::Window::Create("present", 800, 600, opt);
        ASSERT_NE(window, nullptr);
        auto presenter = plat::Presenter::Create(*window, 800, 600, d.bpp, false);
        ASSERT_NE(presenter, nullptr);
        EXPECT_TRUE(presenter->ShowsOnWindowSurface()) << "the dummy display has no GPU renderer";
        Surface back(800, 600, d.bpp);
        ASSERT_TRUE(presenter->Present(back));
        EXPECT_EQ(presenter->ShownCount(), 1u);
        ASSERT_TRUE(presenter->Present(back));
        EXPECT_EQ(presenter->ShownCount(), 1u) << d.bpp << ": an unchanged picture is not shown again";
        // The pixels are (0,0), (417,51) and (799,597). The back buffer keeps earlier ones, so
        // each Present differs from the one before by a single pixel.
        for (const int x : {0, 417, 799}) {
            const int y = (x * 3) % 600;
            back.SetPixel(x, y, d.colour);
            ASSERT_TRUE(presenter->Present(back));
            EXPECT_EQ(Shown(window->Sdl(), x, y, d.format), d.colour) << d.bpp << " at " << x << "," << y;
        }
        // One first picture plus three changed ones; the unchanged Present added nothing.
        EXPECT_EQ(presenter->ShownCount(), 4u);
        presenter->Invalidate();
        ASSERT_TRUE(presenter->Present(back));
        EXPECT_EQ(presenter->ShownCount(), 5u) << "an exposed window is shown again";
    }
}

}  // namespace
