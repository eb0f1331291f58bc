#pragma once
// Sample files read into a new sample: uncompressed PCM WAV files, and any
// other file as raw signed 8-bit data. The IFF importer keeps its place in
// the order but accepts no file, so IFF files load as raw data too.
#include <cstdint>
#include <string>

#include "engine/import/Importers.h"

class WavImporter : public SampleImporter {
public:
    Sample* Load(const char* path) override;
    // True when the file starts with "RIFF" and has "WAVE" at byte 8.
    bool Probe(const char* path) override;
    uint32_t GetSourceRate() override { return m_nRate; }
    uint32_t GetLoopStart() override { return m_nLoopStart; }
    uint32_t GetLoopEnd() override { return m_nLoopEnd; }
    uint32_t GetUnityNote() override { return m_nUnityNote; }
    // Why the last load failed, empty after a successful one.
    const char* GetError() const { return m_error.c_str(); }

private:
    Sample* Fail(const char* log, const char* text);

    uint32_t m_nRate = 0;
    uint32_t m_nLoopStart = 0;
    uint32_t m_nLoopEnd = 0;
    uint32_t m_nUnityNote = 60;
    std::string m_error;
};

class RawSampleImporter : public SampleImporter {
public:
    Sample* Load(const char* path) override;
    // True for any file that can be opened for reading.
    bool Probe(const char* path) override;
    uint32_t GetSourceRate() override { return 0; }
    uint32_t GetLoopStart() override { return 0; }
    uint32_t GetLoopEnd() override { return 0; }
    uint32_t GetUnityNote() override { return 60; }
};

class IffImporter : public RawSampleImporter {
public:
    bool Probe(const char*) override { return false; }
};
