/*
 * Keeps the preset envelopes and macros in memory and moves them to and from one fixed-size binary
 * file. Both directions walk the presets by flat number through GetPreset and then the macros, so
 * the two loops must keep the same order and record sizes. Writing builds the whole image first
 * and passes it on in a single call; reading fills the object record by record and stops at the
 * first incomplete one.
 */
#include "app/config/EnvPresets.h"

#include "engine/core/FileStream.h"
#include "engine/files/ReplaceFile.h"

EnvPresets::EnvPresets() {
    for (auto& run : envelopePresets) {
        for (Envelope& e : run) e.Reset();
    }
}

Envelope* EnvPresets::GetPreset(int k) {
    // Preset 13 is run 1, place 5.
    return (k >= 0 && k < kPresetCount) ? &envelopePresets[k / kPerRun][k % kPerRun] : nullptr;
}

const Envelope* EnvPresets::GetPreset(int k) const {
    return (k >= 0 && k < kPresetCount) ? &envelopePresets[k / kPerRun][k % kPerRun] : nullptr;
}

CommandMacro* EnvPresets::GetMacro(int i) {
    return (i >= 0 && i < kMacroCount) ? &macros[i] : nullptr;
}

const CommandMacro* EnvPresets::GetMacro(int i) const {
    return (i >= 0 && i < kMacroCount) ? &macros[i] : nullptr;
}

bool EnvPresets::WriteEnvFile(const char* path, int* error) const {
    uint8_t bytes[kFileSize];
    uint8_t* p = bytes;
    for (int k = 0; k < kPresetCount; ++k, p += kEnvelopeRecordSize) GetPreset(k)->ToBytes(p);
    for (const CommandMacro& m : macros) {
        const uint16_t fields[3] = {m.effect, m.parameter, m.volume};
        // Low byte first: 0x1234 is stored as 34 12, which ReadEnvFile puts together again.
        for (uint16_t v : fields) {
            *p++ = uint8_t(v);
            *p++ = uint8_t(v >> 8);
        }
    }
    ReplaceFile file;
    FileStream* f = file.Open(path);
    const bool ok = f && file.Finish(FileWrite(bytes, sizeof bytes, 1, f) == 1);
    if (error) *error = ok ? 0 : file.Error();
    return ok;
}

bool EnvPresets::ReadEnvFile(const char* path) {
    FileStream* f = FileOpen(path, "rb");
    if (!f) return false;
    // Each record lands here first, so a cut-off one never reaches a preset.
    uint8_t record[kEnvelopeRecordSize];
    bool more = true;
    for (int k = 0; k < kPresetCount && more; ++k) {
        more = FileRead(record, sizeof record, 1, f) == 1;
        if (!more) break;
        Envelope* e = GetPreset(k);
        e->FromBytes(record);
        e->Validate();
    }
    for (int i = 0; i < kMacroCount && more; ++i) {
        uint8_t m[kMacroRecordSize];
        more = FileRead(m, sizeof m, 1, f) == 1;
        if (!more) break;
        macros[i].effect = uint16_t(m[0] | m[1] << 8);
        macros[i].parameter = uint16_t(m[2] | m[3] << 8);
        macros[i].volume = uint16_t(m[4] | m[5] << 8);
    }
    FileClose(f);
    delete f;
    return true;
}
