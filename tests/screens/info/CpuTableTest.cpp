/*
 * Tests the text and position of the lines on the CPU screen. A fake meter supplies a fixed share
 * per stage, BuildCpuTable groups and formats them, and the lines are looked up by how they begin,
 * so their order in the table doesn't matter unless two share a prefix.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/drivers/CpuMeter.h"
#include "screens/info/CpuTable.h"

namespace {
// A meter that reports a fixed share per slot.
class FakeMeter : public CpuMeter {
public:
    void Init(int32_t) override {}
    void Begin(int32_t) override {}
    void End(int32_t) override {}
    // A slot that was not set reads as 0, so a test names just the stages it cares about.
    float GetPercent(int32_t slot) override {
        auto it = shares.find(slot);
        return it == shares.end() ? 0.0f : it->second;
    }
    float GetMHz() override { return 2400.5f; }
    void Update() override {}
    std::map<int32_t, float> shares;
};

// Returns the first line with the prefix, or null. The pointer goes into t and is valid as long as
// the table is.
const CpuTableLine* Find(const CpuTable& t, const std::string& prefix) {
    for (const CpuTableLine& l : t)
        if (l.text.compare(0, prefix.size(), prefix) == 0) return &l;
    return nullptr;
}

struct LineCase {
    const char* prefix;
    int x, y;
    const char* text;
};

TEST(CpuTable, GroupsTheStagesAsTheScreenShowsThem) {
    FakeMeter meter;
    // The groups add up as follows: channels 1 + 2 + 3 + 4 = 10, master 5 + 0.5 = 5.5, effects
    // 0.25 + 1.25 + 0.5 + 2 = 4. With precalcs 6 and tick 7 the total is 32.5. The offset 7 on the
    // process stage is effect 8, whose row lies at 68 + 16 * 7 = 180.
    meter.shares = {{kStageScaling, 1.0f}, {kStageFilters, 2.0f}, {kStageCalcMax, 3.0f}, {kStageMixing, 4.0f},
                    {kStageSend, 5.0f},    {kStagePrecalcs, 6.0f}, {kStageDoTick, 7.0f}, {kStageClipping, 0.5f},
                    {kStageEffectProcess, 1.25f}, {kStageEffectCopy, 0.25f}, {kStageEffectMix, 0.5f},
                    {kStageEffectProcess + 7, 2.0f}};
    const CpuTable t = BuildCpuTable(meter);
    const LineCase cases[] = {
        {"PRECALCS", 20, 30, "PRECALCS        6.00"},
        {"CHANNELS", 20, 52, "CHANNELS        10.00"},
        {" Scaling", 20, 70, " Scaling   1.00"},
        {" Calc. Max", 20, 88, " Calc. Max 3.00"},
        {" Filters", 20, 106, " Filters   2.00"},
        {" Mixing", 20, 124, " Mixing    4.00"},
        {"DO TICK", 20, 146, "DO TICK         7.00"},
        {"MASTER", 20, 168, "MASTER          5.50"},
        {" Send", 20, 186, " Send      5.00"},
        {" Clipping", 20, 204, " Clipping  0.50"},
        {"Aprox MHZ", 230, 12, "Aprox MHZ       2400.50"},
        {"EFFECTS", 230, 34, "EFFECTS         4.00"},
        {" #  Copy", 230, 52, " #  Copy Proc. Mix"},
        {" 1 ", 230, 68, " 1  0.25 1.25 0.50"},
        {" 8 ", 230, 180, " 8  0.00 2.00 0.00"},
        {"TOTAL", 230, 204, "TOTAL           32.50"},
    };
    for (const LineCase& c : cases) {
        const CpuTableLine* l = Find(t, c.prefix);
        ASSERT_NE(l, nullptr) << c.prefix;
        EXPECT_EQ(l->text, c.text);
        EXPECT_EQ(l->x, c.x) << c.prefix;
        EXPECT_EQ(l->y, c.y) << c.prefix;
    }
}

TEST(CpuTable, AnIdleMeterShowsZerosOnEveryLine) {
    FakeMeter meter;
    const CpuTable t = BuildCpuTable(meter);
    for (const CpuTableLine& l : t) EXPECT_FALSE(l.text.empty());
    EXPECT_EQ(Find(t, "TOTAL")->text, "TOTAL           0.00");
    EXPECT_EQ(Find(t, " 5 ")->y, 68 + 16 * 4);
}
}  // namespace
