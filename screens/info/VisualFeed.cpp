#include "screens/info/VisualFeed.h"

namespace {
constexpr int kWaveHalf = kVisualWaveValues / 2;
}  // namespace

void BuildVisualWave(const float* masterBlock, int32_t sampleRate, float wave[kVisualWaveValues]) {
    for (int i = 0; i < kWaveHalf; ++i) {
        if (!masterBlock) {
            wave[i] = wave[kWaveHalf + i] = 0.0f;
            continue;
        }
        const int f = BlockFrameAt(i, sampleRate);
        wave[i] = masterBlock[2 * f];
        wave[kWaveHalf + i] = masterBlock[2 * f + 1];
    }
}

int VisualSurfaceOrder(int32_t pixelOrder) {
    switch (pixelOrder) {
    case kPixelOrderBgrx:
    case kPixelOrderRgbx: return pixelOrder;
    default: return 0;
    }
}
