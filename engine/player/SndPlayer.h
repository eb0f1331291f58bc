#pragma once
// The single player and sequencer: the current song, the play position and
// tempo, the per-track effect state, the queue of notes played from the
// keyboard, and the sequencer tick that the engine's render runs at every
// tick boundary. Embeds the mixing engine.
//
// Threads: the main thread loads songs, edits, changes positions and tempo
// and posts play and stop; the render thread runs Play, Stop, the tick and
// the notifier update. Values the main thread changes while the audio runs
// are atomics; song replacement and destructive edits happen with the audio
// stopped (SetAudioRunning).
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/mixer/SndEngine.h"
#include "engine/model/Pattern.h"
#include "engine/mixer/EngineFrame.h"
#include "engine/import/Importers.h"
#include "engine/player/RowVisits.h"
#include "platform/sync/Sync.h"

class FileStream;
class SyncEvent;
class SyncLock;

constexpr int kPlayerTracks = 64;
constexpr int kNoteQueueSize = 32;
// PlayNote's answer when the queue is full (or the track is not a track).
constexpr int kNoteDropped = -1;
constexpr uint8_t kQueueSampleVolume = 255;   // play at the sample's own volume
constexpr int32_t kPlayerMinTempo = 0;        // 0 halts the rows
constexpr int32_t kPlayerMaxTempo = 31;

// The player's numbering of the sound outputs, as StartDevice takes it.
enum class OutputMode : int32_t {
    DirectSoundPrimary = 0,
    DirectSoundSecondary = 1,
    NoSound = 2,
    WaveOut = 3,
    DiskWriter = 4,
    Asio = 5,
};
constexpr int32_t kOutputModes = 6;
// The engine's driver kind for an output mode, none for a value that names no mode.
std::optional<DriverKind> DriverKindForOutputMode(OutputMode mode);

// A parameter read as two decimal digits when both nibbles are 0..9, else the byte.
uint8_t DecimalParam(uint8_t param);

// One pending keyboard note.
struct NoteRequest {
    uint32_t instrument = 0;   // 0-based slot
    uint32_t note = 0;
    uint32_t track = 0;
    uint8_t volume = kQueueSampleVolume;
};

// Double-buffered "SongPos" / "SongBPM" change flags, filled by the engine tick.
class PlayerNotifier {
public:
    PlayerNotifier();
    ~PlayerNotifier();
    PlayerNotifier(const PlayerNotifier&) = delete;
    PlayerNotifier& operator=(const PlayerNotifier&) = delete;

    void Lock();
    void Unlock();
    // Under the lock: marks what changed in the buffer the render thread fills;
    // true when a flag went from clear to set.
    bool Update(uint32_t bpm, int32_t pattern, int32_t row);
    // Reader side: switches buffers and returns what the other one collected.
    void Take(bool* positionChanged, bool* bpmChanged);

private:
    uint8_t m_flags[2][2] = {};
    uint32_t m_nCurrent = 0;
    SyncLock* m_pLock = nullptr;
    uint32_t m_nLastBpm = 125;
    int32_t m_nLastPattern = 0;
    int32_t m_nLastRow = 0;
};

class SndPlayer;
// The process-wide player, null while none exists (the tracker's start-up or a
// script makes it).
extern SndPlayer* m_pSndPlayer;

using SongImporterMaker = SongImporter* (*)();
using SampleImporterMaker = SampleImporter* (*)();
using InstrumentImporterMaker = InstrumentImporter* (*)();
// The native instrument file reader: the instrument, or null.
using InstrumentFileReader = Instrument* (*)(const char* path);

class SndPlayer {
public:
    SndPlayer();
    ~SndPlayer();
    SndPlayer(const SndPlayer&) = delete;
    SndPlayer& operator=(const SndPlayer&) = delete;

    // --- device ---
    // The engine frame the device runs on (not owned). Without one, StartDevice
    // fails, and play, stop and channel-off requests run at once on the caller's
    // thread (nothing renders then).
    void SetFrame(EngineFrame* frame) { m_pFrame = frame; }
    EngineFrame* GetFrame() const { return m_pFrame; }
    // 0 on success (a default song is then current); 1 for a value that names no mode or
    // without a frame; otherwise the engine's failure code. *sampleRate is the
    // rate asked for and, after a start, the rate the device runs at.
    int32_t StartDevice(void* window, OutputMode outputMode, int8_t device, FatalErrorHandler* handler,
                        int32_t* sampleRate, OutputDriver* adopted, int32_t unused);
    void Close();
    bool IsStarted() const { return m_bStarted != 0; }
    SndEngine& GetEngine() { return m_engine; }
    const SndEngine& GetEngine() const { return m_engine; }

    // --- song, samples, instruments ---
    Song* GetSong() const { return m_pSong; }
    // Makes song (owned from now on; null: a default song) current. Every voice is
    // cut before the old song is freed, with the render thread held out meanwhile.
    void SetSong(Song* song);
    // Tries the song importers in their order; the stream is rewound after every
    // probe. Null when none accepts or the load fails; the current song is kept.
    Song* LoadSong(FileStream* stream, bool* unknownChunks, LoadContext* context);
    // Tries the sample importers in their order. Null when none accepts, the
    // load fails, or the file gives no whole frame; why goes into context.
    Sample* LoadSample(const char* path, bool convertRate, LoadContext* context = nullptr);
    // The native instrument file first, then XI, SoundFont 2 and AKP; what the
    // user must learn about the load goes into context (null: nowhere).
    Instrument* LoadInstrument(const char* path, LoadContext* context = nullptr);
    // The importer lists (the fixed orders by default; tests replace them).
    void SetSongImporters(std::vector<SongImporterMaker> makers) { m_songImporters = std::move(makers); }
    void SetSampleImporters(std::vector<SampleImporterMaker> makers) { m_sampleImporters = std::move(makers); }
    void SetInstrumentImporters(InstrumentFileReader native, std::vector<InstrumentImporterMaker> makers) {
        m_instrumentFileReader = native;
        m_instrumentImporters = std::move(makers);
    }
    static std::vector<SongImporterMaker> DefaultSongImporters();
    static std::vector<SampleImporterMaker> DefaultSampleImporters();
    static std::vector<InstrumentImporterMaker> DefaultInstrumentImporters();

    // --- tempo and rate ---
    // BPM is held within 32..255, the tempo within 0..31.
    void SetBpmFloat(float bpm);
    void SetBpm(uint16_t bpm) { SetBpmFloat(float(bpm)); }
    float GetBpm() const { return m_fBpm; }
    void SetTempo(uint8_t ticks);
    void SetSampleRate(int32_t rate);
    float GetSamplesPerTick() const { return m_fSamplesPerTick; }
    float GetTickTime() const { return m_fTickTime; }

    // --- transport ---
    void PostPlay(uint8_t flags);
    void PostStop(uint8_t keepSequencer, uint32_t cutAll);
    // Render thread (the frame's event handling).
    void Play(uint8_t flags);
    void Stop(uint8_t keepSequencer, uint32_t cutAll);
    void StopAndResetPlugins();
    void SetStopAtSongEnd(uint8_t on);
    // For the offline render: a row about to start that was played before in the
    // same state (order position, row and every track's pattern-loop counter and
    // start) means the song loops without end; that row then ends the song
    // (Tick reports the end) instead of playing. Switching it on forgets the rows seen.
    void SetStopAtRevisit(bool on);
    bool IsRevisited() const { return m_bRevisited != 0; }
    bool IsSongEnded() const { return m_bSongEnded != 0; }
    bool IsPlaying() const { return m_bPlaying != 0; }
    bool IsPatternMode() const { return m_bPatternMode != 0; }
    uint32_t GetPlayStartTime() const { return m_nPlayStartTime; }
    // Starts or stops the audio timer, then waits until no tick is in progress.
    void SetAudioRunning(bool on);
    // Whether the audio timer runs, that is, whether ticks may render at any moment.
    bool IsAudioRunning() const;

    // Keeps the render thread out for its lifetime: stops the audio timer when it
    // runs (waiting for a tick in progress) and restarts it at the end. Without a
    // running timer no tick renders meanwhile, so the holder may run the render
    // thread's operations (Stop, the channel cuts) itself.
    class AudioHold {
    public:
        explicit AudioHold(SndPlayer& player);
        ~AudioHold();
        AudioHold(const AudioHold&) = delete;
        AudioHold& operator=(const AudioHold&) = delete;

    private:
        SndPlayer& m_player;
        bool m_bWasRunning;
    };

    // --- track reset and release ---
    void ResetTracks();
    void ReleaseTrack(int track);
    void ClearEnvelopeStates(MixChannel* channel);
    void StopChannel(MixChannel* channel);

    // --- positions and the order list ---
    Pattern* GetCurrentPattern();
    int32_t GetPlayPosRow() const { return m_nRow; }
    int32_t GetCurrentPatternIndex() const { return m_nCurrentPattern; }
    int32_t GetPatternListPos() const { return m_nPatternListPos; }
    void GetCurrentPlayPos(Pattern** pattern, int32_t* row, int32_t* patternIndex, int32_t* listPos);
    void SetPlayPosRow(int32_t row);
    void SetPatternListPos(int32_t pos);
    void JumpToPatternListPos(int32_t pos);
    void NextPatternListPos();
    void PrevPatternListPos();
    int32_t NextPattern();
    int32_t PrevPattern();
    uint32_t GetPatternPosLength() const;
    void SetPatternPosLength(uint32_t length);
    int32_t GetPatternPosIndex(int32_t pos) const;
    void SetPatternPosIndex(int32_t pos, uint8_t pattern);
    uint32_t GetPatternPosRestart() const;
    void SetPatternPosRestart(uint32_t restart);
    uint32_t GetTickCount() const { return m_nTickCount; }

    // --- mutes, channel queries, volumes ---
    bool IsTrackSounding(int track) const;
    bool IsTrackMuted(int track) const;
    void SetTrackMuted(int track, bool muted);
    void SetInstrumentMuted(int instrument, bool muted);
    void ClearInstrumentMutes();
    int32_t GetTrackNote(int track) const;
    int32_t GetTrackInstrument(int track) const;
    bool GetTrackNoteFlag(int track) const;
    float GetMasterVolume() const { return m_fMasterVolume; }
    void SetMasterVolume(float v);
    float GetOutputVolume() const { return m_engine.GetVolume(); }
    void SetOutputVolume(float v) { m_engine.SetVolume(v); }
    void LogSoundDevices() const { m_engine.LogSoundDevices(); }
    const char* GetDriverName() const { return m_engine.GetDriverName(); }
    const char* GetMidiOutName(int i) const { return m_engine.GetMidiOutName(i); }
    const char* GetMidiInName(int i) const { return m_engine.GetMidiInName(i); }

    // Channel volume = note volume (0..128) x envelope factor (0..64) x fade
    // (0..65536) / 2^22, truncated.
    void SetNoteVolume(int track, int32_t volume);
    void SetEnvelopeVolume(int track, int32_t factor);
    void VolumeDown(int track, int32_t d);
    void VolumeUp(int track, int32_t d);
    void SetChannelEnvelopeVolume(MixChannel* channel, int32_t factor);
    void SetChannelFade(MixChannel* channel);

    // --- notification ---
    // Engine tick, after each render: records BPM and position changes and
    // signals the position event when one is new.
    void UpdateNotifier();
    // Reader (the script host's frame step).
    void TakeNotifications(bool* positionChanged, bool* bpmChanged) { m_notifier.Take(positionChanged, bpmChanged); }
    SyncEvent* GetPositionEvent() const { return m_hPositionEvent; }

    // --- note queue and note triggering ---
    // Main thread. The track used, or kNoteDropped when 32 notes are pending.
    int PlayNote(uint8_t note, uint8_t instrument, uint8_t volume);
    int PlayNoteOnTrack(uint8_t note, uint8_t instrument, int track, uint8_t volume);
    int GetQueuedNotes() const;
    // Render thread, every tick.
    void PlayPendingNotes();
    // Whether a note (sample, synth or MIDI) was started.
    bool TriggerNote(uint32_t instrument, uint32_t note, uint32_t volume, int track, uint32_t time);
    bool PlayCellNote(int track, uint8_t note, uint8_t instrument, uint32_t time, uint32_t volume,
                      bool restartEnvelopes);
    void StartEnvelopes(const Envelope* volume, const Envelope* pan, const Envelope* cutoff,
                        const Envelope* resonance, int track, uint8_t basePan, float cutoffValue,
                        float resonanceValue);
    void NoteOff(int track, uint32_t time);
    void ReleaseEnvelope(int track);
    // Seed of the generator the random filter LFO draws from.
    void SetRandomSeed(uint32_t seed) { m_nRandom = seed; }

    // --- sequencer (render thread) ---
    bool Tick();
    bool TickForSeek(bool seek);
    void SeekTicks(int n);
    bool AdvanceRow();
    bool NextListPosWrap();
    void TickEnvelopes(float realTimeStep);
    void TickChannelEnvelopes(MixChannel* channel, float realTimeStep);
    uint8_t GetTick() const { return m_nTick; }

    // --- rows and effects (render thread) ---
    bool ProcessRow(bool seek);
    void TickEffects(uint8_t tick);
    void TickVolumeColumn();
    void TickVibrato(int track);
    void TickTremolo(int track);
    void TickVolumeSlide(int track);
    void TickTonePorta(int track);

    // Per-track effect state (read by tests and the channel-info displays).
    uint16_t GetTickEffect(int track) const;
    uint32_t GetVolumeSlideMemory(int track) const;
    int32_t GetLoopCount(int track) const;

private:
    // Queues a note on the track, or on the next one of the rotation when track < 0.
    int Enqueue(uint8_t note, uint8_t instrument, int track, uint8_t volume);
    // Runs an event now (no frame) or posts it.
    void PostOrRun(const EngineEvent& event);
    void RunEvent(const EngineEvent& event);
    // Samples per tick and tick time from the BPM in force and the engine rate.
    void RecomputeTiming();
    void ApplyChannelVolume(MixChannel* channel);
    float NextFilterCutoff(Instrument* instrument);
    uint32_t NextRandom();
    void RestartPan(int track, uint8_t pan);
    void RowEffect(int track, const PatternCell& cell, uint8_t effect, uint32_t startVolume, bool vibratoRan,
                   bool tremoloRan, bool noteStarted, uint8_t* startDelay);
    void PatternLoop(int track, uint8_t count);
    // Records the row about to start; true when it was seen before in the same state.
    bool RowSeenBefore();
    void ReloadCurrentPattern();
    Pattern* PatternOrEmpty(int32_t index);
    int ChannelCount() const;
    Instrument* SongInstrument(int slot) const;

    EngineFrame* m_pFrame = nullptr;

    std::atomic<uint32_t> m_nPlayStartTime{0};
    void* m_hWnd = nullptr;
    Song* m_pSong = nullptr;
    uint8_t m_nTick = 0;
    FatalErrorHandler* m_pFatalHandler = nullptr;
    std::atomic<int32_t> m_nCurrentPattern{0};
    std::atomic<int32_t> m_nRow{0};
    std::atomic<int32_t> m_nPatternListPos{0};
    uint8_t m_nPatternDelay = 0;
    std::atomic<float> m_fBpm{125.0f};
    std::atomic<float> m_fTickTime{0.0f};
    std::atomic<uint8_t> m_bPlaying{0};
    uint8_t m_nDevice = 0;
    std::atomic<uint8_t> m_bPatternMode{0};
    uint16_t m_nBreakRow = 0;
    uint8_t m_bStarted = 0;
    uint8_t m_bLoopJump = 0;
    uint8_t m_bPosJump = 0;
    uint8_t m_bBreak = 0;
    uint8_t m_nLoopRow = 0;
    uint8_t m_nJumpPos = 0;
    std::atomic<uint8_t> m_nRowInc{0};
    Pattern* m_pPattern = nullptr;

    // Per-track effect state.
    uint16_t m_aTickEffect[kPlayerTracks] = {};
    uint16_t m_aArpBase[kPlayerTracks] = {};
    uint16_t m_aVolColumn[kPlayerTracks] = {};
    uint16_t m_aDelayNote[kPlayerTracks] = {};
    uint16_t m_aDelayInstrument[kPlayerTracks] = {};
    uint16_t m_aDelayVolume[kPlayerTracks] = {};
    int32_t m_aLoopCount[kPlayerTracks];
    uint8_t m_aLoopStart[kPlayerTracks] = {};
    uint32_t m_aOffsetMem[kPlayerTracks] = {};
    uint32_t m_aVolSlideMem[kPlayerTracks] = {};
    uint32_t m_aPortaUpMem[kPlayerTracks] = {};
    uint32_t m_aPortaDownMem[kPlayerTracks] = {};
    uint32_t m_aTonePortaSpeed[kPlayerTracks] = {};
    int32_t m_aTonePortaTarget[kPlayerTracks];
    uint32_t m_aVibratoMem[kPlayerTracks] = {};
    uint8_t m_aVibratoPos[kPlayerTracks] = {};
    uint8_t m_aVibratoNeg[kPlayerTracks] = {};
    float m_aVibratoBase[kPlayerTracks] = {};
    uint32_t m_aTremoloMem[kPlayerTracks] = {};
    uint8_t m_aTremoloPos[kPlayerTracks] = {};
    uint8_t m_aTremoloNeg[kPlayerTracks] = {};
    uint8_t m_aTremoloBase[kPlayerTracks] = {};

    // Note queue: a ring filled by the main thread (under m_queueLock, which the
    // render thread never takes) and emptied by the render thread.
    NoteRequest m_queue[kNoteQueueSize];
    std::atomic<uint32_t> m_nQueueHead{0};   // next note the render thread takes
    std::atomic<uint32_t> m_nQueueTail{0};   // next free slot
    plat::Mutex m_queueLock;
    int m_nNextTrack = 0;

    uint8_t m_bStopAtRevisit = 0;
    uint8_t m_bRevisited = 0;
    RowVisits m_seenRows;
    std::atomic<uint8_t> m_bStopAtSongEnd{0};
    std::atomic<uint8_t> m_bSongEnded{0};
    uint32_t m_nTickCount = 0;
    PlayerNotifier m_notifier;
    SyncEvent* m_hPositionEvent = nullptr;
    Pattern m_emptyPattern;
    SndEngine m_engine;
    std::atomic<float> m_fMasterVolume{1.0f};
    std::atomic<float> m_fSamplesPerTick{0.0f};
    uint32_t m_nRandom = 1;

    std::vector<SongImporterMaker> m_songImporters;
    std::vector<SampleImporterMaker> m_sampleImporters;
    InstrumentFileReader m_instrumentFileReader = nullptr;
    std::vector<InstrumentImporterMaker> m_instrumentImporters;
};
