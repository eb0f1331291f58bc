#pragma once
// One sample as a 44,100 Hz 16-bit PCM WAV file.
#include <cstdint>

class ChunkWriter;
class FileStream;
class Sample;

class WavWriter {
public:
    // 0 on success; 1 when the sample holds no values or the file cannot be
    // created or written completely (a file that was there before is then kept,
    // and *error, when given, holds the system's reason: 0 for none).
    uint32_t SaveSample(const char* path, const Sample* sample, int* error = nullptr);

private:
    // The header and the values; false when they do not fit a WAV file.
    bool Write(ChunkWriter& out, const float* values, uint32_t count);

    FileStream* m_pStream = nullptr;
    const Sample* m_pSample = nullptr;
    uint32_t m_nRiffSize = 0;
    uint32_t m_nChunkSize = 0;
    uint32_t m_nDataSize = 0;
    uint32_t m_nBits = 16;
    uint32_t m_nRate = 44100;
};
