#pragma once
// A minimal loader for the effect libraries, standing in for the engine's hosts:
// opens a library by path and calls it the way a host does.
#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/plugins/OrvelFxEffect.h"
#include "platform/vst2/Vst2.h"

namespace fxtest {

class Library {
public:
    explicit Library(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (!m_handle) m_error = dlerror();
    }
    ~Library() {
        if (m_handle) dlclose(m_handle);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool ok() const { return m_handle != nullptr; }
    const std::string& error() const { return m_error; }

    template <class Fn>
    Fn get(const char* name) const {
        return m_handle ? reinterpret_cast<Fn>(dlsym(m_handle, name)) : nullptr;
    }

private:
    void* m_handle;
    std::string m_error;
};

// An OrvelFX library with its three exports.
class OrvelFxLibrary {
public:
    explicit OrvelFxLibrary(const std::string& path)
        : m_lib(path),
          version(m_lib.get<OrvelFxVersionFn>(kOrvelFxVersionExport)),
          create(m_lib.get<OrvelFxCreateFn>(kOrvelFxCreateExport)),
          destroy(m_lib.get<OrvelFxDestroyFn>(kOrvelFxDestroyExport)) {}

    bool ok() const { return m_lib.ok() && version && create && destroy; }
    std::string error() const { return m_lib.ok() ? "missing export" : m_lib.error(); }

    struct Deleter {
        OrvelFxDestroyFn destroy;
        void operator()(OrvelFxEffect* e) const { destroy(e); }
    };
    using Effect = std::unique_ptr<OrvelFxEffect, Deleter>;

    // A new object, initialised as the host does when a slot is enabled.
    Effect make(int sampleRate = 44100) const {
        Effect e(create(), Deleter{destroy});
        if (e) {
            e->Init(&sampleRate);
            e->Reset(&sampleRate);
        }
        return e;
    }

private:
    Library m_lib;

public:
    const OrvelFxVersionFn version;
    const OrvelFxCreateFn create;
    const OrvelFxDestroyFn destroy;
};

// Runs interleaved stereo floats through an effect in host-sized blocks.
inline std::vector<float> RunFx(OrvelFxEffect* e, const std::vector<float>& in, int blockFrames = 1024) {
    std::vector<float> out(in.size(), -12345.0f);
    const size_t frames = in.size() / 2;
    for (size_t done = 0; done < frames;) {
        const size_t n = std::min(frames - done, size_t(blockFrames));
        e->Process(in.data() + 2 * done, out.data() + 2 * done, int(n));
        done += n;
    }
    return out;
}

// Silence with single floats set: {index, value}.
inline std::vector<float> Impulses(size_t floats, std::initializer_list<std::pair<size_t, float>> at) {
    std::vector<float> v(floats, 0.0f);
    for (auto [i, x] : at) v[i] = x;
    return v;
}

// The defined symbols a library exports, read with the system's nm; empty when
// nm is not there.
inline std::set<std::string> ExportedSymbols(const std::string& path) {
    std::set<std::string> names;
    const std::string cmd = "nm -D --defined-only '" + path + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return names;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        char addr[64], kind[8], name[400];
        if (std::sscanf(line, "%63s %7s %399s", addr, kind, name) == 3) names.insert(name);
    }
    pclose(p);
    return names;
}

}  // namespace fxtest
