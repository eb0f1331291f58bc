// SoundFont 2 banks.
#include "InstrumentFuzz.h"
#include "engine/import/Sf2Importer.h"

// The input is written out first, since the template takes a path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzInstrumentImporter<Sf2Importer>(FuzzWriteTemp(data, size, ".sf2"));
}
