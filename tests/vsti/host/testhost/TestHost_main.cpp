// vsti_test_host LIBRARY MODE: a VST 2 host of the tests' own that ends the
// edition the ways hosts do, each in a process of its own.
//   close   opens an instance, plays, closes it and unloads the library
//   exit    opens an instance, plays, and returns from main with it open
//   unload  opens an instance, plays, unloads the library without closing
//           it, and goes on for a while
//   second  opens an instance and asks for a second one: prints
//           "second=null" or "second=instance" and "second_ms=<time>"
//   fault SONG OUT  opens an instance, hands it the song file as its chunk
//           and writes the chunk it gives back to OUT.before; plays until
//           the chunk it gives changes (the tracker halted) or kFaultWait
//           passed, writes that one to OUT.after and closes it
// It prints "done" just before it returns from main.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/Vst2.h"

using namespace plat::vst2;

namespace {

constexpr int kFrames = 512;
constexpr auto kPlayTime = std::chrono::milliseconds(400);
constexpr auto kAfterUnload = std::chrono::milliseconds(500);
constexpr auto kFaultWait = std::chrono::seconds(10);

VstTimeInfo g_time{};

VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (opcode == audioMasterVersion) return kVstVersion;
    if (opcode == audioMasterGetTime) return reinterpret_cast<VstIntPtr>(&g_time);
    return 0;
}

// Blocks on an audio thread of the host while the edition's frames run.
void Play(AEffect* fx) {
    g_time.sampleRate = 44100.0;
    g_time.tempo = 125.0;
    g_time.flags = kVstPpqPosValid | kVstTempoValid | kVstTransportPlaying;
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<std::vector<float>> out(32, std::vector<float>(kFrames));
        std::vector<float*> ptr;
        for (auto& o : out) ptr.push_back(o.data());
        while (!stop.load()) {
            fx->processReplacing(fx, nullptr, ptr.data(), kFrames);
            g_time.ppqPos += kFrames / 44100.0 * g_time.tempo / 60.0;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::this_thread::sleep_for(kPlayTime);
    stop.store(true);
    audio.join();
}

using Bytes = std::vector<char>;

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

Bytes Chunk(AEffect* fx) {
    void* data = nullptr;
    const VstIntPtr size = fx->dispatcher(fx, effGetChunk, 0, 0, &data, 0.0f);
    if (size <= 0 || !data) return {};
    return Bytes(static_cast<char*>(data), static_cast<char*>(data) + size);
}

// The "fault" mode; false when a file could not be read or written.
bool PlayUntilHalted(AEffect* fx, const std::string& song, const std::string& out) {
    Bytes bytes = ReadFile(song);
    if (bytes.empty()) return false;
    fx->dispatcher(fx, effSetChunk, 0, VstIntPtr(bytes.size()), bytes.data(), 0.0f);
    const Bytes before = Chunk(fx);
    if (!WriteFile(out + ".before", before)) return false;
    Bytes after = before;
    for (auto until = std::chrono::steady_clock::now() + kFaultWait;
         after == before && std::chrono::steady_clock::now() < until;) {
        Play(fx);
        after = Chunk(fx);
    }
    return WriteFile(out + ".after", after);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 3 ? argv[2] : "";
    if (argc < 3 || (mode == "fault" && argc < 5)) {
        std::fprintf(stderr, "usage: vsti_test_host LIBRARY close|exit|unload|second|fault SONG OUT\n");
        return 2;
    }
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    auto entry = lib ? reinterpret_cast<VstPluginMainProc>(dlsym(lib, "VSTPluginMain")) : nullptr;
    AEffect* fx = entry ? entry(Host) : nullptr;
    if (!fx) {
        std::fprintf(stderr, "no instance: %s\n", lib ? "" : dlerror());
        return 3;
    }
    fx->dispatcher(fx, effOpen, 0, 0, nullptr, 0.0f);
    fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
    if (mode != "fault") Play(fx);
    if (mode == "close") {
        fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
        dlclose(lib);
    } else if (mode == "unload") {
        dlclose(lib);
        std::this_thread::sleep_for(kAfterUnload);
    } else if (mode == "second") {
        const auto t0 = std::chrono::steady_clock::now();
        AEffect* second = entry(Host);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::printf("second=%s\nsecond_ms=%.1f\n", second ? "instance" : "null", ms);
        fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
    } else if (mode == "fault") {
        if (!PlayUntilHalted(fx, argv[3], argv[4])) return 4;
        fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
    } else if (mode != "exit") {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
