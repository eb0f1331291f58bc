// Native instrument files.
#include <memory>

#include "FuzzSupport.h"
#include "PluginFakes.h"
#include "engine/model/Instrument.h"

// Probe and Load must agree: an accepted file has to give an instrument and a refused one null, or
// the run traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SongPluginSetup setup = FuzzPluginSetup();
    std::string path = FuzzWriteTemp(data, size, ".ovi");
    NativeInstrumentImporter importer(setup);
    bool probed = importer.Probe(path.c_str());
    std::unique_ptr<Instrument> ins(importer.Load(path.c_str()));
    if (probed != (ins != nullptr)) __builtin_trap();
    return 0;
}
