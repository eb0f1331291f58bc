/*
 * Keeps two notes per thread, the plug-in call in progress and the place a plug-in is being made
 * for, and copies them into one process-wide record when a fault is kept. Each scope object saves
 * the note it replaces and puts it back when destroyed, so nested scopes must end in reverse
 * order. KeepFaultedPlugin has to run on the thread that faulted, as it reads that thread's notes.
 * Another thread may then fetch the record, with g_keptState ordering the write before the read.
 */
#include "engine/plugins/PluginCall.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

struct CallNote {
    PluginKind kind;
    const void* host;
    const char* path;
};

struct PlaceNote {
    PluginPlace place;
    int index;
    Song* loading;
};

thread_local CallNote t_call = {PluginKind::None, nullptr, nullptr};
thread_local PlaceNote t_place = {PluginPlace::None, -1, nullptr};

// 0 nothing kept, 1 being written, 2 kept.
std::atomic<int> g_keptState{0};
// Written only by the thread that moved g_keptState from 0 to 1, and read only once the state is
// 2.
FaultedPlugin g_kept;

}  // namespace

std::string PluginPlaceText(PluginPlace place, int index, bool brief) {
    const char* what = nullptr;
    switch (place) {
        case PluginPlace::EffectSlot: what = brief ? "Effect" : "effect slot"; break;
        case PluginPlace::SongSynth: what = brief ? "Synth" : "synth slot"; break;
        case PluginPlace::InstrumentSynth: what = brief ? "Instrument" : "instrument"; break;
        default: return std::string();
    }
    char text[32];
    // The longest text, "effect slot " with eight hexadecimal digits, takes 21 bytes with its
    // terminator, so nothing is cut.
    std::snprintf(text, sizeof text, "%s %02X", what, unsigned(index + 1));
    return text;
}

PluginCallScope::PluginCallScope(PluginKind kind, const void* host, const char* path)
    : m_kind(t_call.kind), m_host(t_call.host), m_path(t_call.path) {
    t_call = {kind, host, path};
}

PluginCallScope::~PluginCallScope() { t_call = {m_kind, m_host, m_path}; }

PluginPlaceScope::PluginPlaceScope(PluginPlace place, int index, Song* loading)
    : m_place(t_place.place), m_index(t_place.index), m_loading(t_place.loading) {
    t_place = {place, index, loading};
}

PluginPlaceScope::~PluginPlaceScope() { t_place = {m_place, m_index, m_loading}; }

void ClearPluginNotes() {
    t_call = {PluginKind::None, nullptr, nullptr};
    t_place = {PluginPlace::None, -1, nullptr};
}

bool KeepFaultedPlugin() {
    const CallNote call = t_call;
    const PlaceNote place = t_place;
    // Runs before the exchange, so a later fault that is not kept still leaves this thread without
    // notes.
    ClearPluginNotes();
    int expected = 0;
    if (!g_keptState.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) return false;
    g_kept = FaultedPlugin{};
    if (call.kind != PluginKind::None) {
        g_kept.kind = call.kind;
        g_kept.host = call.host;
        if (call.path) std::snprintf(g_kept.path, sizeof g_kept.path, "%s", call.path);
        g_kept.place = place.place;
        g_kept.index = place.index;
        g_kept.loading = place.loading;
    }
    // Release makes the fields above visible to a reader that sees 2. A fault outside a plug-in is
    // kept too, with kind None, and so blocks later ones.
    g_keptState.store(2, std::memory_order_release);
    return call.kind != PluginKind::None;
}

bool GetFaultedPlugin(FaultedPlugin* out) {
    if (g_keptState.load(std::memory_order_acquire) != 2 || g_kept.kind == PluginKind::None) return false;
    if (out) *out = g_kept;
    return true;
}

void ForgetFaultedPlugin() {
    ClearPluginNotes();
    g_keptState.store(0, std::memory_order_release);
}
