/*
 * Imports the first instrument of a SoundFont 2 bank. Load walks the LIST chunks and at first just
 * stores the sample pool and the record tables in members, so the tables can refer to each other
 * whatever order they come in. Then the order is fixed: CollectPresetRanges gives BuildZones its
 * fallback key ranges, BuildZones decides which sample headers get a slot, and BuildSamples makes
 * one sample for each slot and tunes it. Reset empties the shared tables before a load and after a
 * completed one.
 */
#include "engine/import/Sf2Importer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/Log.h"
#include "engine/import/ByteReader.h"
#include "engine/import/InputFile.h"
#include "engine/import/ZoneTuning.h"
#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"

namespace {

constexpr size_t kBankNameMax = 256;
// Record sizes as stored in the file. ReadRecords steps by these, not by the size of the structs
// that hold the parsed values.
constexpr int64_t kGeneratorSize = 4;
constexpr int64_t kInstrumentSize = 22;
constexpr int64_t kBagSize = 4;
constexpr int64_t kSampleHeaderSize = 46;
constexpr uint32_t kFallbackRate = 44100;

// Generators taken; all others are read and ignored.
enum : uint16_t {
    kDelayVolEnv = 33,
    kAttackVolEnv = 34,
    kHoldVolEnv = 35,
    kSustainVolEnv = 37,
    kReleaseVolEnv = 38,
    kInstrumentGen = 41,
    kKeyRange = 43,
    kVelRange = 44,
    kCoarseTune = 51,
    kSampleId = 53,
    kSampleModes = 54,
    kScaleTuning = 56,
};

// Generator state of the zone being read, with the standard's defaults.
struct ZoneState {
    // Times are in timecents: -12000 is 2^-10 seconds, about a millisecond, which Ticks cuts to 0.
    int delay = -12000, attack = -12000, hold = -12000, release = -12000;
    int sustain = 0;
    int keyLow = 0, keyHigh = 0;
    // Tells a range given as key 0 to 0 from no range at all.
    bool keySet = false;
    int velLow = 0, velHigh = 127;
    int coarseTune = 0;
    bool loop = false;
    int scaleTuning = 100;
};

// A whole number of records of recordSize bytes from the chunk's data.
template <class Record, class Parse>
std::vector<Record> ReadRecords(ByteReader& reader, const ChunkInfo& chunk, int64_t recordSize, Parse parse) {
    // Dividing before multiplying drops a partial record at the end: 50 bytes of 4-byte records
    // are read as 48, giving 12 records. If the file ends sooner, the loop below stops at the last
    // record that arrived whole.
    std::vector<uint8_t> bytes(size_t(chunk.Available() / recordSize * recordSize));
    size_t got = reader.ReadUpTo(bytes.data(), bytes.size());
    std::vector<Record> out;
    out.reserve(got / size_t(recordSize));
    for (size_t at = 0; at + size_t(recordSize) <= got; at += size_t(recordSize)) out.push_back(parse(&bytes[at]));
    return out;
}

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return uint32_t(Le16(p)) | (uint32_t(Le16(p + 2)) << 16); }

// Envelope ticks of a time in timecents: 2^(v / 1200) seconds x 50, whole ticks.
double Ticks(int timecents) { return std::trunc(std::exp2(timecents / 1200.0) * 50.0); }

}  // namespace

bool Sf2Importer::Probe(const char* path) { return IsRiffForm(path, "sfbk"); }

void Sf2Importer::Reset() {
    m_pool.clear();
    m_presetGens.clear();
    m_instBags.clear();
    m_bagGens.clear();
    m_instGens.clear();
    m_headers.clear();
    m_presetRanges.clear();
    m_zones.clear();
    m_slotHeaders.clear();
    m_firstName[0] = '\0';
}

Instrument* Sf2Importer::Load(const char* path) {
    Reset();
    InputFile file(path);
    if (!file.get()) return nullptr;
    ByteReader reader(file.get());
    if (!ReadRiffHeader(reader, "sfbk")) {
        LogPrintf("\t- ERROR: not a SoundFont 2 bank\n");
        return nullptr;
    }
    // Owned here until the release at the end, so the early returns free it.
    auto instrument = std::make_unique<Instrument>();
    // Set by ReadInfo once the bank's own name is used; otherwise the first instrument's name
    // takes its place.
    bool named = false;
    // The lists are walked to the end of the file, whatever the RIFF size says;
    // a chunk of odd size is followed by a pad byte, as in every RIFF file.
    ChunkWalker walker(reader, 12, reader.Size(), false, true);
    ChunkInfo list;
    // The walk stops at the first chunk that is not a LIST or is too short for the four-byte type;
    // what was read before it is still used.
    while (walker.Next(list) && list.Is("LIST") && list.size >= 4) {
        char type[4];
        if (!reader.Read(type, sizeof type)) break;
        // Starts 4 bytes into the list, past the type just read.
        ChunkWalker inside = walker.Inside(list, 4);
        if (std::memcmp(type, "INFO", 4) == 0) {
            if (!ReadInfo(reader, inside, instrument.get(), named)) {
                if (m_pContext) m_pContext->AddMessage("SF2: the bank's name is cut short; nothing was loaded");
                Reset();
                return nullptr;
            }
        } else if (std::memcmp(type, "sdta", 4) == 0) {
            ReadSampleData(reader, inside);
        } else if (std::memcmp(type, "pdta", 4) == 0) {
            ReadPresetData(reader, inside);
        }
    }
    // Stays an empty name when the bank has no instrument record, since Reset cleared it.
    if (!named) instrument->SetName(m_firstName);
    CollectPresetRanges();
    BuildZones(instrument.get());
    BuildSamples(instrument.get());
    Reset();  // the pool is not kept between loads
    return instrument.release();
}

bool Sf2Importer::ReadInfo(ByteReader& reader, ChunkWalker walker, Instrument* instrument, bool& named) {
    ChunkInfo chunk;
    while (walker.Next(chunk)) {
        if (!chunk.Is("INAM")) continue;
        // Longer names are cut to what an instrument keeps.
        size_t width = std::min<size_t>(chunk.size, kBankNameMax);
        // A name that the file cuts short fails the whole load, unlike short sample data, which
        // are kept as far as they go.
        if (chunk.Available() < int64_t(width)) return false;
        // One byte more than the longest name, for the terminator.
        char name[kBankNameMax + 1];
        if (!reader.Text(name, sizeof name, width)) return false;
        instrument->SetName(name);
        named = true;
    }
    return true;
}

void Sf2Importer::ReadSampleData(ByteReader& reader, ChunkWalker walker) {
    ChunkInfo chunk;
    while (walker.Next(chunk)) {
        if (!chunk.Is("smpl")) continue;
        // A later pool replaces an earlier one; only what the file holds is kept.
        m_pool.assign(size_t(chunk.Available() & ~int64_t(1)), 0);
        // Rounded down to whole 16-bit values: if 1001 bytes arrive, 1000 stay.
        m_pool.resize(reader.ReadUpTo(m_pool.data(), m_pool.size()) & ~size_t(1));
    }
}

void Sf2Importer::ReadPresetData(ByteReader& reader, ChunkWalker walker) {
    // A generator is two little-endian 16-bit numbers, the operator and then its amount. The
    // amount is stored unsigned; BuildZones reads it as signed or as two bytes, depending on the
    // operator.
    auto generator = [](const uint8_t* p) { return Generator{Le16(p), Le16(p + 2)}; };
    ChunkInfo chunk;
    while (walker.Next(chunk)) {
        if (chunk.Is("pgen")) {
            m_presetGens = ReadRecords<Generator>(reader, chunk, kGeneratorSize, generator);
        } else if (chunk.Is("inst")) {
            m_instBags.clear();
            uint8_t b[kInstrumentSize];
            // Two records are enough: the first holds the index of the first instrument's first
            // bag, and the second holds the index where those bags end.
            for (int64_t i = 0; i < 2 && chunk.Available() >= (i + 1) * kInstrumentSize; ++i) {
                if (!reader.Read(b, sizeof b)) break;
                if (i == 0) {
                    // A 20-character name fills the field with no terminator, so one is added.
                    std::memcpy(m_firstName, b, 20);
                    m_firstName[20] = '\0';
                }
                m_instBags.push_back(Le16(b + 20));
            }
        } else if (chunk.Is("ibag")) {
            // Just the first half of each bag is kept, the index of its first generator; the
            // modulator index is dropped.
            m_bagGens = ReadRecords<uint16_t>(reader, chunk, kBagSize, [](const uint8_t* p) { return Le16(p); });
        } else if (chunk.Is("igen")) {
            m_instGens = ReadRecords<Generator>(reader, chunk, kGeneratorSize, generator);
        } else if (chunk.Is("shdr")) {
            m_headers = ReadRecords<SampleHeader>(reader, chunk, kSampleHeaderSize, [](const uint8_t* p) {
                SampleHeader h{};
                std::memcpy(h.name, p, 20);  // the 21st byte stays the terminator
                h.start = Le32(p + 20);
                h.end = Le32(p + 24);
                h.loopStart = Le32(p + 28);
                h.loopEnd = Le32(p + 32);
                h.rate = Le32(p + 36);
                h.rootKey = p[40];
                h.type = Le16(p + 44);
                return h;
            });
        }
    }
}

// Makes one entry for each preset zone that names instrument 0, in file order, even when the zone
// has no key range. BuildZones looks the entries up by position, so leaving out the unset ones
// would shift those after them.
void Sf2Importer::CollectPresetRanges() {
    KeyRange range{0, 0, false};
    for (const Generator& g : m_presetGens) {
        if (g.oper == kKeyRange) {
            // The low byte is the lowest key and the high byte the highest: 0x3C24 is keys 36 to
            // 60.
            range = KeyRange{g.amount & 0xFF, g.amount >> 8, true};
        } else if (g.oper == kInstrumentGen) {
            // Only the first instrument is imported: other instruments' lists are not needed.
            if (g.amount == 0) m_presetRanges.push_back(range);
            // The instrument generator ends a preset zone, so its range must not carry over to the
            // next.
            range = KeyRange{0, 0, false};
        }
    }
}

// Walks the generators of the first instrument, collecting settings in z until a sample ID closes
// the zone. Each zone that is kept gets a sample slot, a record for BuildSamples and a layer on
// each key it covers; the other zones are counted by reason and reported at the end.
void Sf2Importer::BuildZones(Instrument* instrument) {
    if (m_instBags.size() < 2) return;
    // The first instrument's bags, and the generators of those bags.
    uint32_t bagBegin = m_instBags[0], bagEnd = m_instBags[1];
    // bagEnd is used as an index too, because the generator it names is where the last bag stops;
    // hence it must lie inside the table. With bags 0 to 3 and generator indexes 0, 5, 9, 14, the
    // instrument owns generators 0 to 13.
    if (bagBegin > bagEnd || bagEnd >= m_bagGens.size()) {
        if (m_pContext) m_pContext->AddMessage("SF2: the instrument's zone list is damaged; no zones were loaded");
        return;
    }
    size_t genBegin = m_bagGens[bagBegin];
    // Held to the generators the file really has; a start beyond that is caught by the next test.
    size_t genEnd = std::min<size_t>(m_bagGens[bagEnd], m_instGens.size());
    if (genBegin > genEnd) {
        if (m_pContext) m_pContext->AddMessage("SF2: the instrument's generator list is damaged; no zones were loaded");
        return;
    }

    uint32_t ordinal = 0, badSample = 0, leftOut = 0, beyondCap = 0;
    // Zones that share a key can be far apart in the list, so the layers are gathered for each key
    // and handed over together after the loop.
    std::vector<ZoneLayer> keyLayers[kKeyZoneNotes];
    ZoneState z;
    for (size_t i = genBegin; i < genEnd; ++i) {
        const Generator& g = m_instGens[i];
        // Times and tunings are signed, while ranges pack two unsigned bytes into the same field.
        int16_t amount = int16_t(g.amount);
        int lo = g.amount & 0xFF, hi = g.amount >> 8;
        switch (g.oper) {
            case kDelayVolEnv: z.delay = amount; break;
            case kAttackVolEnv: z.attack = amount; break;
            case kHoldVolEnv: z.hold = amount; break;
            case kSustainVolEnv: z.sustain = amount; break;
            case kReleaseVolEnv: z.release = amount; break;
            case kKeyRange:
                z.keyLow = lo;
                z.keyHigh = hi;
                z.keySet = true;
                break;
            case kVelRange:
                z.velLow = std::min(lo, kKeyZoneMaxValue);
                z.velHigh = std::min(hi, kKeyZoneMaxValue);
                break;
            case kCoarseTune: z.coarseTune = amount; break;
            // The low two bits choose the mode: 1 and 3 loop, 0 and 2 do not.
            case kSampleModes: z.loop = (g.amount & 3) == 1 || (g.amount & 3) == 3; break;
            case kScaleTuning: z.scaleTuning = amount; break;
            default: break;
        }
        if (g.oper != kSampleId) continue;

        // A sample ID ends the zone.
        KeyRange range{z.keyLow, z.keyHigh, z.keySet};
        // The zone's own range comes first, then the preset's entry at the same position. The
        // ordinal is still counted from 0 here.
        if (!range.set && ordinal < m_presetRanges.size()) range = m_presetRanges[ordinal];
        // Without a range of its own or from the preset, a zone covers every key.
        if (!range.set) range = KeyRange{0, kKeyZoneNotes - 1, true};
        // Counted before the zone can be dropped, so dropped zones keep their place in the preset
        // lookup and in the totals reported below.
        ++ordinal;
        uint32_t header = g.amount;
        // The state is copied and reset before the tests that may skip this zone; otherwise a
        // skipped zone's settings would leak into the next.
        ZoneState done = z;
        z = ZoneState();
        if (ordinal > kMaxZones) {
            ++beyondCap;
            continue;
        }
        // "EOS" is the name of the record that closes the header table, not a sample.
        if (header >= m_headers.size() || std::strcmp(m_headers[header].name, "EOS") == 0) {
            ++badSample;
            continue;
        }
        // Zones that use the same header share a slot: headers 5, 7, 5 get slots 0, 1, 0. A slot
        // is the header's position in m_slotHeaders, and BuildSamples depends on that order.
        auto found = std::find(m_slotHeaders.begin(), m_slotHeaders.end(), header);
        int slot = int(found - m_slotHeaders.begin());
        if (found == m_slotHeaders.end()) {
            // An instrument holds 16 samples: zones that need more are left out.
            if (m_slotHeaders.size() >= size_t(kInstrumentSamples)) {
                ++leftOut;
                continue;
            }
            m_slotHeaders.push_back(header);
        }
        m_zones.push_back(ZoneRecord{slot, done.coarseTune, done.loop});
        // Keys are held to the table; a range whose low key is above its high key adds no layers.
        int low = std::max(range.low, 0), high = std::min(range.high, kKeyZoneNotes - 1);
        for (int key = low; key <= high; ++key) {
            // Scale tuning 0 means that the pitch does not follow the key. The mark belongs to the
            // key, not to this one layer.
            if (done.scaleTuning == 0) instrument->m_aFixedPitch[key] = 1;
            keyLayers[key].push_back(ZoneLayer{slot, done.velLow, done.velHigh});
        }

        // Every zone rewrites the envelope and fade-out: the last one's stand.
        uint16_t x1 = ZoneTuning::EnvelopeTicks(Ticks(done.delay));
        // Envelope points are positions from the start, so each time is added to the point before
        // it. A delay of 0 timecents is 1 second, 50 ticks; an attack of 1200 is 2 seconds, 100
        // ticks more.
        uint16_t x2 = ZoneTuning::EnvelopeTicks(x1 + Ticks(done.attack));
        // With sustain 0 the last point falls on the one before it, so the hold time has no
        // effect.
        uint16_t x3 = done.sustain == 0 ? x2 : ZoneTuning::EnvelopeTicks(x2 + Ticks(done.hold));
        const uint16_t x[4] = {0, x1, x2, x3};
        const uint16_t y[4] = {0, 0, 64, 64};
        ZoneTuning::SetRealTimeVolumeEnvelope(instrument, x, y);
        // Longer releases give a smaller fade-out. Release 0 is 1 second, so the factor is 0.9^4 =
        // 0.6561 of kFadeOutMax; from 10 seconds up the factor is 0 and the floor of 80 applies.
        double seconds = std::clamp(std::exp2(done.release / 1200.0), 0.0, 10.0);
        double fade = std::max(80.0, std::pow(1.0 - seconds / 10.0, 4) * kFadeOutMax);
        instrument->SetFadeOut(uint16_t(std::trunc(fade)));
    }
    for (int key = 0; key < kKeyZoneNotes; ++key)
        if (!keyLayers[key].empty()) instrument->SetZoneLayers(key, keyLayers[key].data(), keyLayers[key].size());
    if (!m_pContext) return;
    if (beyondCap)
        m_pContext->AddMessage("SF2: the instrument has %u zones; the %u past the first %u were left out", ordinal,
                               beyondCap, kMaxZones);
    if (badSample) m_pContext->AddMessage("SF2: %u zones name samples the bank does not have", badSample);
    if (leftOut) {
        m_pContext->AddMessage("SF2: an instrument holds %d samples; %u of the %u zones were left out",
                               kInstrumentSamples, leftOut, ordinal);
    }
}

void Sf2Importer::BuildSamples(Instrument* instrument) {
    // Missing sample data are reported but do not fail the load: the samples are still made,
    // without values, so the slots used by the zones exist.
    if (!m_slotHeaders.empty() && m_pool.empty() && m_pContext) {
        m_pContext->AddMessage("SF2: the bank holds no sample data");
    }
    uint32_t cut = 0;
    for (uint32_t header : m_slotHeaders) {
        const SampleHeader& h = m_headers[header];
        // Counts the headers for the message below; the cutting itself is done in MakeSample.
        if (h.end > m_pool.size() / 2 || h.start > h.end) ++cut;
        if (h.rate == 0 && m_pContext) {
            m_pContext->AddMessage("SF2: sample %s has no sample rate; %u Hz was taken", h.name, kFallbackRate);
        }
        // Samples are added in slot order, so that the sample's index in the new instrument is the
        // slot number stored in the layers and zone records.
        instrument->AddSample(MakeSample(h));
    }
    // Each sample takes the tuning and loop mode of the last zone that plays it.
    for (const ZoneRecord& zone : m_zones) {
        Sample* sample = instrument->GetSample(zone.slot);
        const SampleHeader& h = m_headers[m_slotHeaders[size_t(zone.slot)]];
        if (!sample) continue;
        // Uses the same replacement rate as the message above, which also keeps a rate of 0 out of
        // FromRate.
        ZoneTuning::RateTuning t = ZoneTuning::FromRate(h.rate ? h.rate : kFallbackRate);
        int root = h.rootKey <= 127 ? h.rootKey : 60;  // 255 means unpitched
        // A higher root key lowers the relative note and coarse tune raises it: root 72 with
        // coarse tune 12 gives the same result as root 60 with 0. The sum is limited only once it
        // is complete.
        sample->SetRelativeNote(ZoneTuning::ClampRelativeNote(int64_t(zone.coarseTune) - root + t.note));
        sample->SetFineTune(int8_t(t.fineTune));
        // The zone may ask for a loop although the header has none or its loop was lost when the
        // sample was cut, so the points set by MakeSample are tested as well.
        bool loopable = sample->GetLoopEnd() > sample->GetLoopStart();
        sample->SetLoopType(zone.loop && loopable ? kLoopForward : kLoopNone);
    }
    if (cut && m_pContext) m_pContext->AddMessage("SF2: %u samples lie outside the sample data and were cut", cut);
}

// Copies one header's stretch of the pool into a new sample. Header positions count 16-bit values
// from the start of the pool, not bytes. Tuning and loop type are left to BuildSamples, because
// they depend on the zone.
Sample* Sf2Importer::MakeSample(const SampleHeader& h) {
    Sample* sample = new Sample();
    sample->SetName(h.name);
    sample->SetVolume(kSampleVolumeMax);
    if (h.type & 2) {
        sample->SetPanning(255);  // right
    } else if (h.type & 4) {
        sample->SetPanning(0);  // left
    }
    sample->SetBits(16);
    // The sample's values, held inside the pool.
    uint64_t poolValues = m_pool.size() / 2;
    uint64_t end = std::min<uint64_t>(h.end, poolValues);
    // The start is limited to the end that was already limited, so the length cannot go below 0.
    // With 1000 values in the pool, a header of 900..1200 becomes 900..1000, 100 values.
    uint64_t start = std::min<uint64_t>(h.start, end);
    uint32_t length = uint32_t(end - start);
    if (length > 0) {
        // If no buffer is given, the sample simply stays without values.
        if (float* values = sample->AllocData(length, 1)) {
            const uint8_t* p = m_pool.data() + start * 2;
            for (uint32_t i = 0; i < length; ++i) values[i] = float(int16_t(Le16(p + 2 * i)));
        }
    }
    // Loop points in values from the sample's start, held inside the values.
    if (h.loopEnd > h.loopStart) {
        // Signed arithmetic, because a damaged header may put the loop before the sample's start.
        // With start 900 and 100 values, a loop of 950..1100 becomes 50..200 and is held to
        // 50..100.
        int64_t loopStart = std::clamp<int64_t>(int64_t(h.loopStart) - int64_t(start), 0, length);
        int64_t loopEnd = std::clamp<int64_t>(int64_t(h.loopEnd) - int64_t(start), 0, length);
        // Limiting can leave both points equal; the loop is then not set, and BuildSamples finds
        // nothing to loop.
        if (loopEnd > loopStart) {
            sample->SetLoopStart(uint32_t(loopStart));
            sample->SetLoopEnd(uint32_t(loopEnd));
        }
    }
    sample->FinishData();
    return sample;
}
