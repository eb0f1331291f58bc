#pragma once
// Instruments: samples chosen by key zones, envelopes, routing, filter and MIDI.
#include "engine/core/Relaxed.h"
#include <cstddef>
#include <cstdint>

#include "engine/model/Envelope.h"
#include "engine/model/PluginLinks.h"
#include "engine/model/Sample.h"

constexpr int kInstrumentSamples = 16;        // slots key zones, files and editors use
constexpr int kInstrumentSampleSlots = 256;   // size of the slot table
constexpr int kInstrumentNameSize = 256;      // at most 255 characters
constexpr int kKeyZoneNotes = 128;
constexpr int kKeyZoneMaxLayers = 4;
constexpr int kKeyZoneMaxValue = 127;
constexpr int kInstrumentSends = 16;
constexpr int kNoteSends = 8;                 // sends a note uses
constexpr int kInstrumentSubGroups = 4;
constexpr int kEffectMapSize = 21;            // pattern effects 0..20
constexpr int kEqBands = 3;
constexpr int kMixBufferFrames = 2048;
constexpr int kOutputBuses = 16;
constexpr uint16_t kFadeOutMax = 4095;
constexpr uint32_t kFilterKinds = 9;          // filter kinds 0..8
constexpr uint32_t kLfoKinds = 6;             // 0 none, 1 sine, 2 square, 3 rising, 4 falling, 5 random
constexpr float kLfoRateMin = 1.0f;
constexpr float kLfoRateMax = 100.0f;
constexpr uint32_t kDefaultColour = 0xE0E0E0;

// Byte offsets in Instrument::m_midi.
constexpr int kMidiOn = 0;
constexpr int kMidiPort = 1;           // MIDI-out port 0..127
constexpr int kMidiSynthSlot = 2;      // song synth slot 0..127
constexpr int kMidiChannel = 3;        // 0..15
constexpr int kMidiProgram = 4;
constexpr int kMidiVolume = 5;         // controller 7
constexpr int kMidiBalance = 6;        // controller 8
constexpr int kMidiTranspose = 7;      // i8 semitones
constexpr int kMidiBank = 8;           // u16 little-endian in [8..9]
constexpr int kMidiSendVolume = 10;
constexpr int kMidiSendBalance = 11;
constexpr int kMidiSendBank = 12;
constexpr int kMidiControllerMap = 13; // 16 bytes, 0xFF = none
constexpr int kMidiControllerMapSize = 16;
constexpr int kMidiBlockSize = 29;
constexpr uint8_t kMidiNoController = 0xFF;

// The bank of a MIDI block (the instrument's or a copy of it).
template <typename Byte>
uint16_t MidiBankOf(const Byte* block) {
    return uint16_t(uint8_t(block[kMidiBank]) | uint8_t(block[kMidiBank + 1]) << 8);
}

// New-note actions.
constexpr uint32_t kNewNoteCut = 0;
constexpr uint32_t kNewNoteFade = 1;

// One velocity range of one note, with up to four sample layers.
struct KeyZone {
    int32_t m_nLow = 0;      // inclusive range of the lookup value
    int32_t m_nHigh = 0;
    uint8_t m_aSamples[kKeyZoneMaxLayers] = {};
    uint8_t m_nNumLayers = 0;
    KeyZone* m_pNext = nullptr;  // next zone of the note, sorted by ascending m_nLow
};

// One sample layer for a velocity range of a note (see Instrument::SetZoneLayers).
struct ZoneLayer {
    int sample;
    int low;
    int high;
};

// The mixer's strips change sends and bands while the render reads them.
struct InstrumentSend {
    Relaxed<uint8_t> on = 0;
    Relaxed<float> level = 1.0f;
    uint8_t target = 0;      // defaults to the send's own index
};

struct EqBand {
    Relaxed<uint8_t> on = 0;
    Relaxed<float> frequency = 0.0f;  // Hz
    Relaxed<float> gain = 0.0f;       // -1..1
};

// The instrument filter and its LFO, in stored order. The filter screen changes
// them while notes start (the render also steps the LFO phase).
struct InstrumentFilter {
    Relaxed<uint8_t> on = 0;
    Relaxed<float> cutoff = 5000.0f;     // Hz
    Relaxed<float> lfoDepth = 5000.0f;
    Relaxed<uint32_t> lfoKind = 0;       // 0 none, 1 sine, 2 square, 3 rising saw, 4 falling saw, 5 random
    Relaxed<float> lfoRate = 50.0f;      // note starts per LFO cycle, 1..100
    Relaxed<float> resonance = 0.5f;
    float reserved1 = 0.5f;     // stored and copied, not used by the engine
    uint32_t reserved2 = 0;
    float reserved3 = 10.0f;
    Relaxed<uint32_t> type = 1;          // filter kind 0..8
    Relaxed<float> lfoPhase = 0.0f;      // degrees
    uint32_t reserved4 = 0;
    Relaxed<float> volume = 1.0f;   // the instrument's mixer volume (set while the render reads it)
};

class Instrument {
public:
    Instrument();   // defaults, then Validate
    // Frees every key zone, every sample and the instrument's own synth.
    ~Instrument();
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    // Samples. Null outside 0..255.
    Sample* GetSample(int i) const;
    // Stores at index m_nNumSamples and counts it; takes ownership in every case:
    // with 16 samples counted the sample is deleted and -1 returned.
    int AddSample(Sample* sample);
    // Returns the sample previously in slot i (the caller frees it). Nothing (null)
    // when sample is null and raw is false. Unless raw, the new sample gets volume 128
    // and the replaced one's relative note. Outside 0..255 the sample passed is
    // deleted and null returned.
    Sample* SetSample(int i, Sample* sample, bool raw);
    int GetNumSamples() const { return int(m_nNumSamples); }

    // Key zones (notes 0..127). Null / -1 / 0 for a note outside 0..127.
    KeyZone* FindOrAddZone(int note, int low, int high);
    void SetZone(int note, int sample, int low, int high);
    KeyZone* AddZoneSample(int note, int sample, int low, int high);
    // The note's zones become what AddZoneSample of each layer in turn gives on a
    // note without zones, built in n log n rather than a search per layer.
    void SetZoneLayers(int note, const ZoneLayer* layers, size_t count);
    void ResetKeyMap();   // every note: zone [0, 127], one layer, sample 0
    void ClearZones(int note);
    void ClearKeyMap();   // no zones for any note
    int GetZoneSample(int note, int layer, int value) const;
    int GetZoneLayerCount(int note, int value) const;
    int GetZoneCount(int note) const;
    KeyZone* GetZone(int note, int k) const;

    // Envelopes: the next index 0..7 of each kind by round robin.
    int NextEnvelope(int kind);
    int NextVolumeEnvelope() { return NextEnvelope(kEnvVolume); }
    int NextPanEnvelope() { return NextEnvelope(kEnvPanning); }
    int NextCutoffEnvelope() { return NextEnvelope(kEnvCutoff); }
    int NextResonanceEnvelope() { return NextEnvelope(kEnvResonance); }
    // Null outside the 4 kinds x 8.
    Envelope* GetEnvelope(int kind, int index);
    const Envelope* GetEnvelope(int kind, int index) const;

    void SetName(const char* name);
    const char* GetName() const { return m_szName; }
    void SetFadeOut(uint16_t v) { m_nFadeOut = v > kFadeOutMax ? kFadeOutMax : v; }
    uint16_t GetFadeOut() const { return m_nFadeOut; }
    // Entries outside 0..20 are ignored; a value above 20 maps the effect to itself.
    void SetEffectMap(int i, uint32_t value);
    uint32_t GetEffectMap(int i) const;   // identity outside the table
    Relaxed<uint8_t>* GetMidiSettings() { return m_midi; }
    const Relaxed<uint8_t>* GetMidiSettings() const { return m_midi; }
    uint16_t GetMidiBank() const { return MidiBankOf(m_midi); }
    void SetMidiBank(uint16_t bank) {
        m_midi[kMidiBank] = uint8_t(bank);
        m_midi[kMidiBank + 1] = uint8_t(bank >> 8);
    }
    bool IsGroupOutputOn() const { return m_bGroupOutput != 0; }
    void SetGroupOutputOn(bool on) { m_bGroupOutput = on ? 1 : 0; }
    uint8_t GetOutputGroup() const { return m_nOutputGroup; }
    void SetOutputGroup(uint8_t bus) { m_nOutputGroup = bus < kOutputBuses ? bus : kOutputBuses - 1; }
    void SetMuted(bool on) { m_bMuted = on ? 1 : 0; }
    bool IsMuted() const { return m_bMuted != 0; }
    InstrumentSend* GetSend(int i);   // null outside 0..15
    const InstrumentSend* GetSend(int i) const;
    uint32_t GetNewNoteAction() const { return m_nNewNoteAction; }
    void SetNewNoteAction(uint32_t action) { m_nNewNoteAction = action ? kNewNoteFade : kNewNoteCut; }
    // The editors' name for the new-note action.
    uint32_t GetOptionFlag() const { return GetNewNoteAction(); }
    void SetOptionFlag(uint32_t action) { SetNewNoteAction(action); }

    // The instrument's own synth.
    Synth* GetSynth() const { return m_pSynth; }
    bool HasSynth() const { return m_bHasSynth != 0 && m_pSynth != nullptr; }
    // Deletes the current synth and creates one from the plug-in file: 0 on success,
    // 1 on failure (no synth then).
    int LoadSynth(const char* path, int sampleRate);
    // Deletes the current synth and takes the one given (null allowed).
    void SetSynth(Synth* synth);

    // Clamps everything the engine uses as an index, a bound or a rate.
    void Validate();
    // A copy of name, samples (own values), key zones, fixed pitch, fade-out, effect
    // map, send on flags and levels, MIDI block, new-note action, filter and
    // envelopes; the rest keeps the defaults. Null when memory runs out.
    Instrument* Clone() const;

    char m_szName[kInstrumentNameSize] = {};
    uint32_t m_nNumSamples = 0;
    Sample* m_pSamples[kInstrumentSampleSlots] = {};   // owned
    Synth* m_pSynth = nullptr;                         // owned
    Envelope m_envelopes[kEnvKinds][kEnvelopesPerKind];
    KeyZone* m_zones[kKeyZoneNotes] = {};              // owned lists
    uint8_t m_aFixedPitch[kKeyZoneNotes] = {};
    // The instrument screens and the mixer change these while notes start.
    Relaxed<uint16_t> m_nFadeOut = 0;
    Relaxed<uint8_t> m_bMuted = 0;
    Relaxed<uint8_t> m_bGroupOutput = 1;   // the mixer's bus switch sets them while notes start
    Relaxed<uint8_t> m_nOutputGroup = 0;
    Relaxed<uint32_t> m_aEffectMap[kEffectMapSize];
    InstrumentSend m_aSends[kInstrumentSends];
    Relaxed<uint8_t> m_midi[kMidiBlockSize] = {};   // the extended screen steps them while notes start
    Relaxed<uint8_t> m_aSubGroupFeed[kInstrumentSubGroups] = {};
    Relaxed<uint32_t> m_nNewNoteAction = kNewNoteCut;
    uint32_t m_bHasSynth = 0;
    uint32_t m_aEnvRoundRobin[kEnvKinds] = {};
    Relaxed<float> m_fPan = 0.5f;
    Relaxed<int32_t> m_nTranspose = 0;
    Relaxed<int32_t> m_nFineTune = 0;
    Relaxed<uint8_t> m_bUseSongSynth = 0;
    EqBand m_aEq[kEqBands];
    uint32_t m_nColour = kDefaultColour;
    float m_mixBuffer[2 * kMixBufferFrames];   // renderer only; not initialised
    InstrumentFilter m_filter;
    uint32_t m_aEditedEnv[kEnvKinds] = {};

private:
    void FreeZones(int note);
    KeyZone* FindExactZone(int note, int low, int high) const;
    // A new zone with its layers, linked in its place by one release store.
    KeyZone* LinkNewZone(int note, int low, int high, const uint8_t* samples, int layers);
};
