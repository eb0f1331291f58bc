/*
 * Carries out the disk screen's loads and saves by passing flags and pending objects to the
 * editor. DiskOpPickFile records a pick and raises loadPending; DiskOpLoad then loads it by kind
 * and hands the result to GMain, or pages the reasons for a failure. A save starts in SaveSongAs,
 * SaveInstrumentAs or SaveSampleAs, which complete the file name and test for existing files;
 * savePending is raised at once or after ConfirmOverwrite, and DiskOpSave does the writing. Editor
 * and player come from the link set with SetDiskOpLink, and the browser state from DiskOp() is
 * shared by these steps.
 */
#include "app/diskop/DiskOp.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/config/GConfig.h"
#include "app/config/SkinArchive.h"
#include "app/diskop/SaveDialog.h"
#include "app/editor/GMain.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/SkinBitmaps.h"
#include "app/plugins/PluginHost.h"
#include "app/video/Video.h"
#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/core/PackFile.h"
#include "engine/core/Process.h"
#include "engine/files/ReplaceFile.h"
#include "engine/files/SongSaver.h"
#include "engine/files/SongWriter.h"
#include "engine/files/WavWriter.h"
#include "engine/import/Importers.h"
#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/PluginCall.h"
#include "engine/plugins/Synth.h"
#include "engine/player/SndPlayer.h"
#include "platform/fs/Fs.h"

const char* const kOverwriteQuestion = "       Overwrite file??";

namespace {

// Not owned here. While it is null, Player() and DiskOpEditor() return null, which callers have to
// allow for.
DiskOpLink* g_link = nullptr;

SndPlayer* Player() { return g_link ? g_link->Player() : nullptr; }

// Cuts a longer name to 255 characters and always terminates it.
void CopyName(char (&dst)[256], const std::string& src) {
    std::snprintf(dst, sizeof dst, "%s", src.c_str());
}

// A plug-in picked in the list: its folder and name joined with "/".
std::string PickedPath(const DiskOpBrowser& b) {
    // The root needs its own case, or the join would double the slash: "/" and "a" give "/a",
    // while "/x" and "a" give "/x/a".
    if (b.listedFolder.empty() || b.listedFolder == "/") return "/" + b.pickedFile;
    return b.listedFolder + "/" + b.pickedFile;
}

// A path counts as existing when it opens for reading; the first hit ends the search.
bool AnyExists(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        FileStream* f = FileOpen(path.c_str(), "rb");
        if (!f) continue;
        FileClose(f);
        delete f;
        return true;
    }
    return false;
}

// The save goes to path; it asks first when any of the files it writes exists.
void ExistenceTest(const std::string& path, const std::vector<std::string>& writes) {
    GMain* const editor = DiskOpEditor();
    DiskOp().savePath = path;
    if (!AnyExists(writes)) {
        if (editor) editor->savePending = 1;
        return;
    }
    // savePending stays untouched on this path; ConfirmOverwrite raises it if the user agrees.
    if (editor) editor->dialogOpen = 1;
    OpenQuestion(kOverwriteQuestion, ConfirmOverwrite);
}

void ExistenceTest(const std::string& path) { ExistenceTest(path, {path}); }

// A song save of the dialog's choices: the writer's mode (-1: none), its
// options and the file it is given.
struct SongSave {
    int mode = -1;
    SongSaveOptions options;
    std::string path;
};

// Builds the save from the current dialog choices and songFileName. SaveSongAs uses it to find out
// which files would be overwritten and DiskOpSave to write them, so both follow the same rules.
SongSave SongSaveOf(const GMain& main) {
    const SaveDialogChoices& c = SaveChoices();
    SongSave save;
    // A format without a writer mode gives a negative value, and DiskOpSave then stops before
    // touching the audio.
    save.mode = SaveModeForFormat(c.format);
    save.options.compress = c.compression == 1 ? 1 : 0;
    save.options.renderRate = c.renderRate;
    save.options.renderBits = c.renderBits;
    save.options.separateFiles = c.separateFiles;
    save.options.player = Player();
    // The render names its files after the path without its ending and
    // never touches the path itself.
    save.path = std::string(main.songFileName) + (c.format == kFormatWavRender ? ".wav" : "");
    return save;
}

// The song's instrument in the current slot, or null.
Instrument* CurrentInstrument(const GMain& main) {
    // Slots count from 1 and 0 means none, so slot 1 reads instrument index 0.
    SndPlayer* const player = Player();
    Song* song = player ? player->GetSong() : nullptr;
    return song && main.GetCurInstrument() > 0 ? song->GetInstrument(int(main.GetCurInstrument()) - 1) : nullptr;
}

void TellSaveFailed(const SaveFailure& failure) { ShowMessage(failure.Message().c_str()); }

// A pick that did not load: the headline and the loader's reasons page in
// the question box (Y shows the next, N closes).
void TellLoadFailed(const std::string& headline, const std::vector<std::string>& reasons) {
    GMain* const editor = DiskOpEditor();
    if (!editor) return;
    GMain& main = *editor;
    LoadContext& c = main.loadContext;
    c.Clear();
    // Passing the text through "%s" keeps a percent sign in a file name from being read as a
    // format.
    c.AddMessage("%s", headline.c_str());
    for (const std::string& r : reasons) c.AddMessage("%s", r.c_str());
    main.nextLoadMessage = 0;
    main.ShowNextLoadMessage();
    ShowDialog();
}

std::vector<std::string> ReasonsOf(const LoadContext& c) {
    std::vector<std::string> out;
    // Bounded by kMaxMessages as well as count, so the loop stays inside the message array even if
    // count runs higher.
    for (uint32_t i = 0; i < c.count && i < LoadContext::kMaxMessages; ++i) out.emplace_back(c.messages[i]);
    return out;
}

std::vector<std::string> ReasonOf(const std::string& why) {
    // An empty reason gives an empty list, so no blank page follows the headline.
    return why.empty() ? std::vector<std::string>{} : std::vector<std::string>{why};
}

std::string Headline(const char* picked, const char* what) { return LoadMessageName(picked) + ": " + what; }

}  // namespace

void SetDiskOpLink(DiskOpLink* link) { g_link = link; }

GMain* DiskOpEditor() { return g_link ? g_link->Editor() : nullptr; }

SaveDialogChoices& SaveChoices() {
    static SaveDialogChoices choices;
    return choices;
}

void DiskOpFirstStart() {
    // An earlier start in this process (a hosted edition opened again) left
    // its folders, pick and choices here: this start lists its own folder.
    DiskOp() = DiskOpBrowser();
    SaveChoices() = SaveDialogChoices();
    GConfig* const config = Shell().Config();
    if (!config) return;
    const char* folders[7];
    // Passes pointers into the configuration's own folder strings; a start without a configuration
    // leaves the browser in its fresh state.
    for (int k = 0; k < 7; ++k) folders[k] = config->DIRECTORY[k];
    DiskOp().FirstStart(folders);
}

void DiskOpPickFile(const char* name) {
    GMain* const editor = DiskOpEditor();
    DiskOpBrowser& b = DiskOp();
    // A null name becomes an empty pick. Nothing is loaded here; the flag leaves that to a later
    // DiskOpLoad.
    b.PickFile(name ? name : "");
    if (editor) editor->loadPending = 1;
}

namespace {

// The song of an open stream (closed and deleted here) with the load's
// messages in `context`, or null.
Song* LoadSongFrom(FileStream* stream, LoadContext& context, bool* unknownChunks) {
    GConfig* const config = Shell().Config();
    SndPlayer* const player = Player();
    if (!player || !stream) {
        delete stream;
        return nullptr;
    }
    context.Clear();
    context.pluginFolder = config ? config->DIRECTORY[GConfig::DIRECTORY_FX] : "";
    Song* song = player->LoadSong(stream, unknownChunks, &context);
    FileClose(stream);
    delete stream;
    return song;
}

// A song that is not the whole file says so before anything else; the
// question about skipped chunks becomes its second page.
void SayPartLoadedFirst(const std::string& file, LoadContext* context, bool* unknownChunks) {
    // PutFirst places a message ahead of the others, so the question goes in before the headline
    // to end up behind it. The flag is then cleared, and SetPendingSong is not told about the
    // skipped chunks a second time.
    if (*unknownChunks) context->PutFirst(kNewChunksQuestion);
    *unknownChunks = false;
    context->PutFirst(Headline(file.c_str(), "ends early or is damaged; only part of it was loaded").c_str());
}

}  // namespace

// Accepts a song that was read in part, with a warning in front, where LoadWholeModuleFile refuses
// it. The stream is consumed whether or not the load succeeds.
bool LoadModuleFile(FileStream* stream) {
    GMain* const editor = DiskOpEditor();
    if (!editor) {
        delete stream;
        return false;
    }
    GMain& main = *editor;
    bool unknownChunks = false;
    Song* song = LoadSongFrom(stream, main.loadContext, &unknownChunks);
    if (!song) {
        // ReasonsOf copies the messages out before TellLoadFailed clears the context they came
        // from.
        TellLoadFailed(Headline(DiskOp().pickedFile.c_str(), "not a song the player can load"), ReasonsOf(main.loadContext));
        return false;
    }
    if (main.loadContext.incomplete) SayPartLoadedFirst(DiskOp().pickedFile, &main.loadContext, &unknownChunks);
    main.SetPendingSong(song, DiskOp().pickedFile.c_str(), unknownChunks);
    return true;
}

// Shows no dialog on failure: the reasons go to refusal when it is given. Without an editor
// refusal is left as it was.
bool LoadWholeModuleFile(FileStream* stream, std::vector<std::string>* refusal) {
    GMain* const editor = DiskOpEditor();
    if (!editor) {
        delete stream;
        return false;
    }
    // A local context keeps the editor's messages untouched until the song is accepted.
    LoadContext context;
    bool unknownChunks = false;
    Song* song = LoadSongFrom(stream, context, &unknownChunks);
    if (!song || context.incomplete) {
        // The song may be null or a partial one; deleting null does nothing.
        delete song;
        if (refusal) *refusal = ReasonsOf(context);
        return false;
    }
    editor->loadContext = context;
    editor->SetPendingSong(song, DiskOp().pickedFile.c_str(), unknownChunks);
    return true;
}

// Opens the new archive before changing anything, so a pick that fails leaves the present skin and
// configuration in place.
bool ChangeSkin(const char* path) {
    GVideo* const video = Shell().Video();
    GConfig* const config = Shell().Config();
    if (!path || plat::IsDirectory(path)) return false;
    PackFile* pack = new PackFile(path);
    if (!pack->IsOpen()) {
        delete pack;
        return false;
    }
    if (config) config->SetSkinName(path);
    // Must come before the bitmaps are reloaded, so that SelectSkinPack already answers with the
    // new archive and version. The pack now belongs to the skin code.
    InstallSkinPack(pack, path);
    if (video) {
        ReloadSkinBitmaps();
        video->graphicsReloaded = true;
    }
    return true;
}

// Does two jobs in one call: it rebuilds the file list when needed, then loads the pick if loadNow
// is set and both editor and player exist.
void DiskOpLoad() {
    GConfig* const config = Shell().Config();
    GScreenManager* const manager = Shell().Manager();
    GMain* const editor = DiskOpEditor();
    SndPlayer* const player = Player();
    DiskOpBrowser& b = DiskOp();
    // Runs even without an editor or player; without a link the start folder is empty.
    if (b.NeedsRebuild()) b.BuildList(g_link ? g_link->StartDir() : std::string());
    if (b.loadNow && editor && player) {
        GMain& main = *editor;
        const char* picked = b.pickedFile.c_str();
        const int32_t rate = player->GetEngine().m_nSampleRate;
        switch (b.loadKind) {
        case LoadKind::Song: {
            FileStream* stream = FileOpen(picked, "rb");
            if (stream) LoadModuleFile(stream);
            else TellLoadFailed(Headline(picked, "cannot be opened"), {});
            break;
        }
        case LoadKind::Sample:
            // With slot 0 there is no instrument to put the sample into, so the pick is dropped
            // without a message.
            if (main.GetCurInstrument() != 0) {
                const bool tune = config && config->HasFlag(GConfig::AUTO_TUNE_SAMPLE);
                LoadContext reasons;
                if (Sample* sample = player->LoadSample(picked, tune, &reasons)) {
                    sample->SetName(picked);
                    main.SetPendingSample(int(main.GetCurInstrument()) - 1, int(main.GetCurSample()), sample, picked);
                    sample->FinishData();
                } else {
                    TellLoadFailed(Headline(picked, "not a sample the player can load"), ReasonsOf(reasons));
                }
            }
            break;
        case LoadKind::Synth: {
            std::string error;
            // Tells the plug-in code which place is being filled for as long as this block runs,
            // so it has to be declared before the synth is created. Synth slot 1 becomes index 0.
            PluginPlaceScope place(PluginPlace::SongSynth, int(main.GetCurSynth()) - 1, nullptr);
            if (Synth* synth = CreateSynthPlugin(PickedPath(b).c_str(), rate, &error))
                main.SetPendingSynth(int(main.GetCurSynth()) - 1, synth);
            else
                TellLoadFailed(Headline(picked, "the synth did not load"), ReasonOf(error));
            break;
        }
        case LoadKind::Effect: {
            std::string error;
            // The effect slot is passed on as it is, without the subtraction that synths and
            // instruments need.
            PluginPlaceScope place(PluginPlace::EffectSlot, int(main.GetCurEffect()), nullptr);
            if (MultiFx* fx = CreateEffectPlugin(PickedPath(b).c_str(), rate, &error))
                main.SetPendingEffect(main.GetCurEffect(), fx);
            else
                TellLoadFailed(Headline(picked, "the effect did not load"), ReasonOf(error));
            break;
        }
        case LoadKind::Visual: {
            std::string error;
            // Nonzero means failure. The top area switches to the visual's screen after a
            // successful load, and stays as it is otherwise.
            if (LoadVisualFxInto(picked, &main.visualFx, &error) != 0) {
                TellLoadFailed(Headline(picked, "the visual did not load"), ReasonOf(error));
            } else if (manager) {
                manager->RestoreGroup(kGroupTopArea);
                manager->ShowScreen(ScreenId::FunVis);
            }
            break;
        }
        case LoadKind::Game: {
            std::string error;
            // Follows the same pattern as the visual, but also passes gameRunning for the loader
            // to update.
            if (LoadGameInto(picked, &main.game, &main.gameRunning, &error) != 0) {
                TellLoadFailed(Headline(picked, "the game did not load"), ReasonOf(error));
            } else if (manager) {
                manager->RestoreGroup(kGroupTopArea);
                manager->ShowScreen(ScreenId::FunGame);
            }
            break;
        }
        case LoadKind::Skin:
            if (!ChangeSkin(picked)) TellLoadFailed(Headline(picked, "not a skin the tracker can use"), {});
            break;
        case LoadKind::Instrument:
            if (main.GetCurInstrument() != 0) {
                LoadContext reasons;
                // The place has to be set before LoadInstrument, because the instrument's own
                // synth may be created during that call.
                PluginPlaceScope place(PluginPlace::InstrumentSynth, int(main.GetCurInstrument()) - 1, nullptr);
                if (Instrument* instrument = player->LoadInstrument(picked, &reasons))
                    main.SetPendingInstrument(int(main.GetCurInstrument()) - 1, instrument, picked);
                else
                    TellLoadFailed(Headline(picked, "not an instrument the player can load"), ReasonsOf(reasons));
            }
            break;
        default:
            break;
        }
    }
    // Cleared whatever the outcome, so a pick that failed is not tried again on the next call.
    b.loadNow = false;
    b.listReady = true;
}

int DiskOpLoadPending(WidgetParams*) {
    DiskOpLoad();
    return 0;
}

// Writes what the matching save function prepared. Overwriting has been settled by then, so no
// question is asked here.
void DiskOpSave() {
    GMain* const editor = DiskOpEditor();
    SndPlayer* const player = Player();
    if (!editor || !player) return;
    GMain& main = *editor;
    DiskOpBrowser& b = DiskOp();
    switch (b.saveKind) {
    case SaveKind::Song: {
        const SongSave save = SongSaveOf(main);
        if (save.mode < 0) break;
        // The audio is halted while the song is written and resumed before any failure message, so
        // it does not stay silent behind the dialog.
        player->SetAudioRunning(false);
        SaveFailure failure{main.songFileName, 0};
        const int32_t result = g_link->SaveSong(save.path, save.mode, &save.options, &failure);
        player->SetAudioRunning(true);
        if (result != 0) TellSaveFailed(failure);
        // Set after a failed save too, since the attempt may still have changed the folder.
        b.stale = true;
        break;
    }
    case SaveKind::Instrument: {
        // An empty slot writes nothing, yet the list is still marked stale.
        if (Instrument* instrument = CurrentInstrument(main)) {
            SongWriter writer;
            SaveFailure failure{main.instrumentFileName, 0};
            if (writer.SaveInstrument(main.instrumentFileName, instrument, &failure.error) != 0) TellSaveFailed(failure);
        }
        b.stale = true;
        break;
    }
    case SaveKind::Sample: {
        Instrument* instrument = CurrentInstrument(main);
        Sample* sample = instrument ? instrument->GetSample(int(main.GetCurSample())) : nullptr;
        // A sample slot without data is skipped, so no empty file is made.
        if (sample && sample->GetData()) {
            WavWriter writer;
            // Uses the path stored by ExistenceTest, whereas songs and instruments are written
            // under the editor's own names.
            SaveFailure failure{b.savePath, 0};
            if (writer.SaveSample(b.savePath.c_str(), sample, &failure.error) != 0) TellSaveFailed(failure);
        }
        b.stale = true;
        break;
    }
    default:
        break;
    }
}

int SaveSongAs(WidgetParams*) {
    GMain* const editor = DiskOpEditor();
    if (!editor) return 0;
    DiskOp().saveKind = SaveKind::Song;
    const std::string name = SongSaveName(editor->songFileName, SaveChoices().format);
    // The completed name must be stored before SongSaveOf runs, because that reads songFileName to
    // build the path.
    CopyName(editor->songFileName, name);
    const SongSave save = SongSaveOf(*editor);
    // Asks about the files this mode and these options would really write, which can differ from
    // the name shown.
    ExistenceTest(editor->songFileName, SongSaver::FilesOf(save.path.c_str(), save.mode, &save.options));
    return 0;
}

int SaveInstrumentAs(WidgetParams*) {
    GMain* const editor = DiskOpEditor();
    if (!editor) return 0;
    DiskOp().saveKind = SaveKind::Instrument;
    // Stores the completed name back in the editor, because DiskOpSave takes the instrument's path
    // from there.
    CopyName(editor->instrumentFileName, InstrumentSaveName(editor->instrumentFileName));
    ExistenceTest(editor->instrumentFileName);
    return 0;
}

int SaveSampleAs(WidgetParams*) {
    GMain* const editor = DiskOpEditor();
    if (!editor) return 0;
    DiskOp().saveKind = SaveKind::Sample;
    CopyName(editor->sampleFileName, SampleSaveName(editor->sampleFileName));
    ExistenceTest(editor->sampleFileName);
    return 0;
}

int OpenSaveDialog(WidgetParams*) {
    GMain* const editor = DiskOpEditor();
    if (editor) editor->dialogOpen = 1;
    // The dialog state is shared with other dialogs, so the fields this one does not need are set
    // to null instead of keeping an earlier dialog's values.
    DialogState& d = GetDialogState();
    d.dialogKind = kDialogSave;
    d.dialogBitmap = kBgSave;
    d.dialogPressedBitmap = kBgSave + 1;
    d.yesCallback = SaveDialogYes;
    d.noCallback = ToggleDialog;
    d.zapCallback = nullptr;
    d.questionText = nullptr;
    // A drawer that is already installed is kept.
    if (!GetSaveDialogDrawer()) SetSaveDialogDrawer(DrawSaveDialog);
    ShowDialog();
    return 0;
}

// The yes answer to the question opened by ExistenceTest: it raises the flag that was held back,
// then closes the dialog.
int ConfirmOverwrite(WidgetParams*) {
    GMain* const editor = DiskOpEditor();
    if (editor) {
        editor->savePending = 1;
        editor->dialogOpen = 0;
    }
    ToggleDialog();
    return 0;
}

int SetDiskOpKind(WidgetParams* params) {
    GScreenManager* const manager = Shell().Manager();
    if (!params) return 0;
    const int kind = int(params->data0);
    DiskOp().SetKind(kind);
    if (manager) {
        // Swaps the plug-in screen just when the opposite one is showing, so picking synths while
        // MultiFx is visible brings up SynthList. With neither visible, no screen is opened.
        if (kind == kDiskOpSynths && manager->IsVisible(ScreenId::MultiFx))
            manager->ShowScreen(ScreenId::SynthList);
        else if (kind == kDiskOpEffects && manager->IsVisible(ScreenId::SynthList))
            manager->ShowScreen(ScreenId::MultiFx);
    }
    return 0;
}

int ToggleDiskOp(WidgetParams*) {
    GScreenManager* const manager = Shell().Manager();
    if (!manager) return 0;
    const bool shown = manager->ToggleScreen(ScreenId::DiskOp);
    // On opening, the visible plug-in screen is matched to the current kind by the rule
    // SetDiskOpKind uses; on closing it is left alone.
    if (shown) {
        const int kind = DiskOp().kind;
        if (kind == kDiskOpEffects && manager->IsVisible(ScreenId::SynthList))
            manager->ShowScreen(ScreenId::MultiFx);
        else if (kind == kDiskOpSynths && manager->IsVisible(ScreenId::MultiFx))
            manager->ShowScreen(ScreenId::SynthList);
    }
    return 0;
}
