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
#include "engine/plugins/PluginPath.h"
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

// What a kept effect slot and a kept synth answer alike. Base is MultiFx or Synth.
template <class Base>
class Unloaded : public Base {
public:
    explicit Unloaded(KeptPluginRecord record) : m_kept(std::move(record)) {}

    bool Load(const char*) override { return false; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    const char* GetPath() override { return m_kept.path.c_str(); }
    // The stored display name, or the file's name when the record has none.
    const char* GetName() override {
        m_shownName = m_kept.hasName ? m_kept.name : PluginDisplayName(m_kept.path);
        return m_shownName.c_str();
    }
    void SetName(const char* name) override {
        m_kept.name = name ? name : "";
        m_kept.hasName = true;
    }
    const char* GetProgramName() override { return ""; }
    int32_t GetNumParams() override { return int32_t(m_kept.params.size()); }
    // The values as stored; nothing sets them, as the plug-in is not there.
    float GetParameter(int32_t i) override {
        return i >= 0 && size_t(i) < m_kept.params.size() ? m_kept.params[size_t(i)] : 0.0f;
    }

    const KeptPluginRecord& Kept() const { return m_kept; }
    KeptPluginRecord& Kept() { return m_kept; }

private:
    KeptPluginRecord m_kept;
    std::string m_shownName;
};

class UnloadedEffect final : public Unloaded<MultiFx> {
public:
    using Unloaded::Unloaded;
    // Nothing comes out of the slot.
    int32_t Process(float* block, int32_t frames, int32_t mode) override;
    int32_t Unload() override { return 0; }
};

// Renders nothing: the block render's cleared buffer stays silent.
class UnloadedSynth final : public Unloaded<Synth> {
public:
    using Unloaded::Unloaded;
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
