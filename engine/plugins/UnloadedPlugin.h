#pragma once
// A plug-in record kept without its plug-in: the slot holds the library's
// name, the display name, the parameters and the slot's settings, makes no
// sound, and a save writes them back as they were read. The song reader reads
// every plug-in record into one of these and then makes the plug-in from it;
// the record of a plug-in that faulted stays one (left unloaded) until the user
// loads a plug-in into its slot.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"

// What a plug-in record holds besides the slot settings (which live in the
// MultiFx or Synth fields of the object).
struct KeptPluginRecord {
    uint32_t recordVersion = 0; // of the record in the file
    std::string path;          // as stored in the file
    std::string name;          // the display name, when the record has one
    bool hasName = false;
    bool settingsRead = false; // the slot settings were read whole
    std::vector<float> params; // as stored (a non-number included)
    bool faulted = false;      // left unloaded because the plug-in faulted
};

class UnloadedEffect final : public MultiFx {
public:
    explicit UnloadedEffect(KeptPluginRecord record) : m_kept(std::move(record)) {}

    bool Load(const char*) override { return false; }
    // Nothing comes out of the slot.
    int32_t Process(float* block, int32_t frames, int32_t mode) override;
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t Unload() override { return 0; }
    const char* GetPath() override { return m_kept.path.c_str(); }
    const char* GetName() override;
    void SetName(const char* name) override;
    const char* GetProgramName() override { return ""; }
    int32_t GetNumParams() override { return int32_t(m_kept.params.size()); }
    float GetParameter(int32_t i) override;

    const KeptPluginRecord& Kept() const { return m_kept; }
    KeptPluginRecord& Kept() { return m_kept; }

private:
    KeptPluginRecord m_kept;
    std::string m_shownName;
};

class UnloadedSynth final : public Synth {
public:
    explicit UnloadedSynth(KeptPluginRecord record) : m_kept(std::move(record)) {}

    bool Load(const char*) override { return false; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    const char* GetPath() override { return m_kept.path.c_str(); }
    const char* GetName() override;
    void SetName(const char* name) override;
    const char* GetProgramName() override { return ""; }
    int32_t GetNumParams() override { return int32_t(m_kept.params.size()); }
    float GetParameter(int32_t i) override;

    const KeptPluginRecord& Kept() const { return m_kept; }
    KeptPluginRecord& Kept() { return m_kept; }

private:
    KeptPluginRecord m_kept;
    std::string m_shownName;
};

// The kept record of a slot object that is one, else null.
const KeptPluginRecord* KeptRecordOf(MultiFx* fx);
const KeptPluginRecord* KeptRecordOf(Synth* synth);

// Gives a plug-in made from a kept record what the record holds: the display
// name, the parameters it has (finite values, held within 0..1) and, when
// they were read, the slot settings.
void ApplyKeptRecord(UnloadedEffect& kept, MultiFx* fx);
void ApplyKeptRecord(UnloadedSynth& kept, Synth* synth);

// A plug-in loaded into a slot that holds a kept record of the same library
// takes that record's state (the user loading it again after a fault).
void TakeOverKeptRecord(MultiFx* old, MultiFx* incoming);
void TakeOverKeptRecord(Synth* old, Synth* incoming);

// True when both paths name the same library file (file names, case aside).
bool SamePluginFile(const char* a, const char* b);
