// The about screen's frame (tunnel, bars, scroller) and the visual screen's
// wave and 320 x 240 upload: the about frame should stay within 1 ms, the
// visual's upload within 0.15 ms at every depth.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/plugins/VisualPlugin.h"
#include "app/video/Video.h"
#include "engine/core/ShownBlock.h"
#include "screens/info/AboutEffects.h"
#include "screens/info/VisualFeed.h"

namespace {

// Each benchmark builds its inputs once and then times a single kind of work: composing an about
// frame in plain memory, shaping a published block into a wave, or copying 32-bit pixels to a
// video surface. Only the upload cases need a video device, and each initialises its own before
// creating the surface. The tunnel's tables are filled with wrapping products of the index, so no
// image has to be loaded: entry 37 of the byte table is 259, stored as 3.
TunnelTables PatternedTables() {
    TunnelTables t;
    for (size_t i = 0; i < t.table.size(); ++i) t.table[i] = uint8_t(i * 7);
    for (size_t i = 0; i < t.texture.size(); ++i) t.texture[i] = uint32_t(i * 2654435761u);
    return t;
}

void BM_AboutFrame(benchmark::State& state) {
    const TunnelTables t = PatternedTables();
    std::vector<uint32_t> out(kTunnelPixels);
    uint32_t ms = 0;
    for (auto _ : state) {
        RenderTunnel(t.table.data(), t.texture.data(), TunnelOffsetAt(ms), 0, out.data(), kTunnelPixels);
        WaveBar bars[kWaveBars];
        LayOutWaveBars(ms, 300.0f, 200.0f, bars);
        ScrollerGlyph glyphs[kScrollerChars];
        LayOutScroller(kAboutScrollerText, ms, glyphs);
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(bars);
        benchmark::DoNotOptimize(glyphs);
        // The clock is simulated, so each pass lays out a later moment, 16 ms on, however fast the
        // machine is.
        ms += 16;
    }
}
BENCHMARK(BM_AboutFrame)->Unit(benchmark::kMicrosecond);

void BM_VisualWave(benchmark::State& state) {
    // The block holds two values per frame, and Publish takes the count of values, not of frames.
    const std::vector<float> values(2 * kMasterBlockFrames, 1.0f);
    auto block = std::make_unique<ShownBlock>();
    block->Publish(values.data(), values.size());
    float wave[kVisualWaveValues];
    for (auto _ : state) {
        BuildVisualWave(block.get(), 48000, wave);
        benchmark::DoNotOptimize(wave);
    }
}
BENCHMARK(BM_VisualWave)->Unit(benchmark::kMicrosecond);

// The uploads into software surfaces of the display's depth.
void BM_Upload(benchmark::State& state, int width, int height) {
    std::unique_ptr<GVideo> video(CreateVideoDevice());
    video->Init(GVideo::kScreenWidth, GVideo::kScreenHeight, 32, nullptr, false, false);
    const int surface = video->CreateBlankSurface(width, height);
    std::vector<uint32_t> pixels(size_t(width) * height, 0x00336699u);
    for (auto _ : state) {
        video->CopyPixelsToSurface(surface, reinterpret_cast<const uint8_t*>(pixels.data()), width, height,
                                   kPixelOrderRgbx);
        // The copied pixels are never read back here, so this makes the compiler treat the writes
        // as observed.
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_Upload, Tunnel342x104, kTunnelWidth, kTunnelHeight)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Upload, Visual320x240, kVisualWidth, kVisualHeight)->Unit(benchmark::kMicrosecond);

// The 320 x 240 visual at each display depth (bits per pixel) and pixel order
// (1 blue first, 2 red first): at most 0.15 ms.
void BM_UploadVisual(benchmark::State& state) {
    std::unique_ptr<GVideo> video(CreateVideoDevice());
    video->Init(GVideo::kScreenWidth, GVideo::kScreenHeight, int(state.range(0)), nullptr, false, false);
    const int surface = video->CreateBlankSurface(kVisualWidth, kVisualHeight);
    std::vector<uint32_t> pixels(size_t(kVisualWidth) * kVisualHeight);
    // The multiplier spreads the index over all 32 bits, so neighbouring pixels differ, unlike the
    // single colour in BM_Upload.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u);
    for (auto _ : state) {
        video->CopyPixelsToSurface(surface, reinterpret_cast<const uint8_t*>(pixels.data()), kVisualWidth,
                                   kVisualHeight, int(state.range(1)));
        benchmark::ClobberMemory();
    }
    // The rate is pixels per pass times passes over time, and kInvert turns it into seconds per
    // pixel. A pass of 76.8 microseconds over 76,800 pixels gives one nanosecond.
    state.counters["ns_per_pixel"] = benchmark::Counter(double(kVisualWidth) * kVisualHeight,
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
// The product makes six runs; the first list arrives as range(0), the depth, and the second as
// range(1), the pixel order.
BENCHMARK(BM_UploadVisual)
    ->ArgsProduct({{16, 24, 32}, {kPixelOrderBgrx, kPixelOrderRgbx}})
    ->ArgNames({"bpp", "order"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
