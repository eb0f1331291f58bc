/*
 * Tests the rules by which the configuration screen's plus and minus buttons change a value.
 * Amplification is a float with its own step function and a truncated percent display; the integer
 * settings go through StepConfigValue, which picks the range or list of values by stepper. The
 * last tests tie those values to their index or stored form and check the table that joins each
 * stepper to its two buttons in the layout.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "screens/info/ConfigSteps.h"

namespace {
constexpr auto Up = StepDirection::Up;
constexpr auto Down = StepDirection::Down;

// The step is 0.01 and the result is held within 0 and 1: 0.995 + 0.01 would be 1.005 and becomes
// 1, and 0.004 - 0.01 would be negative and becomes 0.
TEST(ConfigSteps, AmplificationStepsByAHundredthWithinItsEnds) {
    struct Case {
        const char* name;
        float from;
        StepDirection dir;
        float to;
    };
    const Case cases[] = {
        {"up to the top", 0.995f, Up, 1.0f},     {"down to the bottom", 0.004f, Down, 0.0f},
        {"up from between", 0.505f, Up, 0.515f}, {"down from between", 0.505f, Down, 0.495f},
        {"at the top", 1.0f, Up, 1.0f},          {"at the bottom", 0.0f, Down, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(StepAmplification(c.from, c.dir), c.to) << c.name;
}

TEST(ConfigSteps, AmplificationShowsTruncatedPercent) {
    struct Case {
        float volume;
        int32_t percent;
    };
    // The fraction is cut, not rounded: 0.515 is 51.5 percent and shows 51, and 0.0099 still shows
    // 0.
    const Case cases[] = {{0.507f, 50}, {0.515f, 51}, {0.999f, 99}, {1.0f, 100}, {0.0f, 0}, {0.0099f, 0}};
    for (const Case& c : cases) EXPECT_EQ(AmplificationPercent(c.volume), c.percent) << c.volume;
}

// Every press shows the next percent: "+" from 0 to 1 and "-" back, stepping
// the value as the screen does.
TEST(ConfigSteps, EveryAmplificationStepShowsItsPercent) {
    // The same float is carried through all 200 steps, so rounding errors could add up. Since the
    // display truncates, a value a hair under 0.29 would show 28 and the press would seem to do
    // nothing.
    float volume = 0.0f;
    for (int percent = 1; percent <= 100; ++percent) {
        volume = StepAmplification(volume, StepDirection::Up);
        EXPECT_EQ(AmplificationPercent(volume), percent) << volume;
    }
    for (int percent = 99; percent >= 0; --percent) {
        volume = StepAmplification(volume, StepDirection::Down);
        EXPECT_EQ(AmplificationPercent(volume), percent) << volume;
    }
}

struct StepCase {
    const char* name;
    ConfigStepper stepper;
    int32_t from;
    StepDirection dir;
    int32_t to;
};

// Each StepCase becomes a test of its own, so one failing row doesn't hide the others.
class Steppers : public testing::TestWithParam<StepCase> {};

TEST_P(Steppers, OneStep) {
    const StepCase& c = GetParam();
    EXPECT_EQ(StepConfigValue(c.stepper, c.from, c.dir), c.to);
}

// The rows pin the ends of each range and, for pattern channels, the order 4, 8, 16, 24, 32, Auto.
// A count outside that list, such as 12, is treated as Auto, so one step down gives 32. The lambda
// turns the name into part of the test name, which gtest requires to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, Steppers,
    testing::Values(StepCase{"LatencyAt2Down", ConfigStepper::Latency, 2, Down, 2},
                    StepCase{"LatencyAt3Down", ConfigStepper::Latency, 3, Down, 2},
                    StepCase{"LatencyUp", ConfigStepper::Latency, 2, Up, 3},
                    StepCase{"LatencyHasNoCeiling", ConfigStepper::Latency, 5944, Up, 5945},
                    StepCase{"InterpolationTop", ConfigStepper::Interpolation, 3, Up, 3},
                    StepCase{"InterpolationBottom", ConfigStepper::Interpolation, 1, Down, 1},
                    StepCase{"InterpolationUp", ConfigStepper::Interpolation, 1, Up, 2},
                    StepCase{"MidiInTop", ConfigStepper::MidiIn, 15, Up, 15},
                    StepCase{"MidiInBottom", ConfigStepper::MidiIn, 0, Down, 0},
                    StepCase{"PortUp", ConfigStepper::MidiOutPort, 4, Up, 5},
                    StepCase{"DelayAt0", ConfigStepper::MidiOutDelay, 0, Down, 0},
                    StepCase{"DelayAt500", ConfigStepper::MidiOutDelay, 500, Up, 500},
                    StepCase{"ChannelsAutoNext", ConfigStepper::PatternChannels, kChannelsAuto, Up, kChannelsAuto},
                    StepCase{"ChannelsAutoPrevious", ConfigStepper::PatternChannels, kChannelsAuto, Down, 32},
                    StepCase{"Channels32Next", ConfigStepper::PatternChannels, 32, Up, kChannelsAuto},
                    StepCase{"Channels4Previous", ConfigStepper::PatternChannels, 4, Down, 4},
                    StepCase{"Channels8Previous", ConfigStepper::PatternChannels, 8, Down, 4},
                    StepCase{"ChannelsOddCountsAsAuto", ConfigStepper::PatternChannels, 12, Down, 32},
                    StepCase{"KeyRateTop", ConfigStepper::KeyRepeatRate, 50, Up, 50},
                    StepCase{"KeyRateBottom", ConfigStepper::KeyRepeatRate, 1, Down, 1},
                    StepCase{"KeyDelayBottom", ConfigStepper::KeyRepeatDelay, 0, Down, 0},
                    StepCase{"MouseRateTop", ConfigStepper::MouseRepeatRate, 50, Up, 50},
                    StepCase{"MouseRateBottom", ConfigStepper::MouseRepeatRate, 1, Down, 1},
                    StepCase{"MouseDelayTop", ConfigStepper::MouseRepeatDelay, 50, Up, 50},
                    StepCase{"MouseDelayBottom", ConfigStepper::MouseRepeatDelay, 0, Down, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigSteps, HoldingPlusOnTheKeyRateStopsAt50) {
    int32_t v = 20;
    // Thirty steps lead from 20 to 50, and the other seventy must leave the value there.
    for (int i = 0; i < 100; ++i) v = StepConfigValue(ConfigStepper::KeyRepeatRate, v, Up);
    EXPECT_EQ(v, 50);
}

TEST(ConfigSteps, PatternChannelsIndexOfEachSetting) {
    const int32_t counts[] = {4, 8, 16, 24, 32, kChannelsAuto};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(PatternChannelsIndex(counts[i]), i);
}

TEST(ConfigSteps, InterpolationSettingOfEachMode) {
    // Modes count from 1 while the stored setting counts from 0.
    EXPECT_EQ(InterpolationSetting(1), 0);
    EXPECT_EQ(InterpolationSetting(2), 1);
    EXPECT_EQ(InterpolationSetting(3), 2);
}

TEST(ConfigSteps, EveryStepperHasItsOwnPairInTheLayout) {
    // Plus and minus regions share one set. insert().second is false for a region already present,
    // so a button used twice fails, whether by two steppers or by both directions of one.
    std::set<int> regions;
    for (size_t i = 0; i < kConfigStepperCount; ++i) {
        const ConfigStepperRow& row = kConfigStepperRows[i];
        // Row i has to belong to stepper i, so the table's order must follow the enum.
        EXPECT_EQ(size_t(row.stepper), i);
        EXPECT_TRUE(regions.insert(int(row.plus)).second);
        EXPECT_TRUE(regions.insert(int(row.minus)).second);
        const LayoutRegion& plus = RegionAt(kConfigLayout, row.plus);
        const LayoutRegion& minus = RegionAt(kConfigLayout, row.minus);
        EXPECT_EQ(plus.w, 16);
        EXPECT_EQ(minus.x - plus.x, 18);
        EXPECT_EQ(minus.y, plus.y);
    }
}
}  // namespace
