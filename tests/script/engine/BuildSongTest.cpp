// A script builds a song with a sampled instrument, saves it, loads it back and
// plays it; the saved file renders through the tracker's offline render.
#include <gtest/gtest.h>

#include "engine/core/FileStream.h"
#include "engine/export/SongRenderer.h"
#include "engine/files/SongSaver.h"
#include "engine/mixer/SndEngine.h"
#include "engine/player/PlayerFrameLink.h"
#include "engine/player/SndPlayer.h"
#include "script/ScriptTestHelpers.h"

namespace {

using rivtest::ScriptHostTest;

class BuildSongTest : public ScriptHostTest {};

TEST_F(BuildSongTest, ScriptBuildsSavesLoadsAndPlays) {
    const std::string out = dir.file("built.ovm");
    ScriptRef<OVDictionary> params(OVDictionary::Create());
    params->SetString("Out", out.c_str());
    const std::string script = rivtest::FixturePath("scripts/build_song.ovc");
    EXPECT_TRUE(ExecuteScriptFile(nullptr, script.c_str(), "Main", params.get(), true));
    EXPECT_TRUE(log.Has("loaded Built by a script, 140 BPM, note 52, sample sine"));
    EXPECT_TRUE(log.Has("played 8 positions"));
    // The expected texts could appear with warnings among them, so each logged text is checked as
    // well.
    for (const std::string& t : log.texts) EXPECT_EQ(t.find("WARNING"), std::string::npos) << t;
    // Stopping the host takes the script's player with it, so the render below works from the
    // saved file and a player of its own. The host is started again because the XM part runs
    // scripts.
    StopScriptHost();
    EXPECT_EQ(m_pSndPlayer, nullptr);
    StartScriptHost();

    // The offline render the tracker and bench/render_song use.
    SndPlayer player;
    // Declared after player, so it is destroyed before the player it was given.
    PlayerFrameLink link(player);
    SndEngine& engine = player.GetEngine();
    engine.CreateTrackChannels(kMaxTrackChannels);
    engine.CreateVirtualChannels(kMaxVirtualChannels);
    engine.ResetAllChannels();
    FileStream* stream = FileOpen(out.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    bool unknown = false;
    Song* song = player.LoadSong(stream, &unknown, nullptr);
    // The stream is released before the song is checked, since a failed ASSERT leaves the function
    // at once.
    FileClose(stream);
    delete stream;
    ASSERT_NE(song, nullptr);
    player.SetSong(song);
    RenderReport report;
    // The path goes in without an extension; the result is read back from render.wav.
    ASSERT_EQ(SongRenderer::Render(player, dir.file("render").c_str(), RenderOptions(), &report), 0) << report.message;
    EXPECT_GT(report.frames, 44100u / 2);
    const std::vector<uint8_t> wav = rivtest::ReadFileBytes(dir.file("render.wav"));
    ASSERT_GT(wav.size(), 44u);
    size_t loud = 0;
    // The loop starts after the 44 header bytes and joins two bytes, the low one first, into a
    // signed 16-bit value. The bytes 18 FC give 0xFC18 = -1000, which just fails to count as loud.
    for (size_t i = 44; i + 1 < wav.size(); i += 2) {
        const int16_t v = int16_t(wav[i] | wav[i + 1] << 8);
        if (v > 1000 || v < -1000) ++loud;
    }
    EXPECT_GT(loud, 1000u) << "the sine sounds";

    // The same song as an XM module: a script loads it and reads its notes.
    const std::string xm = dir.file("built.xm");
    SongSaver saver;
    ASSERT_EQ(saver.SaveFile(xm.c_str(), kSaveXm, player.GetSong(), nullptr), 0);
    log.texts.clear();
    // This call leaves the script in t.ovc. Main needs p, which it gets from the ExecuteScriptFile
    // call below.
    EXPECT_TRUE(Run(R"(
function Main(p)
  local o = OVDictionary()
  o:Set("OutputMode", "NoSound")
  ovPlayer:Init(o)
  local song = ovPlayer:LoadSong(p:Get("Xm"))
  local pattern = song:GetPattern(0)
  ovDebug:ODS("xm " .. pattern:GetNumRows() .. " rows, notes " .. pattern:GetNote(0, 0) .. " " ..
              pattern:GetNote(0, 12) .. " " .. pattern:GetNote(1, 8) .. ", instrument " .. pattern:GetInstr(0, 0))
end)", nullptr));
    ScriptRef<OVDictionary> xmParams(OVDictionary::Create());
    xmParams->SetString("Xm", xm.c_str());
    EXPECT_TRUE(ExecuteScriptFile(nullptr, dir.file("t.ovc").c_str(), "Main", xmParams.get(), true));
    EXPECT_TRUE(log.Has("xm 16 rows, notes 48 60 60, instrument 1")) << (log.texts.empty() ? "" : log.texts.back());
}

}  // namespace
