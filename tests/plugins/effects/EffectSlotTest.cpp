// Each effect library in an effect-slot object of the engine's own hosts, fed
// the way the render feeds a slot: interleaved stereo on the +-1.0 scale, in
// place, in blocks of 1,024 frames, then a tail from silence.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/plugins/MultiFx.h"

namespace {

struct SlotDeleter {
    void operator()(MultiFx* fx) const {
        fx->Unload();
        delete fx;
    }
};
using Slot = std::unique_ptr<MultiFx, SlotDeleter>;

// Renders `frames` frames with an impulse of 0.5 on the left at frame 0; blocks
// after `sendFrames` go in mode 1 (nothing sent). Returns the interleaved output.
std::vector<float> Render(MultiFx* fx, size_t frames, size_t sendFrames) {
    std::vector<float> out(frames * 2, 0.0f);
    std::vector<float> block(2048);
    for (size_t done = 0; done < frames;) {
        const size_t n = std::min<size_t>(1024, frames - done);
        const int32_t mode = done < sendFrames ? 0 : 1;
        std::fill(block.begin(), block.end(), 0.0f);
        if (done == 0) block[0] = 0.5f;
        EXPECT_NE(fx->Process(block.data(), int32_t(n), mode), 0);
        std::copy(block.begin(), block.begin() + long(2 * n), out.begin() + long(2 * done));
        done += n;
    }
    return out;
}

struct Case {
    const char* path;
    const char* name;
    int32_t params;
    size_t echoFloat;  // where the first echo of the impulse lies in the interleaved output
    float echo;
};

TEST(EffectSlot, EachLibraryLoadsIntoASlotAndRenders) {
    const Case cases[] = {
        // Defaults: flanger comb and chorus copy near 2 x D floats late (sweep near 0).
        {RIV_PLUGIN_JetSweep, "QRN's Simple Flanger", 5, 0, 0.0f},
        {RIV_PLUGIN_Ensemble, "QRN's Simple Chorus", 5, 0, 0.0f},
        {RIV_PLUGIN_TwinRepeat, "QRN's Simple Delay", 3, 13106, 0.25f},
        {RIV_PLUGIN_Repeater, "QRN's Simple Delay", 2, 22050, 0.375f},
        // VST, found after the own interface refused it: tap 2 (left) at 250 ms.
        {RIV_PLUGIN_EchoBank, "EchoBank", 13, 2 * 11025, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Slot fx(CreateEffectPlugin(c.path, 44100));
        ASSERT_NE(fx, nullptr);
        EXPECT_STREQ(fx->GetName(), c.name);
        EXPECT_EQ(fx->GetNumParams(), c.params);
        EXPECT_TRUE(fx->IsStereoIn());
        EXPECT_TRUE(fx->IsStereoOut());
        for (int32_t i = 0; i < c.params; ++i) EXPECT_STRNE(fx->GetParamName(i), "");

        // Sends for the first block only; the tail comes from mode 1 blocks.
        const std::vector<float> out = Render(fx.get(), 24 * 1024, 1024);
        if (c.echo != 0.0f) {
            ASSERT_LT(c.echoFloat, out.size());
            EXPECT_FLOAT_EQ(out[c.echoFloat], c.echo);
            for (size_t i = 1; i < c.echoFloat; ++i) ASSERT_EQ(out[i], 0.0f) << i;
        } else {
            size_t first = 0;
            for (size_t i = 1; i < out.size() && !first; ++i)
                if (out[i] != 0.0f) first = i;
            EXPECT_GT(first, 300u);
            EXPECT_LT(first, 720u);
        }
        EXPECT_EQ(out[0], c.path == std::string(RIV_PLUGIN_EchoBank) ? 0.0f : 0.5f);
    }
}

}  // namespace
