// MOD module import: signatures, period table, cells, samples and hostile files.
#include <gtest/gtest.h>

#include "engine/import/ModImporter.h"
#include "engine/import/XmImporter.h"
#include "engine/model/Song.h"
#include "tests/engine/import/ImportTestUtil.h"
#include "tests/engine/import/ModuleWriters.h"

using namespace modwrite;
using importtest::HasMessage;
using importtest::LoadSongBytes;

namespace {

// Builds the module in memory and imports it in one call. A null result means the importer refused
// the bytes. ctx may stay null when a test doesn't look at the messages.
std::unique_ptr<Song> LoadMod(const ModModule& m, LoadContext* ctx = nullptr) {
    return LoadSongBytes<ModImporter>(m.Build().vec(), ctx);
}

// Makes a module with one zeroed pattern of 64 rows and four bytes a cell, so 4 channels give 1024
// bytes. Build pads patterns by the channels field, while the importer goes by the signature. The
// two must agree in any test that reads what follows the patterns.
ModModule WithPattern(int channels, const char* signature) {
    ModModule m;
    m.channels = channels;
    m.signature = signature;
    m.patterns.push_back(ByteVec(size_t(64) * size_t(channels) * 4, 0));
    return m;
}

}  // namespace

// Two failures are kept apart here: -1 means the signature has no known form, while 0 means a
// known form that states no channels. So TDZ0 gives 0 but TDZx gives -1. Digits are decimal, one
// or two of them: 16CH is 1 * 10 + 6 channels.
TEST(ModImport, Signatures) {
    struct Case {
        const char* signature;
        int channels;
    } cases[] = {{"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"OCTA", 8}, {"CD81", 8}, {"TDZ6", 6}, {"TDZ1", 1},
                 {"8CHN", 8}, {"6CHN", 6}, {"16CH", 16}, {"32CH", 32}, {"99CH", 99}, {"TDZ0", 0}, {"0CHN", 0},
                 {"M.K ", -1}, {"FLT8", -1}, {"TDZx", -1}, {"xCHN", -1}, {"1xCH", -1}, {"\0\0\0\0", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signature);
        EXPECT_EQ(ModImporter::SignatureChannels(reinterpret_cast<const uint8_t*>(c.signature)), c.channels);
    }
}

TEST(ModImport, ProbeChecksTheSignatureAndTheLength) {
    bool probed = false;
    ModModule m = WithPattern(4, "M.K.");
    ByteVec bytes = m.Build().vec();
    LoadSongBytes<ModImporter>(bytes, nullptr, &probed);
    EXPECT_TRUE(probed);
    ByteVec unknown = bytes;
    // The signature starts at offset 1080: 20 bytes of title, 31 sample headers of 30 bytes, the
    // song length, one more byte and 128 order entries. Changing its first letter leaves a file of
    // the right length but with an unknown signature.
    unknown[1080] = 'X';
    LoadSongBytes<ModImporter>(unknown, nullptr, &probed);
    EXPECT_FALSE(probed);
    // Cut before the signature is complete: bytes past the end are never compared.
    ByteVec shortFile(bytes.begin(), bytes.begin() + 1083);
    // With 1083 bytes the last offset is 1082, so the signature at 1080 to 1083 lacks its final
    // byte.
    LoadSongBytes<ModImporter>(shortFile, nullptr, &probed);
    EXPECT_FALSE(probed);
    // An XM file is not a MOD file and the other way round.
    XmModule xm;
    LoadSongBytes<ModImporter>(xm.Build().vec(), nullptr, &probed);
    EXPECT_FALSE(probed);
    LoadSongBytes<XmImporter>(bytes, nullptr, &probed);
    EXPECT_FALSE(probed);
}

// Halving the period raises the note by 12: 856 is 36, 428 is 48 and 214 is 60. A period between
// two table entries takes the higher note, so 215 is 60 as well and 3423 is already 13. Anything
// above 3424 gives 0, while 0 and periods below 28 give 128, the value for no note.
TEST(ModImport, PeriodToNote) {
    struct Case {
        uint32_t period;
        uint8_t note;
    } cases[] = {{428, 48}, {856, 36}, {3500, 0}, {4095, 0}, {3424, 12}, {3423, 13}, {1712, 24}, {113, 71},
                 {28, 95}, {29, 95}, {30, 94}, {27, 128}, {1, 128}, {0, 128}, {214, 60}, {215, 60}, {226, 59}, {227, 59}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        EXPECT_EQ(ModImporter::PeriodToNote(c.period), c.note);
    }
}

TEST(ModImport, HeaderAndCells) {
    ModModule m = WithPattern(4, "M.K.");
    m.title = "Twenty char title 12";
    m.songLength = 1;
    // These four bytes are set by hand so that the unpacking is checked without ModCell. The
    // period is 0x358 = 856, which is note 36. The instrument is split over the high nibbles of
    // bytes 0 and 2, 0x10 and 0x02, giving 0x12. The effect is 0xC with 0x40.
    m.patterns[0][0] = 0x13;
    m.patterns[0][1] = 0x58;
    m.patterns[0][2] = 0x2C;
    m.patterns[0][3] = 0x40;
    // The parameter 0x70 is 112, which is first held to 64 and then doubled, so it is read back as
    // 0x80.
    ModCell(m.patterns[0], 4, 5, 3, 428, 31, 0xC, 0x70);  // volume above 64
    // Period 0 must become note 128, and the parameter 0x7D must come through unscaled: the
    // doubling belongs to effect 0xC, not to this one.
    ModCell(m.patterns[0], 4, 63, 2, 0, 0, 0xF, 0x7D);
    auto song = LoadMod(m);
    ASSERT_NE(song, nullptr);
    // The title fills all 20 bytes of its field, so the file holds no terminator and the importer
    // has to supply one.
    EXPECT_STREQ(song->GetTitle(), "Twenty char title 12");
    EXPECT_EQ(song->GetNumChannels(), 4);
    // The MOD header has no fields for speed, so these are the starting values. The 0xF effect in
    // row 63 doesn't alter them.
    EXPECT_EQ(song->GetBpm(), 125u);
    EXPECT_EQ(song->GetTempo(), 6u);
    // Build writes 127 in the byte after the song length. It must not be taken for a restart
    // position.
    EXPECT_EQ(song->GetPatternPosRestart(), 0u);
    ASSERT_EQ(song->GetNumPatterns(), 1);
    Pattern* p = song->GetPattern(0);
    EXPECT_EQ(p->GetNumRows(), 64);
    // GetCell takes the channel first and then the row, the reverse of ModCell's row and channel.
    const PatternCell* c = p->GetCell(0, 0);
    EXPECT_EQ(c->note, 36);
    EXPECT_EQ(c->instrument, 0x12);
    EXPECT_EQ(c->effect, 12);
    EXPECT_EQ(c->param, 0x80);
    EXPECT_EQ(c->volume, 129);
    const PatternCell* d = p->GetCell(3, 5);
    EXPECT_EQ(d->note, 48);
    EXPECT_EQ(d->instrument, 31);
    EXPECT_EQ(d->param, 0x80);
    const PatternCell* e = p->GetCell(2, 63);
    EXPECT_EQ(e->note, 128);
    EXPECT_EQ(e->effect, 15);
    EXPECT_EQ(e->param, 0x7D);
}

// The file stores no pattern count, so it is the highest order entry plus one: 5 + 1 = 6 here.
// Looking at just the two played positions would give 2, and sample data would then be read from
// the middle of the patterns.
TEST(ModImport, PatternCountComesFromTheWholeOrderTable) {
    ModModule m;
    m.songLength = 2;
    m.order[0] = 0;
    m.order[1] = 1;
    m.order[2] = 5;  // beyond the song length, still counted
    // Empty patterns are enough, since Build fills each to its full size.
    for (int i = 0; i < 6; ++i) m.patterns.push_back({});
    ModCell(m.patterns[5], 4, 0, 0, 856, 1, 0, 0);
    m.samples[0].lengthWords = 2;
    m.samples[0].data = {10, 20, 30, 40};
    auto song = LoadMod(m);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->GetNumPatterns(), 6);
    EXPECT_EQ(song->GetPatternPosLength(), 2u);
    // The order table is kept whole, so positions past the song length can still be read.
    EXPECT_EQ(song->GetPatternPosIndex(2), 5);
    EXPECT_EQ(song->GetPatternPosIndex(200), 0);
    EXPECT_EQ(song->GetPattern(5)->GetCell(0, 0)->note, 36);
    // The sample data follow the six patterns.
    EXPECT_EQ(song->GetInstrument(0)->GetSample(0)->GetData()[0], 10 * 256);
}

TEST(ModImport, SongLengthPastTheOrderTableIsHeld) {
    ModModule m = WithPattern(4, "M.K.");
    // 200 positions can't fit the 128 entries of the table, so the length is cut to 128.
    m.songLength = 200;
    auto song = LoadMod(m);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->GetPatternPosLength(), 128u);
}

TEST(ModImport, SamplesBecomeInstruments) {
    ModModule m = WithPattern(4, "M.K.");
    ModSample& a = m.samples[0];
    a.name = "a sample name of 22 c";
    // The added X fills the 22-byte field to its last byte. The name is expected back with 21
    // characters, so that last byte is given up.
    a.name += "X";
    a.lengthWords = 4;
    // The nibble is signed and scaled by 16: 0x0F is -1 and gives -16, 8 is -8 and gives -128, and
    // 7 gives 112.
    a.fineTune = 0x0F;  // -1 as a nibble
    a.volume = 32;
    // Loop fields count words of two bytes. Start 1 and length 2 become bytes 2 to 6.
    a.loopStartWords = 1;
    a.loopLengthWords = 2;
    a.data = {0x00, 0x7F, 0x80, 0xFF, 1, 2, 3, 4};
    ModSample& b = m.samples[1];
    b.lengthWords = 2;
    b.fineTune = 8;
    b.volume = 99;  // above 64: full volume
    b.loopStartWords = 0;
    b.loopLengthWords = 1;  // two bytes: no loop
    b.data = {5, 6, 7, 8};
    m.samples[2].fineTune = 7;
    auto song = LoadMod(m);
    ASSERT_NE(song, nullptr);
    // All 31 headers become instruments with one sample, even those without data, so instrument
    // numbers in cells keep their meaning.
    EXPECT_EQ(song->CountInstruments(), 31);
    EXPECT_EQ(song->CountSamples(), 31);
    Instrument* i = song->GetInstrument(0);
    EXPECT_STREQ(i->GetName(), "a sample name of 22 c");
    // Keys 0 and 127 both lead to sample 0, so the one sample spans the keyboard.
    EXPECT_EQ(i->GetZoneSample(0, 0, 64), 0);
    EXPECT_EQ(i->GetZoneSample(127, 0, 0), 0);
    Sample* s = i->GetSample(0);
    EXPECT_STREQ(s->GetName(), "");
    // Volumes are doubled on import: 32 becomes 64, and 99 is first held to 64 and becomes 128.
    EXPECT_EQ(s->GetVolume(), 64);
    EXPECT_EQ(s->GetFineTune(), -16);
    EXPECT_EQ(s->GetBits(), 8);
    ASSERT_EQ(s->GetLength(), 8u);
    EXPECT_EQ(s->GetData()[1], 127 * 256);
    EXPECT_EQ(s->GetData()[2], -128 * 256);
    EXPECT_EQ(s->GetData()[3], -256);
    EXPECT_EQ(s->GetLoopType(), 1);
    EXPECT_EQ(s->GetLoopStart(), 2u);
    EXPECT_EQ(s->GetLoopEnd(), 6u);
    Sample* t = song->GetInstrument(1)->GetSample(0);
    EXPECT_EQ(t->GetVolume(), 128);
    EXPECT_EQ(t->GetFineTune(), -128);
    EXPECT_EQ(t->GetLoopType(), 0);
    EXPECT_EQ(song->GetInstrument(2)->GetSample(0)->GetFineTune(), 112);
    EXPECT_EQ(song->GetInstrument(2)->GetSample(0)->GetLength(), 0u);
    std::string comments = song->GetComments();
    EXPECT_EQ(comments.substr(0, 22), "a sample name of 22 c\r");
    // Unnamed samples add an empty line too, which keeps line numbers and instrument numbers in
    // step.
    EXPECT_EQ(std::count(comments.begin(), comments.end(), '\r'), 31);
}

// Doubling word counts needs more than 16 bits: 0xFFFF words are 131070 bytes, and a loop start of
// 0x8000 words is 65536, which would wrap to 0 in 16 bits.
TEST(ModImport, LongestSampleKeepsItsTopBit) {
    ModModule m = WithPattern(4, "M.K.");
    m.samples[0].lengthWords = 0xFFFF;
    m.samples[0].data = ByteVec(131070, 0x01);
    m.samples[0].loopStartWords = 0x8000;
    m.samples[0].loopLengthWords = 0x7FFF;
    auto song = LoadMod(m);
    ASSERT_NE(song, nullptr);
    Sample* s = song->GetInstrument(0)->GetSample(0);
    EXPECT_EQ(s->GetLength(), 131070u);
    EXPECT_EQ(s->GetData()[131069], 256);
    EXPECT_EQ(s->GetLoopStart(), 65536u);
    EXPECT_EQ(s->GetLoopEnd(), 131070u);
}

// The first loop starts at byte 4 and would end at 204, so its end is cut to 8. The second starts
// at byte 100 of an 8-byte sample, so nothing is left to repeat and the loop is turned off.
TEST(ModImport, LoopPointsAreHeldInsideTheSample) {
    ModModule m = WithPattern(4, "M.K.");
    m.samples[0].lengthWords = 4;
    m.samples[0].data = ByteVec(8, 1);
    m.samples[0].loopStartWords = 2;
    m.samples[0].loopLengthWords = 100;  // runs past the end
    m.samples[1].lengthWords = 4;
    m.samples[1].data = ByteVec(8, 1);
    m.samples[1].loopStartWords = 50;  // starts past the end
    m.samples[1].loopLengthWords = 4;
    auto song = LoadMod(m);
    ASSERT_NE(song, nullptr);
    Sample* a = song->GetInstrument(0)->GetSample(0);
    EXPECT_EQ(a->GetLoopStart(), 4u);
    EXPECT_EQ(a->GetLoopEnd(), 8u);
    EXPECT_EQ(a->GetLoopType(), 1);
    Sample* b = song->GetInstrument(1)->GetSample(0);
    EXPECT_EQ(b->GetLoopType(), 0);
    EXPECT_LE(b->GetLoopEnd(), 8u);
}

// Channels past 64 are dropped, but the reader must still step over them. Row 2 starts at 2 * 99 *
// 4 = 792; a step of 64 channels would look at 512. The sample check at the end shows that the
// whole pattern of 25344 bytes was passed.
TEST(ModImport, ManyChannelsAreReadAndSixtyFourStored) {
    ModModule m = WithPattern(99, "99CH");
    for (int ch = 0; ch < 99; ++ch) ModCell(m.patterns[0], 99, 1, ch, 428, uint8_t(1 + ch % 31), 0, 0);
    ModCell(m.patterns[0], 99, 2, 0, 856, 2, 0, 0);
    m.samples[0].lengthWords = 1;
    m.samples[0].data = {9, 9};
    auto song = LoadMod(m);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->GetNumChannels(), 64);
    Pattern* p = song->GetPattern(0);
    EXPECT_EQ(p->GetCell(63, 1)->instrument, 1 + 63 % 31);
    EXPECT_EQ(p->GetCell(0, 2)->note, 36);
    EXPECT_EQ(song->GetInstrument(0)->GetSample(0)->GetData()[0], 9 * 256);
}

TEST(ModImport, MalformedFiles) {
    struct Case {
        const char* name;
        ByteVec bytes;
        bool loads;
    };
    std::vector<Case> cases;
    cases.push_back({"no channels", WithPattern(4, "TDZ0").Build().vec(), false});
    cases.push_back({"unknown signature", WithPattern(4, "ABCD").Build().vec(), false});
    {
        ByteVec b = WithPattern(4, "M.K.").Build().vec();
        b.resize(1000);
        cases.push_back({"cut inside the header", b, false});
    }
    {
        ModModule m = WithPattern(4, "M.K.");
        for (int k = 0; k < 128; ++k) m.order[k] = 255;  // 256 patterns, none stored
        m.patterns.clear();
        // The highest order entry asks for 256 patterns while the file ends right after the
        // signature. This still loads.
        cases.push_back({"patterns past the end", m.Build().vec(), true});
    }
    {
        ModModule m = WithPattern(4, "M.K.");
        for (auto& s : m.samples) s.lengthWords = 0xFFFF;
        cases.push_back({"sample data past the end", m.Build().vec(), true});
    }
    // Load is called here without Probe, so it must refuse a bad signature by itself. The stream
    // is deleted by the test, so Load must not take ownership of it. A message is expected in both
    // outcomes, refused or loaded.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadContext ctx;
        rivtest::TempDir dir;
        std::string path = importtest::WriteTemp(dir, c.bytes);
        FileStream* stream = FileOpen(path.c_str(), "rb");
        ASSERT_NE(stream, nullptr);
        ModImporter importer;
        std::unique_ptr<Song> song(importer.Load(stream, &ctx));
        delete stream;
        EXPECT_EQ(song != nullptr, c.loads);
        EXPECT_GT(ctx.count, 0u);
        if (song) {
            EXPECT_LE(song->GetNumPatterns(), 256);
        }
    }
}

TEST(ModImport, TruncatedSampleDataIsSilence) {
    ModModule m = WithPattern(4, "M.K.");
    m.samples[0].lengthWords = 100;
    m.samples[0].data = ByteVec(10, 0x40);
    LoadContext ctx;
    auto song = LoadMod(m, &ctx);
    ASSERT_NE(song, nullptr);
    Sample* s = song->GetInstrument(0)->GetSample(0);
    // The declared 100 words stand as 200 bytes. The 10 stored bytes come first and the rest reads
    // as zero.
    ASSERT_EQ(s->GetLength(), 200u);
    EXPECT_EQ(s->GetData()[9], 0x40 * 256);
    EXPECT_EQ(s->GetData()[10], 0);
    EXPECT_EQ(s->GetData()[199], 0);
    EXPECT_TRUE(HasMessage(ctx, "silence"));
}

TEST(ModImport, EveryTruncationLoadsOrFailsCleanly) {
    ModModule m = WithPattern(4, "M.K.");
    ModCell(m.patterns[0], 4, 0, 0, 428, 1, 0xC, 0x20);
    m.samples[0].lengthWords = 3;
    m.samples[0].data = {1, 2, 3, 4, 5, 6};
    ByteVec whole = m.Build().vec();
    // The step of 7 lands on the limit: 1077 is the last length refused and 1084, the end of the
    // signature, is the first that loads. Missing pattern or sample data is no reason to refuse.
    for (size_t n = 1000; n < whole.size(); n += 7) {
        SCOPED_TRACE(n);
        ByteVec cut(whole.begin(), whole.begin() + long(n));
        auto song = LoadSongBytes<ModImporter>(cut);
        EXPECT_EQ(song != nullptr, n >= 1084);
    }
}
