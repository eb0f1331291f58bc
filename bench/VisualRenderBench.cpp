// Time per Render of each visual library, loaded through the tracker's host
// and fed a sine, and the ray-traced visual's Init (its still bands).
#include <benchmark/benchmark.h>

#include "app/plugins/PluginHost.h"
#include "bench/visual/VisualFeed.h"

namespace {

// Loading hands back an fx that already has its working state, so Render can be called at once.
// The timed loop also covers feed.Next, so the reported time is the sine computation plus Render.
void RenderFrames(benchmark::State& state, const char* path) {
    VisualFX* fx = nullptr;
    if (LoadVisualFxInto(path, &fx) != 0 || !fx) {
        state.SkipWithError("the library does not load");
        return;
    }
    // The result of Open can go unchecked here: "sine" reads no file and cannot fail, which is
    // also why no error string is passed.
    visual::VisualFeed feed;
    feed.Open("sine", nullptr);
    float wave[kVisualWaveValues];
    for (auto _ : state) {
        feed.Next(wave);
        benchmark::DoNotOptimize(fx->Render(0, wave));
    }
    fx->Release();
}

void BM_FlamesRender(benchmark::State& state) { RenderFrames(state, RIV_PLUGIN_Flames); }
void BM_DemoVisualRender(benchmark::State& state) { RenderFrames(state, RIV_PLUGIN_DemoVisual); }
void BM_BlobSceneRender(benchmark::State& state) { RenderFrames(state, RIV_PLUGIN_BlobScene); }

void BM_BlobSceneInit(benchmark::State& state) {
    VisualFX* fx = nullptr;
    if (LoadVisualFxInto(RIV_PLUGIN_BlobScene, &fx) != 0 || !fx) {
        state.SkipWithError("the library does not load");
        return;
    }
    // Loading has already initialised the visual, so each pass releases first and then initialises
    // again; the figure is therefore Release plus Init. The loop ends with one Init outstanding,
    // which the Release after it balances.
    for (auto _ : state) {
        fx->Release();
        benchmark::DoNotOptimize(fx->Init());
    }
    fx->Release();
}

}  // namespace

BENCHMARK(BM_FlamesRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoVisualRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlobSceneRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlobSceneInit)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
