#pragma once
// Which plug-in a thread is inside, so that a fault taken in a plug-in's code
// can be blamed on it. The hosts set the call note around every call into a
// plug-in; whoever makes a plug-in for a slot sets the place note around it.
// Both are plain per-thread values (cheap enough for every process call); a
// fault leaves them as they were at the faulting instruction, and the fault
// path keeps them with KeepFaultedPlugin.
#include <cstdint>
#include <string>

class Song;

enum class PluginKind : uint8_t { None, Effect, Synth };

// Where a plug-in sits: an effect slot, a song synth slot or an instrument's
// own synth; index counts from 0.
enum class PluginPlace : uint8_t { None, EffectSlot, SongSynth, InstrumentSynth };

// "effect slot 03", "synth slot 05", "instrument 0A" (brief: "Effect 03",
// "Synth 05", "Instrument 0A", for the question box): numbered from 1 in
// hexadecimal, as the lists show them.
std::string PluginPlaceText(PluginPlace place, int index, bool brief = false);

// Set by a host around each call into its plug-in.
class PluginCallScope {
public:
    // host: the slot object (the MultiFx or Synth); path: its library, valid
    // while the scope lasts.
    PluginCallScope(PluginKind kind, const void* host, const char* path);
    ~PluginCallScope();
    PluginCallScope(const PluginCallScope&) = delete;
    PluginCallScope& operator=(const PluginCallScope&) = delete;

private:
    PluginKind m_kind;
    const void* m_host;
    const char* m_path;
};

// Set around making a plug-in for a place. loading: the song being loaded
// that is to hold it, null when the plug-in is for the player's own song.
class PluginPlaceScope {
public:
    PluginPlaceScope(PluginPlace place, int index, Song* loading);
    ~PluginPlaceScope();
    PluginPlaceScope(const PluginPlaceScope&) = delete;
    PluginPlaceScope& operator=(const PluginPlaceScope&) = delete;

private:
    PluginPlace m_place;
    int m_index;
    Song* m_loading;
};

// What the fault path keeps of the thread that faulted.
struct FaultedPlugin {
    PluginKind kind = PluginKind::None;   // None: the fault was in no plug-in
    const void* host = nullptr;
    char path[256] = {};
    PluginPlace place = PluginPlace::None;   // from the place note
    int index = -1;
    Song* loading = nullptr;
};

// Called on a thread whose guarded step has just faulted: keeps the notes of
// this thread as the faulted plug-in (the first call only: later faults are
// not handled) and clears them. No allocation, no I/O. True when the fault
// was taken inside a plug-in.
bool KeepFaultedPlugin();
// The plug-in the first kept fault was taken in; false when none was kept or
// that fault was in no plug-in.
bool GetFaultedPlugin(FaultedPlugin* out);
// Clears this thread's notes (after a fault that is not kept).
void ClearPluginNotes();
// Forgets the kept fault (a new start-up) and this thread's notes.
void ForgetFaultedPlugin();
