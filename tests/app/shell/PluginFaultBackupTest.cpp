// A plug-in that faults does not come back from its own backup: the internal
// error names it and its slot, backup.ovm marks it, and loading backup.ovm
// from the disk-op screen leaves it unloaded (its record kept, a load message
// saying so) while the song plays on. Each run is the program in a child
// process, with the fault guard on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/ScreenManager.h"
#include "app/input/Input.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "engine/core/FileStream.h"
#include "engine/files/SongReader.h"
#include "engine/files/SongSaver.h"
#include "engine/files/SongWriter.h"
#include "engine/model/Pattern.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "engine/plugins/PluginPath.h"
#include "engine/plugins/UnloadedPlugin.h"
#include "platform/fault/FaultGuard.h"
#include "support/StandInEffect.h"
#include "tests/app/shell/ShellRig.h"

#ifdef RIV_TEST_PLUGIN_DIR

namespace {

using rivtest::ChildResult;
using rivtest::TempDir;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int g_frames = 0;

// The program, with the guard on; a step abandoned by a fault leaves what it
// held unfreed (the program ends), which is no leak to report.
ChildResult RunProgram(const TempDir& dir, void (*hook)()) {
    return rivtest::RunChild(dir.path(), {{"RIV_FAULT_GUARD", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}},
                             [hook] {
                                 plat::SetFaultGuardEnabled(true);
                                 return rivtest::RunWithHook(hook);
                             });
}

void GiveUpAfter(int frames) {
    if (g_frames <= frames) return;
    std::fprintf(stderr, "no fault after %d frames\n", frames);
    std::fflush(stderr);
    _exit(3);
}

// Picks song.ovm in the disk-op list; the fault comes when it loads or plays.
void LoadTheSong() {
    if (++g_frames == 3) {
        m_pScreenManager->OpenScreen(ScreenId::DiskOp);
        DiskOpPickFile("song.ovm");
    }
    GiveUpAfter(3000);
}

// Picks backup.ovm, lets it play, tells what the slots hold and saves it again.
void LoadTheBackup() {
    ++g_frames;
    if (g_frames == 3) {
        m_pScreenManager->OpenScreen(ScreenId::DiskOp);
        DiskOpPickFile("backup.ovm");
    }
    if (g_frames == 8) {
        const char* text = GetDialogState().questionText;
        std::fprintf(stderr, "told: %s\n", m_pScreenManager->IsVisible(ScreenId::Dialog) && text ? text : "(nothing)");
    }
    if (g_frames == 60) {
        SndEngine& engine = m_pSndPlayer->GetEngine();
        Song* song = m_pSndPlayer->GetSong();
        for (int slot = 0; slot < kEffectSlots; ++slot) {
            MultiFx* fx = engine.GetEffect(slot);
            if (fx) std::fprintf(stderr, "effect %d: %s %s\n", slot, PluginBaseName(fx->GetPath()).c_str(),
                                 KeptRecordOf(fx) ? "kept" : "loaded");
        }
        for (int slot = 0; slot < kSongSynths; ++slot) {
            Synth* synth = song->GetSynth(slot);
            if (synth) std::fprintf(stderr, "synth %d: %s %s\n", slot, PluginBaseName(synth->GetPath()).c_str(),
                                    KeptRecordOf(synth) ? "kept" : "loaded");
        }
        std::fprintf(stderr, "saved again: %d\n", SaveSong(FileOpen("again.ovm", "wb"), kSaveNative, nullptr));
        m_pMain->quit = 1;
    }
}

// What a song file names: the plug-in under test in its slot, and a plug-in
// that works in effect slot 0.
struct Setting {
    const char* plugin;   // file in the test plug-in folder
    bool synth;
    int slot;
};

KeptPluginRecord Record(const char* file, const char* name, std::vector<float> params) {
    KeptPluginRecord r;
    r.path = std::string("C:\\Tracker\\Plugins\\") + file;
    r.name = name;
    r.hasName = true;
    r.settingsRead = true;
    r.params = std::move(params);
    return r;
}

void WriteSong(const TempDir& dir, const Setting& s) {
    for (const char* file : {"fx_v1.so", s.plugin})
        rivtest::Copy(std::string(RIV_TEST_PLUGIN_DIR) + "/" + file, dir.file(file));
    Song song;
    song.SetBpm(133);
    auto* works = new UnloadedEffect(Record("fx_v1.so", "Fine", {0.5f}));
    works->m_bEnabled = 1;
    song.SetLoadedEffect(0, works);
    if (s.synth) {
        song.SetSynth(uint16_t(s.slot), new UnloadedSynth(Record(s.plugin, "Crashy", {0.25f, 0.5f, 0.75f})));
    } else {
        auto* fx = new UnloadedEffect(Record(s.plugin, "Crashy", {0.25f}));
        fx->m_bEnabled = 1;
        fx->m_fVolume = 0.6f;
        song.SetLoadedEffect(s.slot, fx);
    }
    FileStream* out = FileOpen(dir.file("song.ovm").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(SongWriter().Save(out, &song, nullptr), 0);
    out->Close();
    delete out;
}

// A song file read back; its plug-ins are found in folder and stood in for.
std::unique_ptr<Song> ReadBack(const std::string& path, const std::string& folder, LoadContext* context) {
    SongPluginSetup setup;
    setup.effectFolders = {folder};
    setup.createEffect = rivtest::StandInEffect::Make;
    FileStream* in = FileOpen(path.c_str(), "rb");
    EXPECT_NE(in, nullptr);
    if (!in) return nullptr;
    std::unique_ptr<Song> song(SongReader(setup).Load(in, context));
    delete in;
    return song;
}

// The slot's kept record in a song read back, or null.
const KeptPluginRecord* KeptIn(Song& song, const Setting& s) {
    return s.synth ? KeptRecordOf(song.GetSynth(s.slot)) : KeptRecordOf(song.GetLoadedEffect(s.slot));
}

void ExpectMarked(const TempDir& dir, const char* file, const Setting& s, const std::vector<float>& params) {
    SCOPED_TRACE(file);
    LoadContext context;
    std::unique_ptr<Song> song = ReadBack(dir.file(file), dir.path(), &context);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->GetBpm(), 133u);
    const KeptPluginRecord* kept = KeptIn(*song, s);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->faulted);
    EXPECT_EQ(PluginBaseName(kept->path), s.plugin);
    EXPECT_EQ(kept->name, "Crashy");
    EXPECT_EQ(kept->params, params);
    // The plug-in that works is made again.
    MultiFx* works = song->GetLoadedEffect(0);
    ASSERT_NE(dynamic_cast<rivtest::StandInEffect*>(works), nullptr);
    EXPECT_EQ(PluginBaseName(works->GetPath()), "fx_v1.so");
}

struct Case {
    const char* what;
    Setting setting;
    const char* named;   // the internal error's message
    const char* told;    // the load message of the backup
    std::vector<float> params;
};

// The song faults as it loads or plays; its backup loads from the disk-op
// screen and plays on without the plug-in; saved again, the mark stays.
void FaultThenLoadTheBackup(const Case& c) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    WriteSong(dir, c.setting);
    g_frames = 0;
    const ChildResult faulted = RunProgram(dir, LoadTheSong);
    EXPECT_FALSE(faulted.timedOut) << faulted.err;
    EXPECT_EQ(faulted.code, 1) << faulted.err;
    EXPECT_TRUE(Contains(faulted.err, c.named)) << faulted.err;
    ASSERT_TRUE(rivtest::Exists(dir.file("backup.ovm")));
    // The parameters the faulted plug-in gave when the backup asked for them.
    ExpectMarked(dir, "backup.ovm", c.setting, c.params);

    g_frames = 0;
    const ChildResult again = RunProgram(dir, LoadTheBackup);
    EXPECT_FALSE(again.timedOut) << again.err;
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_FALSE(Contains(again.err, "Internal error")) << again.err;
    EXPECT_TRUE(Contains(again.err, std::string("told: ") + c.told + "\n")) << again.err;
    EXPECT_TRUE(Contains(again.err, "effect 0: fx_v1.so loaded\n")) << again.err;
    const std::string kept = std::string(c.setting.synth ? "synth " : "effect ") + std::to_string(c.setting.slot) +
                             ": " + c.setting.plugin + " kept\n";
    EXPECT_TRUE(Contains(again.err, kept)) << again.err;
    EXPECT_TRUE(Contains(again.err, "saved again: 0\n")) << again.err;
    ExpectMarked(dir, "again.ovm", c.setting, c.params);
}

TEST(PluginFaultBackup, APluginThatFaultsInTheAudioTickIsNamedMarkedAndLeftUnloaded) {
    const Case cases[] = {
        {"an effect that faults in Process", {"fx_fault_process.so", false, 2},
         "Internal error, backup.ovm saved\nThe effect fx_fault_process.so in effect slot 03 faulted; "
         "loading backup.ovm leaves it unloaded\n",
         "Effect 03 fx_fault_process.so left unloaded: it faulted", {0.25f}},
        {"a VST effect that faults in processReplacing", {"vst_fault_process.so", false, 6},
         "Internal error, backup.ovm saved\nThe effect vst_fault_process.so in effect slot 07 faulted; "
         "loading backup.ovm leaves it unloaded\n",
         "Effect 07 vst_fault_process.so left unloaded: it faulted", {0.25f, 0.2f, 0.3f}},
        {"a VST instrument that faults in its process routine", {"vst_synth_fault.so", true, 1},
         "Internal error, backup.ovm saved\nThe synth vst_synth_fault.so in synth slot 02 faulted; "
         "loading backup.ovm leaves it unloaded\n",
         "Synth 02 vst_synth_fault.so left unloaded: it faulted", {0.25f, 0.5f, 0.75f}},
        {"an effect that faults again when the backup asks it for its parameters", {"fx_fault_always.so", false, 3},
         "Internal error, backup.ovm saved\nThe effect fx_fault_always.so in effect slot 04 faulted; "
         "loading backup.ovm leaves it unloaded\n",
         "Effect 04 fx_fault_always.so left unloaded: it faulted", {}},
    };
    for (const Case& c : cases) FaultThenLoadTheBackup(c);
}

TEST(PluginFaultBackup, AnEffectThatFaultsInItsCreateFunctionAsTheSongLoadsIsNamedMarkedAndLeftUnloaded) {
    // The backup holds the song being loaded, read whole: the one the user asked for.
    FaultThenLoadTheBackup({"an effect that faults in its create function", {"fx_fault_create.so", false, 4},
                            "Internal error, backup.ovm saved\nThe effect fx_fault_create.so in effect slot 05 "
                            "faulted; loading backup.ovm leaves it unloaded\nbackup.ovm holds the song that was "
                            "being loaded\n",
                            "Effect 05 fx_fault_create.so left unloaded: it faulted", {0.25f}});
}

// Loads tune.ovm, types three notes into it with Rec on (not saved), then
// picks song.ovm, whose effect faults in its create function as it loads.
void EditATuneThenLoadTheSong() {
    ++g_frames;
    auto key = [](uint32_t k) {
        m_pScreenManager->DispatchKey(k, true, true);
        m_pScreenManager->DispatchKey(k, false, true);
    };
    if (g_frames == 3) {
        m_pScreenManager->OpenScreen(ScreenId::DiskOp);
        DiskOpPickFile("tune.ovm");
    }
    if (g_frames == 10) ToggleDiskOp();
    if (g_frames == 12) key(kKeySpace);   // Stop/Rec: edit mode on
    if (g_frames == 14) key(kKeyZ);       // C0
    if (g_frames == 16) key(kKeyA + 23);  // X: D0
    if (g_frames == 18) key(kKeyA + 2);   // C: E0
    if (g_frames == 20) {
        Pattern* pattern = m_pSndPlayer->GetCurrentPattern();
        std::fprintf(stderr, "typed into %s:", m_pMain->songFileName);
        for (int row = 0; row < 3; ++row) std::fprintf(stderr, " %u", pattern ? pattern->GetCell(0, row)->note : 0u);
        std::fprintf(stderr, "\n");
        key(kKeySpace);
    }
    if (g_frames == 22) {
        m_pScreenManager->OpenScreen(ScreenId::DiskOp);
        DiskOpPickFile("song.ovm");
    }
    GiveUpAfter(3000);
}

TEST(PluginFaultBackup, AFaultWhileASongLoadsKeepsTheSongThatWasOpenToo) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    const Setting faults = {"fx_fault_create.so", false, 4};
    WriteSong(dir, faults);
    {
        Song tune;
        tune.SetBpm(140);
        tune.SetTitle("tune being edited");
        FileStream* out = FileOpen(dir.file("tune.ovm").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(SongWriter().Save(out, &tune, nullptr), 0);
        out->Close();
        delete out;
    }
    g_frames = 0;
    const ChildResult r = RunProgram(dir, EditATuneThenLoadTheSong);
    EXPECT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.code, 1) << r.err;
    ASSERT_TRUE(Contains(r.err, "typed into tune.ovm: 48 50 52\n")) << r.err;
    // The message names both files.
    EXPECT_TRUE(Contains(r.err, "Internal error, backup.ovm saved\nThe effect fx_fault_create.so in effect slot 05 "
                                "faulted; loading backup.ovm leaves it unloaded\nbackup.ovm holds the song that was "
                                "being loaded\nThe song that was open is saved as backup_open.ovm\n"))
        << r.err;
    // The song being loaded, its effect marked, as before.
    ExpectMarked(dir, "backup.ovm", faults, {0.25f});
    // The edits of the song that was open.
    LoadContext context;
    std::unique_ptr<Song> open = ReadBack(dir.file("backup_open.ovm"), dir.path(), &context);
    ASSERT_TRUE(open);
    EXPECT_STREQ(open->GetTitle(), "tune being edited");
    EXPECT_EQ(open->GetBpm(), 140u);
    const Pattern* pattern = open->GetPattern(open->GetPatternPosIndex(0));
    ASSERT_NE(pattern, nullptr);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(pattern->GetCell(0, row)->note, 48 + 2 * row) << row;
}

// Picks the effect that faults in its create function for the current effect slot.
void LoadTheEffectIntoASlot() {
    ++g_frames;
    if (g_frames == 3) {
        rivtest::OpenDiskOpOn(kDiskOpEffects);
    }
    if (g_frames == 4) DiskOp().EnterFolder("fx");
    if (g_frames == 6) DiskOpPickFile("fx_fault_create.so");
    GiveUpAfter(600);
}

TEST(PluginFaultBackup, AnEffectThatFaultsWhileBeingLoadedIntoASlotIsNamed) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    ASSERT_EQ(mkdir(dir.file("fx").c_str(), 0755), 0);
    rivtest::Copy(std::string(RIV_TEST_PLUGIN_DIR) + "/fx_fault_create.so", dir.file("fx/fx_fault_create.so"));
    g_frames = 0;
    const ChildResult r = RunProgram(dir, LoadTheEffectIntoASlot);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(Contains(r.err, "Internal error, backup.ovm saved\nThe effect fx_fault_create.so faulted while "
                                "being loaded into effect slot 01\n"))
        << r.err;
    // The song it was to go into holds no trace of it.
    LoadContext context;
    std::unique_ptr<Song> song = ReadBack(dir.file("backup.ovm"), dir.file("fx"), &context);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->GetLoadedEffect(0), nullptr);
    EXPECT_EQ(context.count, 0u);
}

}  // namespace

#endif  // RIV_TEST_PLUGIN_DIR
