#pragma once
// Helpers shared by the JACK clients of the platform layer (ASIO-style driver, MIDI).
// The server is the one named by env JACK_DEFAULT_SERVER (else JACK's default);
// no client ever starts a server.

namespace plat {

// Routes libjack's messages away from stderr (set env RIV_JACK_VERBOSE to keep
// its errors). Safe to call often.
void QuietJackMessages();

// True when a JACK server answers right now; always false inside a host
// (plat::IsInsideHost), where no probe client is opened.
bool JackServerAvailable();

}  // namespace plat
