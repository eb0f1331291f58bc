/*
 * Builds an instrument from an AKP program and the WAV files beside it. Load walks the top-level
 * chunks and gives each "kgrp" to ReadKeyGroup, which gathers key range, tuning and envelope
 * bytes, then passes usable zones to TakeZone. TakeZone gets the sample from LoadZoneSample, sets
 * the envelope and maps the keys. A zone sees only the settings that came before it in its key
 * group, so chunk order matters. Load resets the zone counters first, because m_nZones also picks
 * the sample slot.
 */
#include "engine/import/AkpImporter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/Log.h"
#include "engine/import/ByteReader.h"
#include "engine/import/InputFile.h"
#include "engine/import/SampleImporters.h"
#include "engine/import/ZoneTuning.h"
#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"

namespace {

constexpr size_t kLocationSize = 16;
constexpr size_t kEnvelopeSize = 18;
// The largest of the three record sizes; it also sizes the buffer ReadKeyGroup shares between
// them.
constexpr size_t kZoneSize = 46;
constexpr size_t kZoneNameSize = 20;

// Reads exactly n bytes of the chunk's data; false when the chunk holds fewer.
bool ReadRecord(ByteReader& reader, const ChunkInfo& chunk, uint8_t* out, size_t n) {
    // Testing the chunk first keeps a short record from taking bytes of the chunk after it, and
    // leaves the reader's failure flag alone, so the outer walk can go on.
    return chunk.Available() >= int64_t(n) && reader.Read(out, n);
}

bool NamesPath(const char* name) { return std::strchr(name, '/') || std::strchr(name, '\\'); }

}  // namespace

struct AkpImporter::KeyGroup {
    int lowNote = -1, highNote = -1;
    int semitone = 0, fineTune = 0;
    int attack = 0, decay = 0, release = 0;
    bool haveEnvelope = false;
};

struct AkpImporter::Zone {
    char name[kZoneNameSize + 1] = {};
    int lowVelocity = 0, highVelocity = 0;
    int fineTune = 0, semitone = 0, pan = 0;
    int mode = 0, tracking = 0;
};

bool AkpImporter::Probe(const char* path) { return IsRiffForm(path, "APRG"); }

Instrument* AkpImporter::Load(const char* path) {
    m_nZones = 0;
    m_nZonesFound = 0;
    InputFile file(path);
    if (!file.get()) return nullptr;
    ByteReader reader(file.get());
    if (!ReadRiffHeader(reader, "APRG")) {
        LogPrintf("\t- ERROR: not an AKP program\n");
        return nullptr;
    }
    std::string program = path;
    // "kits/a/drum.akp" gives "kits/a/". A path without a slash gives an empty folder, and the WAV
    // names are then opened as they stand.
    size_t slash = program.find_last_of('/');
    m_folder = slash == std::string::npos ? std::string() : program.substr(0, slash + 1);

    auto instrument = std::make_unique<Instrument>();
    instrument->SetName(path);
    // The chunks are walked to the end of the file, whatever the RIFF size says.
    ChunkWalker walker(reader, 12, reader.Size(), false, false);
    ChunkInfo chunk;
    while (walker.Next(chunk)) {
        if (chunk.Is("kgrp")) ReadKeyGroup(reader, walker.Inside(chunk), instrument.get());
    }
    // Counts zones taken, not samples loaded: a zone whose WAV is missing still uses up its slot.
    instrument->m_nNumSamples = uint32_t(std::min(m_nZones, kInstrumentSamples));
    if (m_nZonesFound > uint32_t(kInstrumentSamples) && m_pContext) {
        m_pContext->AddMessage("AKP: only the first %d of its %u zones were loaded", kInstrumentSamples,
                               m_nZonesFound);
    }
    return instrument.release();
}

void AkpImporter::ReadKeyGroup(ByteReader& reader, ChunkWalker walker, Instrument* instrument) {
    KeyGroup group;
    ChunkInfo chunk;
    uint8_t b[kZoneSize];
    while (walker.Next(chunk)) {
        if (chunk.Is("kloc")) {
            // A short record ends this key group only. Zones already taken stay, and Load goes on
            // with the next "kgrp".
            if (!ReadRecord(reader, chunk, b, kLocationSize)) return;
            group.lowNote = int8_t(b[4]);
            group.highNote = int8_t(b[5]);
            group.semitone = int8_t(b[6]);
            group.fineTune = int8_t(b[7]);
        } else if (chunk.Is("env ") && !group.haveEnvelope) {
            if (!ReadRecord(reader, chunk, b, kEnvelopeSize)) return;
            group.attack = b[1];
            group.decay = b[3];
            group.release = b[4];
            group.haveEnvelope = true;
        } else if (chunk.Is("zone")) {
            if (!ReadRecord(reader, chunk, b, kZoneSize)) return;
            // -1 means that no key range was read yet. Such a zone is not counted in m_nZonesFound
            // either.
            if (group.lowNote == -1 || group.highNote == -1) continue;
            Zone zone;
            std::memcpy(zone.name, b + 2, kZoneNameSize);  // the 21st byte stays the terminator
            if (zone.name[0] == '\0') continue;
            zone.lowVelocity = b[34];
            zone.highVelocity = b[35];
            zone.fineTune = int8_t(b[36]);
            zone.semitone = int8_t(b[37]);
            zone.pan = int8_t(b[39]);
            zone.mode = b[40];
            zone.tracking = b[43];
            ++m_nZonesFound;
            // An instrument holds 16 samples: zones past them are left out.
            if (m_nZones >= kInstrumentSamples) continue;
            TakeZone(group, zone, instrument);
        }
    }
}

// Probes the WAV before loading it, then applies name, tuning, panning and loop from the zone, the
// group and the file. The caller owns the sample returned.
Sample* AkpImporter::LoadZoneSample(const KeyGroup& group, const Zone& zone) {
    if (NamesPath(zone.name)) {
        LogPrintf("\t- AKP sample name with a path: %s\n", zone.name);
        if (m_pContext) m_pContext->AddMessage("AKP: sample \"%s\" names a folder; it was not loaded", zone.name);
        return nullptr;
    }
    std::string file = m_folder + zone.name + ".WAV";
    WavImporter wav;
    if (!wav.Probe(file.c_str())) {
        if (m_pContext) {
            // The file is opened again only to choose between the two messages.
            bool exists = InputFile(file.c_str()).get() != nullptr;
            m_pContext->AddMessage(exists ? "AKP: %s.WAV is not a WAV file" : "AKP: sample file %s.WAV not found",
                                   zone.name);
        }
        return nullptr;
    }
    std::unique_ptr<Sample> sample(wav.Load(file.c_str()));
    if (!sample) {
        if (m_pContext) m_pContext->AddMessage("AKP: %s.WAV: %s", zone.name, wav.GetError());
        return nullptr;
    }
    sample->SetName(zone.name);
    sample->SetVolume(kSampleVolumeMax);

    int64_t rateNote = 0, rateFine = 0;
    if (wav.GetSourceRate() != 0) {
        ZoneTuning::RateTuning t = ZoneTuning::FromRate(wav.GetSourceRate());
        rateNote = t.note - 48;
        rateFine = t.fineTune;
    }
    uint32_t unity = wav.GetUnityNote();
    if (unity > 127) unity = 60;  // no MIDI note: as when the file has none
    // With no source rate, unity note 60, zone semitone 2 and group semitone 0 this is 2 - 60 + 0
    // + 0 + 48 = -10. The sum stays in 64 bits until it is clamped below.
    int64_t note = int64_t(zone.semitone) - int64_t(unity) + rateNote + group.semitone + 48;
    int64_t fine = int64_t(zone.fineTune) + group.fineTune + rateFine;
    ZoneTuning::FoldFineTune(note, fine);
    sample->SetRelativeNote(ZoneTuning::ClampRelativeNote(note));
    sample->SetFineTune(int8_t(std::clamp<int64_t>(fine, -127, 127)));

    // Pan 0 gives 128, 25 gives 192 and -50 gives 0. Pan 50 gives 256, which the clamp brings down
    // to 255 so that it does not wrap to 0 in the byte.
    double pan = std::trunc(128.0 + zone.pan * 0.02 * 128.0);
    sample->SetPanning(uint8_t(std::clamp(pan, 0.0, 255.0)));

    uint32_t channels = uint32_t(sample->GetChannels());
    // The importer counts loop points in frames, the sample in values over all channels: frame
    // 1000 of a stereo file becomes 2000. Points past the end are held at the sample's length.
    sample->SetLoopStart(uint32_t(std::min<uint64_t>(uint64_t(wav.GetLoopStart()) * channels, sample->GetLength())));
    sample->SetLoopEnd(uint32_t(std::min<uint64_t>(uint64_t(wav.GetLoopEnd()) * channels, sample->GetLength())));
    // Modes 4 and 6 loop only when the WAV file gives a loop end; 2 and 3 do not depend on it.
    if (zone.mode == 2 || zone.mode == 3 || ((zone.mode == 4 || zone.mode == 6) && wav.GetLoopEnd() != 0)) {
        sample->SetLoopType(kLoopForward);
    }
    return sample.release();
}

// When the sample could not be loaded, the envelope is left as it was, but the keys are still
// mapped to the empty slot and the slot is spent.
void AkpImporter::TakeZone(const KeyGroup& group, const Zone& zone, Instrument* instrument) {
    int slot = m_nZones;
    if (Sample* sample = LoadZoneSample(group, zone)) {
        delete instrument->SetSample(slot, sample, true);
        // Every loaded zone rewrites the envelope: the last one's times stand.
        auto cube = [](int v) { return double(v) * v * v * 1e-6; };
        // The stored value is cubed and scaled: 100 gives 1.0 and 50 gives 0.125, so EnvelopeTicks
        // receives 500 and 62.5.
        uint16_t attack = ZoneTuning::EnvelopeTicks(cube(group.attack) * 500.0);
        uint16_t decay = ZoneTuning::EnvelopeTicks(cube(group.decay) * 500.0);
        // Attack and decay are summed as a double, so the sum cannot wrap in 16 bits. The level
        // stays at 64 after the attack, so decay only moves the last two points, which share one
        // position.
        uint16_t held = ZoneTuning::EnvelopeTicks(double(attack) + decay);
        const uint16_t x[4] = {0, attack, held, held};
        const uint16_t y[4] = {0, 64, 64, 64};
        ZoneTuning::SetRealTimeVolumeEnvelope(instrument, x, y);
        // Release 0 gives the full kFadeOutMax and 50 gives 0.875 of it. From 100 upwards the
        // product is zero or negative, and the floor of 50 takes over.
        double fade = std::max(50.0, (1.0 - cube(group.release)) * kFadeOutMax);
        instrument->SetFadeOut(uint16_t(std::trunc(fade)));
    }
    // Notes were read as signed bytes, so the range is held to the key table. A range with low
    // above high maps no key.
    int low = std::max(group.lowNote, 0);
    int high = std::min(group.highNote, kKeyZoneNotes - 1);
    for (int key = low; key <= high; ++key) {
        // The mark is only ever set here: a later zone with tracking on the same key does not
        // clear it.
        if (zone.tracking == 0) instrument->m_aFixedPitch[key] = 1;
        instrument->AddZoneSample(key, slot, zone.lowVelocity, zone.highVelocity);
    }
    ++m_nZones;
}
