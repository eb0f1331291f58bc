// XM modules.
#include "SongFuzz.h"
#include "engine/import/XmImporter.h"

// Only the importer type and suffix are chosen here; the template does the rest.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzSongImporter<XmImporter>(data, size, ".xm");
}
