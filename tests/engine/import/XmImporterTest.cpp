// XM module import: header, cell rules, instruments, samples and hostile files.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/import/XmImporter.h"
#include "engine/model/Song.h"
#include "tests/engine/import/ImportTestUtil.h"
#include "tests/engine/import/ModuleWriters.h"

using namespace modwrite;
using importtest::HasMessage;
using importtest::LoadSongBytes;

namespace {

// Builds XM modules in memory, loads them through XmImporter and checks the song: header, order
// list, pattern cells, instruments, samples and the messages for the user. OneChannel serves the
// pattern tests and WithInstrument the instrument tests; both return a module that a test may
// still change before LoadXm builds and loads it. XM has no table of offsets, so each block is
// found by stepping over the one before. Many tests therefore place a second block behind the one
// under test and check that it still arrives intact.
std::unique_ptr<Song> LoadXm(const XmModule& m, LoadContext* ctx = nullptr) {
    return LoadSongBytes<XmImporter>(m.Build().vec(), ctx);
}

// One pattern of the given packed cells over one channel.
XmModule OneChannel(const ByteVec& packed, uint16_t rows = 1) {
    // The packed bytes are taken as given and need not match the row count, which lets tests
    // supply too few or too many cells. Tests with more channels overwrite m.channels afterwards.
    XmModule m;
    m.channels = 1;
    XmPattern p;
    p.rows = rows;
    p.packed = packed;
    m.patterns.push_back(p);
    return m;
}

XmModule WithInstrument(const XmInstrument& ins) {
    XmModule m;
    m.instruments.push_back(ins);
    return m;
}

}  // namespace

TEST(XmImport, ProbeNeedsTheSignature) {
    bool probed = false;
    XmModule m;
    LoadSongBytes<XmImporter>(m.Build().vec(), nullptr, &probed);
    EXPECT_TRUE(probed);
    ByteVec wrong = m.Build().vec();
    // Byte 9 is the M of "Extended Module: ", so this differs from a valid file in the case of one
    // letter. The file after it is shorter than the signature itself.
    wrong[9] = 'm';
    LoadSongBytes<XmImporter>(wrong, nullptr, &probed);
    EXPECT_FALSE(probed);
    LoadSongBytes<XmImporter>(ByteVec{'E', 'x', 't'}, nullptr, &probed);
    EXPECT_FALSE(probed);
    XmImporter importer;
    EXPECT_FALSE(importer.Probe(nullptr));
    EXPECT_EQ(importer.Load(nullptr, nullptr), nullptr);
}

TEST(XmImport, HeaderFieldsAndOrderList) {
    XmModule m;
    // The title has exactly 20 characters and fills its field, leaving no room for a closing zero
    // in the file; the reader has to add its own.
    m.title = "A Title Of Twenty Ch";
    m.songLength = 3;
    m.restart = 1;
    m.channels = 12;
    m.tempo = 5;
    m.bpm = 140;
    m.order = {2, 0, 1};
    m.patterns.resize(3);
    m.patterns[1].rows = 32;
    auto song = LoadXm(m);
    ASSERT_NE(song, nullptr);
    EXPECT_STREQ(song->GetTitle(), "A Title Of Twenty Ch");
    EXPECT_EQ(song->GetBpm(), 140u);
    EXPECT_EQ(song->GetTempo(), 5u);
    EXPECT_EQ(song->GetNumChannels(), 12);
    EXPECT_EQ(song->GetPatternPosLength(), 3u);
    EXPECT_EQ(song->GetPatternPosRestart(), 1u);
    EXPECT_EQ(song->GetPatternPosIndex(0), 2);
    EXPECT_EQ(song->GetPatternPosIndex(2), 1);
    ASSERT_EQ(song->GetNumPatterns(), 3);
    EXPECT_EQ(song->GetPattern(1)->GetNumRows(), 32);
    // Patterns are made with 64 tracks whatever the module's channel count, here 12. The number of
    // channels in use is kept by the song.
    EXPECT_EQ(song->GetPattern(1)->GetNumTracks(), 64);
    // A pattern stored with no packed data is empty.
    EXPECT_TRUE(song->GetPattern(0)->GetCell(0, 0)->IsEmpty());
    // Comments are gathered from the instrument names. Without instruments the text is empty but
    // still not null.
    ASSERT_NE(song->GetComments(), nullptr);
    EXPECT_STREQ(song->GetComments(), "");
}

// A byte with its top bit set is a mask telling which of note, instrument, volume, effect and
// parameter follow, in bits 0x01 to 0x10. In the loaded cell 128 means no note, 129 in the note
// means note off, and 129 in the volume means no volume. Volumes 0x10 to 0x50 become (v - 0x10) *
// 2, so 0x30 gives 64; from 0x60 on the byte is a command and is kept with 0x8000 added.
TEST(XmImport, CellRules) {
    struct Case {
        const char* name;
        ByteVec packed;
        uint8_t note, instrument;
        uint16_t volume;
        uint8_t effect, param;
    } cases[] = {
        {"mask byte alone is empty", {0x80}, 128, 0, 129, 0, 0},
        {"full cell", XmFull(49, 3, 0x30, 4, 0x21), 48, 3, 64, 4, 0x21},
        {"note 1 is C-0", XmMasked(0x01, {1}), 0, 0, 129, 0, 0},
        {"note 96 is B-7", XmMasked(0x01, {96}), 95, 0, 129, 0, 0},
        {"note 97 is note off", XmMasked(0x01, {97}), 129, 0, 129, 0, 0},
        {"note beyond 97 is no note", XmMasked(0x01, {120}), 128, 0, 129, 0, 0},
        {"instrument as stored", XmMasked(0x02, {7}), 128, 7, 129, 0, 0},
        {"volume 0x10 is 0", XmMasked(0x04, {0x10}), 128, 0, 0, 0, 0},
        {"volume 0x40 is 96", XmMasked(0x04, {0x40}), 128, 0, 96, 0, 0},
        {"volume 0x50 is 128", XmMasked(0x04, {0x50}), 128, 0, 128, 0, 0},
        {"volume 0x0F is none", XmMasked(0x04, {0x0F}), 128, 0, 129, 0, 0},
        {"volume 0x51 is none", XmMasked(0x04, {0x51}), 128, 0, 129, 0, 0},
        {"volume 0x60 is a command", XmMasked(0x04, {0x60}), 128, 0, 0x8060, 0, 0},
        {"volume 0xC8 is a command", XmMasked(0x04, {0xC8}), 128, 0, 0x80C8, 0, 0},
        {"effect C doubles", XmMasked(0x18, {12, 0x40}), 128, 0, 129, 12, 0x80},
        {"effect C is held before it wraps", XmMasked(0x18, {12, 0x90}), 128, 0, 129, 12, 0x80},
        {"effect F keeps its parameter", XmMasked(0x18, {15, 0x90}), 128, 0, 129, 15, 0x90},
        {"effect G and beyond become nothing", XmMasked(0x18, {16, 0x33}), 128, 0, 129, 0, 0},
        {"parameter without effect", XmMasked(0x10, {0x12}), 128, 0, 129, 0, 0x12},
        {"fields follow in order", XmMasked(0x1F, {13, 2, 0x20, 1, 5}), 12, 2, 32, 1, 5},
    };
    // Effect C sets a volume and is doubled like the volume column. Doubling 0x90 gives 0x120,
    // which would wrap to 0x20 in a byte, so the result is held at 0x80. An effect past F is
    // removed together with its parameter, while a parameter stored without an effect stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = LoadXm(OneChannel(c.packed));
        ASSERT_NE(song, nullptr);
        const PatternCell* cell = song->GetPattern(0)->GetCell(0, 0);
        EXPECT_EQ(cell->note, c.note);
        EXPECT_EQ(cell->instrument, c.instrument);
        EXPECT_EQ(cell->volume, c.volume);
        EXPECT_EQ(cell->effect, c.effect);
        EXPECT_EQ(cell->param, c.param);
    }
}

TEST(XmImport, DroppedEffectsAreNamedInOneMessage) {
    // A fade-out by global volume (G) and retriggers (R): kept out of the song, told to the user.
    ByteVec packed;
    // Channel 0 has effect 16, written G, in all four rows; channel 1 has 27, written R, in the
    // first two and a supported effect 4 afterwards. Letters continue the hexadecimal digits: A is
    // 10, so G is 16 and R is 27.
    for (int row = 0; row < 4; ++row) {
        ByteVec g = XmMasked(0x18, {16, uint8_t(0x40 - row * 0x10)});
        packed.insert(packed.end(), g.begin(), g.end());
        ByteVec r = row < 2 ? XmMasked(0x18, {27, 0x11}) : XmFull(49, 1, 0x30, 4, 0x21);
        packed.insert(packed.end(), r.begin(), r.end());
    }
    XmModule m = OneChannel(packed, 4);
    // OneChannel set one channel; the cells above were packed for two, so this must be changed
    // before loading.
    m.channels = 2;
    LoadContext ctx;
    auto song = LoadXm(m, &ctx);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->GetPattern(0)->GetCell(0, 3)->effect, 0) << "the drop itself stays";
    EXPECT_EQ(song->GetPattern(0)->GetCell(1, 3)->effect, 4) << "kept effects stay";
    // Counting the matches makes sure that the six dropped cells are summed up in one message, not
    // reported cell by cell.
    uint32_t named = 0;
    for (uint32_t i = 0; i < ctx.count; ++i)
        if (std::strstr(ctx.messages[i], "left out")) {
            ++named;
            EXPECT_STREQ(ctx.messages[i], "XM: effects this player does not have were left out: G in 4 cells, R in 2 cells");
        }
    EXPECT_EQ(named, 1u);

    LoadContext clean;
    ASSERT_NE(LoadXm(OneChannel(XmFull(49, 1, 0x30, 4, 0x21)), &clean), nullptr);
    EXPECT_EQ(clean.count, 0u) << "no message without a dropped effect";
}

// Cells are stored row by row, with all channels of a row together: cell i belongs to channel i %
// 3 and row i / 3. Stored notes 1 to 6 load as 0 to 5, so channel 0 of row 1 has note 3.
TEST(XmImport, CellsFillRowsChannelByChannel) {
    ByteVec packed;
    for (int i = 0; i < 6; ++i) {
        ByteVec c = XmMasked(0x01, {uint8_t(1 + i)});
        packed.insert(packed.end(), c.begin(), c.end());
    }
    XmModule m = OneChannel(packed, 2);
    m.channels = 3;
    auto song = LoadXm(m);
    ASSERT_NE(song, nullptr);
    Pattern* p = song->GetPattern(0);
    EXPECT_EQ(p->GetCell(0, 0)->note, 0);
    EXPECT_EQ(p->GetCell(2, 0)->note, 2);
    EXPECT_EQ(p->GetCell(0, 1)->note, 3);
    EXPECT_EQ(p->GetCell(2, 1)->note, 5);
}

TEST(XmImport, ChannelsPastSixtyFourAreReadAndDropped) {
    // 100 channels: channels 64..99 of row 0 are read, row 1 starts right after.
    ByteVec packed;
    for (int row = 0; row < 2; ++row) {
        for (int ch = 0; ch < 100; ++ch) {
            // The loaded note is (channel + row) % 96, so a shift shows at once. If the 36 extra
            // channels were not read, row 1 would begin with the cell of channel 64 and show note
            // 64 where 1 is expected.
            ByteVec c = XmMasked(0x01, {uint8_t(1 + (ch + row) % 96)});
            packed.insert(packed.end(), c.begin(), c.end());
        }
    }
    XmModule m = OneChannel(packed, 2);
    m.channels = 100;
    auto song = LoadXm(m);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->GetNumChannels(), 64);
    Pattern* p = song->GetPattern(0);
    EXPECT_EQ(p->GetCell(63, 0)->note, 63);
    EXPECT_EQ(p->GetCell(0, 1)->note, 1);
    EXPECT_EQ(p->GetCell(63, 1)->note, 64);
}

// The header length and the packed size, not the cells read, tell where the next block begins.
// Pattern a has a header of 12 bytes instead of 9, and pattern b has four bytes of cells left over
// after its single row. Pattern c arrives intact when both are stepped over.
TEST(XmImport, PatternHeaderLengthAndPackedSizeAreHonoured) {
    XmModule m;
    m.channels = 1;
    XmPattern a;
    a.rows = 1;
    a.headerLength = 12;  // three bytes more than the fields
    a.packed = XmMasked(0x01, {5});
    XmPattern b = a;
    b.headerLength = 9;
    b.packed = XmMasked(0x01, {6});
    b.packed.insert(b.packed.end(), {0x81, 50, 0x81, 51});  // more data than one row takes
    XmPattern c = b;
    c.packed = XmMasked(0x01, {7});
    m.patterns = {a, b, c};
    auto song = LoadXm(m);
    ASSERT_NE(song, nullptr);
    ASSERT_EQ(song->GetNumPatterns(), 3);
    EXPECT_EQ(song->GetPattern(0)->GetCell(0, 0)->note, 4);
    EXPECT_EQ(song->GetPattern(1)->GetCell(0, 0)->note, 5);
    EXPECT_EQ(song->GetPattern(2)->GetCell(0, 0)->note, 6);
}

TEST(XmImport, PackedDataShorterThanThePatternLeavesTheRestEmpty) {
    // One cell is given for four rows. Running out of packed data is no error: the rows that were
    // not reached stay as an empty pattern has them.
    XmModule m = OneChannel(XmMasked(0x01, {30}), 4);
    auto song = LoadXm(m);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->GetPattern(0)->GetCell(0, 0)->note, 29);
    EXPECT_TRUE(song->GetPattern(0)->GetCell(0, 3)->IsEmpty());
}

// In the envelope type bit 1 turns it on, bit 2 the sustain and bit 4 the loop. The panning
// envelope sets the first bit alone, which shows that its sustain and loop are not taken over from
// the volume envelope read from the same header.
TEST(XmImport, InstrumentEnvelopesKeyMapAndFadeOut) {
    XmInstrument ins;
    ins.name = "lead";
    for (int n = 0; n < 96; ++n) ins.keyMap[n] = n < 48 ? 0 : 1;
    ins.volume.points = {{0, 64}, {10, 32}, {40, 0}};
    ins.volume.sustain = 1;
    ins.volume.loopStart = 0;
    ins.volume.loopEnd = 2;
    ins.volume.type = 1 | 2 | 4;
    ins.panning.points = {{0, 32}, {20, 0}};
    ins.panning.type = 1;
    ins.fadeOut = 0x200;
    ins.samples = {Sample8({1, 2}), Sample8({3})};
    auto song = LoadXm(WithInstrument(ins));
    ASSERT_NE(song, nullptr);
    Instrument* i = song->GetInstrument(0);
    ASSERT_NE(i, nullptr);
    EXPECT_STREQ(i->GetName(), "lead");
    EXPECT_EQ(i->GetFadeOut(), 0x200);
    EXPECT_EQ(i->GetZoneSample(10, 0, 0), 0);
    EXPECT_EQ(i->GetZoneSample(60, 0, 127), 1);
    const Envelope* v = i->GetEnvelope(kEnvVolume, 0);
    EXPECT_TRUE(v->IsEnabled());
    EXPECT_EQ(v->GetPointCount(), 3);
    EXPECT_EQ(v->GetPoint(1)->x, 10);
    EXPECT_EQ(v->GetPoint(1)->y, 32);
    EXPECT_TRUE(v->IsSustainOn());
    EXPECT_EQ(v->GetSustainPoint(), 1);
    EXPECT_TRUE(v->IsLoopOn());
    EXPECT_EQ(v->GetLoopEnd(), 2);
    const Envelope* p = i->GetEnvelope(kEnvPanning, 0);
    EXPECT_TRUE(p->IsEnabled());
    EXPECT_FALSE(p->IsSustainOn());
    EXPECT_FALSE(p->IsLoopOn());
    EXPECT_EQ(p->GetPointCount(), 2);
    EXPECT_EQ(p->GetPoint(1)->x, 20);
    // Each instrument name is followed by a carriage return, the last one too.
    EXPECT_STREQ(song->GetComments(), "lead\r");
}

TEST(XmImport, SampleHeadersAndDeltaData) {
    XmInstrument ins;
    ins.name = "two";
    // The values are chosen for large jumps, because XM stores differences. From 127 to -128 the
    // difference is -255, which is stored as 1 in a byte and has to wrap back when summed.
    XmSample a = Sample8({0, 64, -64, 127, -128});
    a.name = "eight";
    a.volume = 40;
    a.fineTune = -16;
    a.relNote = 12;
    a.panning = 200;
    a.type = 1;
    a.loopStart = 1;
    a.loopLength = 3;
    XmSample b = Sample16({0, 1000, -1000, 32767, -32768});
    b.volume = 80;  // past 64: full volume, not wrapped
    // Or-ing keeps the 16-bit flag that Sample16 has put in the type; the low bits choose the
    // loop, where 2 runs back and forth.
    b.type |= 2;
    // Loop positions are bytes in the file: start 2 and length 6 end at 8, which is 1 to 4 in
    // 16-bit values. The 8-bit sample above needs no such halving, so 1 and 3 give 1 to 4
    // directly.
    b.loopStart = 2;
    b.loopLength = 6;
    ins.samples = {a, b};
    auto song = LoadXm(WithInstrument(ins));
    ASSERT_NE(song, nullptr);
    Instrument* i = song->GetInstrument(0);
    ASSERT_EQ(i->GetNumSamples(), 2);
    Sample* s8 = i->GetSample(0);
    EXPECT_STREQ(s8->GetName(), "eight");
    EXPECT_EQ(s8->GetVolume(), 80);
    EXPECT_EQ(s8->GetFineTune(), -16);
    EXPECT_EQ(s8->GetRelativeNote(), 12);
    EXPECT_EQ(s8->GetPanning(), 200);
    EXPECT_EQ(s8->GetBits(), 8);
    ASSERT_EQ(s8->GetLength(), 5u);
    const float want8[] = {0, 64 * 256, -64 * 256, 127 * 256, -128 * 256};
    // The results are floats but compared exactly, which works because whole numbers of this size
    // are represented without rounding.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(s8->GetData()[k], want8[k]) << k;
    EXPECT_EQ(s8->GetLoopType(), 1);
    EXPECT_EQ(s8->GetLoopStart(), 1u);
    EXPECT_EQ(s8->GetLoopEnd(), 4u);
    Sample* s16 = i->GetSample(1);
    EXPECT_EQ(s16->GetVolume(), 128);
    EXPECT_EQ(s16->GetBits(), 16);
    ASSERT_EQ(s16->GetLength(), 5u);
    const float want16[] = {0, 1000, -1000, 32767, -32768};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(s16->GetData()[k], want16[k]) << k;
    EXPECT_EQ(s16->GetLoopType(), 2);
    EXPECT_EQ(s16->GetLoopStart(), 1u);
    EXPECT_EQ(s16->GetLoopEnd(), 4u);
}

TEST(XmImport, SixteenBitLengthsAndLoopsAreHalved) {
    XmInstrument ins;
    std::vector<int16_t> values(50, 7);
    XmSample s = Sample16(values);  // 100 stored bytes
    // All three numbers are halved: 100 bytes become 50 values, and the loop from byte 20 to byte
    // 60 becomes 10 to 30. Halving the start but not the length would end the loop at 50, still
    // inside the sample and easy to miss.
    s.type |= 1;
    s.loopStart = 20;
    s.loopLength = 40;
    ins.samples = {s};
    auto song = LoadXm(WithInstrument(ins));
    ASSERT_NE(song, nullptr);
    Sample* smp = song->GetInstrument(0)->GetSample(0);
    EXPECT_EQ(smp->GetLength(), 50u);
    EXPECT_EQ(smp->GetLoopStart(), 10u);
    EXPECT_EQ(smp->GetLoopEnd(), 30u);
}

TEST(XmImport, WrappingDeltaSums) {
    // Deltas of 0x7F twice wrap the 8-bit sum to -2.
    XmInstrument ins;
    XmSample s8;
    // The stored bytes are given directly here, as differences, so the sum is under test without a
    // writer's encoding in between. The first value is 127, and the second comes to 254, which is
    // -2 in eight bits.
    s8.data = {0x7F, 0x7F};
    XmSample s16;
    s16.type = 0x10;
    s16.data = {0xFF, 0x7F, 0xFF, 0x7F};  // 32767 + 32767 wraps to -2
    ins.samples = {s8, s16};
    auto song = LoadXm(WithInstrument(ins));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->GetInstrument(0)->GetSample(0)->GetData()[1], -2 * 256);
    EXPECT_EQ(song->GetInstrument(0)->GetSample(1)->GetData()[1], -2);
}

TEST(XmImport, OddSixteenBitLengthIsConsumed) {
    XmInstrument ins;
    XmSample odd = Sample16({100, 200});
    odd.data.push_back(0x55);  // 5 bytes: 2 values and one stray byte
    // The second sample shows whether the stray byte was stepped over. Were it left behind, this
    // sample would start on 0x55 and read 85 * 256 instead of 9 * 256.
    XmSample next = Sample8({9});
    ins.samples = {odd, next};
    auto song = LoadXm(WithInstrument(ins));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->GetInstrument(0)->GetSample(0)->GetLength(), 2u);
    ASSERT_EQ(song->GetInstrument(0)->GetSample(1)->GetLength(), 1u);
    EXPECT_EQ(song->GetInstrument(0)->GetSample(1)->GetData()[0], 9 * 256);
}

// Three ways a loop flag can fail to mean a plain loop: type 3 is no known loop and counts as
// none, a length of 0 turns the loop off, and an end at 1 + 1000 is held at the sample's 4 values
// with the loop kept.
TEST(XmImport, LoopTypeThreeAndEmptyLoops) {
    XmInstrument ins;
    XmSample three = Sample8({1, 2, 3, 4});
    three.type = 3;
    three.loopLength = 2;
    XmSample zero = Sample8({1, 2, 3, 4});
    zero.type = 1;
    zero.loopStart = 2;
    zero.loopLength = 0;
    XmSample past = Sample8({1, 2, 3, 4});
    past.type = 1;
    past.loopStart = 1;
    past.loopLength = 1000;
    ins.samples = {three, zero, past};
    auto song = LoadXm(WithInstrument(ins));
    ASSERT_NE(song, nullptr);
    Instrument* i = song->GetInstrument(0);
    EXPECT_EQ(i->GetSample(0)->GetLoopType(), 0);
    EXPECT_EQ(i->GetSample(1)->GetLoopType(), 0);
    EXPECT_EQ(i->GetSample(2)->GetLoopType(), 1);
    EXPECT_EQ(i->GetSample(2)->GetLoopStart(), 1u);
    EXPECT_EQ(i->GetSample(2)->GetLoopEnd(), 4u);
}

// An instrument without samples has a shorter header in the file, with no envelopes or fade-out to
// read. It still takes its place in the list, so that instrument numbers in the cells keep their
// meaning.
TEST(XmImport, InstrumentWithoutSamplesKeepsDefaultsAndJoinsComments) {
    XmModule m;
    XmInstrument empty;
    empty.name = "silent";
    XmInstrument full;
    full.name = "drum";
    full.samples = {Sample8({5})};
    m.instruments = {empty, full};
    auto song = LoadXm(m);
    ASSERT_NE(song, nullptr);
    ASSERT_EQ(song->CountInstruments(), 2);
    Instrument* i = song->GetInstrument(0);
    EXPECT_EQ(i->GetNumSamples(), 0);
    EXPECT_FALSE(i->GetEnvelope(kEnvVolume, 0)->IsEnabled());
    EXPECT_EQ(i->GetFadeOut(), 0);
    EXPECT_EQ(song->GetInstrument(1)->GetNumSamples(), 1);
    EXPECT_STREQ(song->GetComments(), "silent\rdrum\r");
}

// The fields of an instrument with samples take 241 bytes, and a larger header size means padding:
// 263 is 241 + 22 and 300 is 241 + 59. The padding is 0xEE, so a reader that did not step over it
// would take those bytes for the sample header. A size below the fields must not pull the reader
// back into them.
TEST(XmImport, InstrumentHeaderSizesAreHonoured) {
    struct Case {
        const char* name;
        uint32_t headerSize;
        size_t extra;
    } cases[] = {{"263 bytes", 263, 22}, {"300 bytes", 300, 59}, {"241 bytes", 241, 0},
                 {"smaller than the fields", 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmInstrument ins;
        ins.name = "sized";
        ins.headerSize = c.headerSize;
        ins.headerExtra = ByteVec(c.extra, 0xEE);
        if (c.extra == 0) ins.headerExtra = {};
        XmSample s = Sample8({3, 4});
        s.name = "after";
        ins.samples = {s};
        XmModule m = WithInstrument(ins);
        Bytes b = m.Build();
        // The writer pads to the header size; a smaller size is written as given.
        auto song = LoadSongBytes<XmImporter>(b.vec());
        ASSERT_NE(song, nullptr);
        Instrument* i = song->GetInstrument(0);
        ASSERT_NE(i, nullptr);
        ASSERT_EQ(i->GetNumSamples(), 1);
        EXPECT_STREQ(i->GetSample(0)->GetName(), "after");
        EXPECT_EQ(i->GetSample(0)->GetData()[1], 4 * 256);
    }
    // Without samples a header size below 29 does not move the reader back.
    XmModule m;
    XmInstrument a;
    a.name = "first";
    // The part of the header present without samples is 29 bytes. Going by the declared 10 would
    // place the second instrument inside the first and spoil its name.
    a.headerSize = 10;
    XmInstrument b;
    b.name = "second";
    m.instruments = {a, b};
    auto song = LoadXm(m);
    ASSERT_NE(song, nullptr);
    EXPECT_STREQ(song->GetInstrument(1)->GetName(), "second");
}

TEST(XmImport, ModuleHeaderSizeIsHonoured) {
    XmModule m = OneChannel(XmMasked(0x01, {40}));
    // The size counts from byte 60 of the file: 20 bytes of fields plus 256 orders give 276.
    m.headerSize = 276 + 16;  // sixteen bytes more before the patterns
    auto song = LoadXm(m);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->GetPattern(0)->GetCell(0, 0)->note, 39);
    // A shorter header holds a shorter order table.
    XmModule s = OneChannel(XmMasked(0x01, {41}));
    // This header ends after two orders, so the patterns begin at byte 60 + 22 = 82. A reader that
    // takes the full 256 orders would run over them.
    s.headerSize = 20 + 2;
    s.order = {0, 0};
    s.songLength = 2;
    song = LoadXm(s);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->GetPattern(0)->GetCell(0, 0)->note, 40);
    EXPECT_EQ(song->GetPatternPosLength(), 2u);
}

TEST(XmImport, MoreThanSixteenSamplesKeepsSixteenAndSkipsTheRest) {
    XmModule m;
    XmInstrument big;
    big.name = "many";
    // Two values per sample, so the two samples left out still have 4 bytes of data to step over.
    // The next instrument's value 42 comes out right when that is done.
    for (int k = 0; k < 18; ++k) big.samples.push_back(Sample8({int8_t(k), int8_t(k)}));
    XmInstrument next;
    next.name = "next";
    next.samples = {Sample8({42})};
    m.instruments = {big, next};
    LoadContext ctx;
    auto song = LoadXm(m, &ctx);
    ASSERT_NE(song, nullptr);
    Instrument* i = song->GetInstrument(0);
    EXPECT_EQ(i->GetNumSamples(), 16);
    EXPECT_EQ(i->GetSample(15)->GetData()[0], 15 * 256);
    EXPECT_EQ(song->GetInstrument(1)->GetSample(0)->GetData()[0], 42 * 256);
    EXPECT_TRUE(HasMessage(ctx, "16 of its 18 samples"));
}

TEST(XmImport, SampleLengthIsHeldToWhatTheFileHolds) {
    XmInstrument ins;
    XmSample s = Sample8({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // The flag goes with a declared length that differs from the data present. The loop end, 4 +
    // 0xFFFFFFF0, still fits in 32 bits and is far past everything, so it has to be held at the 10
    // values that were really read, not at the declared length.
    s.length = 0xFFFFFFFF;
    s.lengthGiven = true;
    s.type = 1;
    s.loopStart = 4;
    s.loopLength = 0xFFFFFFF0;
    ins.samples = {s};
    LoadContext ctx;
    auto song = LoadXm(WithInstrument(ins), &ctx);
    ASSERT_NE(song, nullptr);
    Sample* smp = song->GetInstrument(0)->GetSample(0);
    EXPECT_EQ(smp->GetLength(), 10u);
    EXPECT_EQ(smp->GetData()[9], 10 * 256);
    EXPECT_EQ(smp->GetLoopStart(), 4u);
    EXPECT_EQ(smp->GetLoopEnd(), 10u);
    EXPECT_TRUE(HasMessage(ctx, "cut short"));
}

TEST(XmImport, CountsPastTheSongCapacityAreCut) {
    // 300 patterns declared: 256 kept, the rest still stepped over to reach the instruments.
    XmModule m;
    m.channels = 1;
    for (int p = 0; p < 300; ++p) {
        XmPattern pat;
        pat.rows = 1;
        pat.packed = XmMasked(0x01, {uint8_t(1 + p % 96)});
        m.patterns.push_back(pat);
    }
    // The instrument follows all 300 patterns, so its name arrives when the 44 that are not kept
    // have been read past as well.
    XmInstrument ins;
    ins.name = "kept";
    m.instruments = {ins};
    LoadContext ctx;
    auto song = LoadXm(m, &ctx);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->GetNumPatterns(), 256);
    EXPECT_STREQ(song->GetInstrument(0)->GetName(), "kept");
    EXPECT_TRUE(HasMessage(ctx, "256 of 300 patterns"));

    // 300 instruments declared: 128 kept.
    XmModule n;
    for (int i = 0; i < 300; ++i) {
        XmInstrument e;
        // The number in the name shows which instruments were kept: slot 127 has to be the 128th
        // of the file, not one from the end.
        e.name = "i" + std::to_string(i);
        n.instruments.push_back(e);
    }
    LoadContext ctx2;
    song = LoadXm(n, &ctx2);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->CountInstruments(), 128);
    EXPECT_STREQ(song->GetInstrument(127)->GetName(), "i127");
    EXPECT_TRUE(HasMessage(ctx2, "128 of 300 instruments"));
}

// Some damage refuses the file: a packing type other than 0, more than 256 rows, or a module
// header size that is too small or leads past the end. Sizes and counts that overstate what
// follows still give a song from the part that could be read.
TEST(XmImport, MalformedFiles) {
    struct Case {
        const char* name;
        XmModule module;
        // Tells whether a song is expected at all. Its contents are not compared here.
        bool loads;
    };
    std::vector<Case> cases;
    {
        XmModule m = OneChannel(XmMasked(0x01, {1}));
        m.patterns[0].packing = 1;
        cases.push_back({"packing type 1", m, false});
    }
    {
        XmModule m = OneChannel({});
        m.patterns[0].rows = 257;
        cases.push_back({"257 rows", m, false});
    }
    {
        // The largest row count that is accepted, set against the 257 above to fix the limit from
        // both sides.
        XmModule m = OneChannel({});
        m.patterns[0].rows = 256;
        cases.push_back({"256 rows", m, true});
    }
    {
        XmModule m;
        m.headerSize = 10;
        cases.push_back({"header size 10", m, false});
    }
    {
        XmModule m;
        m.headerSize = 0xFFFFFFFF;
        cases.push_back({"header size 0xFFFFFFFF", m, false});
    }
    {
        XmModule m = OneChannel(XmMasked(0x01, {1}));
        m.patterns[0].headerLength = 0xFFFFFFFF;
        cases.push_back({"pattern header length 0xFFFFFFFF", m, true});
    }
    {
        XmModule m = OneChannel(XmMasked(0x01, {1}));
        m.patterns[0].packedSize = 0xFFFF;
        cases.push_back({"packed size past the end", m, true});
    }
    {
        XmModule m;
        XmInstrument ins;
        ins.headerSize = 0xFFFFFFFF;
        ins.headerExtra = {0};
        ins.samples = {Sample8({1})};
        m.instruments = {ins};
        cases.push_back({"instrument header size 0xFFFFFFFF", m, true});
    }
    {
        XmModule m;
        XmInstrument ins;
        ins.declaredSamples = 0xFFFF;
        ins.samples = {Sample8({1})};
        m.instruments = {ins};
        cases.push_back({"65535 samples declared", m, true});
    }
    {
        XmModule m;
        // With no blocks behind the counts, the reader has to stop at the end of the data and not
        // go on for 65535 rounds of each.
        m.declaredPatterns = 0xFFFF;
        m.declaredInstruments = 0xFFFF;
        cases.push_back({"counts with nothing behind them", m, true});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadContext ctx;
        auto song = LoadXm(c.module, &ctx);
        EXPECT_EQ(song != nullptr, c.loads);
        if (!c.loads) {
            // A refused file has to leave a reason for the user. Files that load are not held to
            // any message here.
            EXPECT_GT(ctx.count, 0u);
        }
    }
}

TEST(XmImport, ZeroRowsAndZeroChannels) {
    // A pattern of no rows cannot exist: it becomes an empty pattern of 64 rows.
    XmModule m = OneChannel(XmMasked(0x01, {1}), 0);
    // A count of zero channels is replaced by 2, so the song has channels to play. The one packed
    // cell is not carried over into the replacement pattern.
    m.channels = 0;
    auto song = LoadXm(m);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->GetPattern(0)->GetNumRows(), 64);
    EXPECT_TRUE(song->GetPattern(0)->GetCell(0, 0)->IsEmpty());
    EXPECT_EQ(song->GetNumChannels(), 2);
}

// The repeated instrument makes cuts fall inside a first and a second one, with 8-bit and 16-bit
// data in both. The loop stops one byte before the whole file, so something is missing each time
// and a message is due.
TEST(XmImport, EveryTruncationLoadsOrFailsCleanly) {
    XmModule m = OneChannel(XmFull(10, 1, 0x40, 12, 0x20), 2);
    XmInstrument ins;
    ins.name = "cut";
    ins.volume.points = {{0, 64}, {5, 0}};
    ins.samples = {Sample8({1, 2, 3, 4, 5, 6}), Sample16({7, 8, 9})};
    m.instruments = {ins, ins};
    ByteVec whole = m.Build().vec();
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        ByteVec cut(whole.begin(), whole.begin() + long(n));
        LoadContext ctx;
        auto song = LoadSongBytes<XmImporter>(cut, &ctx);
        // The module header ends at 60 + 276 = 336. A shorter file gives no song; from 336 on one
        // is returned with the patterns and instruments the cut left.
        if (n < 336) {
            EXPECT_EQ(song, nullptr);
            continue;
        }
        ASSERT_NE(song, nullptr);
        EXPECT_LE(song->GetNumPatterns(), 1);
        EXPECT_LE(song->CountInstruments(), 2);
        EXPECT_GT(ctx.count, 0u);
    }
}
