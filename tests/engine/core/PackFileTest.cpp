/*
 * Tests the pack archive reader on archives saved by PackWriter and on damaged ones built byte by
 * byte. Reading takes two steps: Select finds an entry by exact name and goes to its first byte,
 * then Read calls consume it in order. A Read past the end fails and blocks later reads until the
 * next successful Select. The directory is checked on opening, so a bad archive is refused before
 * any entry can be selected.
 */
#include "engine/core/PackFile.h"
#include "engine/core/PackWriter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using rivtest::Bytes;
using rivtest::TempDir;

namespace {

// Uses EXPECT_TRUE because GoogleTest's ASSERT macros return without a value and so can't be used
// in a function that returns a string.
std::string MakePack(const TempDir& dir, const PackWriter& w, const char* name = "p.pack") {
    std::string path = dir.file(name);
    EXPECT_TRUE(w.Save(path));
    return path;
}

}  // namespace

TEST(PackFile, MissingArchiveHasNoStream) {
    TempDir dir;
    PackFile p(dir.file("none.dat").c_str());
    EXPECT_EQ(p.GetStream(), nullptr);
    EXPECT_FALSE(p.Select("data\\faqs.txt"));
    char b;
    EXPECT_FALSE(p.Read(&b, 1));
}

TEST(PackFile, EmptyArchiveOpens) {
    TempDir dir;
    PackWriter w;
    PackFile p(MakePack(dir, w).c_str());
    EXPECT_TRUE(p.IsOpen());
    EXPECT_EQ(p.GetCount(), 0);
    EXPECT_FALSE(p.Select("x"));
}

TEST(PackFile, SelectAndSequentialRead) {
    TempDir dir;
    PackWriter w;
    ASSERT_TRUE(w.Add("skin\\Version081", {}));
    ASSERT_TRUE(w.Add("data\\a.txt", {'h', 'e', 'l', 'l', 'o'}));
    ASSERT_TRUE(w.Add("data\\a.txt", {'X'}));  // duplicate: the first wins
    ASSERT_TRUE(w.Add("data\\b.txt", {'w'}));
    PackFile p(MakePack(dir, w).c_str());
    // Both the empty entry and the duplicate are counted, even though the second "data\\a.txt"
    // can't be reached by name.
    ASSERT_EQ(p.GetCount(), 4);

    ASSERT_TRUE(p.Select("data\\a.txt"));
    char buf[8] = {};
    EXPECT_TRUE(p.Read(buf, 2));
    EXPECT_TRUE(p.Read(buf + 2, 3)) << "exactly the remaining bytes";
    EXPECT_STREQ(buf, "hello");
    EXPECT_FALSE(p.Read(buf, 1)) << "one byte more fails";
    EXPECT_FALSE(p.Read(buf, 0)) << "and every later read until selected again";

    ASSERT_TRUE(p.Select("data\\a.txt"));
    char c = 0;
    EXPECT_TRUE(p.Read(&c, 1));
    EXPECT_EQ(c, 'h') << "selecting again returns to the first byte";

    EXPECT_FALSE(p.Select("DATA\\A.TXT")) << "lookup is case-sensitive";
    // An empty entry can be selected, but has no byte to give.
    EXPECT_TRUE(p.Select("skin\\Version081"));
    EXPECT_FALSE(p.Read(&c, 1));
}

TEST(PackFile, FailedSelectKeepsPreviousSelection) {
    TempDir dir;
    PackWriter w;
    w.Add("a", {'1', '2'});
    PackFile p(MakePack(dir, w).c_str());
    ASSERT_TRUE(p.Select("a"));
    EXPECT_FALSE(p.Select("b"));
    char c;
    EXPECT_TRUE(p.Read(&c, 1));
    EXPECT_EQ(c, '1');
}

TEST(PackFile, ThirtyCharacterNames) {
    TempDir dir;
    PackWriter w;
    // Thirty characters fill the name field completely and leave no room for a terminator, so a
    // lookup can't rely on finding one.
    std::string n30(30, 'n');
    EXPECT_TRUE(w.Add(n30, {'z'}));
    EXPECT_FALSE(w.Add(std::string(31, 'n'), {'z'})) << "the writer refuses longer names";
    PackFile p(MakePack(dir, w).c_str());
    EXPECT_TRUE(p.Select(n30.c_str()));
}

TEST(PackFile, HostileArchivesAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The layout is a 4-byte count, then 38 bytes per entry: a 30-byte name, an offset and a
    // length. Data therefore starts at 4 + 38 = 42 with one entry and at 80 with two.
    std::vector<Case> cases;
    cases.push_back({"empty file", Bytes()});
    cases.push_back({"short count", Bytes().u16(1)});
    cases.push_back({"huge count", Bytes().u32(0xFFFFFFFF)});
    cases.push_back({"directory cut short", Bytes().u32(2).str("a", 30).u32(80).u32(0)});
    cases.push_back({"entry beyond the file", Bytes().u32(1).str("a", 30).u32(42).u32(1000)});
    // In 32 bits FFFFFFF0 + 20 hex wraps round to 10 hex, which looks like an end inside the
    // 42-byte file, so the sum mustn't be trusted as it stands.
    cases.push_back({"offset wraps", Bytes().u32(1).str("a", 30).u32(0xFFFFFFF0).u32(0x20)});
    TempDir dir;
    for (Case& c : cases) {
        std::string path = dir.file("bad.pack");
        ASSERT_TRUE(rivtest::WriteFileBytes(path, c.bytes.vec()));
        PackFile p(path.c_str());
        EXPECT_FALSE(p.IsOpen()) << c.what;
        EXPECT_FALSE(p.Select("a")) << c.what;
    }
}
