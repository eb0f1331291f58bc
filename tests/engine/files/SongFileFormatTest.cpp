// The native song file's bytes: header, cell records, track records, and the
// container rules of the reader (defaults, unknown chunks, probing).
#include "SongFileTestUtil.h"

#include "engine/files/SongSaver.h"

using namespace songtest;
using rivtest::Bytes;

namespace {

using FormatTest = SongFileTest;

// Builds a song whose play order is one position long and whose single pattern is in slot 0. The
// pattern is handed to the song, so callers reach it through GetPattern(0).
std::unique_ptr<Song> SongWithPattern(int rows = 64, int channels = 4) {
    auto song = std::make_unique<Song>();
    song->SetNumChannels(channels);
    song->SetPatternPosLength(1);
    Pattern* p = new Pattern;
    p->SetNumRows(rows);
    song->AddPattern(p);
    return song;
}

TEST_F(FormatTest, HeaderIsSeventeenGoldenBytes) {
    auto song = SongWithPattern();
    std::vector<uint8_t> b = SaveBytes(*song);
    // Numbers are stored low byte first: id 0xFFFE0001, body length 9, the five magic characters,
    // then the format number 7600, which is 0x1DB0.
    std::vector<uint8_t> golden = {0x01, 0x00, 0xFE, 0xFF, 0x09, 0x00, 0x00, 0x00, 'D',
                                   'A',  'R',  'E',  '3',  0xB0, 0x1D, 0x00, 0x00};
    // The size must be checked first, as the range built from begin() + 17 would be invalid for a
    // shorter file.
    ASSERT_GE(b.size(), golden.size());
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 17), golden);
    // Info chunk follows: kind 1, version 3.
    EXPECT_EQ(Le32(b, 17), 0x00010003u);
    // The file ends with the End chunk.
    EXPECT_EQ(std::vector<uint8_t>(b.end() - 8, b.end()), (std::vector<uint8_t>{1, 0, 0xFF, 0xFF, 0, 0, 0, 0}));
}

// A record is a 2-byte id, a 2-byte length, track, last row, first row and then the cells. Each
// case compares the saved bytes and then loads them back, so writer and reader are checked against
// the same cell.
TEST_F(FormatTest, TrackRecordsAreGolden) {
    struct Case {
        const char* name;
        int row;
        PatternCell cell;
        std::vector<uint8_t> record;
    };
    // With effect and parameter at 0, the cell takes the flag form: 0x80 plus 2 for the note, 4
    // for the instrument and 8 for the volume gives 0x8E. Five cell bytes and three leading bytes
    // make the length 8.
    PatternCell flag;
    flag.note = 48;
    flag.instrument = 3;
    flag.volume = 64;
    // With all five fields set, the full form takes 6 bytes, while a flag byte in front would make
    // 7. Its first byte is the effect 0x0F, whose clear top bit tells it from a flag byte.
    PatternCell full;
    full.effect = 0x0F;
    full.note = 50;
    full.instrument = 2;
    full.volume = 0x8123;
    full.param = 0x33;
    // The parameter alone is flagged by 0x90, which is 0x80 plus 0x10. Since only row 10 is used,
    // first and last row are both 10 and the empty rows around it are not stored.
    PatternCell paramOnly;
    paramOnly.param = 7;
    const Case cases[] = {
        {"note, instrument and volume: flag form", 0, flag, {0x01, 0x01, 8, 0, 0, 0, 0, 0x8E, 48, 3, 64, 0}},
        {"all five fields: full form", 0, full, {0x01, 0x01, 9, 0, 0, 0, 0, 0x0F, 50, 2, 0x23, 0x81, 0x33}},
        {"empty track: one 0x80", -1, PatternCell(), {0x01, 0x01, 4, 0, 0, 0, 0, 0x80}},
        {"only row 10", 10, paramOnly, {0x01, 0x01, 5, 0, 0, 10, 10, 0x90, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = SongWithPattern();
        // Row -1 stands for an untouched track, so no cell is written.
        if (c.row >= 0) *song->GetPattern(0)->GetCell(0, c.row) = c.cell;
        std::vector<uint8_t> b = SaveBytes(*song);
        EXPECT_EQ(TrackRecord(b, 0, 0), c.record);
        std::unique_ptr<Song> back = LoadBytes(b);
        ASSERT_TRUE(back);
        for (int r = 0; r < 64; ++r) {
            const PatternCell* got = back->GetPattern(0)->GetCell(0, r);
            const PatternCell want = r == c.row ? c.cell : PatternCell();
            // Compares whole cells byte by byte. Rows outside the stored range must come back
            // equal to a default cell.
            EXPECT_EQ(0, std::memcmp(got, &want, sizeof want)) << "row " << r;
        }
    }
}

// Uses the largest sizes, 256 rows and 256 positions, where a count no longer fits in one byte,
// and fills tracks that lie above the song's channel count.
TEST_F(FormatTest, FullPatternsLongSongsAndUnstoredTracks) {
    auto song = SongWithPattern(256, 8);
    song->SetPatternPosLength(256);
    song->SetPatternPosIndex(255, 0);
    // All 64 tracks get notes although the song has 8 channels, so the test can show that tracks 8
    // to 63 are left out of the file.
    for (int t = 0; t < 64; ++t) {
        for (int r = 0; r < 256; r += 51) {
            PatternCell* c = song->GetPattern(0)->GetCell(t, r);
            c->note = uint8_t(r % 96);
            c->instrument = uint8_t(t + 1);
        }
        song->GetPattern(0)->GetCell(t, 255)->effect = 5;
    }
    std::vector<uint8_t> b = SaveBytes(*song);
    size_t lengthAt = FindChunk(b, 0x00020001u, 8);  // channels 8, order entries 0
    ASSERT_NE(lengthAt, std::string::npos);
    // The length byte follows the 8-byte chunk header, one byte and the 256 order entries. The low
    // byte of 256 is 0, and the reader has to turn 0 back into 256.
    EXPECT_EQ(b[lengthAt + 8 + 1 + 256], 0) << "a length of 256 is stored as 0";
    // Offset 5 is the last row, after id, length and track.
    EXPECT_EQ(TrackRecord(b, 0, 7)[5], 255) << "last row 255";
    EXPECT_TRUE(TrackRecord(b, 0, 8).empty()) << "tracks above the channel count are not stored";

    std::unique_ptr<Song> back = LoadBytes(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetPatternPosLength(), 256u);
    Pattern* p = back->GetPattern(0);
    EXPECT_EQ(p->GetNumRows(), 256);
    for (int t = 0; t < 64; ++t) {
        for (int r = 0; r < 256; ++r) {
            const PatternCell* want = song->GetPattern(0)->GetCell(t, r);
            const PatternCell* got = p->GetCell(t, r);
            if (t < 8) {
                ASSERT_EQ(0, std::memcmp(want, got, 6)) << t << "/" << r;
            } else {
                ASSERT_TRUE(got->IsEmpty()) << t << "/" << r;
            }
        }
    }
}

TEST_F(FormatTest, ReaderDefaultsUnknownChunksAndNewerFormats) {
    Bytes order;
    order.fill(0, 256);
    // Patterns chunk of version 1 with one pattern in slot 2 of 16 rows.
    auto patterns = [&](uint32_t version) {
        ChunkBuilder c;
        // The low half of the chunk id is its version, so the same body can be made as version 1
        // or 2. The last two bytes are the order length 3 and the restart position 1.
        c.Begin(0x00020000u | version).b.u8(4).raw(order.vec().data(), 256).u8(3).u8(1);
        c.Begin(0x00010001u).b.u8(2).u16(16);
        // The small end record comes straight after the row count, so the pattern has no stored
        // tracks.
        c.b.u16(0xFF01).u16(0);
        c.End().EndChunk().End();
        return c.b.vec();
    };
    struct Case {
        const char* name;
        uint32_t format;
        bool kind7;
        uint32_t patternsVersion;
        bool unknown;
        bool pattern2;
    };
    // A chunk of an unknown kind and a known kind with a newer version both raise the unknown
    // flag, while a newer format number in the header does not. A patternsVersion of 0 leaves the
    // patterns chunk out.
    const Case cases[] = {
        {"header and End only", 7600, false, 0, false, false},
        {"kind 7 skipped, the rest loads", 7600, true, 1, true, true},
        {"patterns version 2 skipped", 7600, false, 2, true, false},
        {"newer format version still loads", 10000, false, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChunkBuilder f;
        f.Header(c.format);
        // The reader can only pass this 34-byte body by its length, since the content is
        // meaningless to it.
        if (c.kind7) f.Begin(0x00070001u).b.u32(0xDEADBEEF).fill(0xFF, 30);
        if (c.kind7) f.End();
        if (c.patternsVersion) {
            auto p = patterns(c.patternsVersion);
            f.b.raw(p.data(), p.size());
        }
        f.EndChunk();
        // Starts as the opposite of the expected value, so the check passes only if the load
        // really sets it.
        bool unknown = !c.unknown;
        std::unique_ptr<Song> s = LoadBytes(f.b.vec(), nullptr, &unknown);
        ASSERT_TRUE(s);
        EXPECT_TRUE(probed);
        EXPECT_EQ(unknown, c.unknown);
        // No file here has an info chunk, so these are the values a song gets without one,
        // including an empty pattern of 64 rows in slot 0.
        EXPECT_EQ(s->GetBpm(), 125u);
        EXPECT_EQ(s->GetTempo(), 6u);
        EXPECT_EQ(s->GetNumChannels(), 10);
        ASSERT_NE(s->GetPattern(0), nullptr);
        EXPECT_EQ(s->GetPattern(0)->GetNumRows(), 64);
        // Stays 1 even when slot 2 is filled, so this number must not be taken as a count of
        // filled slots.
        EXPECT_EQ(s->GetNumPatterns(), 1);
        EXPECT_EQ(s->GetPattern(2) != nullptr, c.pattern2);
        if (c.pattern2) {
            EXPECT_EQ(s->GetPattern(2)->GetNumRows(), 16);
            EXPECT_EQ(s->GetPatternPosLength(), 3u);
            EXPECT_EQ(s->GetPatternPosRestart(), 1u);
        } else {
            // When the patterns chunk is skipped, its order length of 3 is lost with it and the
            // default of 1 remains.
            EXPECT_EQ(s->GetPatternPosLength(), 1u);
        }
    }
}

TEST_F(FormatTest, ProbeWantsTheHeaderAndItsMagic) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    ChunkBuilder good;
    good.Header().EndChunk();
    ChunkBuilder v0;
    // The low half of the header id is the version. The probe takes 0 and 1 and refuses 2,
    // although the rest of the bytes are the same.
    v0.b.u32(0xFFFE0000u).u32(9).raw("DARE3", 5).u32(7600);
    ChunkBuilder v2;
    v2.b.u32(0xFFFE0002u).u32(9).raw("DARE3", 5).u32(7600);
    ChunkBuilder magic;
    magic.b.u32(0xFFFE0001u).u32(9).raw("DARE4", 5).u32(7600);
    ChunkBuilder info;
    // A valid info chunk without a header before it is not enough for the probe.
    info.Begin(0x00010001u).Str("x").End();
    const Case cases[] = {
        {"header version 1", good.b.vec(), true}, {"header version 0", v0.b.vec(), true},
        {"header version 2", v2.b.vec(), false},  {"other magic", magic.b.vec(), false},
        {"no header", info.b.vec(), false},       {"empty file", {}, false},
        {"cut magic", {1, 0, 0xFE, 0xFF, 9, 0, 0, 0, 'D', 'A'}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file("probe.ovm");
        rivtest::WriteFileBytes(path, c.bytes);
        FileStream* s = FileOpen(path.c_str(), "rb");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(SongReader().Probe(s), c.accepted);
        s->Close();
        delete s;
    }
    // Both calls must accept a null stream and report failure.
    EXPECT_FALSE(SongReader().Probe(nullptr));
    EXPECT_EQ(SongReader().Load(nullptr, nullptr), nullptr);
}

TEST_F(FormatTest, SaveDispatcherKinds) {
    auto song = SongWithPattern();
    struct Case {
        int kind;
        int32_t result;
        bool closed;
        bool wrote;
    };
    // An unknown kind, here 1 and 7, returns 1 and leaves the stream open, so the caller still has
    // to close it. The other kinds close it themselves, even the render kind, which saves nothing.
    const Case cases[] = {
        {kSaveNative, 0, true, true},
        {kSaveXm, 0, true, true},
        {kSaveMod, 0, true, true},
        {kSaveCloseOnly, 0, true, false},
        {kSaveRender, kSaveKindNotAvailable, true, false},
        {1, 1, false, false},
        {7, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string path = dir.file("kind.ovm");
        // Opening with "wb" empties the file left by the case before, so the size checked below
        // belongs to this case alone.
        FileStream* s = FileOpen(path.c_str(), "wb");
        ASSERT_NE(s, nullptr);
        SongSaveOptions options;
        EXPECT_EQ(SongSaver().Save(s, c.kind, song.get(), &options), c.result);
        EXPECT_EQ(s->IsOpen(), !c.closed);
        // Needed for the unknown kinds, which leave the stream open, and it comes before the file
        // size is read.
        s->Close();
        delete s;
        EXPECT_EQ(rivtest::ReadFileBytes(path).size() > 0, c.wrote);
    }
    EXPECT_EQ(SongSaver().Save(nullptr, kSaveNative, song.get(), nullptr), 1);
    // Closing only succeeds with a stream, but without one even this kind returns 1.
    EXPECT_EQ(SongSaver().Save(nullptr, kSaveCloseOnly, song.get(), nullptr), 1);
}

}  // namespace

namespace {

// A song whose channel count was never set is stored with the least count the
// reader takes, so its first tracks are not lost.
TEST_F(FormatTest, ChannelCountBelowTwoIsStoredAsTwo) {
    Song song;
    // Confirms the starting point: a new song has 0 channels until one is set.
    ASSERT_EQ(song.GetNumChannels(), 0);
    Pattern* p = new Pattern;
    // Track 1 is the last one that two channels cover. With a stored count of 0 or 1 it would lie
    // above the count and be left out, and the note would be lost.
    p->GetCell(1, 5)->note = 40;
    song.AddPattern(p);
    std::unique_ptr<Song> back = LoadBytes(SaveBytes(song));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetNumChannels(), 2);
    EXPECT_EQ(back->GetPattern(0)->GetCell(1, 5)->note, 40);
}

}  // namespace
