// Ogg Vorbis sample data as the song reader hands it over: bounded destination.
#include "engine/core/FileStream.h"
#include "engine/files/OggSampleCodec.h"
#include "FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    int channels = (data[0] & 1) + 1;
    std::string path = FuzzWriteTemp(data + 1, size - 1, ".ogg");
    FileStream* s = FileOpen(path.c_str(), "rb");
    if (!s) return 0;
    std::vector<float> out(8192);
    OggSampleDecoder dec;
    dec.Open();
    dec.Decode(out.data(), out.size(), s, uint32_t(size - 1), channels);
    s->Close();
    delete s;
    return 0;
}
