// What deciding a present costs: the 800 x 600 back buffer compared with the
// picture shown last, at each depth, when nothing changed (the idle frame:
// the whole picture read twice) and when one pixel did (that row copied).
#include <benchmark/benchmark.h>

#include "platform/display/PictureChanges.h"
#include "platform/display/Surface.h"

namespace {

void BM_PictureChanges(benchmark::State& state) {
    const int bpp = int(state.range(0));
    const bool onePixel = state.range(1) != 0;
    plat::Surface back(800, 600, bpp);
    plat::ColorFill(back, nullptr, 0x123456u);
    plat::PictureChanges changes;
    plat::RowBand bands[plat::PictureChanges::kMaxBands];
    const int rowBytes = back.Width() * back.BytesPerPixel();
    changes.Take(back.Pixels(), back.Pitch(), rowBytes, back.Height(), bands);
    uint32_t v = 0;
    for (auto _ : state) {
        if (onePixel) back.SetPixel(400, 300, ++v & 0xFFFFu);
        benchmark::DoNotOptimize(changes.Take(back.Pixels(), back.Pitch(), rowBytes, back.Height(), bands));
    }
}
BENCHMARK(BM_PictureChanges)
    ->ArgsProduct({{16, 24, 32}, {0, 1}})
    ->ArgNames({"bpp", "changed"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
