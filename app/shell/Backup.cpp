#include "app/shell/Backup.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "app/gui/ScreenManager.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "engine/core/DirListing.h"
#include "engine/core/FileStream.h"
#include "engine/core/MemoryStreams.h"
#include "engine/core/Process.h"
#include "engine/core/Log.h"
#include "engine/files/ReplaceFile.h"
#include "engine/files/SongSaver.h"
#include "engine/mixer/FatalErrorHandler.h"
#include "engine/model/Instrument.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/PluginCall.h"
#include "engine/plugins/PluginPath.h"
#include "engine/plugins/Synth.h"
#include "platform/fault/FaultGuard.h"
#include "platform/fault/StopSignals.h"

const char* const kBackupSavedMessage = "Internal error, backup.ovm saved";
const char* const kBackupFailedMessage = "Internal error, backup.ovm could not be written";
const char* const kStopSavedMessage = "Ending on request, backup.ovm saved";
const char* const kStopFailedMessage = "Ending on request, backup.ovm could not be written";
const char* const kOpenSongBackupFile = "backup_open.ovm";
const char* const kStopAfterFaultMessage = "Ending on request after an internal error";
const char* const kStopAtEndingMessage = "Ending on request while the program's last message is up";

namespace {

constexpr int kShutdownGraceSeconds = 10;

volatile int32_t g_once = -1;
std::atomic<bool> g_renderFault{false};
std::atomic<bool> g_stopTaken{false};  // a stop request's backup is being or was written
std::atomic<uint32_t> g_framesDone{0};  // released by the main loop after each frame
std::atomic<bool> g_halted{false};
// The exit code the message box that is up (or was) ends the program with;
// -1 while no such box came.
std::atomic<int> g_endingCode{-1};
// The bytes of the last backup made, written to the file or not.
std::mutex g_keptLock;
std::unique_ptr<MemoryWriteStream> g_kept;

class AppFatalErrorHandler : public FatalErrorHandler {
public:
    void FatalErrorCallback(int32_t fromAudio) override {
        KeepFaultedPlugin();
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

// An internal error is being handled (or was).
bool FaultTaken() { return __atomic_load_n(&g_once, __ATOMIC_ACQUIRE) >= 0; }

// What the backup writes, and what it says of a plug-in the fault was taken in.
struct BackupPlan {
    Song* song = nullptr;
    // The song that was open while `song` was being loaded: written beside it.
    Song* open = nullptr;
    FaultedPlugin plugin;
    bool blamed = false;   // the fault was taken in plug-in
    PluginPlace place = PluginPlace::None;
    int index = -1;
    bool inSong = false;   // the plug-in is in the song written
};

// Where the song holds the plug-in object host.
bool FindPlugin(Song& song, const void* host, PluginPlace* place, int* index) {
    for (int i = 0; i < kEffectSlots; ++i) {
        if (static_cast<const void*>(song.GetSlotEffect(i)) == host) {
            *place = PluginPlace::EffectSlot;
            *index = i;
            return true;
        }
    }
    for (int i = 0; i < kSongSynths; ++i) {
        if (static_cast<const void*>(song.GetSynth(i)) == host) {
            *place = PluginPlace::SongSynth;
            *index = i;
            return true;
        }
    }
    for (int i = 0; i < kSongInstruments; ++i) {
        const Instrument* ins = song.GetInstrument(i);
        if (ins && static_cast<const void*>(ins->GetSynth()) == host) {
            *place = PluginPlace::InstrumentSynth;
            *index = i;
            return true;
        }
    }
    return false;
}

BackupPlan PlanBackup() {
    BackupPlan plan;
    plan.song = m_pSndPlayer ? m_pSndPlayer->GetSong() : nullptr;
    plan.blamed = GetFaultedPlugin(&plan.plugin);
    if (!plan.blamed) return plan;
    // A fault while a song's plug-ins were being made: that song, read whole,
    // is the one the user asked for.
    if (plan.plugin.loading && plan.plugin.loading != plan.song) {
        plan.open = plan.song;
        plan.song = plan.plugin.loading;
    }
    plan.inSong = plan.song && FindPlugin(*plan.song, plan.plugin.host, &plan.place, &plan.index);
    if (!plan.inSong) {
        plan.place = plan.plugin.place;
        plan.index = plan.plugin.index;
        // Not made yet: its kept record stands in its place.
        plan.inSong = plan.plugin.loading && plan.place != PluginPlace::None;
    }
    return plan;
}

// The song as the backup holds it into `out`; false when the save failed or
// faulted.
bool SaveBackupBytes(Song* song, const SongSaveOptions& options, MemoryWriteStream* out) {
    bool saved = false;
    auto save = [&] {
        SongSaver saver;
        saved = saver.Save(out, kSaveNative, song, &options) == 0;
    };
    const bool ran = plat::RunGuardedCall(save);
    if (!ran) ClearPluginNotes();
    return ran && saved && !out->HasWriteError();
}

// Through the safe replace: a backup cut short keeps the earlier one whole.
bool WriteBytesToFile(const std::string& path, const MemoryWriteStream& bytes) {
    ReplaceFile file;
    FileStream* out = file.Open(path.c_str());
    return out && file.Finish(out->Write(bytes.Data(), 1, bytes.ByteSize()) == bytes.ByteSize());
}

// The song as a backup holds it, or null. faulted: the file of the plug-in
// the fault was taken in (empty: none); marked: its records are marked from
// the first try, else only when asking it for its settings faults again.
std::unique_ptr<MemoryWriteStream> BackupBytes(Song* song, const std::string& faulted, bool marked) {
    SongSaveOptions options;
    if (marked && !faulted.empty()) options.faultedPlugin = faulted.c_str();
    auto bytes = std::make_unique<MemoryWriteStream>();
    if (SaveBackupBytes(song, options, bytes.get())) return bytes;
    if (faulted.empty()) return nullptr;
    // Asked for its parameters, the plug-in that faulted may fault again.
    options.faultedPlugin = faulted.c_str();
    options.askFaulted = false;
    bytes = std::make_unique<MemoryWriteStream>();
    if (SaveBackupBytes(song, options, bytes.get())) return bytes;
    return nullptr;
}

// What a backup wrote.
struct BackupWritten {
    bool saved = false;      // backup.ovm holds the plan's song whole
    bool openSaved = false;  // kOpenSongBackupFile holds the song that was open whole
};

BackupWritten WriteBackup(const BackupPlan& plan) {
    BackupWritten written;
    if (!plan.song) return written;
    const std::string faulted = plan.blamed ? PluginBaseName(plan.plugin.path) : std::string();
    std::unique_ptr<MemoryWriteStream> bytes = BackupBytes(plan.song, faulted, true);
    if (bytes) {
        written.saved = WriteBytesToFile(StartDirPath("backup.ovm"), *bytes);
        std::lock_guard<std::mutex> lock(g_keptLock);
        g_kept = std::move(bytes);
    }
    // The user's edits of the song that was open are on no disk yet.
    if (plan.open) {
        const std::unique_ptr<MemoryWriteStream> open = BackupBytes(plan.open, faulted, false);
        written.openSaved = open && WriteBytesToFile(StartDirPath(kOpenSongBackupFile), *open);
    }
    return written;
}

// The line naming the plug-in the fault was taken in; empty when none.
std::string FaultedPluginLine(const BackupPlan& plan, bool saved) {
    if (!plan.blamed) return std::string();
    const char* kind = plan.plugin.kind == PluginKind::Synth ? "synth" : "effect";
    const std::string file = PluginBaseName(plan.plugin.path);
    const std::string where = PluginPlaceText(plan.place, plan.index);
    std::string line = std::string("The ") + kind + " " + file;
    if (where.empty()) return line + " faulted";
    if (!plan.inSong) return line + " faulted while being loaded into " + where;
    line += " in " + where + " faulted";
    if (!saved) return line;
    line += "; loading backup.ovm leaves it unloaded";
    if (plan.song != (m_pSndPlayer ? m_pSndPlayer->GetSong() : nullptr))
        line += "\nbackup.ovm holds the song that was being loaded";
    return line;
}

// Where the song that was open went, when another was being loaded; empty
// otherwise.
std::string OpenSongLine(const BackupPlan& plan, const BackupWritten& written) {
    if (!plan.open) return std::string();
    if (written.openSaved) return std::string("The song that was open is saved as ") + kOpenSongBackupFile;
    return std::string("The song that was open could not be written to ") + kOpenSongBackupFile;
}

}  // namespace

FatalErrorHandler* GetAppFatalErrorHandler() { return &g_handler; }

bool IsRenderFaultRaised() { return g_renderFault.load(std::memory_order_acquire); }

bool IsShellHalted() { return g_halted.load(std::memory_order_acquire); }

void ResetFaultState() {
    g_once = -1;
    ForgetFaultedPlugin();
    g_renderFault.store(false, std::memory_order_release);
    g_halted.store(false, std::memory_order_release);
    g_endingCode.store(-1);
    std::lock_guard<std::mutex> lock(g_keptLock);
    g_kept.reset();
}

bool CopyKeptBackup(FileStream* out) {
    std::lock_guard<std::mutex> lock(g_keptLock);
    if (!g_kept || !out) return false;
    return out->Write(g_kept->Data(), 1, g_kept->ByteSize()) == g_kept->ByteSize() && !out->HasWriteError();
}

bool WriteBackupSong() { return WriteBackup(PlanBackup()).saved; }

bool SaveBackupForStopRequest(int sig) {
    if (g_stopTaken.exchange(true)) return false;
    const bool saved = WriteBackupSong();
    std::fprintf(stderr, "%s (%s)\n", saved ? kStopSavedMessage : kStopFailedMessage, plat::StopSignalName(sig));
    return true;
}

namespace {

// A box the program ends after holds the main thread: a stop request ends
// the process with the box's exit code (its forked process dies with it).
[[noreturn]] void EndAtTheEndingBox() {
    const char* sig = plat::StopSignalName(plat::StopRequestSignal());
    std::fprintf(stderr, "%s (%s)\n", FaultTaken() ? kStopAfterFaultMessage : kStopAtEndingMessage, sig);
    _exit(g_endingCode.load());
}

}  // namespace

void StartStopRequestWatch() {
    static std::once_flag started;
    std::call_once(started, [] {
        std::thread([] {
            constexpr auto kPoll = std::chrono::milliseconds(50);
            while (plat::StopRequestSignal() == 0) std::this_thread::sleep_for(kPoll);
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopGraceMs);
            while (std::chrono::steady_clock::now() < until) {
                if (g_stopTaken.load()) return;
                if (g_endingCode.load() >= 0) EndAtTheEndingBox();
                std::this_thread::sleep_for(kPoll);
            }
            if (FaultTaken()) {
                // The internal error holds the main thread: its backup is
                // being written, its box comes next; the exit code says a
                // fault happened.
                const auto told = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopGraceMs);
                while (g_endingCode.load() < 0 && std::chrono::steady_clock::now() < told)
                    std::this_thread::sleep_for(kPoll);
                int none = -1;
                g_endingCode.compare_exchange_strong(none, 1);
                EndAtTheEndingBox();
            }
            // The main thread is held where it does not touch the song (a
            // message box) or hangs: the song is written from here.
            g_framesDone.load(std::memory_order_acquire);
            if (SaveBackupForStopRequest(plat::StopRequestSignal())) _exit(0);
        }).detach();
    });
}

void ShowEndingMessage(const char* message, int exitCode) {
    g_endingCode.store(exitCode);
    // A plug-in host takes no stop requests of ours.
    if (!IsHostedMode()) StartStopRequestWatch();
    ShowMessage(message);
}

void NoteFrameDone() { g_framesDone.fetch_add(1, std::memory_order_release); }

void SaveBackupAndExit(int32_t fromAudio) {
    if (AtomicIncrement(&g_once) != 0) return;
    if (!GetStartDir().empty()) SetCurrentDir(GetStartDir().c_str());
    LogPrintf("* Internal error (%s), saving backup.ovm\n", fromAudio ? "audio" : "main");
    const BackupPlan plan = PlanBackup();
    const BackupWritten written = WriteBackup(plan);
    std::string message = written.saved ? kBackupSavedMessage : kBackupFailedMessage;
    for (const std::string& line : {FaultedPluginLine(plan, written.saved), OpenSongLine(plan, written)})
        if (!line.empty()) message += "\n" + line;
    if (m_pScreenManager) m_pScreenManager->ReleaseSurfacesIfFullScreen();
    // A faulted tick has already ended, so stopping the timer waits for nothing.
    if (m_pSndPlayer) m_pSndPlayer->SetAudioRunning(false);
    ShowEndingMessage(message.c_str(), 1);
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
