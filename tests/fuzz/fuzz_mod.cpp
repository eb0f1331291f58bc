// MOD modules.
#include "SongFuzz.h"
#include "engine/import/ModImporter.h"

// No file is written here: the template receives the raw bytes and the suffix.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzSongImporter<ModImporter>(data, size, ".mod");
}
