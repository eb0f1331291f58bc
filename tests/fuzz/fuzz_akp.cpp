// AKP programs. A zone named "S" finds a small WAV file beside the program.
#include <cstdio>

#include "InstrumentFuzz.h"
#include "engine/import/AkpImporter.h"

namespace {

void WriteZoneSample(const std::string& programPath) {
    static bool written = false;
    if (written) return;
    written = true;
    // RIFF WAVE, 8363 Hz mono 16-bit, four values.
    static const uint8_t wav[] = {
        'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
        0xAB, 0x20, 0, 0, 0x56, 0x41, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 8, 0, 0, 0, 0, 0, 0x10, 0,
        0x20, 0, 0x30, 0};
    std::string path = programPath.substr(0, programPath.find_last_of('/') + 1) + "S.WAV";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(wav, 1, sizeof wav, f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = FuzzWriteTemp(data, size, ".akp");
    WriteZoneSample(path);
    return FuzzInstrumentImporter<AkpImporter>(path);
}
