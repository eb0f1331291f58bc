#pragma once
// An in-process VST 2 host for the edition: opens the library once per test
// program, and answers the plug-in's calls (version, time information with
// or without tempo, the wish for MIDI) from a state the tests set.
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/vst2/Vst2.h"

namespace vstitest {

using namespace plat::vst2;

struct HostState {
    VstIntPtr version = kVstVersion;
    bool giveTime = true;
    VstTimeInfo time{};
    std::atomic<int> timeRequests{0};
    std::atomic<int> midiWishes{0};
    std::atomic<int> idleWishes{0};
};

inline HostState& Host() {
    static HostState state;
    return state;
}

inline VstIntPtr HostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    HostState& h = Host();
    switch (opcode) {
    case audioMasterVersion: return h.version;
    case audioMasterGetTime:
        ++h.timeRequests;
        return h.giveTime ? reinterpret_cast<VstIntPtr>(&h.time) : 0;
    case audioMasterWantMidi: ++h.midiWishes; return 1;
    case audioMasterNeedIdle: ++h.idleWishes; return 1;
    default: return 0;
    }
}

// The edition's entry; the library stays loaded until the program ends (its
// threads and the video system must not lose their code under them).
inline VstPluginMainProc Entry(const char* symbol = "main") {
    static void* handle = [] {
        // Headless unless a display was chosen on purpose.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return dlopen(RIV_PLUGEDITION, RTLD_NOW | RTLD_LOCAL);
    }();
    return handle ? reinterpret_cast<VstPluginMainProc>(dlsym(handle, symbol)) : nullptr;
}

inline std::string LoadError() {
    const char* e = dlerror();
    return e ? e : "";
}

inline VstIntPtr Dispatch(AEffect* fx, VstInt32 op, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                          float opt = 0.0f) {
    return fx->dispatcher(fx, op, index, value, ptr, opt);
}

// 32 host output buffers, filled with a mark so untouched samples show.
struct HostOutputs {
    static constexpr float kMark = 9.0f;
    std::vector<std::vector<float>> buf;
    std::vector<float*> ptr;
    explicit HostOutputs(size_t frames) : buf(32, std::vector<float>(frames, kMark)) {
        for (auto& b : buf) ptr.push_back(b.data());
    }
    bool AllEqual(float v) const {
        for (const auto& b : buf)
            for (float x : b)
                if (x != v) return false;
        return true;
    }
};

}  // namespace vstitest
