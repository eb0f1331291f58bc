// The extended instrument editor's steppers and names without a window.
#include <gtest/gtest.h>

#include <string>

#include "engine/model/Instrument.h"
#include "engine/model/Song.h"
#include "screens/instrument/ExtendedValues.h"

namespace rivtest {
namespace {

// Returns what the editor would print for a stepper. A null instrument is allowed, as an empty
// slot has none, and gives each row's default text.
std::string Shown(const Instrument* ins, InsEExtStepper which) {
    char text[32];
    FormatStepper(ins, which, text, sizeof text);
    return text;
}

// "Off" is a state below 0 and not a value: from Off a step up gives 0, then 1; two steps down
// pass 0 and reach Off again.
TEST(ExtendedSteppers, BankTurnsOffBelowZeroAndOnAtZero) {
    Instrument ins;
    EXPECT_EQ(Shown(&ins, InsEExtStepper::Bank), " Off");
    StepStepper(ins, InsEExtStepper::Bank, 1);
    EXPECT_EQ(Shown(&ins, InsEExtStepper::Bank), "0000");
    StepStepper(ins, InsEExtStepper::Bank, 1);
    EXPECT_EQ(Shown(&ins, InsEExtStepper::Bank), "0001");
    StepStepper(ins, InsEExtStepper::Bank, -1);
    StepStepper(ins, InsEExtStepper::Bank, -1);
    EXPECT_EQ(Shown(&ins, InsEExtStepper::Bank), " Off");
    // Switches the bank on directly, then sets the highest 14-bit number, 16383, which a further
    // step must leave alone.
    ins.GetMidiSettings()[kMidiSendBank] = 1;
    ins.SetMidiBank(16383);
    StepStepper(ins, InsEExtStepper::Bank, 1);
    EXPECT_EQ(Shown(&ins, InsEExtStepper::Bank), "16383");
}

TEST(ExtendedSteppers, BalanceShowsItsSideAndCentre) {
    struct Case {
        int value;
        const char* text;
    };
    // The text is the distance from 64 with its side: 60 is L04, 70 is R06. The left side reaches
    // one further than the right, 64 against 63.
    const Case cases[] = {{64, "CTR"}, {60, "L04"}, {70, "R06"}, {0, "L64"}, {127, "R63"}};
    for (const Case& c : cases) {
        Instrument ins;
        ins.GetMidiSettings()[kMidiSendBalance] = 1;
        ins.GetMidiSettings()[kMidiBalance] = uint8_t(c.value);
        EXPECT_EQ(Shown(&ins, InsEExtStepper::Balance), c.text) << c.value;
    }
    // Balance and volume start off; the first step up switches the volume on without also raising
    // it.
    Instrument off;
    EXPECT_EQ(Shown(&off, InsEExtStepper::Balance), "Off");
    StepStepper(off, InsEExtStepper::Volume, 1);
    EXPECT_EQ(Shown(&off, InsEExtStepper::Volume), "000") << "an off volume turns on at 0";
    StepStepper(off, InsEExtStepper::Volume, -1);
    EXPECT_EQ(Shown(&off, InsEExtStepper::Volume), "Off");
}

TEST(ExtendedSteppers, RowsStopAtTheirEnds) {
    Instrument ins;
    // The step counts in this test exceed the rows' ranges on purpose, so the result shows the end
    // stop and not the number of steps.
    for (int i = 0; i < 20; ++i) StepStepper(ins, InsEExtStepper::Channel, 1);
    EXPECT_EQ(Shown(&ins, InsEExtStepper::Channel), "16");
    for (int i = 0; i < 300; ++i) StepStepper(ins, InsEExtStepper::Program, 1);
    EXPECT_EQ(Shown(&ins, InsEExtStepper::Program), " 256");
    for (int i = 0; i < 300; ++i) StepStepper(ins, InsEExtStepper::Transpose, -1);
    EXPECT_EQ(Shown(&ins, InsEExtStepper::Transpose), "-128");
    Instrument fresh;
    EXPECT_EQ(Shown(&fresh, InsEExtStepper::Transpose), " 000");
    // Without an instrument each row still has a text, and the two differ: the channel shows 00,
    // the program its first number.
    EXPECT_EQ(Shown(nullptr, InsEExtStepper::Channel), "00");
    EXPECT_EQ(Shown(nullptr, InsEExtStepper::Program), " 001");
    for (int i = 0; i < 20; ++i) StepTarget(ins, 1);
    EXPECT_EQ(ins.GetMidiSettings()[kMidiPort], 15) << "ports 0..15";
    // StepTarget changes the port or the synth slot depending on the output kind, so the same call
    // now runs to 127 instead of 15.
    SetOutputKind(ins, 1);
    for (int i = 0; i < 200; ++i) StepTarget(ins, 1);
    EXPECT_EQ(ins.GetMidiSettings()[kMidiSynthSlot], 127) << "synth slots 0..127";
}

TEST(ExtendedSteppers, ControllerMapRunsFromNoneThroughZeroTo7F) {
    Instrument ins;
    char text[32];
    FormatController(&ins, 3, text, sizeof text);
    EXPECT_STREQ(text, "None");
    // From None the first step lands on controller 0 and a step down returns to None, so 0 stays
    // usable as a real controller number.
    StepController(ins, 3, 1);
    FormatController(&ins, 3, text, sizeof text);
    EXPECT_STREQ(text, "00: BankSelMSB");
    StepController(ins, 3, -1);
    FormatController(&ins, 3, text, sizeof text);
    EXPECT_STREQ(text, "None");
    ins.GetMidiSettings()[kMidiControllerMap + 3] = 127;
    StepController(ins, 3, 1);
    FormatController(&ins, 3, text, sizeof text);
    EXPECT_STREQ(text, "7F: PolyModOn");
    // The number is printed as stored, 200 = C8 hex, while the name is taken from the last entry,
    // 127. The display does not correct the stored value.
    ins.GetMidiSettings()[kMidiControllerMap + 3] = 200;  // as a file may hold it
    FormatController(&ins, 3, text, sizeof text);
    EXPECT_STREQ(text, "C8: PolyModOn") << "held to the table before lookup";
}

TEST(ExtendedSteppers, RemapStopsAtXDelayAndLeavesTheHiddenEntries) {
    Instrument ins;
    // 30 steps are more than the 20 from entry 0 to XDelay, which is 14 hex = 20.
    for (int i = 0; i < 30; ++i) StepRemap(ins, 0, 1);
    char text[32];
    FormatRemap(&ins, 0, text, sizeof text);
    EXPECT_STREQ(text, "14: XDelay");
    for (int i = 0; i < 30; ++i) StepRemap(ins, 1, -1);
    FormatRemap(&ins, 1, text, sizeof text);
    EXPECT_STREQ(text, "00: Arpeggio  ");
    // Stepping entries 0 and 1 must not touch the others: entry 16 still maps to itself.
    EXPECT_EQ(ins.GetEffectMap(16), 16u);
    FormatRemap(nullptr, 0, text, sizeof text);
    EXPECT_STREQ(text, "None");
}

TEST(ExtendedNames, ControllerAndEffectTables) {
    struct Case {
        uint8_t number;
        const char* name;
    };
    // Unnamed controllers show their number; three-digit ones leave out the space before it, as
    // "Control102" against "Control 35".
    const Case cases[] = {{3, "Control 3"},     {35, "Control 35"},    {102, "Control102"}, {119, "Control119"},
                          {7, "MainVolume"},    {64, "Sustain"},       {99, "NRPN MSB"},    {127, "PolyModOn"}};
    for (const Case& c : cases) EXPECT_STREQ(ControllerName(c.number), c.name) << int(c.number);
    EXPECT_STREQ(EffectName(0), "Arpeggio  ");
    EXPECT_STREQ(EffectName(20), "XDelay");
    // Effect numbers past the last name are held to it, so 99 reads like 20.
    EXPECT_STREQ(EffectName(99), "XDelay");
}

TEST(ExtendedTune, SliderEndsAndSteps) {
    Instrument ins;
    // The slider's 0..1 covers -64..64, both ends included.
    SetTuneFromSlider(ins, InsEExtSlider::Transpose, 0.0f);
    EXPECT_EQ(ins.m_nTranspose, -64);
    SetTuneFromSlider(ins, InsEExtSlider::Transpose, 1.0f);
    EXPECT_EQ(ins.m_nTranspose, 64);
    StepTune(ins, InsEExtSlider::FineTune, -1);
    EXPECT_EQ(ins.m_nFineTune, -1);
    char text[32];
    FormatTune(-5, text, sizeof text);
    EXPECT_STREQ(text, "         -05");
    FormatTune(64, text, sizeof text);
    EXPECT_STREQ(text, "         +64");
}

TEST(ExtendedOutput, AnEmptySlotGetsAnInstrumentWithOneEmptySample) {
    Song song;
    // Slot numbers count from 0 here. The call both builds the instrument and puts it in the song,
    // so the song returns the same pointer.
    Instrument* ins = CreateOutputInstrument(song, 4);
    ASSERT_NE(ins, nullptr);
    EXPECT_EQ(song.GetInstrument(4), ins);
    ASSERT_NE(ins->GetSample(0), nullptr);
    EXPECT_EQ(ins->GetSample(0)->GetLength(), 0u);
    // The sample alone would not be enough: the key map must also lead a note, here 60 at velocity
    // 100, to sample 0.
    EXPECT_EQ(ins->GetZoneSample(60, 0, 100), 0);
    ToggleOutput(*ins);
    EXPECT_EQ(ins->GetMidiSettings()[kMidiOn], 1);
}

}  // namespace
}  // namespace rivtest
