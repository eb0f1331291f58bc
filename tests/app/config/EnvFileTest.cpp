// Preset envelopes and command macros in "Env.cfg".
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/config/EnvPresets.h"
#include "app/shell/AppGlobals.h"
#include "engine/files/ReplaceFile.h"
#include "support/TestSupport.h"

namespace {

using rivtest::Bytes;
using rivtest::TempDir;

// Comparing these bytes compares all that the file stores for an envelope at once, so a round-trip
// test needs no list of getters.
std::vector<uint8_t> RecordOf(const Envelope& e) {
    std::vector<uint8_t> b(kEnvelopeRecordSize);
    e.ToBytes(b.data());
    return b;
}

// A reset envelope as stored: 5 points of y 32 every 40 ticks, the other points
// zero, disabled, count 5, sustain and loop off.
void AppendResetRecord(Bytes& b) {
    // Each point is an x and a y of 16 bits. The first five x values are 0, 40, 80, 120 and 160;
    // with the twelve points taking 48 bytes and the eight bytes below, a record is 56 bytes.
    for (int i = 0; i < kEnvelopeMaxPoints; ++i) {
        if (i < 5) {
            b.u16(40 * i).u16(32);
        } else {
            b.u16(0).u16(0);
        }
    }
    b.u8(0).u8(5).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0);
}

// A missing file makes the read return false, but the presets and macros must still be usable with
// their reset values. Callers can therefore carry on after a failed read.
TEST(EnvFile, DefaultsWhenNoFileIsThere) {
    TempDir dir;
    EnvPresets env;
    EXPECT_FALSE(env.ReadEnvFile(dir.file("Env.cfg").c_str()));
    for (int k = 0; k < EnvPresets::kPresetCount; ++k) {
        const Envelope* e = env.GetPreset(k);
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE(e->IsEnabled());
        EXPECT_EQ(e->GetPointCount(), 5);
        // The fifth point of a reset envelope lies at 4 * 40 = 160 ticks.
        EXPECT_EQ(e->GetPoint(4)->x, 160);
    }
    for (int i = 0; i < EnvPresets::kMacroCount; ++i) {
        EXPECT_EQ(env.GetMacro(i)->effect, 0);
        EXPECT_EQ(env.GetMacro(i)->parameter, 0);
        EXPECT_EQ(env.GetMacro(i)->volume, 0);
    }
    // Valid indexes are 0 to 31 for presets and 0 to 9 for macros; the getters answer null on
    // either side instead of wrapping or clamping.
    EXPECT_EQ(env.GetPreset(32), nullptr);
    EXPECT_EQ(env.GetPreset(-1), nullptr);
    EXPECT_EQ(env.GetMacro(10), nullptr);
}

TEST(EnvFile, DefaultFileIsByteExact) {
    TempDir dir;
    EnvPresets env;
    ASSERT_TRUE(env.WriteEnvFile(dir.file("Env.cfg").c_str()));
    Bytes expected;
    for (int k = 0; k < 32; ++k) AppendResetRecord(expected);
    // Ten macros of three 16-bit values follow the envelopes, 60 zero bytes by default. The whole
    // file is 32 * 56 + 60 = 1852 bytes, with no header.
    expected.fill(0, 60);
    std::vector<uint8_t> written = rivtest::ReadFileBytes(dir.file("Env.cfg"));
    EXPECT_EQ(written.size(), 1852u);
    EXPECT_EQ(written, expected.vec());
}

// Builds presets that differ from each other, so a swapped or skipped record shows up. The used
// points have to stay inside the limits that reading enforces, or the round trip would compare
// corrected values: counts run from 2 to 11, y stays within 64, and the largest used x is 390, at
// point 10 of preset 29 (10 * 39). Preset 31 puts point 11 at 451, but its count is only 3.
EnvPresets MadeUp() {
    EnvPresets env;
    for (int k = 0; k < EnvPresets::kPresetCount; ++k) {
        Envelope* e = env.GetPreset(k);
        e->SetEnabled(k % 2 == 1);
        e->SetNumPoints(uint8_t(2 + k % 10));
        for (int i = 0; i < kEnvelopeMaxPoints; ++i) e->SetPoint(i, uint16_t(i * (10 + k)), uint16_t((i * 7 + k) % 65));
        e->SetSustainOn(k % 3 == 0);
        // Sustain point 1 and loop end 1 exist in every preset because the smallest count is 2.
        e->SetSustainPoint(1);
        e->SetLoopOn(k % 5 == 0);
        e->SetLoopStart(0);
        e->SetLoopEnd(1);
        e->SetRealTime(k % 4 == 0);
    }
    // These values all fit in one byte, so they don't show the byte order;
    // RecordsSitWhereTheLayoutPutsThem uses two-byte values for that.
    for (int i = 0; i < EnvPresets::kMacroCount; ++i) {
        env.GetMacro(i)->effect = uint16_t(i + 1);
        env.GetMacro(i)->parameter = uint16_t(0x10 * i + 5);
        env.GetMacro(i)->volume = uint16_t(129 + i);
    }
    return env;
}

TEST(EnvFile, WriteThenReadGivesTheSamePresetsAndMacros) {
    TempDir dir;
    const std::string path = dir.file("Env.cfg");
    const EnvPresets env = MadeUp();
    ASSERT_TRUE(env.WriteEnvFile(path.c_str()));
    EXPECT_EQ(rivtest::ReadFileBytes(path).size(), 1852u);
    EnvPresets back;
    ASSERT_TRUE(back.ReadEnvFile(path.c_str()));
    for (int k = 0; k < EnvPresets::kPresetCount; ++k) {
        EXPECT_EQ(RecordOf(*back.GetPreset(k)), RecordOf(*env.GetPreset(k))) << k;
    }
    for (int i = 0; i < EnvPresets::kMacroCount; ++i) {
        EXPECT_EQ(back.GetMacro(i)->effect, env.GetMacro(i)->effect);
        EXPECT_EQ(back.GetMacro(i)->parameter, env.GetMacro(i)->parameter);
        EXPECT_EQ(back.GetMacro(i)->volume, env.GetMacro(i)->volume);
    }
}

TEST(EnvFile, RecordsSitWhereTheLayoutPutsThem) {
    TempDir dir;
    const std::string path = dir.file("Env.cfg");
    EnvPresets env;
    // The two indexes address rows of eight, so [1][1] is 1 * 8 + 1 = 9, the number GetPreset
    // would take.
    env.envelopePresets[1][1].SetPoint(0, 0, 0x3F);   // preset 9
    env.envelopePresets[1][1].SetRealTime(true);
    env.GetMacro(3)->effect = 0x0102;
    env.GetMacro(3)->parameter = 0x0304;
    env.GetMacro(3)->volume = 0x0506;
    ASSERT_TRUE(env.WriteEnvFile(path.c_str()));
    std::vector<uint8_t> b = rivtest::ReadFileBytes(path);
    ASSERT_EQ(b.size(), 1852u);
    // Offset 2 in the record is the low byte of the first point's y, after the two bytes of its x.
    // The real-time flag is the record's last byte, 55, and the same byte of preset 8 must stay
    // zero.
    EXPECT_EQ(b[9 * 56 + 2], 0x3F);
    EXPECT_EQ(b[9 * 56 + 55], 1);
    EXPECT_EQ(b[8 * 56 + 55], 0);
    // Macros start after 32 * 56 = 1792 bytes, so macro 3 begins at 1810. Each value is stored low
    // byte first: 0x0102 becomes 2, 1.
    const size_t m = 1792 + 3 * 6;
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + m, b.begin() + m + 6), (std::vector<uint8_t>{2, 1, 4, 3, 6, 5}));
}

TEST(EnvFile, ShortFileFillsTheWholeRecordsItHolds) {
    TempDir dir;
    const std::string path = dir.file("Env.cfg");
    const EnvPresets full = MadeUp();
    ASSERT_TRUE(full.WriteEnvFile(path.c_str()));
    struct Case {
        size_t size;
        int presets;   // presets taken from the file
        int macros;
    };
    // Only complete records count. 1000 bytes hold 17 envelopes (952 bytes) and a partial one that
    // is dropped; the last size holds all envelopes, four macros and three left-over bytes. An
    // empty file is still a successful read, unlike a missing one.
    for (Case c : {Case{0, 0, 0}, Case{1000, 17, 0}, Case{1792, 32, 0}, Case{1792 + 6 * 4 + 3, 32, 4}}) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> b = rivtest::ReadFileBytes(path);
        b.resize(c.size);
        ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("Short.cfg"), b));
        EnvPresets env;
        // This marker shows that a macro beyond the end of the file keeps the value it had before
        // the read and isn't cleared.
        env.GetMacro(9)->volume = 77;
        ASSERT_TRUE(env.ReadEnvFile(dir.file("Short.cfg").c_str()));
        const EnvPresets reset;
        for (int k = 0; k < EnvPresets::kPresetCount; ++k) {
            const Envelope& expect = k < c.presets ? *full.GetPreset(k) : *reset.GetPreset(k);
            EXPECT_EQ(RecordOf(*env.GetPreset(k)), RecordOf(expect)) << k;
        }
        for (int i = 0; i < EnvPresets::kMacroCount; ++i) {
            uint16_t expect = i < c.macros ? full.GetMacro(i)->volume : (i == 9 ? 77 : 0);
            EXPECT_EQ(env.GetMacro(i)->volume, expect) << i;
        }
    }
}

TEST(EnvFile, DamagedEnvelopesAreValidatedOnRead) {
    TempDir dir;
    Bytes b;
    // The x values run 50, 9000, 48, 47 and so on, both too large and out of order, and each y is
    // 200. The bytes after them claim 200 points and a loop that starts at 40 and ends at 3.
    for (int i = 0; i < kEnvelopeMaxPoints; ++i) b.u16(i == 1 ? 9000 : 50 - i).u16(200);
    b.u8(1).u8(200).u8(1).u8(99).u8(1).u8(40).u8(3).u8(0);
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("Env.cfg"), b.vec()));
    EnvPresets env;
    ASSERT_TRUE(env.ReadEnvFile(dir.file("Env.cfg").c_str()));
    const Envelope& e = *env.GetPreset(0);
    EXPECT_EQ(e.GetPointCount(), 12);
    EXPECT_EQ(e.GetPoint(0)->x, 0);
    // Apart from the count and the first x, the test fixes only the limits and the rising order,
    // not the exact values that the repair picks.
    for (int i = 0; i < 12; ++i) {
        EXPECT_LE(e.GetPoint(i)->x, 420);
        EXPECT_LE(e.GetPoint(i)->y, 64);
        if (i > 0) {
            EXPECT_GE(e.GetPoint(i)->x, e.GetPoint(i - 1)->x);
        }
    }
    EXPECT_LE(e.GetSustainPoint(), 11);
    EXPECT_LE(e.GetLoopStart(), 11);
    EXPECT_GE(e.GetLoopEnd(), e.GetLoopStart());
}

TEST(EnvFile, SaveEnvFileWritesIntoTheStartDirectory) {
    TempDir dir;
    m_szStartDir = dir.path();
    EnvPresets env = MadeUp();
    EXPECT_EQ(SaveEnvFile(env), 0);
    EXPECT_EQ(rivtest::ReadFileBytes(dir.file("Env.cfg")).size(), 1852u);
    // The folder doesn't exist, so the save must return 1 and pass the system's reason on through
    // the failure object.
    m_szStartDir = dir.file("missing");
    SaveFailure failure;
    EXPECT_EQ(SaveEnvFile(env, &failure), 1);
    EXPECT_EQ(failure.Message(), std::string("Can't save Env.cfg: ") + std::strerror(ENOENT));
    // The start directory is a global shared with other tests in the same process, so it must not
    // keep pointing into this temporary folder.
    m_szStartDir.clear();
}

}  // namespace
