// XI instruments: the XM instrument layout behind its own 298-byte header.
#include <gtest/gtest.h>

#include "engine/import/XiImporter.h"
#include "engine/model/Instrument.h"
#include "tests/engine/import/InstrumentFileWriters.h"

using namespace instwrite;
using modwrite::Sample16;
using modwrite::Sample8;
using modwrite::XmInstrument;
using modwrite::XmSample;

namespace {

// Writes XI files from a two-sample instrument, loads them through XiImporter and checks the
// probe, the converted values, the limit of sixteen samples and files that end early. TwoSamples
// is the shared input: keys below 60 play an 8-bit sample and the rest a looped 16-bit one, so
// both sample widths and the key map are covered by one file. Xi turns it into bytes, LoadBytes
// runs the probe and the load, and the tests compare the instrument and its messages with what was
// put in.
XmInstrument TwoSamples() {
    XmInstrument ins;
    ins.name = "bell";
    for (int n = 0; n < 96; ++n) ins.keyMap[n] = n < 60 ? 0 : 1;
    ins.volume.points = {{0, 64}, {30, 16}};
    ins.volume.sustain = 1;
    ins.volume.type = 1 | 2;
    ins.panning.points = {{0, 32}, {8, 60}};
    ins.panning.type = 1;
    ins.fadeOut = 0x300;
    XmSample a = Sample8({0, 10, -10, 100});
    a.name = "low";
    a.volume = 32;
    a.relNote = -5;
    a.fineTune = 20;
    XmSample b = Sample16({0, 500, -500, 20000, -20000, 7});
    b.name = "high";
    b.type |= 1;
    b.loopStart = 4;
    b.loopLength = 6;
    ins.samples = {a, b};
    return ins;
}

}  // namespace

// Accepting the id without its last space lets files from writers that end it differently through.
// The comparison is still case-sensitive, and an XM module, which shares the word "Extended", is
// refused.
TEST(XiImport, ProbeAcceptsTheIdWhateverFollowsIt) {
    const struct {
        const char* id;
        bool accepted;
    } cases[] = {
        {"Extended Instrument: ", true},
        {"Extended Instrument:X", true},
        {"Extended Instrument:", true},
        {"Extended instrument: ", false},
        {"Extended Module: ", false},
    };
    for (const auto& c : cases) {
        auto loaded = LoadBytes<XiImporter>(Xi(TwoSamples(), c.id), "a.xi");
        EXPECT_EQ(loaded->probed, c.accepted) << c.id;
    }
    XiImporter importer;
    EXPECT_FALSE(importer.Probe("/nonexistent/folder/a.xi"));
    EXPECT_EQ(importer.Load("/nonexistent/folder/a.xi"), nullptr);
    auto shortFile = LoadBytes<XiImporter>(Bytes().str("Extended Inst", 13).vec());
    EXPECT_FALSE(shortFile->probed);
}

TEST(XiImport, LoadsAsTheXmImporterTakesAnInstrument) {
    auto loaded = LoadBytes<XiImporter>(Xi(TwoSamples()), "bell.xi");
    ASSERT_TRUE(loaded->probed);
    ASSERT_NE(loaded->instrument, nullptr);
    const Instrument& ins = *loaded->instrument;
    EXPECT_STREQ(ins.GetName(), "bell");
    EXPECT_EQ(ins.GetFadeOut(), 0x300);
    EXPECT_EQ(ZoneSample(ins, 59, 0), 0);
    // Velocities 0 and 127 are used on the two sides of the split because an XI key map knows
    // nothing of velocity: its zones have to answer at both ends.
    EXPECT_EQ(ZoneSample(ins, 60, 127), 1);
    const Envelope* vol = ins.GetEnvelope(kEnvVolume, 0);
    EXPECT_TRUE(vol->IsEnabled());
    EXPECT_TRUE(vol->IsSustainOn());
    EXPECT_EQ(vol->GetPointCount(), 2);
    EXPECT_EQ(vol->GetPoint(1)->x, 30);
    EXPECT_EQ(vol->GetPoint(1)->y, 16);
    EXPECT_EQ(ins.GetEnvelope(kEnvPanning, 0)->GetPoint(1)->y, 60);

    ASSERT_EQ(ins.GetNumSamples(), 2);
    const Sample* low = ins.GetSample(0);
    EXPECT_STREQ(low->GetName(), "low");
    // Stored volumes run from 0 to 64 and the engine's from 0 to 128, so 32 becomes 64. The 8-bit
    // values are scaled by 256 to the 16-bit range in the same spirit: 100 becomes 25600.
    EXPECT_EQ(low->GetVolume(), 64);  // doubled
    EXPECT_EQ(low->GetRelativeNote(), -5);
    EXPECT_EQ(low->GetFineTune(), 20);
    EXPECT_EQ(low->GetBits(), 8);
    ASSERT_EQ(low->GetLength(), 4u);
    EXPECT_EQ(low->GetData()[3], 100 * 256);
    const Sample* high = ins.GetSample(1);
    EXPECT_EQ(high->GetBits(), 16);
    ASSERT_EQ(high->GetLength(), 6u);
    EXPECT_EQ(high->GetData()[3], 20000);
    EXPECT_EQ(high->GetLoopType(), kLoopForward);
    // In bytes the loop starts at 4 and is 6 long, ending at 10; in values that is 2 to 5.
    EXPECT_EQ(high->GetLoopStart(), 2u);  // loop bytes halved for 16-bit data
    EXPECT_EQ(high->GetLoopEnd(), 5u);
    EXPECT_EQ(loaded->context.count, 0u);
}

TEST(XiImport, MoreThanSixteenSamplesKeepsSixteenAndSaysSo) {
    XmInstrument ins;
    ins.name = "many";
    // Each sample holds its own number, so slot 15 shows that the first sixteen were kept in
    // order.
    for (int k = 0; k < 20; ++k) ins.samples.push_back(Sample8({int8_t(k)}));
    auto loaded = LoadBytes<XiImporter>(Xi(ins));
    ASSERT_NE(loaded->instrument, nullptr);
    EXPECT_EQ(loaded->instrument->GetNumSamples(), 16);
    EXPECT_EQ(loaded->instrument->GetSample(15)->GetData()[0], 15 * 256);
    EXPECT_TRUE(loaded->HasMessage("first 16 of its 20 samples"));
}

// The fixed header is required, and a file ending inside it gives no instrument. From there on the
// file loads with what it has, and a message tells what is missing.
TEST(XiImport, CutShortFiles) {
    ByteVec whole = Xi(TwoSamples());
    // Two sample headers of 40 bytes end at 378, followed by 4 and 12 bytes of data. Losing one
    // byte of the second header leaves no samples at all, not one. A cut two bytes into the data
    // keeps both slots, the first sample with 2 of its 4 values.
    const size_t headerEnd = 298, sampleHeadersEnd = 298 + 2 * 40;
    const struct {
        size_t size;
        bool loads;
        int samples;
        const char* message;
    } cases[] = {
        {0, false, 0, nullptr},
        {100, false, 0, "ends inside its header"},
        {headerEnd - 1, false, 0, "ends inside its header"},
        {headerEnd, true, 0, "inside its sample headers"},
        {sampleHeadersEnd - 1, true, 0, "inside its sample headers"},
        {sampleHeadersEnd + 2, true, 2, "cut short"},  // the second sample has no values
        {whole.size() - 1, true, 2, "cut short"},
    };
    for (const auto& c : cases) {
        ByteVec bytes(whole.begin(), whole.begin() + long(c.size));
        auto loaded = LoadBytes<XiImporter>(bytes);
        EXPECT_EQ(loaded->instrument != nullptr, c.loads) << c.size;
        if (c.message) {
            EXPECT_TRUE(loaded->HasMessage(c.message)) << c.size;
        }
        if (!loaded->instrument) continue;
        EXPECT_EQ(loaded->instrument->GetNumSamples(), c.samples) << c.size;
        loaded->instrument->Validate();
    }
}
