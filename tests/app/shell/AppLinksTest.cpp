// The links the program installs, between the editor state, the real player,
// the screen manager and the question box.
#include <gtest/gtest.h>

#include "app/config/GConfig.h"
#include "app/config/SettingsFiles.h"
#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/editor/KeyDispatcher.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/Screen.h"
#include "app/gui/ScreenManager.h"
#include "app/input/Input.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/AppLinks.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "support/TestSupport.h"

namespace {

// The program's objects without a sound device (the player runs play and
// stop at once), joined by the links start-up installs.
struct ProgramRig {
    // The key dispatcher is given to the links before the screens ask for KeyDispatcherLink, and
    // the last ProcessPending applies what the setup posted, so each test starts from a settled
    // state.
    ProgramRig() : globals(this), keys(main, config, input) {
        config.SetDefaults();
        // A null song makes the player create a new one, so GetSong has something to return in
        // each test.
        player.SetSong(nullptr);
        main.SetLinks(links.EditorPlayerLink(), links.EditorHostLink(), &config);
        links.SetKeyDispatcher(&keys);
        screens.SetEditor(links.GuiEditorLink());
        screens.SetPlayer(links.GuiPlayerLink());
        screens.SetKeyDispatcher(links.KeyDispatcherLink());
        // Wider than the 8-channel song that a test below loads, which lets that test tell the
        // editor's own channel count from the song's.
        main.SetPatternChannels(16);
        main.ProcessPending();
    }
    ~ProgramRig() {
        // The dialog state is global and outlives the rig. Callbacks left in it could run in a
        // later test, after the objects they act on are gone.
        DialogState& d = GetDialogState();
        d.yesCallback = d.noCallback = d.zapCallback = nullptr;
    }

    // The links reach the program's parts through the globals: set before
    // the links are made, cleared after everything is gone.
    struct Globals {
        // Stores addresses of members declared above globals, which are therefore already built
        // when this runs.
        explicit Globals(ProgramRig* rig) {
            m_pSndPlayer = &rig->player;
            m_pMain = &rig->main;
            m_pScreenManager = &rig->screens;
            m_pConfig = &rig->config;
        }
        // Members are destroyed in reverse order, so the key dispatcher and the links go first,
        // and the pointers are cleared while the player, the main object and the screens still
        // exist.
        ~Globals() {
            m_pSndPlayer = nullptr;
            m_pMain = nullptr;
            m_pScreenManager = nullptr;
            m_pConfig = nullptr;
        }
    };

    // The order of these members matters: the parts come first, then the globals that point to
    // them, then the links, and last the dispatcher, which is built from main, config and input.
    SndPlayer player;
    GConfig config;
    GInput input;
    GMain main;
    GScreenManager screens;
    Globals globals;
    AppLinks links;
    EditorKeyDispatcher keys;
};

}  // namespace

TEST(EditorOnThePlayer, SongLoadedDuringPatternPlayRestartsPatternPlay) {
    ProgramRig rig;
    // The argument 1 starts pattern play, as the two checks below confirm; the test depends on
    // this mode being on before the load.
    rig.player.PostPlay(1);
    ASSERT_TRUE(rig.player.IsPlaying());
    ASSERT_TRUE(rig.player.IsPatternMode());
    Song* loaded = new Song();
    loaded->SetNumChannels(8);
    loaded->SetPatternPosLength(1);
    // Only posts the song; the player still has the old one until ProcessPending runs. With false
    // as the last argument no question is put up, unlike the load with true further down.
    rig.main.SetPendingSong(loaded, "new.ovm", false);
    rig.main.ProcessPending();
    // Compares addresses, so the player must take over this very object and not a copy; the test
    // does not delete it.
    EXPECT_EQ(rig.player.GetSong(), loaded);
    EXPECT_TRUE(rig.player.IsPlaying());
    EXPECT_TRUE(rig.player.IsPatternMode());
    EXPECT_EQ(rig.main.song, loaded);
    // Still the 16 set by the rig, although the loaded song has 8 channels.
    EXPECT_EQ(rig.main.GetVisibleChannelCount(), 16);
}

TEST(EditorOnThePlayer, NotesAndCellsGoThroughThePlayer) {
    ProgramRig rig;
    rig.main.ToggleEditMode();
    // The switch to edit mode is posted as well. Without this step the note below would not be
    // written into the pattern.
    rig.main.ProcessPending();
    // One call has three results, checked below: the note is queued for sound, written at row 0 of
    // channel 0, and the play row moves on to 1.
    rig.screens.PlayNote(24, false, 255);
    EXPECT_EQ(rig.player.GetQueuedNotes(), 1);
    Pattern* pattern = rig.player.GetCurrentPattern();
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->GetCell(0, 0)->note, 24);
    EXPECT_EQ(rig.player.GetPlayPosRow(), 1);
    // The track that sounds the key is remembered under the note number, so kNoTrack here would
    // mean that the note got no track.
    EXPECT_NE(rig.screens.noteTrack[24], kNoTrack);
}

TEST(EditorOnThePlayer, KeysReachTheScreenManagerAndTheQuestionBox) {
    ProgramRig rig;
    rig.screens.DispatchKey(kKeyLShift, true, true);
    EXPECT_TRUE(rig.screens.shiftDown);
    rig.screens.DispatchKey(kKeyLShift, false, true);
    EXPECT_FALSE(rig.screens.shiftDown);

    // A yes-callback that sets up the next question keeps it.
    rig.main.loadContext.AddMessage("one");
    rig.main.loadContext.AddMessage("two");
    // The last argument true brings up the question about new chunks, and the two messages added
    // above are shown one after the other when it is answered.
    rig.main.SetPendingSong(new Song(), "x.ovm", true);
    rig.main.ProcessPending();
    ASSERT_TRUE(rig.screens.IsVisible(ScreenId::Dialog));
    EXPECT_STREQ(GetDialogState().questionText, "  NEW Chunks Found!!");
    rig.screens.DispatchKey(kKeyA + 24, true, true);   // Y
    EXPECT_STREQ(GetDialogState().questionText, "one");
    // The yes-callback of the first question has installed the one for "one". Clearing the
    // callback after running it, instead of before, would wipe it and break the chain.
    EXPECT_NE(GetDialogState().yesCallback, nullptr);
    EXPECT_EQ(rig.main.dialogOpen, 1u);
    // Return counts as yes, just as Y does, and moves on to the next message.
    rig.screens.DispatchKey(kKeyReturn, true, true);
    EXPECT_STREQ(GetDialogState().questionText, "two");
    rig.screens.DispatchKey(kKeyA + 13, true, true);   // N closes it
    EXPECT_FALSE(rig.screens.IsVisible(ScreenId::Dialog));
    EXPECT_EQ(rig.main.dialogOpen, 0u);
    EXPECT_EQ(GetDialogState().yesCallback, nullptr);
}

TEST(EditorOnThePlayer, DeleteInstrumentQuestionPostsTheDeletion) {
    ProgramRig rig;
    Song* song = rig.player.GetSong();
    song->SetInstrument(0, new Instrument());
    // With no list showing, the delete key is about the current instrument; the synth and effect
    // screens change its meaning in a later test.
    rig.screens.DispatchKey(kKeyDecimal, true, true);
    ASSERT_TRUE(rig.screens.IsVisible(ScreenId::Dialog));
    EXPECT_STREQ(GetDialogState().questionText, kDeleteInstrumentQuestion);
    rig.screens.DispatchKey(kKeyA + 24, true, true);
    EXPECT_NE(song->GetInstrument(0), nullptr);   // posted, not done at once
    EXPECT_FALSE(rig.screens.IsVisible(ScreenId::Dialog));
    // The answer only posted the deletion, so the slot empties here, when the pending work is
    // done.
    rig.main.ProcessPending();
    EXPECT_EQ(song->GetInstrument(0), nullptr);
}

namespace {

// The least a synth needs to sit in a slot: loading and Init report success without any library
// behind them.
struct LinkTestSynth : Synth {
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
};

struct LinkTestFx : MultiFx {
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t Unload() override { return 0; }
    // A fixed path, so the effect can name its file though none was loaded.
    const char* GetPath() override { return "fx/echo.so"; }
};

}  // namespace

// The delete key with a list showing empties the selected slot, even when
// another slot was posted last (a plug-in loaded into it).
TEST(EditorOnThePlayer, DeleteKeyEmptiesTheSelectedSynthOrEffectSlot) {
    ProgramRig rig;
    Song* song = rig.player.GetSong();
    // Fills slots 0 to 2, so that deleting a wrong neighbour shows up as well as deleting nothing.
    for (int slot = 0; slot < 3; ++slot) song->SetSynth(uint16_t(slot), new LinkTestSynth());
    rig.main.SetPendingSynth(2, new LinkTestSynth());   // a load into slot 2 went last
    rig.main.ProcessPending();
    // The selection counts from 1 and slots from 0: number 2 is slot 1, while the last posted slot
    // is 2. A deletion that used the posted slot would empty the wrong one.
    rig.main.curSynthNext = 2;                          // the user selects synth 2 (slot 1)
    rig.main.ProcessPending();
    // The list has to be showing before the key is sent, because the visible screen decides which
    // question the delete key asks.
    rig.screens.ShowScreen(ScreenId::SynthList);
    rig.screens.DispatchKey(kKeyDecimal, true, true);
    ASSERT_TRUE(rig.screens.IsVisible(ScreenId::Dialog));
    EXPECT_STREQ(GetDialogState().questionText, kDeleteSynthQuestion);
    rig.screens.DispatchKey(kKeyA + 24, true, true);    // Y
    rig.main.ProcessPending();
    EXPECT_NE(song->GetSynth(0), nullptr);
    EXPECT_EQ(song->GetSynth(1), nullptr);
    EXPECT_NE(song->GetSynth(2), nullptr);

    SndEngine& engine = rig.player.GetEngine();
    for (int slot = 0; slot < 3; ++slot) {
        rig.main.SetPendingEffect(slot, new LinkTestFx());
        // Runs inside the loop so that each posted effect is put in place before the next is
        // posted; slot 2 is again the last one.
        rig.main.ProcessPending();
    }
    rig.main.curEffectNext = 1;                         // effect 1 (slot 0)
    rig.main.ProcessPending();
    rig.screens.ShowScreen(ScreenId::MultiFx);
    rig.screens.DispatchKey(kKeyDecimal, true, true);
    ASSERT_TRUE(rig.screens.IsVisible(ScreenId::Dialog));
    EXPECT_STREQ(GetDialogState().questionText, kDeleteEffectQuestion);
    rig.screens.DispatchKey(kKeyA + 24, true, true);
    rig.main.ProcessPending();
    EXPECT_EQ(engine.GetEffect(0), nullptr);
    EXPECT_NE(engine.GetEffect(1), nullptr);
    EXPECT_NE(engine.GetEffect(2), nullptr);
}

// The GUI core, the disk operation and the settings writers reach the
// program's objects through the links alone.
TEST(ProgramLinks, DiskOpAndSettingsActOnTheProgramsObjects) {
    ProgramRig rig;
    ToggleDiskOp();
    EXPECT_TRUE(rig.screens.IsVisible(ScreenId::DiskOp));
    // Picking only marks a load as pending. ProcessPending is not called, so tune.xm does not need
    // to exist.
    DiskOpPickFile("tune.xm");
    EXPECT_EQ(rig.main.loadPending, 1u);
    ToggleDiskOp();
    EXPECT_FALSE(rig.screens.IsVisible(ScreenId::DiskOp));

    rivtest::TempDir start;
    // The start folder is a global. It is put back at the end, or later tests would save into a
    // temporary folder that no longer exists.
    const std::string kept = m_szStartDir;
    m_szStartDir = start.path();
    EXPECT_EQ(SaveSettingsFiles(), 0);
    EXPECT_FALSE(rivtest::ReadFileBytes(start.file("Orvel.cfg")).empty());
    EXPECT_FALSE(rivtest::ReadFileBytes(start.file("Keyb.cfg")).empty());
    // Env.cfg is looked for only after this call, while the other two files come from
    // SaveSettingsFiles.
    rig.main.ReadMacro(0);
    EXPECT_FALSE(rivtest::ReadFileBytes(start.file("Env.cfg")).empty());

    // Without writers nothing is written, and the caller is told.
    const SettingsWriters writers = InstalledSettingsWriters();
    InstallSettingsWriters(SettingsWriters());
    EXPECT_EQ(SaveEnvPresets(rig.main.env), 1);
    EXPECT_EQ(SaveSettingsFiles(), 1);
    InstallSettingsWriters(writers);
    m_szStartDir = kept;
}
