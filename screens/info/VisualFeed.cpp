/*
 * Prepares the visual plug-in's input by splitting interleaved stereo frames into a left half and
 * a right half, and filters its pixel order.
 */
#include "screens/info/VisualFeed.h"

#include "engine/mixer/ShownRender.h"

namespace {
constexpr int kWaveHalf = kVisualWaveValues / 2;
static_assert(kWaveHalf <= int(kShownReferenceFrames), "the wave reads published frames");
}  // namespace

void BuildVisualWave(const ShownBlock* masterBlock, int32_t sampleRate, float wave[kVisualWaveValues]) {
    for (int i = 0; i < kWaveHalf; ++i) {
        if (!masterBlock) {
            wave[i] = wave[kWaveHalf + i] = 0.0f;
            continue;
        }
        // Maps the value's index to a frame for this rate; left sits at 2 * f and right just after
        // it.
        const size_t f = size_t(BlockFrameAt(i, sampleRate));
        wave[i] = masterBlock->At(2 * f);
        wave[kWaveHalf + i] = masterBlock->At(2 * f + 1);
    }
}

int VisualSurfaceOrder(int32_t pixelOrder) {
    switch (pixelOrder) {
    case kPixelOrderBgrx:
    case kPixelOrderRgbx: return pixelOrder;
    default: return 0;
    }
}
