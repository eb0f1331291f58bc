// TwinRepeat: two-tap echo without feedback; each tap repeats the input once,
// the second at the square of the first one's level.
#include <cstdint>

#include "plugins/effects/common/FxDsp.h"
#include "plugins/effects/common/FxLine.h"
#include "plugins/effects/common/OrvelFxFrame.h"

namespace {

enum { kDelay1, kDelay2, kWet, kParamCount };

// 1,486 ms is the 131,072-float line in stereo frames at 44,100 Hz.
constexpr FxParamInfo kParams[kParamCount] = {
    {"Delay 1", "ms", 0.1f, 1486.0f},
    {"Delay 2", "ms", 0.2f, 1486.0f},
    {"Wet", "%", 0.5f, 100.0f},
};

constexpr int32_t kLineLength = 131072;
constexpr int32_t kLineMask = kLineLength - 1;

// Processing state of the library, shared by all its objects.
FxLine<kLineLength> g_line;

class TwinEchoEffect final : public OrvelFxFrame {
public:
    TwinEchoEffect() : OrvelFxFrame(kParams, kParamCount, "QRN's Simple Delay") {}

    int Reset(const int*) override {
        g_line.Clear();
        return 0;
    }

    void Process(const float* in, float* out, int frames) override {
        if (frames <= 0) return;
        // A delay of 0 gives -1: the float one ahead, the oldest in the line.
        const int32_t d1 = fxdsp::TruncIndex(double(Param(kDelay1) * float(kLineLength) - 1.0f));
        const int32_t d2 = fxdsp::TruncIndex(double(Param(kDelay2) * float(kLineLength) - 1.0f));
        const float g1 = Param(kWet);
        const float g2 = g1 * g1;
        int32_t w = g_line.write;
        const int64_t count = int64_t(frames) * 2;
        for (int64_t i = 0; i < count; ++i) {
            g_line[w] = in[i];
            out[i] = g1 * g_line[(w - d1) & kLineMask] +
                     g2 * g_line[(w - d2) & kLineMask] + g_line[w];
            w = (w + 1) & kLineMask;
        }
        g_line.write = w;
    }
};

}  // namespace

ORVELFX_LIBRARY(TwinEchoEffect)
