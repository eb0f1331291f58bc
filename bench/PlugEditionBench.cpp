// The edition as a host meets it. BM_Instantiate: the entry call that makes
// an instance and the close that ends it, as hosts do to scan, to list presets
// and to restore a session (the aim: the entry call under 0.2 s, counter
// "entry_s"); BM_SecondInstanceRefused: the refused second one. Then the
// process call as a host makes it: 512-frame blocks at 44.1 kHz.
// BM_ProcessStopped: the song stopped; the counter "realtime_share" is the part
// of the block's real time the call takes, shown as seconds per second (the
// aim: at most 0.02, "20ms"). BM_ProcessPlaying: the song named by the
// environment variable RIV_BENCH_SONG (any song or module the tracker loads)
// handed over as a chunk and played by the host's transport; "times_realtime"
// compares with the ratio bench/render_song prints for the same file (the aim:
// within 10%).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/vst2/Vst2.h"

using namespace plat::vst2;

namespace {

constexpr int kFrames = 512;
constexpr double kRate = 44100.0;

VstTimeInfo g_time{};

VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (opcode == audioMasterVersion) return kVstVersion;
    if (opcode == audioMasterGetTime) return reinterpret_cast<VstIntPtr>(&g_time);
    return 0;
}

VstPluginMainProc EditionEntry() {
    static VstPluginMainProc entry = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        void* lib = dlopen(RIV_PLUGEDITION, RTLD_NOW | RTLD_LOCAL);
        return lib ? reinterpret_cast<VstPluginMainProc>(dlsym(lib, "main")) : nullptr;
    }();
    return entry;
}

// The one instance a process may hold, shared by the process benchmarks.
AEffect*& SharedEdition() {
    static AEffect* fx = nullptr;
    return fx;
}

void CloseSharedEdition() {
    if (AEffect*& fx = SharedEdition()) {
        fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
        fx = nullptr;
    }
}

AEffect* OpenEdition() {
    AEffect*& fx = SharedEdition();
    if (!fx && EditionEntry()) {
        fx = EditionEntry()(Host);
        if (fx) {
            fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, float(kRate));
            fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
        }
    }
    return fx;
}

void BM_Instantiate(benchmark::State& state) {
    CloseSharedEdition();
    VstPluginMainProc entry = EditionEntry();
    if (!entry) {
        state.SkipWithError("PlugEdition cannot be loaded");
        return;
    }
    double entrySeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        AEffect* fx = entry(Host);
        entrySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!fx) {
            state.SkipWithError("PlugEdition did not start");
            return;
        }
        fx->dispatcher(fx, effOpen, 0, 0, nullptr, 0.0f);
        fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
    }
    state.counters["entry_s"] = benchmark::Counter(entrySeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Instantiate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A second instance while one is open, as a host that lists presets makes
// one: the entry refuses it (null) without waiting on anything (the aim: under
// 0.1 s, counter "refusal_s").
void BM_SecondInstanceRefused(benchmark::State& state) {
    if (!OpenEdition()) {
        state.SkipWithError("PlugEdition did not start");
        return;
    }
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        AEffect* second = EditionEntry()(Host);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (second) {
            state.SkipWithError("a second instance was made");
            return;
        }
    }
    state.counters["refusal_s"] = benchmark::Counter(seconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SecondInstanceRefused)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(20);

void BM_ProcessStopped(benchmark::State& state) {
    AEffect* fx = OpenEdition();
    if (!fx) {
        state.SkipWithError("PlugEdition did not start");
        return;
    }
    g_time = VstTimeInfo{};
    g_time.sampleRate = kRate;
    g_time.tempo = 125.0;
    g_time.flags = kVstPpqPosValid | kVstTempoValid;
    std::vector<std::vector<float>> out(32, std::vector<float>(kFrames));
    std::vector<float*> ptr;
    for (auto& o : out) ptr.push_back(o.data());
    for (auto _ : state) {
        fx->processReplacing(fx, nullptr, ptr.data(), kFrames);
        benchmark::DoNotOptimize(out[0][0]);
    }
    const double blockSeconds = kFrames / kRate;
    state.counters["realtime_share"] =
        benchmark::Counter(blockSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProcessStopped)->UseRealTime();

void BM_ProcessPlaying(benchmark::State& state) {
    const char* path = std::getenv("RIV_BENCH_SONG");
    if (!path) {
        state.SkipWithError("set RIV_BENCH_SONG to a song file");
        return;
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<char> song((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    AEffect* fx = OpenEdition();
    if (!fx || song.empty()) {
        state.SkipWithError(fx ? "the song file cannot be read" : "PlugEdition did not start");
        return;
    }
    fx->dispatcher(fx, effSetChunk, 0, VstIntPtr(song.size()), song.data(), 0.0f);
    g_time = VstTimeInfo{};
    g_time.sampleRate = kRate;
    g_time.tempo = 125.0;
    g_time.flags = kVstPpqPosValid | kVstTempoValid | kVstTransportPlaying;
    std::vector<std::vector<float>> out(32, std::vector<float>(kFrames));
    std::vector<float*> ptr;
    for (auto& o : out) ptr.push_back(o.data());
    for (auto _ : state) {
        fx->processReplacing(fx, nullptr, ptr.data(), kFrames);
        g_time.ppqPos += kFrames / kRate * g_time.tempo / 60.0;
        benchmark::DoNotOptimize(out[0][0]);
    }
    state.counters["times_realtime"] =
        benchmark::Counter(kFrames / kRate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ProcessPlaying)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
