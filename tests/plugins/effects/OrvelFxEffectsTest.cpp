// The four OrvelFX effect libraries, loaded by path as the effect host loads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "plugins/effects/common/FxDsp.h"
#include "tests/plugins/effects/PluginLoader.h"

using fxtest::Impulses;
using fxtest::OrvelFxLibrary;
using fxtest::RunFx;

namespace {

// One expected parameter of a library. A row's place in the params list is the index the host
// passes to GetParam and its companions, so the order of the rows is part of what is tested.
struct ParamRow {
    const char* name;
    const char* unit;
    float defaultValue;
    // A null pointer means the text is not compared; both TwinRepeat delays use this.
    const char* defaultDisplay;
};

// Everything a parameterised test needs for one library. The library field names the test case,
// while effectName is the text the effect itself must report.
struct LibraryRow {
    const char* library;
    const char* path;
    const char* effectName;
    std::vector<ParamRow> params;
};

const std::vector<LibraryRow>& Libraries() {
    // A function-local static is built on the first call, so the rows are ready whenever the suite
    // instantiation asks for them.
    static const std::vector<LibraryRow> rows = {
        {"JetSweep", RIV_PLUGIN_JetSweep, "QRN's Simple Flanger",
         {{"LFO Type", "shp", 1.0f, "Triangle"},
          {"LFO Freq.", "hz", 0.02f, "0.200000"},
          {"LFO Depth", "%", 0.8f, "80.000000"},
          {"Feedback", "%", 0.5f, "50.000000"},
          {"Delay", "ms", 0.5f, "2.000000"}}},
        {"Ensemble", RIV_PLUGIN_Ensemble, "QRN's Simple Chorus",
         {{"LFO Type", "shp", 1.0f, "Triangle"},
          {"LFO Freq.", "hz", 0.02f, "0.200000"},
          {"LFO Depth", "%", 0.5f, "50.000000"},
          {"Wet", "%", 1.0f, "100.000000"},
          {"Delay", "ms", 1.0f, "4.000000"}}},
        {"TwinRepeat", RIV_PLUGIN_TwinRepeat, "QRN's Simple Delay",
         {{"Delay 1", "ms", 0.1f, nullptr},
          {"Delay 2", "ms", 0.2f, nullptr},
          {"Wet", "%", 0.5f, "50.000000"}}},
        {"Repeater", RIV_PLUGIN_Repeater, "QRN's Simple Delay",
         {{"Delay", "ms", 1.0f, "250.000000"},
          {"Wet", "%", 0.75f, "75.000000"}}},
    };
    return rows;
}

class OrvelFxLibraries : public ::testing::TestWithParam<LibraryRow> {};

// Googletest wants unique suffixes of letters, digits and underscores. The effect names fail on
// both counts: they hold spaces and quotes, and two libraries report the same one.
std::string RowName(const ::testing::TestParamInfo<LibraryRow>& info) { return info.param.library; }

// The table of operations, called by slot number as a host compiled from the
// interface's numbering would.
template <class Fn>
Fn Slot(OrvelFxEffect* e, int slot) {
    // With the common C++ object layout, the first word of a polymorphic object points to its
    // table of virtual functions, so reading that word gives the slots in declaration order.
    void** table = *reinterpret_cast<void***>(e);
    // The entry is a plain function pointer here, so callers must pass the object explicitly as
    // the first argument.
    return reinterpret_cast<Fn>(table[slot]);
}

TEST_P(OrvelFxLibraries, ExportsOnlyTheInterfaceAndVersionOne) {
    const LibraryRow& row = GetParam();
    OrvelFxLibrary lib(row.path);
    ASSERT_TRUE(lib.ok()) << lib.error();
    EXPECT_EQ(lib.version(), 1);
    const std::set<std::string> symbols = fxtest::ExportedSymbols(row.path);
    // An empty set means that nm gave no answer, not that the library exports nothing, so the
    // comparison is skipped.
    if (!symbols.empty()) {
        EXPECT_EQ(symbols, (std::set<std::string>{"GetOrvelFXVersion", "CreateOrvelFX", "DestroyOrvelFX"}));
    }
}

TEST_P(OrvelFxLibraries, InitSetsTheTableDefaultsAndTexts) {
    const LibraryRow& row = GetParam();
    OrvelFxLibrary lib(row.path);
    ASSERT_TRUE(lib.ok()) << lib.error();
    // Takes a raw object instead of calling make(), which also calls Reset: the defaults must be
    // there after Init alone.
    OrvelFxEffect* e = lib.create();
    ASSERT_NE(e, nullptr);
    const int rate = 44100;
    EXPECT_EQ(e->Init(&rate), 0);
    EXPECT_STREQ(e->GetName(), row.effectName);
    ASSERT_EQ(e->GetParamCount(), int(row.params.size()));
    for (size_t i = 0; i < row.params.size(); ++i) {
        const ParamRow& p = row.params[i];
        SCOPED_TRACE(p.name);
        EXPECT_STREQ(e->GetParamName(int(i)), p.name);
        EXPECT_STREQ(e->GetParamUnit(int(i)), p.unit);
        EXPECT_EQ(e->GetParam(int(i)), p.defaultValue);
        if (p.defaultDisplay) {
            EXPECT_STREQ(e->GetParamDisplay(int(i)), p.defaultDisplay);
        }
    }
    lib.destroy(e);
}

TEST_P(OrvelFxLibraries, TableOfOperationsFollowsTheSlotNumbers) {
    const LibraryRow& row = GetParam();
    OrvelFxLibrary lib(row.path);
    ASSERT_TRUE(lib.ok()) << lib.error();
    OrvelFxEffect* e = lib.create();
    ASSERT_NE(e, nullptr);
    const int rate = 44100;
    EXPECT_EQ(Slot<int (*)(OrvelFxEffect*, const int*)>(e, 0)(e, &rate), 0);  // Init
    Slot<void (*)(OrvelFxEffect*)>(e, 1)(e);                                   // Reserved
    EXPECT_EQ(Slot<int (*)(OrvelFxEffect*, const int*)>(e, 2)(e, &rate), 0);  // Reset
    // The output starts at 1.0, so its equality with the silent input proves that slot 3 wrote all
    // 8 floats of the 4 frames.
    std::vector<float> in(8, 0.0f), out(8, 1.0f);
    Slot<void (*)(OrvelFxEffect*, const float*, float*, int)>(e, 3)(e, in.data(), out.data(), 4);
    EXPECT_EQ(out, in);
    EXPECT_EQ(Slot<int (*)(OrvelFxEffect*)>(e, 4)(e), int(row.params.size()));
    // The setter in slot 6 runs before the getter in slot 5. 0.25 is no library's default for
    // parameter 0, so reading it back shows that both slots reach the same value.
    Slot<void (*)(OrvelFxEffect*, int, float)>(e, 6)(e, 0, 0.25f);
    EXPECT_EQ(Slot<float (*)(OrvelFxEffect*, int)>(e, 5)(e, 0), 0.25f);
    EXPECT_STREQ(Slot<const char* (*)(OrvelFxEffect*, int)>(e, 7)(e, 0), row.params[0].name);
    EXPECT_NE(Slot<const char* (*)(OrvelFxEffect*, int)>(e, 8)(e, 0), nullptr);
    EXPECT_STREQ(Slot<const char* (*)(OrvelFxEffect*, int)>(e, 9)(e, 0), row.params[0].unit);
    EXPECT_STREQ(Slot<const char* (*)(OrvelFxEffect*)>(e, 10)(e), row.effectName);
    lib.destroy(e);
}

TEST_P(OrvelFxLibraries, IndexesOutsideTheTableAreIgnored) {
    const LibraryRow& row = GetParam();
    OrvelFxLibrary lib(row.path);
    ASSERT_TRUE(lib.ok()) << lib.error();
    // Declared after lib and so destroyed before it. The object's deleter and its functions live
    // in the library, which must still be loaded when the object goes.
    auto e = lib.make();
    const int count = e->GetParamCount();
    // The values just outside both ends, one further out and a huge one. 1 << 30 times 4 bytes is
    // 2^32, which would wrap to offset 0 if an index were scaled in 32 bits.
    for (int bad : {-1, count, count + 100, 1 << 30}) {
        SCOPED_TRACE(bad);
        e->SetParam(bad, 7.0f);
        EXPECT_EQ(e->GetParam(bad), 0.0f);
        EXPECT_STREQ(e->GetParamName(bad), "");
        EXPECT_STREQ(e->GetParamUnit(bad), "");
        EXPECT_STREQ(e->GetParamDisplay(bad), "");
    }
    // The writes of 7.0 must not have landed in a neighbouring parameter either.
    for (int i = 0; i < count; ++i) EXPECT_EQ(e->GetParam(i), row.params[size_t(i)].defaultValue);
}

TEST_P(OrvelFxLibraries, NoFramesReadOrWriteNothing) {
    const LibraryRow& row = GetParam();
    OrvelFxLibrary lib(row.path);
    ASSERT_TRUE(lib.ok()) << lib.error();
    auto e = lib.make();
    // Input and output hold different values, so a stray copy of even one float would show.
    std::vector<float> in(16, 1.0f), out(16, 3.0f);
    e->Process(in.data(), out.data(), 0);
    e->Process(in.data(), out.data(), -4);
    EXPECT_EQ(out, std::vector<float>(16, 3.0f));
    // Nothing entered the line either: silence stays silent.
    const std::vector<float> silence(200000, 0.0f);
    // 200,000 floats are more than one pass through the longest line, 131,072 floats, so a stored
    // 1.0 would come out somewhere.
    EXPECT_EQ(RunFx(e.get(), silence), silence);
}

TEST_P(OrvelFxLibraries, TimingIgnoresTheHostRate) {
    const LibraryRow& row = GetParam();
    OrvelFxLibrary lib(row.path);
    ASSERT_TRUE(lib.ok()) << lib.error();
    // 60,000 floats leave room for the default echoes of every library, including Repeater's
    // second at 44,100. A delay scaled by the host rate would move them.
    const std::vector<float> in = Impulses(60000, {{0, 1.0f}, {7, -0.5f}});
    auto a = lib.make(44100);
    const std::vector<float> at44 = RunFx(a.get(), in);
    // Made only after a has run. Repeater's objects share one line, so preparing b earlier would
    // mix the two runs; now it clears what a left behind.
    auto b = lib.make(96000);
    EXPECT_EQ(RunFx(b.get(), in), at44);
}

INSTANTIATE_TEST_SUITE_P(All, OrvelFxLibraries, ::testing::ValuesIn(Libraries()), RowName);

// Positions (float indexes) and values of the non-zero outputs.
std::vector<std::pair<size_t, float>> NonZero(const std::vector<float>& v) {
    // The test is exact: negative zero counts as silence, while a NaN counts as a hit.
    std::vector<std::pair<size_t, float>> r;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] != 0.0f) r.push_back({i, v[i]});
    return r;
}

using Hits = std::vector<std::pair<size_t, float>>;

// ---------------------------------------------------------------- TwinRepeat

TEST(TwinRepeat, DefaultImpulseRepeatsTwice) {
    OrvelFxLibrary lib(RIV_PLUGIN_TwinRepeat);
    ASSERT_TRUE(lib.ok()) << lib.error();
    auto e = lib.make();
    // Delay 1 = trunc(0.1 x 131,072 - 1) = 13,106 floats, Delay 2 = 26,213; Wet 0.5.
    EXPECT_EQ(NonZero(RunFx(e.get(), Impulses(140000, {{0, 1.0f}}))),
              (Hits{{0, 1.0f}, {13106, 0.5f}, {26213, 0.25f}}));
}

TEST(TwinRepeat, WetAndDelayCases) {
    OrvelFxLibrary lib(RIV_PLUGIN_TwinRepeat);
    ASSERT_TRUE(lib.ok()) << lib.error();
    struct Case {
        float delay1, delay2, wet;
        Hits expected;
    } cases[] = {
        {0.1f, 0.2f, 0.0f, {{0, 1.0f}}},                                 // dry only
        {0.1f, 0.2f, 1.0f, {{0, 1.0f}, {13106, 1.0f}, {26213, 1.0f}}},  // both taps full
        {0.25f, 0.25f, 0.5f, {{0, 1.0f}, {32767, 0.75f}}},              // equal taps sum
        {1.0f, 0.5f, 0.5f, {{0, 1.0f}, {65535, 0.25f}, {131071, 0.5f}}},
        // A delay of 0 reads one float ahead of the write index: the oldest float.
        {0.0f, 0.5f, 0.5f, {{0, 1.0f}, {65535, 0.25f}, {131071, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.delay1 << " " << c.delay2 << " " << c.wet);
        auto e = lib.make();
        e->SetParam(0, c.delay1);
        e->SetParam(1, c.delay2);
        e->SetParam(2, c.wet);
        // One full line of 131,072 floats, so the longest delay lands on the very last float,
        // 131,071.
        EXPECT_EQ(NonZero(RunFx(e.get(), Impulses(131072, {{0, 1.0f}}))), c.expected);
    }
}

// ---------------------------------------------------------------- Repeater

TEST(Repeater, DefaultImpulseDecaysByWetEveryLoop) {
    OrvelFxLibrary lib(RIV_PLUGIN_Repeater);
    ASSERT_TRUE(lib.ok()) << lib.error();
    auto e = lib.make();
    // The fifth repeat falls on float 110,250. The 2 extra floats complete its frame, since RunFx
    // handles whole frames only.
    const std::vector<float> out = RunFx(e.get(), Impulses(22050 * 5 + 2, {{0, 1.0f}}));
    Hits expected;
    float v = 1.0f;
    // Powers of 0.75 this small in number are exact in a float (the last is 243 / 1024), so the
    // values can be compared without a tolerance.
    for (size_t k = 0; k <= 5; ++k, v *= 0.75f) expected.push_back({k * 22050, v});
    EXPECT_EQ(NonZero(out), expected);
}

std::vector<float> Noise(size_t n, unsigned seed);

TEST(Repeater, DelayZeroFeedsTheLastFloatBack) {
    OrvelFxLibrary lib(RIV_PLUGIN_Repeater);
    ASSERT_TRUE(lib.ok()) << lib.error();
    const std::vector<float> in = Noise(50000, 7);
    auto d = lib.make();
    // Delay 0 leaves a loop of one float. The line is interleaved, so each right float takes
    // feedback from the left float of its own frame, and each left float from the right one before
    // it.
    d->SetParam(0, 0.0f);
    d->SetParam(1, 0.5f);
    const std::vector<float> out = RunFx(d.get(), in);
    EXPECT_EQ(out[0], in[0]);
    for (size_t i = 1; i < in.size(); ++i) ASSERT_EQ(out[i], 0.5f * out[i - 1] + in[i]) << i;
}

TEST(Repeater, LoopEndStaysInsideTheLineWhateverDelayHolds) {
    OrvelFxLibrary lib(RIV_PLUGIN_Repeater);
    ASSERT_TRUE(lib.ok()) << lib.error();
    // Values above 1 must act like the default 1.0: a loop of 22,050 floats, with repeats at 0.75
    // and 0.75 x 0.75 = 0.5625.
    for (float delay : {2.0f, 1.0e6f, 1.0e30f, INFINITY}) {
        SCOPED_TRACE(delay);
        auto e = lib.make();
        e->SetParam(0, delay);
        EXPECT_EQ(NonZero(RunFx(e.get(), Impulses(44102, {{0, 1.0f}}))),
                  (Hits{{0, 1.0f}, {22050, 0.75f}, {44100, 0.5625f}}));
    }
    // Negative and NaN delays must act like 0: a loop of one float, which halves the impulse at
    // every float.
    for (float delay : {-3.0f, NAN}) {
        auto e = lib.make();
        e->SetParam(0, delay);
        e->SetParam(1, 0.5f);
        EXPECT_EQ(NonZero(RunFx(e.get(), Impulses(4, {{0, 1.0f}}))), (Hits{{0, 1.0f}, {1, 0.5f}, {2, 0.25f}, {3, 0.125f}}));
    }
}

TEST(Repeater, LoweredDelayReturnsToTheStartAtTheNextFloat) {
    OrvelFxLibrary lib(RIV_PLUGIN_Repeater);
    ASSERT_TRUE(lib.ok()) << lib.error();
    auto e = lib.make();
    RunFx(e.get(), std::vector<float>(10000, 0.0f));  // write index now 10,000
    e->SetParam(0, 0.1f);                           // loop 0..2,204
    // The first float still goes to index 10,000; the second starts the short loop.
    const std::vector<float> out = RunFx(e.get(), Impulses(6000, {{0, 1.0f}, {1, 2.0f}}));
    // The first impulse lies at index 10,000, outside the short loop, and is not heard again. The
    // second sits at index 0 and returns every 2,205 floats: 2.0, 1.5, 1.125.
    EXPECT_EQ(NonZero(out), (Hits{{0, 1.0f}, {1, 2.0f}, {1 + 2205, 1.5f}, {1 + 2 * 2205, 1.125f}}));
}

TEST(Repeater, ObjectsOfOneLibraryShareTheLine) {
    OrvelFxLibrary lib(RIV_PLUGIN_Repeater);
    ASSERT_TRUE(lib.ok()) << lib.error();
    auto a = lib.make();
    auto b = lib.create();
    ASSERT_NE(b, nullptr);
    const int rate = 44100;
    b->Init(&rate);  // clears the shared line too
    // Two floats move the shared write index from 0 to 2. The impulse at index 0 is therefore
    // 22,050 - 2 = 22,048 floats away for b, and returns at the default Wet of 0.75.
    RunFx(a.get(), Impulses(2, {{0, 1.0f}}));
    // b continues at index 2 of the same line and meets a's impulse one loop later.
    EXPECT_EQ(NonZero(RunFx(b, std::vector<float>(22050, 0.0f))), (Hits{{22048, 0.75f}}));
    // Resetting either object clears it for both.
    RunFx(a.get(), Impulses(2, {{0, 1.0f}}));
    b->Reset(&rate);
    EXPECT_EQ(NonZero(RunFx(a.get(), std::vector<float>(50000, 0.0f))), Hits{});
    // b is a raw pointer, so it must go back through the library's own function while lib is still
    // open.
    lib.destroy(b);
}

// ---------------------------------------------------------------- JetSweep

std::vector<float> Noise(size_t n, unsigned seed) {
    // A fixed seed gives the same input on each run, so a failing index can be reproduced.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-20000.0f, 20000.0f);
    std::vector<float> v(n);
    for (float& x : v) x = dist(rng);
    return v;
}

// Feedback 0 (flanger) or Wet 0 (the others) passes the input through exactly,
// over more than one pass through every line.
TEST(OrvelFxIdentity, NoFeedbackOrWetPassesTheInputThrough) {
    // param is the index of Feedback or Wet, which differs between the libraries.
    struct Case {
        const char* path;
        int param;
    } cases[] = {
        {RIV_PLUGIN_JetSweep, 3}, {RIV_PLUGIN_Ensemble, 3}, {RIV_PLUGIN_TwinRepeat, 2}, {RIV_PLUGIN_Repeater, 1},
    };
    // More than two passes through the longest line, so old content is read back many times and
    // must add exactly nothing.
    const std::vector<float> in = Noise(300000, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        OrvelFxLibrary lib(c.path);
        ASSERT_TRUE(lib.ok()) << lib.error();
        auto e = lib.make();
        e->SetParam(c.param, 0.0f);
        EXPECT_EQ(RunFx(e.get(), in), in);
    }
}

// With the LFO held (rate 0) the flanger is a comb filter whose delay is
// ceil(B) floats, B = 2 x (Delay x 352.8 + 1): out[i] = in[i] + fb x out[i - ceil(B)].
TEST(JetSweep, HeldLfoIsACombAcrossEveryWrapOfTheLine) {
    OrvelFxLibrary lib(RIV_PLUGIN_JetSweep);
    ASSERT_TRUE(lib.ok()) << lib.error();
    // Worked from the formula: Delay 0.5 gives B = 2 x 177.4 = 354.8, so 355; Delay 0 gives 2;
    // Delay 1 gives 2 x 353.8 = 707.6, so 708.
    struct Case {
        float delay;
        size_t combDelay;
    } cases[] = {{0.5f, 355}, {0.0f, 2}, {1.0f, 708}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        auto e = lib.make();
        // A fresh LFO holds at phase 0, where the triangle is 0, so the default LFO Depth of 0.8
        // does not shift the delay.
        e->SetParam(1, 0.0f);  // LFO Freq. 0
        e->SetParam(3, 0.5f);
        e->SetParam(4, c.delay);
        // Sparse impulses over three passes through the 65,536-float line.
        std::vector<float> in(3 * 65536 + 1000, 0.0f);
        // The odd step alternates between left and right, and meets the line at different places
        // on each pass.
        for (size_t i = 0; i < in.size(); i += 4999) in[i] = 1000.0f;
        const std::vector<float> out = RunFx(e.get(), in);
        for (size_t i = 0; i < in.size(); ++i) {
            // With a comb of 2 floats, 1000 is halved at every frame and drops below the normal
            // float range after 136 halvings. The expected value needs the same flush, or the
            // exact comparison would fail on these tiny tails.
            const float fed = i >= c.combDelay ? fxdsp::FlushDenormal(out[i - c.combDelay]) : 0.0f;
            const float expected = fed * 0.5f + in[i];
            ASSERT_EQ(out[i], expected) << "float " << i;
        }
    }
}

// Where the echo of an impulse comes back with feedback 1 tells the read index,
// and so the LFO value: the echo trails by about B - lfo x A floats. Delay 1 and
// LFO Depth 1 give A = D = 353.8 and B = 707.6; a slow LFO (rate 0.002, a period
// of 4,410,000 floats) barely moves while the echo is on its way.
TEST(JetSweep, LfoShapesTheEchoDelay) {
    OrvelFxLibrary lib(RIV_PLUGIN_JetSweep);
    ASSERT_TRUE(lib.ok()) << lib.error();
    // The same single-precision product as the LFO's step, inverted: about 4,410,000 floats.
    const double period = 1.0 / double(0.002f * 0.000113378686f);
    struct Case {
        float type;
        double phase;  // fraction of the period where the impulse enters
        double lfo;
    } cases[] = {
        {1.0f, 0.0, 0.0}, {1.0f, 0.125, 1.0}, {1.0f, 0.5, 0.0}, {1.0f, 0.875, -1.0},
        {0.0f, 0.0, 0.0}, {0.0f, 0.125, std::sqrt(0.5)}, {0.0f, 0.25, 1.0}, {0.0f, 0.75, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " phase " << c.phase);
        auto e = lib.make();
        e->SetParam(0, c.type);
        e->SetParam(1, 0.002f);
        e->SetParam(2, 1.0f);
        e->SetParam(3, 1.0f);
        e->SetParam(4, 1.0f);
        // Clearing the lowest bit keeps the lead-in a whole number of frames, so the impulse that
        // follows enters on the left channel.
        const size_t start = size_t(std::llround(c.phase * period)) & ~size_t(1);
        // Silence moves the LFO to the wanted phase and leaves the line empty. Phase 0.125 takes
        // 551,250 floats; the large block only saves calls.
        RunFx(e.get(), std::vector<float>(start, 0.0f), 65536);
        // Long enough for the longest trail, 707.6 + 353.8 = 1,061.4 floats at an LFO value of -1.
        const std::vector<float> out = RunFx(e.get(), Impulses(1200, {{0, 1.0f}}));
        size_t echo = 0;
        for (size_t i = 1; i < out.size() && !echo; ++i)
            if (out[i] != 0.0f) echo = i;
        // In 1,200 floats the triangle moves by at most 8 x 1,200 / 4,410,000 = 0.0022, less than
        // one float of delay. The tolerance covers that and the rounding to a whole float. If no
        // echo was found, echo is 0 and this fails.
        EXPECT_NEAR(double(echo), 707.6 - c.lfo * 353.8, 1.5);
        EXPECT_EQ(out[echo], 1.0f);
    }
}

TEST(JetSweep, FrequencyZeroAndNonNumbersKeepTheLineFinite) {
    OrvelFxLibrary lib(RIV_PLUGIN_JetSweep);
    ASSERT_TRUE(lib.ok()) << lib.error();
    for (float bad : {NAN, INFINITY, -INFINITY, 1.0e30f}) {
        // LFO Freq., LFO Depth and Delay, which set the read position. Feedback is left out, since
        // it multiplies the samples themselves.
        for (int param : {1, 2, 4}) {
            SCOPED_TRACE(::testing::Message() << "param " << param << " = " << bad);
            auto e = lib.make();
            e->SetParam(param, bad);
            // More than two passes through the 65,536-float line, so a bad value stored in it
            // would be read again.
            const std::vector<float> out = RunFx(e.get(), Noise(140000, 3));
            for (float x : out) ASSERT_TRUE(std::isfinite(x));
        }
    }
}

// ---------------------------------------------------------------- Ensemble

// With the LFO held the chorus adds one wet copy B floats late (708 at Delay 1):
// exactly once for every impulse, also where the read position wraps from the
// start of the line to its end.
TEST(Ensemble, HeldLfoEchoesEachImpulseOnceAcrossEveryWrap) {
    OrvelFxLibrary lib(RIV_PLUGIN_Ensemble);
    ASSERT_TRUE(lib.ok()) << lib.error();
    auto e = lib.make();
    e->SetParam(1, 0.0f);
    e->SetParam(3, 0.5f);
    std::vector<float> in(4 * 65536, 0.0f);
    // The step of 977 is longer than the 708-float delay, so each copy arrives before the next
    // impulse and the two never add up.
    for (size_t i = 0; i < in.size(); i += 977) in[i] = 1.0f;
    const std::vector<float> out = RunFx(e.get(), in);
    for (size_t i = 0; i < in.size(); ++i) {
        // The copy is taken from the input, not the output as in the flanger: the chorus has no
        // feedback, so a second echo would fail here.
        const float expected = (i >= 708 ? in[i - 708] * 0.5f : 0.0f) + in[i];
        ASSERT_EQ(out[i], expected) << "float " << i;
    }
}

TEST(Ensemble, DefaultSweepEchoesOnceNearTheCentre) {
    OrvelFxLibrary lib(RIV_PLUGIN_Ensemble);
    ASSERT_TRUE(lib.ok()) << lib.error();
    auto e = lib.make();
    // Right after a reset the triangle is near 0: the copy trails by about B = 707.6.
    const Hits hits = NonZero(RunFx(e.get(), Impulses(2000, {{0, 1.0f}})));
    // One dry float and one copy. A moving read position that met the impulse twice, or stepped
    // over it, would change this count.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0], (std::pair<size_t, float>{0, 1.0f}));
    // At the default rate a period is 441,000 floats, so the triangle reaches only about 8 x 708 /
    // 441,000 = 0.013 before the copy arrives, a shift of a few floats at most.
    EXPECT_NEAR(double(hits[1].first), 707.6, 3.0);
    EXPECT_EQ(hits[1].second, 1.0f);
}

}  // namespace
