/*
 * Carries the state of a kept record over to a real plug-in and keeps a slot without its plug-in
 * silent. TakeOverKeptRecord checks that the old object is a kept one and that both name the same
 * file; ApplyKeptRecord then copies the display name, parameters and slot settings. The casts give
 * null for a hosted plug-in and for an empty slot alike, so callers need not tell these apart.
 */
#include "engine/plugins/UnloadedPlugin.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/plugins/PluginPath.h"

namespace {

template <class Plugin>
void ApplyParams(const KeptPluginRecord& kept, Plugin* plugin) {
    const int32_t has = plugin->GetNumParams();
    // The shorter list ends the loop: ten stored values on a plug-in with eight parameters set 0
    // to 7, and a count of zero or less sets none.
    for (size_t i = 0; i < kept.params.size() && int64_t(i) < int64_t(has); ++i) {
        const float v = kept.params[i];
        // The finite test comes first because a clamp does not turn a NaN into a number. A skipped
        // parameter keeps the plug-in's own value, while a stored 1.5 is set as 1.0.
        if (std::isfinite(v)) plugin->SetParameter(int32_t(i), std::clamp(v, 0.0f, 1.0f));
    }
}

}  // namespace

// The block is overwritten in place, so what was sent into the slot is dropped and not passed
// through.
int32_t UnloadedEffect::Process(float* block, int32_t frames, int32_t) {
    // The block holds mono values (the slot says it is neither stereo in nor out).
    if (block && frames > 0) std::fill_n(block, frames, 0.0f);
    return 0;
}

const KeptPluginRecord* KeptRecordOf(MultiFx* fx) {
    auto* kept = dynamic_cast<UnloadedEffect*>(fx);
    return kept ? &kept->Kept() : nullptr;
}

const KeptPluginRecord* KeptRecordOf(Synth* synth) {
    auto* kept = dynamic_cast<UnloadedSynth*>(synth);
    return kept ? &kept->Kept() : nullptr;
}

void ApplyKeptRecord(UnloadedEffect& kept, MultiFx* fx) {
    const KeptPluginRecord& r = kept.Kept();
    if (r.hasName) fx->SetName(r.name.c_str());
    if (r.settingsRead) {
        // Goes through the virtual call, as a host may do more on a switch than store the flag;
        // the other settings are plain fields.
        fx->SetEnabled(kept.m_bEnabled != 0);
        fx->m_nOutputBus = kept.m_nOutputBus;
        fx->m_fVolume = kept.m_fVolume;
        fx->m_fPan = kept.m_fPan;
        fx->m_bMute = kept.m_bMute;
    }
    ApplyParams(r, fx);
}

void ApplyKeptRecord(UnloadedSynth& kept, Synth* synth) {
    const KeptPluginRecord& r = kept.Kept();
    if (r.hasName) synth->SetName(r.name.c_str());
    ApplyParams(r, synth);
    // Name and parameters are applied even when the settings were not read whole; the new synth
    // then keeps its own sends, routes and mix values.
    if (!r.settingsRead) return;
    synth->m_bMute = kept.m_bMute;
    synth->m_nOutputBus = kept.m_nOutputBus;
    std::copy(std::begin(kept.m_aSends), std::end(kept.m_aSends), synth->m_aSends);
    synth->m_fPan = kept.m_fPan;
    synth->m_fVolume = kept.m_fVolume;
    synth->m_bDirectOutput = kept.m_bDirectOutput;
    std::copy(std::begin(kept.m_aSubGroupRoutes), std::end(kept.m_aSubGroupRoutes), synth->m_aSubGroupRoutes);
}

void TakeOverKeptRecord(MultiFx* old, MultiFx* incoming) {
    auto* kept = dynamic_cast<UnloadedEffect*>(old);
    if (kept && incoming && SamePluginFile(kept->GetPath(), incoming->GetPath())) ApplyKeptRecord(*kept, incoming);
}

void TakeOverKeptRecord(Synth* old, Synth* incoming) {
    auto* kept = dynamic_cast<UnloadedSynth*>(old);
    if (kept && incoming && SamePluginFile(kept->GetPath(), incoming->GetPath())) ApplyKeptRecord(*kept, incoming);
}

bool SamePluginFile(const char* a, const char* b) {
    if (!a || !b) return false;
    const std::string x = PluginBaseName(a), y = PluginBaseName(b);
    // Folders are ignored, so "/a/Echo.so" matches "b\echo.SO". Two empty names do not count as
    // the same file.
    return !x.empty() && strcasecmp(x.c_str(), y.c_str()) == 0;
}
