// The player: device start, song replacement, loading, tempo, transport,
// positions, mutes, channel volumes and the position/BPM notifier.
#include "engine/player/SndPlayer.h"

#include <cmath>
#include <cstdio>

#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/core/Sync.h"
#include "engine/drivers/OutputDriver.h"
#include "engine/files/SongReader.h"
#include "engine/import/AkpImporter.h"
#include "engine/import/ModImporter.h"
#include "engine/import/SampleImporters.h"
#include "engine/import/Sf2Importer.h"
#include "engine/import/XiImporter.h"
#include "engine/import/XmImporter.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "platform/timer/Timer.h"

namespace {

// One output mode: the driver kind handed to the frame's Init, and the three log texts for before,
// failure and success.
struct OutputModeInfo {
    OutputMode mode;
    DriverKind kind;
    const char* starting;
    const char* failed;
    const char* started;
};

// In OutputMode order.
constexpr OutputModeInfo kOutputModeTable[kOutputModes] = {
    {OutputMode::DirectSoundPrimary, DriverKind::DirectSoundPrimary, "\t- starting dsound 1st plane...\n",
     "\t- dsound 1st plane failed\n", "\t- dsound 1st plano started\n"},
    {OutputMode::DirectSoundSecondary, DriverKind::DirectSoundSecondary, "\t- starting dsound 2nd plane...\n",
     "\t- dsound 2nd plane failed\n", "\t- dsound 2nd plane started\n"},
    {OutputMode::NoSound, DriverKind::NoSound, "\t- starting nosound...\n", "\t- nosound failed\n",
     "\t- nosound started\n"},
    {OutputMode::WaveOut, DriverKind::WaveOut, "\t- starting waveout...\n", "\t- waveout failed\n",
     "\t- waveout started\n"},
    {OutputMode::DiskWriter, DriverKind::DiskWriter, "\t- starting diskwritter...\n", "\t- diskwritter failed\n",
     "\t- diskwritter started\n"},
    {OutputMode::Asio, DriverKind::Asio, "\t- starting ASIO...\n", "\t- ASIO failed\n", "\t- ASIO started\n"},
};

// Evaluated at compile time. FindOutputMode uses the mode's number as the index, so an entry out
// of place would start the wrong driver.
constexpr bool TableInModeOrder() {
    for (int32_t i = 0; i < kOutputModes; ++i)
        if (int32_t(kOutputModeTable[i].mode) != i) return false;
    return true;
}
static_assert(TableInModeOrder(), "kOutputModeTable is indexed by OutputMode");

// Gives nullptr for a value outside the table, so a mode cast from a stray integer is refused
// instead of read past the end.
const OutputModeInfo* FindOutputMode(OutputMode mode) {
    const int32_t index = int32_t(mode);
    return index >= 0 && index < kOutputModes ? &kOutputModeTable[index] : nullptr;
}

// Each instantiation is a plain function, so the importer lists can hold makers instead of live
// objects. The caller owns what the maker returns and deletes it after use.
template <typename T>
SongImporter* MakeSong() {
    return new T();
}
template <typename T>
SampleImporter* MakeSample() {
    return new T();
}
template <typename T>
InstrumentImporter* MakeInstrumentImporter() {
    return new T();
}

float ClampBpm(float bpm) {
    if (!(bpm >= float(kSongMinBpm))) return float(kSongMinBpm);   // NaN too
    return bpm > float(kSongMaxBpm) ? float(kSongMaxBpm) : bpm;
}

}  // namespace

std::optional<DriverKind> DriverKindForOutputMode(OutputMode mode) {
    const OutputModeInfo* info = FindOutputMode(mode);
    if (!info) return std::nullopt;
    return info->kind;
}

// --- notifier ---

PlayerNotifier::PlayerNotifier() : m_pLock(CreateSyncLock()) {}

PlayerNotifier::~PlayerNotifier() { delete m_pLock; }

void PlayerNotifier::Lock() {
    if (m_pLock) m_pLock->Lock();
}

void PlayerNotifier::Unlock() {
    if (m_pLock) m_pLock->Unlock();
}

// Does not lock by itself: UpdateNotifier holds the lock around it. Changes go into the current
// flag pair, and the result is true only when a flag goes from 0 to 1, so further changes before
// the next Take raise no second signal.
bool PlayerNotifier::Update(uint32_t bpm, int32_t pattern, int32_t row) {
    uint8_t* flags = m_flags[m_nCurrent & 1];
    bool raised = false;
    if (bpm != m_nLastBpm) {
        m_nLastBpm = bpm;
        raised |= flags[1] == 0;
        flags[1] = 1;
    }
    if (pattern != m_nLastPattern || row != m_nLastRow) {
        m_nLastPattern = pattern;
        m_nLastRow = row;
        raised |= flags[0] == 0;
        flags[0] = 1;
    }
    return raised;
}

// Swaps the two flag pairs under the lock: Update writes to the other, emptied pair from here on,
// while the filled one is read and cleared. (0 - 1) & 1 is 1 and (1 - 1) & 1 is 0, so the index
// alternates. Either pointer may be null, and that change is then dropped.
void PlayerNotifier::Take(bool* positionChanged, bool* bpmChanged) {
    Lock();
    uint32_t filled = m_nCurrent & 1;
    m_nCurrent = (m_nCurrent - 1) & 1;
    m_flags[m_nCurrent][0] = m_flags[m_nCurrent][1] = 0;
    if (positionChanged) *positionChanged = m_flags[filled][0] != 0;
    if (bpmChanged) *bpmChanged = m_flags[filled][1] != 0;
    m_flags[filled][0] = m_flags[filled][1] = 0;
    Unlock();
}

// --- construction and device ---

SndPlayer::SndPlayer()
    : m_songImporters(DefaultSongImporters()),
      m_sampleImporters(DefaultSampleImporters()),
      m_instrumentFileReader(&ReadNativeInstrumentFile),
      m_instrumentImporters(DefaultInstrumentImporters()) {
    // The idle value is -1, not 0: RowVisits would take a loop count of 0 for a loop in progress.
    for (int t = 0; t < kPlayerTracks; ++t) {
        m_aLoopCount[t] = -1;
        m_aTonePortaTarget[t] = -1;
    }
    // m_pPattern points at the empty pattern whenever no song pattern is current, so it can be
    // followed without a null check.
    m_pPattern = &m_emptyPattern;
}

SndPlayer::~SndPlayer() {
    Close();
    // A song made current without a device start is owned all the same.
    m_engine.SetSong(nullptr);
    // Close returns at once if no device was started, so the song and the event are deleted here
    // too. When Close did run, both pointers are already null and the deletes do nothing.
    delete m_pSong;
    m_pSong = nullptr;
    delete m_hPositionEvent;
}

// Returns 0 on success, 1 for an unknown mode or when there is no frame, and otherwise the result
// of the frame's Init. A failed start leaves the current song in place.
int32_t SndPlayer::StartDevice(void* window, OutputMode outputMode, int8_t device, FatalErrorHandler* handler,
                               int32_t* sampleRate, OutputDriver* adopted, int32_t unused) {
    (void)unused;
    m_hWnd = window;
    m_pFatalHandler = handler;
    const OutputModeInfo* info = FindOutputMode(outputMode);
    if (!info) return 1;
    // Created before the frame starts, and kept if an earlier attempt already made it.
    if (!m_hPositionEvent) m_hPositionEvent = CreateSyncEvent();
    m_nDevice = uint8_t(device);
    const OutputModeInfo& mode = *info;
    LogPrintf("%s", mode.starting);
    // A missing or non-positive request falls back to the rate the engine already has.
    int32_t rate = sampleRate && *sampleRate > 0 ? *sampleRate : m_engine.m_nSampleRate.Load();
    int32_t result = m_pFrame ? m_pFrame->Init(mode.kind, device, window, handler, rate, adopted) : 1;
    if (result != 0) {
        LogPrintf("%s", mode.failed);
        return result;
    }
    LogPrintf("%s", mode.started);
    // Tells the caller the rate now in the engine, which need not be the one asked for. On failure
    // the caller's value is left alone.
    if (sampleRate) *sampleRate = m_engine.m_nSampleRate;
    // Installs the default song, deleting any song that was current, so a song must be set after
    // the device start and not before it. It follows Init because the tick length is worked out
    // from the engine's sample rate.
    SetSong(nullptr);
    m_bStarted = 1;
    return 0;
}

void SndPlayer::Close() {
    if (!m_bStarted) return;
    if (m_pFrame) m_pFrame->Shutdown();   // stops the ticks that signal the event
    delete m_hPositionEvent;
    m_hPositionEvent = nullptr;
    // The engine lets go of the song before it is deleted, and m_pPattern goes back to the empty
    // pattern because it may point into that song.
    m_engine.SetSong(nullptr);
    delete m_pSong;
    m_pSong = nullptr;
    m_pPattern = &m_emptyPattern;
    m_bStarted = 0;
}

// --- song ---

void SndPlayer::SetSong(Song* song) {
    // A null song means a fresh default: 125 BPM, 6 ticks a row, 10 channels and a one-entry order
    // list that holds pattern 0. After this block song is not null.
    if (!song) {
        song = new Song();
        song->SetBpm(125);
        song->SetTempo(6);
        song->SetNumChannels(10);
        uint8_t order[kOrderListSize] = {};
        song->SetPatternList(order);
        song->SetPatternPosLength(1);
        song->SetPatternPosRestart(0);
        song->AddPattern(new Pattern());
    }
    // No tick runs while the song changes hands, and every channel is cut here,
    // not by a posted event that a tick may never drain: voices hold only their
    // own sample blocks and envelope copies once the old song is gone.
    AudioHold hold(*this);
    // The first argument keeps m_bPlaying as it was, so playback goes on with the new song; the
    // second cuts the channels at once.
    Stop(1, 1);
    // Emptied before the old song goes. The new song's own effects fill the slots further down,
    // and slots it has no effect for stay empty.
    for (int i = 0; i < kEffectSlots; ++i) m_engine.SetEffect(i, nullptr);
    // The player owns its song, so the old one is deleted, unless the caller passes the current
    // song again to have it set up anew.
    if (m_pSong != song) delete m_pSong;
    m_pSong = song;
    m_engine.SetSong(song);
    song->m_pEffectSlots = m_engine.m_pEffectSlots;

    if (song->GetTempo() > uint32_t(kPlayerMaxTempo)) song->SetTempo(kPlayerMaxTempo);
    m_fBpm = ClampBpm(float(song->GetBpm()));
    // The clamped value goes back into the song so that the song, m_fBpm and the effects told
    // below agree on one tempo.
    song->SetBpm(uint32_t(float(m_fBpm)));
    // Must come after m_fBpm is set, since the tick length is derived from it.
    RecomputeTiming();
    m_engine.NotifyEffectsTiming(int32_t(song->GetBpm()), int32_t(song->GetTempo()));

    m_nPatternListPos = 0;
    m_nCurrentPattern = song->GetPatternPosIndex(0);
    m_nRow = 0;
    // A sequencer that keeps running starts the new song at its row 0.
    m_nRowInc = 0;
    m_nPatternDelay = 0;
    // Looked up anew because the old pointer led into the previous song.
    m_pPattern = PatternOrEmpty(m_nCurrentPattern);
    m_fMasterVolume = song->GetMasterVolume();

    for (int i = 0; i < kEffectSlots; ++i) {
        // Taking the effect moves it out of the song and into the engine slot.
        MultiFx* fx = song->TakeLoadedEffect(i);
        if (fx) m_engine.SetEffect(i, fx);
    }
    for (int i = 0; i < kSongInstruments; ++i) {
        Instrument* inst = song->GetInstrument(i);
        if (inst && inst->HasSynth()) inst->GetSynth()->Init(0, 0, 0, m_engine.m_nSampleRate);
    }
}

std::vector<SongImporterMaker> SndPlayer::DefaultSongImporters() {
    // The fixed order: the native song file first, then XM, then MOD.
    return {MakeSong<SongReader>, MakeSong<XmImporter>, MakeSong<ModImporter>};
}

// LoadSample asks these in order and stops at the first whose probe accepts the file, so the order
// decides who gets a file that several would take.
std::vector<SampleImporterMaker> SndPlayer::DefaultSampleImporters() {
    return {MakeSample<WavImporter>, MakeSample<IffImporter>, MakeSample<RawSampleImporter>};
}

std::vector<InstrumentImporterMaker> SndPlayer::DefaultInstrumentImporters() {
    return {MakeInstrumentImporter<XiImporter>, MakeInstrumentImporter<Sf2Importer>,
            MakeInstrumentImporter<AkpImporter>};
}

// The first importer whose probe accepts the stream decides the result: if its Load fails, nullptr
// is returned and no later importer is tried. The caller owns the returned song, which does not
// become current until it is passed to SetSong.
Song* SndPlayer::LoadSong(FileStream* stream, bool* unknownChunks, LoadContext* context) {
    if (unknownChunks) *unknownChunks = false;
    if (!stream) return nullptr;
    for (SongImporterMaker make : m_songImporters) {
        SongImporter* importer = make ? make() : nullptr;
        if (!importer) continue;
        bool accepted = importer->Probe(stream);
        // The probe has read from the stream, so it is rewound both for Load and for the next
        // importer's probe.
        FileSeek(stream, 0, SEEK_SET);
        LogPrintf("song importer probe: %i\n", accepted ? 1 : 0);
        if (!accepted) {
            delete importer;
            continue;
        }
        Song* song = importer->Load(stream, context);
        // Asked before the importer is deleted, and also when Load gave no song.
        if (unknownChunks) *unknownChunks = importer->HasUnknownChunks();
        delete importer;
        if (song) song->Validate();
        return song;
    }
    return nullptr;
}

// Returns a sample owned by the caller, or nullptr when the path is null, no importer accepts the
// file, or the accepting one yields no usable data. With convertRate off, the source rate is not
// turned into a note offset.
Sample* SndPlayer::LoadSample(const char* path, bool convertRate, LoadContext* context) {
    if (!path) return nullptr;
    for (SampleImporterMaker make : m_sampleImporters) {
        SampleImporter* importer = make ? make() : nullptr;
        if (!importer) continue;
        if (!importer->Probe(path)) {
            delete importer;
            continue;
        }
        Sample* sample = importer->Load(path);
        // An empty file or data chunk would replace a sample with nothing.
        if (sample && sample->GetLength() / uint32_t(sample->GetChannels() == 2 ? 2 : 1) == 0) {
            // The length counts the values of both channels, so a stereo sample with a single
            // value has 1 / 2 = 0 frames and is dropped as well.
            delete sample;
            sample = nullptr;
            if (context) context->AddMessage("the file holds no sample frames");
        }
        if (sample) {
            uint32_t rate = importer->GetSourceRate();
            if (rate != 0 && convertRate) {
                // Turns the rate into a pitch with 768 units an octave and 64 a semitone. A rate
                // of 8363 gives 3072, which is 48 whole semitones, so relative note 0 and fine
                // tune 0. A rate of 44100 gives about 4914.2: 76 whole semitones make relative
                // note 28, and the remaining 50.2 units, doubled and truncated, make fine tune
                // 100.
                float v = 7680.0f - (4608.0f - std::log2(float(rate) * 0.00011957432f) * 768.0f);
                float whole = std::trunc(v / 64.0f);
                sample->SetRelativeNote(int8_t(int32_t(whole) - 48));
                sample->SetFineTune(int8_t(int32_t((v - 64.0f * whole) * 2.0f)));
            }
            uint32_t channels = uint32_t(sample->GetChannels() == 2 ? 2 : 1);
            // Importers give loop points in frames while the sample counts values, so frame 100 of
            // a stereo file becomes 200.
            sample->SetLoopStart(importer->GetLoopStart() * channels);
            sample->SetLoopEnd(importer->GetLoopEnd() * channels);
            sample->FinishData();
        }
        delete importer;
        return sample;
    }
    return nullptr;
}

Instrument* SndPlayer::LoadInstrument(const char* path, LoadContext* context) {
    if (!path) return nullptr;
    // The native reader has the first say, and the importers are asked only when it returns
    // nothing.
    Instrument* inst = m_instrumentFileReader ? m_instrumentFileReader(path) : nullptr;
    if (!inst) {
        for (InstrumentImporterMaker make : m_instrumentImporters) {
            InstrumentImporter* importer = make ? make() : nullptr;
            if (!importer) continue;
            if (!importer->Probe(path)) {
                delete importer;
                continue;
            }
            importer->SetLoadContext(context);
            inst = importer->Load(path);
            delete importer;
            // As with songs, the accepting importer ends the search even if its Load returned
            // nothing.
            break;
        }
    }
    if (inst) inst->Validate();
    return inst;
}

// --- tempo and rate ---

void SndPlayer::RecomputeTiming() {
    // There are bpm * 0.4 ticks a second: 125 BPM gives 50, so at 44100 Hz a tick lasts 882
    // samples. m_fTickTime is relative to that speed: 1.0 at 125 BPM, 0.5 at 250. The song's
    // tempo, in ticks a row, plays no part. Call this after each change of m_fBpm or the sample
    // rate.
    float bpm = m_fBpm;
    m_fSamplesPerTick = float(m_engine.m_nSampleRate) / (bpm * 2.0f * 0.2f);
    m_fTickTime = 50.0f / (bpm * 0.4f);
}

// The song and the effects get whole numbers while the timing keeps the fraction: 125.5 is stored
// in the song as 125, but ticks run at 125.5.
void SndPlayer::SetBpmFloat(float bpm) {
    bpm = ClampBpm(bpm);
    m_fBpm = bpm;
    if (m_pSong) m_pSong->SetBpm(uint32_t(bpm));
    RecomputeTiming();
    m_engine.NotifyEffectsTiming(int32_t(bpm), m_pSong ? int32_t(m_pSong->GetTempo()) : 0);
}

// Sets ticks a row, limited only from above. A tempo of 0 gets through, and TickForSeek then steps
// neither effects nor rows.
void SndPlayer::SetTempo(uint8_t ticks) {
    if (ticks > kPlayerMaxTempo) ticks = kPlayerMaxTempo;
    if (m_pSong) m_pSong->SetTempo(ticks);
    RecomputeTiming();
    m_engine.NotifyEffectsTiming(int32_t(float(m_fBpm)), ticks);
}

void SndPlayer::SetSampleRate(int32_t rate) {
    if (rate <= 0) return;
    // The engine takes the rate first, because RecomputeTiming reads it back from there.
    m_engine.SetSampleRate(rate);
    RecomputeTiming();
    m_engine.NotifyEffectsTiming(int32_t(float(m_fBpm)), m_pSong ? int32_t(m_pSong->GetTempo()) : 0);
    for (int i = 0; i < kEffectSlots; ++i) {
        MultiFx* fx = m_engine.GetEffect(i);
        if (!fx || !fx->m_bEnabled) continue;
        // Effects that are on are switched off and on again under the new rate; those that are off
        // stay off.
        fx->SetEnabled(false);
        fx->SetEnabled(true);
    }
}

// --- transport ---

void SndPlayer::PostOrRun(const EngineEvent& event) {
    // With a frame the event is queued for it to run. Without one nothing would drain a queue, so
    // the event runs here, before the call returns.
    if (m_pFrame)
        m_pFrame->PostEvent(event);
    else
        RunEvent(event);
}

void SndPlayer::RunEvent(const EngineEvent& event) {
    switch (event.kind) {
    case kEngineEventChannelOff:
        // Goes straight to StopChannel. ReleaseTrack would post the same event again while the
        // timer runs, and the channel would not be cut.
        StopChannel(m_engine.GetTrackChannel(int(event.track)));
        break;
    case kEngineEventPlay:
        Play(event.playFlags);
        break;
    case kEngineEventStop:
        Stop(event.keepSequencer, event.cutAll);
        break;
    default:
        break;
    }
}

void SndPlayer::PostPlay(uint8_t flags) {
    EngineEvent e;
    e.kind = kEngineEventPlay;
    e.playFlags = flags;
    PostOrRun(e);
}

void SndPlayer::PostStop(uint8_t keepSequencer, uint32_t cutAll) {
    EngineEvent e;
    e.kind = kEngineEventStop;
    e.keepSequencer = keepSequencer;
    e.cutAll = cutAll;
    PostOrRun(e);
}

// ResetTracks comes first because it restarts the tick count and zeroes the row step, so the
// starting row itself is played and not the one after it. With kPlayKeepPosition the current
// pattern and row stay as they are; otherwise the pattern is read from the order list and starts
// at row 0.
void SndPlayer::Play(uint8_t flags) {
    if (!m_pSong) return;
    ResetTracks();
    // When set, AdvanceRow goes back to row 0 of the same pattern at its end instead of moving
    // along the order list.
    m_bPatternMode = flags & kPlayPatternOnly;
    if (!(flags & kPlayKeepPosition)) {
        m_nCurrentPattern = m_pSong->GetPatternPosIndex(m_nPatternListPos);
        m_nRow = 0;
    }
    m_nPlayStartTime = plat::TimeGetTime();
    m_bPlaying = 1;
    // This tick takes m_nTick from 0xFF to 0. At a tempo of 6 that is still effect work, and the
    // first row is read six ticks later, when the count reaches 6.
    Tick();
    // Reset after the tick above, so that tick is not counted.
    m_nTickCount = 0;
}

// keepSequencer only decides whether m_bPlaying survives. With cutAll the channels are silenced at
// once, virtual ones included, and their envelopes are stopped. Without it only the player's
// tracks are let go, so notes can ring out through their envelopes.
void SndPlayer::Stop(uint8_t keepSequencer, uint32_t cutAll) {
    if (!keepSequencer) m_bPlaying = 0;
    if (cutAll) {
        m_engine.ResetAllChannels();
        for (int i = 0; i < m_engine.GetTrackChannelCount(); ++i) ClearEnvelopeStates(m_engine.GetTrackChannel(i));
        for (int i = 0; i < m_engine.GetVirtualChannelCount(); ++i)
            ClearEnvelopeStates(m_engine.GetVirtualChannel(i));
        return;
    }
    uint32_t now = plat::TimeGetTime();
    for (int t = 0; t < kPlayerTracks; ++t) {
        m_engine.ChannelMidiNoteOff(t, now);
        MixChannel* ch = m_engine.GetTrackChannel(t);
        // A sounding channel with a volume envelope is only marked as released:
        // TickChannelEnvelopes then lowers its fade each tick and stops it at 0. Other tracks have
        // no such fade-out to wait for and are cut.
        if (ch && ch->m_volumeEnv.active && ch->m_bSounding)
            ch->m_bKeyReleased = 1;
        else
            ReleaseTrack(t);
    }
}

void SndPlayer::StopAndResetPlugins() {
    PostStop(0, 1);
    AudioTimer* timer = m_engine.GetTimer();
    // Remembered so that audio which was already stopped is not started at the end.
    bool wasRunning = m_pFrame && timer && timer->IsRunning();
    if (wasRunning) SetAudioRunning(false);
    if (m_pSong) {
        for (int i = 0; i < kSongSynths; ++i) {
            if (Synth* synth = m_pSong->GetSynth(i)) {
                synth->SetActive(false);
                synth->SetActive(true);
            }
        }
    }
    for (int i = 0; i < 8; ++i) {
        if (MultiFx* fx = m_engine.GetEffect(i)) fx->Suspend();
    }
    if (wasRunning) SetAudioRunning(true);
}

// The recorded rows are dropped whether it is switched on or off, so rows from an earlier render
// do not count as revisits in the next.
void SndPlayer::SetStopAtRevisit(bool on) {
    m_bStopAtRevisit = on ? 1 : 0;
    m_bRevisited = 0;
    m_seenRows.Clear();
}

void SndPlayer::SetStopAtSongEnd(uint8_t on) {
    m_bStopAtSongEnd = on ? 1 : 0;
    // While m_bSongEnded is set TickForSeek steps nothing, so switching the option off also lets
    // the sequencer move again.
    if (!on) m_bSongEnded = 0;
}

// Waits until no tick is in progress before returning, so after a stop the caller can change what
// the tick reads.
void SndPlayer::SetAudioRunning(bool on) {
    if (!m_pFrame) return;
    m_pFrame->SetRunning(on);
    while (m_pFrame->IsTickBusy()) plat::SleepMs(1);
}

bool SndPlayer::IsAudioRunning() const {
    AudioTimer* timer = m_engine.GetTimer();
    return m_pFrame && timer && timer->IsRunning();
}

// Stops the audio for the lifetime of the object. Holds can nest: an inner one finds the audio
// already stopped, does nothing, and leaves the restart to the outer one.
SndPlayer::AudioHold::AudioHold(SndPlayer& player) : m_player(player), m_bWasRunning(player.IsAudioRunning()) {
    if (m_bWasRunning) m_player.SetAudioRunning(false);
}

SndPlayer::AudioHold::~AudioHold() {
    if (m_bWasRunning) m_player.SetAudioRunning(true);
}

// --- track reset and release ---

void SndPlayer::ResetTracks() {
    for (int t = 0; t < kPlayerTracks; ++t) {
        m_aLoopCount[t] = -1;
        m_aLoopStart[t] = 0;
        m_aOffsetMem[t] = 0;
        m_aPortaUpMem[t] = m_aPortaDownMem[t] = 0;
        m_aTonePortaSpeed[t] = 0;
        m_aVolSlideMem[t] = 0;
        m_aVibratoMem[t] = m_aTremoloMem[t] = 0;
        m_aTonePortaTarget[t] = -1;
        m_aTickEffect[t] = 0;
        m_aVolColumn[t] = 0;
        m_aVibratoPos[t] = m_aVibratoNeg[t] = 0;
        m_aTremoloPos[t] = m_aTremoloNeg[t] = 0;
        m_aVibratoBase[t] = 0.0f;
        m_aTremoloBase[t] = 0;
    }
    m_bLoopJump = m_bPosJump = m_bBreak = 0;
    m_nLoopRow = m_nJumpPos = 0;
    m_nBreakRow = 0;
    m_nPatternDelay = 0;
    // A step of 0 makes the next AdvanceRow stay on the current row, after which AdvanceRow sets
    // the step back to 1.
    m_nRowInc = 0;
    for (int t = 0; t < kPlayerTracks; ++t) ReleaseTrack(t);
    // The tick counter is raised before it is used, so 0xFF wraps to 0 on the next tick.
    m_nTick = 0xFF;
}

// While the timer runs, the cut is posted to the frame instead of touching a channel that a tick
// may be using. Otherwise the channel is cut directly.
void SndPlayer::ReleaseTrack(int track) {
    if (track < 0 || track >= kPlayerTracks) return;
    AudioTimer* timer = m_engine.GetTimer();
    if (m_pFrame && timer && timer->IsRunning()) {
        EngineEvent e;
        e.kind = kEngineEventChannelOff;
        e.track = uint32_t(track);
        m_pFrame->PostEvent(e);
        return;
    }
    StopChannel(m_engine.GetTrackChannel(track));
}

void SndPlayer::ClearEnvelopeStates(MixChannel* channel) {
    if (channel) channel->StopEnvelopes();
}

// Stops the envelopes along with the sound, so that no envelope stays active on a channel that has
// been cut.
void SndPlayer::StopChannel(MixChannel* channel) {
    if (!channel) return;
    ClearEnvelopeStates(channel);
    m_engine.CutChannel(channel);
}

// --- positions ---

Pattern* SndPlayer::PatternOrEmpty(int32_t index) {
    // The result is not null even without a song or for a missing pattern, so callers use it
    // unchecked. It is borrowed and must not be deleted.
    Pattern* p = m_pSong ? m_pSong->GetPattern(index) : nullptr;
    return p ? p : &m_emptyPattern;
}

Pattern* SndPlayer::GetCurrentPattern() { return PatternOrEmpty(m_nCurrentPattern); }

void SndPlayer::GetCurrentPlayPos(Pattern** pattern, int32_t* row, int32_t* patternIndex, int32_t* listPos) {
    Pattern* p = GetCurrentPattern();
    int32_t r = m_nRow;
    if (r >= p->GetNumRows()) r = p->GetNumRows();
    if (pattern) *pattern = p;
    if (row) *row = r;
    if (patternIndex) *patternIndex = m_nCurrentPattern;
    if (listPos) *listPos = m_nPatternListPos;
}

void SndPlayer::SetPlayPosRow(int32_t row) {
    // There is no upper limit here; AdvanceRow wraps a row past the pattern's end. The zero step
    // makes the next advance play this very row: after setting 16 it plays 16, then 17.
    m_nRow = row < 0 ? 0 : row;
    m_nRowInc = 0;
}

void SndPlayer::ReloadCurrentPattern() {
    if (m_pSong) m_nCurrentPattern = m_pSong->GetPatternPosIndex(m_nPatternListPos);
}

// Checks against the size of the order list, not the song's length, and leaves the row alone.
// Positions outside the list are ignored.
void SndPlayer::SetPatternListPos(int32_t pos) {
    if (pos < 0 || pos >= kOrderListSize) return;
    m_nPatternListPos = pos;
    ReloadCurrentPattern();
}

void SndPlayer::JumpToPatternListPos(int32_t pos) {
    // Stricter than SetPatternListPos: in a song of length 4 only positions 0 to 3 are taken. A
    // refused jump still zeroes the step, so the current row is played again.
    if (m_pSong && pos >= 0 && uint32_t(pos) + 1 <= m_pSong->GetPatternPosLength()) SetPatternListPos(pos);
    m_nRowInc = 0;
}

void SndPlayer::NextPatternListPos() {
    if (!m_pSong) return;
    int32_t last = int32_t(m_pSong->GetPatternPosLength()) - 1;
    int32_t pos = m_nPatternListPos + 1;
    // Stays on the last position instead of wrapping. With a length of 0, last is -1 and position
    // 0 is used.
    if (pos > last) pos = last < 0 ? 0 : last;
    SetPatternListPos(pos);
    m_nRowInc = 0;
}

void SndPlayer::PrevPatternListPos() {
    int32_t pos = m_nPatternListPos - 1;
    SetPatternListPos(pos < 0 ? 0 : pos);
    m_nRowInc = 0;
}

// Steps through pattern numbers without moving the order position, so a later ReloadCurrentPattern
// goes back to the pattern in the list. Returns the last row's index. Going from row 100 to a
// pattern of 64 rows puts the cursor on row 63 and returns 63.
int32_t SndPlayer::NextPattern() {
    int32_t p = m_nCurrentPattern + 1;
    m_nCurrentPattern = p > kSongPatterns - 1 ? kSongPatterns - 1 : p;
    int32_t last = GetCurrentPattern()->GetNumRows() - 1;
    if (m_nRow > last) m_nRow = last;
    m_nRowInc = 0;
    return last;
}

int32_t SndPlayer::PrevPattern() {
    int32_t p = m_nCurrentPattern - 1;
    m_nCurrentPattern = p < 0 ? 0 : p;
    int32_t last = GetCurrentPattern()->GetNumRows() - 1;
    if (m_nRow > last) m_nRow = last;
    m_nRowInc = 0;
    return last;
}

uint32_t SndPlayer::GetPatternPosLength() const { return m_pSong ? m_pSong->GetPatternPosLength() : 0; }

void SndPlayer::SetPatternPosLength(uint32_t length) {
    if (!m_pSong) return;
    // Keeps at least one position and no more than the order list can hold.
    if (length < 1) length = 1;
    if (length > uint32_t(kOrderListSize)) length = kOrderListSize;
    m_pSong->SetPatternPosLength(length);
    ReloadCurrentPattern();
}

int32_t SndPlayer::GetPatternPosIndex(int32_t pos) const { return m_pSong ? m_pSong->GetPatternPosIndex(pos) : 0; }

void SndPlayer::SetPatternPosIndex(int32_t pos, uint8_t pattern) {
    if (!m_pSong || pos < 0 || pos >= kOrderListSize) return;
    m_pSong->SetPatternPosIndex(uint16_t(pos), pattern);
    // The entry just changed may be the one being played.
    ReloadCurrentPattern();
}

uint32_t SndPlayer::GetPatternPosRestart() const { return m_pSong ? m_pSong->GetPatternPosRestart() : 0; }

void SndPlayer::SetPatternPosRestart(uint32_t restart) {
    // Not checked against the length here: NextListPosWrap starts again from 0 when the restart
    // lies at or past the end.
    if (m_pSong) m_pSong->SetPatternPosRestart(restart);
}

// --- mutes, queries, volumes ---

bool SndPlayer::IsTrackSounding(int track) const { return m_engine.IsChannelSounding(track) != 0; }
bool SndPlayer::IsTrackMuted(int track) const { return m_engine.IsChannelMuted(track) != 0; }
void SndPlayer::SetTrackMuted(int track, bool muted) { m_engine.SetChannelMuted(track, muted ? 1 : 0); }

// The mute sits on the channels, so both the track and the virtual channels that hold this
// instrument now are marked. A channel that takes the instrument later is not touched by this
// call.
void SndPlayer::SetInstrumentMuted(int instrument, bool muted) {
    for (int i = 0; i < m_engine.GetTrackChannelCount(); ++i) {
        MixChannel* ch = m_engine.GetTrackChannel(i);
        if (ch->m_nInstrument == instrument) ch->m_bInstrumentMuted = muted ? 1 : 0;
    }
    for (int i = 0; i < m_engine.GetVirtualChannelCount(); ++i) {
        MixChannel* ch = m_engine.GetVirtualChannel(i);
        if (ch->m_nInstrument == instrument) ch->m_bInstrumentMuted = muted ? 1 : 0;
    }
}

void SndPlayer::ClearInstrumentMutes() {
    for (int i = 0; i < m_engine.GetTrackChannelCount(); ++i) m_engine.GetTrackChannel(i)->m_bInstrumentMuted = 0;
    for (int i = 0; i < m_engine.GetVirtualChannelCount(); ++i)
        m_engine.GetVirtualChannel(i)->m_bInstrumentMuted = 0;
}

int32_t SndPlayer::GetTrackNote(int track) const { return m_engine.GetChannelKey(track); }
int32_t SndPlayer::GetTrackInstrument(int track) const { return m_engine.GetChannelLastInstrument(track); }
bool SndPlayer::GetTrackNoteFlag(int track) const { return m_engine.IsChannelNoteActive(track) != 0; }

void SndPlayer::SetMasterVolume(float v) {
    m_fMasterVolume = v;
    // Also stored in the song, since SetSong takes the master volume from there.
    if (m_pSong) m_pSong->SetMasterVolume(v);
}

void SndPlayer::ApplyChannelVolume(MixChannel* ch) {
    // Note volume 128, envelope 64 and fade 65536 multiply to 2^29, and dividing by 2^22 gives
    // 128; half that fade gives 64. The product is taken in 64 bits because with those two volumes
    // a fade of 2^18 would already overflow 32.
    int64_t v = int64_t(ch->m_nNoteVolume) * int64_t(ch->m_nEnvelopeVolume) * int64_t(ch->m_nFade);
    v /= int64_t(1) << 22;   // truncates toward zero
    // Clamped before the cast, as -1 would become 255 in a uint8_t.
    if (v < 0) v = 0;
    if (v > 128) v = 128;
    m_engine.SetMixChannelVolume(ch, uint8_t(v));
}

void SndPlayer::SetNoteVolume(int track, int32_t volume) {
    MixChannel* ch = m_engine.GetTrackChannel(track);
    if (!ch) return;
    // The clamp here lets VolumeDown and VolumeUp pass raw sums: 20 - 30 ends as 0, and 120 + 20
    // as 128.
    ch->m_nNoteVolume = volume < 0 ? 0 : (volume > 128 ? 128 : volume);
    ApplyChannelVolume(ch);
}

void SndPlayer::SetEnvelopeVolume(int track, int32_t factor) {
    SetChannelEnvelopeVolume(m_engine.GetTrackChannel(track), factor);
}

void SndPlayer::VolumeDown(int track, int32_t d) {
    if (MixChannel* ch = m_engine.GetTrackChannel(track)) SetNoteVolume(track, ch->m_nNoteVolume - d);
}

void SndPlayer::VolumeUp(int track, int32_t d) {
    if (MixChannel* ch = m_engine.GetTrackChannel(track)) SetNoteVolume(track, ch->m_nNoteVolume + d);
}

void SndPlayer::SetChannelEnvelopeVolume(MixChannel* channel, int32_t factor) {
    if (!channel) return;
    // Stored apart from the note volume and the fade, so an envelope step does not lose the volume
    // the pattern has set.
    channel->m_nEnvelopeVolume = factor < 0 ? 0 : (factor > kEnvelopeMaxY ? kEnvelopeMaxY : factor);
    ApplyChannelVolume(channel);
}

void SndPlayer::SetChannelFade(MixChannel* channel) {
    // Changes no fade itself: it applies the m_nFade already in the channel. TickChannelEnvelopes
    // lowers the fade after this call, so the drop is heard from the next tick.
    if (channel) ApplyChannelVolume(channel);
}

// --- notification ---

void SndPlayer::UpdateNotifier() {
    m_notifier.Lock();
    bool raised = m_notifier.Update(m_pSong ? m_pSong->GetBpm() : 0, m_nCurrentPattern, m_nRow);
    m_notifier.Unlock();
    // Signalled after the lock is released, so a thread woken by it can call Take without waiting
    // for this one.
    if (raised && m_hPositionEvent) m_hPositionEvent->Signal();
}

// --- small helpers ---

int SndPlayer::ChannelCount() const {
    // The result lies between 0 and kPlayerTracks, so loops up to it stay inside the per-track
    // arrays.
    if (!m_pSong) return 0;
    int n = m_pSong->GetNumChannels();
    if (n < 0) return 0;
    return n > kPlayerTracks ? kPlayerTracks : n;
}

Instrument* SndPlayer::SongInstrument(int slot) const { return m_pSong ? m_pSong->GetInstrument(slot) : nullptr; }

uint16_t SndPlayer::GetTickEffect(int track) const {
    return (track >= 0 && track < kPlayerTracks) ? m_aTickEffect[track] : 0;
}

uint32_t SndPlayer::GetVolumeSlideMemory(int track) const {
    return (track >= 0 && track < kPlayerTracks) ? m_aVolSlideMem[track] : 0;
}

int32_t SndPlayer::GetLoopCount(int track) const {
    // A track out of range reports -1, the value of a track with no loop, because 0 would mean
    // something else.
    return (track >= 0 && track < kPlayerTracks) ? m_aLoopCount[track] : -1;
}
