/*
 * Builds small songs in memory, exports them as XM and MOD, and checks the result in two ways.
 * Some tests compare bytes at fixed offsets of the format; others write the bytes to a temporary
 * file and load them with the matching importer. What comes back shows how values are scaled,
 * clamped or dropped on the way. Build returns the bytes, and an empty result means failure with a
 * text in Error; Save returns non-zero when it fails.
 */
#include "engine/export/ModuleWriters.h"

#include "engine/core/FileStream.h"
#include "engine/import/ModImporter.h"
#include "engine/import/XmImporter.h"
#include "engine/model/Envelope.h"
#include "engine/model/Instrument.h"
#include "engine/model/Pattern.h"
#include "engine/model/Sample.h"
#include "engine/model/Song.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

PatternCell* Cell(Song& s, int pattern, int track, int row) {
    return s.GetPattern(pattern)->GetTrack(track)->GetCell(row);
}

std::unique_ptr<Song> BaseSong(int channels) {
    auto s = std::make_unique<Song>();
    s->SetNumChannels(channels);
    s->SetTitle("exported");
    // The order list below points at pattern 0, so that slot has to be filled.
    if (!s->GetPattern(0)) s->SetPattern(0, new Pattern());
    s->SetPatternPosLength(1);
    s->SetPatternPosIndex(0, 0);
    return s;
}

Sample* AddSample(Instrument* ins, int slot, std::vector<float> values, int channels) {
    Sample* smp = new Sample();
    // The size counts single values over all channels and not frames: 1,000 values in stereo are
    // 500 frames.
    smp->CopyData(values.data(), uint32_t(values.size()), channels);
    ins->SetSample(slot, smp, false);
    // Callers change loops and tuning through this pointer, so it is read back from the slot and
    // refers to the sample the instrument holds.
    return ins->GetSample(slot);
}

template <class Importer>
std::unique_ptr<Song> Reload(const std::vector<uint8_t>& bytes) {
    rivtest::TempDir dir;
    std::string path = dir.file("m.bin");
    rivtest::WriteFileBytes(path, bytes);
    FileStream* f = FileOpen(path.c_str(), "rb");
    Importer imp;
    EXPECT_TRUE(imp.Probe(f));
    // Probe reads from the stream, so Load needs it back at the start.
    f->Seek(0, 0);
    LoadContext ctx;
    std::unique_ptr<Song> song(imp.Load(f, &ctx));
    // The file has to be closed before the temporary folder is removed at the end of this
    // function.
    FileClose(f);
    delete f;
    return song;
}

// Offset of pattern 0's packed data in an XM with no order tricks.
constexpr size_t kXmPattern0Data = 336 + 9;

}  // namespace

TEST(XmWriter, HeaderFields) {
    auto s = BaseSong(8);
    s->SetBpm(140);
    s->SetTempo(5);
    // Slot 5 is filled while slots 1 to 4 are left alone, to show that the pattern count follows
    // the highest slot.
    s->SetPattern(5, new Pattern());
    XmWriter w;
    auto b = w.Build(s.get());
    ASSERT_GE(b.size(), 336u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "Extended Module: ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[17])), "exported");
    EXPECT_EQ(b[37], 0x1A);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[38])), "Orvel Rivuved");
    EXPECT_EQ(b[58] | b[59] << 8, 0x0104);
    // The header size counts from offset 60, where it is stored: 60 + 276 = 336 is where the first
    // pattern begins. Multi-byte fields have the low byte first.
    EXPECT_EQ(b[60] | b[61] << 8, 276);
    EXPECT_EQ(b[68], 8);
    EXPECT_EQ(b[70], 6) << "highest pattern slot 5 + 1, empty slots included";
    EXPECT_EQ(b[74], 1);
    EXPECT_EQ(b[76], 5);
    EXPECT_EQ(b[78], 140);
}

TEST(XmWriter, CellPackingTable) {
    struct Case {
        PatternCell cell;
        std::vector<uint8_t> bytes;
    };
    auto cell = [](uint8_t note, uint8_t ins, uint16_t vol, uint8_t eff, uint8_t prm) {
        PatternCell c;
        c.note = note;
        c.instrument = ins;
        c.volume = vol;
        c.effect = eff;
        c.param = prm;
        return c;
    };
    // A full cell is five plain bytes. Otherwise the first byte is 0x80 plus one bit for each
    // field that follows: 1 note, 2 instrument, 4 volume. Notes are stored one higher, and volumes
    // are halved and raised by 16, so 64 becomes 48 and 128 becomes 80. The parameter of effect 12
    // is halved as well, so 0x80 becomes 0x40.
    std::vector<Case> cases = {
        {cell(48, 3, 128, 12, 0x80), {49, 3, 80, 12, 0x40}},
        {cell(kNoteOff, 0, kVolumeEmpty, 0, 0), {0x81, 97}},
        {PatternCell(), {0x80}},
        {cell(95, 1, kVolumeEmpty, 0, 0), {0x83, 96, 1}},
        {cell(128, 0, PatternCell::MakeVolumeCommand(1, 2), 0, 0), {0x80}},  // volume commands are not exported
        {cell(10, 2, 64, 17, 0x33), {0x87, 11, 2, 48}},                      // effects 16..20 are dropped
    };
    for (const Case& c : cases) {
        // The cell is the first one of the pattern, so its bytes stand right at the start of the
        // packed data. Only they are compared; the empty cells after them are ignored.
        auto s = BaseSong(2);
        *Cell(*s, 0, 0, 0) = c.cell;
        XmWriter w;
        auto b = w.Build(s.get());
        ASSERT_GT(b.size(), kXmPattern0Data + c.bytes.size());
        std::vector<uint8_t> got(b.begin() + kXmPattern0Data, b.begin() + kXmPattern0Data + c.bytes.size());
        EXPECT_EQ(got, c.bytes) << int(c.cell.note);
    }
}

TEST(XmWriter, SamplesAndEnvelopesRoundTrip) {
    auto s = BaseSong(4);
    Instrument* ins = new Instrument();
    ins->SetName("lead");
    ins->SetFadeOut(300);
    Envelope* e = ins->GetEnvelope(kEnvVolume, 0);
    e->SetEnabled(true);
    e->SetNumPoints(3);
    e->SetPoint(0, 0, 64);
    e->SetPoint(1, 10, 32);
    e->SetPoint(2, 40, 0);
    e->SetSustainOn(true);
    e->SetSustainPoint(1);
    // Each value is a multiple of 256 between -32768 and 127 x 256 = 32512, so 8 bits hold it
    // without loss.
    std::vector<float> eight = {256, -512, 32512, -32768, 0, 1024};
    Sample* a = AddSample(ins, 0, eight, 1);
    a->SetLoopType(kLoopForward);
    a->SetLoopStart(1);
    a->SetLoopEnd(5);
    a->SetVolume(128);
    a->SetRelativeNote(-3);
    // Values such as 1 and 12345 are not multiples of 256 and force 16 bits.
    std::vector<float> sixteen = {1, -2, 30000, -30000, 12345, 7};
    AddSample(ins, 1, sixteen, 1);
    std::vector<float> stereo(1000);
    for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = float(int(i % 7) * 256);
    AddSample(ins, 2, stereo, 2);
    // Key 60 plays slot 1 and not the first sample, so a key table that got lost would be noticed.
    ins->SetZone(60, 1, 0, 127);
    s->SetInstrument(0, ins);
    *Cell(*s, 0, 1, 3) = [] {
        PatternCell c;
        c.note = 60;
        c.instrument = 1;
        // An even volume survives the halving: 100 is stored as 50 + 16 = 66 and read back as 100.
        // An odd one would lose its last bit.
        c.volume = 100;
        c.effect = 1;
        c.param = 4;
        return c;
    }();

    XmWriter w;
    auto bytes = w.Build(s.get());
    ASSERT_FALSE(bytes.empty()) << w.Error();
    auto back = Reload<XmImporter>(bytes);
    ASSERT_TRUE(back);
    const Instrument* bi = back->GetInstrument(0);
    ASSERT_TRUE(bi);
    EXPECT_STREQ(bi->GetName(), "lead");
    EXPECT_EQ(bi->GetFadeOut(), 300);
    EXPECT_EQ(bi->GetZoneSample(60, 0, 127), 1);
    const Envelope* be = bi->GetEnvelope(kEnvVolume, 0);
    EXPECT_TRUE(be->IsEnabled());
    EXPECT_EQ(be->GetPointCount(), 3);
    EXPECT_EQ(be->GetPoint(1)->x, 10);
    EXPECT_EQ(be->GetPoint(1)->y, 32);
    EXPECT_TRUE(be->IsSustainOn());
    const Sample* ba = bi->GetSample(0);
    ASSERT_TRUE(ba);
    ASSERT_EQ(ba->GetLength(), 6u);
    EXPECT_EQ(ba->GetBits(), 8) << "8-bit exact values are written as 8-bit";
    for (size_t i = 0; i < eight.size(); ++i) EXPECT_FLOAT_EQ(ba->GetData()[i], eight[i]);
    EXPECT_EQ(ba->GetLoopType(), kLoopForward);
    EXPECT_EQ(ba->GetLoopStart(), 1u);
    EXPECT_EQ(ba->GetLoopEnd(), 5u);
    EXPECT_EQ(ba->GetRelativeNote(), -3);
    const Sample* bb = bi->GetSample(1);
    ASSERT_EQ(bb->GetLength(), 6u);
    for (size_t i = 0; i < sixteen.size(); ++i) EXPECT_FLOAT_EQ(bb->GetData()[i], sixteen[i]);
    const Sample* bc = bi->GetSample(2);
    EXPECT_EQ(bc->GetLength(), 500u) << "a stereo sample of 1,000 values becomes 500 frames";
    // Frame 3 mixes left 6 x 256 and right 0 to their mean.
    EXPECT_FLOAT_EQ(bc->GetData()[3], 768.0f);
    const PatternCell* c = back->GetPattern(0)->GetTrack(1)->GetCell(3);
    EXPECT_EQ(c->note, 60);
    EXPECT_EQ(c->instrument, 1);
    EXPECT_EQ(c->volume, 100);
    EXPECT_EQ(c->effect, 1);
    EXPECT_EQ(c->param, 4);
}

TEST(XmWriter, SixteenBitValuesSaturate) {
    auto s = BaseSong(2);
    Instrument* ins = new Instrument();
    // The first two values lie beyond both ends of the 16-bit range. The third has a fraction,
    // which is cut off and not rounded up to 2.
    AddSample(ins, 0, {40000.0f, -40000.0f, 1.5f}, 1);
    s->SetInstrument(0, ins);
    XmWriter w;
    auto back = Reload<XmImporter>(w.Build(s.get()));
    ASSERT_TRUE(back);
    const Sample* smp = back->GetInstrument(0)->GetSample(0);
    ASSERT_EQ(smp->GetLength(), 3u);
    EXPECT_FLOAT_EQ(smp->GetData()[0], 32767.0f);
    EXPECT_FLOAT_EQ(smp->GetData()[1], -32768.0f);
    EXPECT_FLOAT_EQ(smp->GetData()[2], 1.0f);
}

TEST(XmWriter, OversizedPatternFailsInsteadOfWrapping) {
    auto s = BaseSong(64);
    Pattern* p = s->GetPattern(0);
    // 64 tracks of 256 rows are 16,384 cells, and with all fields filled each takes 5 bytes. The
    // 81,920 bytes do not fit the 16-bit size field of an XM pattern.
    p->SetNumRows(256);
    for (int t = 0; t < 64; ++t)
        for (int r = 0; r < 256; ++r) {
            PatternCell* c = Cell(*s, 0, t, r);
            c->note = 10;
            c->instrument = 1;
            c->volume = 64;
            c->effect = 1;
            c->param = 1;
        }
    XmWriter w;
    EXPECT_TRUE(w.Build(s.get()).empty());
    EXPECT_NE(w.Error().find("pattern 0"), std::string::npos);
}

TEST(ModWriter, SignaturesForEveryAcceptedCount) {
    for (int c = 1; c <= 32; ++c) {
        // The signature is exactly four characters with no end mark, so the strings below are made
        // with an explicit length.
        char sig[4];
        ModWriter::Signature(c, sig);
        EXPECT_EQ(ModImporter::SignatureChannels(reinterpret_cast<uint8_t*>(sig)), c) << c;
    }
    char four[4], twelve[4];
    ModWriter::Signature(4, four);
    ModWriter::Signature(12, twelve);
    EXPECT_EQ(std::string(four, 4), "4CHN");
    EXPECT_EQ(std::string(twelve, 4), "12CH");
}

TEST(ModWriter, ShortPatternIsPaddedAndRoundTrips) {
    auto s = BaseSong(4);
    s->GetPattern(0)->SetNumRows(32);
    PatternCell* c = Cell(*s, 0, 2, 31);
    c->note = 36;
    // A number above 15 is needed to use both nibbles of the split instrument field.
    c->instrument = 0x12;
    c->effect = 12;
    c->param = 0x80;
    Instrument* ins = new Instrument();
    ins->SetName("bass");
    Sample* smp = AddSample(ins, 0, {256, 512, -256, 40000, -40000, 0, 0, 0}, 1);
    smp->SetFineTune(-32);
    smp->SetLoopType(kLoopForward);
    // MOD stores loop points in words of two bytes, so even positions come back unchanged.
    smp->SetLoopStart(2);
    smp->SetLoopEnd(6);
    s->SetInstrument(0, ins);
    ModWriter w;
    auto bytes = w.Build(s.get());
    // The sum is the header, 64 rows of 4 channels at 4 bytes, and one byte for each of the 8
    // sample values.
    ASSERT_EQ(bytes.size(), 1084u + 64 * 4 * 4 + 8);
    EXPECT_EQ(std::string(bytes.begin() + 1080, bytes.begin() + 1084), "4CHN");
    // Row 31, channel 2: period 856 = 0x358, instrument 0x12, effect 12, parameter halved.
    size_t at = 1084 + (31 * 4 + 2) * 4;
    // The first byte joins the high nibble of the instrument, 1, with the top of the period, 3.
    // The third joins the low nibble, 2, with effect 12, which gives 0x2C.
    EXPECT_EQ(bytes[at], 0x13);
    EXPECT_EQ(bytes[at + 1], 0x58);
    EXPECT_EQ(bytes[at + 2], 0x2C);
    EXPECT_EQ(bytes[at + 3], 0x40);
    // Rows 32..63 are empty.
    for (size_t i = 1084 + 32 * 16; i < 1084 + 64 * 16; ++i) ASSERT_EQ(bytes[i], 0);
    // Sample bytes clamped at both ends; finetune masked to a nibble.
    const size_t data = 1084 + 64 * 16;
    // Values are divided by 256 for 8 bits: 40000 would give 156 and is held at 127, and -40000 is
    // held at -128.
    EXPECT_EQ(int8_t(bytes[data + 3]), 127);
    EXPECT_EQ(int8_t(bytes[data + 4]), -128);
    // The first sample header starts at 20, after the title, and its finetune byte is 24 further
    // on. A step there is 16 units here: -32 becomes -2, stored as 0x0E.
    EXPECT_EQ(bytes[20 + 24], uint8_t(-2) & 0x0F);

    auto back = Reload<ModImporter>(bytes);
    ASSERT_TRUE(back);
    const PatternCell* bc = back->GetPattern(0)->GetTrack(2)->GetCell(31);
    EXPECT_EQ(bc->note, 36);
    EXPECT_EQ(bc->instrument, 0x12);
    EXPECT_EQ(bc->effect, 12);
    EXPECT_EQ(bc->param, 0x80);
    const Sample* bs = back->GetInstrument(0)->GetSample(0);
    ASSERT_TRUE(bs);
    EXPECT_EQ(bs->GetLength(), 8u);
    EXPECT_EQ(bs->GetLoopStart(), 2u);
    EXPECT_EQ(bs->GetLoopEnd(), 6u);
}

TEST(ModWriter, LengthCapAndStereoSamples) {
    auto s = BaseSong(12);
    s->SetPatternPosLength(200);
    Instrument* ins = new Instrument();
    std::vector<float> stereo(1000, 0.0f);
    AddSample(ins, 0, stereo, 2);
    s->SetInstrument(0, ins);
    ModWriter w;
    auto bytes = w.Build(s.get());
    ASSERT_GT(bytes.size(), 1084u);
    EXPECT_EQ(bytes[950], 128) << "the song length is capped at 128";
    // The length field has its high byte first and counts words: 1,000 stereo values mix down to
    // 500 one-byte frames, which are 250 words.
    EXPECT_EQ(bytes[42] << 8 | bytes[43], 250) << "a stereo sample of 1,000 values is 250 words";
    EXPECT_EQ(std::string(bytes.begin() + 1080, bytes.begin() + 1084), "12CH");
}

TEST(ModuleWriters, FailedWritesAreReported) {
    auto s = BaseSong(4);
    // On Linux this device can be opened but fails writes as if the disk were full. Where it
    // cannot be opened the test is skipped.
    FileStream* full = FileOpen("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full";
    XmWriter xw;
    EXPECT_NE(xw.Save(full, s.get()), 0);
    ModWriter mw;
    EXPECT_NE(mw.Save(full, s.get()), 0);
    full->Close();
    delete full;
    // This stream was never opened, so Save has to report failure here too.
    FileStream closed;
    EXPECT_NE(xw.Save(&closed, s.get()), 0);
}
