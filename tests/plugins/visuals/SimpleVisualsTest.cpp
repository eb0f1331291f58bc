// Flames and DemoVisual loaded as the tracker loads them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/plugins/MultiFx.h"
#include "plugins/visuals/Flames/FireBlend.h"
#include "tests/plugins/visuals/VisualLibrary.h"

namespace {

using vistest::Pixel;
using vistest::Wave;

// The cases fit a weighting in which D counts for half and A, B, C and E together for the other
// half: 0x8080 in D alone gives 0x4040, and 0x40 in the other four gives 0x20. A alone weighs an
// eighth, 0x100 / 8 = 0x20, so what is divided out of byte 1 carries into byte 0. The weights add
// up to one, which is why full yellow stays as it is.
TEST(FireBlend, KnownValues) {
    const struct {
        const char* name;
        uint32_t a, b, c, d, e, expected;
    } cases[] = {
        {"all yellow stays", 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
        {"byte-1 quarter falls into byte 0", 0x100, 0, 0, 0, 0, 0x20},
        {"black stays", 0, 0, 0, 0, 0, 0},
        {"D alone halves", 0, 0, 0, 0x8080, 0, 0x4040},
        {"the third byte is dropped", 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0},
        {"byte 0 alone", 0x40, 0x40, 0x40, 0, 0x40, 0x20},
    };
    for (const auto& c : cases) EXPECT_EQ(visual::FireBlend(c.a, c.b, c.c, c.d, c.e), c.expected) << c.name;
}

// A test that stores its visual in fx leaves the release to TearDown, which also runs when a
// failed ASSERT has left the test body early. Visuals held in a local variable are released by the
// test itself.
class SimpleVisual : public ::testing::Test {
protected:
    void TearDown() override {
        if (fx) fx->Release();
    }
    VisualFX* fx = nullptr;
};

TEST_F(SimpleVisual, HeadersAfterInit) {
    const struct {
        const char* path;
        int32_t order;
    } cases[] = {{RIV_PLUGIN_Flames, kPixelOrderRgbx}, {RIV_PLUGIN_DemoVisual, kPixelOrderBgrx}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        VisualFX* v = vistest::Load(c.path);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->reserved, 256);
        EXPECT_EQ(v->width, 320);
        EXPECT_EQ(v->height, 240);
        EXPECT_EQ(v->name, nullptr);
        EXPECT_EQ(v->author, nullptr);
        EXPECT_EQ(v->pixelOrder, c.order);
        ASSERT_NE(v->pixels, nullptr);
        v->Release();
        EXPECT_EQ(v->pixels, nullptr);
    }
}

TEST_F(SimpleVisual, ScopeShowsOnlyThisFramesWave) {
    fx = vistest::Load(RIV_PLUGIN_DemoVisual);
    ASSERT_NE(fx, nullptr);
    Wave loud;
    // A value of 0 lies on row 118 and positive values lie lower, 60 rows for 16384: 118 + 60 =
    // 178, the row checked below.
    for (float& v : loud.values) v = 16384.0f;
    const uint32_t* px = fx->Render(0, loud.data());
    ASSERT_EQ(px, fx->pixels);
    EXPECT_EQ(Pixel(px, 1, 178), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(px, 2, 178), 0xFFFFFFFFu);

    Wave silence;
    px = fx->Render(0, silence.data());
    int lit = 0;
    for (int y = 0; y < kVisualHeight; ++y)
        for (int x = 0; x < kVisualWidth; ++x)
            if (Pixel(px, x, y) != 0) {
                ++lit;
                EXPECT_EQ(y, 118);
            }
    // One dot in each of 318 columns, all on row 118. The count also shows that the loud line of
    // the frame before was wiped.
    EXPECT_EQ(lit, 318);
}

// Inputs that reach every edge: silence, full scale both ways, a loud sine, noise.
std::vector<Wave> EdgeInputs() {
    // The first wave is left as constructed, which is the silent input.
    std::vector<Wave> inputs(5);
    for (int i = 0; i < kVisualWaveValues; ++i) {
        inputs[1].values[size_t(i)] = 32768.0f;
        inputs[2].values[size_t(i)] = -32768.0f;
        inputs[3].values[size_t(i)] = 32767.0f * float(std::sin(i * 0.05));
        // Repeatable noise over the whole 16-bit range: the remainder is 0..65535, less 32768. The
        // first values are -32768, -24849 and -16930.
        inputs[4].values[size_t(i)] = float(int((i * 7919u) % 65536u) - 32768);
    }
    return inputs;
}

TEST_F(SimpleVisual, FireKeepsItsBorderBlackAfterEveryFrame) {
    fx = vistest::Load(RIV_PLUGIN_Flames);
    ASSERT_NE(fx, nullptr);
    const std::vector<Wave> inputs = EdgeInputs();
    // Eight rounds of the five inputs. Changing the wave each frame blends the heat of one input
    // into the picture of the next.
    for (int frame = 0; frame < 40; ++frame) {
        Wave wave = inputs[size_t(frame) % inputs.size()];
        const uint32_t* px = fx->Render(0, wave.data());
        ASSERT_NE(px, nullptr);
        for (int x = 0; x < kVisualWidth; ++x)
            for (int y : {0, 238, 239}) ASSERT_EQ(Pixel(px, x, y), 0u) << "frame " << frame << " at " << x << "," << y;
        for (int y = 0; y < kVisualHeight; ++y)
            for (int x : {0, 319}) ASSERT_EQ(Pixel(px, x, y), 0u) << "frame " << frame << " at " << x << "," << y;
        // Nothing but the two colour bytes is ever set.
        for (size_t i = 0; i < size_t(kVisualWidth) * kVisualHeight; ++i) ASSERT_EQ(px[i] & 0xFFFF0000u, 0u);
    }
}

TEST_F(SimpleVisual, FireGlowsAroundTheWaveAndKeepsItsTrails) {
    fx = vistest::Load(RIV_PLUGIN_Flames);
    ASSERT_NE(fx, nullptr);
    Wave silence;
    const uint32_t* px = fx->Render(0, silence.data());
    // The dots of the middle line are blended in the same frame: lit, but
    // dimmer than full yellow.
    const uint32_t dot = Pixel(px, 100, 118);
    EXPECT_NE(dot, 0u);
    EXPECT_LT(dot & 0xFFu, 0xFFu);
    // Silence keeps a thin glow around the middle line and nothing far from it.
    for (int i = 0; i < 100; ++i) px = fx->Render(0, silence.data());
    // After 101 silent frames the glow still covers two rows on either side of row 118, but has
    // not crept as far as row 110 or 125.
    for (int y = 116; y <= 120; ++y) EXPECT_NE(Pixel(px, 100, y), 0u) << y;
    for (int y : {60, 110, 125, 200}) EXPECT_EQ(Pixel(px, 100, y), 0u) << y;

    // A wave in the lower half heats it; the trail stays once the wave has moved to the top.
    auto lowerHalfHeat = [](const uint32_t* p) {
        // Counting starts at row 122, below the glow that silence keeps on rows 116..120, and
        // leaves out the black border.
        uint64_t heat = 0;
        for (int y = 122; y < 238; ++y)
            for (int x = 1; x < 319; ++x) heat += Pixel(p, x, y) & 0xFFu;
        return heat;
    };
    Wave low, high;
    for (float& v : low.values) v = 16384.0f;
    // On the scale of 60 rows for 16384, -30000 lies about 110 rows above row 118, at row 8, which
    // the last check reads.
    for (float& v : high.values) v = -30000.0f;
    for (int i = 0; i < 20; ++i) px = fx->Render(0, low.data());
    const uint64_t lit = lowerHalfHeat(px);
    EXPECT_GT(lit, 0u);
    for (int i = 0; i < 30; ++i) px = fx->Render(0, high.data());
    EXPECT_GT(lowerHalfHeat(px), lit / 4);
    EXPECT_NE(Pixel(px, 100, 8), 0u);
}

TEST_F(SimpleVisual, FireChecksumAfterTwoHundredFramesOfSine) {
    // Produced with: render_visual Flames --frames 200 --input sine
    constexpr uint32_t kGolden = 0x7a6fd413u;
    fx = vistest::Load(RIV_PLUGIN_Flames);
    ASSERT_NE(fx, nullptr);
    visual::VisualFeed feed;
    ASSERT_TRUE(feed.Open("sine", nullptr));
    Wave wave;
    const uint32_t* px = nullptr;
    for (int i = 0; i < 200; ++i) {
        feed.Next(wave.data());
        px = fx->Render(0, wave.data());
    }
    // Each frame is blended from the one before, so even a small change in the blend, the drawing
    // or the sine feed adds up over 200 frames and alters the checksum. After an intended change
    // the value has to be produced again with the command above.
    EXPECT_EQ(visual::PictureChecksum(px, kVisualWidth, kVisualHeight), kGolden);
}

// The run folder holds effects and visuals side by side: each loader takes
// only its own kind.
TEST_F(SimpleVisual, EffectAndVisualLibrariesAreToldApart) {
    fx = vistest::Load(RIV_PLUGIN_DemoVisual);
    ASSERT_NE(fx, nullptr);
    VisualFX* current = fx;
    // A result of 1 means refused. The pointer passed in must then keep its old visual, which
    // TearDown still has to release.
    EXPECT_EQ(LoadVisualFxInto(RIV_PLUGIN_JetSweep, &fx), 1);
    EXPECT_EQ(fx, current);  // the visual shown stays
    for (const char* visual : {RIV_PLUGIN_Flames, RIV_PLUGIN_DemoVisual, RIV_PLUGIN_BlobScene})
        EXPECT_EQ(CreateEffectPlugin(visual, 44100), nullptr) << visual;
}

// Values that are no numbers (or beyond any row) draw nothing and break nothing.
TEST_F(SimpleVisual, WavesOfNoNumbersDrawNothing) {
    Wave odd;
    // 1e30 is finite, so a test for NaN and infinity alone would let it through, and converting it
    // to int is undefined in C++. The range has to be checked while the value is still a float.
    const float values[] = {std::nanf(""), INFINITY, -INFINITY, 1e30f, -1e30f};
    for (int i = 0; i < kVisualWaveValues; ++i) odd.values[size_t(i)] = values[size_t(i) % 5];
    fx = vistest::Load(RIV_PLUGIN_DemoVisual);
    ASSERT_NE(fx, nullptr);
    const uint32_t* px = fx->Render(0, odd.data());
    // Not even the middle line appears: such values are skipped here, not drawn as silence.
    for (size_t i = 0; i < size_t(kVisualWidth) * kVisualHeight; ++i) ASSERT_EQ(px[i], 0u) << i;
    for (const char* path : {RIV_PLUGIN_Flames, RIV_PLUGIN_BlobScene}) {
        VisualFX* v = vistest::Load(path);
        ASSERT_NE(v, nullptr) << path;
        for (int frame = 0; frame < 3; ++frame) ASSERT_NE(v->Render(0, odd.data()), nullptr) << path;
        v->Release();
    }
}

}  // namespace
