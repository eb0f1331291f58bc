#pragma once
// Extended Module (XM) files read into a new song.
#include <array>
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
    // dropped counts the cells whose effect was left out, by XM effect number.
    bool ReadPatterns(ByteReader& reader, uint32_t count, uint32_t channels, std::array<uint32_t, 256>& dropped);
    void ReadInstruments(ByteReader& reader, uint32_t count);
};
