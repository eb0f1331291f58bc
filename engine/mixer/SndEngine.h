#pragma once
// The mixing engine: 64 track channels (one per pattern track) and 64 virtual
// channels (old notes fading out after a new-note action), the voice mixing
// loops, note start, MIDI-routed notes and the effect slots.
#include <cstdint>

#include "engine/mixer/MixChannel.h"
#include "engine/model/Song.h"

class AudioTimer;
class MidiInDevice;
class MidiOutDevice;
class MultiFx;
class OutputDriver;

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

class SndEngine {
public:
    SndEngine();
    ~SndEngine();
    SndEngine(const SndEngine&) = delete;
    SndEngine& operator=(const SndEngine&) = delete;

    // --- channels ---
    void CreateTrackChannels(int n);
    void CreateVirtualChannels(int n);
    void ResetTrackChannel(int i);
    void ResetVirtualChannel(int i);
    void ResetAllChannels();
    MixChannel* GetTrackChannel(int i) const;     // null outside the array
    MixChannel* GetVirtualChannel(int i) const;
    int GetTrackChannelCount() const { return m_nTrackChannels; }
    int GetVirtualChannelCount() const { return m_nVirtualChannels; }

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
    void SnapChannelGains(MixChannel* channel);
    void RampChannelGains(MixChannel* channel);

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
    uint8_t IsChannelMuted(int i) const;
    void SetChannelMuted(int i, uint8_t muted);
    uint8_t GetChannelNote(int i) const;
    int32_t GetChannelKey(int i) const;
    uint8_t GetChannelLastInstrument(int i) const;
    uint8_t GetChannelInstrument(int i) const;
    uint8_t IsChannelNoteActive(int i) const;

    // --- MIDI ---
    MidiOutDevice* GetMidiSink(int route) const;
    void ChannelMidiNoteOff(int i, uint32_t time);
    bool SendController(int i, uint8_t k, int32_t value, int32_t time);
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
    void StartNote(int i, const float* start, const float* end, const float* loopEnd, const float* loopStart,
                   uint8_t volume, uint8_t loopMode, uint8_t channels, uint8_t instrument, uint32_t sendMask,
                   uint8_t key, float outGainL, float outGainR, uint8_t outputBus, const float* sendLevels,
                   uint8_t filterOn, float cutoff, float resonance, uint32_t filterKind, uint32_t note,
                   int8_t fineTune, int32_t newNoteAction, uint8_t subGroupMask, const Instrument* instr);
    void StartVoice(int i, const float* start, const float* end, const float* loopEnd, const float* loopStart,
                    uint8_t loopMode, uint8_t channels, int32_t note, int8_t fineTune);
    void TriggerMidiNote(int i, uint8_t route, uint8_t note, uint8_t midiChannel, uint8_t velocity,
                         uint32_t program, uint8_t instrument, uint32_t time, const uint8_t* controllerMap,
                         uint32_t volume, uint32_t balance, uint32_t bank);
    void NewNoteAction(int i);
    void MoveToVirtualChannel(int i);
    int GetNextVirtualIndex() const { return m_nNextVirtual; }

    // --- voice mixing ---
    void RenderChannel(float* out, MixChannel* channel, int index, uint8_t* fadingFlags, uint32_t frames);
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

    // --- services of the output driver and the MIDI-in devices ---
    AudioTimer* GetTimer() const;   // null without a driver
    // Host position in quarter notes x 24: whole ticks, the fraction, and the row
    // (tick / song tempo). True when the driver has new time information.
    bool GetHostPosition(int32_t* tick, float* fraction, int32_t* row) const;
    bool IsHostSynced() const;
    const char* GetDriverName() const;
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

    // Output sample rate in Hz.
    int32_t m_nSampleRate = 44100;
    // Frames per sequencer tick and rows' tempo, kept current by the player.
    float m_fSamplesPerTick = 0.0f;
    int32_t m_nSongTempo = 6;

    MixChannel** m_pTrackChannels = nullptr;
    MixChannel** m_pVirtualChannels = nullptr;
    MultiFx* m_pEffectSlots[kEffectSlots] = {};

private:
    void ResetChannel(MixChannel* ch);
    static void FillVoice(MixVoice& v, const float* start, const float* end, const float* loopEnd,
                          const float* loopStart, uint8_t loopMode, uint8_t channels, int32_t note, int8_t fineTune);
    void ReleaseOrCutVirtual(MixChannel* ch);

    int m_nTrackChannels = 0;
    int m_nVirtualChannels = 0;
    int m_nNextVirtual = 0;
    int32_t m_nInterpolation = kInterpLinear;
    MidiOutDevice* m_pMidiOut[kMidiOutPorts] = {};
    MidiInDevice* m_pMidiIn[kMidiInDevices] = {};
    Song* m_pSong = nullptr;
    uint16_t m_midiCache[kMidiRoutes][kMidiChannels][4];
};
