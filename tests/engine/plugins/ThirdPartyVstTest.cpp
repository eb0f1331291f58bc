// Real Linux VST 2 plug-ins from Debian's packages, fetched by scripts/testdata.
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "engine/plugins/VstHostPlugin.h"
#include "engine/plugins/VstSynthPlugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Plug-ins built without frame pointers cut the fast unwinder's stacks short, and
// the leak checker could then not tell their leaks (suppressed) from ours.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

std::string TestDataFile(const std::string& rel) {
    const char* root = std::getenv("RIV_TESTDATA_DIR");
    if (!root || !*root) return {};
    std::string p = std::string(root) + "/" + rel;
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? p : std::string();
}

bool AllFinite(const float* v, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

double Energy(const float* v, size_t n) {
    double e = 0;
    for (size_t i = 0; i < n; ++i) e += double(v[i]) * v[i];
    return e;
}

// Repeatable white noise at about a quarter of full scale.
std::vector<float> Noise(size_t n, uint32_t seed) {
    std::vector<float> v(n);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = (float(seed >> 8) / float(1u << 24) - 0.5f) * 0.5f;
    }
    return v;
}

}  // namespace

TEST(ThirdPartyVst, EffectsLoadIntoASlotAndProcess) {
    const char* effects[] = {"usr/lib/vst/ZynEcho.so", "usr/lib/vst/MaFreeverb-vst.so", "usr/lib/vst/3BandEQ-vst.so"};
    int tried = 0;
    for (const char* rel : effects) {
        std::string path = TestDataFile(rel);
        if (path.empty()) continue;
        ++tried;
        MultiFx* fx = CreateEffectPlugin(path.c_str(), 44100);
        ASSERT_NE(fx, nullptr) << path;
        EXPECT_GT(std::string(fx->GetName()).size(), 0u);
        int params = fx->GetNumParams();
        EXPECT_GE(params, 1) << path;
        for (int i = 0; i < params && i < 4; ++i) {
            std::string name = fx->GetParamName(i);
            EXPECT_LT(name.size(), 256u);
            fx->GetParamDisplay(i);
        }
        std::vector<float> block(2 * 1024);
        for (size_t i = 0; i < block.size(); ++i) block[i] = std::sin(float(i) * 0.01f) * 0.5f;
        for (int k = 0; k < 8; ++k) {
            fx->Process(block.data(), 1024, k % 2);
            ASSERT_TRUE(AllFinite(block.data(), block.size())) << path;
        }
        fx->Unload();
        delete fx;
    }
    if (tried == 0) GTEST_SKIP() << "no third-party VST effects in RIV_TESTDATA_DIR";
}

TEST(ThirdPartyVst, InstrumentsLoadAsSongSynthsAndRender) {
    const char* synths[] = {"usr/lib/vst/ZynAddSubFX.so", "usr/lib/vst/Kars-vst.so"};
    int tried = 0;
    for (const char* rel : synths) {
        std::string path = TestDataFile(rel);
        if (path.empty()) continue;
        ++tried;
        std::unique_ptr<Synth> s(CreateSynthPlugin(path.c_str(), 44100));
        ASSERT_TRUE(s) << path;
        EXPECT_GT(std::string(s->GetName()).size(), 0u);
        EXPECT_GE(s->GetNumParams(), 0);
        // Refused as an effect.
        EXPECT_EQ(CreateEffectPlugin(path.c_str(), 44100), nullptr) << path;
        s->GetMidiSink()->NoteOn(60, 0, 100, 0);
        double energy = 0;
        for (int k = 0; k < 40; ++k) {
            std::fill(std::begin(s->m_afOutput), std::end(s->m_afOutput), 0.0f);
            s->Render(s->m_afOutput, 1024, 0);
            ASSERT_TRUE(AllFinite(s->m_afOutput, Synth::kOutputValues)) << path;
            for (float v : s->m_afOutput) energy += double(v) * v;
        }
        s->GetMidiSink()->NoteOff(60, 0, 0);
        s->Render(s->m_afOutput, 1024, 0);
        EXPECT_GT(energy, 0.0) << path << " sounds when played";
    }
    if (tried == 0) GTEST_SKIP() << "no third-party VST instruments in RIV_TESTDATA_DIR";
}

// Plug-ins that broke the host: one that aborts unless its blocks are a multiple
// of 8, a mono one that overwrites its output (the dry signal must stay), and
// an instrument with 98 outputs. Each processes noise, or plays a note.
TEST(ThirdPartyVst, PluginsThatBrokeTheHostRunCleanly) {
    enum class Dry { Replaced, Kept, NotAnEffect };
    struct Case {
        const char* rel;
        int inputs, outputs;
        Dry dry;
    } cases[] = {
        {"usr/lib/vst/ZynDistortion.so", 2, 2, Dry::Replaced},
        {"usr/lib/vst/ZynDynamicFilter.so", 2, 2, Dry::Replaced},
        {"usr/lib/vst/ZamEQ2-vst.so", 1, 1, Dry::Kept},
        {"usr/lib/vst/lsp-plugins/multisampler-x48-do.so", 2, 98, Dry::NotAnEffect},
    };
    int tried = 0;
    constexpr int32_t kFrames = 1024;
    for (const Case& c : cases) {
        std::string path = TestDataFile(c.rel);
        if (path.empty()) continue;
        ++tried;
        SCOPED_TRACE(c.rel);
        // Kept mapped after the host lets go, so the leak checker can name the
        // plug-in as the owner of what it leaks.
        dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (c.dry == Dry::NotAnEffect) {
            std::string error;
            std::unique_ptr<Synth> s(CreateSynthPlugin(path.c_str(), 44100, &error));
            ASSERT_TRUE(s) << error;
            auto* vst = dynamic_cast<VstSynthPlugin*>(s.get());
            ASSERT_NE(vst, nullptr);
            EXPECT_EQ(vst->GetEffect()->numInputs, c.inputs);
            EXPECT_EQ(vst->GetEffect()->numOutputs, c.outputs);
            EXPECT_FALSE(s->IsStereoOut());
            s->GetMidiSink()->NoteOn(60, 0, 100, 0);
            for (int k = 0; k < 8; ++k) {
                std::fill(std::begin(s->m_afOutput), std::end(s->m_afOutput), 0.0f);
                s->Render(s->m_afOutput, kFrames, 0);
                ASSERT_TRUE(AllFinite(s->m_afOutput, Synth::kOutputValues));
            }
            s->GetMidiSink()->NoteOff(60, 0, 0);
            s->Render(s->m_afOutput, kFrames, 0);
            continue;
        }
        std::string error;
        MultiFx* fx = CreateEffectPlugin(path.c_str(), 44100, &error);
        ASSERT_NE(fx, nullptr) << error;
        auto* vst = dynamic_cast<VstHostPlugin*>(fx);
        ASSERT_NE(vst, nullptr);
        EXPECT_EQ(vst->GetEffect()->numInputs, c.inputs);
        EXPECT_EQ(vst->GetEffect()->numOutputs, c.outputs);
        // The block holds stereo frames whatever the layout; a mono one uses the first half.
        const size_t values = size_t(kFrames) * (c.inputs == 2 ? 2 : 1);
        double dryEnergy = 0, outEnergy = 0, diffFromTwice = 0;
        for (int k = 0; k < 16; ++k) {
            std::vector<float> dry = Noise(values, uint32_t(k + 1));
            std::vector<float> block = dry;
            block.resize(size_t(kFrames) * 2);
            fx->Process(block.data(), kFrames, 0);
            ASSERT_TRUE(AllFinite(block.data(), block.size()));
            if (k < 4) continue;  // past the filters' start
            const size_t outValues = size_t(kFrames) * (fx->IsStereoOut() ? 2 : 1);
            dryEnergy += Energy(dry.data(), values);
            outEnergy += Energy(block.data(), outValues);
            for (size_t i = 0; i < values; ++i) diffFromTwice += std::fabs(double(block[i]) - 2.0 * dry[i]);
        }
        EXPECT_GT(outEnergy, 0.0);
        if (c.dry == Dry::Kept) {
            // A flat equaliser passes its input: dry plus output is twice the input.
            EXPECT_NEAR(outEnergy / dryEnergy, 4.0, 0.2);
            EXPECT_LT(diffFromTwice / (12.0 * double(values)), 0.01);
        }
        fx->Process(nullptr, kFrames, 0);
        fx->Unload();
        delete fx;
    }
    if (tried == 0) GTEST_SKIP() << "no third-party VST plug-ins in RIV_TESTDATA_DIR";
    EXPECT_EQ(tried, int(std::size(cases))) << "some of the plug-ins are missing from RIV_TESTDATA_DIR";
}
