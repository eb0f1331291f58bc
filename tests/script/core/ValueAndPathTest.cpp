// 128-bit values and their text, the path operations, and the class basics
// (Help, GetType, a method called without its object).
#include <gtest/gtest.h>

#include "script/ScriptTestHelpers.h"
#include "script/core/OVFileUtils.h"
#include "script/core/OVU128.h"

namespace {

using rivtest::ScriptHostTest;

// words[0] is the least significant word, so it ends the text: 0x89ABCDEF there gives the last
// eight digits, and 0xFFFFFFFF in words[3] gives the first eight. Zero words keep their digits, so
// the text always has 32 digits after 0x. Each case runs both ways.
TEST(U128Text, TextForms) {
    struct Case {
        uint32_t words[4];
        const char* text;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, "0x00000000000000000000000000000000"},
        {{1, 0, 0, 0}, "0x00000000000000000000000000000001"},
        {{0x89ABCDEF, 0x01234567, 0, 0xFFFFFFFF}, "0xFFFFFFFF000000000123456789ABCDEF"},
    };
    for (const Case& c : cases) {
        OVU128 value;
        value.Set(c.words);
        EXPECT_EQ(value.ToText(), c.text);
        uint32_t parsed[4];
        ParseU128Text(c.text, std::strlen(c.text), parsed);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(parsed[i], c.words[i]) << c.text;
    }
}

// The cut is at the last dot of the whole path, with no regard to slashes, so "old.dir/file"
// splits into "old" and "dir/file". Without a dot the whole text is the name and the extension is
// empty.
TEST(PathOperations, OnTheLastDot) {
    struct Case {
        const char* path;
        const char* name;
        const char* extension;
    };
    const Case cases[] = {
        {"a/b.c.wav", "a/b.c", "wav"},
        {"old.dir/file", "old", "dir/file"},
        {"file", "file", ""},
        {"archive.tar.gz", "archive.tar", "gz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathWithoutExtension(c.path), c.name) << c.path;
        EXPECT_EQ(PathExtension(c.path), c.extension) << c.path;
    }
    // Setting the name drops the folder too, and the dot is written even when the extension is
    // empty, which gives "take.".
    EXPECT_EQ(PathSetName("x/song.wav", "take"), "take.wav");
    EXPECT_EQ(PathSetName("noext", "take"), "take.");
    EXPECT_EQ(PathSetExtension("noext", "wav"), "noext.wav");
    EXPECT_EQ(PathSetExtension("a.b/c", "x"), "a.x");
}

class ClassBasicsTest : public ScriptHostTest {};

TEST_F(ClassBasicsTest, ValuesAndPathsFromScripts) {
    EXPECT_TRUE(Run(R"(
function Main()
  ovDebug:ODS(OVU128():GetAsString())
  ovDebug:ODS(ovFileUtils:GetName("a/b.c.wav") .. "|" .. ovFileUtils:GetExtension("file") .. "|" ..
              ovFileUtils:SetName("x/song.wav", "take") .. "|" .. ovFileUtils:SetExtension("a.b/c", "x"))
  ovDebug:ODS(ovApp:GetType() .. " " .. OVApp():GetType())
  local n = ovApp:Help()
  if n == nil then ovDebug:ODS("help returns nothing") end
end)"));
    EXPECT_TRUE(log.Has("0x00000000000000000000000000000000"));
    EXPECT_TRUE(log.Has("a/b.c||take.wav|a.x"));
    EXPECT_TRUE(log.Has("OVApp OVApp"));
    EXPECT_TRUE(log.Has("help returns nothing"));
    EXPECT_TRUE(log.Has("    Run"));
    EXPECT_TRUE(log.Has("    GetDictionary"));
    // GetType can be called on the object yet stays out of the list that Help logs.
    EXPECT_FALSE(log.Has("    GetType"));
}

// Called with a dot, Quit takes ovSystem as its object; the type check raises an error, so the run
// fails.
TEST_F(ClassBasicsTest, StatelessMethodOnAnotherClassFails) {
    EXPECT_FALSE(Run("function Main() ovApp.Quit(ovSystem) end"));
    EXPECT_TRUE(log.HasPart("OVApp expected, got userdata"));
}

}  // namespace
