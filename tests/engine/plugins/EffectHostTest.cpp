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
              "10(44100),11(2048),12(0),10(44100),11(2048),12(0),10(44100),11(2048),12(1),3,2(0),");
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
        // a mono plug-in whose accumulating routine overwrites (as real ones do)
        // is run replacing, so the dry signal stays
        {"vst_mono_overwrites", 0, {2, 4}, {3, 6}},
        // one without the replacing flag adds through its accumulating routine
        {"vst_mono_accumulating", 0, {2, 4}, {3, 6}},
        {"vst_mono_accumulating", 1, {2, 4}, {0, 0}},
        // two inputs and 98 outputs: a mono output, its first channel added to the dry sum
        {"vst_many_outputs", 0, {2, 4, 6, 8}, {2 + 4 + 1, 6 + 8 + 3}},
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
    // Mono: the first output (half the block) is added onto the block once;
    // channels 2 and 3 read silence and write to scratch.
    EXPECT_EQ(block, (std::vector<float>{3, 6, 9}));
}

TEST(VstEffectHost, DeclaredBlockIsNeverExceededAndHostRequestsAreAnswered) {
    // The test plug-in ends the process when handed more than it was told.
    struct Case {
        const char* plugin;
        int32_t frames;
    } cases[] = {{"vst_mono", 5000}, {"vst_stereo", 2049}, {"vst_many_outputs", 4100}};
    for (const Case& c : cases) {
        Slot fx(CreateEffectPlugin(Plugin(c.plugin).c_str(), 48000));
        ASSERT_TRUE(fx) << c.plugin;
        EXPECT_EQ(PluginLog(c.plugin, "TestVstHostAnswers"), "rate48000 block2048") << c.plugin;
        std::vector<float> block(size_t(c.frames) * 2, 1.0f);
        fx->Process(block.data(), c.frames, 0);
        void* h = dlopen(Plugin(c.plugin).c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(h, nullptr);
        auto most = reinterpret_cast<int (*)()>(dlsym(h, "TestVstMostFrames"));
        EXPECT_EQ(most(), 2048) << c.plugin;
        dlclose(h);
        // Every frame was processed, the last piece included.
        const size_t last = fx->IsStereoOut() ? block.size() - 1 : size_t(c.frames) - 1;
        EXPECT_NE(block[last], 1.0f) << c.plugin;
    }
    SetVstHostSampleRate(44100);  // what the other cases' plug-ins see at effOpen
}

TEST(VstEffectHost, LoadFailuresSayWhy) {
    struct Case {
        std::string path;
        const char* says;
    } cases[] = {
        // the loader's own text names the library it could not find
        {Plugin("vst_missing_dependency"), "libriv_test_dependency.so: cannot open shared object file"},
        {"/nonexistent/x.so", "cannot load library: /nonexistent/x.so"},
        {Plugin("vst_synth"), "the plug-in is an instrument"},
        {Plugin("fx_v2"), "effect interface version 2, 1 expected"},
        {Plugin("vst_too_many_inputs"), "declares 5000 inputs"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(CreateEffectPlugin(c.path.c_str(), 44100, &error), nullptr) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
    }
}

TEST(VstEffectHost, RefusalsTable) {
    struct Case {
        std::string path;
        const char* why;
    } cases[] = {
        {Plugin("vst_synth"), "an instrument is not an effect"},
        {Plugin("not_vst"), "no VST magic"},
        {Plugin("fx_v2"), "no main entry"},
        {Plugin("vst_too_many_inputs"), "more channels than are hosted"},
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
