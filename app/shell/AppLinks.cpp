/*
 * Connects the interfaces used by the editor, the GUI, the disk screen and the window procedure to
 * the shell's global objects. The link classes hold no data of their own: they forward to the
 * player, m_pMain, the screen manager or another global, read at the time of the call. AppLinks
 * creates the links and installs the GUI shell, the disk link and the settings writers, so the
 * player must exist before it is built. The key dispatcher is attached separately through
 * SetKeyDispatcher, and key calls do nothing until then. The clearing dialog is also handled here,
 * from opening it to carrying out the chosen answer.
 */
#include "app/shell/AppLinks.h"

#include "app/config/SettingsFiles.h"
#include "app/diskop/DiskOp.h"
#include "app/editor/EditorHost.h"
#include "app/editor/EditorPlayer.h"
#include "app/editor/GMain.h"
#include "app/editor/KeyDispatcher.h"
#include "app/gui/GuiLinks.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/Widgets.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "app/shell/Window.h"
#include "engine/mixer/EnginePlayer.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Pattern.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "layouts/Backgrounds.h"

namespace {

// Borrowed, not owned. Null means that no dispatcher is attached, and the users below test for it.
EditorKeyDispatcher* g_dispatcher = nullptr;

// Needs a live player, as there is no null test. The global is read on each call, so no link keeps
// a reference to an old player.
SndPlayer& Player() { return *m_pSndPlayer; }

// Plain forwarding to the player: arguments, results and output pointers pass through unchanged.
class PlayerLink : public EditorPlayer {
public:
    Song* GetSong() override { return Player().GetSong(); }
    void SetSong(Song* song) override { Player().SetSong(song); }
    SndEngine& GetEngine() override { return Player().GetEngine(); }
    void SetOutputVolume(float volume) override { Player().SetOutputVolume(volume); }
    void SetAudioRunning(bool on) override { Player().SetAudioRunning(on); }
    void PostPlay(uint8_t flags) override { Player().PostPlay(flags); }
    void PostStop(uint8_t keepSequencer, uint32_t cutAll) override { Player().PostStop(keepSequencer, cutAll); }
    bool IsPlaying() override { return Player().IsPlaying(); }
    bool IsPatternMode() override { return Player().IsPatternMode(); }
    Pattern* GetCurrentPattern() override { return Player().GetCurrentPattern(); }
    int32_t GetPlayPosRow() override { return Player().GetPlayPosRow(); }
    void SetPlayPosRow(int32_t row) override { Player().SetPlayPosRow(row); }
    void GetCurrentPlayPos(Pattern** pattern, int32_t* row, int32_t* patternIndex, int32_t* listPos) override {
        Player().GetCurrentPlayPos(pattern, row, patternIndex, listPos);
    }
    void SetPatternListPos(int32_t pos) override { Player().SetPatternListPos(pos); }
    void JumpToPatternListPos(int32_t pos) override { Player().JumpToPatternListPos(pos); }
    void NextPatternListPos() override { Player().NextPatternListPos(); }
    void PrevPatternListPos() override { Player().PrevPatternListPos(); }
    int32_t NextPattern() override { return Player().NextPattern(); }
    int32_t PrevPattern() override { return Player().PrevPattern(); }
    uint32_t GetPatternPosLength() override { return Player().GetPatternPosLength(); }
    void SetPatternPosLength(uint32_t length) override { Player().SetPatternPosLength(length); }
    int32_t GetPatternPosIndex(int32_t pos) override { return Player().GetPatternPosIndex(pos); }
    void SetPatternPosIndex(int32_t pos, uint8_t pattern) override { Player().SetPatternPosIndex(pos, pattern); }
    bool IsTrackMuted(int track) override { return Player().IsTrackMuted(track); }
    void SetTrackMuted(int track, bool muted) override { Player().SetTrackMuted(track, muted); }
    void ReleaseTrack(int track) override { Player().ReleaseTrack(track); }
    int PlayNote(uint8_t note, uint8_t instrument, uint8_t volume) override {
        return Player().PlayNote(note, instrument, volume);
    }
    int PlayNoteOnTrack(uint8_t note, uint8_t instrument, int track, uint8_t volume) override {
        return Player().PlayNoteOnTrack(note, instrument, track, volume);
    }
    void NoteOff(int track, uint32_t time) override { Player().NoteOff(track, time); }
};

// The clearing operations; each runs with the audio stopped.
void ZapNewSong() {
    SndPlayer& player = Player();
    player.SetAudioRunning(false);
    // The first argument is keepSequencer: 0 stops the sequencer as well, and 1 for cutAll
    // silences the voices.
    player.PostStop(0, 1);
    // Built beside the current song, which stays in the player until the new one is taken over.
    Song* song = new Song();
    song->SetBpm(125);
    song->SetTempo(6);
    song->SetNumChannels(10);
    song->SetTitle("");
    // One position in the order list and one real pattern: the shortest song that has something to
    // edit.
    song->SetPatternPosLength(1);
    song->SetPatternPosRestart(0);
    song->SetPattern(0, new Pattern());
    // The current song has not been changed, so the audio can run again before the new song is
    // posted.
    player.SetAudioRunning(true);
    if (m_pMain) {
        // A new song has nothing to say: an earlier load's messages stay with that load.
        m_pMain->loadContext.Clear();
        // Posted as pending and not set on the player here, so the editor decides when the
        // exchange takes place.
        m_pMain->SetPendingSong(song, "NEWsong", false);
    }
}

// Empties the patterns of the current song in place and keeps the rest of the song. Since the
// player works on this same song, the audio stays off until patterns, order list and play position
// agree again.
void ZapClearPatterns() {
    SndPlayer& player = Player();
    Song* song = player.GetSong();
    if (!song) return;
    player.SetAudioRunning(false);
    player.PostStop(0, 1);
    for (int i = 0; i < kSongPatterns; ++i) song->SetPattern(i, nullptr);
    // Every order entry goes back to pattern 0, also those beyond the new length, so raising the
    // length later does not bring old pattern numbers back.
    for (int i = 0; i < kOrderListSize; ++i) song->SetPatternPosIndex(uint16_t(i), 0);
    song->SetPatternPosRestart(0);
    song->SetPatternPosLength(1);
    // The editor and player positions go back to the start before the audio resumes. A position
    // such as 12 would lie outside an order list that now has one entry.
    if (m_pMain) m_pMain->JumpToSongPosition(0);
    player.SetPlayPosRow(0);
    player.SetPatternListPos(0);
    player.SetAudioRunning(true);
}

void ZapClearInstruments() {
    SndPlayer& player = Player();
    Song* song = player.GetSong();
    if (!song) return;
    player.SetAudioRunning(false);
    player.PostStop(1, 1);  // the sequencer keeps running, the voices are cut
    // The voices were cut above because they may still be playing the instruments that are removed
    // here.
    for (int i = 0; i < kSongInstruments; ++i) song->SetInstrument(uint16_t(i), nullptr);
    player.SetAudioRunning(true);
}

// Carries out the button's answer and then closes the dialog. Cancel closes it without a change,
// while an unknown value returns early and leaves it open. The result is 0 in every case.
int ZapDialogAnswer(WidgetParams* p) {
    if (!p) return 0;
    switch (ZapAnswer(p->data0)) {
    case kZapNewSong: ZapNewSong(); break;
    case kZapClearPatterns: ZapClearPatterns(); break;
    case kZapClearInstruments: ZapClearInstruments(); break;
    case kZapClearEffects:
        // Only a request: the effects are left to the editor, unlike the song data that the other
        // answers change directly.
        if (m_pMain) m_pMain->RequestClearEffects();
        break;
    case kZapCancel: break;
    default: return 0;
    }
    CloseDialog();
    return 0;
}

const char* DeleteQuestionText(DeleteQuestion which) {
    switch (which) {
    case DeleteQuestion::Instrument: return kDeleteInstrumentQuestion;
    case DeleteQuestion::Synth: return kDeleteSynthQuestion;
    case DeleteQuestion::Effect: return kDeleteEffectQuestion;
    // Sample is the default here and in DeleteQuestionYes. A new kind has to be added to both
    // switches, or its question would be about a sample and its yes would delete one.
    default: return kDeleteSampleQuestion;
    }
}

WidgetCallback DeleteQuestionYes(DeleteQuestion which) {
    switch (which) {
    case DeleteQuestion::Instrument: return ConfirmDeleteInstrument;
    case DeleteQuestion::Synth: return ConfirmDeleteSynth;
    case DeleteQuestion::Effect: return ConfirmDeleteEffect;
    default: return ConfirmDeleteSample;
    }
}

// The editor's view of the screens, dialogs and modifiers. Calls that need the screen manager do
// nothing, or answer false or -1, while there is none.
class HostLink : public EditorHost {
public:
    bool IsScreenVisible(ScreenId screen) override { return m_pScreenManager && m_pScreenManager->IsVisible(screen); }
    void HideScreen(ScreenId screen) override {
        // ToggleScreen would show a screen that is hidden, so it is called only for a visible one.
        if (m_pScreenManager && m_pScreenManager->IsVisible(screen)) m_pScreenManager->ToggleScreen(screen);
    }
    void OpenScreen(ScreenId screen) override {
        if (m_pScreenManager) m_pScreenManager->OpenScreen(screen);
    }
    int DiskOpKind() override { return DiskOp().kind; }
    bool IsTextEditing() override { return EditedText() != nullptr; }
    void SetModifiers(bool ctrl, bool alt, bool shift) override {
        // The manager keeps its own copy of the modifier state, which is replaced as a whole here.
        if (!m_pScreenManager) return;
        m_pScreenManager->ctrlDown = ctrl;
        m_pScreenManager->altDown = alt;
        m_pScreenManager->shiftDown = shift;
    }
    void ToggleF8() override {
        if (m_pScreenManager) m_pScreenManager->f8Toggle = !m_pScreenManager->f8Toggle;
    }
    int NoteForKey(int key, bool pressed) override {
        return m_pScreenManager ? m_pScreenManager->NoteForKey(key, pressed) : -1;
    }
    void SetQuestion(const char* text, WidgetCallback yes) override { SetQuestionState(text, yes); }
    // The leading :: picks the free function. Without it the method would call itself without end.
    void ToggleDialog() override { ::ToggleDialog(); }
    void OpenDeleteQuestion(DeleteQuestion which) override {
        // The text and the action come from the same value, so the question shown is the one that
        // yes carries out.
        OpenQuestion(DeleteQuestionText(which), DeleteQuestionYes(which));
    }
    WidgetCallback TakeAnswer(bool yes) override { return TakeDialogAnswer(yes); }
    // The clearing dialog with its own picture and answers: Enter answers
    // nothing, N closes it, its buttons clear what they say.
    void OpenZapDialog() override {
        if (m_pMain) m_pMain->dialogOpen = 1;
        // The dialog state is shared with the other dialogs, so each field is set, the null ones
        // included, before ShowDialog. A callback left from an earlier question could otherwise be
        // run by Enter.
        DialogState& d = GetDialogState();
        d.dialogKind = kDialogZap;
        d.dialogBitmap = kBgZap;
        // The picture with pressed buttons must directly follow kBgZap in the background
        // numbering.
        d.dialogPressedBitmap = kBgZap + 1;
        d.questionText = nullptr;
        d.yesCallback = nullptr;
        // Qualified because the method of the same name hides the free function, and a method does
        // not fit a plain callback.
        d.noCallback = ::ToggleDialog;
        d.zapCallback = ZapDialogAnswer;
        ShowDialog();
    }
    void SampleEdit(SampleEditOp op) override {
        // Without an installed handler the operation is dropped.
        if (SampleEditHandler handler = GetSampleEditHandler()) handler(op);
    }
};

class GuiEditorLink : public GuiEditor {
public:
    // Unlike the other links, the methods built on this do not test m_pMain, so the editor must
    // exist whenever the GUI calls them.
    GMain& Main() { return *m_pMain; }
    void ProcessPending() override { Main().ProcessPending(); }
    bool IsEditMode() override { return Main().IsEditMode(); }
    bool IsSolo() override { return Main().IsSolo(); }
    uint16_t GetCurInstrument() override { return uint16_t(Main().GetCurInstrument()); }
    bool IsLoadPending() override { return Main().loadPending != 0; }
    bool IsSavePending() override { return Main().savePending != 0; }
    // Points into the disk screen's own string, so it holds only until that string changes. Copy
    // it to keep it longer.
    const char* LoadFileName() override { return DiskOp().pickedFile.c_str(); }
    const char* SaveFileName() override { return DiskOp().savePath.c_str(); }
    bool IsDialogOpen() override { return Main().dialogOpen != 0; }
    void SetDialogOpen(bool open) override { Main().dialogOpen = open ? 1 : 0; }
    void SetQuit() override { Main().quit = 1; }
    void RequestDeleteInstrument() override { Main().RequestDeleteInstrument(); }
    void RequestDeleteSample() override { Main().RequestDeleteSample(); }
    // The slot emptied is the one selected now, not the one posted last.
    void DeleteCurrentSynth() override {
        // The synth selection counts from 1 with 0 for none, so synth 3 empties slot 2. A null
        // object is what empties the slot.
        if (Main().GetCurSynth() >= 1) Main().SetPendingSynth(int(Main().GetCurSynth()) - 1, nullptr);
    }
    void DeleteCurrentEffect() override {
        // The effect selection counts from 0 and is negative for none, so no 1 is taken off:
        // effect 3 empties slot 3.
        if (Main().GetCurEffect() >= 0) Main().SetPendingEffect(Main().GetCurEffect(), nullptr);
    }
    void CursorDown() override { Main().CursorDown(); }
    void CursorUp() override { Main().CursorUp(); }
    void SelectNextInList() override { Main().SelectNextInList(); }
    void SelectPrevInList() override { Main().SelectPrevInList(); }
    int GetCursorColumn() override { return Main().GetCursorColumn(); }
    int GetOctave() override { return m_nOctaveOffset; }
    bool MixerShowsSynths() override { return Main().mixerShowsSynths != 0; }
    int DiskOpKind() override { return DiskOp().kind; }
    void PlayNote(GScreenManager& manager, int note, bool absolute, int velocity) override {
        // The track comes from the manager that made the call, not from the global one.
        Main().PlayNote(note, absolute, velocity, manager.noteTrack);
    }
    void ApplyDisplaySettings(bool softwareCursor, bool hexNumbers) override {
        Main().softwareCursor = softwareCursor ? 1 : 0;
        Main().patternNumberModeNext = hexNumbers ? 1 : 0;
    }
    // The cast wraps a negative number: -1 is stored as 0xFFFFFFFF.
    void SetMidiInDeviceNext(int device) override { Main().midiInDeviceNext = uint32_t(device); }
    void ApplyEngineSettings() override { Main().ApplyEngineSettings(); }
};

// The player calls the GUI needs beyond those of the editor. They go through Player(), so they
// need a live player as well.
class GuiPlayerLink : public GuiPlayer {
public:
    void NoteOff(int track) override { Player().NoteOff(track, 0); }
    void SetInstrumentMuted(int instrument, bool muted) override { Player().SetInstrumentMuted(instrument, muted); }
    void ClearInstrumentMutes() override { Player().ClearInstrumentMutes(); }
    Song* CurrentSong() override { return Player().GetSong(); }
    MidiInDevice* MidiIn(int index) override { return Player().GetEngine().GetMidiInDevice(index); }
    float GetMasterVolume() override { return Player().GetMasterVolume(); }
    void SetMasterVolume(float volume) override { Player().SetMasterVolume(volume); }
};

// Lets the key interface be handed out before a dispatcher exists. Keys that arrive without one
// are dropped, not queued.
class KeyLink : public KeyDispatcher {
public:
    void DispatchKey(uint32_t key, bool pressed, bool real) override {
        if (g_dispatcher) g_dispatcher->DispatchKey(key, pressed, real);
    }
    void PollKeyRepeat() override {
        if (g_dispatcher) g_dispatcher->PollKeyRepeat();
    }
};

// What the window procedure asks of the program. Window messages can arrive while parts of it do
// not exist, so questions about the editor answer false without m_pMain.
class Hooks : public WindowProcHooks {
public:
    GVideo* Video() override { return m_pVideo; }
    GInput* Input() override { return m_pInput; }
    GWindow* MainWindow() override { return m_pWindow; }
    void SetAppActive(bool active) override { m_bAppActive = active ? 1 : 0; }
    void AskQuit() override { ::AskQuit(); }
    bool IsVstEditorOpen() override { return m_pMain && m_pMain->openVstEditorRequest; }
    // Sets a flag and returns, so the editor window is not destroyed from inside a window message.
    void RequestCloseVstEditor() override { m_bCloseVstEditor = 1; }
    bool SoftwareCursor() override { return m_pMain && m_pMain->softwareCursor; }
    char* EditedText() override { return ::EditedText(); }
    void RequestEndTextEntry() override {
        // Also only a request, left for the screen manager to act on.
        if (m_pScreenManager) m_pScreenManager->cancelTextEdit = true;
    }
    void ClearModifiers() override {
        if (g_dispatcher) g_dispatcher->ClearModifiers();
    }
};

// Hands the GUI the globals as they are at the time of the call. The pointers can be null, during
// start-up for instance, so callers have to test them.
class ShellLink : public GuiShell {
public:
    GScreenManager* Manager() override { return m_pScreenManager; }
    GVideo* Video() override { return m_pVideo; }
    GInput* Input() override { return m_pInput; }
    GConfig* Config() override { return m_pConfig; }
    PackFile* DataPack() override { return m_pDataPack; }
    // Gives the platform window inside the wrapper, or null when there is no main window.
    plat::Window* MainWindow() override { return m_pWindow ? m_pWindow->GetHandle() : nullptr; }
    void* Instance() override { return m_hInstance; }
    void RequestRestart() override { ::RequestRestart(); }
};

class DiskOpShellLink : public DiskOpLink {
public:
    GMain* Editor() override { return m_pMain; }
    // Hides the file's own Player() within this class and returns the pointer, which may be null,
    // where that one dereferences it.
    SndPlayer* Player() override { return m_pSndPlayer; }
    std::string StartDir() override { return GetStartDir(); }
    int32_t SaveSong(const std::string& path, int kind, const SongSaveOptions* options,
                     SaveFailure* failure) override {
        return SaveSongFile(path.c_str(), kind, options, failure);
    }
};

}  // namespace

GuiShell& ProgramGuiShell() {
    // Made on the first call and kept until program exit, so the pointer installed by AppLinks
    // stays valid after AppLinks is gone. ProgramDiskOpLink works the same way.
    static ShellLink link;
    return link;
}

DiskOpLink& ProgramDiskOpLink() {
    static DiskOpShellLink link;
    return link;
}

SettingsWriters ProgramSettingsWriters() {
    // Passes the save functions as plain pointers, so the settings code can write its files
    // without calling the shell by name.
    SettingsWriters writers;
    writers.configFiles = SaveConfigFiles;
    writers.envFile = SaveEnvFile;
    return writers;
}

// The engine link is given the player object that exists now, which is why m_pSndPlayer must be
// set first. The editor and GUI links look the player up at each call instead.
AppLinks::AppLinks()
    : m_engine(new ::EnginePlayerLink<SndPlayer>(*m_pSndPlayer)),
      m_editorPlayer(new PlayerLink()),
      m_host(new HostLink()),
      m_guiEditor(new ::GuiEditorLink()),
      m_guiPlayer(new ::GuiPlayerLink()),
      m_keys(new KeyLink()),
      m_hooks(new Hooks()) {
    SetGuiShell(&ProgramGuiShell());
    SetDiskOpLink(&ProgramDiskOpLink());
    InstallSettingsWriters(ProgramSettingsWriters());
}

AppLinks::~AppLinks() {
    // Makes later key calls through the links do nothing, as the dispatcher may be destroyed after
    // this. The dispatcher itself is not deleted here.
    g_dispatcher = nullptr;
}

// Keeps the pointer only, so the caller must pass null or another dispatcher before destroying
// this one while the links are in use.
void AppLinks::SetKeyDispatcher(EditorKeyDispatcher* keys) { g_dispatcher = keys; }
