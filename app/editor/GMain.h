#pragma once
// The editor state: selections, the pattern cursor and view, the block
// selection, the three clipboards, the requests posted for the next frame,
// the presets and macros of "Env.cfg", and the quit flag.
//
// Editor values exist twice: a *next* copy that commands write during a
// frame and a *current* copy that drawing and commands read. ProcessPending
// runs the posted requests and copies next into current once per frame.
// The cursor row, pattern and order position belong to the player.
// Main thread only.
#include <cstdint>

#include "app/gui/ScreenId.h"
#include <string>

#include "app/config/EnvPresets.h"
#include "app/editor/EditorHost.h"
#include "app/editor/PatternView.h"
#include "engine/model/Pattern.h"
#include "engine/import/Importers.h"

class EditorPlayer;
class GConfig;
class Instrument;
class MultiFx;
class Sample;
class Song;
class Synth;
class VisualFX;
class GamePlugin;
class GameKeyInput;

constexpr int kCursorRowY = 169;   // screen row of the cursor line
constexpr int kRowHeight = 13;
constexpr uint32_t kMaxCursorAdd = 32;

// The list the previous/next-entry and block keys act on.
enum class EditList : int { Instruments = 0, Synths = 1, Effects = 2 };

class GMain {
public:
    GMain();
    ~GMain();
    GMain(const GMain&) = delete;
    GMain& operator=(const GMain&) = delete;

    // The player, the GUI side and the settings this state works with (not owned).
    void SetLinks(EditorPlayer* player, EditorHost* host, GConfig* config);
    EditorPlayer* Player() const { return m_player; }
    EditorHost* Host() const { return m_host; }

    // --- accessors: getters read the current copy, setters write the next ---
    bool IsEditMode() const { return editMode != 0; }
    void ToggleEditMode() { editModeNext = !editModeNext; }
    int32_t GetCursorChannel() const { return cursorChannel; }
    int16_t GetCursorColumn() const { return int16_t(cursorColumn); }
    uint16_t GetCellInstrument() const { return cellInstrument; }
    uint16_t GetCellVolume() const { return cellVolume; }
    uint16_t GetCellEffect() const { return cellEffect; }
    uint16_t GetCellEffectParam() const { return cellParam; }
    uint32_t GetCurSample() const { return curSample; }
    void SetCurSample(uint32_t n) { curSampleNext = n; }
    uint32_t GetSourceSample() const { return sourceSample; }
    void SetSourceSample(uint32_t n) { sourceSampleNext = n; }
    uint32_t GetCurInstrument() const { return curInstrument; }
    uint32_t GetCurSynth() const { return curSynth; }
    int GetCurEffect() const { return int(curEffect) - 1; }
    uint32_t GetSourceInstrument() const { return sourceInstrument; }
    uint32_t GetInstrBlock() const { return instrBlock; }
    uint32_t GetSynthBlock() const { return synthBlock; }
    uint32_t GetEffectBlock() const { return effectBlock; }
    void SetInstrBlock(uint32_t b) { instrBlockNext = b; }
    void SetSynthBlock(uint32_t b) { synthBlockNext = b; }
    void SetEffectBlock(uint32_t b) { effectBlockNext = b; }
    void SelectInstrInBlock(uint32_t k) { instrEntry = k; curInstrumentNext = k + instrBlockNext * 8; }
    void SelectSynthInBlock(uint32_t k) { synthEntry = k; curSynthNext = k + synthBlockNext * 8; }
    void SelectEffectInBlock(uint32_t k) { effectEntry = k; curEffectNext = k + effectBlockNext * 8; }
    void SetSourceInstrument(uint32_t k) { sourceInstrumentNext = k + instrBlockNext * 8; }
    bool IsSolo() const { return solo != 0; }
    bool IsSoloChannel() const { return soloChannel != 0; }
    void ToggleSolo() { soloNext = !soloNext; }
    void ToggleSoloChannel() { soloChannelNext = !soloChannelNext; }
    int32_t GetSynthParamScroll() const { return synthParamScroll; }
    void SetEffectParamScroll(int32_t n) { effectParamScrollNext = n; }
    void SetSynthParamScroll(int32_t n) { synthParamScrollNext = n; }
    int32_t GetFirstVisibleChannel() const { return firstChannel; }
    int32_t GetVisibleChannelCount() const { return CursorViewSize(trackEditorLayout != 0, visibleChannels); }
    uint32_t GetPatternChannels() const { return patternChannels; }
    void SetPatternChannels(uint32_t n) { patternChannelsNext = n; }
    // The player's song's channel count (64 without a song).
    int SongChannels() const;
    uint16_t GetCursorRow() const { return cursorRow; }
    Pattern* GetCurPattern() const { return curPattern; }
    uint32_t GetCurOrderIndex() const { return curOrderIndex; }
    void EndBlockDrag() { selectionActiveNext = 0; }
    void RequestDeleteInstrument() { deleteInstrumentRequest = 1; }
    void RequestDeleteSample() { deleteSampleRequest = 1; }
    void RequestClearEffects() { clearAllEffectsRequest = 1; }
    void IncCursorAdd() { cursorAdd = cursorAdd >= kMaxCursorAdd ? 0 : cursorAdd + 1; }
    void DecCursorAdd() { cursorAdd = cursorAdd == 0 ? kMaxCursorAdd : cursorAdd - 1; }
    // 0 instruments, 1 synths, 2 effects: the list the previous/next keys act on.
    EditList GetActiveList() const;

    // --- posted requests and the frame step ---
    // Each replaces (and frees) what is already pending of its kind.
    void SetPendingSong(Song* song, const char* fileName, bool unknownChunks);
    void SetPendingInstrument(int slot, Instrument* instrument, const char* name);
    void SetPendingSample(int instrumentSlot, int sampleSlot, Sample* sample, const char* name);
    void SetPendingSynth(int slot, Synth* synth);
    void SetPendingEffect(int slot, MultiFx* effect);
    void ProcessPending(bool readPosition = true);
    // The question box's pages of load messages; false when none is left.
    bool ShowNextLoadMessage();

    // --- edit commands ---
    void EnsureCurrentPattern();
    void SetCellInstrument(uint8_t v);
    void SetCellVolume(uint16_t v, uint32_t channel = 0xFFFFFFFFu, int32_t row = -1);
    void SetCellEffect(uint8_t v);
    void SetCellEffectParam(uint8_t v);
    int WriteNote(int note, bool allowMultichannel, uint32_t* rowOut, bool fromMidi);
    // Preview and entry of one note; noteTrack (128 entries) keeps each note's preview track.
    void PlayNote(int note, bool absolute, int velocity, uint16_t* noteTrack);
    // True when the cursor is on the note column (the digit was not used).
    bool EnterHexDigit(int digit);
    void WriteMacro(int k);
    void ReadMacro(int k);
    void InsertNote();
    void InsertLineAllTracks();
    void DeletePreviousNote();
    void DeleteLineAllTracks();
    void PlaySong();
    void PlaySongFromPosition();
    void RecordSong();
    void PlayPattern();
    void PlayPatternFromPosition();
    void RecordPattern();
    void StopOrLeaveRecord();
    void StopOrToggleEdit();
    void AddChannels();
    void RemoveChannels();
    void InsertOrderEntry();
    void DeleteOrderEntry();
    void JumpToSongPosition(int n);
    void SetSongPosition(int n);
    void NextSongPosition();
    void PrevSongPosition();
    void NextPatternNumber();
    void PrevPatternNumber();
    void SelectPrevInList();
    void SelectNextInList();
    void IncEffectParam(int i);
    void DecEffectParam(int i);
    void IncSynthParam(int i);
    void DecSynthParam(int i);
    void SetEffectParam(int i, float v);
    void SetSynthParam(int i, float v);
    float GetEffectParam(int i) const;
    float GetSynthParam(int i) const;
    void ScrollEffectParamsDown();
    void ScrollSynthParamsDown();
    void ScrollEffectParamsUp();
    void ScrollSynthParamsUp();
    // Every note below 128 in the scope (only those of the current instrument
    // when onlyCurrentInstrument) moves by step semitones, held within 0..95.
    void Transpose(TransposeScope scope, bool onlyCurrentInstrument, int step);
    // Every cell of the source instrument number in the scope gets the current one.
    void RemapInstrument(TransposeScope scope);
    // Per block channel the first row's effect, its parameter ramped to the last
    // row's; nothing for fewer than four rows inside the pattern.
    void InterpolateBlockEffect();
    // Source and current instrument slots (and their samples): copied,
    // exchanged or deleted with the audio stopped; nothing when a needed one is missing.
    void CopyInstrument();
    void ExchangeInstruments();
    void DeleteInstrument();
    // An empty current instrument slot gets a new instrument first.
    void CopySample();
    void ExchangeSamples();
    void DeleteSample();

    // --- clipboards ---
    void CopyTrack();
    void CutTrack();
    void PasteTrack();
    void CopyPattern();
    void CutPattern();
    void PastePattern();
    void CopyBlock();
    void CutBlock();
    void PasteBlock();

    // --- cursor, view, block selection ---
    void CursorUp();
    void CursorDown();
    void CursorUpOrExtend(bool alt);
    void CursorDownOrExtend(bool alt);
    void CursorUpBy(int n);
    void CursorDownBy(int n);
    void AdvanceCursor(uint32_t n);
    void GotoRow(int n);
    void CursorRight();
    void CursorLeft();
    void NextChannel();
    void PrevChannel(bool toTrackStart);
    void GotoChannel(int n);
    void ScrollChannelsRight();
    void ScrollChannelsLeft();
    void SetChannelScroll(int n);
    void SetVisibleChannelCount(int n);
    int ChannelAtX(int x) const;
    void BeginBlockDrag(int x, int y);
    void DragBlock(int x, int y, bool autoScroll);
    void SetChannelRecordMark(int channel, bool on);
    int GetNextRecordChannel();
    void RefreshRecordChannel();
    void AdvanceRecordChannel();

    // --- settings ---
    // The sound options to the engine, the visible-channel setting, then "Env.cfg".
    void ApplyEngineSettings();
    void ReadEnvFile(const char* path = "Env.cfg");

    // --- fields (names of the state table) ---
    uint8_t editModeNext = 0;
    uint32_t instrBlockNext = 0, synthBlockNext = 0, effectBlockNext = 0;
    uint32_t instrEntry = 1, synthEntry = 1, effectEntry = 1;
    uint32_t curInstrumentNext = 1, curSynthNext = 1, curEffectNext = 1;
    uint32_t sourceInstrumentNext = 1;
    uint32_t curSampleNext = 0, sourceSampleNext = 0;
    uint8_t soloNext = 0, soloChannelNext = 0;
    int32_t effectParamScrollNext = 0;
    uint16_t cellInstrument = 0, cellEffect = 0, cellParam = 0, cellVolume = kVolumeEmpty;
    uint32_t curSample = 0, sourceSample = 0;
    uint8_t solo = 0, soloChannel = 0;
    uint32_t instrBlock = 0, synthBlock = 0, effectBlock = 0;
    int32_t effectParamScroll = 0, synthParamScroll = 0, synthParamScrollNext = 0;
    uint32_t curInstrument = 1, curSynth = 1, curEffect = 1, sourceInstrument = 1;
    int32_t cursorChannel = 0, cursorColumn = 0;
    uint32_t editMode = 0;
    int32_t cursorChannelNext = 0, cursorColumnNext = 0, firstChannelNext = 0;
    int32_t visibleChannelsNext = 16, visibleChannels = 16, firstChannel = 0;
    Pattern patternClipboard;
    PatternTrack trackClipboard;
    Song* song = nullptr;                 // the player's song (not owned)
    Song* pendingSong = nullptr;
    std::string pendingSongFile;
    char pendingInstrumentName[256] = {};
    char pendingSampleName[256] = {};
    Sample* pendingSample = nullptr;
    uint32_t pendingSampleInstrument = 0, pendingSampleSlot = 0;
    uint32_t pendingInstrumentSlot = 0, pendingSynthSlot = 0;
    Instrument* pendingInstrument = nullptr;
    Synth* pendingSynth = nullptr;
    uint8_t deleteInstrumentRequest = 0, deleteSampleRequest = 0;
    MultiFx* pendingEffect = nullptr;
    uint8_t clearEffectRequest = 0, clearSynthRequest = 0, clearAllEffectsRequest = 0;
    uint32_t patternNumberMode = 0, patternNumberModeNext = 0;
    uint32_t instrListScrollNext = 0, instrListScroll = 0;
    uint32_t pendingEffectSlot = 0;
    uint32_t wideLayoutNext = 0, wideLayout = 0;
    uint32_t patternChannelsNext = 0, patternChannels = 0;
    int32_t rowsUpQueued = 0, rowsDownQueued = 0;
    int32_t dragStartX = 0, dragStartY = 0, dragX = 0, dragY = 0;
    int32_t dragStartXNext = 0, dragStartYNext = 0, dragXNext = 0, dragYNext = 0;
    int32_t selStartChannel = 0, selStartRow = 0, selEndChannel = 0, selEndRow = 0;
    int32_t selStartChannelNext = 0, selStartRowNext = 0, selEndChannelNext = 0, selEndRowNext = 0;
    uint8_t selectionActive = 0, selectionActiveNext = 0;
    uint8_t beginSelectionRequest = 0, extendSelectionRequest = 0;
    uint8_t pendingSongUnknownChunks = 0;
    uint8_t trackEditorLayout = 0;
    uint32_t trackEditorValue = 0, trackEditorValueNext = 0;
    uint8_t recordMarks[kPatternTracks] = {};
    int32_t recordChannel = 0;
    void* vstEditorWindow = nullptr;
    uint8_t mixerShowsSynths = 0;
    uint8_t loadPending = 0, savePending = 0;
    EnvPresets env;                       // envelopePresets and macros
    GameKeyInput* gameInput = nullptr;    // owned by the game hosting
    uint8_t gameFrameDrawn = 0;
    uint32_t gameRunning = 0;
    uint32_t softwareCursor = 0;
    uint32_t midiDelayPort = 0, midiDelayPortNext = 0;
    uint32_t midiInDeviceNext = 0;
    uint8_t quit = 0;
    VisualFX* visualFx = nullptr;
    GamePlugin* game = nullptr;
    uint8_t openVstEditorRequest = 0;
    uint32_t vstEditorTarget = 0;
    uint32_t dialogOpen = 0;
    char songFileName[256] = {};
    char instrumentFileName[256] = {};
    char sampleFileName[256] = {};
    uint32_t instrumentEditorSelections[4] = {};
    uint32_t cursorAdd = 1;
    uint16_t cursorRow = 0;
    Pattern* curPattern = nullptr;
    uint32_t curPatternNumber = 0;
    uint32_t curOrderIndex = 0;
    Pattern blockClipboard;
    int32_t blockChannels = 0, blockRows = 0;
    LoadContext loadContext;
    uint32_t nextLoadMessage = 0;

private:
    // Rows of the player's current pattern (at least 1).
    int PatternRows();
    // The cell at the cursor (channel cursorChannelNext, the player row), after
    // EnsureCurrentPattern; null without a pattern.
    PatternCell* CursorCell();
    void ThenAdvance();
    // The bracket every request runs in; fullStop also posts a stop that cuts all voices.
    void StopAudio(bool fullStop);
    void StartAudio();
    void ProcessDeletes();
    void ProcessPendingInstrument();
    void ProcessPendingSynth();
    void ProcessPendingSample();
    void ProcessEffects();
    void ProcessPendingSong();
    void ProcessCursorAndView();
    void ClampViewToChannels(int channels);
    void SelectInList(EditList list, int number);
    void ShiftTrackDown(PatternTrack* track, int row);
    void RemoveTrackCell(PatternTrack* track, int row);
    void RowUpWrapping();
    MultiFx* CurrentEffect() const;
    // The block's tracks and rows within pattern; false without a block or past its end.
    bool BlockSpan(const Pattern& pattern, int* c0, int* c1, int* r0, int* r1) const;
    template <typename F>
    void ForEachCell(TransposeScope scope, F visit);
    Synth* CurrentSynth() const;

    EditorPlayer* m_player = nullptr;
    EditorHost* m_host = nullptr;
    GConfig* m_config = nullptr;
    int m_dragScrollCounter = 10;
};

// Question-box callback paging through the messages of the last song load.
int ShowNextLoadMessage(WidgetParams* params);
// Asked first after a song load that skipped parts it did not know.
extern const char* const kNewChunksQuestion;   // "  NEW Chunks Found!!"
