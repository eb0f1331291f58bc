// What goes wrong around song files: missing plug-ins, hostile or damaged
// files, and saves that cannot be written.
#include "SongFileTestUtil.h"

#include <cmath>
#include <functional>
#include <sys/resource.h>

#include "engine/files/SongSaver.h"
#include "engine/files/WavWriter.h"
#include "platform/fs/Fs.h"

using namespace songtest;

namespace {

using FailureTest = SongFileTest;

// Matches on a substring, so a case can give only the telling part of a message, such as "13
// points". Only the first count entries are looked at.
bool HasMessage(const LoadContext& c, const std::string& text) {
    for (uint32_t i = 0; i < c.count; ++i) {
        if (std::string(c.messages[i]).find(text) != std::string::npos) return true;
    }
    return false;
}

// Joins the messages for failure output, so a failed HasMessage check shows what was reported
// instead.
std::string AllMessages(const LoadContext& c) {
    std::string all;
    for (uint32_t i = 0; i < c.count; ++i) all += std::string(c.messages[i]) + " | ";
    return all;
}

// Ten effects and eleven synths fail, which is 21 failures for a list that holds 20. The last one,
// missing_synth10.so, fails without a message, and loading must go on regardless.
TEST_F(FailureTest, TwentyOneMissingPluginsGiveTwentyMessages) {
    ChunkBuilder c;
    c.Header();
    c.Begin(0x00040001u);
    // Each effect record is complete, down to a parameter count of 1 and its one value. The
    // missing plug-in is thus the only thing wrong, and the reader must step over the rest of the
    // record to reach the next slot.
    for (int slot = 0; slot < 10; ++slot) {
        c.Begin(0x00010002u).b.u8(slot);
        c.Str("C:\\gone\\missing_fx" + std::to_string(slot) + ".dll").Str("name");
        c.b.u8(1);
        c.F32(1).F32(0.5f);
        c.b.u8(0).u32(1);
        c.F32(0.5f).End();
    }
    c.EndChunk().End();
    // The master volume sits between the failing effects and the failing synths. Reading 0.3 back
    // shows that the effect failures did not stop the load.
    c.Begin(0x00050001u).F32(0.3f).End();
    c.Begin(0x00060001u);
    for (int slot = 0; slot < 11; ++slot) {
        c.Begin(0x00010001u).b.u8(slot);
        c.Str("/old/vst/missing_synth" + std::to_string(slot) + ".so").Str("s");
        c.b.u32(0).u8(0);
        for (int i = 0; i < 16; ++i) c.b.u8(0).u32(0).u8(0);
        c.F32(0).F32(1);
        c.b.u8(0).u32(0);
        c.End();
    }
    c.EndChunk().End();
    // A synth after the failures still loads.
    c.Begin(0x00060001u).Begin(0x00010001u).b.u8(20);
    // The stored folder does not exist here. Only the base name synth.so is looked up, and it is
    // found in the test folder, as the path check at the end shows.
    c.Str("D:\\elsewhere\\synth.so").Str("found");
    c.b.u32(0).u8(0);
    for (int i = 0; i < 16; ++i) c.b.u8(0).u32(0).u8(0);
    c.F32(0).F32(1);
    c.b.u8(0).u32(0);
    c.End().EndChunk().End();
    c.EndChunk();

    LoadContext context;
    // LoadSong sets pluginFolder only in its own local context, so a test that passes a context
    // must set the folder itself.
    context.pluginFolder = dir.path();
    std::unique_ptr<Song> s = LoadBytes(c.b.vec(), &context);
    ASSERT_TRUE(s);
    EXPECT_EQ(context.count, 20u);
    // Messages keep file order: effects 0 to 9 fill entries 0 to 9 and synths 0 to 9 fill entries
    // 10 to 19. They show the base name without the stored folder, for both kinds of path
    // separator.
    EXPECT_STREQ(context.messages[0], "Can't load effect missing_fx0.dll");
    EXPECT_STREQ(context.messages[10], "Can't load Synth missing_synth0.so");
    EXPECT_STREQ(context.messages[19], "Can't load Synth missing_synth9.so");
    for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(s->GetLoadedEffect(slot), nullptr);
    EXPECT_EQ(s->GetMasterVolume(), 0.3f);
    ASSERT_NE(s->GetSynth(20), nullptr);
    // The cast holds because SetUp registers FakeSynth::Create as the synth factory, so a synth
    // made by the reader is a FakeSynth.
    EXPECT_EQ(static_cast<FakeSynth*>(s->GetSynth(20))->m_path, dir.file("synth.so"));
}

// A stored path chooses a file name but not a folder. For "../../fx.so" the name is fx.so, looked
// up in the plug-in folder, while "fx.so/.." ends in ".." and names no plug-in.
TEST_F(FailureTest, PluginNamesAreBaseNamesInTheConfiguredFolders) {
    struct Case {
        std::string stored;
        bool loads;
    };
    const Case cases[] = {
        {"fx.so", true},
        {"C:\\Program Files\\Old\\fx.so", true},
        {"/somewhere/else/FX.SO", true},     // case-insensitive lookup in the folder
        {"../../fx.so", true},               // only the base name counts
        {"fx.so/..", false},
        {"", false},
        {"other.so", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored);
        ChunkBuilder c;
        c.Header().Begin(0x00040001u).Begin(0x00010002u).b.u8(1);
        c.Str(k.stored).Str("n");
        c.b.u8(1);
        c.F32(1).F32(0.5f);
        c.b.u8(0).u32(0);
        c.End().EndChunk().End().EndChunk();
        // A fresh context for each case keeps the message count to that case alone: none when the
        // effect loads, exactly one when it does not.
        LoadContext context;
        context.pluginFolder = dir.path();
        std::unique_ptr<Song> s = LoadBytes(c.b.vec(), &context);
        // A plug-in that cannot be found leaves its slot empty but does not make the load fail, so
        // a song is expected in every case.
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetLoadedEffect(1) != nullptr, k.loads);
        EXPECT_EQ(context.count, k.loads ? 0u : 1u);
    }
}

// An instrument whose synth is missing is kept without a synth, and its name is replaced by an
// error text with the full stored path. The name "Lead" is lost in the loaded song.
TEST_F(FailureTest, MissingInstrumentSynthRenamesTheInstrument) {
    std::unique_ptr<Song> song = std::make_unique<Song>();
    Instrument* ins = new Instrument;
    ins->SetName("Lead");
    // FakeSynth only stores the path, so the file need not exist when saving. The lookup fails
    // only on loading, as the test folder has no gone.so.
    ins->SetSynth(new FakeSynth("/vst/gone.so"));
    song->SetInstrument(2, ins);
    // A second instrument after the failing one shows that the reader still finds the next record.
    Instrument* after = new Instrument;
    after->SetName("after");
    song->SetInstrument(3, after);
    std::unique_ptr<Song> back = LoadBytes(SaveBytes(*song));
    ASSERT_TRUE(back);
    ASSERT_NE(back->GetInstrument(2), nullptr);
    EXPECT_STREQ(back->GetInstrument(2)->GetName(), "ERROR SYNTH: /vst/gone.so");
    EXPECT_EQ(back->GetInstrument(2)->GetSynth(), nullptr);
    ASSERT_NE(back->GetInstrument(3), nullptr);
    EXPECT_STREQ(back->GetInstrument(3)->GetName(), "after");
}

// Hostile values: each case is one chunk inside an otherwise good file.
TEST_F(FailureTest, BadSlotsIndexesAndCountsAreSkippedWithAMessage) {
    // Writes a well-formed instrument in slot 1 and lets sub add one chunk just before the closing
    // End chunk, where envelopes and samples go. The damage in sub is then the only fault. The
    // fixed fields must stay in step with the reader, or the cases would fail for another reason.
    auto instrumentWith = [](ChunkBuilder& c, const std::function<void(ChunkBuilder&)>& sub) {
        c.Begin(0x00030001u).Begin(0x00010001u).b.u8(1);
        c.Str("ins");
        c.b.fill(0, 128).u16(0).u32(0).u8(0).u8(1).u8(0).u32(0).u32(0);
        c.b.u8(0).u32(0).u32(0);  // version-1 filter
        for (int g = 0; g < 3; ++g) c.b.u8(0).u32(0).u32(0).u32(0);
        c.b.u8(0).u32(0);
        c.b.fill(0, 13);
        for (int i = 0; i < 16; ++i) c.b.u8(0).u32(0);
        sub(c);
        c.EndChunk().End().EndChunk().End();
    };
    // A null message marks the case that is checked by its loaded cells instead of by a message.
    struct Case {
        const char* name;
        std::function<void(ChunkBuilder&)> build;
        const char* message;
    };
    const Case cases[] = {
        {"instrument slot 200",
         [](ChunkBuilder& c) { c.Begin(0x00030001u).Begin(0x00010001u).b.u8(200).fill(0, 40); c.End().EndChunk().End(); },
         "Instrument skipped: slot 200"},
        {"effect slot 12",
         [](ChunkBuilder& c) {
             c.Begin(0x00040001u).Begin(0x00010002u).b.u8(12);
             c.Str("fx.so").Str("n").b.u8(0).u32(0).u32(0).u8(0).u32(0);
             c.End().EndChunk().End();
         },
         "Effect skipped: slot 12"},
        {"synth slot 130",
         [](ChunkBuilder& c) {
             c.Begin(0x00060001u).Begin(0x00010001u).b.u8(130);
             c.Str("synth.so").Str("n").b.u32(0);
             c.End().EndChunk().End();
         },
         "Synth skipped: slot 130"},
        {"pattern of 0 rows",
         [](ChunkBuilder& c) {
             c.Begin(0x00020001u).b.u8(4).fill(0, 256).u8(1).u8(0);
             // The fields are slot 3, the row count, and then the small end record 0xFF01 with
             // length 0, which closes the track list.
             c.Begin(0x00010001u).b.u8(3).u16(0).u16(0xFF01).u16(0);
             c.End().EndChunk().End();
         },
         "Pattern 3 skipped: 0 rows"},
        {"pattern of 300 rows",
         [](ChunkBuilder& c) {
             c.Begin(0x00020001u).b.u8(4).fill(0, 256).u8(1).u8(0);
             // The row count is a 16-bit field, so 300 is stored without loss and the reader has
             // to check the range. The format tests load a pattern of 256 rows.
             c.Begin(0x00010001u).b.u8(3).u16(300).u16(0xFF01).u16(0);
             c.End().EndChunk().End();
         },
         "Pattern 3 skipped: 300 rows"},
        {"track 64",
         [](ChunkBuilder& c) {
             c.Begin(0x00020001u).b.u8(4).fill(0, 256).u8(1).u8(0);
             c.Begin(0x00010001u).b.u8(0).u16(16);
             // Tracks run from 0 to 63, so 64 is the first one out of range. The bytes after it
             // are last row 0, first row 0 and 0x80 for one empty cell.
             c.BeginSmall(0x0101).b.u8(64).u8(0).u8(0).u8(0x80);
             c.EndSmall().b.u16(0xFF01).u16(0);
             c.End().EndChunk().End();
         },
         "Track record skipped: track 64"},
        {"rows past the pattern",
         [](ChunkBuilder& c) {
             c.Begin(0x00020001u).b.u8(4).fill(0, 256).u8(1).u8(0);
             c.Begin(0x00010001u).b.u8(0).u16(16);
             // A track record stores its last row before its first. Last row 16 and first row 0
             // need 17 cells, all supplied here, but a pattern of 16 rows ends at row 15.
             c.BeginSmall(0x0101).b.u8(1).u8(16).u8(0).fill(0x80, 17);
             c.EndSmall().b.u16(0xFF01).u16(0);
             c.End().EndChunk().End();
         },
         "Track record skipped: track 1, rows 0..16"},
        {"notes and effects no editor makes",
         [](ChunkBuilder& c) {
             c.Begin(0x00020001u).b.u8(4).fill(0, 256).u8(1).u8(0);
             c.Begin(0x00010001u).b.u8(0).u16(16);
             // Track 2, rows 0 to 1. Row 0 is in full form: effect 21, note 96, instrument 1,
             // volume 64, parameter 9. Row 1 is in flag form, where 0x82 says that only a note
             // follows, here 130. Bad values are cleared one by one while instrument and volume
             // stay.
             c.BeginSmall(0x0101).b.u8(2).u8(1).u8(0).u8(21).u8(96).u8(1).u16(64).u8(9).u8(0x82).u8(130);
             c.EndSmall().b.u16(0xFF01).u16(0);
             c.End().EndChunk().End();
         },
         nullptr},
        {"envelope kind 9",
         [&](ChunkBuilder& c) {
             // The envelope body starts with index, kind, one more byte and the point count. Here
             // the index is valid and only kind 9 is not.
             instrumentWith(c, [](ChunkBuilder& i) { i.Begin(0x00020003u).b.u8(0).u8(9).u8(1).u8(1).fill(0, 10); i.End(); });
         },
         "Envelope skipped: kind 9"},
        {"envelope index 8",
         [&](ChunkBuilder& c) {
             instrumentWith(c, [](ChunkBuilder& i) { i.Begin(0x00020003u).b.u8(8).u8(1).u8(1).u8(1).fill(0, 10); i.End(); });
         },
         "Envelope skipped: kind 1, index 8"},
        {"envelope of 13 points",
         [&](ChunkBuilder& c) {
             // The fourth byte declares 13 points, and 60 bytes follow. Index 0 and kind 1 are
             // valid, so the point count is what gets refused.
             instrumentWith(c, [](ChunkBuilder& i) { i.Begin(0x00020003u).b.u8(0).u8(1).u8(1).u8(13).fill(0, 60); i.End(); });
         },
         "13 points"},
        {"sample count beyond its chunk",
         [&](ChunkBuilder& c) {
             instrumentWith(c, [](ChunkBuilder& i) {
                 i.Begin(0x00010001u).b.u8(0);
                 i.Str("big").b.fill(0, 14);
                 // The data chunk declares 0x40000000 values but holds only four bytes after the
                 // channel byte. As floats they would take 2^32 bytes, which wraps to 0 in 32-bit
                 // arithmetic, so a size check must not multiply in 32 bits.
                 i.Begin(0x00010001u).b.u32(0x40000000u).u8(1).u32(0);
                 i.End().EndChunk().End();
             });
         },
         "Sample \"big\" skipped"},
        {"compressed size beyond its chunk",
         [&](ChunkBuilder& c) {
             instrumentWith(c, [](ChunkBuilder& i) {
                 i.Begin(0x00010001u).b.u8(0);
                 i.Str("ogg").b.fill(0, 14);
                 // The fields are value count 1000, one channel and a compressed size of 5000,
                 // with only 20 bytes behind them.
                 i.Begin(0x00010004u).b.u32(1000).u8(1).u32(5000).fill(0, 20);
                 i.End().EndChunk().End();
             });
         },
         "Sample \"ogg\" skipped: bad compressed data size"},
        {"compressed count far beyond its data",
         [&](ChunkBuilder& c) {
             instrumentWith(c, [](ChunkBuilder& i) {
                 i.Begin(0x00010001u).b.u8(0);
                 i.Str("ogg").b.fill(0, 14);
                 // The size field counts its own four bytes, so 24 agrees with the 20 bytes that
                 // follow. Only the value count is wrong: 20 bytes at 8,192 values each allow
                 // 163,840, far below 0xFFFFFFF0.
                 i.Begin(0x00010004u).b.u32(0xFFFFFFF0u).u8(1).u32(24).fill(0, 20);
                 i.End().EndChunk().End();
             });
         },
         "Sample \"ogg\" skipped: bad compressed data size"},
        {"parameter count beyond its chunk",
         [](ChunkBuilder& c) {
             c.Begin(0x00040001u).Begin(0x00010002u).b.u8(1);
             // fx.so exists in the folder, so the effect is not refused as missing. The parameter
             // count 0xFFFFFFFF with no parameters behind it is the damage.
             c.Str("fx.so").Str("n").b.u8(0).u32(0).u32(0).u8(0).u32(0xFFFFFFFFu);
             c.End().EndChunk().End();
         },
         "Damaged data in an effect"},
        {"chunk longer than the file",
         [](ChunkBuilder& c) { c.b.u32(0x00010003u).u32(100000).raw("cut", 3); },
         "Damaged data in the song information"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ChunkBuilder c;
        c.Header();
        k.build(c);
        // A good chunk follows the damaged one. Its value 0.25 proves that the reader found the
        // right place to go on.
        c.Begin(0x00050001u).F32(0.25f).End().EndChunk();
        LoadContext context;
        context.pluginFolder = dir.path();
        std::unique_ptr<Song> s = LoadBytes(c.b.vec(), &context);
        ASSERT_TRUE(s);
        if (k.message) {
            EXPECT_TRUE(HasMessage(context, k.message)) << AllMessages(context);
        } else {
            // Reads track 2, row 0 of the case without a message. The effect's parameter is
            // cleared together with the effect: 9 becomes 0.
            const PatternCell* a = s->GetPattern(0)->GetCell(2, 0);
            EXPECT_EQ(a->note, kNoteEmpty);
            EXPECT_EQ(a->effect, 0);
            EXPECT_EQ(a->param, 0);
            EXPECT_EQ(a->instrument, 1);
            EXPECT_EQ(a->volume, 64);
            EXPECT_EQ(s->GetPattern(0)->GetCell(2, 1)->note, kNoteEmpty);
        }
        // The overlong chunk declares 100000 bytes, so the master volume chunk lies inside its
        // declared range and cannot be expected to load.
        if (std::string(k.name) != "chunk longer than the file") {
            EXPECT_EQ(s->GetMasterVolume(), 0.25f) << "the chunk after the bad one still loads";
        }
        s->Validate();
    }
}

// A saved song cut at any length or with a byte changed still loads without harm.
TEST_F(FailureTest, CutAndChangedFilesLoadWhatTheyHold) {
    std::unique_ptr<Song> song = std::make_unique<Song>();
    song->SetTitle("cut me");
    Pattern* p = new Pattern;
    // Spreads notes over the first four tracks: rows 0, 3, 6 and 9 go to tracks 0, 3, 2 and 1. The
    // highest note is 63.
    for (int r = 0; r < 64; r += 3) p->GetCell(r % 4, r)->note = uint8_t(r);
    song->AddPattern(p);
    Instrument* ins = new Instrument;
    Sample* smp = new Sample;
    std::vector<float> v(300);
    for (size_t i = 0; i < v.size(); ++i) v[i] = float(i) * 3.5f;
    smp->CopyData(v.data(), uint32_t(v.size()), 2);
    ins->SetSample(0, smp, true);
    // Together with the effect and the song synth below, this puts a pattern, a sample and each
    // kind of plug-in into the file, so cuts and changed bytes can land in many sorts of chunk.
    ins->SetSynth(new FakeSynth(dir.file("synth.so").c_str()));
    song->SetInstrument(0, ins);
    song->SetLoadedEffect(0, new FakeEffect(dir.file("fx.so").c_str()));
    song->SetSynth(5, new FakeSynth(dir.file("synth.so").c_str()));
    // Both sample encodings are tried, because stored and compressed data take different chunks.
    for (bool compress : {false, true}) {
        std::vector<uint8_t> full = SaveBytes(*song, compress);
        ASSERT_GT(full.size(), 1000u);
        // Each length up to 120 is tried, which covers the 17-byte header and the start of the
        // next chunk byte by byte. After that every 61st length is taken.
        for (size_t len = 0; len < full.size(); len += (len < 120 ? 1 : 61)) {
            std::vector<uint8_t> cut(full.begin(), full.begin() + long(len));
            std::unique_ptr<Song> s = LoadBytes(cut);
            // A song is expected even from an empty file or a cut header. LoadSong records the
            // probe's answer but calls Load whatever it was.
            ASSERT_TRUE(s) << len;
            s->Validate();
        }
        for (size_t at = 0; at < full.size(); at += 37) {
            // Each chosen byte is set to 0xFF and, separately, has its top bit flipped: 0x01
            // becomes 0xFF and then 0x81. In a length or count field this can turn a small value
            // into a huge one.
            for (uint8_t value : {uint8_t(0xFF), uint8_t(full[at] ^ 0x80)}) {
                std::vector<uint8_t> bad = full;
                bad[at] = value;
                std::unique_ptr<Song> s = LoadBytes(bad);
                ASSERT_TRUE(s) << at;
                s->Validate();
            }
        }
    }
}

// Linux opens /dev/full without error and fails writes to it with "no space left". The error can
// therefore surface only while data is written or flushed, and each writer has to pass it on as a
// result of 1.
TEST_F(FailureTest, SavesThatCannotBeWrittenFail) {
    std::unique_ptr<Song> song = std::make_unique<Song>();
    song->AddPattern(new Pattern);
    Instrument* ins = new Instrument;
    Sample* smp = new Sample;
    std::vector<float> v(100000, 1000.5f);
    smp->CopyData(v.data(), uint32_t(v.size()), 1);
    ins->SetSample(0, smp, true);
    song->SetInstrument(0, ins);

    // A full disk: the writer, the dispatcher, the instrument and the WAV writers.
    {
        FileStream* s = FileOpen("/dev/full", "wb");
        ASSERT_NE(s, nullptr);
        uint8_t no = 0;
        EXPECT_EQ(SongWriter().Save(s, song.get(), &no), 1);
        // SongWriter leaves closing to its caller, unlike SongSaver, which is expected to have
        // closed the stream in the loop below.
        s->Close();
        delete s;
    }
    struct Kind {
        int kind;
        uint32_t compress;
    };
    for (Kind k : {Kind{kSaveNative, 0}, Kind{kSaveNative, 1}, Kind{kSaveXm, 0}, Kind{kSaveMod, 0}}) {
        FileStream* s = FileOpen("/dev/full", "wb");
        ASSERT_NE(s, nullptr);
        SongSaveOptions options;
        options.compress = k.compress;
        EXPECT_EQ(SongSaver().Save(s, k.kind, song.get(), &options), 1) << k.kind << " " << k.compress;
        // The dispatcher closes the stream for these kinds even when the save failed. The object
        // itself still belongs to the caller.
        EXPECT_FALSE(s->IsOpen());
        delete s;
    }
    EXPECT_EQ(SongWriter().SaveInstrument("/dev/full", ins), 1u);
    EXPECT_EQ(WavWriter().SaveSample("/dev/full", smp), 1u);

    // Places that cannot be written, even by the superuser.
    for (const char* path : {"/proc/rivuved-test.ovi", "/proc/no/such/folder/x.ovi", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(SongWriter().SaveInstrument(path, ins), 1u);
        EXPECT_EQ(WavWriter().SaveSample(path, smp), 1u);
    }
    // An existing folder cannot be opened as a file for writing, so it must fail like the other
    // paths.
    EXPECT_EQ(SongWriter().SaveInstrument(dir.path().c_str(), ins), 1u) << "a folder";
}

// A write that fails half way (here: the file size limit) leaves the file that was
// there before and no temporary file beside it.
TEST_F(FailureTest, FailedSaveKeepsThePreviousFile) {
    Instrument ins;
    Sample* smp = new Sample;
    std::vector<float> v(50000, 0.5f);
    smp->CopyData(v.data(), uint32_t(v.size()), 1);
    ins.SetSample(0, smp, true);
    std::string ovi = dir.file("keep.ovi");
    std::string wav = dir.file("keep.wav");
    // The known old content lets the test tell an untouched file from one that was truncated or
    // partly written.
    rivtest::WriteFileBytes(ovi, {'o', 'l', 'd'});
    rivtest::WriteFileBytes(wav, {'o', 'l', 'd'});
    std::string ovm = dir.file("keep.ovm");
    rivtest::WriteFileBytes(ovm, {'o', 'l', 'd'});

    Song song;
    // ins lives on the stack and is also saved by itself, so the song gets its own copy to hold.
    song.SetInstrument(0, ins.Clone());
    uint32_t oviResult = 0, wavResult = 0;
    int32_t songResult = 0;
    // Each save needs far more than 4096 bytes for its 50000 values, so writing starts normally
    // and fails on the way. The results are kept in locals and checked after the call.
    ASSERT_TRUE(rivtest::WithFileSizeLimit(4096, [&] {
        oviResult = SongWriter().SaveInstrument(ovi.c_str(), &ins);
        wavResult = WavWriter().SaveSample(wav.c_str(), smp);
        songResult = SongSaver().SaveFile(ovm.c_str(), kSaveNative, &song, nullptr);
    }));

    EXPECT_EQ(oviResult, 1u);
    EXPECT_EQ(wavResult, 1u);
    EXPECT_EQ(rivtest::ReadFileBytes(ovi), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(rivtest::ReadFileBytes(wav), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(songResult, 1);
    EXPECT_EQ(rivtest::ReadFileBytes(ovm), (std::vector<uint8_t>{'o', 'l', 'd'}));
    // Temporary files are recognised by "saving" in their name. A writer that used another name
    // would go unnoticed by this check, so keep the two in step.
    std::vector<plat::DirMatch> left = plat::ListDir(dir.path() + "/*saving*");
    EXPECT_TRUE(left.empty());

    // Without the limit the same saves replace the files.
    EXPECT_EQ(SongWriter().SaveInstrument(ovi.c_str(), &ins), 0u);
    EXPECT_EQ(WavWriter().SaveSample(wav.c_str(), smp), 0u);
    EXPECT_GT(rivtest::ReadFileBytes(ovi).size(), 100000u);
    // A 44-byte WAV header is followed by 50000 values of two bytes each, 100000 bytes.
    EXPECT_EQ(rivtest::ReadFileBytes(wav).size(), 44u + 100000u);
    EXPECT_EQ(SongSaver().SaveFile(ovm.c_str(), kSaveNative, &song, nullptr), 0);
    std::unique_ptr<Song> back = LoadSong(ovm);
    ASSERT_TRUE(back);
    ASSERT_NE(back->GetInstrument(0), nullptr);
    EXPECT_EQ(back->GetInstrument(0)->GetSample(0)->GetLength(), 50000u);
    // Kind 7 is not a known save kind, so the result is 1 even though the path can be written.
    EXPECT_EQ(SongSaver().SaveFile(ovm.c_str(), 7, &song, nullptr), 1);
}

}  // namespace

namespace {

// A compressed stream whose channel count is not the one stored beside it is refused.
// A compressed sample that declares far more values than its stream holds: the
// load takes memory for what decodes, not for the declared count, and the
// sample keeps only the decoded values.
TEST_F(FailureTest, CompressedCountBeyondItsStreamTakesOnlyWhatDecodes) {
    std::unique_ptr<Song> song = std::make_unique<Song>();
    Instrument* ins = new Instrument;
    Sample* smp = new Sample;
    smp->SetName("boast");
    std::vector<float> v(3000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = float(std::sin(0.02 * double(i)) * 8000.0);
    smp->CopyData(v.data(), uint32_t(v.size()), 1);
    ins->SetSample(0, smp, true);
    song->SetInstrument(0, ins);
    std::vector<uint8_t> b = SaveBytes(*song, true);
    // The chunk is found by its id and by its first field, the value count 3000, which keeps a
    // chance match of the id bytes alone from being taken.
    size_t at = FindChunk(b, 0x00010004u, 3000);
    ASSERT_NE(at, std::string::npos);
    // The largest count the reader's size checks let through: 8,192 values a compressed byte.
    const uint32_t oggBytes = Le32(b, at + 13) - 4;
    // To pass 30,000,000 values the stream must have at least 3663 bytes, since 3663 times 8,192
    // is 30,007,296.
    const uint32_t declared = std::min<uint32_t>(oggBytes * 8192u, 1u << 28);
    ASSERT_GT(declared, 30000000u) << "a declared count worth more than 120 MB of values";
    // Overwrites the count in place, low byte first. The field keeps its four bytes, so the chunk
    // lengths around it stay right.
    for (int k = 0; k < 4; ++k) b[at + 8 + k] = uint8_t(declared >> (8 * k));

    // ru_maxrss is the peak memory of the process, in kilobytes on Linux. The difference between
    // the two readings is how far the load raised that peak, and 64 * 1024 KB is 64 MB.
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    LoadContext context;
    std::unique_ptr<Song> back = LoadBytes(b, &context);
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    ASSERT_TRUE(back);
    const Sample* got = back->GetInstrument(0)->GetSample(0);
    ASSERT_NE(got, nullptr);
    EXPECT_GE(got->GetLength(), 2048u);
    // The decoded length need not be exactly 3000, so up to 4096 extra values are accepted. That
    // is still far below the declared count.
    EXPECT_LE(got->GetLength(), 3000u + 4096u) << "only the decoded values are kept";
    EXPECT_TRUE(HasMessage(context, "Sample \"boast\": compressed data cut short")) << AllMessages(context);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64L * 1024) << "peak memory grew by less than 64 MB";
}

TEST_F(FailureTest, CompressedDataOfAnotherChannelCountIsRefused) {
    std::unique_ptr<Song> song = std::make_unique<Song>();
    Instrument* ins = new Instrument;
    Sample* smp = new Sample;
    smp->SetName("mono");
    std::vector<float> v(2000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = float(std::sin(0.01 * double(i)) * 10000.0);
    smp->CopyData(v.data(), uint32_t(v.size()), 1);
    ins->SetSample(0, smp, true);
    song->SetInstrument(0, ins);
    std::vector<uint8_t> b = SaveBytes(*song, true);
    size_t at = FindChunk(b, 0x00010004u, 2000);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(b[at + 12], 1);
    // Only the channel byte beside the stream changes, from 1 to 2. The compressed stream itself
    // still says mono, so the two disagree.
    b[at + 12] = 2;
    LoadContext context;
    std::unique_ptr<Song> back = LoadBytes(b, &context);
    ASSERT_TRUE(back);
    EXPECT_TRUE(HasMessage(context, "Sample \"mono\" skipped: its compressed data cannot be decoded"))
        << AllMessages(context);
    // The refused sample stays in its slot with length 0, so callers must expect a sample without
    // data.
    ASSERT_NE(back->GetInstrument(0)->GetSample(0), nullptr);
    EXPECT_EQ(back->GetInstrument(0)->GetSample(0)->GetLength(), 0u);
}

}  // namespace
