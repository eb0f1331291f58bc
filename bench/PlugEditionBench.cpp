// The edition's process call as a host makes it: 512-frame blocks at 44.1 kHz
// with the song stopped. The counter "realtime_share" is the part of the
// block's real time the call takes, shown as seconds per second (the aim: at
// most 0.02, "20ms").
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdlib>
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

AEffect* OpenEdition() {
    static AEffect* fx = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        void* lib = dlopen(RIV_PLUGEDITION, RTLD_NOW | RTLD_LOCAL);
        auto entry = lib ? reinterpret_cast<VstPluginMainProc>(dlsym(lib, "main")) : nullptr;
        AEffect* e = entry ? entry(Host) : nullptr;
        if (e) {
            e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, float(kRate));
            e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
        }
        return e;
    }();
    return fx;
}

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

}  // namespace

BENCHMARK_MAIN();
