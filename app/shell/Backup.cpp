#include "app/shell/Backup.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <thread>

#include "app/gui/ScreenManager.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "engine/core/DirListing.h"
#include "engine/core/FileStream.h"
#include "engine/core/Process.h"
#include "engine/core/Log.h"
#include "engine/files/SongSaver.h"
#include "engine/mixer/FatalErrorHandler.h"
#include "engine/player/SndPlayer.h"
#include "platform/fault/StopSignals.h"

const char* const kBackupSavedMessage = "Internal error, backup.ovm saved";
const char* const kBackupFailedMessage = "Internal error, backup.ovm could not be written";
const char* const kStopSavedMessage = "Ending on request, backup.ovm saved";
const char* const kStopFailedMessage = "Ending on request, backup.ovm could not be written";

namespace {

constexpr int kShutdownGraceSeconds = 10;

volatile int32_t g_once = -1;
std::atomic<bool> g_renderFault{false};
std::atomic<bool> g_halted{false};

class AppFatalErrorHandler : public FatalErrorHandler {
public:
    void FatalErrorCallback(int32_t fromAudio) override {
        if (fromAudio) {
            // The render thread must not wait for its own tick or release the
            // objects the main thread is using: the main loop takes over.
            g_renderFault.store(true, std::memory_order_release);
            return;
        }
        SaveBackupAndExit(0);
    }
};

AppFatalErrorHandler g_handler;

}  // namespace

FatalErrorHandler* GetAppFatalErrorHandler() { return &g_handler; }

bool IsRenderFaultRaised() { return g_renderFault.load(std::memory_order_acquire); }

bool IsShellHalted() { return g_halted.load(std::memory_order_acquire); }

void ResetFaultState() {
    g_once = -1;
    g_renderFault.store(false, std::memory_order_release);
    g_halted.store(false, std::memory_order_release);
}

bool WriteBackupSong() {
    if (!m_pSndPlayer || !m_pSndPlayer->GetSong()) return false;
    FileStream* stream = FileOpen(StartDirPath("backup.ovm").c_str(), "wb");
    if (!stream) return false;
    SongSaver saver;
    const int32_t result = saver.Save(stream, kSaveNative, m_pSndPlayer->GetSong(), nullptr);
    delete stream;
    return result == 0;
}

void SaveBackupForStopRequest(int sig) {
    const bool saved = WriteBackupSong();
    std::fprintf(stderr, "%s (%s)\n", saved ? kStopSavedMessage : kStopFailedMessage, plat::StopSignalName(sig));
}

void SaveBackupAndExit(int32_t fromAudio) {
    if (AtomicIncrement(&g_once) != 0) return;
    if (!GetStartDir().empty()) SetCurrentDir(GetStartDir().c_str());
    LogPrintf("* Internal error (%s), saving backup.ovm\n", fromAudio ? "audio" : "main");
    const bool saved = WriteBackupSong();
    if (m_pScreenManager) m_pScreenManager->ReleaseSurfacesIfFullScreen();
    // A faulted tick has already ended, so stopping the timer waits for nothing.
    if (m_pSndPlayer) m_pSndPlayer->SetAudioRunning(false);
    ShowMessage(saved ? kBackupSavedMessage : kBackupFailedMessage);
    if (IsHostedMode()) {
        // The host and its project live on; the tracker takes no more steps.
        g_halted.store(true, std::memory_order_release);
        return;
    }
    // The faulted step may have held a lock the shutdown needs: the process
    // ends in any case, the song is already on disk.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(kShutdownGraceSeconds));
        _exit(1);
    }).detach();
    ShutdownApplication(false);
    ExitProgram();
}
