/*
 * Holds process-wide facts about where this code runs: an atomic flag for running inside a host, a
 * lock-guarded path of the message box program, and a shell mark kept as an SDL hint.
 */
#include "platform/host/InsideHost.h"

#include <SDL_hints.h>

#include <atomic>
#include <mutex>

namespace plat {

namespace {
std::atomic<bool> g_insideHost{false};
std::mutex g_boxLock;
std::string* g_boxProgram = nullptr;  // never destroyed: read while the process ends
// A hint of our own in SDL's process-wide table.
constexpr const char* kShellProcessHint = "RIVUVED_SHELL_PROCESS";
}  // namespace

const char* const kInsideHostMessage = "no sound device of our own inside a host";

void SetInsideHost(bool inside) { g_insideHost.store(inside); }
bool IsInsideHost() { return g_insideHost.load(); }

// Override priority puts the mark ahead of an environment variable of the same name.
void MarkShellProcess() { SDL_SetHintWithPriority(kShellProcessHint, "1", SDL_HINT_OVERRIDE); }
bool IsShellProcess() { return SDL_GetHintBoolean(kShellProcessHint, SDL_FALSE) == SDL_TRUE; }

void SetHostBoxProgram(const std::string& path) {
    std::lock_guard<std::mutex> lk(g_boxLock);
    if (!g_boxProgram) g_boxProgram = new std::string();
    *g_boxProgram = path;
}

// Returns a copy made under the lock; empty when no path was set.
std::string HostBoxProgram() {
    std::lock_guard<std::mutex> lk(g_boxLock);
    return g_boxProgram ? *g_boxProgram : std::string();
}

}  // namespace plat
