#pragma once
// One WAV file of a render: the 44-byte PCM header, then interleaved stereo
// frames at 8, 16 or 32 bits; the sizes are patched when the file is closed.
// The file is written beside its place and replaces a file of its name only
// when closed whole: a writer that failed, or that is never closed, leaves
// the file that was there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/ReplaceFile.h"

class FileStream;

class RenderWavWriter {
public:
    // The largest data size a RIFF file can describe.
    static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

    RenderWavWriter() = default;
    RenderWavWriter(const RenderWavWriter&) = delete;
    RenderWavWriter& operator=(const RenderWavWriter&) = delete;

    // Creates the file and writes the header; false (nothing open) when the
    // file cannot be created or bits is not 8, 16 or 32.
    bool Open(const std::string& path, uint32_t rate, uint32_t bits);
    // Bytes gathered before one write to the file: a few large writes cost the
    // system far less than one small write per block.
    static constexpr size_t kWriteChunkBytes = 128 * 1024;

    // Appends frames of interleaved stereo values on the 16-bit scale. Frames
    // that would take the file past what RIFF can describe are not written.
    void WriteFrames(const float* stereo, uint32_t frames);
    // Patches the sizes, closes and puts the file in place. False when
    // anything failed to write (nothing is replaced then).
    bool Close();

    bool IsOpen() const { return m_open; }
    // True once a write failed: the file will not be put in place.
    bool Failed() const { return m_failed; }
    // The system's reason for the first failure (0: none known).
    int Error() const { return m_file.Error(); }
    uint32_t DataSize() const { return m_dataSize; }
    bool Full() const { return m_full; }

private:
    bool m_open = false;
    ReplaceFile m_file;
    FileStream* m_stream = nullptr;   // m_file's
    uint32_t m_riffSize = 0;
    uint32_t m_formatSize = 16;
    uint32_t m_dataSize = 0;
    uint32_t m_rate = 44100;
    uint32_t m_bits = 16;
    int64_t m_dataSizeAt = 40;
    bool m_full = false;
    bool m_failed = false;
    std::vector<uint8_t> m_buffer;   // converted bytes not yet written: the first m_pending
    size_t m_pending = 0;

    // Writes the pending bytes to the file.
    void FlushPending();
};
