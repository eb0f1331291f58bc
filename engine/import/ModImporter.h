#pragma once
// 31-sample Amiga-style modules (MOD) read into a new song.
#include <cstdint>

#include "engine/import/ModuleImporter.h"

class ModImporter : public ModuleImporter {
public:
    // True when the signature at offset 1080 is one this reader knows.
    bool Probe(FileStream* stream) override;

    static constexpr uint32_t kHeaderSize = 1084;
    static constexpr uint32_t kSamples = 31;
    static constexpr uint32_t kMaxTracks = 64;

    // Channel count spelt by the four signature bytes; -1 when they are not
    // a MOD signature.
    static int SignatureChannels(const uint8_t signature[4]);
    // Note number of an Amiga period: 0..95, or 128 for none.
    static uint8_t PeriodToNote(uint32_t period);
    // The period table's entry for a note 0..129 (0 for an empty cell or note off).
    static uint16_t NotePeriod(int note);

protected:
    int ReadModule(ByteReader& reader) override;
    const char* FormatName() const override { return "MOD"; }
};
