#include "app/shell/Application.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "app/config/GConfig.h"
#include "app/config/SkinArchive.h"
#include "app/diskop/DiskOp.h"
#include "app/diskop/DiskOpScreen.h"
#include "app/editor/GMain.h"
#include "app/editor/KeyDispatcher.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/Widgets.h"
#include "app/input/Input.h"
#include "app/plugins/PluginHost.h"
#include "app/plugins/VstEditorHost.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/AppLinks.h"
#include "app/shell/Backup.h"
#include "app/shell/FramePacer.h"
#include "app/shell/PresentStats.h"
#include "app/shell/Window.h"
#include "app/video/Video.h"
#include "engine/core/DirListing.h"
#include "engine/core/FileStream.h"
#include "engine/core/Process.h"
#include "engine/core/Log.h"
#include "engine/core/PackFile.h"
#include "engine/drivers/AsioDriver.h"
#include "engine/files/SongReader.h"
#include "engine/files/SongSaver.h"
#include "engine/player/SndPlayer.h"
#include "engine/plugins/PluginCall.h"
#include "platform/fault/FaultGuard.h"
#include "platform/fault/StopSignals.h"
#include "platform/host/InsideHost.h"
#include "platform/timer/Timer.h"

const char* const kCantOpenDataMessage = "Can't open Orvel.dat file\n";
const char* const kConfigMessage = "ERROR: can't open config file. Use Config Utility";
const char* const kSoundMessage = "Can't init sound. Try with another configuration.";
const char* const kWindowTitle = "Orvel Rivuved beta 0.81";
const char* const kDisplayLostMessage = "The display could not be made again; backup.ovm could not be written";
const char* const kDisplayLostSavedMessage = "The display could not be made again; backup.ovm saved";
const char* const kSoundLostMessage = "Sound output stopped: %s. The song goes on without sound; save it and start the tracker again to hear it.";

namespace {

constexpr size_t kStartDirMax = 512;
// How long the idle wait sleeps at most, so a fault on the render thread is
// seen even while the window is minimised.
constexpr int kIdleWaitMs = 100;

void (*g_frameHook)() = nullptr;
const char* g_soundLostTold = nullptr;  // the lost driver's reason the user was told about
bool g_hosted = false;
uint32_t g_exitPause = 1500;
AppLinks* g_links = nullptr;
EditorKeyDispatcher* g_keys = nullptr;
FramePacer g_pacer;
bool g_stepIdle = false;  // the last main-loop step ran no frame and none is due

int Fail(const char* message) {
    ShowEndingMessage(message, 1);
    ShutdownApplication(false);
    return 1;
}

void WireObjects() {
    SndPlayer& player = *m_pSndPlayer;
    if (!player.GetFrame()) player.SetFrame(&player.GetEngine());
    g_links = new AppLinks();
    if (!player.GetEngine().GetPlayer()) player.GetEngine().SetPlayer(g_links->EnginePlayerLink());
    m_pMain->SetLinks(g_links->EditorPlayerLink(), g_links->EditorHostLink(), m_pConfig);
    if (!m_pMain->gameInput) m_pMain->gameInput = new GameKeyInput([] { return m_pInput; });
    m_pScreenManager->SetEditor(g_links->GuiEditorLink());
    m_pScreenManager->SetPlayer(g_links->GuiPlayerLink());
    SetWindowProcHooks(g_links->WindowHooks());
}

// The screens of this part of the program take their slots.
void InstallScreens() {
    m_pScreenManager->SetScreen(ScreenId::DiskOp, new GDiskOpBrowserScreen());  // keeps the slot's group
}

// Tells the user once when the sound device went away (the engine goes on silent).
void NoticeLostSound() {
    if (!m_pSndPlayer) return;
    const char* why = m_pSndPlayer->GetEngine().GetOutputLostReason();
    if (!why || why == g_soundLostTold) return;
    g_soundLostTold = why;
    char text[512];
    std::snprintf(text, sizeof text, kSoundLostMessage, why);
    ShowMessage(text);
}

// Whether the display can be drawn on (a back buffer that locks).
bool DisplayWorks() {
    if (!m_pVideo) return false;
    int pitch = 0;
    if (!m_pVideo->LockBackBuffer(&pitch)) return false;
    m_pVideo->UnlockBackBuffer();
    return true;
}

// Environment start-up: display, input, fonts, bitmaps and screens. A
// display that cannot be made again (restart, lost display) ends the program
// after saving the song, since no frame could be shown any more.
void StartEnvironment(bool again) {
    if (m_pScreenManager) m_pScreenManager->InitGraphics();
    if (!again || DisplayWorks()) return;
    const bool saved = WriteBackupSong();
    ShowEndingMessage(saved ? kDisplayLostSavedMessage : kDisplayLostMessage, 1);
    ShutdownApplication(false);
    ExitProgram();
}

}  // namespace

void SetFrameHook(void (*hook)()) { g_frameHook = hook; }
void SetHostedMode(bool on) { g_hosted = on; }
bool IsHostedMode() { return g_hosted; }
void SetExitPause(uint32_t ms) { g_exitPause = ms; }

namespace {

struct ModeSettingOutput {
    ModeSetting setting;
    OutputMode output;
};

constexpr ModeSettingOutput kModeSettingOutputs[] = {
    {ModeSetting::DirectSoundPrimary, OutputMode::DirectSoundPrimary},
    {ModeSetting::DirectSoundSecondary, OutputMode::DirectSoundSecondary},
    {ModeSetting::WaveOut, OutputMode::WaveOut},
    {ModeSetting::NoSound, OutputMode::NoSound},
    {ModeSetting::DiskWriter, OutputMode::DiskWriter},
    {ModeSetting::Asio, OutputMode::Asio},
};

}  // namespace

OutputMode OutputModeForModeSetting(ModeSetting mode) {
    for (const ModeSettingOutput& row : kModeSettingOutputs)
        if (row.setting == mode) return row.output;
    return OutputMode::DirectSoundPrimary;
}

namespace {

// The WAV render plays the current song through this player.
SongSaveOptions WithPlayer(const SongSaveOptions* options) {
    SongSaveOptions withPlayer = options ? *options : SongSaveOptions();
    withPlayer.player = m_pSndPlayer;
    return withPlayer;
}

}  // namespace

int32_t SaveSong(FileStream* stream, int kind, const SongSaveOptions* options) {
    if (!m_pSndPlayer || !stream) {
        delete stream;
        return 1;
    }
    const SongSaveOptions withPlayer = WithPlayer(options);
    SongSaver saver;
    const int32_t result = saver.Save(stream, kind, m_pSndPlayer->GetSong(), &withPlayer);
    // A kind the saver refused leaves the stream open.
    FileClose(stream);
    delete stream;
    return result;
}

int32_t SaveSongFile(const char* path, int kind, const SongSaveOptions* options, SaveFailure* failure) {
    if (!m_pSndPlayer) return 1;
    const SongSaveOptions withPlayer = WithPlayer(options);
    SongSaver saver;
    return saver.SaveFile(path, kind, m_pSndPlayer->GetSong(), &withPlayer, failure);
}

static void ApplySongPluginSetup() {
    // Plug-ins named in song and instrument files are found in the configured
    // folders only; an empty folder setting means the start folder.
    auto folder = [](int which) {
        const char* d = m_pConfig ? m_pConfig->DIRECTORY[which] : "";
        return std::string(d && *d ? d : GetStartDir().c_str());
    };
    SongPluginSetup setup;
    setup.sampleRate = m_pSndPlayer ? m_pSndPlayer->GetEngine().m_nSampleRate.Load() : 44100;
    setup.effectFolders = {folder(GConfig::DIRECTORY_FX)};
    setup.synthFolders = {folder(GConfig::DIRECTORY_SYNTH)};
    SetDefaultSongPluginSetup(setup);
}

int InitApplication(OutputDriver* driver) {
    const bool restart = m_bRestartRequested != 0;
    // Settings, player, editor state and screen manager (first start only).
    if (!restart) {
        m_pConfig = new GConfig();
        m_pSndPlayer = new SndPlayer();
        m_pScreenManager = new GScreenManager();
        m_pMain = new GMain();
        m_pScreenManager->openingCurtain = !g_hosted;
        g_pacer = FramePacer();
        g_soundLostTold = nullptr;  // pointed into an earlier start's driver
        ResetFaultState();
        WireObjects();
        InstallScreens();
    }
    // Video and input devices, and the key dispatcher.
    if (!m_pVideo) m_pVideo = CreateVideoDevice();
    if (!m_pInput) m_pInput = CreateInputDevice();
    if (!g_keys && m_pInput) {
        g_keys = new EditorKeyDispatcher(*m_pMain, *m_pConfig, *m_pInput);
        g_links->SetKeyDispatcher(g_keys);
        m_pScreenManager->SetKeyDispatcher(g_links->KeyDispatcherLink());
    }
    // The start directory.
    char saved[kStartDirMax] = {};
    if (!restart) {
        StoreStartDir();
        if (m_szStartDir.size() >= kStartDirMax) m_szStartDir.resize(kStartDirMax - 1);
    } else {
        GetCurrentDir(sizeof saved, saved);
        SetCurrentDir(m_szStartDir.c_str());
    }
    if (!restart) {
        // The data archive.
        PackFile* data = new PackFile("Orvel.dat");
        if (!data->IsOpen()) {
            delete data;
            return Fail(kCantOpenDataMessage);
        }
        m_pDataPack = data;
        // Settings and key bindings.
        if (m_pConfig->LoadAll("Orvel.cfg", "Keyb.cfg") != 0) return Fail(kConfigMessage);
        // Skin archives.
        if (const char* message = OpenSkinArchives()) return Fail(message);
        // The sound output the MODE setting names.
        const OutputMode outputMode = OutputModeForModeSetting(m_pConfig->MODE);
        int32_t rate = m_pConfig->SAMPLERATE;
        void* window = m_pWindow ? static_cast<void*>(m_pWindow->GetHandle()) : nullptr;
        if (m_pSndPlayer->StartDevice(window, outputMode, int8_t(m_pConfig->NUM_DEVICE), GetAppFatalErrorHandler(),
                                      &rate, driver, 0) != 0)
            return Fail(kSoundMessage);
        // An ASIO-style driver that is not host-synced gets its buffer size.
        SndEngine& engine = m_pSndPlayer->GetEngine();
        if (outputMode == OutputMode::Asio && !engine.IsHostSynced()) {
            if (auto* asio = dynamic_cast<AsioDriver*>(engine.m_pDriver)) {
                int32_t type = 0;
                if (!asio->GetSampleType(&type)) {
                    char text[96];
                    std::snprintf(text, sizeof text, "Current ASIO output data type(%i) not supported.", int(type));
                    return Fail(text);
                }
            }
        }
        // The sound devices in the log; the audio runs.
        m_pSndPlayer->LogSoundDevices();
        m_pSndPlayer->SetAudioRunning(true);
    }
    // Display, fonts and pictures.
    StartEnvironment(restart);
    ApplySongPluginSetup();
    // The player stands still until the user plays.
    if (!restart) {
        m_pSndPlayer->PostStop(0, 0);
        m_pSndPlayer->SetAudioRunning(false);
        m_pSndPlayer->SetSong(nullptr);
        m_pSndPlayer->SetAudioRunning(true);
    } else {
        SetCurrentDir(saved);
    }
    // No restart pending.
    m_bRestartRequested = 0;
    return 0;
}

void TickGui() {
    GMain& main = *m_pMain;
    if (!main.openVstEditorRequest) {
        m_bGuiRanLastTick = 1;
        m_pScreenManager->Update();
        m_pScreenManager->TickMouse();
        m_pScreenManager->DrawFrame();
        if (m_pConfig && m_pConfig->WAIT_TIME > 0) plat::SleepMs(uint32_t(m_pConfig->WAIT_TIME));
        return;
    }
    if (m_bGuiRanLastTick) {
        if (m_pVideo) m_pVideo->ClearAll();
        OpenVstEditor(main, m_pWindow, m_pScreenManager->fullScreen);
    }
    if (m_bCloseVstEditor) {
        m_bCloseVstEditor = 0;
        main.openVstEditorRequest = 0;
        CloseVstEditor(main);
        m_bGuiRanLastTick = 0;
    } else {
        IdleVstEditor(main);
        m_pScreenManager->Update();
        // No mouse tick runs under the editor: its clicks are not the tracker's.
        if (m_pInput) m_pInput->SettleMouse();
        m_bGuiRanLastTick = 0;
    }
}

void RunFrame() {
    if (!m_pMain || !m_pScreenManager) return;
    // A lost display comes back.
    if (m_pVideo && m_pVideo->IsDeviceLost()) {
        m_pScreenManager->ReleaseGraphics(false);
        StartEnvironment(true);
    }
    // Input and drawing of one frame.
    TickGui();
    GMain& main = *m_pMain;
    // Present the frame (not over an open plug-in editor in full screen).
    const bool editorShown = main.openVstEditorRequest && main.vstEditorWindow;
    if (m_pVideo && !(m_pScreenManager->fullScreen && editorShown)) m_pVideo->Present();
    NotePresentStats(m_pVideo);
    // The save or load the frame announced.
    if (main.savePending) {
        DiskOpSave();
    } else if (main.loadPending) {
        DiskOp().loadNow = true;
        DiskOpLoad();
    }
    main.savePending = 0;
    main.loadPending = 0;
    NoteFrameDone();
    if (g_frameHook) g_frameHook();
}

namespace {

uint32_t MsToNextSecond() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return uint32_t(1000 - ms % 1000);
}

FrameSignals CurrentFrameSignals() {
    FrameSignals s;
    s.windowEvents = plat::WindowEventsDelivered();
    if (m_pSndPlayer && m_pConfig) s.midiStamp = m_pSndPlayer->GetEngine().GetMidiInLastEvent(m_pConfig->MIDI_IN);
    // A display nobody sees shows no clock: its turn brings no frame there.
    s.second = plat::IsDisplayUnseen() ? 0 : int64_t(std::time(nullptr));
    const bool held = m_pInput && (m_pInput->AnyRepeatCounting() || m_pInput->IsLeftButtonDown() ||
                                   m_pInput->IsRightButtonDown());
    // A song loaded outside a frame (a host's chunk) becomes current in the next one.
    s.busy = held || g_frameHook || EditedText() || (m_pSndPlayer && m_pSndPlayer->IsPlaying()) ||
             (m_pMain && (m_pMain->openVstEditorRequest || m_pMain->pendingSong));
    return s;
}

// A frame when one is due; else a short wait for the window's events (none
// inside a plug-in host, whose thread paces itself, see IsMainLoopIdle).
void RunPacedFrame() {
    const FrameSignals signals = CurrentFrameSignals();
    bool resuming = false;
    if (!g_pacer.FrameDue(signals, &resuming)) {
        g_stepIdle = true;
        if (!g_hosted) plat::WaitWindowEvent(FramePacer::WaitMs(MsToNextSecond()));
        return;
    }
    if (resuming && m_pScreenManager && m_pConfig) {
        // The wait held no key or button: its ticks would have repeated nothing.
        GScreenManager& m = *m_pScreenManager;
        m.keybClock.Advance(m.Now(), m_pConfig->TICKS_PER_SEC_KEYB);
        m.mouseClock.Advance(m.Now(), m_pConfig->TICKS_PER_SEC_MOUSE);
    }
    const uint64_t shown = PicturesShown(m_pVideo);
    RunFrame();
    g_pacer.FrameRan(signals, PicturesShown(m_pVideo) != shown);
}

void MainLoopStepBody(void*) {
    g_stepIdle = false;
    if (m_bRestartRequested) {
        if (m_pConfig) m_pConfig->SetFlag(GConfig::FULLSCREEN, !m_pConfig->HasFlag(GConfig::FULLSCREEN));
        InitApplication(nullptr);
    } else if (m_bAppActive) {
        RunPacedFrame();
    } else {
        g_stepIdle = true;
        if (!g_hosted) plat::WaitWindowEvent(kIdleWaitMs);
    }
}
}  // namespace

void RunGuardedShellStep(void (*step)(void*), void* user) {
    plat::FaultInfo info;
    if (plat::RunGuarded(step, user, &info)) return;
    LogPrintf("* Fault in the main loop: %s at %p\n", plat::FaultKindName(info.kind),
              reinterpret_cast<void*>(info.address));
    KeepFaultedPlugin();
    SaveBackupAndExit(0);
}

bool IsMainLoopIdle() { return g_stepIdle || IsShellHalted(); }

void RunMainLoopStep() {
    if (IsShellHalted()) return;
    if (IsRenderFaultRaised()) SaveBackupAndExit(1);
    if (IsShellHalted()) return;
    NoticeLostSound();
    RunGuardedShellStep(MainLoopStepBody, nullptr);
    if (IsRenderFaultRaised()) SaveBackupAndExit(1);
    if (g_hosted && !IsShellHalted() && m_pMain && m_pMain->quit) {
        // Only the host ends a hosted tracker; leaving puts the window away.
        m_pMain->quit = 0;
        if (m_pWindow) m_pWindow->Minimise();
    }
}

void ShutdownApplication(bool normalExit) {
    // Closing curtain.
    if (normalExit && m_pScreenManager) {
        m_pScreenManager->ExitAnimation();
        plat::SleepMs(g_exitPause);
    }
    // Skin and data archives.
    CloseSkinArchives();
    delete m_pDataPack;
    m_pDataPack = nullptr;
    // Graphics.
    if (m_pScreenManager) m_pScreenManager->ReleaseGraphics(false);
    // Window hooks and the key dispatcher.
    SetWindowProcHooks(nullptr);
    if (m_pScreenManager) m_pScreenManager->SetKeyDispatcher(nullptr);
    delete g_keys;
    g_keys = nullptr;
    if (g_links) g_links->SetKeyDispatcher(nullptr);
    delete m_pInput;
    m_pInput = nullptr;
    delete m_pVideo;
    m_pVideo = nullptr;
    // Sound.
    if (m_pSndPlayer) {
        m_pSndPlayer->SetAudioRunning(false);
        m_pSndPlayer->Close();
    }
    // Editor state, screen manager, player and settings.
    if (m_pMain) {
        delete m_pMain->gameInput;
        m_pMain->gameInput = nullptr;
    }
    delete m_pMain;
    m_pMain = nullptr;
    if (m_pScreenManager) {
        m_pScreenManager->SetEditor(nullptr);
        m_pScreenManager->SetPlayer(nullptr);
    }
    delete m_pScreenManager;
    m_pScreenManager = nullptr;
    if (m_pSndPlayer) m_pSndPlayer->GetEngine().SetPlayer(nullptr);
    delete m_pSndPlayer;
    m_pSndPlayer = nullptr;
    delete m_pConfig;
    m_pConfig = nullptr;
    delete g_links;
    g_links = nullptr;
}

int WinMain(void* instance, void*, const char*, int showCommand) {
    // The edition refuses to start its own shell beside this one.
    plat::MarkShellProcess();
    StartPresentStats();
    plat::InstallStopSignals();
    // The main window.
    m_pWindow = CreateWindowObject();
    if (m_pWindow)
        m_pWindow->Create(instance, showCommand, DispatchWindowMessage, kWindowTitle, "MI_IDI_ICON1", nullptr, false);
    if (!m_pWindow || !m_pWindow->GetHandle()) {
        delete m_pWindow;
        m_pWindow = nullptr;
        return 1;
    }
    // The instance and how it is shown.
    m_hInstance = instance;
    m_nCmdShow = showCommand;
    m_bAppActive = showCommand != 0;
    // Start-up; a failure ends here.
    if (InitApplication(nullptr) != 0) {
        ShutdownApplication(false);
        delete m_pWindow;
        m_pWindow = nullptr;
        return 1;
    }
    NoteUsableScreen();
    // Frames until the user quits or a stop is asked for.
    // Asked from outside to end (SIGTERM, SIGINT): no quit question.
    StartStopRequestWatch();
    int stopSignal = 0;
    while (m_pMain && !m_pMain->quit && (stopSignal = plat::StopRequestSignal()) == 0) {
        WindowMessage msg;
        if (PeekWindowMessage(&msg)) DispatchMessageToWindow(msg);
        else RunMainLoopStep();
    }
    // Such a request keeps the song as a backup and skips the exit animation.
    // The stop watch may have begun that already; it ends the process then.
    if (stopSignal && !SaveBackupForStopRequest(stopSignal))
        for (;;) plat::SleepMs(1000);
    ShutdownApplication(stopSignal == 0);
    delete m_pWindow;
    m_pWindow = nullptr;
    return 0;
}
