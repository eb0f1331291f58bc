// Sample files: the WAV reader on anything, and the raw reader behind it.
#include <memory>

#include "FuzzSupport.h"
#include "engine/import/SampleImporters.h"
#include "engine/model/Sample.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = FuzzWriteTemp(data, size, ".wav");
    WavImporter wav;
    wav.Probe(path.c_str());
    std::unique_ptr<Sample> sample(wav.Load(path.c_str()));
    if (sample) {
        sample->FinishData();
        if (wav.GetLoopEnd() > sample->GetLength()) __builtin_trap();
    }
    RawSampleImporter raw;
    std::unique_ptr<Sample> rawSample(raw.Load(path.c_str()));
    if (!rawSample || rawSample->GetLength() != size) __builtin_trap();
    return 0;
}
