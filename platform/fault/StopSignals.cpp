#include "platform/fault/StopSignals.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {

// Set by the handler, polled by the main loop and the backup's watch thread.
std::atomic<int> g_request{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler stores it");
const int kStopSignals[] = {SIGTERM, SIGINT};

void OnStopSignal(int sig) {
    if (g_request.load(std::memory_order_relaxed) != 0) {
        // Asked again: the default action, once this handler returns.
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    g_request.store(sig, std::memory_order_relaxed);
}

}  // namespace

void InstallStopSignals() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : kStopSignals) sigaction(sig, &sa, nullptr);
}

int StopRequestSignal() { return g_request.load(std::memory_order_relaxed); }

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
