// The player finds the native song and instrument files first, with the default
// plug-in setup the shell gives the readers.
#include "SongFileTestUtil.h"

#include "engine/player/SndPlayer.h"

using namespace songtest;

namespace {

// The default plug-in setup is shared by the whole process, so it is set before each test and put
// back to an empty one afterwards. Otherwise later tests would inherit a folder that belongs to
// this fixture.
class PlayerLoadTest : public SongFileTest {
protected:
    void SetUp() override {
        // The base class goes first because it creates the plug-in files and registers the fake
        // synth.
        SongFileTest::SetUp();
        SetDefaultSongPluginSetup(Setup());
    }
    void TearDown() override {
        SetDefaultSongPluginSetup(SongPluginSetup());
        SongFileTest::TearDown();
    }
};

TEST_F(PlayerLoadTest, SongsAndInstrumentsLoadThroughThePlayer) {
    Song song;
    song.SetTitle("through the player");
    song.SetNumChannels(4);
    song.AddPattern(new Pattern);
    // No plug-in folder is set in the context below, so this synth can only be found through the
    // default setup.
    song.SetSynth(3, new FakeSynth(dir.file("synth.so").c_str()));
    Instrument* ins = new Instrument;
    ins->SetName("lead");
    song.SetInstrument(0, ins);
    std::string path = dir.file("p.ovm");
    ASSERT_EQ(SaveSong(song, path), 0);
    ASSERT_EQ(SongWriter().SaveInstrument(dir.file("lead.ovi").c_str(), ins), 0u);

    SndPlayer player;
    FileStream* stream = FileOpen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    // Starts as true so that the later check shows that the player cleared it.
    bool unknown = true;
    LoadContext context;
    std::unique_ptr<Song> loaded(player.LoadSong(stream, &unknown, &context));
    delete stream;
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(unknown);
    EXPECT_STREQ(loaded->GetTitle(), "through the player");
    ASSERT_NE(loaded->GetSynth(3), nullptr) << "the default setup's synth folder is used";

    std::unique_ptr<Instrument> back(player.LoadInstrument(dir.file("lead.ovi").c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetName(), "lead");
}

}  // namespace
