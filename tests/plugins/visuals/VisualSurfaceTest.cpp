// Each visual library loaded through the host and shown the way the visual
// screen shows it: its picture copied into the 320 x 240 visual surface in
// its own byte order, and the surface drawn onto the back buffer.
#include <gtest/gtest.h>

#include <memory>

#include "app/Headless.h"
#include "app/video/Video.h"
#include "tests/plugins/visuals/VisualLibrary.h"

namespace {

using vistest::Wave;

// Checks that a visual's pixels keep their colours on the way to the screen. For each library, a
// hidden window and a video device are set up, several frames are rendered from a sine feed and
// copied into a surface, and that surface is drawn onto the back buffer. The last rendered picture
// is then decoded by the test itself and compared with the back buffer, so a mix-up of red and
// blue in the copy shows up.
struct Rgb {
    uint8_t r, g, b;
};

Rgb Decode(uint32_t p, int32_t order) {
    const uint8_t b0 = uint8_t(p), b1 = uint8_t(p >> 8), b2 = uint8_t(p >> 16);
    return order == kPixelOrderRgbx ? Rgb{b0, b1, b2} : Rgb{b2, b1, b0};
}

struct Library {
    const char* path;
    bool colourful;  // draws more than grey, so the byte order shows
};

class VisualSurface : public ::testing::TestWithParam<Library> {
protected:
    void SetUp() override {
        window = rivtest::HiddenWindow("visual surface test");
        ASSERT_NE(window, nullptr);
        video.reset(static_cast<GVideoDDraw*>(CreateVideoDevice()));
        video->Init(800, 600, 32, window.get(), false, false);
        ASSERT_NE(video->BackBuffer(), nullptr);
        // An unusual background colour, so that a pixel the picture did not touch can be
        // recognised afterwards.
        video->Clear(video->PackColour(1, 2, 3));
        surface = video->CreateBlankSurface(kVisualWidth, kVisualHeight);
        ASSERT_GE(surface, 0);
    }
    // Google Test calls this even when SetUp or the test stopped at a failed ASSERT, so both
    // pointers may still be null. The device is destroyed before its window because it is declared
    // after it.
    void TearDown() override {
        if (fx) fx->Release();
        if (video) video->ReleaseAllSurfaces();
    }
    std::unique_ptr<plat::Window> window;
    std::unique_ptr<GVideoDDraw> video;
    int surface = -1;
    VisualFX* fx = nullptr;
};

TEST_P(VisualSurface, FramesReachTheBackBufferInTheirColours) {
    fx = vistest::Load(GetParam().path);
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(fx->width, kVisualWidth);
    ASSERT_EQ(fx->height, kVisualHeight);
    visual::VisualFeed feed;
    ASSERT_TRUE(feed.Open("sine", nullptr));
    Wave wave;
    const uint32_t* px = nullptr;
    for (int frame = 0; frame < 8; ++frame) {
        feed.Next(wave.data());
        // Each pass overwrites the surface, so after the loop both px and the surface hold the
        // eighth frame.
        px = fx->Render(0, wave.data());
        ASSERT_NE(px, nullptr);
        video->CopyPixelsToSurface(surface, reinterpret_cast<const uint8_t*>(px), fx->width, fx->height,
                                   fx->pixelOrder);
    }
    constexpr int kLeft = 240, kTop = 180;
    video->DrawSurface(kLeft, kTop, surface);
    int coloured = 0;
    // Every third pixel both ways gives 80 rows of 107, or 8560 comparisons.
    for (int y = 0; y < kVisualHeight; y += 3) {
        for (int x = 0; x < kVisualWidth; x += 3) {
            const Rgb c = Decode(px[size_t(y) * kVisualWidth + size_t(x)], fx->pixelOrder);
            ASSERT_EQ(video->BackBuffer()->GetPixel(kLeft + x, kTop + y), video->PackColour(c.r, c.g, c.b))
                << x << "," << y;
            // Swapping red and blue changes nothing where they are equal, so only pixels where
            // they differ can prove the byte order.
            coloured += c.r != c.b;
        }
    }
    if (GetParam().colourful) {
        EXPECT_GT(coloured, 0) << "only grey pixels: the byte order would go unchecked";
    }
    // One pixel left of the picture still has the clear colour, so the draw did not spill over
    // that edge.
    EXPECT_EQ(video->BackBuffer()->GetPixel(kLeft - 1, kTop), video->PackColour(1, 2, 3));
}

INSTANTIATE_TEST_SUITE_P(Libraries, VisualSurface,
                         ::testing::Values(Library{RIV_PLUGIN_Flames, true}, Library{RIV_PLUGIN_DemoVisual, false},
                                           Library{RIV_PLUGIN_BlobScene, true}));

}  // namespace
