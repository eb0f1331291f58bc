#pragma once
// Sample values as an Ogg Vorbis stream inside the song file (VBR quality 0.5,
// serial 0, no comments). Values are floats on the 16-bit scale.
#include <cstddef>
#include <cstdint>
#include <vector>

class FileStream;

class OggSampleEncoder {
public:
    bool Setup(const float* values, bool stereo, uint32_t rate, uint32_t frames, FileStream* stream);
    // False when the encoder cannot be set up for the channel count and rate,
    // or when writing the pages failed.
    bool Encode();
    void Close() { m_active = 0; }
    bool IsActive() const { return m_active != 0; }

private:
    uint8_t m_active = 0;
    FileStream* m_stream = nullptr;
    uint8_t m_stereo = 0;
    uint32_t m_frames = 0;
    uint32_t m_rate = 0;
    const float* m_values = nullptr;
};

class OggSampleDecoder {
public:
    bool Open() {
        m_active = 1;
        return true;
    }
    void Close() { m_active = 0; }

    // Reads at most byteCount bytes of Ogg data from the stream and writes the
    // decoded values (interleaved when stereo) into destination, stopping at
    // capacity values. A stream whose channel count is not the expected one
    // (1 or 2) is refused. Returns the number of values written.
    size_t Decode(float* destination, size_t capacity, FileStream* stream, uint32_t byteCount, int channels);
    // The same into out, which ends up holding exactly the values decoded: its
    // memory follows what the stream really holds, not the capacity asked for.
    size_t Decode(std::vector<float>& out, size_t capacity, FileStream* stream, uint32_t byteCount, int channels);

private:
    // put (at, values, n) stores n converted values at value index at.
    template <typename Put>
    size_t DecodeInto(Put put, size_t capacity, FileStream* stream, uint32_t byteCount, int channels);

    uint8_t m_active = 0;
};
