// Songs that name real plug-in libraries, loaded through the engine's own hosts.
#include "SongFileTestUtil.h"

#include "engine/plugins/PluginPath.h"

using namespace songtest;

namespace {

// Builds a song with an effect in slot 2 and a synth in slot 4. Their stored folders are not the
// test plug-in folder, so loading works only if the libraries are found by file name.
std::vector<uint8_t> SongNamingPlugins() {
    ChunkBuilder c;
    c.Header();
    c.Begin(0x00040001u).Begin(0x00010002u).b.u8(2);
    c.Str("C:\\Tracker\\Plugins\\fx_v1.so").Str("My gain");
    c.b.u8(1 | 3 << 1);
    c.F32(0.7f).F32(0.4f);
    c.b.u8(0).u32(1);
    c.F32(0.375f).End().EndChunk().End();
    c.Begin(0x00060001u).Begin(0x00010001u).b.u8(4);
    c.Str("/home/someone/vst/vst_synth.so").Str("My synth");
    c.b.u32(3);
    c.F32(0.25f).F32(0.5f).F32(0.75f);
    c.b.u8(0);
    for (int i = 0; i < 16; ++i) c.b.u8(0).u32(0).u8(uint8_t(i));
    c.F32(0).F32(1);
    // The u32 of zero fills the four one-byte sub-group routes that follow the direct-output byte.
    c.b.u8(0).u32(0);
    c.End().EndChunk().End();
    c.EndChunk();
    return c.b.vec();
}

// Effects are searched for in context.pluginFolder and synths in setup.synthFolders, so both must
// name the test folder. No factory is set, which leaves creation to the engine's hosts.
std::unique_ptr<Song> Load(const std::string& path, LoadContext& context) {
    SongPluginSetup setup;
    setup.synthFolders = {RIV_TEST_PLUGIN_DIR};
    context.pluginFolder = RIV_TEST_PLUGIN_DIR;
    FileStream* s = FileOpen(path.c_str(), "rb");
    EXPECT_NE(s, nullptr);
    std::unique_ptr<Song> song(SongReader(setup).Load(s, &context));
    delete s;
    return song;
}

TEST(SongPlugins, RealEffectAndSynthLoadAndSaveAgain) {
    rivtest::TempDir dir;
    std::string path = dir.file("plugins.ovm");
    ASSERT_TRUE(rivtest::WriteFileBytes(path, SongNamingPlugins()));
    // The first pass reads the hand-built file and saves over it. The second reads what SongWriter
    // wrote, so the same checks cover both the reader and the round trip.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        LoadContext context;
        std::unique_ptr<Song> song = Load(path, context);
        ASSERT_TRUE(song);
        EXPECT_EQ(context.count, 0u) << context.messages[0];
        MultiFx* fx = song->GetLoadedEffect(2);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(PluginBaseName(fx->GetPath()), "fx_v1.so");
        EXPECT_EQ(fx->m_bEnabled, 1);
        EXPECT_EQ(fx->m_nOutputBus, 3);
        EXPECT_EQ(fx->m_fVolume, 0.7f);
        EXPECT_EQ(fx->m_fPan, 0.4f);
        ASSERT_EQ(fx->GetNumParams(), 1);
        EXPECT_EQ(fx->GetParameter(0), 0.375f);
        Synth* synth = song->GetSynth(4);
        ASSERT_NE(synth, nullptr);
        EXPECT_EQ(PluginBaseName(synth->GetPath()), "vst_synth.so");
        ASSERT_EQ(synth->GetNumParams(), 3);
        EXPECT_EQ(synth->GetParameter(2), 0.75f);
        // Saved again, the file names the libraries where they were found.
        FileStream* out = FileOpen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(SongWriter().Save(out, song.get(), nullptr), 0);
        // The file has to be closed before the next pass opens the same path for reading.
        out->Close();
        delete out;
    }
}

}  // namespace
