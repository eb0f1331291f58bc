// The wave dots both simple visuals draw, pixel by pixel.
#include <gtest/gtest.h>

#include <vector>

#include "plugins/visuals/common/WaveDots.h"
#include "tests/plugins/visuals/VisualLibrary.h"

namespace {

using visual::DrawWaveDots;
using visual::RightDots;
using vistest::Wave;

// Pins where the wave dots land, by drawing into a blank picture and reading back which pixels
// were lit. Left values fall on odd columns and right values on the even ones after them, and the
// sample value moves a dot up or down from row 118. Separate tests cover the resting row, the
// vertical scale, the choice of sample for each column, and clipping at the picture's edges.
constexpr uint32_t kDot = 0xFFFFFFFFu;

std::vector<uint32_t> Draw(Wave& wave, RightDots right) {
    std::vector<uint32_t> px(size_t(kVisualWidth) * kVisualHeight, 0u);
    DrawWaveDots(px.data(), kVisualWidth, kVisualHeight, wave.data(), right, kDot);
    return px;
}

TEST(WaveDots, SilenceLightsRow118AtEveryColumnButTheEdges) {
    Wave silence;
    for (RightDots right : {RightDots::kFirstHalf, RightDots::kEverySecond}) {
        const std::vector<uint32_t> px = Draw(silence, right);
        for (int y = 0; y < kVisualHeight; ++y)
            for (int x = 0; x < kVisualWidth; ++x) {
                // Column 0 and column 319 stay dark. Both ways of reading the right channel give
                // the same picture here, since all values are equal.
                const bool lit = y == 118 && x >= 1 && x <= 318;
                ASSERT_EQ(vistest::Pixel(px.data(), x, y), lit ? kDot : 0u) << x << "," << y;
            }
    }
}

TEST(WaveDots, FullScaleReaches120RowsAndTheTopOneFallsOutside) {
    const struct {
        const char* name;
        float value;
        int row;  // -1: not drawn
    } cases[] = {
        {"full positive", 32768.0f, 238},
        {"full negative", -32768.0f, -1},  // row -2
        {"half positive", 16384.0f, 178},
        {"half negative", -16384.0f, 58},
        {"near the top", -31000.0f, 4},
    };
    // A value v lands on row 118 + 120 * v / 32768: 16384 adds 60 and gives 178, while -31000
    // gives about 4.5 and is drawn on row 4. Full negative gives -2, above the picture, so no dot
    // may appear at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wave wave;
        for (int i = 0; i < kVisualWaveValues / 2; ++i) wave.left(i) = c.value;
        const std::vector<uint32_t> px = Draw(wave, RightDots::kFirstHalf);
        for (int x = 1; x <= 317; x += 2) {
            for (int y = 0; y < kVisualHeight; ++y) {
                // Any lit pixel must be on the expected row. For the row -1 case no y can match,
                // so a single lit pixel fails.
                if (vistest::Pixel(px.data(), x, y) == kDot) {
                    EXPECT_EQ(y, c.row) << "x " << x;
                }
            }
            if (c.row >= 0) {
                EXPECT_EQ(vistest::Pixel(px.data(), x, c.row), kDot) << "x " << x;
            }
        }
        // The right channel stays silent on the even columns.
        EXPECT_EQ(vistest::Pixel(px.data(), 2, 118), kDot);
    }
}

TEST(WaveDots, ColumnsShowTheirValues) {
    // Each value marks its own index, so the row tells which value a column shows.
    Wave wave;
    for (int i = 0; i < kVisualWaveValues / 2; ++i) {
        // Opposite signs send left dots upwards from row 118 and right dots downwards, so a column
        // that read the wrong channel stands out.
        wave.left(i) = -float(i) * 64.0f;
        wave.right(i) = float(i) * 64.0f;
    }
    auto rowOf = [](const std::vector<uint32_t>& px, int x) {
        for (int y = 0; y < kVisualHeight; ++y)
            if (vistest::Pixel(px.data(), x, y) == kDot) return y;
        // Stands for a dark column, and is far from any row these values can give.
        return -100;
    };
    // The row comes from the library's own DotRow, so this test checks which sample a column
    // takes. The scale itself is pinned by the fixed rows in the test above.
    auto expectedRow = [](float v) { return visual::DotRow(v, kVisualHeight); };
    const std::vector<uint32_t> first = Draw(wave, RightDots::kFirstHalf);
    const std::vector<uint32_t> every = Draw(wave, RightDots::kEverySecond);
    // For x = 9, 0.8 * 9 = 7.2 gives left index 7, and column 10 gives 0.8 * 10 = 8. Reading every
    // second value doubles the latter to 16.
    const struct {
        int x;
        int leftIndex;   // value at odd x: round(0.8 x)
        int rightIndex;  // value at x + 1 for the oscilloscope; twice that for the fire
    } cases[] = {{1, 1, 2}, {3, 2, 3}, {9, 7, 8}, {159, 127, 128}, {317, 254, 254}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(rowOf(first, c.x), expectedRow(wave.left(c.leftIndex)));
        EXPECT_EQ(rowOf(first, c.x + 1), expectedRow(wave.right(c.rightIndex)));
        EXPECT_EQ(rowOf(every, c.x + 1), expectedRow(wave.right(2 * c.rightIndex)));
    }
}

TEST(WaveDots, NothingIsWrittenOutsideThePicture) {
    // A picture with a guard of rows around it: no value writes into the guards.
    const int guard = 4 * kVisualWidth;
    // Four spare rows lie on each side of the picture. An unclipped full negative value would land
    // on row -2, inside the upper guard, and be caught.
    std::vector<uint32_t> px(size_t(kVisualWidth) * kVisualHeight + 2 * guard, 0u);
    Wave wave;
    for (int i = 0; i < kVisualWaveValues; ++i) wave.values[size_t(i)] = (i % 2 ? 1.0f : -1.0f) * 32768.0f;
    DrawWaveDots(px.data() + guard, kVisualWidth, kVisualHeight, wave.data(), RightDots::kEverySecond, kDot);
    for (int i = 0; i < guard; ++i) {
        ASSERT_EQ(px[size_t(i)], 0u);
        // Counts back from the end of the buffer, covering the lower guard.
        ASSERT_EQ(px[px.size() - 1 - size_t(i)], 0u);
    }
}

}  // namespace
