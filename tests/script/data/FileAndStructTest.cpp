// Structure definitions, and the file class on a 10-byte fixture: sizes,
// positions, values, arrays and structures, text output.
#include <gtest/gtest.h>

#include "script/ScriptTestHelpers.h"

namespace {

using rivtest::ScriptHostTest;

class FileTest : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        // FF FF 'A' 'B' 00 'C' 12 34 01 02
        rivtest::WriteFileBytes(dir.file("ten.bin"), {0xFF, 0xFF, 'A', 'B', 0, 'C', 0x12, 0x34, 0x01, 0x02});
    }
    // The body is pasted into Main with f open at the start of the fixture. The path travels in
    // the dictionary p, not in the script text, so it needs no quoting. The closing end is added
    // here, so a body may end Main itself and open another function, as the closed-file test does.
    bool RunOnFixture(const std::string& body) {
        const std::string script = "function Main(p)\n  local f = OVFile(p:Get('Path'))\n" + body + "\nend\n";
        WriteScript("t.ovc", script);
        ScriptRef<OVDictionary> params(OVDictionary::Create());
        params->SetString("Path", dir.file("ten.bin").c_str());
        log.texts.clear();
        return ExecuteScriptFile(nullptr, dir.file("t.ovc").c_str(), "Main", params.get(), true);
    }
};

// A position equal to the size is accepted, while 11 and 0 are refused and give the two warnings.
// A refused call leaves the position where it was, so it is still 10.
TEST_F(FileTest, SizePositionsAndValues) {
    EXPECT_TRUE(RunOnFixture(R"(
  ovDebug:ODS("size " .. f:GetSize() .. " at " .. f:GetPosition())
  f:SetPosition(10)
  ovDebug:ODS("at " .. f:GetPosition())
  f:SetPosition(11)
  f:SetPosition(0)
  ovDebug:ODS("still " .. f:GetPosition())
  f:SetPosition(1)
  f:Close()
  f = OVFile(ovFileUtils:GetName(ovScript:GetPath()) .. "missing", true, true, false)
  if f == nil then ovDebug:ODS("quiet nil") end)"));
    EXPECT_TRUE(log.Has("size 10 at 0"));
    EXPECT_TRUE(log.Has("at 10"));
    EXPECT_TRUE(log.Has("still 10"));
    EXPECT_EQ(std::count_if(log.texts.begin(), log.texts.end(),
                            [](const std::string& t) { return t.find("Position parameter out of range") != t.npos; }),
              2);
    EXPECT_TRUE(log.Has("quiet nil"));
}

// The file is opened again to read from the start, since SetPosition refuses 0. OV_STRING with
// size 4 moves the position by all 4 bytes, from 2 to 6, but its text stops at the zero byte and
// is "AB". OV_STRINGSZ meets no zero byte and ends with the file at 10; a number read past the end
// is 0.
TEST_F(FileTest, ReadsByType) {
    EXPECT_TRUE(RunOnFixture(R"(
  ovDebug:ODS("sword " .. f:Read(OV_SWORD))
  f:SetPosition(1)
  f = OVFile(ovScript:GetPath() .. "ten.bin")
  ovDebug:ODS("uword " .. f:Read(OV_UWORD))
  ovDebug:ODS("string " .. f:Read(OV_STRING, 4) .. " at " .. f:GetPosition())
  ovDebug:ODS("bytes " .. f:Read(OV_UBYTE) .. " " .. f:Read(OV_SBYTE))
  f:Read(OV_ARRAY)
  ovDebug:ODS("empty [" .. f:Read(OV_STRING, -1) .. "]")
  ovDebug:ODS("sz [" .. f:Read(OV_STRINGSZ) .. "] at " .. f:GetPosition())
  ovDebug:ODS("past end " .. f:Read(OV_UDWORD))
  f:Close()
  ovDebug:ODS("closed " .. (f:IsOpenned() and "open" or "shut") .. " " .. f:GetPosition()))"));
    for (const char* t : {"sword -1", "uword 65535", "string AB at 6", "bytes 18 52", "empty []",
                          "sz [\x01\x02] at 10", "past end 0", "closed shut 0"}) {
        EXPECT_TRUE(log.Has(t)) << t;
    }
    EXPECT_TRUE(log.HasPart("Datatype invalid"));
    EXPECT_TRUE(log.HasPart("Size parameter out of range"));
}

// Numbers are little endian: the bytes 12 34 read as 0x3412 and swap to 0x1234. The first
// definition covers 1 + 3 + 4 + 1 = 9 bytes, and of its two members "a" Get answers the first,
// 255. The structure still works after the script drops def.
TEST_F(FileTest, ArraysAndStructures) {
    EXPECT_TRUE(RunOnFixture(R"(
  f:SetPosition(6)
  local a = OVArray(OV_UWORD, 1)
  f:ReadArray(a, true)
  ovDebug:ODS(string.format("swapped %X", a:Get(0)))
  f = OVFile(ovScript:GetPath() .. "ten.bin")
  local def = OVStructDef(OV_UBYTE, "a", OV_STRING, 3, "b", OV_UDWORD, "c", OV_UBYTE, "a")
  local s = f:ReadStruct(def)
  def = nil
  ovDebug:ODS("struct " .. s:Get("a") .. " " .. s:Get("b") .. string.format(" %X", s:Get("c")) .. " at " .. f:GetPosition())
  s:Get("zz")
  s:ConvertEndian()
  ovDebug:ODS(string.format("converted %X", s:Get("c")))
  f = OVFile(ovScript:GetPath() .. "ten.bin")
  local wide = f:ReadStruct(OVStructDef(OV_UBYTE, "x", OV_STRING, 2147483647, "huge", OV_UBYTE, "after"))
  ovDebug:ODS("huge " .. string.len(wide:Get("huge")) .. " after " .. wide:Get("after"))
  f = OVFile(ovScript:GetPath() .. "ten.bin")
  local arr = f:ReadStruct(OVStructDef(OV_UBYTE, "x", OV_ARRAY, OV_UWORD, 2, "w", OV_STRINGSZ, "s"))
  local w = arr:Get("w")
  ovDebug:ODS(string.format("array %X %X sz %s", w:Get(0), w:Get(1), arr:Get("s")))
  local empty = OVStruct(nil, OVStructDef(OV_UBYTE, "x"))
  empty:Get("x"))"));
    EXPECT_TRUE(log.Has("swapped 1234"));
    // The literal is split because a hex escape takes in each hex digit that follows: without the
    // gap, A and B would join \xFF.
    EXPECT_TRUE(log.Has("struct 255 \xFF" "AB 34124300 at 9")) << (log.texts.size() > 1 ? log.texts[1] : "");
    EXPECT_TRUE(log.HasPart("MemberName parameter incorrent"));
    // 0x34124300 swaps to 0x00431234, and %X prints no leading zeros.
    EXPECT_TRUE(log.Has("converted 431234"));
    // The huge string gets the 9 bytes left after x, its text ends at the zero byte after 3
    // characters, and the next member finds the file used up and reads 0.
    EXPECT_TRUE(log.Has("huge 3 after 0"));
    EXPECT_TRUE(log.Has("array 41FF 42 sz C\x12" "4\x01\x02"));
    EXPECT_TRUE(log.HasPart("Member (x) has not been read"));
}

// After 1 + 8 bytes a single byte is left for the array, which still has its 4 elements. A type at
// the end without a name is dropped, so the second definition reads one byte; an empty definition
// reads none.
TEST_F(FileTest, DefinitionParsing) {
    EXPECT_TRUE(Run(R"(
function Main()
  local f = OVFile(ovScript:GetPath() .. "ten.bin")
  local s = f:ReadStruct(OVStructDef(OV_UBYTE, "a", OV_STRING, 8, "b", OV_ARRAY, OV_UWORD, 4, "c"))
  ovDebug:ODS("three " .. s:Get("a") .. " " .. s:Get("c"):GetSize())
  f = OVFile(ovScript:GetPath() .. "ten.bin")
  local one = f:ReadStruct(OVStructDef(OV_UBYTE, "a", OV_UWORD))
  ovDebug:ODS("one at " .. f:GetPosition())
  local none = f:ReadStruct(OVStructDef())
  ovDebug:ODS("none at " .. f:GetPosition())
end)"));
    EXPECT_TRUE(log.Has("three 255 4"));
    EXPECT_TRUE(log.Has("one at 1"));
    EXPECT_TRUE(log.Has("none at 1"));
    // One run holds both constructor calls, so false shows that an error was raised but not by
    // which of them.
    EXPECT_FALSE(Run("function Main() OVStructDef(OV_UBYTE) OVStructDef(OV_UBYTE, {}, OV_UBYTE) end"))
        << "a type and a number where the name belongs";
}

// On a closed file every method but IsOpenned, GetSize and GetPosition gives
// no result and reads nothing.
TEST_F(FileTest, ClosedFileMethodsGiveNothing) {
    struct Case {
        const char* call;
        const char* expected;   // what ODS logs of the call's result count and first result
    };
    const Case cases[] = {
        {"f:ReadStruct(OVStructDef(OV_UBYTE, 'a'))", "0"},
        {"f:Read(OV_UBYTE)", "0"},
        {"f:Read(OV_STRING, 2)", "0"},
        {"f:Read(OV_STRINGSZ)", "0"},
        {"f:ReadArray(OVArray(OV_UBYTE, 2))", "0"},
        {"f:SetPosition(2)", "0"},
        {"f:Print('x')", "0"},
        {"f:Close()", "0"},
        {"f:IsOpenned()", "1 false"},
        {"f:GetSize()", "1 0"},
        {"f:GetPosition()", "1 0"},
    };
    for (const Case& c : cases) {
        // The body ends Main and opens Count, whose end comes from RunOnFixture. arg holds the
        // results passed in and getn counts them, which tells a call with no result from one that
        // answers nil.
        EXPECT_TRUE(RunOnFixture(std::string("  f:Close()\n  local n, first = Count(") + c.call +
                                 ")\n  ovDebug:ODS(n == 0 and '0' or (n .. ' ' .. ovBinUtils:ToString(first)))\n"
                                 "end\nfunction Count(...)\n  return table.getn(arg), arg[1]"))
            << c.call;
        ASSERT_FALSE(log.texts.empty()) << c.call;
        EXPECT_EQ(log.texts.back(), c.expected) << c.call;
    }
}

// Numbers go out as text, % is no format sign, and Print adds no separator or line end; without
// arguments it writes nothing.
TEST_F(FileTest, PrintWritesTextsUnchanged) {
    EXPECT_TRUE(Run(R"(
function Main()
  local f = OVFile(ovScript:GetPath() .. "out.txt", false)
  f:Print("a", 5, "b%s")
  f:Print()
  f:Close()
end)"));
    const std::vector<uint8_t> bytes = rivtest::ReadFileBytes(dir.file("out.txt"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a5b%s");
}

// Text printed and not yet on the disk counts in the size, and a position
// inside it can be taken.
TEST_F(FileTest, SizeAndPositionCountTextJustPrinted) {
    // The second Print overwrites from position 3: X replaces the second l, the position moves to
    // 4 and the size stays 5.
    EXPECT_TRUE(Run(R"(
function Main()
  local f = OVFile(ovScript:GetPath() .. "out.txt", false)
  f:Print("hello")
  ovDebug:ODS("size " .. f:GetSize() .. " at " .. f:GetPosition())
  f:SetPosition(3)
  ovDebug:ODS("at " .. f:GetPosition())
  f:Print("X")
  ovDebug:ODS("size " .. f:GetSize() .. " at " .. f:GetPosition())
  f:Close()
end)"));
    EXPECT_TRUE(log.Has("size 5 at 5"));
    EXPECT_TRUE(log.Has("at 3"));
    EXPECT_TRUE(log.Has("size 5 at 4"));
    EXPECT_FALSE(log.HasPart("Position parameter out of range"));
    const std::vector<uint8_t> bytes = rivtest::ReadFileBytes(dir.file("out.txt"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "helXo");
}

// A file that can't be opened makes the constructor answer nil with a warning, and the script goes
// on.
TEST_F(FileTest, MissingFileWarnsWithThePath) {
    EXPECT_TRUE(Run("function Main() if OVFile('/nonexistent/x.bin') == nil then ovDebug:ODS('nil') end end"));
    EXPECT_TRUE(log.HasPart("File(/nonexistent/x.bin) can't be openned"));
    EXPECT_TRUE(log.Has("nil"));
}

}  // namespace
