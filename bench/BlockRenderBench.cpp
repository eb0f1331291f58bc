// Frames per second of the block render: 64 looped track channels through
// their instruments to bus 0, with and without channel filters and with two
// effect slots fed by sends, in blocks of 1,024 frames cut at 882-frame ticks;
// and unfiltered with nothing reading the channel buffers (as in the WAV
// render), where the voices go straight into their instrument.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/mixer/SndEngine.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"

namespace {

constexpr int kTracks = 64;
constexpr uint32_t kBlock = 1024;
constexpr uint32_t kSampleValues = 50000;

// A stereo effect that scales its input in place.
class GainFx : public MultiFx {
public:
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t Unload() override { return 0; }
    const char* GetPath() override { return "gain"; }
    bool IsStereoIn() override { return true; }
    bool IsStereoOut() override { return true; }
    int32_t Process(float* block, int32_t frames, int32_t mode) override {
        if (mode == 1) return 0;
        for (int32_t i = 0; i < 2 * frames; ++i) block[i] *= 0.5f;
        return 1;
    }
};

struct Setup {
    SndEngine engine;
    Song song;
    std::unique_ptr<float[]> block{new float[kSampleValues + 8]()};

    Setup(bool filters, bool effects) {
        float* v = block.get() + 2;
        for (uint32_t i = 0; i < kSampleValues; ++i) v[i] = 12000.0f * std::sin(0.01f * float(i));
        engine.SetSampleRate(44100);
        engine.CreateTrackChannels(kTracks);
        engine.CreateVirtualChannels(kTracks);
        engine.ResetAllChannels();
        engine.SetSong(&song);
        engine.m_fSamplesPerTick = 882.0f;
        song.m_pEffectSlots = engine.m_pEffectSlots;
        song.SetInstrument(0, new Instrument());
        if (effects) {
            for (int e = 0; e < 2; ++e) {
                engine.SetEffect(e, new GainFx());
                engine.GetEffect(e)->SetEnabled(true);
            }
        }
        float sends[kNumSends] = {8000.0f, 8000.0f};
        for (int i = 0; i < kTracks; ++i) {
            engine.StartNote(i, v, v + kSampleValues, v + kSampleValues, v + 1000, 100, 1, 1, 0, effects ? 3u : 0u,
                             60, 0.5f, 0.5f, 1, sends, filters ? 1 : 0, 2000.0f + 50.0f * float(i), 0.5f,
                             filters ? 1u : 0u, uint32_t(36 + i % 36), 0, 0, 0, nullptr);
            engine.UpdateChannel(engine.GetTrackChannel(i));
        }
    }
    ~Setup() {
        engine.SetSong(nullptr);
        song.m_pEffectSlots = nullptr;
    }
};

void BM_BlockRender(benchmark::State& state) {
    Setup s(state.range(0) != 0, state.range(1) != 0);
    s.engine.SetChannelBuffersRead(state.range(2) != 0);
    for (auto _ : state) {
        s.engine.Render(kBlock);
        benchmark::DoNotOptimize(s.engine.GetOutputBus(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
    state.SetLabel("frames");
}

BENCHMARK(BM_BlockRender)
    ->ArgNames({"filters", "effects", "read"})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Args({1, 1, 1})
    ->Args({0, 0, 0});

}  // namespace

BENCHMARK_MAIN();
