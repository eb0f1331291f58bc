/*
 * Turns a sample's float values into a 16-bit PCM WAV file by way of ReplaceFile. SaveSample
 * checks the sample and opens the target, then hands a ChunkWriter to Write, which puts zeros in
 * the size fields and patches them once the sizes are known. The result of Write and the writer's
 * own state together tell Finish whether the file is complete.
 */
#include "engine/files/WavWriter.h"

#include "engine/core/FileStream.h"
#include "engine/files/ChunkIo.h"
#include "engine/files/ReplaceFile.h"
#include "engine/model/Sample.h"

uint32_t WavWriter::SaveSample(const char* path, const Sample* sample, int* error) {
    if (error) *error = 0;
    m_pSample = sample;
    const float* values = sample ? sample->GetData() : nullptr;
    uint32_t count = sample ? sample->GetLength() : 0;
    if (!values || count == 0) return 1;
    ReplaceFile file;
    m_pStream = file.Open(path);
    bool complete = false;
    if (m_pStream) {
        ChunkWriter out(m_pStream);
        complete = Write(out, values, count) && out.Ok();
    }
    m_pStream = nullptr;
    const bool saved = file.Finish(complete);
    if (error) *error = file.Error();
    return saved ? 0 : 1;
}

bool WavWriter::Write(ChunkWriter& out, const float* values, uint32_t count) {
    const uint32_t channels = uint32_t(m_pSample->GetChannels());
    const uint32_t frames = count / channels;
    const uint32_t blockAlign = 2 * channels;
    // The RIFF size field has 32 bits and counts 36 header bytes besides the data. The product is
    // taken in 64 bits, so a long sample cannot wrap round and pass this test.
    if (uint64_t(frames) * blockAlign > 0xFFFFFFFFull - 36) return false;  // too long for a WAV file
    out.Bytes("RIFF", 4);
    out.U32(0);
    out.Bytes("WAVE", 4);
    out.Bytes("fmt ", 4);
    int64_t fmtSize = out.Tell();
    out.U32(0);
    out.U16(1);
    out.U16(channels);
    out.U32(m_nRate);
    out.U32(blockAlign * m_nRate);
    out.U16(blockAlign);
    out.U16(m_nBits);
    m_nChunkSize = 16;
    out.PatchU32(fmtSize, m_nChunkSize);
    out.Bytes("data", 4);
    int64_t dataSize = out.Tell();
    out.U32(0);
    uint8_t buf[4096];
    const uint32_t total = frames * channels;
    for (uint32_t i = 0; i < total && out.Ok();) {
        // The buffer holds 2048 values: 5000 values go out as 2048, 2048 and 904.
        uint32_t n = total - i < sizeof buf / 2 ? total - i : uint32_t(sizeof buf / 2);
        for (uint32_t k = 0; k < n; ++k) {
            uint16_t v = uint16_t(SaturateToInt16(values[i + k]));
            buf[2 * k] = uint8_t(v);
            buf[2 * k + 1] = uint8_t(v >> 8);
        }
        out.Bytes(buf, size_t(n) * 2);
        i += n;
    }
    m_nDataSize = total * 2;
    out.PatchU32(dataSize, m_nDataSize);
    // 36 is "WAVE" (4), the whole fmt chunk (24) and the data chunk's header (8). 100 stereo
    // frames make 400 data bytes and a RIFF size of 436.
    m_nRiffSize = 36 + m_nDataSize;
    out.PatchU32(4, m_nRiffSize);
    return true;
}
