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

namespace {
std::atomic<size_t> g_allocations{0};
}

void* operator new(size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The replacement pair: what the counting new takes from malloc goes back to free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

ScreenContext BenchContext() { return {m_pMain, m_pSndPlayer, m_pVideo, m_pConfig, m_pScreenManager, m_pDataPack}; }

// The program's objects, made once for all runs.
struct Program {
    GConfig config;
    std::unique_ptr<GWindow> window;
    std::unique_ptr<GVideo> video;
    std::unique_ptr<GInput> input;
    std::unique_ptr<PackFile> data, skin;
    std::unique_ptr<SndPlayer> player;
    std::unique_ptr<AppLinks> links;
    std::unique_ptr<GMain> main;
    std::unique_ptr<GScreenManager> manager;
    bool ok = false;

    Program() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("RIV_NO_MESSAGE_BOX", "1", 0);
        InstallEditorScreens(BenchContext);
        config.SetDefaults();
        config.keyTable.SetDefaults();
        config.flags = GConfig::HARDWARE_MOUSE | GConfig::SHOW_INSTR_COLORS;
        m_pConfig = &config;
        window.reset(CreateWindowObject());
        window->Create(nullptr, 0, DispatchWindowMessage, "bench", nullptr, nullptr, false);
        m_pWindow = window.get();
        video.reset(CreateVideoDevice());
        m_pVideo = video.get();
        input.reset(CreateInputDevice());
        m_pInput = input.get();
        data = std::make_unique<PackFile>(RIV_RUN_DIR "/Orvel.dat");
        skin = std::make_unique<PackFile>(RIV_RUN_DIR "/Skins/Default.ovs");
        if (!data->IsOpen() || !skin->IsOpen()) return;
        m_pDataPack = data.get();
        m_pDefaultSkinPack = skin.get();
        player = std::make_unique<SndPlayer>();
        m_pSndPlayer = player.get();
        player->SetFrame(&player->GetEngine());
        links = std::make_unique<AppLinks>();
        player->GetEngine().SetPlayer(links->EnginePlayerLink());
        int32_t rate = 44100;
        if (player->StartDevice(nullptr, OutputMode::NoSound, 0, nullptr, &rate, nullptr, 0) != 0) return;
        player->SetAudioRunning(false);
        main = std::make_unique<GMain>();
        m_pMain = main.get();
        main->SetLinks(links->EditorPlayerLink(), links->EditorHostLink(), &config);
        manager = std::make_unique<GScreenManager>();
        m_pScreenManager = manager.get();
        manager->SetEditor(links->GuiEditorLink());
        manager->SetPlayer(links->GuiPlayerLink());
        manager->SetSleep(nullptr);
        manager->openingCurtain = false;
        manager->bitsPerPixel = 32;
        manager->InitGraphics();
        FillSong();
        ok = true;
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

    void Frame() {
        manager->Update();
        manager->TickMouse();
        manager->DrawFrame();
    }
};

Program& TheProgram() {
    static Program program;
    return program;
}

void BM_PatternEditorFrame(benchmark::State& state) {
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the run folder's skin and data archive are needed (build the program first)");
        return;
    }
    const int visible = int(state.range(0));
    p.main->SetPatternChannels(uint32_t(visible));
    p.main->SetVisibleChannelCount(visible);
    for (int i = 0; i < 3; ++i) p.Frame();
    const size_t before = g_allocations.load();
    for (auto _ : state) p.Frame();
    state.counters["allocs"] =
        benchmark::Counter(double(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PatternEditorFrame)->Arg(4)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
