#include "platform/fault/StopSignals.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {

volatile sig_atomic_t g_request = 0;
const int kStopSignals[] = {SIGTERM, SIGINT};

void OnStopSignal(int sig) {
    if (g_request != 0) {
        // Asked again: the default action, once this handler returns.
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    g_request = sig;
}

}  // namespace

void InstallStopSignals() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : kStopSignals) sigaction(sig, &sa, nullptr);
}

int StopRequestSignal() { return g_request; }

const char* StopSignalName(int sig) {
    switch (sig) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: {
        static thread_local char text[24];
        std::snprintf(text, sizeof text, "signal %d", sig);
        return text;
    }
    }
}

}  // namespace plat
