// Repeater: feedback delay. A comb filter over a loop of up to 22,050 floats
// (250 ms of stereo at 44,100 Hz) whose output is the new line value.
#include <cstdint>

#include "plugins/effects/common/FxDsp.h"
#include "plugins/effects/common/FxLine.h"
#include "plugins/effects/common/OrvelFxFrame.h"

namespace {

enum { kDelay, kWet, kParamCount };

constexpr FxParamInfo kParams[kParamCount] = {
    {"Delay", "ms", 1.0f, 250.0f},
    {"Wet", "%", 0.75f, 100.0f},
};

constexpr int32_t kLineLength = 22050;

// Processing state of the library, shared by all its objects.
FxLine<kLineLength> g_line;

class FeedbackDelayEffect final : public OrvelFxFrame {
public:
    FeedbackDelayEffect() : OrvelFxFrame(kParams, kParamCount, "QRN's Simple Delay") {}

    int Reset(const int*) override {
        g_line.Clear();
        return 0;
    }

    void Process(const float* in, float* out, int frames) override {
        if (frames <= 0) return;
        // The loop runs over indexes 0..last; whatever Delay holds, it stays
        // inside the line and is at least one float long.
        int32_t last = fxdsp::TruncIndex(double(Param(kDelay) * float(kLineLength) - 1.0f));
        if (last > kLineLength - 1) last = kLineLength - 1;
        if (last < 0) last = 0;
        const float wet = Param(kWet);
        int32_t w = g_line.write;
        const int64_t count = int64_t(frames) * 2;
        for (int64_t i = 0; i < count; ++i) {
            const float x = fxdsp::FlushDenormal(g_line[w]);
            g_line[w] = x * wet + in[i];
            out[i] = g_line[w];
            if (++w > last) w = 0;
        }
        g_line.write = w;
    }
};

}  // namespace

ORVELFX_LIBRARY(FeedbackDelayEffect)
