// IFF samples on their own: the importer's probe takes no file, and its load
// reads the whole file as signed 8-bit mono data, headers included.
#include <memory>

#include "FuzzSupport.h"
#include "engine/import/SampleImporters.h"
#include "engine/model/Sample.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = FuzzWriteTemp(data, size, ".iff");
    IffImporter iff;
    if (iff.Probe(path.c_str())) __builtin_trap();
    std::unique_ptr<Sample> sample(iff.Load(path.c_str()));
    if (!sample) {
        // Only an empty file may give no sample.
        if (size != 0) __builtin_trap();
        return 0;
    }
    sample->FinishData();
    if (sample->GetLength() != size || iff.GetSourceRate() != 0 || iff.GetLoopEnd() != 0) __builtin_trap();
    if (size == 0) return 0;
    const float* values = sample->GetData();
    if (sample->GetChannels() != 1 || !values) __builtin_trap();
    for (size_t i = 0; i < size; ++i)
        if (values[i] != float(int8_t(data[i])) * 256.0f) __builtin_trap();
    return 0;
}
