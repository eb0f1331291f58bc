#pragma once
// The mixing engine: 64 track channels (one per pattern track) and 64 virtual
// channels (old notes fading out after a new-note action), the voice mixing
// loops, note start, MIDI-routed notes, the effect slots, the block render
// into 16 stereo buses and the frame around it: the output driver, the MIDI
// devices, the event list and the audio tick.
//
// Threads: the render thread (the driver's timer) runs Tick and through it the
// player, Render and the driver's Write. Other threads only post events
// (PostEvent, under the event-list lock) and, with the audio stopped, call
// Init, SetRunning and Shutdown.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/Relaxed.h"
#include "engine/drivers/OutputDriver.h"
#include "engine/mixer/MixChannel.h"
#include "engine/model/Song.h"
#include "engine/mixer/EngineFrame.h"

class CpuMeter;
class EnginePlayer;
class FatalErrorHandler;
class MidiInDevice;
class MidiOutDevice;
class MultiFx;
class SampleBlock;
class ShownRender;
class SndEngine;
class SyncLock;

constexpr int kMaxTrackChannels = 64;
constexpr int kMaxVirtualChannels = 64;
constexpr int kMidiOutPorts = 256;
constexpr int kMidiInDevices = 256;
constexpr int kMidiRoutes = 256;
constexpr int kMidiChannels = 16;
constexpr int kChannelBufferFrames = 2048;

// Interpolation modes (the configuration value 0..2 plus 1).
constexpr int32_t kInterpNone = 1;
constexpr int32_t kInterpLinear = 2;
constexpr int32_t kInterpCubic = 3;

// Entries of the MIDI state cache, per route and MIDI channel.
enum MidiCacheEntry { kMidiCacheProgram = 0, kMidiCacheBank = 1, kMidiCacheVolume = 2, kMidiCacheBalance = 3 };

// Interpolation tables shared by every engine.
struct CubicCoeffs {
    float c0, c1, c2, c3;
};
constexpr int kInterpTableSize = 1024;
void BuildCubicTable(CubicCoeffs* table);
void BuildLinearTable(float* table);
const CubicCoeffs* GetCubicTable();
const float* GetLinearTable();

// Largest absolute value of n values at every second float.
float PeakLevel(const float* values, uint32_t n);

// The driver of a kind (not opened), null for a value that names no kind.
OutputDriver* CreateOutputDriver(DriverKind kind);

// The devices Init builds. The defaults are the platform's; tests replace them.
struct EngineDeviceMakers {
    OutputDriver* (*driver)(DriverKind kind) = CreateOutputDriver;
    CpuMeter* (*cpuMeter)() = nullptr;            // null: CreateCpuMeter
    uint32_t (*midiOutCount)() = nullptr;         // null: the platform's counts and devices
    MidiOutDevice* (*midiOut)() = nullptr;
    uint32_t (*midiInCount)() = nullptr;
    MidiInDevice* (*midiIn)() = nullptr;
};

// Frames of one block and of the audio buffers of the render.
constexpr uint32_t kRenderMaxFrames = 2048;
constexpr uint32_t kRenderBufferValues = 2 * kRenderMaxFrames;
// Largest piece of one Render call of the audio tick, in bytes of 16-bit stereo.
constexpr uint32_t kTickChunkBytes = 4096;
// Output values are clamped to this.
constexpr float kOutputLimit = 32764.0f;
constexpr int kCpuSlots = 100;

// The timer client of one engine: runs the audio tick inside the fault guard.
class EngineTimerClient : public TimerClient {
public:
    explicit EngineTimerClient(SndEngine* engine) : m_pEngine(engine) {}
    void OnTimer() override;

private:
    SndEngine* m_pEngine;
};

// A slot of the channel arrays: a new-note action swaps a track's channel
// with a virtual one on the render thread while the displays look them up.
using ChannelSlot = Relaxed<MixChannel*>;

class SndEngine : public EngineFrame {
public:
    SndEngine();
    ~SndEngine() override;
    SndEngine(const SndEngine&) = delete;
    SndEngine& operator=(const SndEngine&) = delete;

    // --- channels ---
    void CreateTrackChannels(int n);
    void CreateVirtualChannels(int n);
    void ResetTrackChannel(int i);
    void ResetVirtualChannel(int i);
    void ResetAllChannels();
    void DeleteAllChannels();
    // Null outside the array.
    MixChannel* GetTrackChannel(int i) const {
        return (m_pTrackChannels && i >= 0 && i < m_nTrackChannels) ? m_pTrackChannels[i].Load() : nullptr;
    }
    MixChannel* GetVirtualChannel(int i) const {
        return (m_pVirtualChannels && i >= 0 && i < m_nVirtualChannels) ? m_pVirtualChannels[i].Load() : nullptr;
    }
    int GetTrackChannelCount() const { return m_nTrackChannels; }
    int GetVirtualChannelCount() const { return m_nVirtualChannels; }
    // Every channel from this index on is idle (MixChannel::IsIdle), so that
    // passes over all channels stop here (render thread). Kept by
    // UpdateAllChannels; whatever can wake a channel beyond it moves it on.
    int GetTrackScanEnd() const { return m_bRescanChannels ? m_nTrackChannels : m_nTrackScanEnd; }
    int GetVirtualScanEnd() const { return m_bRescanChannels ? m_nVirtualChannels : m_nVirtualScanEnd; }

    // --- pitch ---
    void SetChannelPeriod(int i, float period);
    void AddChannelPeriod(int i, float d);
    void SubChannelPeriod(int i, float d);
    void SetChannelNote(int i, uint8_t note);
    double GetNotePeriod(int i, uint8_t note, bool amiga) const;
    double GetChannelPeriod(int i, bool amiga) const;

    // --- volume, pan, ramps ---
    void SetMixChannelVolume(MixChannel* channel, uint8_t v);
    void SetChannelVolume(int i, uint8_t v);
    void SetVoicePan(MixChannel* channel, uint8_t pan, int voice);
    void SetTrackVoicePan(int i, uint8_t pan, int voice);
    int32_t GetChannelVolume(int i) const;
    void UpdateChannel(MixChannel* channel);
    void UpdateAllChannels();
    // The gains of the first `voices` voices (all four unless told).
    void SnapChannelGains(MixChannel* channel, int voices = kMaxVoices);
    void RampChannelGains(MixChannel* channel, int voices = kMaxVoices);
    // The volume and pan targets become the settings in force, nothing else.
    void CarryChannelTargets(MixChannel* channel);

    // --- cut and other channel operations ---
    void CutChannel(MixChannel* channel);
    void CutVirtualChannel(int i);
    void SetStartDelay(int i, uint8_t p);
    void SetSampleOffset(int i, uint32_t values);
    void SetChannelSounding(int i, bool on);
    void SetChannelCutoff(int i, float cutoff);
    void SetChannelResonance(int i, float resonance);
    uint8_t IsMixChannelSounding(const MixChannel* channel) const;
    uint8_t IsChannelSounding(int i) const;
    uint8_t IsChannelMuted(int i) const {
        MixChannel* ch = GetTrackChannel(i);
        return ch ? ch->m_bMuted.Load() : 0;
    }
    void SetChannelMuted(int i, uint8_t muted);
    uint8_t GetChannelNote(int i) const;
    int32_t GetChannelKey(int i) const;
    uint8_t GetChannelLastInstrument(int i) const;
    uint8_t GetChannelInstrument(int i) const {
        MixChannel* ch = GetTrackChannel(i);
        return ch ? ch->m_nInstrument.Load() : 0xFF;
    }
    uint8_t IsChannelNoteActive(int i) const;

    // --- MIDI ---
    MidiOutDevice* GetMidiSink(int route) const;
    void ChannelMidiNoteOff(int i, uint32_t time);
    // Whether effect k went out as a controller of the channel's MIDI note.
    bool SendController(int i, uint8_t k, int32_t value, int32_t time) {
        MixChannel* ch = GetTrackChannel(i);
        if (!ch || k > 15 || !ch->m_bMidiNoteOn || ch->m_controllerMap[k] == 0xFF) return false;
        return SendChannelController(ch, k, value, time);
    }
    // The current song, whose synths routes 128..255 reach (set by the player).
    void SetSong(Song* song) { m_pSong = song; }
    Song* GetSong() const { return m_pSong; }
    // Port slot p takes dev (owned); the old one is deleted.
    void SetMidiOutPort(int p, MidiOutDevice* dev);
    MidiOutDevice* GetMidiOutPort(int p) const;
    const char* GetMidiOutName(int p) const;
    uint32_t GetMidiOutDelay(int p) const;
    void SetMidiOutDelay(int p, uint32_t ms);
    uint32_t GetMidiOutLastSend(int p) const;
    uint16_t GetMidiCache(int route, int channel, int entry) const;

    // --- note start (render thread) ---
    // block: the block the values lie in, one reference of which the voice takes
    // over and holds while it plays (Sample::AcquireBlock); null when the caller
    // keeps the values alive itself. A note that cannot start lets go of it.
    void StartNote(int i, const float* start, const float* end, const float* loopEnd, const float* loopStart,
                   uint8_t volume, uint8_t loopMode, uint8_t channels, uint8_t instrument, uint32_t sendMask,
                   uint8_t key, float outGainL, float outGainR, uint8_t outputBus, const float* sendLevels,
                   uint8_t filterOn, float cutoff, float resonance, uint32_t filterKind, uint32_t note,
                   int8_t fineTune, int32_t newNoteAction, uint8_t subGroupMask, const Instrument* instr,
                   SampleBlock* block = nullptr);
    void StartVoice(int i, const float* start, const float* end, const float* loopEnd, const float* loopStart,
                    uint8_t loopMode, uint8_t channels, int32_t note, int8_t fineTune, SampleBlock* block = nullptr);
    void TriggerMidiNote(int i, uint8_t route, uint8_t note, uint8_t midiChannel, uint8_t velocity,
                         uint32_t program, uint8_t instrument, uint32_t time, const uint8_t* controllerMap,
                         uint32_t volume, uint32_t balance, uint32_t bank);
    void NewNoteAction(int i);
    void MoveToVirtualChannel(int i);
    int GetNextVirtualIndex() const { return m_nNextVirtual; }

    // --- voice mixing ---
    void RenderChannel(float* out, MixChannel* channel, int index, uint8_t* fadingFlags, uint32_t frames);
    // A channel of one voice mixed straight into a destination: out += value x
    // voice gain x (gainL, gainR), the same values as RenderChannel into the
    // channel buffer and that added to out at those gains; store: out = ...
    // instead, 0 where the voice has no sound. The channel buffer is left as it
    // was. A voice that neither sounds nor fades writes nothing, even to store.
    void RenderChannelInto(float* out, MixChannel* channel, int index, uint8_t* fadingFlags, uint32_t frames,
                           float gainL, float gainR, bool store);
    void MixVoiceMono(float* out, MixChannel* channel, MixVoice* voice, uint8_t* fadingFlag, uint32_t frames,
                      bool accumulate);
    void MixVoiceStereo(float* out, MixChannel* channel, MixVoice* voice, uint8_t* fadingFlag, uint32_t frames,
                        bool accumulate);
    void SetInterpolation(int32_t mode) { m_nInterpolation = mode; }
    int32_t GetInterpolation() const { return m_nInterpolation; }

    // --- effect slots ---
    // Init first; a refused object is deleted and the slot kept. Null empties the slot.
    void SetEffect(int slot, MultiFx* fx);
    MultiFx* GetEffect(int slot) const;
    int32_t InitEffect(MultiFx* fx);
    // Keeps the tempo for start delays and tells every occupied slot.
    void NotifyEffectsTiming(int32_t bpm, int32_t tempo);

    void SetSampleRate(int32_t rate) { m_nSampleRate = rate; }

    // --- frame ---
    // 0 on success; 1 for a kind outside 1..6 or a driver that failed to open
    // (the driver then stays for Shutdown). An adopted driver is opened with
    // mode 0 and kept whatever its Open says.
    int32_t Init(DriverKind driverKind, int32_t device, void* window, FatalErrorHandler* handler,
                 int32_t sampleRate, OutputDriver* adopted) override;
    // Releases everything Init built; safe to call again.
    void Shutdown() override;
    void PostEvent(const EngineEvent& event) override;
    void SetRunning(bool on) override;
    bool IsTickBusy() const override { return m_bTickBusy.load(std::memory_order_acquire) != 0; }
    // One audio tick (the driver's timer thread, through EngineTimerClient).
    void Tick();
    int32_t StartTimer();
    void WriteSilence();
    // The player the tick and render drive (not owned); null renders without ticks.
    void SetPlayer(EnginePlayer* player) { m_pPlayer = player; }
    EnginePlayer* GetPlayer() const { return m_pPlayer; }
    void SetDeviceMakers(const EngineDeviceMakers& makers) { m_makers = makers; }
    FatalErrorHandler* GetFatalErrorHandler() const { return m_pFatalHandler; }
    bool RearmsTimer() const { return m_bRearmTimer != 0; }
    CpuMeter* GetCpuMeter() const { return m_pCpuMeter; }
    uint32_t GetDevicePosition() const { return m_nDevicePos; }
    uint32_t GetLastWritePosition() const { return m_nLastWritePos; }
    uint32_t GetBytesToRender() const { return m_nBytesToRender; }
    bool IsFirstTick() const { return m_bFirstTick != 0; }
    size_t GetPendingEventCount() const;
    bool HasPendingEvents() const override { return GetPendingEventCount() > 0; }
    // Set when the host sync had to seek; the song-position display reads and clears it.
    static bool TakeHostResynced();
    static bool IsHostResynced();

    // --- block render (render thread) ---
    // Renders frames (at most 2,048) into the 16 output buses, running the
    // player's ticks at their boundaries. True when a tick reported the song end.
    bool Render(uint32_t frames);
    // Frames of the last block that lie before the tick that reported the song
    // end (the whole block when none did).
    uint32_t GetSongEndFrame() const { return m_nSongEndFrame; }
    // What the other threads read of the last block (the displays, the scripts).
    const ShownRender& Shown() const { return *m_pShown; }
    // The buffers below are the render thread's own; the other threads read Shown().
    // Output bus b (2,048 interleaved stereo frames), null outside 0..15.
    const float* GetOutputBus(int b) const;
    float** GetOutputBusTable() { return m_outBus; }
    // The last block of track channel i from frame 0, after EQ and filter.
    const float* GetTrackChannelBuffer(int i) const;
    // The same of virtual (fading) channel i.
    const float* GetVirtualChannelBuffer(int i) const;
    // The sub-groups (bit g for group g) fed in the last block's last piece;
    // their buffers hold that piece's sound.
    uint32_t GetActiveSubGroups() const;
    // Frames already played of the current sequencer tick.
    float GetTickPos() const { return m_fTickPos; }
    void SetTickPos(float frames) { m_fTickPos = frames; }
    // Sub-group buffer i and effect slot i's send buffer (after processing) of
    // the last block; null outside their arrays.
    const float* GetSubGroupBuffer(int i) const { return i >= 0 && i < kSubGroups ? m_subGroup[i] : nullptr; }
    const float* GetEffectSendBuffer(int i) const { return i >= 0 && i < kEffectSlots ? m_send[i] : nullptr; }
    // Set only while the WAV export runs: idle effect and sub-group pieces are zeroed.
    void SetClearSilent(bool on) { m_bClearSilent = on ? 1 : 0; }
    // Whether anything reads the channel buffers between blocks (meters,
    // scopes, scripts); true unless the WAV export runs. While nothing does, a
    // channel whose only destination is its instrument (no EQ band, filter,
    // sub-group or effect send) is mixed straight into the instrument's mix
    // buffer, and its channel buffer is left as it was.
    void SetChannelBuffersRead(bool on) { m_bChannelBuffersRead = on ? 1 : 0; }
    bool AreChannelBuffersRead() const { return m_bChannelBuffersRead != 0; }
    bool IsInstrumentUsed(int i) const { return i >= 0 && i < kSongInstruments && m_instrumentUsed[i] != 0; }
    // Without a player: the master volume (1.0 = unity).
    void SetMasterVolume(float v) { m_fMasterVolume.store(v, std::memory_order_relaxed); }
    float GetMasterVolume() const;
    // The player's frames per tick, or m_fSamplesPerTick without a player.
    float SamplesPerTick() const;

    // --- services of the output driver and the MIDI-in devices ---
    AudioTimer* GetTimer() const;   // null without a driver
    // Host position in quarter notes x 24: whole ticks, the fraction, and the row
    // (tick / song tempo). True when the driver has new time information.
    bool GetHostPosition(int32_t* tick, float* fraction, int32_t* row) const;
    bool IsHostSynced() const;
    const char* GetDriverName() const;
    // Why the output device stopped taking sound for good, or null (any thread).
    const char* GetOutputLostReason() const;
    void LogSoundDevices() const;
    void SetLatencyMs(uint32_t ms);
    uint32_t GetLatencyMs() const;
    float GetVolume() const;
    void SetVolume(float volume);
    // Device slot i takes dev (owned); the old one is deleted.
    void SetMidiInDevice(int i, MidiInDevice* dev);
    MidiInDevice* GetMidiInDevice(int i) const;
    const char* GetMidiInName(int i) const;
    uint32_t GetMidiInLastEvent(int i) const;

    // The output driver (owned).
    OutputDriver* m_pDriver = nullptr;

    // Output sample rate in Hz (the render thread changes it to a host's rate;
    // the displays read it).
    Relaxed<int32_t> m_nSampleRate = 44100;
    // Frames per sequencer tick and rows' tempo, kept current by the player.
    float m_fSamplesPerTick = 0.0f;
    int32_t m_nSongTempo = 6;

    ChannelSlot* m_pTrackChannels = nullptr;
    ChannelSlot* m_pVirtualChannels = nullptr;
    MultiFx* m_pEffectSlots[kEffectSlots] = {};

private:
    friend class EngineTimerClient;
    void ResetChannel(MixChannel* ch);
    // Sends controller k of a channel whose MIDI note maps it; false without a sink.
    bool SendChannelController(MixChannel* ch, uint8_t k, int32_t value, int32_t time);
    // Track or virtual slot i may hold a channel that is not idle.
    void WakeTrackSlot(int i) {
        if (i >= m_nTrackScanEnd && i < m_nTrackChannels) m_nTrackScanEnd = i + 1;
    }
    void WakeVirtualSlot(int i) {
        if (i >= m_nVirtualScanEnd && i < m_nVirtualChannels) m_nVirtualScanEnd = i + 1;
    }
    void DrainEvents();
    void HandleEvent(const EngineEvent& event);
    void HostSync();
    void OpenMidiDevices();
    void CpuBegin(int32_t slot);
    void CpuEnd(int32_t slot);

    // The track channels (set 0) or the virtual channels (set 1) with their render state.
    struct ChannelSet {
        ChannelSlot* channels;
        int count;         // the channels to look at: those after are idle
        bool track;
        uint8_t* fading;
        uint8_t* gate;
        uint8_t* direct;   // per piece: mixed straight into its instrument in the bus step
        uint8_t* active;   // per piece: the channels not silent at its start, in order
        int* activeCount;
        float* buffers;
        float* Buffer(int i) const { return buffers + size_t(i) * kRenderBufferValues; }
        bool Sounds(int i) const { return channels[i]->m_bSounding != 0 || fading[i] != 0; }
    };
    ChannelSet Channels(int set);

    // Render steps of one piece at frame offset o of n frames.
    void RenderPieceChannels(uint32_t o, uint32_t n);
    void RenderPieceSynths(uint32_t o, uint32_t n);
    void RenderPieceSubGroups(uint32_t o, uint32_t n);
    void RenderPieceEffects(uint32_t o, uint32_t n);
    void RenderPieceBuses(uint32_t o, uint32_t n);
    void AddToSend(int e, bool stereoIn, const float* src, bool srcStereo, float gainL, float gainR, uint32_t o,
                   uint32_t n);
    float* TouchBus(int b);
    // Whether a channel's only destination is its instrument's mix buffer, so
    // that it can be mixed there directly; sendSlots: the effect slots that
    // take sends in this piece, one bit each.
    bool MixesStraightToInstrument(const MixChannel* ch, uint32_t sendSlots) const;
    // Whether the next contribution to instrument slot's mix buffer in the piece
    // [o, o + n) is its first there, so that it stores instead of adding; frames
    // of the block it missed before o are zeroed first.
    bool BeginInstrumentPiece(int slot, Instrument* inst, uint32_t o, uint32_t n);
    // Zeroes the frames after the last piece that fed each instrument used in the block.
    void EndInstrumentBlock(uint32_t frames);
    void FinishBlock(uint32_t frames);
    void PublishBlock(uint32_t frames);
    static void FillVoice(MixVoice& v, const float* start, const float* end, const float* loopEnd,
                          const float* loopStart, uint8_t loopMode, uint8_t channels, int32_t note, int8_t fineTune,
                          SampleBlock* block);
    void ReleaseOrCutVirtual(MixChannel* ch);

    int m_nTrackChannels = 0;
    int m_nVirtualChannels = 0;
    int m_nTrackScanEnd = 0;
    int m_nVirtualScanEnd = 0;
    uint8_t m_bRescanChannels = 1;   // a channel in an unknown slot may have woken
    int m_nNextVirtual = 0;
    Relaxed<int32_t> m_nInterpolation = kInterpLinear;   // set by the GUI thread
    MidiOutDevice* m_pMidiOut[kMidiOutPorts] = {};
    MidiInDevice* m_pMidiIn[kMidiInDevices] = {};
    Song* m_pSong = nullptr;
    uint16_t m_midiCache[kMidiRoutes][kMidiChannels][4];

    // Frame.
    void* m_hWindow = nullptr;
    FatalErrorHandler* m_pFatalHandler = nullptr;
    EnginePlayer* m_pPlayer = nullptr;
    EngineDeviceMakers m_makers;
    EngineTimerClient m_timerClient{this};
    CpuMeter* m_pCpuMeter = nullptr;
    SyncLock* m_pEventLock = nullptr;
    std::vector<EngineEvent> m_events;
    uint8_t m_bRearmTimer = 0;
    uint8_t m_bMidiIn0FromDriver = 0;   // slot 0 is the driver's own device (not owned)
    uint32_t m_nDevicePos = 0;
    uint32_t m_nLastWritePos = 0;
    uint32_t m_nBytesToRender = 0;
    uint8_t m_bFirstTick = 1;
    std::atomic<uint8_t> m_bTickBusy{0};
    // A tick faulted: the timer's later calls tick nothing until it is started again.
    std::atomic<uint8_t> m_bTickFaulted{0};

    // Render.
    std::atomic<float> m_fMasterVolume{1.0f};
    float m_fTickPos = 0.0f;
    uint32_t m_nSongEndFrame = 0;
    uint8_t m_bClearSilent = 0;
    uint8_t m_bChannelBuffersRead = 1;
    uint32_t m_nBlockFrames = 0;   // frames of the block being rendered
    uint8_t m_instrumentUsed[kSongInstruments] = {};
    uint16_t m_instrumentFill[kSongInstruments] = {};   // frames of the block in its mix buffer
    uint64_t m_usedInBlock[kSongInstruments / 64] = {};   // m_instrumentUsed, one bit a slot
    uint8_t m_busTouched[kOutputBuses] = {};
    uint8_t m_busCleared[kOutputBuses] = {};
    uint8_t m_trackFading[kMaxTrackChannels] = {};
    uint8_t m_virtualFading[kMaxVirtualChannels] = {};
    uint8_t m_trackGate[kMaxTrackChannels] = {};     // bit 0 left, bit 1 right open
    uint8_t m_virtualGate[kMaxVirtualChannels] = {};
    uint8_t m_trackDirect[kMaxTrackChannels] = {};
    uint8_t m_virtualDirect[kMaxVirtualChannels] = {};
    uint8_t m_trackActive[kMaxTrackChannels] = {};
    uint8_t m_virtualActive[kMaxVirtualChannels] = {};
    int m_nTrackActive = 0;
    int m_nVirtualActive = 0;
    uint32_t m_subWritten = 0;    // per piece: sub-groups stored
    uint32_t m_sendWritten = 0;   // per piece: send buffers stored
    uint64_t m_blockRendered[2] = {};   // per block: the channels of each set that rendered
    int m_blockTrackEnd = 0;            // per block: the most track channels a piece looked at
    uint32_t m_blockSubGroups = 0;      // per block: the sub-groups stored in some piece
    std::unique_ptr<ShownRender> m_pShown;
    // Every buffer below, one allocation, zeroed by calloc: the system hands out
    // zero pages as they are first touched, so buffers never used cost nothing.
    struct FreeAudio {
        void operator()(float* p) const { std::free(p); }
    };
    std::unique_ptr<float[], FreeAudio> m_pAudio;
    float* m_pTrackBuffers = nullptr;
    float* m_pVirtualBuffers = nullptr;
    float* m_subGroup[kSubGroups] = {};
    float* m_send[kEffectSlots] = {};
    float* m_mixBus[kOutputBuses] = {};
    float* m_outBus[kOutputBuses] = {};
};
