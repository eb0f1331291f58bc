/*
 * Holds what an instrument plays with: its samples, a zone list for each note, envelopes, routing,
 * filter and an optional synth. A note and a value lead through FindZone to a layer and from there
 * to a sample slot. Zone lists are sorted by their low bound, and single additions are published
 * so that the render thread can read along. Freeing a list or rebuilding it with SetZoneLayers has
 * no such protection, so no reader may be walking that note then. Validate brings stored values
 * back into range, and both the constructor and Clone end with it.
 */
#include "engine/model/Instrument.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"

namespace {

// Used for new instruments and again by Validate for a band whose frequency is unusable.
constexpr float kDefaultEqFrequency[kEqBands] = {32.0f, 2540.0f, 13500.0f};

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// A NaN fails both tests and comes out unchanged, so values that may not be finite go through
// Finite first.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool ValidNote(int note) { return note >= 0 && note < kKeyZoneNotes; }

}  // namespace

Instrument::Instrument() {
    // Effects and sends start out mapped to themselves, which is also what Validate restores for
    // an entry out of range.
    for (int i = 0; i < kEffectMapSize; ++i) m_aEffectMap[i] = uint32_t(i);
    for (int i = 0; i < kInstrumentSends; ++i) m_aSends[i].target = uint8_t(i);
    m_midi[kMidiVolume] = 127;
    std::memset(m_midi + kMidiControllerMap, kMidiNoController, kMidiControllerMapSize);
    for (int b = 0; b < kEqBands; ++b) m_aEq[b].frequency = kDefaultEqFrequency[b];
    Validate();
}

Instrument::~Instrument() {
    // The instrument owns its zones, its synth and the samples in every slot, including those
    // beyond the range that AddSample fills.
    for (int n = 0; n < kKeyZoneNotes; ++n) FreeZones(n);
    for (int i = 0; i < kInstrumentSampleSlots; ++i) {
        delete m_pSamples[i];
        m_pSamples[i] = nullptr;
    }
    DestroyModelSynth(m_pSynth);
    m_pSynth = nullptr;
}

Sample* Instrument::GetSample(int i) const {
    if (i < 0 || i >= kInstrumentSampleSlots) return nullptr;
    return m_pSamples[i];
}

// Takes ownership even when it fails: with no free slot the sample is deleted, so the caller must
// not use it after a -1.
int Instrument::AddSample(Sample* sample) {
    if (!sample) return -1;
    // Slots placed by SetSample are skipped rather than overwritten.
    while (m_nNumSamples < uint32_t(kInstrumentSamples) && m_pSamples[m_nNumSamples]) ++m_nNumSamples;
    if (m_nNumSamples >= uint32_t(kInstrumentSamples)) {
        delete sample;
        return -1;
    }
    int index = int(m_nNumSamples++);
    m_pSamples[index] = sample;
    return index;
}

// Puts a sample in a slot and hands the previous one to the caller, who then owns it. Null is
// returned for an empty slot as well as for a refused call. Unless raw is set, the new sample gets
// full volume and takes over the relative note of the one it replaces.
Sample* Instrument::SetSample(int i, Sample* sample, bool raw) {
    // Emptying a slot needs raw, so a null passed by accident leaves the sample where it is.
    if (!sample && !raw) return nullptr;
    if (i < 0 || i >= kInstrumentSampleSlots) {
        // Ownership has already passed to this method, so a sample it cannot place is deleted.
        delete sample;
        return nullptr;
    }
    Sample* old = m_pSamples[i];
    // Returning the old pointer here would make the caller free a sample that is still in its
    // slot.
    if (sample && sample == old) return nullptr;
    if (sample && !raw) {
        sample->SetVolume(kSampleVolumeMax);
        if (old) sample->SetRelativeNote(old->GetRelativeNote());
    }
    m_pSamples[i] = sample;
    return old;
}

void Instrument::FreeZones(int note) {
    KeyZone* z = m_zones[note];
    while (z) {
        // Read before the delete, since the link goes away with the zone.
        KeyZone* next = z->m_pNext;
        delete z;
        z = next;
    }
    m_zones[note] = nullptr;
}

namespace {

// A note's zone list is walked by the render thread while the editor adds to
// it: a zone is linked only once it is complete, with one release store.
void PublishLink(KeyZone** link, KeyZone* zone) {
    // The release store pairs with the acquire in LoadLink: a reader that sees the pointer also
    // sees the zone's bounds, layers and next link.
    std::atomic_ref<KeyZone*>(*link).store(zone, std::memory_order_release);
}

KeyZone* LoadLink(KeyZone* const* link) {
    // The cast is there because atomic_ref needs a non-const object; nothing is written.
    return std::atomic_ref<KeyZone*>(*const_cast<KeyZone**>(link)).load(std::memory_order_acquire);
}

// A zone's layer count and layers as the editor may be changing them in place.
uint8_t LoadByte(const uint8_t& b) {
    return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(b)).load(std::memory_order_acquire);
}

int HeldLayers(const KeyZone* z) {
    // Read once into a local, so that the test and the result use the same count even if it
    // changes meanwhile.
    const int n = LoadByte(z->m_nNumLayers);
    return n < kKeyZoneMaxLayers ? n : kKeyZoneMaxLayers;
}

}  // namespace

// Compares both bounds for equality, unlike FindZone, which looks for a range that contains a
// value.
KeyZone* Instrument::FindExactZone(int note, int low, int high) const {
    if (!ValidNote(note)) return nullptr;
    for (KeyZone* z = m_zones[note]; z; z = z->m_pNext)
        if (z->m_nLow == low && z->m_nHigh == high) return z;
    return nullptr;
}

KeyZone* Instrument::LinkNewZone(int note, int low, int high, const uint8_t* samples, int layers) {
    if (!ValidNote(note)) return nullptr;
    KeyZone* zone = new (std::nothrow) KeyZone;
    if (!zone) return nullptr;
    zone->m_nLow = low;
    zone->m_nHigh = high;
    // Limited before the copy, so that it stays within the zone's layer array. FindOrAddZone
    // passes null with 0 layers, and samples is not read then.
    const int n = layers < 0 ? 0 : (layers > kKeyZoneMaxLayers ? kKeyZoneMaxLayers : layers);
    for (int k = 0; k < n; ++k) zone->m_aSamples[k] = samples[k];
    zone->m_nNumLayers = uint8_t(n);
    // Stops at the first zone whose low bound is not below the new one. A zone with an equal low
    // therefore goes in front of the older one and is found first when both match.
    KeyZone** link = &m_zones[note];
    while (*link && (*link)->m_nLow < low) link = &(*link)->m_pNext;
    // Set before publishing, or a reader could reach the new zone and lose the rest of the list.
    zone->m_pNext = *link;
    PublishLink(link, zone);
    return zone;
}

KeyZone* Instrument::FindOrAddZone(int note, int low, int high) {
    if (KeyZone* z = FindExactZone(note, low, high)) return z;
    // The new zone is already visible to readers but has no layers, so it plays nothing until the
    // caller fills it.
    return LinkNewZone(note, low, high, nullptr, 0);
}

void Instrument::SetZone(int note, int sample, int low, int high) {
    const uint8_t layer = uint8_t(sample);
    KeyZone* zone = FindExactZone(note, low, high);
    if (!zone) {
        LinkNewZone(note, low, high, &layer, 1);
        return;
    }
    // In place: the layer count drops to one before the sample changes, so a
    // reader sees either the old first layer or the new one.
    std::atomic_ref<uint8_t>(zone->m_nNumLayers).store(1, std::memory_order_release);
    std::atomic_ref<uint8_t>(zone->m_aSamples[0]).store(layer, std::memory_order_release);
}

KeyZone* Instrument::AddZoneSample(int note, int sample, int low, int high) {
    const uint8_t layer = uint8_t(sample);
    KeyZone* zone = FindExactZone(note, low, high);
    if (!zone) return LinkNewZone(note, low, high, &layer, 1);
    // The sample goes in behind the current count and the count is raised afterwards, so a reader
    // never counts a layer that is not written yet. A full zone is returned unchanged.
    if (zone->m_nNumLayers < kKeyZoneMaxLayers) {
        zone->m_aSamples[zone->m_nNumLayers] = layer;
        std::atomic_ref<uint8_t>(zone->m_nNumLayers).store(uint8_t(zone->m_nNumLayers + 1), std::memory_order_release);
    }
    return zone;
}

// Replaces a note's zones in one go. Layers with the same range share a zone in the order given,
// and the map finds that zone without searching the list for every layer. A count of 0 leaves the
// note empty.
void Instrument::SetZoneLayers(int note, const ZoneLayer* layers, size_t count) {
    if (!ValidNote(note)) return;
    FreeZones(note);
    struct Built {
        KeyZone* zone;
        size_t first;   // the layer that made it
    };
    std::vector<Built> zones;
    std::unordered_map<uint64_t, size_t> byRange;
    for (size_t i = 0; i < count; ++i) {
        const ZoneLayer& l = layers[i];
        // Both bounds in one key: 1 to 127 gives 4294967423. The 32-bit cast keeps a negative high
        // from spreading into the upper half.
        const uint64_t range = uint64_t(uint32_t(l.low)) << 32 | uint32_t(l.high);
        // The stored index is the place the new zone takes in the vector.
        auto [at, added] = byRange.try_emplace(range, zones.size());
        if (added) {
            KeyZone* zone = new (std::nothrow) KeyZone;
            if (!zone) {
                // The entry would point at a zone that does not exist. With it gone, a later layer
                // of the same range tries again.
                byRange.erase(at);
                continue;
            }
            zone->m_nLow = l.low;
            zone->m_nHigh = l.high;
            zones.push_back({zone, i});
        }
        KeyZone* zone = zones[at->second].zone;
        // Layers beyond the limit are dropped, while the zone keeps those it has.
        if (zone->m_nNumLayers < kKeyZoneMaxLayers) zone->m_aSamples[zone->m_nNumLayers++] = uint8_t(l.sample);
    }
    // FindOrAddZone's order: ascending low; of equal lows, the range added later first.
    std::sort(zones.begin(), zones.end(), [](const Built& a, const Built& b) {
        // No two zones share the same first layer, so the order is fully determined although
        // std::sort is not stable.
        return a.zone->m_nLow != b.zone->m_nLow ? a.zone->m_nLow < b.zone->m_nLow : a.first > b.first;
    });
    KeyZone** link = &m_zones[note];
    for (const Built& b : zones) {
        *link = b.zone;
        link = &b.zone->m_pNext;
    }
    *link = nullptr;
}

void Instrument::ResetKeyMap() {
    for (int n = 0; n < kKeyZoneNotes; ++n) {
        FreeZones(n);
        // After this, each note plays sample slot 0 over the full value range.
        SetZone(n, 0, 0, kKeyZoneMaxValue);
    }
}

void Instrument::ClearZones(int note) {
    if (ValidNote(note)) FreeZones(note);
}

void Instrument::ClearKeyMap() {
    for (int n = 0; n < kKeyZoneNotes; ++n) FreeZones(n);
}

static const KeyZone* FindZone(KeyZone* const* zones, int note, int value) {
    if (!ValidNote(note)) return nullptr;
    // The first match wins, and with overlapping ranges that is the one with the lowest start:
    // with zones 0 to 127 and 64 to 127, value 100 finds the first.
    for (const KeyZone* z = LoadLink(&zones[note]); z; z = LoadLink(&z->m_pNext)) {
        if (z->m_nLow <= value && value <= z->m_nHigh) return z;
    }
    return nullptr;
}

int Instrument::GetZoneSample(int note, int layer, int value) const {
    const KeyZone* z = FindZone(m_zones, note, value);
    if (!z) return -1;
    // The count is checked before the array is read, and -1 stands both for no zone and for no
    // such layer.
    if (layer < 0 || layer >= HeldLayers(z)) return -1;
    return LoadByte(z->m_aSamples[layer]);
}

int Instrument::GetZoneLayerCount(int note, int value) const {
    const KeyZone* z = FindZone(m_zones, note, value);
    if (!z) return 0;
    return HeldLayers(z);
}

int Instrument::GetZoneCount(int note) const {
    if (!ValidNote(note)) return 0;
    int n = 0;
    for (const KeyZone* z = m_zones[note]; z; z = z->m_pNext) ++n;
    return n;
}

KeyZone* Instrument::GetZone(int note, int k) const {
    if (!ValidNote(note) || k < 0) return nullptr;
    KeyZone* z = m_zones[note];
    while (z && k-- > 0) z = z->m_pNext;
    return z;
}

// Takes turns among the enabled envelopes of a kind. With 1 and 4 enabled and the counter at 2 it
// returns 4 and sets the counter to 5; the next call wraps round and returns 1. If none is
// enabled, it returns the counter's own position and still moves on by one.
int Instrument::NextEnvelope(int kind) {
    if (kind < 0 || kind >= kEnvKinds) return 0;
    int c = int(m_aEnvRoundRobin[kind] % kEnvelopesPerKind);
    int chosen = c;
    for (int j = 0; j < kEnvelopesPerKind; ++j) {
        int idx = (c + j) % kEnvelopesPerKind;
        if (m_envelopes[kind][idx].IsEnabled()) {
            chosen = idx;
            break;
        }
    }
    m_aEnvRoundRobin[kind] = uint32_t((chosen + 1) % kEnvelopesPerKind);
    return chosen;
}

Envelope* Instrument::GetEnvelope(int kind, int index) {
    if (kind < 0 || kind >= kEnvKinds || index < 0 || index >= kEnvelopesPerKind) return nullptr;
    return &m_envelopes[kind][index];
}

const Envelope* Instrument::GetEnvelope(int kind, int index) const {
    return const_cast<Instrument*>(this)->GetEnvelope(kind, index);
}

void Instrument::SetName(const char* name) {
    if (!name) name = "";
    // strncpy fills the rest of the buffer with zeros but adds no terminator to a name that is too
    // long, hence the next line.
    std::strncpy(m_szName, name, kInstrumentNameSize - 1);
    m_szName[kInstrumentNameSize - 1] = 0;
}

void Instrument::SetEffectMap(int i, uint32_t value) {
    if (i < 0 || i >= kEffectMapSize) return;
    // A target out of range falls back to the effect's own index.
    m_aEffectMap[i] = value < uint32_t(kEffectMapSize) ? value : uint32_t(i);
}

uint32_t Instrument::GetEffectMap(int i) const {
    if (i < 0 || i >= kEffectMapSize) return uint32_t(i);
    return m_aEffectMap[i];
}

InstrumentSend* Instrument::GetSend(int i) {
    if (i < 0 || i >= kInstrumentSends) return nullptr;
    return &m_aSends[i];
}

const InstrumentSend* Instrument::GetSend(int i) const { return const_cast<Instrument*>(this)->GetSend(i); }

int Instrument::LoadSynth(const char* path, int sampleRate) {
    // The old synth goes before the new one is created, so a failed load leaves the instrument
    // without one.
    SetSynth(nullptr);
    Synth* synth = CreateModelSynth(path, sampleRate);
    if (!synth) return 1;
    SetSynth(synth);
    return 0;
}

void Instrument::SetSynth(Synth* synth) {
    // Setting the synth it already has must not destroy it. Otherwise the old one is freed, so
    // nothing may still be using it.
    if (synth != m_pSynth) DestroyModelSynth(m_pSynth);
    m_pSynth = synth;
    m_bHasSynth = synth ? 1 : 0;
}

void Instrument::Validate() {
    LogPrintf("testing instrument: %s...\n", m_szName);
    m_szName[kInstrumentNameSize - 1] = 0;
    if (m_nNumSamples > uint32_t(kInstrumentSamples)) m_nNumSamples = kInstrumentSamples;
    // Every slot a key zone can name is checked, not only the first 16.
    for (int i = 0; i < kInstrumentSampleSlots; ++i) {
        if (!m_pSamples[i]) continue;
        LogPrintf("testing sam(%i)\n", i);
        m_pSamples[i]->m_szName[kSampleNameSize - 1] = 0;
        m_pSamples[i]->FinishData();
    }
    for (auto& kind : m_envelopes) {
        for (Envelope& env : kind) env.Validate();
    }
    if (m_nFadeOut > kFadeOutMax) m_nFadeOut = kFadeOutMax;
    if (m_nOutputGroup >= kOutputBuses) m_nOutputGroup = kOutputBuses - 1;
    for (int i = 0; i < kEffectMapSize; ++i) {
        // Falls back to the identity entry, as SetEffectMap does.
        if (m_aEffectMap[i] >= uint32_t(kEffectMapSize)) m_aEffectMap[i] = uint32_t(i);
    }
    for (int i = 0; i < kInstrumentSends; ++i) {
        InstrumentSend& send = m_aSends[i];
        if (send.target >= kInstrumentSends) send.target = uint8_t(i);
        send.level = Finite(send.level, 1.0f);
    }
    // MIDI routing: port and synth slot 0..127, channel 0..15, data bytes 7 bits.
    if (m_midi[kMidiPort] > 127) m_midi[kMidiPort] = 127;
    if (m_midi[kMidiSynthSlot] > 127) m_midi[kMidiSynthSlot] = 127;
    if (m_midi[kMidiChannel] > 15) m_midi[kMidiChannel] = 15;
    for (int b : {kMidiProgram, kMidiVolume, kMidiBalance}) {
        if (m_midi[b] > 127) m_midi[b] = 127;
    }
    for (int i = 0; i < kMidiControllerMapSize; ++i) {
        Relaxed<uint8_t>& c = m_midi[kMidiControllerMap + i];
        // Above 127, only the marker for no controller is a legal value.
        if (c > 127 && c != kMidiNoController) c = kMidiNoController;
    }
    if (m_nNewNoteAction > kNewNoteFade) m_nNewNoteAction = kNewNoteFade;
    for (int k = 0; k < kEnvKinds; ++k) {
        m_aEnvRoundRobin[k] %= kEnvelopesPerKind;
        if (m_aEditedEnv[k] >= uint32_t(kEnvelopesPerKind)) m_aEditedEnv[k] = 0;
    }
    // The order matters: a NaN becomes the centre first, because Clamp would let it through.
    m_fPan = Clamp(Finite(m_fPan, 0.5f), 0.0f, 1.0f);
    if (m_nTranspose < -128) m_nTranspose = -128;
    if (m_nTranspose > 127) m_nTranspose = 127;
    for (int b = 0; b < kEqBands; ++b) {
        EqBand& band = m_aEq[b];
        if (!std::isfinite(band.frequency) || band.frequency <= 0.0f) band.frequency = kDefaultEqFrequency[b];
        band.gain = Clamp(Finite(band.gain, 0.0f), -1.0f, 1.0f);
    }
    InstrumentFilter& f = m_filter;
    if (f.type >= kFilterKinds) f.type = kFilterKinds - 1;
    if (f.lfoKind >= kLfoKinds) f.lfoKind = 0;
    f.lfoRate = Clamp(Finite(f.lfoRate, 50.0f), kLfoRateMin, kLfoRateMax);
    f.cutoff = Finite(f.cutoff, 5000.0f);
    if (f.cutoff < 0.0f) f.cutoff = 0.0f;
    f.lfoDepth = Finite(f.lfoDepth, 0.0f);
    f.resonance = Finite(f.resonance, 0.5f);
    f.volume = Finite(f.volume, 1.0f);
    if (f.volume < 0.0f) f.volume = 0.0f;
    f.lfoPhase = Finite(f.lfoPhase, 0.0f);
    if (f.lfoPhase < 0.0f || f.lfoPhase >= 360.0f) {
        // fmod keeps the sign: 750 becomes 30, while -90 stays -90 and needs the full turn added
        // to give 270.
        f.lfoPhase = std::fmod(f.lfoPhase, 360.0f);
        if (f.lfoPhase < 0.0f) f.lfoPhase += 360.0f;
        // A tiny negative phase plus 360 can round to exactly 360 in a float, which is outside the
        // range again.
        if (f.lfoPhase >= 360.0f) f.lfoPhase = 0.0f;
    }
    for (int n = 0; n < kKeyZoneNotes; ++n) {
        for (KeyZone* z = m_zones[n]; z; z = z->m_pNext) {
            if (z->m_nNumLayers > kKeyZoneMaxLayers) z->m_nNumLayers = kKeyZoneMaxLayers;
        }
    }
    // Derived from the pointer, so the flag cannot disagree with it.
    m_bHasSynth = m_pSynth ? 1 : 0;
}

// Builds an independent instrument with its own samples and zones, or returns null if memory runs
// out for the object or a sample. The synth is left out: its pointer is owned, and two instruments
// holding it would both destroy it.
Instrument* Instrument::Clone() const {
    Instrument* copy = new (std::nothrow) Instrument;
    if (!copy) return nullptr;
    std::memcpy(copy->m_szName, m_szName, sizeof(m_szName));
    copy->m_szName[kInstrumentNameSize - 1] = 0;
    for (int i = 0; i < kInstrumentSamples; ++i) {
        if (!m_pSamples[i]) continue;
        Sample* s = m_pSamples[i]->Clone();
        if (!s) {
            // The destructor also frees the samples cloned so far.
            delete copy;
            return nullptr;
        }
        s->SetVolume(kSampleVolumeMax);
        // Slot numbers are kept, gaps included, because the copied zones refer to samples by slot.
        copy->m_pSamples[i] = s;
    }
    copy->m_nNumSamples = m_nNumSamples < uint32_t(kInstrumentSamples) ? m_nNumSamples : kInstrumentSamples;
    for (int n = 0; n < kKeyZoneNotes; ++n) {
        for (const KeyZone* z = m_zones[n]; z; z = z->m_pNext) {
            KeyZone* c = copy->FindOrAddZone(n, z->m_nLow, z->m_nHigh);
            // A zone that could not be allocated is left out, and the copy goes on without it.
            if (!c) continue;
            std::memcpy(c->m_aSamples, z->m_aSamples, sizeof(c->m_aSamples));
            c->m_nNumLayers = z->m_nNumLayers;
        }
    }
    std::memcpy(copy->m_aFixedPitch, m_aFixedPitch, sizeof(m_aFixedPitch));
    copy->m_nFadeOut = m_nFadeOut;
    std::memcpy(copy->m_aEffectMap, m_aEffectMap, sizeof(m_aEffectMap));
    for (int i = 0; i < kInstrumentSends; ++i) {
        copy->m_aSends[i].on = m_aSends[i].on;
        copy->m_aSends[i].level = m_aSends[i].level;
    }
    std::memcpy(copy->m_midi, m_midi, sizeof(m_midi));
    copy->m_nNewNoteAction = m_nNewNoteAction;
    copy->m_filter = m_filter;
    for (int k = 0; k < kEnvKinds; ++k) {
        for (int e = 0; e < kEnvelopesPerKind; ++e) copy->m_envelopes[k][e] = m_envelopes[k][e];
    }
    // Values out of range in the source are corrected in the copy, and the source stays as it was.
    copy->Validate();
    return copy;
}
