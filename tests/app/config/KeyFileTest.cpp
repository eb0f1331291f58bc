// The key-command table and the binary key-binding file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/config/GConfig.h"
#include "support/TestSupport.h"

namespace {

using rivtest::Bytes;
using rivtest::TempDir;

// One row of the default binding table: consecutive commands from `first`,
// one per key, sharing group, modifiers ("C", "S", "A") and flags ("R", "E").
struct Row {
    int first;
    int group;
    std::vector<int> keys;
    // Has looks the letters up one by one, so their order doesn't matter and an empty string sets
    // nothing: "CS" is ctrl with shift, "AS" alt with shift.
    const char* mods;
    const char* flags;
};

// Both ends are included: Range(40, 46) gives seven keys, which serve commands 21 to 27. A start
// above the end gives an empty list.
std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int k = from; k <= to; ++k) v.push_back(k);
    return v;
}

// The first list is taken by value, so the append changes a copy and not the caller's list.
std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The key at position i of a row belongs to command first + i, and a row must start where the one
// before it ended. Row 98, for example, joins ten keys and six keys into 16 commands, 98 to 113,
// and the next row starts at 114. A new command therefore needs a row or a key here and shifts
// nothing only when it is added at the end.
const std::vector<Row>& DefaultRows() {
    static const std::vector<Row> rows = {
        {0, 0, {57}, "", ""},
        {1, 0, {66}, "C", ""},
        {2, 0, {65}, "", ""},
        {3, 1, {72, 73, 52, 53, 62}, "", "R"},
        {8, 1, {62}, "S", "R"},
        {9, 2, {68, 71, 70}, "", "R"},
        {12, 2, {42, 43, 44}, "S", ""},
        {15, 2, {42, 43, 44}, "C", ""},
        {18, 2, {42, 43, 44}, "A", ""},
        {21, 0, Range(40, 46), "", ""},
        {28, 0, {39}, "", "R"},
        {29, 0, {39}, "S", "R"},
        {30, 0, {69}, "", "R"},
        {31, 0, {63, 64}, "S", "R"},
        {33, 0, {63, 64}, "C", "R"},
        {35, 3, {74, 75, 76, 77, 78}, "", ""},
        {40, 3, Range(79, 86), "", ""},
        {48, 3, {38}, "", ""},
        {49, 3, {38}, "S", ""},
        {50, 3, {60, 61}, "S", "R"},
        {52, 0, {18}, "S", ""},
        {53, 0, {37, 30}, "C", ""},
        {55, 0, {30}, "S", ""},
        {56, 4, {25, 18, 23, 3, 2, 21, 6, 1, 7, 13, 9, 12, 36, 11, 88, 90, 89}, "", "E"},
        {73, 5, {16, 28, 22, 29, 4, 17, 31, 19, 32, 24, 33, 20, 8, 35, 14, 26, 15, 93, 96, 94, 37}, "", "E"},
        {94, 1, {60, 61, 64, 63}, "", "R"},
        {98, 6, Concat(Range(26, 35), Range(0, 5)), "", "E"},
        {114, 0, {18}, "CS", ""},
        {115, 1, Range(48, 51), "", ""},
        {119, 1, {16, 22, 4, 17, 19, 24, 20, 8, 0, 18, 3, 5, 6, 7, 9, 10}, "A", ""},
        {135, 2, {68}, "S", "E"},
        {136, 2, {68}, "C", "E"},
        {137, 2, {68}, "A", "E"},
        {138, 2, {71, 70}, "S", "E"},
        {140, 0, {55}, "", ""},
        {141, 7, {0, 1, 2, 3, 7, 8, 12, 15, 18, 23}, "C", ""},
        {151, 2, Range(26, 35), "A", "E"},
        {161, 2, Range(26, 35), "AS", ""},
        {171, 8, {46, 47}, "S", "R"},
        {173, 8, {46, 47}, "C", "R"},
        {175, 8, {46, 47}, "A", "R"},
        {177, 8, {40, 41}, "S", "R"},
        {179, 8, {40, 41}, "C", "R"},
        {181, 8, {40, 41}, "A", "R"},
        {183, 9, {0, 18, 25, 23, 2, 21, 17}, "A", ""},
        {190, 0, {21}, "S", ""},
        {191, 0, {21}, "C", ""},
        {192, 0, {21}, "A", ""},
        {193, 0, {40, 41}, "CA", ""},
        {195, 0, {37}, "A", ""},
        {196, 3, {74, 75, 76, 77}, "S", ""},
        {200, 3, {98}, "", ""},
        {201, 7, {6, 13, 5, 25, 4, 11, 17, 10, 9}, "C", ""},
    };
    return rows;
}

bool Has(const char* s, char c) { return std::strchr(s, c) != nullptr; }

// The default file, from the rows above.
std::vector<uint8_t> ExpectedDefaultKeyFile() {
    Bytes b;
    // The header is two 32-bit values, 1 and the number of records.
    b.u32(1).u32(210);
    int next = 0;
    for (const Row& r : DefaultRows()) {
        // A gap or overlap is reported here, but the bytes are still built from the running
        // number, so the comparison in the caller goes on.
        EXPECT_EQ(r.first, next) << "rows must cover every command in order";
        for (int key : r.keys) {
            // A record takes 13 bytes: command and key as 32-bit values, then one byte each for
            // ctrl, shift, alt, repeat and edit repeat.
            b.u32(uint32_t(next++)).u32(uint32_t(key));
            b.u8(Has(r.mods, 'C')).u8(Has(r.mods, 'S')).u8(Has(r.mods, 'A'));
            b.u8(Has(r.flags, 'R')).u8(Has(r.flags, 'E'));
        }
    }
    EXPECT_EQ(next, 210);
    return b.vec();
}

TEST(KeyFile, DefaultFileIsByteExact) {
    TempDir dir;
    GConfig c;
    ASSERT_EQ(c.WriteKeyFile(dir.file("Keyb.cfg").c_str()), 0);
    std::vector<uint8_t> written = rivtest::ReadFileBytes(dir.file("Keyb.cfg"));
    // 8 header bytes and 210 records of 13 bytes make 2738.
    EXPECT_EQ(written.size(), 2738u);
    EXPECT_EQ(written, ExpectedDefaultKeyFile());
}

// Checks in memory what the file can't show, since names and groups aren't stored in it, along
// with the lookups at the edges of the table.
TEST(KeyFile, DefaultTableHasGroupsNamesAndFlags) {
    KeyCommandTable t;
    for (const Row& r : DefaultRows()) {
        for (size_t i = 0; i < r.keys.size(); ++i) {
            const KeyCommand* k = t.Get(r.first + int(i));
            ASSERT_NE(k, nullptr);
            EXPECT_EQ(k->category, uint32_t(r.group)) << r.first + i;
            EXPECT_EQ(k->key, uint32_t(r.keys[i])) << r.first + i;
        }
    }
    const std::vector<std::pair<int, const char*>> names = {
        {0, "Play Song"}, {2, "Stop/Rec"}, {8, "Jump to previous track"}, {14, "Paste Track"},
        {19, "Copy Block"}, {21, "Select octave 1"}, {27, "Select octave 7"},
        {38, "Select Instr. Block 4"}, {39, "Select No Instrument"}, {47, "Select Instrument 8"},
        {53, "Play Song from current position"}, {56, "C0"}, {57, "C#0"}, {72, "E1"}, {73, "C1"},
        {91, "F#2"}, {92, "G2"}, {93, "A2"}, {97, "Cursor Right"}, {98, "0"}, {107, "9"},
        {108, "A"}, {113, "F"}, {114, "Solo Channel"}, {118, "Jump to pattern line 48"},
        {119, "Jump to track 0"}, {134, "Jump to track 15"},
        {135, "Delete Note, Vol, Ins and Effect"}, {140, "Record Pattern"},
        {147, "Menu Instr. Ed. Ext."}, {150, "Menu Main Screen"},
        {151, "Write Cmnd/Vol Macro 0 at Cursor"}, {170, "Read Cmnd/Vol Macro 9 at Cursor"},
        {171, "Transpose Instrument Track Down"}, {182, "Transpose Block Up"},
        {183, "Sample Editor Range All"}, {189, "Sample Editor Crop"},
        {192, "Scale Fade Vol in Block"}, {195, "Play Pattern from current pos."},
        {196, "Select Instr. Block 5"}, {199, "Select Instr. Block 8"}, {200, "Change Instr. Bank"},
        {204, "Menu Zap"}, {209, "Menu Synth"},
    };
    for (const auto& [command, name] : names) EXPECT_STREQ(t.Get(command)->name, name) << command;
    // Commands run from 0 to 209, and a number outside that gives null. An unknown group gives an
    // empty string instead, so it can be printed without a check.
    EXPECT_EQ(t.Get(-1), nullptr);
    EXPECT_EQ(t.Get(210), nullptr);
    EXPECT_STREQ(KeyCommandGroupName(0), "Miscellaneus");
    EXPECT_STREQ(KeyCommandGroupName(9), "Sample Editor");
    EXPECT_STREQ(KeyCommandGroupName(10), "");

    GConfig c;
    // The two flags are independent: command 4 carries only repeat ("R" in its row) and command 56
    // only edit repeat ("E"). Numbers outside the table answer false.
    EXPECT_TRUE(c.IsRepeatCommand(4));
    EXPECT_FALSE(c.IsEditRepeatCommand(4));
    EXPECT_TRUE(c.IsEditRepeatCommand(56));
    EXPECT_FALSE(c.IsRepeatCommand(56));
    EXPECT_FALSE(c.IsRepeatCommand(210));
    EXPECT_FALSE(c.IsEditRepeatCommand(-1));
}

TEST(KeyFile, WriteThenReadReproducesEveryBinding) {
    TempDir dir;
    const std::string path = dir.file("Keyb.cfg");
    GConfig c;
    for (int i = 0; i < kKeyCommandCount; ++i) {
        KeyCommand* k = c.keyTable.Get(i);
        // Since 37 and 100 share no factor, any 100 commands in a row get different keys, so a
        // record read into a neighbouring command is noticed. The five flags are the five lowest
        // bits of the command number, which runs through all 32 combinations; command 5, for
        // example, gets ctrl and alt.
        k->key = uint32_t((i * 37) % 100);
        k->ctrl = i % 2;
        k->shift = (i / 2) % 2;
        k->alt = (i / 4) % 2;
        k->repeat = (i / 8) % 2;
        k->editRepeat = (i / 16) % 2;
        // Group and name are changed only on the side that writes. If either reached the file, the
        // table read back would differ from the defaults below.
        k->category = 9;
        std::strcpy(k->name, "renamed");
    }
    ASSERT_EQ(c.WriteKeyFile(path.c_str()), 0);
    GConfig back;
    ASSERT_EQ(back.ReadKeyFile(path.c_str()), 0);
    KeyCommandTable defaults;
    for (int i = 0; i < kKeyCommandCount; ++i) {
        const KeyCommand& a = *c.keyTable.Get(i);
        const KeyCommand& b = *back.keyTable.Get(i);
        EXPECT_EQ(a.key, b.key) << i;
        EXPECT_EQ(a.ctrl, b.ctrl) << i;
        EXPECT_EQ(a.shift, b.shift) << i;
        EXPECT_EQ(a.alt, b.alt) << i;
        EXPECT_EQ(a.repeat, b.repeat) << i;
        EXPECT_EQ(a.editRepeat, b.editRepeat) << i;
        // Names and groups never come from the file.
        EXPECT_EQ(b.category, defaults.Get(i)->category) << i;
        EXPECT_STREQ(b.name, defaults.Get(i)->name) << i;
    }
}

// A read case: the raw bytes of a file and the keys expected to change. Commands not listed must
// keep their default key, so a stray write elsewhere in the table also fails the case.
struct KeyCase {
    const char* what;
    std::vector<uint8_t> bytes;
    // Commands whose binding differs from the default afterwards, with the new key.
    std::vector<std::pair<int, uint32_t>> moved;
};

// Appends one record to its own copy of the builder and returns the finished bytes. The count in
// the header isn't adjusted; the caller has to choose it.
std::vector<uint8_t> Record(Bytes b, uint32_t command, uint32_t key, uint8_t ctrl, uint8_t shift, uint8_t alt,
                            uint8_t repeat = 0, uint8_t editRepeat = 0) {
    b.u32(command).u32(key).u8(ctrl).u8(shift).u8(alt).u8(repeat).u8(editRepeat);
    return b.vec();
}

// The count is whatever the caller claims and need not match the records that follow, which lets
// the cases below announce too many or too few.
Bytes Header(uint32_t count) {
    Bytes b;
    b.u32(1).u32(count);
    return b;
}

TEST(KeyFile, ReadCases) {
    // Two fixed records, command 140 on key 12 and command 0 on key 11, under a header with a
    // count of choice.
    auto two = [](uint32_t count) {
        Bytes b = Header(count);
        b.u32(140).u32(12).u8(1).u8(0).u8(1).u8(1).u8(0);
        b.u32(0).u32(11).u8(0).u8(0).u8(0).u8(0).u8(0);
        return b.vec();
    };
    // The length must be below the current size, because resize would pad a longer one with zero
    // bytes.
    auto cut = [](std::vector<uint8_t> v, size_t n) {
        v.resize(n);
        return v;
    };
    // With the 8-byte header and 13-byte records, a cut at 8 + 13 + 7 = 28 leaves one whole record
    // and 7 bytes of the next, which must not be applied in part. A cut at 6 leaves not even the
    // record count.
    std::vector<KeyCase> cases = {
        {"one record moves one command", Record(Header(1), 140, 12, 1, 0, 1, 1, 0), {{140, 12}}},
        {"command 210 is ignored", Record(Header(1), 210, 12, 1, 0, 1), {}},
        {"a huge command number is ignored and the next record read",
         [] {
             // As a signed number this command would be -1, so a check against the upper end alone
             // could let it through. The reader must skip the whole record and stay aligned, so
             // that command 7 still moves from key 62 to 3.
             Bytes b = Header(2);
             b.u32(0xFFFFFFFFu).u32(3).u8(0).u8(0).u8(0).u8(0).u8(0);
             b.u32(7).u32(3).u8(0).u8(0).u8(0).u8(1).u8(0);
             return b.vec();
         }(),
         {{7, 3}}},
        {"two records", two(2), {{140, 12}, {0, 11}}},
        {"a count beyond the records stops at the end", two(1000000), {{140, 12}, {0, 11}}},
        {"a count below the records stops at the count", two(1), {{140, 12}}},
        {"a file cut inside a record keeps the whole ones", cut(two(2), 8 + 13 + 7), {{140, 12}}},
        {"a file cut inside the header changes nothing", cut(two(2), 6), {}},
        {"an empty file changes nothing", {}, {}},
    };
    for (const KeyCase& kc : cases) {
        SCOPED_TRACE(kc.what);
        TempDir dir;
        ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("Keyb.cfg"), kc.bytes));
        GConfig c;
        // Even the cut and empty files return 0: damage shortens what is applied but isn't
        // reported as an error.
        ASSERT_EQ(c.ReadKeyFile(dir.file("Keyb.cfg").c_str()), 0);
        KeyCommandTable defaults;
        for (int i = 0; i < kKeyCommandCount; ++i) {
            // Starts from the default key and replaces it only if the case lists this command.
            uint32_t expectKey = defaults.Get(i)->key;
            for (const auto& [command, key] : kc.moved) {
                if (command == i) expectKey = key;
            }
            EXPECT_EQ(c.keyTable.Get(i)->key, expectKey) << i;
        }
    }
}

TEST(KeyFile, RecordModifierBytesAreCtrlShiftAlt) {
    TempDir dir;
    const std::string path = dir.file("Keyb.cfg");
    GConfig c;
    // Ctrl+Alt on its own record: ctrl 1, shift 0, alt 1.
    ASSERT_TRUE(rivtest::WriteFileBytes(path, Record(Header(1), 140, 12, 1, 0, 1, 1, 0)));
    ASSERT_EQ(c.ReadKeyFile(path.c_str()), 0);
    // By default command 140 has no modifiers and no flags, so every 1 found here must have come
    // from the record.
    const KeyCommand& k = *c.keyTable.Get(140);
    EXPECT_EQ(k.ctrl, 1);
    EXPECT_EQ(k.shift, 0);
    EXPECT_EQ(k.alt, 1);
    EXPECT_EQ(k.repeat, 1);
    EXPECT_EQ(k.editRepeat, 0);
    EXPECT_TRUE(c.IsRepeatCommand(140));
    EXPECT_STREQ(k.name, "Record Pattern");
}

// Reading a file that isn't there and writing into folders that don't exist both return 1; the
// writer doesn't create the folders.
TEST(KeyFile, MissingFileFails) {
    TempDir dir;
    GConfig c;
    EXPECT_EQ(c.ReadKeyFile(dir.file("none.cfg").c_str()), 1);
    EXPECT_EQ(c.WriteKeyFile(dir.file("no/such/Keyb.cfg").c_str()), 1);
}

TEST(SettingsFiles, LoadAllStopsAtTheFirstMissingFile) {
    TempDir dir;
    const std::string cfg = dir.file("Orvel.cfg");
    const std::string keys = dir.file("Keyb.cfg");
    // Key 33 marks this file: command 0 has key 57 by default, so finding 33 later would prove
    // that the file had been read.
    ASSERT_TRUE(rivtest::WriteFileBytes(keys, Record(Header(1), 0, 33, 0, 0, 0)));
    GConfig c;
    EXPECT_EQ(c.LoadAll(cfg.c_str(), keys.c_str()), 1);
    EXPECT_EQ(c.keyTable.Get(0)->key, 57u) << "key file must not be read after a failed settings file";

    c.SAMPLERATE = 96000;
    // This also overwrites the marked key file. The table in c still holds the defaults, which is
    // why the load below finds 57 again.
    EXPECT_EQ(c.SaveAll(cfg.c_str(), keys.c_str()), 0);
    GConfig back;
    EXPECT_EQ(back.LoadAll(cfg.c_str(), keys.c_str()), 0);
    EXPECT_EQ(back.SAMPLERATE, 96000);
    EXPECT_EQ(back.keyTable.Get(0)->key, 57u);

    // A failure of either file makes the whole save return 1, whichever of the two it is.
    EXPECT_EQ(c.SaveAll(dir.file("x/Orvel.cfg").c_str(), keys.c_str()), 1);
    EXPECT_EQ(c.SaveAll(cfg.c_str(), dir.file("x/Keyb.cfg").c_str()), 1);
    GConfig onlyConfig;
    // The settings file is good here, so the 1 comes from the missing key file alone.
    EXPECT_EQ(onlyConfig.LoadAll(cfg.c_str(), dir.file("none.cfg").c_str()), 1);
}

}  // namespace
