// Ensemble: chorus. The wet-scaled input goes into one line; a swept tap of it
// is added to the dry input.
#include <cstdint>

#include "plugins/effects/common/FxLine.h"
#include "plugins/effects/common/OrvelFxFrame.h"
#include "plugins/effects/common/SweepLfo.h"

namespace {

enum { kLfoType, kLfoFreq, kLfoDepth, kWet, kDelay, kParamCount };

constexpr FxParamInfo kParams[kParamCount] = {
    {"LFO Type", "shp", 1.0f, kFxShapeDisplay},
    {"LFO Freq.", "hz", 0.02f, 10.0f},
    {"LFO Depth", "%", 0.5f, 100.0f},
    {"Wet", "%", 1.0f, 100.0f},
    {"Delay", "ms", 1.0f, 4.0f},
};

constexpr int32_t kLineMask = 65535;

// Processing state of the library, shared by all its objects.
FxLine<kLineMask + 1> g_line;
SweepLfo g_lfo;

class ChorusEffect final : public OrvelFxFrame {
public:
    ChorusEffect() : OrvelFxFrame(kParams, kParamCount, "QRN's Simple Chorus") {}

    int Reset(const int*) override {
        g_line.Clear();
        g_lfo.Reset();
        return 0;
    }

    void Process(const float* in, float* out, int frames) override {
        if (frames <= 0) return;
        const SweepGeometry sweep = SweepGeometry::From(Param(kDelay), Param(kLfoDepth));
        g_lfo.Begin(Param(kLfoFreq), Param(kLfoType));
        const float wet = Param(kWet);
        int32_t w = g_line.write;
        const int64_t count = int64_t(frames) * 2;
        for (int64_t i = 0; i < count; ++i) {
            const float dry = in[i];
            g_line[w] = wet * dry;
            const int32_t r = sweep.ReadIndex(w, g_lfo.Value(), kLineMask);
            out[i] = g_line[r] + dry;
            g_lfo.Advance();
            w = (w + 1) & kLineMask;
        }
        g_line.write = w;
    }
};

}  // namespace

ORVELFX_LIBRARY(ChorusEffect)
