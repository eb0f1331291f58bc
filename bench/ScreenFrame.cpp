// One GUI frame (Update, TickMouse, DrawFrame: both passes) with the pattern
// editor over a full 64-row pattern of 32 channels, every cell filled and the
// instrument colours on, in each of the five layouts at 32 bits per pixel,
// headless, with the program's skin and links. Target: at most 2 ms a frame
// and no allocation per frame (the "allocs" counter).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "app/config/GConfig.h"
#include "app/editor/GMain.h"
#include "app/editor/KeyDispatcher.h"
#include "app/gui/ScreenManager.h"
#include "app/input/Input.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/AppLinks.h"
#include "app/shell/Window.h"
#include "app/video/Video.h"
#include "engine/core/PackFile.h"
#include "engine/model/Instrument.h"
#include "engine/model/Pattern.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "screens/ScreenContext.h"

#include "bench/support/ScreenBenchProgram.h"

namespace {

// The program's objects with this benchmark's song.
struct Program : ScreenBenchProgram {
    Program() {
        if (ok) FillSong();
    }

    void FillSong() {
        Song& song = *player->GetSong();
        song.SetNumChannels(32);
        for (int i = 0; i < 16; ++i) {
            auto* in = new Instrument();
            in->m_nColour = 0x203040u + uint32_t(i) * 0x0A0B0Cu;
            song.SetInstrument(i, in);
        }
        auto* p = new Pattern();
        for (int t = 0; t < 32; ++t)
            for (int r = 0; r < 64; ++r) {
                PatternCell& c = *p->GetCell(t, r);
                c.note = uint8_t((t + r) % 96);
                c.instrument = uint8_t(1 + (t + r) % 16);
                c.volume = uint16_t(r * 2);
                c.effect = uint8_t(r % 20);
                c.param = uint8_t(t * 7);
            }
        song.SetPattern(0, p);
        player->SetPlayPosRow(30);
    }
};

Program& TheProgram() {
    static Program program;
    return program;
}

void BM_PatternEditorFrame(benchmark::State& state) {
    Program& p = TheProgram();
    if (!p.Ready(state)) return;
    const int visible = int(state.range(0));
    p.main->SetPatternChannels(uint32_t(visible));
    p.main->SetVisibleChannelCount(visible);
    for (int i = 0; i < 3; ++i) p.Frame();
    const size_t before = g_allocations.load();
    for (auto _ : state) p.Frame();
    CountAllocations(state, before);
}
BENCHMARK(BM_PatternEditorFrame)->Arg(4)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
