// Advanced edit's song-wide passes over the largest song: 256 patterns of 64
// tracks and 256 rows (4.2 million cells), every cell holding a note of
// instrument 1 or 2. A transpose by a semitone (up, then down again) and an
// instrument remap (1 to 2, then back) change every cell each pass. They run
// with the audio going, so the target is at most 50 ms a pass and no
// allocation (the "allocs" counter).
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

#include "bench/support/AllocationCounter.h"

#include "app/editor/EditorHost.h"
#include "app/editor/GMain.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/AppLinks.h"
#include "engine/model/Pattern.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"

namespace {

constexpr int kMiddleC = 48;

// The program's player and editor state on the largest song, made once.
struct LargestSong {
    std::unique_ptr<SndPlayer> player;
    std::unique_ptr<AppLinks> links;
    std::unique_ptr<GMain> main;
    bool ok = false;

    LargestSong() {
        player = std::make_unique<SndPlayer>();
        m_pSndPlayer = player.get();
        links = std::make_unique<AppLinks>();
        main = std::make_unique<GMain>();
        m_pMain = main.get();
        main->SetLinks(links->EditorPlayerLink(), links->EditorHostLink(), nullptr);
        player->SetSong(nullptr);  // the player's new song
        Song* song = player->GetSong();
        if (!song) return;
        for (int i = 0; i < kSongPatterns; ++i) {
            auto* p = new Pattern();
            p->SetNumRows(kPatternMaxRows);
            if (p->GetNumRows() != kPatternMaxRows || !song->SetPattern(i, p)) return;
            for (int t = 0; t < kPatternTracks; ++t)
                for (int r = 0; r < kPatternMaxRows; ++r) {
                    PatternCell c;
                    c.note = uint8_t(kMiddleC + (r + t) % 24);
                    c.instrument = 1;
                    WriteCell(p->GetCell(t, r), c);
                }
        }
        ok = true;
    }
};

LargestSong& Program() {
    static LargestSong program;
    return program;
}

void Report(benchmark::State& state, size_t allocationsBefore) {
    CountAllocations(state, allocationsBefore);
    state.counters["cells"] = double(kSongPatterns) * kPatternTracks * kPatternMaxRows;
}

void BM_TransposeSong(benchmark::State& state) {
    LargestSong& song = Program();
    if (!song.ok) {
        state.SkipWithError("the song could not be made");
        return;
    }
    int step = 1;
    const size_t before = g_allocations.load();
    for (auto _ : state) {
        song.main->Transpose(TransposeScope::Song, false, step);
        step = -step;
        benchmark::ClobberMemory();
    }
    Report(state, before);
}
BENCHMARK(BM_TransposeSong)->Unit(benchmark::kMillisecond);

void BM_RemapSong(benchmark::State& state) {
    LargestSong& song = Program();
    if (!song.ok) {
        state.SkipWithError("the song could not be made");
        return;
    }
    uint32_t from = 1, to = 2;
    const size_t before = g_allocations.load();
    for (auto _ : state) {
        song.main->sourceInstrumentNext = from;
        song.main->curInstrumentNext = to;
        song.main->ProcessPending();
        song.main->RemapInstrument(TransposeScope::Song);
        std::swap(from, to);
        benchmark::ClobberMemory();
    }
    Report(state, before);
}
BENCHMARK(BM_RemapSong)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
