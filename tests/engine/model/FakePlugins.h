/*
 * Lets model tests create and destroy plug-ins without loading any, and shows whether each one was
 * freed exactly once. FakePluginTest routes the plug-in links to FakeHosts, which records living
 * fakes in two sets that must be empty at the end of a test. The Counting classes derive from the
 * real base classes instead and tally destruction under the default links. The test macros are
 * used without an include, so gtest has to be included before this header.
 */
#pragma once
// Stand-ins for the plug-in hosts: the model only ever sees Synth and MultiFx
// pointers, so the fakes are small records passed through those pointer types.
#include <set>
#include <string>

#include "engine/model/PluginLinks.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"

namespace modeltest {

// Unrelated to Synth and MultiFx, so a pointer to one may only be passed around and cast back;
// calling or deleting through the plug-in type would be undefined.
struct FakePlugin {
    std::string path;
};

struct FakeHosts {
    // A static local of an inline function is one object for the whole program, so the test files
    // share the set.
    static std::set<FakePlugin*>& LiveSynths() {
        static std::set<FakePlugin*> live;
        return live;
    }
    static std::set<FakePlugin*>& LiveEffects() {
        static std::set<FakePlugin*> live;
        return live;
    }
    static Synth* MakeSynth(const char* path) {
        FakePlugin* p = new FakePlugin{path};
        LiveSynths().insert(p);
        return reinterpret_cast<Synth*>(p);
    }
    static MultiFx* MakeEffect(const char* path) {
        FakePlugin* p = new FakePlugin{path};
        LiveEffects().insert(p);
        return reinterpret_cast<MultiFx*>(p);
    }
    static FakePlugin* Of(Synth* s) { return reinterpret_cast<FakePlugin*>(s); }
    static Synth* Create(const char* path, int) {
        // A path containing "missing" stands for a plug-in that fails to load.
        if (std::string(path).find("missing") != std::string::npos) return nullptr;
        return MakeSynth(path);
    }
    static void DestroySynth(Synth* s) {
        FakePlugin* p = reinterpret_cast<FakePlugin*>(s);
        // On failure this returns before the delete, so destroying a synth twice is reported
        // without freeing it twice.
        ASSERT_EQ(LiveSynths().erase(p), 1u) << "synth destroyed twice or unknown";
        delete p;
    }
    static void DestroyEffect(MultiFx* fx) {
        FakePlugin* p = reinterpret_cast<FakePlugin*>(fx);
        ASSERT_EQ(LiveEffects().erase(p), 1u) << "effect destroyed twice or unknown";
        delete p;
    }
};

// Installs the fakes for one test and checks nothing leaked.
class FakePluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        PluginLinks links;
        links.createSynth = &FakeHosts::Create;
        links.destroySynth = &FakeHosts::DestroySynth;
        links.destroyEffect = &FakeHosts::DestroyEffect;
        SetPluginLinks(links);
    }
    void TearDown() override {
        EXPECT_TRUE(FakeHosts::LiveSynths().empty()) << "synths leaked";
        EXPECT_TRUE(FakeHosts::LiveEffects().empty()) << "effects leaked";
        // Leftovers are freed after being reported, so one leaking test does not make the next one
        // fail.
        for (FakePlugin* p : FakeHosts::LiveSynths()) delete p;
        for (FakePlugin* p : FakeHosts::LiveEffects()) delete p;
        FakeHosts::LiveSynths().clear();
        FakeHosts::LiveEffects().clear();
        // Later tests without this fixture rely on the default links.
        SetPluginLinks(GetDefaultPluginLinks());
    }
};

// Objects of the engine's own plug-in base classes that count their ends, for the
// default links (delete; Unload then delete).
struct Counts {
    static int& SynthsGone() {
        static int n = 0;
        return n;
    }
    static int& EffectsUnloaded() {
        static int n = 0;
        return n;
    }
    static int& EffectsGone() {
        static int n = 0;
        return n;
    }
    // The counters last for the whole process, so a test resets them before it counts.
    static void Reset() { SynthsGone() = EffectsUnloaded() = EffectsGone() = 0; }
};

class CountingSynth : public Synth {
public:
    ~CountingSynth() override { ++Counts::SynthsGone(); }
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
};

class CountingEffect : public MultiFx {
public:
    ~CountingEffect() override { ++Counts::EffectsGone(); }
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    // Counted apart from destruction because the default links unload an effect before deleting
    // it.
    int32_t Unload() override {
        ++Counts::EffectsUnloaded();
        return 0;
    }
    const char* GetPath() override { return "fx.so"; }
};

}  // namespace modeltest
