#include "screens/info/VisualFeed.h"

namespace {
constexpr float kInverseReferenceRate = 1.0f / 44100.0f;
constexpr int kWaveHalf = kVisualWaveValues / 2;
}  // namespace

int WaveFrameAt(int i, int32_t sampleRate) {
    const float f = float(i) * float(sampleRate) * kInverseReferenceRate;
    const int frame = int(f);
    if (frame < 0) return 0;
    return frame < kMasterBlockFrames ? frame : kMasterBlockFrames - 1;
}

void BuildVisualWave(const float* masterBlock, int32_t sampleRate, float wave[kVisualWaveValues]) {
    for (int i = 0; i < kWaveHalf; ++i) {
        if (!masterBlock) {
            wave[i] = wave[kWaveHalf + i] = 0.0f;
            continue;
        }
        const int f = WaveFrameAt(i, sampleRate);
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
