// The dictionary: one item per key across the three kinds, enumeration by
// kind and CRC order, object references, and the script methods' warnings.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Crc32.h"
#include "script/ScriptTestHelpers.h"
#include "script/core/OVDictionary.h"
#include "script/core/OVU128.h"

namespace {

using rivtest::ScriptHostTest;

class DictionaryTest : public ScriptHostTest {};

TEST_F(DictionaryTest, SettingAnotherKindReplacesTheItem) {
    ScriptRef<OVDictionary> d(OVDictionary::Create());
    d->SetNumber("a", 1);
    d->SetString("a", "x");
    EXPECT_EQ(d->GetNumItems(), 1);
    // The output pointer may be null, which turns the getter into a test for an item of that kind.
    EXPECT_FALSE(d->GetNumber("a", nullptr));
    std::string text;
    EXPECT_TRUE(d->GetString("a", &text));
    EXPECT_EQ(text, "x");
    auto* value = new OVU128;
    d->SetObject("a", value);
    // The new object starts with one reference, held by the test, and the dictionary adds its own.
    // Replacing the item with a number below drops the count to 1, so the object survives until
    // the test's Release.
    EXPECT_EQ(value->GetRefCount(), 2);
    EXPECT_FALSE(d->GetString("a", nullptr));
    d->SetNumber("a", 2);
    EXPECT_EQ(value->GetRefCount(), 1);
    EXPECT_EQ(d->GetNumItems(), 1);
    value->Release();
}

TEST_F(DictionaryTest, ItemNamesByKindThenCrcOrder) {
    ScriptRef<OVDictionary> d(OVDictionary::Create());
    auto* value = new OVU128;
    // Items go in as object, strings, number and must come out the other way round: the number at
    // index 0, strings at 1 to 4, the object at 5. Index 6 and -1 give null.
    d->SetObject("obj", value);
    value->Release();
    const char* strings[] = {"s1", "s2", "s3", "s4"};
    for (const char* s : strings) d->SetString(s, "v");
    d->SetNumber("num", 3);
    EXPECT_STREQ(d->GetItemName(0), "num");
    // The expected order is computed with the same CRC function, so it does not depend on the
    // order of insertion.
    std::vector<std::string> byCrc(std::begin(strings), std::end(strings));
    std::sort(byCrc.begin(), byCrc.end(),
              [](const std::string& a, const std::string& b) { return StringCrc32(a.c_str()) < StringCrc32(b.c_str()); });
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d->GetItemName(1 + i), byCrc[size_t(i)]);
    EXPECT_STREQ(d->GetItemName(5), "obj");
    EXPECT_EQ(d->GetItemName(6), nullptr);
    EXPECT_EQ(d->GetItemName(-1), nullptr);
}

TEST_F(DictionaryTest, ClearReleasesObjectsOnceWhileLive) {
    auto* value = new OVU128;
    auto* d = OVDictionary::Create();
    d->SetObject("v", value);
    // Clear gives up the reference to value and ends the dictionary's live state. The Release that
    // follows must not give it up again, or value would be freed while the test still holds it.
    d->Clear();
    EXPECT_EQ(value->GetRefCount(), 1);
    EXPECT_FALSE(d->IsLive());
    d->Release();
    EXPECT_EQ(value->GetRefCount(), 1);
    value->Release();
}

TEST_F(DictionaryTest, ScriptMethods) {
    EXPECT_TRUE(Run(R"(
function Main()
  local d = OVDictionary()
  d:Set("a", 1)
  d:Set("a", "x")
  ovDebug:ODS(d:GetItemType("a") .. " " .. d:GetNumItems() .. " " .. d:Get("a"))
  d:Set(5, "five")
  ovDebug:ODS("by number " .. d:Get("5"))
  d:Set("b", true)
  d:Set("a", ovFileUtils)
  ovDebug:ODS("kept " .. d:Get("a"))
  local v = OVU128()
  d:Set("o", v)
  ovDebug:ODS(d:GetItemType("o") .. " " .. d:Get("o"):GetType())
  d:Remove("o")
  d:Remove("o")
  d:GetItemName(-1)
  d:GetItemName(d:GetNumItems())
  ovDebug:ODS("item " .. d:GetItemName(1.9))
  if d:Get("missing") == nil then ovDebug:ODS("nil") end
  d:GetItemType("missing")
  ovDebug:ODS(tostring == nil and "ok" or "?")
end)"));
    for (const char* expected : {"String 1 x", "by number five", "kept x", "OVObject OVU128", "nil", "ok"}) {
        EXPECT_TRUE(log.Has(expected)) << expected;
    }
    // Seven texts come from ODS and seven are warnings: two for unsupported values, one for the
    // second Remove, two for bad indexes and two for looking up "missing". After "o" is removed,
    // "a" and "5" remain, so GetNumItems gives the index 2 named below. Index 1.9 is cut to 1;
    // rounded up to 2 it would be out of range.
    EXPECT_EQ(log.texts.size(), 14u) << "one warning each";
    for (const char* warning : {"DataType not supported by OVDictionary", "Error removing data(o) from dictionary",
                                "Error accessing to the data item with index (-1), possible out of range",
                                "Error accessing to the data item with index (2), possible out of range",
                                "Data with the ID(missing) not found"}) {
        EXPECT_TRUE(log.HasPart(warning)) << warning;
    }
    EXPECT_EQ(std::count_if(log.texts.begin(), log.texts.end(),
                            [](const std::string& t) { return t.find("DataType not supported") != t.npos; }),
              2);
}

}  // namespace
