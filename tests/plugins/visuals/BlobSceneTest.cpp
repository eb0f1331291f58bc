// The ray-traced visual: its scenes, its frame composition and its use of
// memory, driven by an injected clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "plugins/visuals/BlobScene/RayVisual.h"
#include "support/TestSupport.h"
#include "tests/plugins/visuals/VisualLibrary.h"

namespace {

using rt::RayVisual;
using vistest::Pixel;
using vistest::Wave;

// Time as the RayVisuals built in these tests see it through Clock. Tests move it by hand between
// frames, so the step a frame advances by does not depend on how fast the machine runs.
uint32_t g_now = 0;
uint32_t Clock() { return g_now; }

// One initialised visual shared by the tests (Init traces the still bands).
class BlobScene : public ::testing::Test {
protected:
    // The clock is set before Init because the first step is measured from the time Init read.
    // Fixing the start here also drops whatever time another suite left in g_now.
    static void SetUpTestSuite() {
        g_now = 5000;
        s_fx = new RayVisual(Clock);
        ASSERT_EQ(s_fx->Init(), 0);
    }
    static void TearDownTestSuite() {
        delete s_fx;
        s_fx = nullptr;
    }
    // Spectrum and sphere heights carry over from one test to the next, so a test first brings the
    // visual to the state it needs or compares with values it has just read.
    static RayVisual* s_fx;
};
RayVisual* BlobScene::s_fx = nullptr;

// The amplitudes of the three sines add up to at most 2.5, so the peak stays within 12000 x 2.5 =
// 30000, inside the 16-bit range.
Wave Chord() {
    Wave w;
    for (int i = 0; i < kVisualWaveValues; ++i)
        w.values[size_t(i)] = 12000.0f * float(std::sin(i * 0.05) + std::sin(i * 0.31) + 0.5 * std::sin(i * 0.9));
    return w;
}

TEST_F(BlobScene, HeaderAfterInit) {
    EXPECT_STREQ(s_fx->name, "Vortiq");
    ASSERT_NE(s_fx->author, nullptr);
    EXPECT_GT(std::strlen(s_fx->author), 0u);
    EXPECT_EQ(s_fx->width, 320);
    EXPECT_EQ(s_fx->height, 240);
    EXPECT_EQ(s_fx->pixelOrder, kPixelOrderBgrx);
    EXPECT_NE(s_fx->pixels, nullptr);
}

TEST_F(BlobScene, MiddleBandHasBlackEndsAndTheStillBandsNeverChange) {
    Wave chord = Chord(), silence;
    g_now += 20;
    const uint32_t* first = s_fx->Render(0, chord.data());
    ASSERT_EQ(first, s_fx->pixels);
    // A copy, since Render hands back the visual's own buffer and the next frame is drawn over it.
    const std::vector<uint32_t> before(first, first + 320 * 240);
    g_now += 700;
    const uint32_t* px = s_fx->Render(0, silence.data());
    int changed = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Rows 80..159 are the moving third of the picture; the 80 rows above and the 80 below
            // are the still bands.
            const bool middle = y >= 80 && y < 160;
            if (middle && (x < 10 || x >= 310)) {
                // Bars may stand in columns 1..9 and 310..318 over the black ends.
                const bool bar = x >= 1 && x <= 318 && y >= 98 && y <= 157;
                if (!bar) {
                    ASSERT_EQ(Pixel(px, x, y), 0u) << x << "," << y;
                }
            }
            if (!middle) {
                ASSERT_EQ(Pixel(px, x, y), before[size_t(y) * 320 + size_t(x)]) << x << "," << y;
            }
            if (middle && Pixel(px, x, y) != before[size_t(y) * 320 + size_t(x)]) ++changed;
        }
    }
    EXPECT_GT(changed, 100);  // the middle band moved with the time and the sound
    // The still bands show the floor and spheres: far from black.
    int lit = 0;
    for (int x = 0; x < 320; ++x) lit += Pixel(px, x, 40) != 0;
    EXPECT_GT(lit, 300);
}

TEST_F(BlobScene, SilenceLetsTheSpheresComeToRest) {
    Wave chord = Chord(), silence;
    for (int i = 0; i < 5; ++i) {
        g_now += 16;
        s_fx->Render(0, chord.data());
    }
    float raised = 0.0f;
    for (int i = 0; i < RayVisual::kBandSpheres; ++i) raised = std::max(raised, s_fx->SphereHeight(i));
    EXPECT_GT(raised, 0.05f);
    const std::vector<float> loud(s_fx->Spectrum(), s_fx->Spectrum() + rt::kSpectrumBins);
    g_now += 16;
    s_fx->Render(0, silence.data());
    // Smoothing gives (2 x old + new) / 3, and new is 0 in silence, so a bin at 0.3 falls to 0.2.
    for (int k = 0; k < rt::kSpectrumBins; ++k)
        ASSERT_NEAR(s_fx->Spectrum()[k], loud[size_t(k)] * 2.0f / 3.0f, 1e-6f + 1e-6f * loud[size_t(k)]);
    // With the frame above this makes 61 silent ones: (2/3)^61 is about 2e-11, so practically
    // nothing of the spectrum is left to lift a sphere.
    for (int i = 0; i < 60; ++i) {
        g_now += 16;
        s_fx->Render(0, silence.data());
    }
    for (int i = 0; i < RayVisual::kBandSpheres; ++i) EXPECT_LT(s_fx->SphereHeight(i), 1e-3f) << i;
    // Exactly 0, not merely small: the level comes from the current wave alone and is not
    // smoothed.
    EXPECT_EQ(s_fx->Levels().level, 0.0f);
    // No bars: the columns above the band's bottom row show the scene (the floor), not bar colours.
    const uint32_t* px = s_fx->Render(0, silence.data());
    // Bars fade from red to white with the top two bytes at FF throughout, so the mask catches
    // each shade of them. Bars start at row 157 and grow upwards, so even one a single pixel high
    // would count.
    int barColoured = 0;
    for (int x = 10; x < 310; ++x) barColoured += (Pixel(px, x, 157) & 0xFFFF0000u) == 0xFFFF0000u;
    EXPECT_EQ(barColoured, 0);
}

TEST_F(BlobScene, FramesAllocateNothingNew) {
    const std::vector<std::string> blocks = s_fx->Memory().Names();
    Wave chord = Chord();
    for (int i = 0; i < 10; ++i) {
        g_now += 16;
        s_fx->Render(0, chord.data());
    }
    EXPECT_EQ(s_fx->Memory().Names(), blocks);
    // The buffers and the tracer's lists are all tracked.
    for (const char* name : {"Buffer1", "Buffer2", "Buffer Freq", "Buffer Wave", "hasTable", "OBJECTS_LIST",
                             "LIGHTS_LIST", "SHADOW_LIST", "Camera Photo", "Camera IDPhoto"})
        EXPECT_NE(std::find(blocks.begin(), blocks.end(), name), blocks.end()) << name;
}

TEST_F(BlobScene, ValuesThatAreNoNumbersCountAsSilence) {
    Wave odd;
    // 3e38 is finite but close to the largest float, so adding two such values already overflows
    // to infinity.
    const float values[] = {std::nanf(""), INFINITY, -INFINITY, 3e38f, -3e38f};
    for (int i = 0; i < kVisualWaveValues; ++i) odd.values[size_t(i)] = values[size_t(i) % 5];
    // More than one frame, because smoothing feeds the old spectrum into the new one: a NaN let in
    // once would stay.
    for (int i = 0; i < 3; ++i) {
        g_now += 16;
        ASSERT_NE(s_fx->Render(0, odd.data()), nullptr);
    }
    for (int k = 0; k < rt::kSpectrumBins; ++k) ASSERT_TRUE(std::isfinite(s_fx->Spectrum()[k])) << k;
    for (int i = 0; i < RayVisual::kBandSpheres; ++i) EXPECT_TRUE(std::isfinite(s_fx->SphereHeight(i)));
    EXPECT_TRUE(std::isfinite(s_fx->Levels().level));
}

TEST(BlobSceneClock, FirstStepRunsFromInitsClock) {
    // Two visuals whose clocks differ by a whole uptime draw the same frames
    // when the same time passes after Init.
    Wave chord = Chord();
    std::vector<uint32_t> pictures[2];
    // The second start is 180000000 ms, or 50 hours. A first step counted from 0 would be
    // 180000040 ms there against 40 ms for the first visual, and the pictures would differ.
    const uint32_t starts[2] = {0, 3600u * 1000u * 50u};
    for (int v = 0; v < 2; ++v) {
        g_now = starts[v];
        auto fx = std::make_unique<RayVisual>(Clock);
        ASSERT_EQ(fx->Init(), 0);
        const uint32_t* px = nullptr;
        for (int i = 0; i < 3; ++i) {
            g_now += 40;
            px = fx->Render(0, chord.data());
        }
        pictures[v].assign(px, px + 320 * 240);
        fx->Release();
        EXPECT_EQ(fx->Memory().Count(), 0u);
        EXPECT_EQ(fx->pixels, nullptr);
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST(BlobSceneLog, NoLogFileIsWritten) {
    rivtest::TempDir dir;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // A log opened by its relative name would now land in the temporary directory, where the check
    // below looks for it.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    {
        auto fx = std::make_unique<RayVisual>(Clock);
        ASSERT_EQ(fx->Init(), 0);
        Wave silence;
        fx->Render(0, silence.data());
        fx->Release();
        EXPECT_FALSE(fx->Log().IsOpen());
    }
    // Has to run before the chdir back, as the name is relative. A non-zero result means the file
    // cannot be reached.
    EXPECT_NE(access("RLOG.TXT", F_OK), 0);
    ASSERT_EQ(chdir(old), 0);
}

TEST(BlobSceneLibrary, LoadsThroughTheHostAndRendersWithoutAWave) {
    VisualFX* fx = vistest::Load(RIV_PLUGIN_BlobScene);
    ASSERT_NE(fx, nullptr);
    EXPECT_STREQ(fx->name, "Vortiq");
    EXPECT_NE(fx->Render(0, nullptr), nullptr);
    fx->Release();
    EXPECT_EQ(fx->Render(0, nullptr), nullptr);  // released: nothing to draw into
}

}  // namespace
