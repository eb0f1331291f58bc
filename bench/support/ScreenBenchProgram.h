#pragma once
// The tracker's GUI objects for the screen benchmarks, made the way the
// program's start-up makes them: headless (SDL dummy drivers), 32 bits per
// pixel, the run folder's data and skin, a player on No Sound with the audio
// stopped, and the editor screens the program installs. Include it in one
// file per benchmark program: it also counts the program's allocations.
#include <cstdlib>
#include <memory>

#include "bench/support/AllocationCounter.h"

#include "app/config/GConfig.h"
#include "app/editor/GMain.h"
#include "app/gui/ScreenManager.h"
#include "app/input/Input.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/AppLinks.h"
#include "app/shell/Window.h"
#include "app/video/Video.h"
#include "engine/core/PackFile.h"
#include "engine/player/SndPlayer.h"
#include "screens/ScreenContext.h"

inline ScreenContext ScreenBenchContext() {
    return {m_pMain, m_pSndPlayer, m_pVideo, m_pConfig, m_pScreenManager, m_pDataPack};
}

// The program's objects, made once for all runs; `ok` is false when the run
// folder's files or the silent player could not be had.
struct ScreenBenchProgram {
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

    ScreenBenchProgram() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("RIV_NO_MESSAGE_BOX", "1", 0);
        InstallEditorScreens(ScreenBenchContext);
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
        ok = true;
    }

    // Whether the objects were made; a run without them is skipped with the reason.
    bool Ready(benchmark::State& state) const {
        if (!ok) state.SkipWithError("the run folder's skin and data archive are needed (build the program first)");
        return ok;
    }

    // One GUI frame as the program's tick runs it; a function of its own, so
    // that an instruction count can be taken of frames alone
    // (valgrind --tool=callgrind --toggle-collect='ScreenBenchProgram::Frame()').
    [[gnu::noinline]] void Frame() {
        manager->Update();
        manager->TickMouse();
        manager->DrawFrame();
    }
};
