// Real Linux VST 2 plug-ins from Debian's packages, fetched by scripts/testdata.
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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
