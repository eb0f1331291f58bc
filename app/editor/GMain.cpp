// Editor state: construction, posted requests and the per-frame step.
#include "app/editor/GMain.h"

#include <cstdio>
#include <string>

#include "app/config/GConfig.h"
#include "app/diskop/DiskOpBrowser.h"
#include "app/editor/EditorPlayer.h"
#include "app/editor/PatternLayout.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/PluginLinks.h"
#include "engine/model/Sample.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "engine/plugins/UnloadedPlugin.h"

const char* const kNewChunksQuestion = "  NEW Chunks Found!!";

namespace {

// The editor state whose load messages the question box is paging.
GMain* g_loadMessagesOwner = nullptr;

// The on flag and level of the first 8 sends; the targets stay.
void CopySendSettings(InstrumentSend* to, const InstrumentSend* from) {
    for (int i = 0; i < 8 && i < kInstrumentSends; ++i) {
        to[i].on = from[i].on;
        to[i].level = from[i].level;
    }
}

void CopyName(char (&to)[256], const char* from) {
    // Names longer than 255 characters are cut, and a null name becomes an empty one.
    std::snprintf(to, sizeof to, "%s", from ? from : "");
}

}  // namespace

GMain::GMain() {
    blockClipboard.SetNumRows(kPatternMaxRows);
    patternClipboard.SetNumRows(kPatternMaxRows);
    trackClipboard.Resize(kPatternMaxRows);
}

GMain::~GMain() {
    // The question box's callback reaches the editor through this global, so it must not outlive
    // the object it points to.
    if (g_loadMessagesOwner == this) g_loadMessagesOwner = nullptr;
    // What was posted but never installed is still ours.
    delete pendingSong;
    delete pendingInstrument;
    delete pendingSample;
    // Synths and effects are freed through their own destroy functions, not with a plain delete,
    // here and wherever a pending one is replaced.
    DestroyModelSynth(pendingSynth);
    DestroyModelEffect(pendingEffect);
}

void GMain::SetLinks(EditorPlayer* player, EditorHost* host, GConfig* config) {
    m_player = player;
    m_host = host;
    m_config = config;
}

// The first match wins: the disk-op kind, then the mixer, the synth list and the effect screen.
// With the disk-op screen on samples, for instance, the answer is Instruments even while the
// effect screen is visible.
EditList GMain::GetActiveList() const {
    if (!m_host) return EditList::Instruments;
    if (m_host->IsScreenVisible(ScreenId::DiskOp)) {
        switch (m_host->DiskOpKind()) {
        case kDiskOpSynths: return EditList::Synths;
        case kDiskOpEffects: return EditList::Effects;
        case kDiskOpInstruments:
        case kDiskOpSamples: return EditList::Instruments;
        default: break;  // the other kinds leave it to the screens shown
        }
    }
    if (m_host->IsScreenVisible(ScreenId::Mixer) && mixerShowsSynths) return EditList::Synths;
    if (m_host->IsScreenVisible(ScreenId::SynthList)) return EditList::Synths;
    if (m_host->IsScreenVisible(ScreenId::MultiFx)) return EditList::Effects;
    return EditList::Instruments;
}

// --- posting ---

void GMain::SetPendingSong(Song* s, const char* fileName, bool unknownChunks) {
    // Posting the same pointer again must not free it, hence the comparison before the delete.
    if (pendingSong != s) delete pendingSong;
    pendingSong = s;
    pendingSongFile = fileName ? fileName : "";
    pendingSongUnknownChunks = unknownChunks ? 1 : 0;
}

void GMain::SetPendingInstrument(int slot, Instrument* instrument, const char* name) {
    if (pendingInstrument != instrument) delete pendingInstrument;
    pendingInstrumentSlot = uint32_t(slot);
    pendingInstrument = instrument;
    CopyName(pendingInstrumentName, name);
}

void GMain::SetPendingSample(int instrumentSlot, int sampleSlot, Sample* sample, const char* name) {
    if (pendingSample != sample) delete pendingSample;
    pendingSampleInstrument = uint32_t(instrumentSlot);
    pendingSampleSlot = uint32_t(sampleSlot);
    pendingSample = sample;
    CopyName(pendingSampleName, name);
}

void GMain::SetPendingSynth(int slot, Synth* synth) {
    if (pendingSynth != synth) DestroyModelSynth(pendingSynth);
    pendingSynthSlot = uint32_t(slot);
    pendingSynth = synth;
    // A null synth means "empty this slot". The null pointer alone would look like nothing
    // pending, so the flag carries the request. If a synth is posted afterwards in the same frame,
    // it is installed and the flag is simply reset.
    if (!synth) clearSynthRequest = 1;
}

void GMain::SetPendingEffect(int slot, MultiFx* effect) {
    if (pendingEffect != effect) DestroyModelEffect(pendingEffect);
    pendingEffectSlot = uint32_t(slot);
    pendingEffect = effect;
    // The parameter list goes back to its top for the new effect, or for the emptied slot, at the
    // next frame copy.
    effectParamScrollNext = 0;
    if (!effect) clearEffectRequest = 1;
}

// --- the frame step ---

void GMain::StopAudio(bool fullStop) {
    // Stopping the timer waits until no tick is running, so the song and the engine's slots can be
    // changed until StartAudio. The full stop keeps the sequencer but cuts all voices, which could
    // otherwise still be using the instrument or sample being replaced.
    m_player->SetAudioRunning(false);
    if (fullStop) m_player->PostStop(1, 1);
}

void GMain::StartAudio() { m_player->SetAudioRunning(true); }

// Works on the current selection, not the next one, and runs before the frame copy, so it deletes
// what was selected when the frame began. curInstrument counts from 1 and song slots from 0, hence
// the - 1. Each flag is reset before the slot is looked at, so a request on an empty slot is
// dropped and not retried.
void GMain::ProcessDeletes() {
    Song* s = m_player->GetSong();
    if (deleteInstrumentRequest) {
        deleteInstrumentRequest = 0;
        if (s && s->GetInstrument(int(curInstrument) - 1)) {
            StopAudio(true);
            s->SetInstrument(uint16_t(curInstrument - 1), nullptr);
            StartAudio();
        }
    }
    if (deleteSampleRequest) {
        deleteSampleRequest = 0;
        Instrument* instrument = s ? s->GetInstrument(int(curInstrument) - 1) : nullptr;
        if (instrument && instrument->GetSample(int(curSample))) {
            StopAudio(true);
            // SetSample hands back the sample it replaced, and the caller frees it while the audio
            // is still stopped.
            delete instrument->SetSample(int(curSample), nullptr, true);
            StartAudio();
        }
    }
}

void GMain::ProcessPendingInstrument() {
    if (!pendingInstrument) return;
    Instrument* incoming = pendingInstrument;
    pendingInstrument = nullptr;
    Song* s = m_player->GetSong();
    if (!s) {
        // The pending pointer was already taken, so without a song nothing else would free the
        // instrument.
        delete incoming;
        return;
    }
    StopAudio(true);
    // The new instrument takes over the old one's mix settings: volume, pan, mute, group output,
    // sends and sub-group feeds. Loading a replacement therefore leaves the slot's place in the
    // mix as it was. pendingInstrumentSlot counts from 0, unlike curInstrument.
    if (Instrument* old = s->GetInstrument(int(pendingInstrumentSlot))) {
        incoming->m_filter.volume = old->m_filter.volume;
        incoming->m_fPan = old->m_fPan;
        incoming->SetMuted(old->IsMuted());
        incoming->SetGroupOutputOn(old->IsGroupOutputOn());
        CopySendSettings(incoming->m_aSends, old->m_aSends);
        for (int i = 0; i < kInstrumentSubGroups; ++i) incoming->m_aSubGroupFeed[i] = old->m_aSubGroupFeed[i];
    }
    s->SetInstrument(uint16_t(pendingInstrumentSlot), incoming);
    StartAudio();
    CopyName(instrumentFileName, pendingInstrumentName);
}

void GMain::ProcessPendingSynth() {
    if (!pendingSynth && !clearSynthRequest) return;
    Synth* incoming = pendingSynth;
    pendingSynth = nullptr;
    clearSynthRequest = 0;
    Song* s = m_player->GetSong();
    if (!s) {
        DestroyModelSynth(incoming);
        return;
    }
    StopAudio(true);
    Synth* old = s->GetSynth(int(pendingSynthSlot));
    // Runs while the old synth is still in its slot, before SetSynth replaces it. incoming is null
    // when the request is to clear the slot.
    TakeOverKeptRecord(old, incoming);
    if (old && incoming) {
        incoming->m_fVolume = old->m_fVolume;
        incoming->m_fPan = old->m_fPan;
        incoming->m_bMute = old->m_bMute;
        incoming->m_bDirectOutput = old->m_bDirectOutput;
        CopySendSettings(incoming->m_aSends, old->m_aSends);
        for (int i = 0; i < kInstrumentSubGroups; ++i) incoming->m_aSubGroupRoutes[i] = old->m_aSubGroupRoutes[i];
    }
    s->SetSynth(uint16_t(pendingSynthSlot), incoming);
    StartAudio();
}

void GMain::ProcessPendingSample() {
    if (!pendingSample) return;
    Sample* incoming = pendingSample;
    pendingSample = nullptr;
    Song* s = m_player->GetSong();
    // A negative instrument slot became a huge unsigned number when it was posted, so this one
    // comparison rejects both ends of the range.
    if (!s || pendingSampleInstrument >= uint32_t(kSongInstruments)) {
        delete incoming;
        return;
    }
    StopAudio(true);
    Instrument* instrument = s->GetInstrument(int(pendingSampleInstrument));
    // A sample needs an instrument to hold it, so an empty slot gets a new one with its key map
    // reset.
    if (!instrument) {
        instrument = new Instrument();
        instrument->ResetKeyMap();
        s->SetInstrument(uint16_t(pendingSampleInstrument), instrument);
    }
    // The sample in slot 0 also names the instrument, even one that already had a name. Only the
    // last ending is cut, so a sample named kick.hard.wav gives kick.hard.
    if (pendingSampleSlot == 0) {
        std::string name = incoming->GetName();
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
        instrument->SetName(name.c_str());
    }
    delete instrument->SetSample(int(pendingSampleSlot), incoming, false);
    StartAudio();
    CopyName(sampleFileName, pendingSampleName);
}

void GMain::ProcessEffects() {
    SndEngine& engine = m_player->GetEngine();
    // Clearing all effects also drops an effect or a single clear posted in the same frame, so the
    // code below then finds nothing to do. The audio is paused here without posting a stop.
    if (clearAllEffectsRequest) {
        StopAudio(false);
        for (int i = 0; i < kEffectSlots; ++i) engine.SetEffect(i, nullptr);
        StartAudio();
        clearAllEffectsRequest = 0;
        clearEffectRequest = 0;
        DestroyModelEffect(pendingEffect);
        pendingEffect = nullptr;
    }
    if (!pendingEffect && !clearEffectRequest) return;
    MultiFx* incoming = pendingEffect;
    pendingEffect = nullptr;
    clearEffectRequest = 0;
    StopAudio(false);
    // The engine deletes an effect whose initialisation fails: keep its path first.
    const std::string path = incoming && incoming->GetPath() ? incoming->GetPath() : "";
    TakeOverKeptRecord(engine.GetEffect(int(pendingEffectSlot)), incoming);
    engine.SetEffect(int(pendingEffectSlot), incoming);
    // Only the pointers are compared, because incoming may already have been deleted if its
    // initialisation failed. The song records the path only when the effect really stands in its
    // slot.
    if (incoming && engine.GetEffect(int(pendingEffectSlot)) == incoming) {
        if (Song* s = m_player->GetSong()) s->SetEffectPath(int(pendingEffectSlot), path.c_str());
    }
    StartAudio();
}

void GMain::ProcessPendingSong() {
    if (!pendingSong) return;
    Song* incoming = pendingSong;
    pendingSong = nullptr;
    StopAudio(true);
    m_player->SetSong(incoming);
    // Only the next values are reset. If channel solo was on, soloChannel still holds last frame's
    // 1, so the solo step in ProcessPending unmutes all tracks later in this same frame.
    soloNext = 0;
    soloChannelNext = 0;
    StartAudio();
    // Playback restarts so that it runs on the new song. This stop does not keep the sequencer,
    // unlike the one in StopAudio, and the mode is read before it so that pattern play resumes as
    // pattern play.
    if (m_player->IsPlaying()) {
        const bool patternMode = m_player->IsPatternMode();
        m_player->PostStop(0, 1);
        m_player->PostPlay(patternMode ? 1 : 0);
    }
    CopyName(songFileName, pendingSongFile.c_str());
    nextLoadMessage = 0;
    // The question about unknown chunks comes first, and its yes callback then pages through the
    // load messages. Without unknown chunks the first message is filled in directly. Either way
    // SetQuestion only fills the box, and ToggleDialog shows it.
    if (pendingSongUnknownChunks) {
        dialogOpen = 1;
        if (m_host) {
            g_loadMessagesOwner = this;
            m_host->SetQuestion(kNewChunksQuestion, ::ShowNextLoadMessage);
            m_host->ToggleDialog();
        }
    } else if (loadContext.count > 0) {
        ShowNextLoadMessage();
        if (m_host) m_host->ToggleDialog();
    }
    pendingSongUnknownChunks = 0;
}

bool GMain::ShowNextLoadMessage() {
    // With two messages, the first two calls show entries 0 and 1 and the third toggles the box
    // away and returns false. Between pages only the text changes, so the box is not toggled. The
    // second bound keeps the index below kMaxMessages even when count is larger.
    if (nextLoadMessage >= loadContext.count || nextLoadMessage >= LoadContext::kMaxMessages) {
        if (m_host) m_host->ToggleDialog();
        return false;
    }
    dialogOpen = 1;
    g_loadMessagesOwner = this;
    if (m_host) m_host->SetQuestion(loadContext.messages[nextLoadMessage], ::ShowNextLoadMessage);
    ++nextLoadMessage;
    return true;
}

int ShowNextLoadMessage(WidgetParams*) {
    // The question box takes a plain function pointer, so the editor is found through the global;
    // once the editor is gone the call does nothing.
    if (g_loadMessagesOwner) g_loadMessagesOwner->ShowNextLoadMessage();
    return 1;
}

// The order of the steps matters. Requests run first, against last frame's selections; then the
// next values are copied to the current ones; then the cursor and view are settled, and the block
// selection and row moves that depend on them follow. Without a player everything stays posted.
void GMain::ProcessPending(bool readPosition) {
    if (!m_player) return;

    // Alt + cursor keys began a block selection.
    if (beginSelectionRequest) {
        // The drag functions take screen positions, so the cursor's channel is turned into an x
        // just inside its column. If x0 were 30 and the width 100, channel 3 with channel 1
        // leftmost would give 100 * 2 + 30 + 5 = 235. This uses last frame's cursor, so the
        // selection is anchored where the cursor stood.
        int x0 = 0, width = 0;
        PatternLayoutFor(GetVisibleChannelCount(), &x0, &width);
        BeginBlockDrag(width * (cursorChannel - firstChannel) + x0 + 5, kCursorRowY);
        beginSelectionRequest = 0;
        extendSelectionRequest = 0;
    }

    // 2-9. Requests, each in its own audio bracket.
    ProcessDeletes();
    ProcessPendingInstrument();
    ProcessPendingSynth();
    ProcessPendingSample();
    ProcessEffects();
    ProcessPendingSong();

    // Channel solo.
    if (soloChannelNext) {
        // Applied on every frame while solo is on, so the audible track follows the cursor.
        for (int ch = 0; ch < kPatternTracks; ++ch) m_player->SetTrackMuted(ch, ch != cursorChannel);
    } else if (soloChannel) {
        // Runs only in the one frame where solo goes off, because soloChannel is copied from the
        // next value below. After that, mutes set by hand are left alone.
        for (int ch = 0; ch < kPatternTracks; ++ch) m_player->SetTrackMuted(ch, false);
    }

    // The mixer follows the disk-operation kind.
    if (m_host && m_host->IsScreenVisible(ScreenId::DiskOp) && m_host->IsScreenVisible(ScreenId::Mixer)) {
        // Other kinds, effects among them, leave the mixer on what it showed.
        const int kind = m_host->DiskOpKind();
        if (kind == kDiskOpSynths) mixerShowsSynths = 1;
        else if (kind == kDiskOpInstruments || kind == kDiskOpSamples) mixerShowsSynths = 0;
    }

    // Frame copy.
    song = m_player->GetSong();
    // The delete requests above read curInstrument and curSample, so this copy must stay after
    // them.
    curSample = curSampleNext;
    solo = soloNext;
    soloChannel = soloChannelNext;
    instrBlock = instrBlockNext;
    synthBlock = synthBlockNext;
    effectBlock = effectBlockNext;
    instrListScroll = instrListScrollNext;
    effectParamScroll = effectParamScrollNext;
    synthParamScroll = synthParamScrollNext;
    curInstrument = curInstrumentNext;
    curSynth = curSynthNext;
    curEffect = curEffectNext;
    sourceInstrument = sourceInstrumentNext;
    sourceSample = sourceSampleNext;
    patternNumberMode = patternNumberModeNext;
    midiDelayPort = midiDelayPortNext;
    patternChannels = patternChannelsNext;
    cursorRow = uint16_t(m_player->GetPlayPosRow());
    // Written on every frame, so a device stored straight into MIDI_IN does not last; change
    // midiInDeviceNext instead.
    if (m_config) m_config->MIDI_IN = int32_t(midiInDeviceNext);
    gameFrameDrawn = 0;

    // The track editor shows its track in the 8-track layout while it is open;
    // the view and cursor below are those of the layout this frame draws.
    trackEditorLayout = m_host && m_host->IsScreenVisible(ScreenId::ChanEd) ? 1 : 0;

    // Automatic channel count: the layout, and with it the cursor columns, follow the song.
    if (patternChannels == kPatternChannelsAuto) SetVisibleChannelCount(AutoVisibleChannels(SongChannels()));

    // The song sees the engine's effect slots.
    if (song) song->m_pEffectSlots = m_player->GetEngine().m_pEffectSlots;

    // Cursor and view.
    if (readPosition) ProcessCursorAndView();

    // Alt + cursor keys extended the block selection.
    if (extendSelectionRequest) {
        // Unlike the start of a selection, this comes after the cursor update when readPosition is
        // set, so the block reaches to the cursor's new channel.
        int x0 = 0, width = 0;
        PatternLayoutFor(GetVisibleChannelCount(), &x0, &width);
        DragBlock(width * (cursorChannel - firstChannel) + x0 + 5, kCursorRowY, false);
    }
    beginSelectionRequest = 0;
    extendSelectionRequest = 0;

    // Row moves queued by Alt + cursor up/down.
    for (; rowsUpQueued > 0; --rowsUpQueued) RowUpWrapping();
    for (; rowsDownQueued > 0; --rowsDownQueued) CursorDown();
    // The loops skip a negative count, and this brings such a count back to 0.
    rowsUpQueued = rowsDownQueued = 0;

    // The rest of the frame copy.
    cursorRow = uint16_t(m_player->GetPlayPosRow());
    // Copied this late so that what the selection steps above wrote to the next values shows in
    // the same frame.
    dragStartX = dragStartXNext;
    dragStartY = dragStartYNext;
    dragX = dragXNext;
    dragY = dragYNext;
    selStartChannel = selStartChannelNext;
    selStartRow = selStartRowNext;
    selEndChannel = selEndChannelNext;
    selEndRow = selEndRowNext;
    selectionActive = selectionActiveNext;
    trackEditorValue = trackEditorValueNext;

    // Multichannel record target.
    RefreshRecordChannel();
}

void GMain::ProcessCursorAndView() {
    const int channels = SongChannels();
    // A cursor past the song's last channel, as after loading a smaller song, goes back to the
    // first field of channel 0 and takes the view with it.
    if (cursorChannelNext + 1 > channels) {
        cursorChannelNext = 0;
        cursorColumnNext = 0;
        firstChannelNext = 0;
    }
    if (firstChannelNext + visibleChannelsNext > channels) {
        // With 20 channels and 16 visible, a first channel of 8 is pulled back to 4. A song
        // narrower than the view starts at 0.
        firstChannelNext = channels - visibleChannelsNext > 0 ? channels - visibleChannelsNext : 0;
        if (cursorChannelNext > channels - 1) cursorChannelNext = channels - 1;
    }
    // The cursor stands on a field of the layout it is drawn in (a column
    // reached in the track editor's layout may not exist in the view's).
    cursorColumnNext =
        CursorColumnIn(CursorViewSize(trackEditorLayout != 0, visibleChannelsNext), wideLayoutNext != 0, cursorColumnNext);
    wideLayout = wideLayoutNext;
    cursorColumn = cursorColumnNext;
    firstChannel = firstChannelNext;
    visibleChannels = visibleChannelsNext;
    // The view wins over the cursor: with first channel 4 and 16 visible, the cursor is held
    // within 4 to 19, so scrolling pushes it along at the edges.
    if (cursorChannelNext > firstChannelNext + visibleChannelsNext - 1)
        cursorChannelNext = firstChannelNext + visibleChannelsNext - 1;
    if (cursorChannelNext < firstChannelNext) cursorChannelNext = firstChannelNext;
    if (cursorChannelNext < 0) cursorChannelNext = 0;
    cursorChannel = cursorChannelNext;
    editMode = editModeNext;

    Pattern* pattern = nullptr;
    int32_t row = 0, number = 0, listPos = 0;
    m_player->GetCurrentPlayPos(&pattern, &row, &number, &listPos);
    curPatternNumber = uint32_t(number);
    curOrderIndex = uint32_t(listPos);
    cursorRow = uint16_t(m_player->GetPlayPosRow());
    curPattern = m_player->GetCurrentPattern();
    // Without a pattern or a cell the fields get the values of a default PatternCell, not those of
    // the last cell read.
    const PatternCell* cell = curPattern ? curPattern->GetCell(cursorChannelNext, cursorRow) : nullptr;
    const PatternCell value = cell ? ReadCell(cell) : PatternCell();
    cellInstrument = value.instrument;
    cellVolume = value.volume;
    cellEffect = value.effect;
    cellParam = value.param;
}

int GMain::SongChannels() const {
    Song* s = m_player ? m_player->GetSong() : nullptr;
    return s ? s->GetNumChannels() : kPatternTracks;
}

int GMain::PatternRows() {
    Pattern* pattern = m_player ? m_player->GetCurrentPattern() : nullptr;
    const int rows = pattern ? pattern->GetNumRows() : kPatternDefaultRows;
    // A pattern that reports no rows still counts as one, so callers never get 0.
    return rows > 0 ? rows : 1;
}
