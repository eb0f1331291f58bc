// The fault mark of plug-in records: a record so marked loads with its plug-in
// left unloaded (the slot keeps the record, a save writes it back as read),
// the internal-error backup marks the records of the plug-in that faulted, and
// a tail the reader does not know is skipped with the record.
#include "SongFileTestUtil.h"

#include <algorithm>
#include <cmath>

#include "engine/model/Instrument.h"
#include "engine/plugins/PluginPath.h"
#include "engine/plugins/UnloadedPlugin.h"

using namespace songtest;

namespace {

// Base names of the effects the loader asked to create, in order. PluginMark::Load empties it
// before each read, so a missing name shows that no creation was attempted. Synths are not
// recorded here.
std::vector<std::string> g_made;

// A plain function, because createEffect takes a function pointer that can't carry state; that is
// why the list is a global.
MultiFx* MakeEffect(const char* path, int32_t rate) {
    g_made.push_back(PluginBaseName(path));
    return FakeEffect::Create(path, rate);
}

// The fault mark as the format lays it out: a chunk of its own after the
// record's last field, id 0xFFFD0001, length 1, flags 1.
void Mark(ChunkBuilder& c, uint8_t flags = 1) { c.b.u32(0xFFFD0001u).u32(1).u8(flags); }

// Builds one complete effect record. The same bytes are placed in a song by SongWith and later
// looked for in saved files by Holds, so the result must be a whole record from id to last byte.
std::vector<uint8_t> EffectRecord(uint8_t slot, const std::string& path, bool marked) {
    ChunkBuilder c;
    c.Begin(0x00010002u).b.u8(slot);
    c.Str(path).Str("Crashy");
    c.b.u8(1 | 3 << 1);   // enabled, bus 3
    c.F32(0.7f).F32(0.4f);
    c.b.u8(1).u32(3);     // muted; three parameters, one of them out of range
    c.F32(0.25f).F32(1.5f).F32(0.75f);
    // The mark goes in before End, so the record's own length covers it and a reader that doesn't
    // know it can skip it with the record.
    if (marked) Mark(c);
    c.End();
    return c.b.vec();
}

std::vector<uint8_t> SynthRecord(uint8_t slot, const std::string& path, bool marked) {
    ChunkBuilder c;
    c.Begin(0x00010001u).b.u8(slot);
    c.Str(path).Str("Broken synth");
    c.b.u32(2);
    c.F32(0.5f).F32(0.125f);
    c.b.u8(1 | 2 << 1);   // muted, bus 2
    // The four raw bytes are 0.5f in little-endian order (0x3F000000). The explicit length is
    // needed because the literal starts with zero bytes. Only send 3 is on, and each send targets
    // its own index.
    for (int i = 0; i < 16; ++i) c.b.u8(i == 3 ? 1 : 0).raw("\0\0\0\x3f", 4).u8(uint8_t(i));
    // The pan is stored as -0.25 and expected as 0.25 after loading; the volume, 0.9, is expected
    // unchanged.
    c.F32(-0.25f).F32(0.9f);
    c.b.u8(1).u8(1).u8(0).u8(0).u8(1);   // direct output off; routes to sub-groups 0 and 3
    if (marked) Mark(c);
    c.End();
    return c.b.vec();
}

// Wraps finished records in a song with one effect list and one synth list. Both lists are written
// even when empty.
std::vector<uint8_t> SongWith(const std::vector<std::vector<uint8_t>>& effects,
                              const std::vector<std::vector<uint8_t>>& synths) {
    ChunkBuilder c;
    c.Header();
    c.Begin(0x00040001u);
    for (const auto& r : effects) c.b.raw(r.data(), r.size());
    c.EndChunk().End();
    c.Begin(0x00060001u);
    for (const auto& r : synths) c.b.raw(r.data(), r.size());
    c.EndChunk().End();
    c.EndChunk();
    return c.b.vec();
}

// Looks for the record as one unbroken run of bytes anywhere in the file, so a single changed,
// added or dropped byte inside it makes the search fail.
bool Holds(const std::vector<uint8_t>& file, const std::vector<uint8_t>& record) {
    return std::search(file.begin(), file.end(), record.begin(), record.end()) != file.end();
}

std::vector<std::string> Messages(const LoadContext& c) {
    return std::vector<std::string>(c.messages, c.messages + c.count);
}

// Takes over the base fixture's plug-in setup and replaces just the effect factory, so that g_made
// sees each effect being created.
class PluginMark : public SongFileTest {
protected:
    SongPluginSetup Setup() const {
        SongPluginSetup s = SongFileTest::Setup();
        s.createEffect = &MakeEffect;
        return s;
    }
    // Loads through a real file, in.ovm, which each call overwrites. It points the caller's
    // context at the test folder, and the caller can read the messages from it afterwards.
    std::unique_ptr<Song> Load(const std::vector<uint8_t>& bytes, LoadContext& context, bool* unknown = nullptr) {
        const std::string path = dir.file("in.ovm");
        rivtest::WriteFileBytes(path, bytes);
        FileStream* s = FileOpen(path.c_str(), "rb");
        EXPECT_NE(s, nullptr);
        context.pluginFolder = dir.path();
        SongReader reader(Setup());
        g_made.clear();
        std::unique_ptr<Song> song(reader.Load(s, &context));
        // The reader is a named object because it has to be asked about unknown chunks after the
        // load has finished.
        if (unknown) *unknown = reader.HasUnknownChunks();
        delete s;
        return song;
    }
};

TEST_F(PluginMark, AMarkedRecordLoadsUnloadedWithItsRecordKeptAndASaveWritesItBack) {
    const std::vector<uint8_t> marked = EffectRecord(2, "C:\\Tracker\\fx.so", true);
    const std::vector<uint8_t> markedSynth = SynthRecord(4, "/elsewhere/synth.so", true);
    const std::vector<uint8_t> file = SongWith({EffectRecord(0, "fx.so", false), marked}, {markedSynth});
    std::vector<uint8_t> savedAgain;
    {
        LoadContext context;
        std::unique_ptr<Song> song = Load(file, context);
        ASSERT_TRUE(song);
        // The first load only produces a saved copy. The loop below then puts the original and the
        // copy through the same checks, which shows that the mark survives a save and a further
        // load.
        savedAgain = SaveBytes(*song);
    }
    // The const_cast gives both list elements the same pointer type; without it the type of the
    // braced list could not be deduced.
    for (const std::vector<uint8_t>* bytes : {&file, const_cast<const std::vector<uint8_t>*>(&savedAgain)}) {
        SCOPED_TRACE(bytes == &file ? "the marked file" : "the song saved again");
        LoadContext context;
        // Starts as true so that the check below passes only if the load really cleared it.
        bool unknown = true;
        std::unique_ptr<Song> song = Load(*bytes, context, &unknown);
        ASSERT_TRUE(song);
        EXPECT_FALSE(unknown);
        // Only the unmarked record's plug-in was made.
        EXPECT_EQ(g_made, std::vector<std::string>{"fx.so"});
        // Messages count slots from one and name the file without its folder: effect slot 2 is
        // reported as 03 and synth slot 4 as 05.
        EXPECT_EQ(Messages(context), (std::vector<std::string>{"Effect 03 fx.so left unloaded: it faulted",
                                                               "Synth 05 synth.so left unloaded: it faulted"}));
        EXPECT_NE(dynamic_cast<FakeEffect*>(song->GetLoadedEffect(0)), nullptr);

        MultiFx* fx = song->GetLoadedEffect(2);
        const KeptPluginRecord* kept = KeptRecordOf(fx);
        ASSERT_NE(kept, nullptr);
        EXPECT_TRUE(kept->faulted);
        EXPECT_STREQ(fx->GetPath(), "C:\\Tracker\\fx.so");
        EXPECT_STREQ(fx->GetName(), "Crashy");
        EXPECT_EQ(fx->m_bEnabled, 1);
        EXPECT_EQ(fx->m_nOutputBus, 3);
        EXPECT_EQ(fx->m_fVolume, 0.7f);
        EXPECT_EQ(fx->m_fPan, 0.4f);
        EXPECT_EQ(fx->m_bMute, 1);
        // The out-of-range 1.5 must be kept as read. Clamping it here would change the bytes of
        // the next save.
        EXPECT_EQ(kept->params, (std::vector<float>{0.25f, 1.5f, 0.75f}));
        // The slot makes no sound.
        std::vector<float> block(64, 1.0f);
        // The block is filled with ones first, so 64 zeros afterwards show that Process cleared it
        // and did not just leave it alone.
        EXPECT_EQ(fx->Process(block.data(), 64, 0), 0);
        EXPECT_EQ(std::count(block.begin(), block.end(), 0.0f), 64);

        Synth* synth = song->GetSynth(4);
        const KeptPluginRecord* keptSynth = KeptRecordOf(synth);
        ASSERT_NE(keptSynth, nullptr);
        EXPECT_TRUE(keptSynth->faulted);
        EXPECT_STREQ(synth->GetName(), "Broken synth");
        EXPECT_EQ(keptSynth->params, (std::vector<float>{0.5f, 0.125f}));
        EXPECT_EQ(synth->m_bMute, 1);
        EXPECT_EQ(synth->m_nOutputBus, 2);
        EXPECT_EQ(synth->m_aSends[3].on, 1);
        EXPECT_EQ(synth->m_aSends[3].level, 0.5f);
        EXPECT_EQ(synth->m_fPan, 0.25f);
        EXPECT_EQ(synth->m_fVolume, 0.9f);
        EXPECT_EQ(synth->m_bDirectOutput, 0);

        // Saved, the kept records come back byte for byte, mark included.
        const std::vector<uint8_t> saved = SaveBytes(*song);
        EXPECT_TRUE(Holds(saved, marked));
        EXPECT_TRUE(Holds(saved, markedSynth));
    }
}

TEST_F(PluginMark, AnInstrumentsMarkedSynthStaysUnloadedAndKeepsItsName) {
    Song song;
    auto* ins = new Instrument;
    ins->SetName("Lead");
    KeptPluginRecord record;
    record.path = "synth.so";
    record.params = {0.5f, 0.25f};
    record.faulted = true;
    // This test starts from an unloaded synth built in memory, not from hand-written bytes, so the
    // writer has to produce the mark from record.faulted.
    ins->SetSynth(new UnloadedSynth(record));
    song.SetInstrument(5, ins);
    LoadContext context;
    std::unique_ptr<Song> back = Load(SaveBytes(song), context);
    ASSERT_TRUE(back);
    const Instrument* read = back->GetInstrument(5);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetName(), "Lead");
    const KeptPluginRecord* kept = KeptRecordOf(read->GetSynth());
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->faulted);
    EXPECT_EQ(kept->params, record.params);
    EXPECT_EQ(Messages(context), std::vector<std::string>{"Instrument 06 synth.so left unloaded: it faulted"});
}

// The writer is given a bare file name and must mark each effect whose library matches it,
// whatever the folder or letter case: /plugins/fx.so and /more/FX.SO are both marked,
// /plugins/other.so is not.
TEST_F(PluginMark, TheBackupMarksEveryRecordOfTheFaultedLibraryOnly) {
    struct Case {
        const char* what;
        bool ask;
        std::vector<float> params;
    } cases[] = {{"the faulted plug-in asked for its parameters", true, {0.5f, 0.0f, 0.0f, 0.0f}},
                 {"not asked", false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Song song;
        auto* a = new FakeEffect("/plugins/fx.so");
        a->params[0] = 0.5f;
        song.SetLoadedEffect(0, a);
        song.SetLoadedEffect(1, new FakeEffect("/plugins/other.so"));
        song.SetLoadedEffect(7, new FakeEffect("/more/FX.SO"));
        const std::string path = dir.file("backup.ovm");
        FileStream* out = FileOpen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        SongWriter writer;
        // The second argument says whether the faulted plug-in may still be asked for its
        // parameters. If not, its record is written with none, and the list read back is empty.
        writer.SetFaultedPlugin("fx.so", c.ask);
        ASSERT_EQ(writer.Save(out, &song, nullptr), 0);
        out->Close();
        delete out;
        // The unmarked effect is looked up by file name in the test folder, so a file of that name
        // has to exist. One byte is enough because the factory makes a FakeEffect.
        rivtest::WriteFileBytes(dir.file("other.so"), {0});
        LoadContext context;
        std::unique_ptr<Song> back = Load(rivtest::ReadFileBytes(path), context);
        ASSERT_TRUE(back);
        EXPECT_EQ(g_made, std::vector<std::string>{"other.so"});
        for (int slot : {0, 7}) {
            const KeptPluginRecord* kept = KeptRecordOf(back->GetLoadedEffect(slot));
            ASSERT_NE(kept, nullptr) << slot;
            EXPECT_TRUE(kept->faulted);
            if (slot == 0) {
                // Parameters are compared for slot 0 alone, the one whose first parameter was set
                // to 0.5.
                EXPECT_EQ(kept->params, c.params);
            }
        }
        EXPECT_EQ(KeptRecordOf(back->GetLoadedEffect(1)), nullptr);
    }
}

TEST_F(PluginMark, ATailTheReaderDoesNotTakeIsSkippedWithTheRecord) {
    struct Case {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*tail)(ChunkBuilder&);
    } cases[] = {
        {"a mark without the faulted flag", [](ChunkBuilder& c) { Mark(c, 0); }},
        {"a chunk of another kind", [](ChunkBuilder& c) { c.b.u32(0x00070001u).u32(2).u8(1).u8(1); }},
        {"a few stray bytes", [](ChunkBuilder& c) { c.b.u8(1).u8(2).u8(3); }},
        {"a mark whose length runs past the record", [](ChunkBuilder& c) { c.b.u32(0xFFFD0001u).u32(40).u8(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChunkBuilder fx;
        fx.Begin(0x00010002u).b.u8(1);
        fx.Str("fx.so").Str("Fine");
        fx.b.u8(1);
        fx.F32(0.8f).F32(0.5f);
        fx.b.u8(0).u32(1);
        fx.F32(0.5f);
        // The tail is added after the last parameter and before End, so it counts towards the
        // record's length. The reader can then step over it even when, as in the last case, the
        // tail claims 40 bytes and only one follows.
        c.tail(fx);
        fx.End();
        LoadContext context;
        bool unknown = true;
        std::unique_ptr<Song> song = Load(SongWith({fx.b.vec()}, {}), context, &unknown);
        ASSERT_TRUE(song);
        // A tail inside a known record is not reported as an unknown chunk, and the effect must
        // load normally with its name and parameter.
        EXPECT_FALSE(unknown);
        EXPECT_EQ(context.count, 0u) << context.messages[0];
        auto* made = dynamic_cast<FakeEffect*>(song->GetLoadedEffect(1));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->m_name, "Fine");
        EXPECT_EQ(made->params[0], 0.5f);
    }
}

TEST_F(PluginMark, LoadingTheSameLibraryIntoTheSlotTakesTheKeptState) {
    LoadContext context;
    std::unique_ptr<Song> song = Load(SongWith({EffectRecord(2, "C:\\Tracker\\fx.so", true)}, {}), context);
    ASSERT_TRUE(song);
    MultiFx* kept = song->GetLoadedEffect(2);
    struct Case {
        const char* what;
        const char* path;
        bool takes;
    } cases[] = {{"the same file from another folder", "/plugins/FX.so", true},
                 {"another file", "/plugins/reverb.so", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeEffect fresh(c.path);
        // The state is taken only if both paths end in the same file name, ignoring folder and
        // letter case. For reverb.so the fresh effect must keep its own defaults: no name, volume
        // 0.8 and bus 0.
        TakeOverKeptRecord(kept, &fresh);
        EXPECT_EQ(fresh.m_name, c.takes ? "Crashy" : "");
        EXPECT_EQ(fresh.params[0], c.takes ? 0.25f : 0.0f);
        EXPECT_EQ(fresh.params[1], c.takes ? 1.0f : 0.0f);   // held within 0..1
        EXPECT_EQ(fresh.m_fVolume, c.takes ? 0.7f : 0.8f);
        EXPECT_EQ(fresh.m_nOutputBus, c.takes ? 3 : 0);
    }
}

}  // namespace
