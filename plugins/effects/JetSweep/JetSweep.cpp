// JetSweep: flanger. A swept delay of 1 to 353.8 floats with feedback, on one
// line that the left and right floats share alternately.
#include <cstdint>

#include "plugins/effects/common/FxLine.h"
#include "plugins/effects/common/OrvelFxFrame.h"
#include "plugins/effects/common/SweepLfo.h"

namespace {

enum { kLfoType, kLfoFreq, kLfoDepth, kFeedback, kDelay, kParamCount };

constexpr FxParamInfo kParams[kParamCount] = {
    {"LFO Type", "shp", 1.0f, kFxShapeDisplay},
    {"LFO Freq.", "hz", 0.02f, 10.0f},
    {"LFO Depth", "%", 0.8f, 100.0f},
    {"Feedback", "%", 0.5f, 100.0f},
    {"Delay", "ms", 0.5f, 4.0f},
};

constexpr int32_t kLineMask = 65535;

// Processing state of the library, shared by all its objects.
FxLine<kLineMask + 1> g_line;
SweepLfo g_lfo;

class FlangerEffect final : public OrvelFxFrame {
public:
    FlangerEffect() : OrvelFxFrame(kParams, kParamCount, "QRN's Simple Flanger") {}

    int Reset(const int*) override {
        g_line.Clear();
        g_lfo.Reset();
        return 0;
    }

    void Process(const float* in, float* out, int frames) override {
        if (frames <= 0) return;
        const SweepGeometry sweep = SweepGeometry::From(Param(kDelay), Param(kLfoDepth));
        g_lfo.Begin(Param(kLfoFreq), Param(kLfoType));
        int32_t w = g_line.write;
        const int64_t count = int64_t(frames) * 2;
        for (int64_t i = 0; i < count; ++i) {
            const int32_t r = sweep.ReadIndex(w, g_lfo.Value(), kLineMask);
            const float x = fxdsp::FlushDenormal(g_line[r]);
            g_line[w] = x * Param(kFeedback) + in[i];
            out[i] = g_line[w];
            g_lfo.Advance();
            w = (w + 1) & kLineMask;
        }
        g_line.write = w;
    }
};

}  // namespace

ORVELFX_LIBRARY(FlangerEffect)
