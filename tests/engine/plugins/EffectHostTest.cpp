#include "engine/plugins/FxHostPlugin.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/PluginPath.h"
#include "engine/plugins/VstHostPlugin.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Plugin(const char* name) { return std::string(RIV_TEST_PLUGIN_DIR) + "/" + name + ".so"; }

// Reads a test plug-in's own log through a second handle on the same library.
std::string PluginLog(const char* name, const char* fn) {
    void* h = dlopen(Plugin(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) return "<not loaded>";
    auto get = reinterpret_cast<const char* (*)()>(dlsym(h, fn));
    std::string log = get ? get() : "<no log>";
    dlclose(h);
    return log;
}

struct SlotDeleter {
    void operator()(MultiFx* fx) const {
        if (fx) {
            fx->Unload();
            delete fx;
        }
    }
};
using Slot = std::unique_ptr<MultiFx, SlotDeleter>;

}  // namespace

TEST(EffectHost, NullPathCreatesNothing) { EXPECT_EQ(CreateEffectPlugin(nullptr, 44100), nullptr); }

TEST(EffectHost, OrvelFxLoadsInitialisesAndProcesses) {
    Slot fx(CreateEffectPlugin(Plugin("fx_v1").c_str(), 48000));
    ASSERT_TRUE(fx);
    ASSERT_NE(dynamic_cast<FxHostPlugin*>(fx.get()), nullptr);
    EXPECT_STREQ(fx->GetName(), "Half Gain");
    EXPECT_STREQ(fx->GetPath(), Plugin("fx_v1").c_str());
    EXPECT_TRUE(fx->IsStereoIn());
    EXPECT_TRUE(fx->IsStereoOut());
    EXPECT_EQ(fx->m_bEnabled, 1);
    EXPECT_EQ(PluginLog("fx_v1", "TestFxLog"), "reset:48000;init:48000;");
    EXPECT_EQ(fx->GetNumParams(), 1);
    EXPECT_STREQ(fx->GetParamName(0), "Gain");
    EXPECT_STREQ(fx->GetParamLabel(0), "x");
    fx->SetParameter(0, 0.25f);
    EXPECT_FLOAT_EQ(fx->GetParameter(0), 0.25f);

    std::vector<float> block = {1, 2, 3, 4};
    EXPECT_EQ(fx->Process(block.data(), 2, 0), 1);
    EXPECT_EQ(block, (std::vector<float>{0.375f, 0.625f, 0.875f, 1.125f}));
    // Mode 1: the plug-in sees silence and renders its tail; output is reported.
    EXPECT_EQ(fx->Process(block.data(), 2, 1), 1);
    EXPECT_EQ(block, (std::vector<float>(4, 0.125f)));
    // A block longer than the shared scratch buffer is processed in pieces.
    std::vector<float> big(2 * 5000, 4.0f);
    fx->Process(big.data(), 5000, 0);
    EXPECT_FLOAT_EQ(big.back(), 1.125f);
    EXPECT_FLOAT_EQ(big.front(), 1.125f);
}

TEST(EffectHost, OrvelFxWrongVersionOrMissingExportFallsToVstAndFails) {
    EXPECT_EQ(CreateEffectPlugin(Plugin("fx_v2").c_str(), 44100), nullptr);
    EXPECT_EQ(CreateEffectPlugin(Plugin("fx_nodestroy").c_str(), 44100), nullptr);
    FxHostPlugin fx;
    EXPECT_FALSE(fx.Load(Plugin("fx_v2").c_str()));
    EXPECT_STREQ(fx.GetPath(), "") << "a failed load keeps nothing";
    EXPECT_FALSE(fx.Load("/nonexistent/fx.so"));
}

TEST(EffectHost, UnloadDestroysThroughTheLibrary) {
    auto* fx = CreateEffectPlugin(Plugin("fx_v1").c_str(), 44100);
    ASSERT_NE(fx, nullptr);
    void* keep = dlopen(Plugin("fx_v1").c_str(), RTLD_NOW | RTLD_NOLOAD);  // keep the log readable
    ASSERT_NE(keep, nullptr);
    fx->Unload();
    delete fx;
    auto get = reinterpret_cast<const char* (*)()>(dlsym(keep, "TestFxLog"));
    EXPECT_NE(std::string(get()).find("destroy;"), std::string::npos);
    dlclose(keep);
}

TEST(VstEffectHost, LoadAndInitOpcodeSequence) {
    Slot fx(CreateEffectPlugin(Plugin("vst_stereo").c_str(), 44100));
    ASSERT_TRUE(fx);
    ASSERT_NE(dynamic_cast<VstHostPlugin*>(fx.get()), nullptr);
    EXPECT_STREQ(fx->GetName(), "vst_stereo");
    // category; open (the host answers version 7, tempo 125 x 10,000, the Init rate);
    // three enable toggles; get program; set program 0.
    EXPECT_EQ(PluginLog("vst_stereo", "TestVstLog"),
              "35,0,[v7 tempo1250000 rate44100 bpm125],"
              "10(44100),11(1378),12(0),10(44100),11(1378),12(0),10(44100),11(1378),12(1),3,2(0),");
    EXPECT_TRUE(fx->HasEditor());
    fx->Suspend();
    EXPECT_EQ(fx->m_bEnabled, 1) << "suspend keeps the enabled byte";
}

TEST(VstEffectHost, TextsAndParameters) {
    Slot fx(CreateEffectPlugin(Plugin("vst_stereo").c_str(), 44100));
    ASSERT_TRUE(fx);
    EXPECT_STREQ(fx->GetParamName(0), "Mix");
    EXPECT_STREQ(fx->GetParamName(1), "Other") << "the buffer is cleared before each call";
    EXPECT_STREQ(fx->GetParamDisplay(0), "50");
    EXPECT_STREQ(fx->GetParamLabel(0), "%");
    EXPECT_STREQ(fx->GetProgramName(), "Prog");
    EXPECT_EQ(fx->GetNumParams(), 3);
    fx->SetParameter(2, 0.9f);
    EXPECT_FLOAT_EQ(fx->GetParameter(2), 0.9f);
    EXPECT_FLOAT_EQ(fx->GetParameter(7), 0.0f) << "out of range is not passed on";
}

TEST(VstEffectHost, BlockLayoutsTable) {
    // Input block (as the render lays it out), mode -> block on return.
    struct Case {
        const char* plugin;
        int mode;
        std::vector<float> in;
        std::vector<float> out;
    } cases[] = {
        // stereo: split, outputs cleared, interleaved back (dry not kept)
        {"vst_stereo", 0, {2, 4, 6, 8}, {1, 2, 3, 4}},
        // stereo in mode 1: silence in, output replaces the block
        {"vst_stereo", 1, {2, 4, 6, 8}, {0, 0, 0, 0}},
        // mono in mode 0: adds onto the block in place, keeping the dry signal
        {"vst_mono", 0, {2, 4}, {3, 6}},
        {"vst_mono", 1, {2, 4}, {0, 0}},
        // replacing-only mono plug-in behaves the same through the fallback
        {"vst_replacing", 0, {2, 4}, {3, 6}},
        // stereo in, mono out: dry sum plus the output of the left input
        {"vst_2in1out", 0, {2, 4, 6, 8}, {2 + 4 + 1, 6 + 8 + 3}},
        // mono in, stereo out: both outputs from the one input
        {"vst_1in2out", 0, {2, 4}, {1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        Slot fx(CreateEffectPlugin(Plugin(c.plugin).c_str(), 44100));
        ASSERT_TRUE(fx) << c.plugin;
        std::vector<float> block = c.in;
        block.resize(std::max(c.in.size(), c.out.size()));  // the render's blocks hold stereo
        int frames = int(c.out.size()) / (fx->IsStereoOut() ? 2 : 1);
        EXPECT_EQ(fx->Process(block.data(), frames, c.mode), 1);
        block.resize(c.out.size());
        EXPECT_EQ(block, c.out) << c.plugin << " mode " << c.mode;
    }
}

TEST(VstEffectHost, MoreThanTwoChannelsGetTheirOwnBuffers) {
    Slot fx(CreateEffectPlugin(Plugin("vst_quad").c_str(), 44100));
    ASSERT_TRUE(fx);
    EXPECT_FALSE(fx->IsStereoIn());
    std::vector<float> block = {2, 4, 6};
    fx->Process(block.data(), 3, 0);
    // In place on the block: channels 0 and 1 each add half of the (growing) block
    // onto it, x1.5 twice; channels 2 and 3 read silence and write to scratch.
    EXPECT_EQ(block, (std::vector<float>{4.5f, 9, 13.5f}));
}

TEST(VstEffectHost, RefusalsTable) {
    struct Case {
        std::string path;
        const char* why;
    } cases[] = {
        {Plugin("vst_synth"), "an instrument is not an effect"},
        {Plugin("not_vst"), "no VST magic"},
        {Plugin("fx_v2"), "no main entry"},
        {"/nonexistent/x.so", "no file"},
    };
    for (const Case& c : cases) {
        VstHostPlugin host;
        EXPECT_FALSE(host.Load(c.path.c_str())) << c.why;
        EXPECT_EQ(host.GetEffect(), nullptr) << c.why;
        EXPECT_EQ(CreateEffectPlugin(c.path.c_str(), 44100), nullptr) << c.why;
    }
}

TEST(PluginPath, DisplayNamesAndLookup) {
    EXPECT_EQ(PluginDisplayName("C:\\fx\\Echo.Plus.dll"), "Echo.Plus");
    EXPECT_EQ(PluginDisplayName("/usr/lib/vst/Echo.Plus.so"), "Echo.Plus");
    EXPECT_EQ(PluginBaseName("Plugins\\JetSweep.dll"), "JetSweep.dll");

    rivtest::TempDir a, b;
    ASSERT_TRUE(rivtest::WriteFileBytes(b.file("JetSweep.so"), {0}));
    std::vector<std::string> folders = {a.path(), b.path()};
    EXPECT_EQ(ResolvePluginPath("C:\\old\\place\\JetSweep.so", folders), b.file("JetSweep.so"));
    EXPECT_EQ(ResolvePluginPath("jetsweep.so", folders), b.file("JetSweep.so"));
    EXPECT_EQ(ResolvePluginPath("../JetSweep.so", folders), b.file("JetSweep.so")) << "only the base name counts";
    EXPECT_EQ(ResolvePluginPath("..", folders), "");
    EXPECT_EQ(ResolvePluginPath("Missing.so", folders), "");
    EXPECT_EQ(ResolvePluginPath("", folders), "");
}
