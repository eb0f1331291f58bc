/*
 * Turns WAV files and raw bytes into samples whose float values lie on the 16-bit scale. The WAV
 * loader first gathers format, data bytes and loop points from the chunks, and converts only after
 * the walk, since the loop may stand before or after the data and must be held to the final frame
 * count. The raw loader converts block by block as it reads. Failures return null; the WAV loader
 * also records the reason for GetError.
 */
#include "engine/import/SampleImporters.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/import/ByteReader.h"
#include "engine/import/InputFile.h"
#include "engine/model/Sample.h"

namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A sample's value count is 32 bits.
constexpr int64_t kMaxValues = 0xFFFFFFF0;

}  // namespace

// Returns null so that a caller can log, record the reason and leave in one statement.
Sample* WavImporter::Fail(const char* log, const char* text) {
    LogPrintf("%s", log);
    m_error = text;
    return nullptr;
}

bool WavImporter::Probe(const char* path) { return IsRiffForm(path, "WAVE"); }

Sample* WavImporter::Load(const char* path) {
    // The getters report these fields, so they are reset before anything can fail; otherwise a
    // failed load would still show the last file's values.
    m_nRate = 0;
    m_nLoopStart = 0;
    m_nLoopEnd = 0;
    m_nUnityNote = 60;
    m_error.clear();
    InputFile file(path);
    if (!file.get()) return Fail("\t- ERROR: can't open file\n", "the file cannot be opened");
    ByteReader reader(file.get());
    uint8_t head[12];
    if (!reader.Read(head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0) {
        return Fail("\t- ERROR: not a WAV file\n", "not a WAV file");
    }
    if (std::memcmp(head + 8, "WAVE", 4) != 0) return Fail("\t- ERROR: not WAVE format\n", "not WAVE format");

    // The chunks are walked to the end of the file, whatever the RIFF size says.
    ChunkWalker walker(reader, 12, reader.Size(), false, true);
    ChunkInfo chunk;
    bool haveFormat = false;
    uint16_t channels = 0, bits = 0;
    bool haveData = false;
    std::vector<uint8_t> pcm;
    uint32_t smplStart = 0, smplEnd = 0;
    try {
        while (walker.Next(chunk)) {
            if (chunk.Is("fmt ") && !haveFormat) {
                if (chunk.Available() < 16) {
                    return Fail("\t- ERROR: format header not found\n", "the format header is cut short");
                }
                // The fields are read in file order; the two results that are dropped only move
                // the reader on to the bit depth.
                uint16_t tag = reader.U16LE();
                channels = reader.U16LE();
                m_nRate = reader.U32LE();
                reader.U32LE();  // bytes per second
                reader.U16LE();  // block align
                bits = reader.U16LE();
                // Tag 1 is plain PCM.
                if (tag != 1) {
                    return Fail("\t- ERROR: compresed WAVE data not supported\n",
                                "compressed WAVE data are not supported");
                }
                haveFormat = true;
            } else if (chunk.Is("data") && !haveData) {
                // The format must come first, because the channel and bit checks below need it.
                if (!haveFormat) return Fail("\t- ERROR: format header not found\n", "no format header before the data");
                if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16)) {
                    return Fail("\t- ERROR: unsupported channels or bits\n",
                                "only 8- and 16-bit mono or stereo data are supported");
                }
                // Held to what the file holds, whatever the chunk declares.
                pcm.resize(size_t(chunk.Available()));
                // Shrinks the buffer to the bytes that really arrived, so a short read adds no
                // false silence.
                pcm.resize(reader.ReadUpTo(pcm.data(), pcm.size()));
                haveData = true;
            } else if (chunk.Is("smpl")) {
                uint8_t smpl[36];
                if (chunk.Available() < int64_t(sizeof smpl)) continue;
                // A failed read here ends the walk without failing the load; what was gathered so
                // far is still used.
                if (!reader.Read(smpl, sizeof smpl)) break;
                m_nUnityNote = Le32(smpl + 12);
                // The count of loops is at byte 28 and the loop records follow the 36 fixed bytes.
                // Just the first record is taken, with its start at byte 8 and its end at byte 12.
                if (Le32(smpl + 28) > 0 && chunk.Available() >= int64_t(sizeof smpl) + 24) {
                    uint8_t loop[24];
                    if (!reader.Read(loop, sizeof loop)) break;
                    smplStart = Le32(loop + 8);
                    smplEnd = Le32(loop + 12);
                }
            }
        }
        if (!haveFormat) return Fail("\t- ERROR: format header not found\n", "format header not found");

        // With no data chunk the count is 0 and an empty sample is returned, not an error. An odd
        // last byte of 16-bit data is dropped.
        size_t count = bits == 16 ? pcm.size() / 2 : pcm.size();
        if (int64_t(count) > kMaxValues) return Fail("\t- ERROR: sample too long\n", "the sample is too long");
        std::vector<float> values(count);
        if (bits == 16) {
            // The low byte comes first, and the cast restores the sign: bytes 00 80 (hex) give
            // -32768.
            for (size_t i = 0; i < count; ++i) values[i] = float(int16_t(pcm[2 * i] | (pcm[2 * i + 1] << 8)));
        } else {
            // 8-bit WAV data are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
            // 255 becomes 32512.
            for (size_t i = 0; i < count; ++i) values[i] = float(int(pcm[i]) - 128) * 256.0f;
        }
        // Loop points are held inside the frames the file holds.
        uint32_t frames = channels ? uint32_t(count / channels) : 0;
        // The end is limited first and the start then to that end, so the start cannot pass it.
        // For 1000 stereo values, 500 frames, a loop of 100..600 becomes 100..500; without a loop
        // record both are 0.
        m_nLoopEnd = std::min(smplEnd, frames);
        m_nLoopStart = std::min(smplStart, m_nLoopEnd);

        Sample* sample = new Sample();
        // The count is in values, not frames, and the test above makes it fit 32 bits.
        if (count > 0) sample->SetData(values.data(), uint32_t(count), channels, false);
        sample->SetBits(uint8_t(bits == 16 ? 16 : 8));
        return sample;
    } catch (const std::bad_alloc&) {
        return Fail("\t- ERROR: out of memory\n", "not enough memory for the sample");
    }
}

bool RawSampleImporter::Probe(const char* path) {
    InputFile file(path);
    return file.get() != nullptr;
}

Sample* RawSampleImporter::Load(const char* path) {
    InputFile file(path);
    if (!file.get()) return nullptr;
    ByteReader reader(file.get());
    try {
        // Read in blocks, so that memory follows what the file really holds.
        std::vector<float> values;
        std::vector<uint8_t> block(65536);
        for (;;) {
            size_t got = reader.ReadUpTo(block.data(), block.size());
            // Tested before the block is added, so the final count still fits the 32 bits it is
            // cast to.
            if (int64_t(values.size() + got) > kMaxValues) return nullptr;
            for (size_t i = 0; i < got; ++i) values.push_back(float(int8_t(block[i])) * 256.0f);
            // A block that is not full marks the end of the file. A file of exactly 65536 bytes
            // takes a second read, which gets 0 bytes.
            if (got < block.size()) break;
        }
        Sample* sample = new Sample();
        // An empty file gives a sample without data rather than a failure.
        if (!values.empty()) sample->SetData(values.data(), uint32_t(values.size()), 1, false);
        return sample;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
