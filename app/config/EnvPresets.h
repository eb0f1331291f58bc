#pragma once
// The editor's preset envelopes and command/volume macros, kept between runs in
// the binary file "Env.cfg" (no header: 4 runs of 8 envelope records of 56 bytes,
// then 10 macros of 6 bytes; 1,852 bytes).
#include <cstdint>

#include "engine/model/Envelope.h"

struct CommandMacro {
    uint16_t effect = 0;
    uint16_t parameter = 0;
    uint16_t volume = 0;    // a cell's 16-bit volume field
};

class EnvPresets {
public:
    static constexpr const char* kFileName = "Env.cfg";   // in the start folder
    static constexpr int kRuns = 4;
    static constexpr int kPerRun = 8;
    static constexpr int kPresetCount = kRuns * kPerRun;
    static constexpr int kMacroCount = 10;
    static constexpr int kMacroRecordSize = 6;
    static constexpr int kFileSize = kPresetCount * kEnvelopeRecordSize + kMacroCount * kMacroRecordSize;

    static_assert(kFileSize == 1852, "Env.cfg is 1,852 bytes");

    // Reset presets, zero macros.
    EnvPresets();

    // Preset k (0..31) is run k / 8, place k % 8; null outside.
    Envelope* GetPreset(int k);
    const Envelope* GetPreset(int k) const;
    CommandMacro* GetMacro(int i);
    const CommandMacro* GetMacro(int i) const;

    // Through the safe replace: false, with the old file left whole, when the
    // file cannot be created or was not written completely; error then gets
    // the system's error number (0 when it gave none).
    bool WriteEnvFile(const char* path, int* error = nullptr) const;
    // False when the file cannot be opened; then nothing changes. A short file
    // fills the records it holds whole; every envelope read is validated.
    bool ReadEnvFile(const char* path);

    Envelope envelopePresets[kRuns][kPerRun];
    CommandMacro macros[kMacroCount];
};
