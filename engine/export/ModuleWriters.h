#pragma once
// Songs written as XM and MOD modules: only what the formats can hold (one
// sample per note, the first envelope of each kind, one channel per sample).
#include <cstdint>
#include <string>
#include <vector>

class FileStream;
class Song;

class XmWriter {
public:
    static constexpr const char* kTrackerName = "Orvel Rivuved";

    // 0 on success; non-zero when the song cannot be written as XM or the
    // stream failed. Error() says why.
    int Save(FileStream* stream, const Song* song);
    // The whole file in memory; empty on failure.
    std::vector<uint8_t> Build(const Song* song);
    const std::string& Error() const { return m_error; }

private:
    bool WritePattern(std::vector<uint8_t>& out, const Song* song, int slot);
    void WriteInstrument(std::vector<uint8_t>& out, const Song* song, int slot);
    std::string m_error;
};

class ModWriter {
public:
    // Channels a MOD file gets at most.
    static constexpr int kMaxChannels = 32;

    int Save(FileStream* stream, const Song* song);
    std::vector<uint8_t> Build(const Song* song);
    const std::string& Error() const { return m_error; }
    // The four signature bytes for a channel count (1..32).
    static void Signature(int channels, char out[4]);

private:
    std::string m_error;
};
