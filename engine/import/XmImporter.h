#pragma once
// Extended Module (XM) files read into a new song.
#include <cstdint>

#include "engine/import/ModuleImporter.h"

class XmImporter : public ModuleImporter {
public:
    // True when the stream starts with "Extended Module: ".
    bool Probe(FileStream* stream) override;

    // Song capacity the reader keeps to.
    static constexpr uint32_t kMaxPatterns = 256;
    static constexpr uint32_t kMaxInstruments = 128;
    static constexpr uint32_t kMaxTracks = 64;
    static constexpr uint32_t kMaxRows = 256;

protected:
    int ReadModule(ByteReader& reader) override;
    const char* FormatName() const override { return "XM"; }

private:
    bool ReadPatterns(ByteReader& reader, uint32_t count, uint32_t channels);
    void ReadInstruments(ByteReader& reader, uint32_t count);
};
