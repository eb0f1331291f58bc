#pragma once
// SoundFont 2 banks: the bank's first instrument with its zones (key and
// velocity ranges, tuning, loop mode, volume envelope) and the samples
// those zones play.
#include <cstdint>
#include <vector>

#include "engine/import/Importers.h"

class ByteReader;
class ChunkWalker;
class Sample;

class Sf2Importer : public InstrumentImporter {
public:
    // Null when the file cannot be opened, is not "RIFF"/"sfbk" or its bank
    // name is cut short. A bank without zones gives an instrument with only
    // its name.
    Instrument* Load(const char* path) override;
    // True for "RIFF" at byte 0 and "sfbk" at byte 8.
    bool Probe(const char* path) override;

    // Zones of the instrument read at most; real instruments have a few dozen,
    // and each zone reaches up to 128 keys.
    static constexpr uint32_t kMaxZones = 512;

private:
    struct Generator {
        uint16_t oper;
        uint16_t amount;
    };
    struct SampleHeader {
        char name[21];
        uint32_t start, end, loopStart, loopEnd, rate;
        uint8_t rootKey;
        uint16_t type;
    };
    // One kept zone of the first instrument.
    struct ZoneRecord {
        int slot;
        int coarseTune;
        bool loop;
    };
    struct KeyRange {
        int low, high;
        bool set;
    };

    void Reset();
    // False when the bank's name is cut short; named tells whether it has one.
    bool ReadInfo(ByteReader& reader, ChunkWalker walker, Instrument* instrument, bool& named);
    void ReadSampleData(ByteReader& reader, ChunkWalker walker);
    void ReadPresetData(ByteReader& reader, ChunkWalker walker);
    // The preset zones' key ranges of instrument 0, in zone order.
    void CollectPresetRanges();
    void BuildZones(Instrument* instrument);
    void BuildSamples(Instrument* instrument);
    Sample* MakeSample(const SampleHeader& header);

    std::vector<uint8_t> m_pool;            // the "smpl" bytes: 16-bit values
    std::vector<Generator> m_presetGens;
    std::vector<uint16_t> m_instBags;       // first bag of each instrument record
    std::vector<uint16_t> m_bagGens;        // first generator of each instrument bag
    std::vector<Generator> m_instGens;
    std::vector<SampleHeader> m_headers;
    std::vector<KeyRange> m_presetRanges;
    std::vector<ZoneRecord> m_zones;
    std::vector<uint32_t> m_slotHeaders;    // sample header of each slot
    char m_firstName[21] = {};              // name of the first instrument record
};
