#pragma once
// AKP sampler programs: RIFF "APRG" files whose key groups name WAV files
// that lie beside the program.
#include <cstdint>
#include <string>

#include "engine/import/Importers.h"

class ByteReader;
class ChunkWalker;
class Sample;

class AkpImporter : public InstrumentImporter {
public:
    // Null when the file cannot be opened or is not "RIFF"/"APRG". A zone's
    // WAV file is looked up by bare name in the program's own folder, case
    // not minded; one that is missing leaves its sample slot empty.
    Instrument* Load(const char* path) override;
    // True for "RIFF" at byte 0 and "APRG" at byte 8.
    bool Probe(const char* path) override;

private:
    struct KeyGroup;
    struct Zone;

    void ReadKeyGroup(ByteReader& reader, ChunkWalker walker, Instrument* instrument);
    void TakeZone(const KeyGroup& group, const Zone& zone, Instrument* instrument);
    // The zone's sample loaded and tuned, or null (the reason is reported).
    Sample* LoadZoneSample(const KeyGroup& group, const Zone& zone);

    int32_t m_nZones = 0;        // zones handled in this load: the slot of the next sample
    uint32_t m_nZonesFound = 0;  // zones the program names, kept or not
    std::string m_folder;        // the program's folder, with its trailing separator
};
