// Flows through a running program: the display-mode restart, saving a song
// by format with the overwrite question, and picking visual plug-ins.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/config/GConfig.h"
#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/Widgets.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "app/shell/Window.h"
#include "engine/core/DirListing.h"
#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "platform/fs/Fs.h"
#include "tests/app/shell/ShellRig.h"

namespace {

using rivtest::TempDir;

// Every hook below steps this count once per call and acts on fixed values of it. Nothing here
// sets it back to zero, so the frame numbers hold only because each hook runs inside the child
// that RunChild starts.
int g_frame = 0;
// Kept only to compare addresses between frames: the same pointer later means the same song
// object, a different one means it was replaced. The hooks never delete through it.
Song* g_song = nullptr;
std::string g_dirBefore;

using rivtest::RunWithHook;

// Runs once per frame inside the child. The test cannot look into that process, so the hook prints
// what it sees to stderr and the test searches the text.
void Restart() {
    ++g_frame;
    if (g_frame == 3) {
        g_song = m_pSndPlayer->GetSong();
        // A tempo chosen to be recognised later: the report after the restart must still say bpm
        // 150.
        g_song->SetBpm(150);
        std::fprintf(stderr, "fullscreen before %d\n", m_pConfig->HasFlag(GConfig::FULLSCREEN));
        // The disk operation had left the process elsewhere.
        SetCurrentDir("sub");
        // Read after the change of folder, so it holds the path of sub. A restart that went back
        // to the start folder would then print "folder kept 0".
        g_dirBefore = plat::GetCurrentFolder();
        // Comes last in the step, because the song, tempo and folder must be noted before the
        // restart can touch them.
        RequestRestart();
    }
    // Three frames leave room for the restart to happen. The count and the saved pointer carry
    // over it, so the program restarts within the same process.
    if (g_frame == 6) {
        std::fprintf(stderr, "fullscreen after %d song kept %d bpm %u started %d folder kept %d\n",
                     m_pConfig->HasFlag(GConfig::FULLSCREEN), m_pSndPlayer->GetSong() == g_song,
                     m_pSndPlayer->GetSong()->GetBpm(), m_pSndPlayer->IsStarted(),
                     plat::GetCurrentFolder() == g_dirBefore);
        m_pMain->quit = 1;
    }
}

TEST(AppFlow, RestartKeepsSongAudioAndFolderAndFlipsFullScreen) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    // The hook changes to "sub" by a relative path, so the folder has to exist in the child's
    // working folder before the program starts.
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {}, [] { return RunWithHook(Restart); });
    EXPECT_EQ(r.code, 0) << r.err;
    // The flag must be seen as 0 first; without this check a program that simply started in full
    // screen would pass the next one.
    EXPECT_NE(r.err.find("fullscreen before 0"), std::string::npos) << r.err;
    // One line holds all five facts, so they must be true in the same frame and not merely at some
    // time during the run.
    EXPECT_NE(r.err.find("fullscreen after 1 song kept 1 bpm 150 started 1 folder kept 1"), std::string::npos)
        << r.err;
}

// A save is posted in one frame and carried out by the program in a later one, so each request and
// the report of its result are two frames apart.
void SaveByFormat() {
    ++g_frame;
    GMain& main = *m_pMain;
    if (g_frame == 3) {
        m_pSndPlayer->GetSong()->SetBpm(140);
        // The name ends in .ovm while the chosen format is XM. The expected "name tune.xm pending
        // 1" shows that SaveSongAs replaces the extension at once and only posts the writing.
        std::snprintf(main.songFileName, sizeof main.songFileName, "tune.ovm");
        SaveChoices().format = kFormatXm;
        SaveSongAs();
        std::fprintf(stderr, "name %s pending %d\n", main.songFileName, main.savePending);
    }
    if (g_frame == 5) {
        std::fprintf(stderr, "written %d\n", rivtest::Exists("tune.xm"));
        // Saving again asks first; No leaves the file as it is.
        SaveSongAs();
        const DialogState& d = GetDialogState();
        // With tune.xm already on disk the second call must stop at the question: "asked 1 pending
        // 0" means that no save is posted until the user answers.
        std::fprintf(stderr, "asked %d pending %d\n",
                     m_pScreenManager->IsVisible(ScreenId::Dialog) && d.questionText == kOverwriteQuestion,
                     main.savePending);
        // Removing the file before confirming makes the next check meaningful: if tune.xm exists
        // at frame 7, it was written again and is not left over from the first save.
        unlink("tune.xm");
        ConfirmOverwrite();
    }
    if (g_frame == 7) {
        std::fprintf(stderr, "rewritten %d dialog %d\n", rivtest::Exists("tune.xm"),
                     m_pScreenManager->IsVisible(ScreenId::Dialog));
        // MIDI is not offered: nothing is written.
        std::snprintf(main.songFileName, sizeof main.songFileName, "%s", "");
        // An empty name together with MIDI tests two things: the name is filled in as noname.mid,
        // yet two frames later no such file exists.
        SaveChoices().format = kFormatMidi;
        SaveSongAs();
    }
    if (g_frame == 9) {
        std::fprintf(stderr, "midi %d noname %s\n", rivtest::Exists("noname.mid"), main.songFileName);
        main.quit = 1;
    }
}

TEST(AppFlow, SongSavesUnderTheFormatsNameAndAsksBeforeOverwriting) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {}, [] { return RunWithHook(SaveByFormat); });
    EXPECT_EQ(r.code, 0) << r.err;
    // Each line is searched for separately, so a failure names the missing step; the order of the
    // lines is not checked.
    for (const char* line : {"name tune.xm pending 1", "written 1", "asked 1 pending 0", "rewritten 1 dialog 0",
                             "midi 0 noname noname.mid"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    // Refusing MIDI must be silent too: the save error text may not appear anywhere in the run.
    EXPECT_FALSE(r.err.find("Can't save") != std::string::npos) << r.err;
}

// Picks a visual that fails, then one that loads, then a game, in one run. Folder changes, picks
// and reports are two frames apart so that the program can act on each.
void PickVisuals() {
    ++g_frame;
    if (g_frame == 3) {
        rivtest::OpenDiskOpOn(kDiskOpVisuals);
        DiskOp().EnterFolder(RIV_APP_TEST_PLUGIN_DIR);
    }
    if (g_frame == 5) DiskOpPickFile("visual_initfail.so");
    if (g_frame == 7) {
        // Expected as "failed visual 0 diskop 1 vis 0": after a failed Init there is no visual,
        // the disk operation stays open and the visual screen does not show.
        std::fprintf(stderr, "failed visual %d diskop %d vis %d\n", m_pMain->visualFx != nullptr,
                     m_pScreenManager->IsVisible(ScreenId::DiskOp), m_pScreenManager->IsVisible(ScreenId::FunVis));
        // Picked without opening the disk operation again, which works because the failed pick
        // left it open on the same folder.
        DiskOpPickFile("visual_a.so");
    }
    if (g_frame == 9) {
        std::fprintf(stderr, "loaded visual %d vis %d\n", m_pMain->visualFx != nullptr,
                     m_pScreenManager->IsVisible(ScreenId::FunVis));
        // A game library that only has the underscored factory.
        rivtest::OpenDiskOpOn(kDiskOpGames);
        DiskOp().EnterFolder(RIV_APP_TEST_PLUGIN_DIR);
    }
    // This library exports _GetGame and no GetGame, so the game loads only if the host tries both
    // names.
    if (g_frame == 11) DiskOpPickFile("game_underscore.so");
    if (g_frame == 13) {
        // The object, the running mark and the screen are reported together: a loaded game that
        // never started or never showed would put a 0 in this line.
        std::fprintf(stderr, "loaded game %d running %u game screen %d\n", m_pMain->game != nullptr,
                     m_pMain->gameRunning, m_pScreenManager->IsVisible(ScreenId::FunGame));
        m_pMain->quit = 1;
    }
}

TEST(AppFlow, PickedVisualOrGameShowsOnlyWhenItInitialises) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {}, [] { return RunWithHook(PickVisuals); });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("failed visual 0 diskop 1 vis 0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("loaded visual 1 vis 1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("loaded game 1 running 1 game screen 1"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// Asks for the plug-in editor through the request field of the main object, as a posted action,
// and looks at the window three frames later.
void EditorWindow() {
    ++g_frame;
    GMain& main = *m_pMain;
    if (g_frame == 3) {
        main.vstEditorTarget = 0;
        main.openVstEditorRequest = 1;
    }
    if (g_frame == 6) {
        // The window may be null if opening failed. The report then prints "-" for the title, so
        // the test fails on its text and not on a crash in the child.
        auto* w = static_cast<GWindow*>(main.vstEditorWindow);
        std::fprintf(stderr, "editor open %d title %s\n", w != nullptr, w ? w->GetHandle()->Title().c_str() : "-");
        // ESC closes the editor window, not the program.
        WindowMessage esc;
        esc.id = WindowMsg::KeyDown;
        esc.virtualKey = kVkEscape;
        // Hands the key to the window code directly, so the test needs no real keyboard focus.
        DispatchWindowMessage(esc);
        // Read in the same frame as the key: had ESC reached the main program, the quit question
        // would be showing now.
        std::fprintf(stderr, "quit asked %d\n", m_pScreenManager->IsVisible(ScreenId::Dialog));
    }
    if (g_frame == 9) {
        // The request must be back at 0 as well as the window gone, since a request left standing
        // would ask for the editor again.
        std::fprintf(stderr, "editor closed %d request %d\n", main.vstEditorWindow == nullptr,
                     main.openVstEditorRequest);
        main.quit = 1;
    }
}

TEST(AppFlow, PluginEditorWindowOpensAndEscClosesIt) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {}, [] { return RunWithHook(EditorWindow); });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("editor open 1 title Edit VST"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("quit asked 0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("editor closed 1 request 0"), std::string::npos) << r.err;
}

}  // namespace

namespace {

void PickSkins() {
    ++g_frame;
    if (g_frame == 3) {
        rivtest::OpenDiskOpOn(kDiskOpSkins);
        // A name that differs from both picked files, so an unchanged setting can be told from one
        // that either pick wrote.
        m_pConfig->SetSkinName("Other.ovs");
    }
    // A file that is not an archive changes nothing.
    if (g_frame == 5) DiskOpPickFile("broken.ovs");
    if (g_frame == 7) {
        // Reported before the next pick, while the broken file is the only one tried; "Other.ovs"
        // here proves that it left the setting alone.
        std::fprintf(stderr, "after broken %s\n", m_pConfig->SKIN);
        DiskOpPickFile("Default.ovs");
    }
    if (g_frame == 9) std::fprintf(stderr, "after default %s version %d\n", m_pConfig->SKIN, m_nSkinVersion);
    // Three more frames pass after the skin has changed, so a crash while drawing with the new one
    // would keep this line from being printed.
    if (g_frame == 12) {
        std::fprintf(stderr, "frames go on\n");
        m_pMain->quit = 1;
    }
}

TEST(AppFlow, PickedSkinBecomesTheSkinAndABrokenOneChangesNothing) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    // Six bytes that make no archive. The write is asserted because a missing file would also
    // leave the skin unchanged, and the test would pass for the wrong reason.
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("Skins/broken.ovs"), {0xFF, 0xFF, 0xFF, 0x7F, 1, 2}));
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {}, [] { return RunWithHook(PickSkins); });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("after broken Other.ovs"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("after default Default.ovs version 8100"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("frames go on"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// Builds an instrument by hand, then saves a sample without an extension, a sample with one, and
// the instrument, each checked two frames after its request.
void SaveSampleAndInstrument() {
    ++g_frame;
    GMain& main = *m_pMain;
    if (g_frame == 3) {
        // Instrument slot 1 with one short sample of data.
        m_pSndPlayer->SetAudioRunning(false);
        Song* song = m_pSndPlayer->GetSong();
        auto* instrument = new Instrument();
        auto* sample = new Sample();
        // Fills a ramp from 0 to 6300 (63 * 100), so the file has data other than silence. A
        // failed allocation skips the fill.
        if (float* v = sample->AllocData(64, 1))
            for (int i = 0; i < 64; ++i) v[i] = float(i * 100);
        sample->FinishData();
        instrument->AddSample(sample);
        // The song counts slots from 0 while the editor counts instruments from 1, so slot 0 here
        // is curInstrument 1 below; samples count from 0 in both.
        song->SetInstrument(0, instrument);
        // Audio was stopped before the song was touched and starts again only once the instrument
        // is complete and in place, so the player never meets a half-built one.
        m_pSndPlayer->SetAudioRunning(true);
        // The current and the next value are set together; with only one changed, the pending
        // selection would disagree with the current one.
        main.curInstrument = main.curInstrumentNext = 1;
        main.curSample = main.curSampleNext = 0;
        std::snprintf(main.sampleFileName, sizeof main.sampleFileName, "kick");
        SaveSampleAs();
    }
    if (g_frame == 5) {
        std::fprintf(stderr, "sample written %d as %s\n", rivtest::Exists("kick.wav"), main.sampleFileName);
        // A name that already has an extension keeps it: "kick" becomes kick.wav, but snare.raw is
        // written as it stands.
        std::snprintf(main.sampleFileName, sizeof main.sampleFileName, "snare.raw");
        SaveSampleAs();
    }
    if (g_frame == 7) {
        std::fprintf(stderr, "raw kept %d\n", rivtest::Exists("snare.raw"));
        std::snprintf(main.instrumentFileName, sizeof main.instrumentFileName, "lead");
        SaveInstrumentAs();
    }
    if (g_frame == 9) {
        std::fprintf(stderr, "instrument written %d\n", rivtest::Exists("lead.ovi"));
        main.quit = 1;
    }
}

TEST(AppFlow, SampleAndInstrumentSaveUnderTheirNames) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    const rivtest::ChildResult r =
        rivtest::RunChild(dir.path(), {}, [] { return RunWithHook(SaveSampleAndInstrument); });
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char* line : {"sample written 1 as kick.wav", "raw kept 1", "instrument written 1"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_EQ(r.err.find("Can't save"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// Saves a song with a marked tempo, replaces it with a new one and loads the file back, so the
// tempo can only return through the file.
void SaveThenLoad() {
    ++g_frame;
    GMain& main = *m_pMain;
    if (g_frame == 3) {
        m_pSndPlayer->GetSong()->SetBpm(133);
        std::snprintf(main.songFileName, sizeof main.songFileName, "round");
        SaveChoices().format = kFormatXm;
        SaveSongAs();
    }
    if (g_frame == 5) {
        // A new song, then the saved one picked from the list.
        m_pSndPlayer->SetAudioRunning(false);
        m_pSndPlayer->SetSong(nullptr);
        m_pSndPlayer->SetAudioRunning(true);
        // Taken after the replacement, so "loaded 1" at frame 11 means that the picked file
        // brought in another song object than this empty one.
        g_song = m_pSndPlayer->GetSong();
        m_pScreenManager->OpenScreen(ScreenId::DiskOp);
        // Marks the file list as out of date, since round.xm was written after the program started
        // and has to be in the list when it is picked.
        DiskOp().stale = true;
    }
    if (g_frame == 7) DiskOpPickFile("round.xm");
    if (g_frame == 11) {
        Song* now = m_pSndPlayer->GetSong();
        std::fprintf(stderr, "loaded %d bpm %u name %s\n", now != g_song, now->GetBpm(), main.songFileName);
        main.quit = 1;
    }
}

TEST(AppFlow, SavedModuleLoadsBackWhenPicked) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {}, [] { return RunWithHook(SaveThenLoad); });
    EXPECT_EQ(r.code, 0) << r.err;
    // The file name is printed too but left out of the search; the new song object and its tempo
    // are what must match.
    EXPECT_NE(r.err.find("loaded 1 bpm 133"), std::string::npos) << r.err;
}

}  // namespace
