// The mixer's meters with its 8 channel strips fed by 64 track and 64
// virtual channels, all playing the strips' instruments, and the effect
// slots and sub-groups: the meters alone (sampling and bars), and one whole
// GUI frame with the mixer shown, headless, at 32 bits per pixel with the
// program's skin. Target: at most 2 ms a frame and no allocation per frame
// (the "allocs" counter).
#include <benchmark/benchmark.h>

#include <vector>

#include "app/gui/ScreenManager.h"
#include "engine/mixer/MixChannel.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "screens/mix/MixerMeters.h"
#include "screens/panels/BusLevels.h"

#include "bench/support/ScreenBenchProgram.h"

namespace {

constexpr uint32_t kLoopValues = 256;
constexpr uint32_t kGuardValues = 8;  // the mixer reads past a loop's end

struct Program : ScreenBenchProgram {
    std::vector<float> loop = std::vector<float>(kLoopValues + 2 * kGuardValues, 8000.0f);
    int feeding = 0;  // channels playing a strip's instrument

    Program() {
        if (ok) FillChannels();
    }

    // Every track channel plays one of the strips' instruments, and so does
    // every virtual channel (notes carried on there, released).
    void FillChannels() {
        Song& song = *player->GetSong();
        for (int k = 0; k < kChannelStrips; ++k) song.SetInstrument(uint16_t(k), new Instrument());
        SndEngine& engine = player->GetEngine();
        engine.CreateTrackChannels(kMaxTrackChannels);
        engine.CreateVirtualChannels(kMaxVirtualChannels);
        engine.ResetAllChannels();
        for (int i = 0; i < kMaxTrackChannels; ++i) {
            Play(engine, i);
            engine.GetTrackChannel(i)->m_volumeEnv.active = 1;
            engine.MoveToVirtualChannel(i);
            Play(engine, i);
        }
        engine.Render(1024);
        for (int i = 0; i < kMaxTrackChannels; ++i) {
            const MixChannel* track = engine.GetTrackChannel(i);
            const MixChannel* fading = engine.GetVirtualChannel(i);
            if (track->m_bSounding && track->m_nInstrument < kChannelStrips) ++feeding;
            if (fading->m_bSounding && fading->m_nInstrument < kChannelStrips) ++feeding;
        }
    }

    void Play(SndEngine& engine, int i) {
        const float* start = loop.data() + kGuardValues;
        const float* end = start + kLoopValues;
        engine.StartNote(i, start, end, end, start, 128, 1, 1, uint8_t(i % kChannelStrips), 0, 60, 1.0f, 1.0f, 0,
                         nullptr, 0, 0.0f, 0.0f, 0, 60, 0, 0, 0, nullptr);
        engine.UpdateChannel(engine.GetTrackChannel(i));
    }
};

Program& TheProgram() {
    static Program program;
    return program;
}

void BM_MixerMeters(benchmark::State& state) {
    Program& p = TheProgram();
    if (!p.Ready(state)) return;
    if (p.feeding != kMaxTrackChannels + kMaxVirtualChannels) {
        state.SkipWithError("not every channel plays a strip's instrument");
        return;
    }
    MixerMeters meters;
    const SndEngine& engine = p.player->GetEngine();
    const size_t before = g_allocations.load();
    for (auto _ : state) {
        meters.Measure(engine, p.player->GetSong(), false, 0);
        const MeterBarList bars = MeterBars(meters, BusLevels());
        benchmark::DoNotOptimize(bars.count);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_MixerMeters)->Unit(benchmark::kMicrosecond);

void BM_MixerFrame(benchmark::State& state) {
    Program& p = TheProgram();
    if (!p.Ready(state)) return;
    if (!p.manager->IsVisible(ScreenId::Mixer)) p.manager->ShowScreen(ScreenId::Mixer);
    for (int i = 0; i < 3; ++i) p.Frame();
    const size_t before = g_allocations.load();
    for (auto _ : state) p.Frame();
    CountAllocations(state, before);
}
BENCHMARK(BM_MixerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
