// What the song position, channel information and instrument list panels add
// to a frame while a 64-channel song plays: their backgrounds, both passes of
// their Update and their overlays (64 scopes, the master scopes, the bus
// meters), headless at 32 bits per pixel with the program's skin; and the ten
// effect-slot meters' peaks. Target: at most 1 ms together and no allocation
// per frame (the "allocs" counter).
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
#include "engine/core/ShownBlock.h"
#include "engine/model/Instrument.h"
#include "engine/model/Pattern.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "app/gui/Widgets.h"
#include "app/video/Font.h"
#include "engine/model/Sample.h"
#include "screens/ScreenContext.h"

#include "bench/support/ScreenBenchProgram.h"
#include "screens/panels/InsListPanel.h"

namespace {

// The program's objects with this benchmark's song.
struct Program : ScreenBenchProgram {
    Program() {
        if (ok) FillSong();
    }

    void FillSong() {
        Song& song = *player->GetSong();
        song.SetNumChannels(64);
        auto* in = new Instrument();
        auto* sample = new Sample();
        constexpr uint32_t kLength = 4096;
        float* wave = new float[kLength];
        for (uint32_t i = 0; i < kLength; ++i) wave[i] = (i % 64) < 32 ? 0.5f : -0.5f;
        sample->SetData(wave, kLength, 1, true);
        sample->SetVolume(64);
        sample->SetLoopType(1);
        sample->SetLoopStart(0);
        sample->SetLoopEnd(kLength);
        in->SetSample(0, sample, true);
        in->ResetKeyMap();
        song.SetInstrument(0, in);
        auto* p = new Pattern();
        for (int t = 0; t < 64; ++t) {
            PatternCell& c = *p->GetCell(t, 0);
            c.note = uint8_t(36 + t % 24);
            c.instrument = 1;
        }
        song.SetPattern(0, p);
        player->PostPlay(0);
        for (int i = 0; i < 8; ++i) player->GetEngine().Render(2048);
    }

    // The three panels' share of a frame, as the frame calls them.
    void Panels() {
        GScreen* panels[] = {manager->Screen(ScreenId::ChannelInfo), manager->Screen(ScreenId::InsList),
                             manager->Screen(ScreenId::SongPos)};
        GWidgets& w = Widgets();
        w.Reset();
        for (GScreen* s : panels) s->DrawBackground();
        w.SetMode(1);
        SetFontsDisabled(true);
        for (GScreen* s : panels) s->Update();
        w.SetMode(0);
        SetFontsDisabled(false);
        int pitch = 0;
        uint8_t* pixels = video->LockBackBuffer(&pitch);
        if (!pixels) return;
        video->SetLockedBuffer(pixels, pitch);
        SetFontsTarget(pixels);
        for (GScreen* s : panels) s->Update();
        for (GScreen* s : panels) s->DrawOverlay();
        video->SetLockedBuffer(nullptr, 0);
        video->UnlockBackBuffer();
    }
};

Program& TheProgram() {
    static Program program;
    return program;
}

void BM_PanelsFrame(benchmark::State& state) {
    Program& p = TheProgram();
    if (!p.Ready(state)) return;
    for (int i = 0; i < 3; ++i) p.Panels();
    const size_t before = g_allocations.load();
    for (auto _ : state) p.Panels();
    CountAllocations(state, before);
}
BENCHMARK(BM_PanelsFrame)->Unit(benchmark::kMicrosecond);

// The ten effect-slot meters (their peaks of 200 points each).
void BM_EffectMeters(benchmark::State& state) {
    static float values[ShownBlock::kValues];
    for (size_t i = 0; i < ShownBlock::kValues; ++i) values[i] = float(i % 100) * 0.01f - 0.5f;
    static ShownBlock block;
    block.Publish(values, ShownBlock::kValues);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int s = 0; s < kEffectSlotCount; ++s) sum += EffectBlockLevel(&block, 44100);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_EffectMeters)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
