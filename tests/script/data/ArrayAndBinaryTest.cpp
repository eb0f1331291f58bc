// Typed arrays and binary operations: value ranges per type, byte order,
// bit tests and number texts, as scripts see them.
#include <gtest/gtest.h>

#include "script/ScriptTestHelpers.h"
#include "script/data/OVArray.h"
#include "script/data/OVBinUtils.h"

namespace {

using rivtest::ScriptHostTest;

class ArrayTest : public ScriptHostTest {
protected:
    // Runs one script expression inside Main and answers what ODS logged of it.
    std::string Eval(const std::string& expression) {
        // Earlier texts go first, so back() and LastWarning speak of this run alone.
        log.texts.clear();
        // ToString puts quotes around a string and none around a number, so the expected results
        // tell the types apart.
        const bool ok = Run("function Main() ovDebug:ODS(ovBinUtils:ToString(" + expression + ")) end");
        if (!ok || log.texts.empty()) return "<failed>";
        return log.texts.back();
    }
    // The last warning's message part, "" when none.
    std::string LastWarning() const {
        // The search runs from the newest text back, so the latest warning wins. The cut is at the
        // last ": ", so a message that itself holds ": " would come back as its tail.
        for (auto it = log.texts.rbegin(); it != log.texts.rend(); ++it) {
            const size_t at = it->rfind(": ");
            if (it->rfind("WARNING", 0) == 0 && at != std::string::npos) return it->substr(at + 2);
        }
        return "";
    }
};

// Types narrower than 32 bits refuse a value outside their range and leave the element at zero,
// while the 32-bit types wrap: -1 in OV_UDWORD reads back as 4294967295, and 4294967295 in
// OV_SDWORD as -1. A fraction is cut off first, so 255.9 fits a byte as 255.
TEST_F(ArrayTest, SetRangesPerType) {
    struct Case {
        const char* type;
        double value;
        const char* warning;   // nullptr: stored
        double readBack;
    };
    const Case cases[] = {
        {"OV_UBYTE", 255, nullptr, 255},     {"OV_UBYTE", 256, "Value parameter out of range", 0},
        {"OV_UBYTE", -1, "Value parameter out of range", 0}, {"OV_UBYTE", 255.9, nullptr, 255},
        {"OV_SBYTE", -128, nullptr, -128},   {"OV_SBYTE", 128, "Value parameter out of range", 0},
        {"OV_UWORD", 65535, nullptr, 65535}, {"OV_UWORD", 65536, "Value parameter out of range", 0},
        {"OV_SWORD", -32768, nullptr, -32768}, {"OV_SWORD", 32768, "Value parameter out of range", 0},
        {"OV_UDWORD", 4294967295.0, nullptr, 4294967295.0}, {"OV_UDWORD", -1, nullptr, 4294967295.0},
        {"OV_SDWORD", 4294967295.0, nullptr, -1}, {"OV_FLOAT", 0.1, nullptr, double(0.1f)},
        {"OV_DOUBLE", 0.1, nullptr, 0.1},
    };
    for (const Case& c : cases) {
        log.texts.clear();
        char script[512];
        // Seventeen significant digits carry a double through text without loss, so the rounding
        // to float in the OV_FLOAT case shows. %% leaves a single % for the script's own format
        // call.
        std::snprintf(script, sizeof script,
                      "function Main() local a = OVArray(%s, 4) a:Set(0, %.17g) "
                      "ovDebug:ODS(string.format('%%.17g', a:Get(0))) end",
                      c.type, c.value);
        EXPECT_TRUE(Run(script)) << c.type << " " << c.value;
        EXPECT_EQ(LastWarning(), c.warning ? c.warning : "") << c.type << " " << c.value;
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.17g", c.readBack);
        EXPECT_EQ(log.texts.back(), expected) << c.type << " " << c.value;
    }
}

// A value no element can hold and an index that names no element (NaN and
// infinities included) warn and store nothing.
TEST_F(ArrayTest, NonFiniteValuesAndIndexes) {
    struct Case {
        const char* type;
        const char* call;        // on a, whose element 0 holds 7 and element 1 holds 9
        const char* warning;     // nullptr: none
        const char* element0;    // element 0 afterwards
        const char* element1;
    };
    // Wrapping has a limit: 4294967296 + 5 stores 5, but 1e300 is refused like an infinity. In
    // scripts 1/0 is infinity and 0/0 is NaN.
    const Case cases[] = {
        {"OV_UBYTE", "a:Set(1, 1/0)", "Value parameter out of range", "7", "9"},
        {"OV_UBYTE", "a:Set(0, 0/0)", "Value parameter out of range", "7", "9"},
        {"OV_SWORD", "a:Set(1, -1/0)", "Value parameter out of range", "7", "9"},
        {"OV_UDWORD", "a:Set(1, 1/0)", "Value parameter out of range", "7", "9"},
        {"OV_SDWORD", "a:Set(0, 0/0)", "Value parameter out of range", "7", "9"},
        {"OV_SDWORD", "a:Set(0, 1e300)", "Value parameter out of range", "7", "9"},
        {"OV_UDWORD", "a:Set(1, 4294967296 + 5)", nullptr, "7", "5"},
        {"OV_DOUBLE", "a:Set(1, 1/0)", nullptr, "7", "inf"},
        {"OV_UBYTE", "a:Set(0/0, 1)", "Index parameter out of range", "7", "9"},
        {"OV_UBYTE", "a:Set(1/0, 1)", "Index parameter out of range", "7", "9"},
        {"OV_UBYTE", "a:Get(0/0)", "Index parameter out of range", "7", "9"},
        {"OV_UBYTE", "a:Get(-1/0)", "Index parameter out of range", "7", "9"},
        {"OV_FLOAT", "a:Get(0/0)", "Index parameter out of range", "7", "9"},
    };
    for (const Case& c : cases) {
        log.texts.clear();
        // Both elements get known values first, so a refused call that still wrote to one of them
        // would show. r stays nil when the call gives no result, and 'result' is then not logged.
        const std::string script = std::string("function Main() local a = OVArray(") + c.type +
                                   ", 2) a:Set(0, 7) a:Set(1, 9) local r = " + c.call +
                                   " if r ~= nil then ovDebug:ODS('result') end"
                                   " ovDebug:ODS(string.format('%g %g', a:Get(0), a:Get(1))) end";
        EXPECT_TRUE(Run(script)) << c.type << " " << c.call;
        EXPECT_EQ(LastWarning(), c.warning ? c.warning : "") << c.type << " " << c.call;
        EXPECT_FALSE(log.Has("result")) << c.type << " " << c.call;
        ASSERT_FALSE(log.texts.empty());
        EXPECT_EQ(log.texts.back(), std::string(c.element0) + " " + c.element1) << c.type << " " << c.call;
    }
}

// These methods warn and let the script go on, so one run passes through them all. Compare(b, 2,
// 3) starts at element 2 and wants 3 elements, which ends past the 4 there are; Compare(b, 0, 0)
// compares nothing and answers equal.
TEST_F(ArrayTest, ArrayMethodsWarnAndStop) {
    EXPECT_TRUE(Run(R"(
function Main()
  local a = OVArray(OV_UBYTE, 4)
  a:Set(3, 255)
  a:Set(4, 0)
  a:Get(-1)
  ovDebug:ODS("size " .. a:GetSize() .. " zero " .. a:Get(0))
  local d = OVArray(OV_DOUBLE, 3)
  d:ConvertEndian()
  local b = OVArray(OV_UBYTE, 4)
  b:Set(3, 255)
  ovDebug:ODS(a:Compare(b) and "same" or "differ")
  a:Compare(b, 2, 3)
  a:Compare(d)
  a:Compare(OVArray(OV_UBYTE, 5))
  ovDebug:ODS(a:Compare(b, 0, 0) and "empty equal" or "?")
end)"));
    EXPECT_TRUE(log.Has("size 4 zero 0"));
    EXPECT_TRUE(log.Has("same"));
    EXPECT_TRUE(log.Has("empty equal"));
    // ConvertEndian warns for each of the three doubles, not once for the call.
    EXPECT_EQ(std::count_if(log.texts.begin(), log.texts.end(),
                            [](const std::string& t) { return t.find("Double endian conversion not supported") != t.npos; }),
              3);
    for (const char* w : {"Index parameter out of range", "Section to compare out of bounds",
                          "Arrays data types are different", "Array sizes are different"}) {
        EXPECT_TRUE(log.HasPart(w)) << w;
    }
}

// Unlike the methods, the constructor raises an error, so Run answers false. The last case asks
// for 2147483647 * 8 bytes, close to 16 GiB.
TEST_F(ArrayTest, ConstructorRefusesBadTypesAndCounts) {
    struct Case {
        const char* args;
        const char* error;
    };
    const Case cases[] = {
        {"OV_STRING, 4", "Array type can't be created"},
        {"11, 4", "Array type can't be created"},
        {"OV_UBYTE, -1", "Array of (-1) elements can't be created"},
        {"OV_DOUBLE, 2147483647", "Array of (2147483647) elements can't be created"},
    };
    for (const Case& c : cases) {
        log.texts.clear();
        EXPECT_FALSE(Run(std::string("function Main() local a = OVArray(") + c.args + ") end")) << c.args;
        EXPECT_TRUE(log.HasPart(c.error)) << c.args;
    }
}

// ToNumber takes the base from the prefix, so '010' is 8. It stops at the first character that is
// no digit and holds a number that is too large at 2147483647.
TEST_F(ArrayTest, BinaryOperationTable) {
    struct Case {
        const char* expression;
        const char* result;
    };
    // Not keeps the low 8 bits of an OV_UBYTE, so 256 becomes 0 and its logical not is 1, while Or
    // keeps the 256 and gives 257. OV_SWORD 255 is 0x00FF, swapped 0xFF00, which reads as -256.
    // Bit numbers wrap at 32, so bit 32 tests bit 0. Bit 10 of an OV_SBYTE -1 is on because the
    // sign extends.
    const Case cases[] = {
        {"ovBinUtils:Not(OV_UBYTE, 256)", "1"},
        {"ovBinUtils:Not(OV_UDWORD, 5)", "0"},
        {"ovBinUtils:ConvertEndian(OV_UWORD, 4660)", "13330"},   // 0x1234 -> 0x3412
        {"ovBinUtils:ConvertEndian(OV_SWORD, 255)", "-256"},
        {"ovBinUtils:ConvertEndian(OV_UBYTE, 300)", "44"},
        {"ovBinUtils:ConvertEndian(OV_UDWORD, 16909060)", "67305985"},   // 0x01020304 -> 0x04030201
        {"ovBinUtils:ConvertEndian(OV_SDWORD, 255)", "-16777216"},
        {"ovBinUtils:IsBitOn(OV_SBYTE, 10, -1)", "true"},
        {"ovBinUtils:IsBitOn(OV_UBYTE, 10, 255)", "false"},
        {"ovBinUtils:IsBitOn(OV_UDWORD, 32, 1)", "true"},
        {"ovBinUtils:And(OV_SDWORD, -1, 4294967295)", "-1"},
        {"ovBinUtils:And(OV_UDWORD, -1, 255)", "255"},
        {"ovBinUtils:Or(OV_UBYTE, 256, 1)", "257"},
        {"ovBinUtils:FloatToInt(-2.9)", "-2"},
        {"ovBinUtils:ToHex(255)", "\"FF\""},
        {"ovBinUtils:ToHex(255, 4)", "\"00FF\""},
        {"ovBinUtils:ToHex(-1)", "\"FFFFFFFF\""},
        {"ovBinUtils:ToString(5, 3)", "\"005\""},
        {"ovBinUtils:ToString(-5, 3)", "\"-05\""},
        {"ovBinUtils:ToString(2.5)", "\"2.5\""},
        {"true", "true"},
        {"'abc'", "\"abc\""},
        {"ovBinUtils:ToNumber('0x1F')", "31"},
        {"ovBinUtils:ToNumber('010')", "8"},
        {"ovBinUtils:ToNumber('12abc')", "12"},
        {"ovBinUtils:ToNumber('  -7')", "-7"},
        {"ovBinUtils:ToNumber('zz')", "0"},
        {"ovBinUtils:ToNumber('99999999999')", "2147483647"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
    // Each Eval clears the log, so the case runs again here to leave its warning behind. 300 does
    // not fit a byte and becomes 300 - 256 = 44.
    EXPECT_EQ(Eval("ovBinUtils:ConvertEndian(OV_UBYTE, 300)"), "44");
    EXPECT_EQ(LastWarning(), "Value out of DataType range");
    log.texts.clear();
    // A refused type is a warning and not an error, so the run itself succeeds.
    EXPECT_TRUE(Run("function Main() ovBinUtils:And(OV_FLOAT, 1, 1) end"));
    EXPECT_EQ(LastWarning(), "DataType invalid for Binary operations");
}

// The width is a minimum: 123 at width 1 keeps its three digits. The minus sign counts in the
// width, so -12 at 500 is the sign, 497 zeros and two digits.
TEST(NumberTexts, AnyDigitCount) {
    EXPECT_EQ(HexText(0xAB, 300).size(), 300u);
    EXPECT_EQ(HexText(0xAB, 300).substr(298), "AB");
    EXPECT_EQ(PaddedDecimalText(-12, 500).size(), 500u);
    EXPECT_EQ(PaddedDecimalText(-12, 500).substr(0, 2), "-0");
    EXPECT_EQ(PaddedDecimalText(123, 1), "123");
}

TEST(ArrayStorage, StartsZeroFilled) {
    ScriptRef<OVArray> a(OVArray::Create());
    ASSERT_EQ(a->Allocate(OV_SDWORD, 1000), OVArray::AllocateResult::kOk);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a->Get(i), 0.0);
    // A refused Allocate does not keep the earlier count: the 1000 elements are no longer there
    // and the count is 0.
    EXPECT_EQ(a->Allocate(OV_SDWORD, -5), OVArray::AllocateResult::kBadCount);
    EXPECT_EQ(a->GetCount(), 0);
}

}  // namespace
