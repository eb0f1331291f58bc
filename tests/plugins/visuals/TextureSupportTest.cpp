// The ray tracer's textures, noise tables, memory tracker and log.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "plugins/visuals/BlobScene/Texture.h"
#include "support/TestSupport.h"

namespace {

using namespace rt;

// Pins the ray tracer's support code to fixed numbers: two random sequences, the noise tables
// built from them, textures evaluated at chosen points, and the text the memory tracker leaves in
// its log. The texture tests share a fixture that builds the tables through a tracker and a log,
// then pass those tables to EvaluateTexture along with a period and its inverse. Most expected
// colours come from a three-key ramp whose values can be worked out by hand. The tracker test
// writes a real log file and reads it back after closing it.
TEST(RandomSequences, FirstValues) {
    CrtRandom crt;
    for (int expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(crt.Next(), expected);
    SeedRandom seed;
    for (int expected : {0, 30576, 16323}) EXPECT_EQ(seed.Next(), expected);
}

// Declaration order matters here: memory takes log when it is constructed, and members are
// destroyed in reverse, so noise goes first, then the tracker, then the log it was given.
class Tables : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(noise.Build(memory, log)); }
    RtLog log;
    MemTracker memory{log};
    NoiseTables noise;
};

TEST_F(Tables, PermutationAndGradients) {
    // The set drops duplicates, so a full count with lowest value 0 and highest kPermutationSize -
    // 1 means each number occurs exactly once.
    std::set<int> seen(noise.Permutation(), noise.Permutation() + kPermutationSize);
    EXPECT_EQ(seen.size(), size_t(kPermutationSize));
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), kPermutationSize - 1);
    // The gradients come from the C-runtime sequence: 41, 18467, ...
    EXPECT_FLOAT_EQ(noise.Gradients()[0], float(1.0 - 2.0 * 41 * 32769 / 1073741824.0));
    // Worked through, 41 gives about 0.9975 and 18467 about -0.1272. A draw of 0 would give
    // exactly 1, which is why the range check below includes 1.
    EXPECT_FLOAT_EQ(noise.Gradients()[1], float(1.0 - 2.0 * 18467 * 32769 / 1073741824.0));
    for (int i = 0; i < kGradientCount; ++i) {
        EXPECT_GT(noise.Gradients()[i], -1.0f);
        EXPECT_LE(noise.Gradients()[i], 1.0f);
    }
    // After Build one tracked block remains, under this name.
    EXPECT_EQ(memory.Names(), std::vector<std::string>{"hasTable"});
}

TEST_F(Tables, NoiseStaysWithinZeroAndOne) {
    float low = 1.0f, high = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        // 97 and 89 share no factor, so the x and y pair repeats only after 8633 steps, while z
        // climbs from -50 to about 196. Negative coordinates are covered on all three axes.
        const Vec3 q{float(i % 97) * 0.173f - 8.0f, float(i % 89) * 0.311f - 13.0f, float(i) * 0.0123f - 50.0f};
        const float n = noise.Noise(q);
        ASSERT_GE(n, 0.0f) << i;
        ASSERT_LE(n, 1.0f) << i;
        // The two start at the wrong ends of the range, so the first sample replaces both.
        low = std::min(low, n);
        high = std::max(high, n);
    }
    EXPECT_LT(low, high);  // it is not a constant
    // 3e9 is above the largest 32-bit int, and C++ leaves converting such a float, or a NaN, to
    // int undefined. The noise has to answer 0 for these points.
    for (Vec3 far : {Vec3{3e9f, 0, 0}, Vec3{0, -1e20f, 0}, Vec3{0, 0, std::nanf("")}})
        EXPECT_EQ(noise.Noise(far), 0.0f);
    // The same point always gives the same value.
    EXPECT_EQ(noise.Noise({1.5f, 2.25f, -3.0f}), noise.Noise({1.5f, 2.25f, -3.0f}));
}

// Colour rises from zero at 0 to (200, 100, 50, 1) at 0.5 and falls back to zero at 1. A position
// of 0.25 therefore gives red 100, green 50 and alpha 0.5, the numbers the tests below expect. tx
// keeps its default, which leaves the rings round.
Texture Ramp(TextureKind kind) {
    Texture t;
    t.kind = kind;
    t.keyCount = 3;
    t.keys[0] = {0.0f, 0, 0, 0, 0};
    t.keys[1] = {0.5f, 200, 100, 50, 1};
    t.keys[2] = {1.0f, 0, 0, 0, 0};
    t.noise = {0.5f, 1.6f, 6};
    t.noiseScale = 0.1f;
    return t;
}

TEST_F(Tables, RingsWithoutTurbulenceArePerfectCircles) {
    const Texture rings = Ramp(TextureKind::kRings);
    // Radius 3 with period 12: f = 0.25, halfway up to the middle key.
    for (float angle = 0.0f; angle < 6.28f; angle += 0.3f) {
        // Height must not matter, since the rings run around the z axis.
        for (float z : {-5.0f, 0.0f, 7.5f}) {
            const Vec3 p{3.0f * std::cos(angle), 3.0f * std::sin(angle), z};
            const TexColour c = EvaluateTexture(rings, noise, p, 12.0f, 1.0f / 12.0f);
            EXPECT_NEAR(c.red, 100.0f, 1e-3) << angle;
            EXPECT_NEAR(c.green, 50.0f, 1e-3);
            EXPECT_NEAR(c.alpha, 0.5f, 1e-5);
        }
    }
    // A point exactly on a key takes that key's colour.
    const TexColour key = EvaluateTexture(rings, noise, {6.0f, 0.0f, 0.0f}, 12.0f, 1.0f / 12.0f);
    // 6 / 12 = 0.5, the position of the middle key.
    EXPECT_FLOAT_EQ(key.red, 200.0f);
    EXPECT_FLOAT_EQ(key.blue, 50.0f);
    const TexColour origin = EvaluateTexture(rings, noise, {0.0f, 0.0f, 2.0f}, 12.0f, 1.0f / 12.0f);
    EXPECT_FLOAT_EQ(origin.red, 0.0f);
}

TEST_F(Tables, TurbulenceBendsTheRingsAndBandsFollowX) {
    Texture rings = Ramp(TextureKind::kRings);
    rings.tx = 0.8025f;
    bool differs = false;
    for (float angle = 0.0f; angle < 6.28f; angle += 0.3f) {
        const TexColour c = EvaluateTexture(rings, noise, {3.0f * std::cos(angle), 3.0f * std::sin(angle), 0}, 12.0f,
                                            1.0f / 12.0f);
        // One clearly bent point is enough, because the noise may leave some angles close to the
        // plain value of 100.
        differs = differs || std::fabs(c.red - 100.0f) > 1.0f;
    }
    EXPECT_TRUE(differs);

    const Texture bands = Ramp(TextureKind::kBands);
    for (float y : {-3.0f, 0.0f, 9.0f}) {
        // x + 10000 = 10001.25 modulo 5 = 1.25: f = 0.25.
        const TexColour c = EvaluateTexture(bands, noise, {1.25f, y, y * 2}, 5.0f, 0.2f);
        // Floats near 10001 are 1/1024 apart. Divided by the period of 5 and multiplied by the
        // ramp's 400 red per unit of f, one such step is about 0.08 of red, hence a wider
        // tolerance than for the rings.
        EXPECT_NEAR(c.red, 100.0f, 0.1f);
    }
}

TEST_F(Tables, CheckerChoosesAChainByParity) {
    Texture white, black, checker;
    // A single key makes each chain one flat colour, so red alone tells which chain was chosen.
    white.keyCount = black.keyCount = 1;
    white.keys[0] = {0.0f, 255, 255, 255, 1};
    black.keys[0] = {0.0f, 0, 0, 0, 1};
    checker.kind = TextureKind::kChecker;
    checker.chains[0] = &white;
    checker.chains[1] = &black;
    EXPECT_EQ(EvaluateTexture(checker, noise, {0.5f, 0.5f, 0.5f}, 5, 0.2f).red, 255.0f);
    EXPECT_EQ(EvaluateTexture(checker, noise, {1.5f, 0.5f, 0.5f}, 5, 0.2f).red, 0.0f);
    EXPECT_EQ(EvaluateTexture(checker, noise, {1.5f, 1.5f, 0.5f}, 5, 0.2f).red, 255.0f);
    // Cell -1 is odd, so black is right. Cutting -0.5 towards zero would give cell 0 and wrongly
    // white.
    EXPECT_EQ(EvaluateTexture(checker, noise, {-0.5f, 0.5f, 0.5f}, 5, 0.2f).red, 0.0f);
    // A checker holding itself ends.
    checker.chains[0] = &checker;
    // There is no value to check: the test passes by returning, where endless recursion would
    // exhaust the stack.
    EvaluateTexture(checker, noise, {0.5f, 0.5f, 0.5f}, 5, 0.2f);
}

// Binary mode keeps the \r\n pairs that the log checks look for. A file that cannot be opened
// yields an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(MemTracker, NamesBlocksFreesThemAndRefusesNull) {
    rivtest::TempDir dir;
    const std::string path = dir.path() + "/RLOG.TXT";
    RtLog log(path);
    // The log's text is checked below, so the level is raised from 0, at which no file is opened.
    log.SetLevel(1);
    {
        MemTracker memory(log);
        void* a = memory.Alloc(16, "first");
        void* b = memory.Alloc(32, "second");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(static_cast<uint8_t*>(b)[31], 0);  // zeroed
        EXPECT_EQ(memory.Names(), (std::vector<std::string>{"first", "second"}));
        memory.Free(nullptr);
        EXPECT_EQ(memory.Count(), 2u);
        memory.Free(a);
        EXPECT_EQ(memory.Names(), std::vector<std::string>{"second"});
        int local = 0;
        memory.Free(&local);  // not ours: refused
        EXPECT_EQ(memory.Count(), 1u);
        memory.List();
    }  // what is left is freed with the tracker
    // The tracker's scope has ended by now, so its release messages were logged before the close,
    // and closing puts the text in the file before it is read.
    log.Close();
    const std::string text = ReadAll(path);
    // rfind from position 0 can match only at the start, so this is a "starts with" check.
    EXPECT_EQ(text.rfind("Kelvaran-RayTrace V1.0b: \r", 0), 0u);
    const char* lines[] = {"[  0]: List [Mem Gestor] Created", "Alloc 16 bytes for first",
                           "SRT:!! Cant free null pointer !!\r\n", "De-Alloc first", "Mem Reserved:", "   >[0] second",
                           "Release Mem :", ">De-Alloc second"};
    // Each search begins at the top of the text, so presence is checked but not order. The test
    // never frees "second" itself, so its De-Alloc line must come from the tracker's destructor.
    for (const char* line : lines)
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(RtLog, LevelZeroNeverOpensTheFile) {
    rivtest::TempDir dir;
    const std::string path = dir.path() + "/RLOG.TXT";
    RtLog log(path);
    log.Print("text %d\n", 1);
    log.Error("error");
    EXPECT_FALSE(log.IsOpen());
    EXPECT_FALSE(std::ifstream(path).good());
}

}  // namespace
