#pragma once
// Requests from outside to end the program: SIGTERM (a session manager,
// timeout, kill) and SIGINT (Ctrl+C in the terminal). The first request only
// raises a flag that the main loop reads, so the program ends in order; a
// second one while that is under way ends the process at once, as it would
// without the handler.

namespace plat {

// Installs the handlers; call before anything (SDL) installs its own.
void InstallStopSignals();

// The signal of the first request, 0 while none came.
int StopRequestSignal();

// "SIGTERM", "SIGINT", or "signal N".
const char* StopSignalName(int sig);

}  // namespace plat
