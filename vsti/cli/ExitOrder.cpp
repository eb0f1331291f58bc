// The edition's static objects are destroyed only after its GUI thread has
// ended. A host may exit, or unload the library, with an instance still
// open; the thread would then draw with fonts and tables the exit has
// already destroyed. So every destructor this library registers goes to a
// list of its own (this __cxa_atexit is local to the library and takes the
// registrations of all its code), and one handler ends the running instance
// and then runs that list, newest first, where the system would have run
// the library's first destructor: at the process's exit or at the unload.
#include "vsti/cli/ExitOrder.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>

#include "vsti/VstiPlugin.h"

extern "C" void* __dso_handle;  // this library's

namespace {

using Destructor = void (*)(void*);
using AtExitFn = int (*)(Destructor, void*, void*);

struct Registered {
    Destructor fn;
    void* arg;
};

// Plain storage: nothing here may need a destructor of its own.
pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
Registered* g_list = nullptr;
size_t g_count = 0;
size_t g_capacity = 0;
bool g_runnerRegistered = false;
bool g_ran = false;

constexpr size_t kFirstCapacity = 256;

AtExitFn SystemAtExit() {
    static const AtExitFn fn = reinterpret_cast<AtExitFn>(dlsym(RTLD_DEFAULT, "__cxa_atexit"));
    return fn;
}

void EndRunningInstance(void*) { VstiPlugin::EndRunningInstance(); }

void RunLibraryDestructors(void*) {
    VstiPlugin::EndRunningInstance();
    pthread_mutex_lock(&g_lock);
    g_ran = true;
    // A destructor may register another (a static first used there).
    while (g_count > 0) {
        const Registered r = g_list[--g_count];
        pthread_mutex_unlock(&g_lock);
        r.fn(r.arg);
        pthread_mutex_lock(&g_lock);
    }
    std::free(g_list);
    g_list = nullptr;
    g_capacity = 0;
    pthread_mutex_unlock(&g_lock);
}

bool Append(Destructor fn, void* arg) {
    if (g_count == g_capacity) {
        const size_t capacity = g_capacity ? 2 * g_capacity : kFirstCapacity;
        auto* grown = static_cast<Registered*>(std::realloc(g_list, capacity * sizeof(Registered)));
        if (!grown) return false;
        g_list = grown;
        g_capacity = capacity;
    }
    g_list[g_count++] = {fn, arg};
    return true;
}

}  // namespace

extern "C" int __cxa_atexit(Destructor fn, void* arg, void* dso) {
    const AtExitFn system = SystemAtExit();
    if (!system) return -1;
    pthread_mutex_lock(&g_lock);
    bool listed = false;
    if (!g_ran) {
        if (!g_runnerRegistered)
            g_runnerRegistered = system(RunLibraryDestructors, nullptr, &__dso_handle) == 0;
        listed = g_runnerRegistered && Append(fn, arg);
    }
    pthread_mutex_unlock(&g_lock);
    // After the list has run, or without room, the system keeps it.
    return listed ? 0 : system(fn, arg, dso);
}

void EndInstanceBeforeExitHandlers() {
    // Once: what the first start-up loaded stays loaded (the display is kept
    // up between instances).
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    pthread_once(&once, [] {
        if (const AtExitFn system = SystemAtExit()) system(EndRunningInstance, nullptr, &__dso_handle);
    });
}
