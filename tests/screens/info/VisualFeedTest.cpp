/*
 * Checks which frames of an output block the visuals, meters and scopes pick, and that these lie
 * within the part of the block published for display. BlockFrameAt maps a display element to a
 * frame by the ratio of the output rate to 44100, and BuildVisualWave uses such frames to fill a
 * wave with left values first, then right ones. The last test covers the pixel orders a visual may
 * ask for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/mixer/ShownRender.h"
#include "screens/info/VisualFeed.h"
#include "screens/mix/MixerControls.h"
#include "screens/mix/MixerMeters.h"
#include "screens/panels/SongPosPanel.h"
#include "tests/engine/mixer/MixerTestUtil.h"

namespace {
// lastFrame is trunc(511 * rate / 44100) held to 2047: at 48000 that is 556.19, so 556. At 192000
// the ratio is about 4.354; element 470 gives 2046 and element 471 would give 2050, so 471 is the
// first one held at the end.
struct RateCase {
    const char* name;
    int32_t rate;
    int lastFrame;       // frame of element 511
    int firstAtEnd;      // first i taking frame 2,047, or -1 when none
};

class WaveRates : public testing::TestWithParam<RateCase> {};

TEST_P(WaveRates, ElementsSpanTheBlockAtTheOutputRate) {
    const RateCase& c = GetParam();
    EXPECT_EQ(BlockFrameAt(0, c.rate), 0);
    EXPECT_EQ(BlockFrameAt(511, c.rate), c.lastFrame);
    int firstAtEnd = -1;
    for (int i = 0; i < 512; ++i)
        if (BlockFrameAt(i, c.rate) == kMasterBlockFrames - 1) {
            firstAtEnd = i;
            break;
        }
    EXPECT_EQ(firstAtEnd, c.firstAtEnd);
}

INSTANTIATE_TEST_SUITE_P(Rates, WaveRates,
                         testing::Values(RateCase{"Rate44100", 44100, 511, -1}, RateCase{"Rate48000", 48000, 556, -1},
                                         RateCase{"Rate96000", 96000, 1112, -1},
                                         RateCase{"Rate192000", 192000, 2047, 471}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaveRates, At48kHzAboutOneFrameInTwelveIsSkipped) {
    int skipped = 0;
    // Each step adds the frames it jumps over. The sum telescopes to last frame - first frame -
    // 511 steps, here 556 - 0 - 511 = 45, about one in twelve of 556.
    for (int i = 1; i < 512; ++i) skipped += BlockFrameAt(i, 48000) - BlockFrameAt(i - 1, 48000) - 1;
    EXPECT_EQ(skipped, 556 - 511);
}

// The render publishes the first ShownFrames of each block: every frame a
// display or meter picks lies within them.
TEST(WaveRates, TheDisplaysReadOnlyTheShownFrames) {
    // The low rates repeat frames and the high ones run into the block's end, so both sides of the
    // mapping are covered.
    for (const int32_t rate : {8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 384000}) {
        const int shown = int(ShownFrames(rate));
        const int track = int(ShownFrames(rate, kShownTrackReferenceFrames));
        // The wave holds two channels one after the other, so half its size less one is the last
        // element of a channel.
        EXPECT_LT(BlockFrameAt(kVisualWaveValues / 2 - 1, rate), shown) << rate << " Hz: the visual's wave";
        // The meters read no frame past the block.
        auto meterFrame = [&](int points) { return std::min(int(MeterFrame(uint32_t(points - 1), rate)), kBlockFrames - 1); };
        EXPECT_LT(meterFrame(kVirtualMeterPoints), shown) << rate << " Hz: the mixer's virtual channels";
        EXPECT_LT(meterFrame(kStripMeterPoints), track) << rate << " Hz: the mixer's track channels";
        // Each scope width d is tried with its last column, d - 1. ASSERT ends the test at the
        // first width that fails, which keeps one fault from printing a message for every width.
        for (int d = 1; d <= SongPosGeometry::kWidth; ++d)
            ASSERT_LT(ScopeFrame(d - 1, d, rate), track) << rate << " Hz: the song position scopes, width " << d;
    }
}

TEST(VisualWave, LeftThenRightValuesOfTheChosenFrames) {
    // Interleaved stereo: the left value is the frame number and the right one its negative, so a
    // wave value tells both the frame and the side it came from.
    std::vector<float> block(2 * kMasterBlockFrames);
    for (int f = 0; f < kMasterBlockFrames; ++f) {
        block[2 * f] = float(f);
        block[2 * f + 1] = -float(f);
    }
    float wave[kVisualWaveValues];
    const auto shown = mixtest::ShownOf(block);
    BuildVisualWave(shown.get(), 96000, wave);
    EXPECT_EQ(wave[0], 0.0f);
    EXPECT_EQ(wave[1], 2.0f);  // trunc(96000 / 44100) = 2
    EXPECT_EQ(wave[511], 1112.0f);
    EXPECT_EQ(wave[512 + 511], -1112.0f);
    BuildVisualWave(shown.get(), 192000, wave);
    // Element 511 would be frame 2224 at this rate and is held to the block's last frame.
    EXPECT_EQ(wave[511], 2047.0f);
}

TEST(VisualWave, NoBlockGivesSilence) {
    float wave[kVisualWaveValues];
    // Filled with a value other than 0 first, so a call that leaves the wave untouched fails the
    // test.
    for (float& v : wave) v = 7.0f;
    BuildVisualWave(nullptr, 44100, wave);
    for (float v : wave) EXPECT_EQ(v, 0.0f);
}

TEST(VisualOrder, TheHeadersOrderPassesUnknownOnesShowNothing) {
    EXPECT_EQ(VisualSurfaceOrder(kPixelOrderBgrx), kPixelOrderBgrx);
    EXPECT_EQ(VisualSurfaceOrder(kPixelOrderRgbx), kPixelOrderRgbx);
    // 0 is the answer for an order that is not supported, so callers can test it as "show
    // nothing".
    EXPECT_EQ(VisualSurfaceOrder(0), 0);
    EXPECT_EQ(VisualSurfaceOrder(3), 0);
}
}  // namespace
