#include "platform/jack/Jack.h"

#include <jack/jack.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/host/InsideHost.h"

namespace plat {

namespace {

void DropMessage(const char*) {}

void PrintError(const char* text) { std::fprintf(stderr, "jack: %s\n", text); }

}  // namespace

void QuietJackMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(std::getenv("RIV_JACK_VERBOSE") ? PrintError : DropMessage);
        jack_set_info_function(DropMessage);
    });
}

bool JackServerAvailable() {
    // The probe is a client of its own: never in a host's process.
    if (IsInsideHost()) return false;
    QuietJackMessages();
    jack_status_t status;
    jack_client_t* client = jack_client_open("RivuvedProbe", JackNoStartServer, &status);
    if (!client) return false;
    jack_client_close(client);
    return true;
}

}  // namespace plat

#if defined(__SANITIZE_THREAD__)
// A JACK MIDI buffer is written by one client's process thread and read by
// the next one's in the graph, which libjack orders with futexes in shared
// memory the race detector cannot see. Weak, so a program with suppressions
// of its own keeps them.
extern "C" __attribute__((weak)) const char* __tsan_default_suppressions() {
    return "race:jack_midi_event_write\n";
}
#endif
