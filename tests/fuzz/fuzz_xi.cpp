// XI instruments.
#include "InstrumentFuzz.h"
#include "engine/import/XiImporter.h"

// The template works from a path, so the bytes go to disk first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzInstrumentImporter<XiImporter>(FuzzWriteTemp(data, size, ".xi"));
}
