#include "vsti/VstiPlugin.h"

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "app/shell/Backup.h"
#include "app/shell/Window.h"
#include "engine/core/DirListing.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStreams.h"
#include "engine/core/Process.h"
#include "engine/files/SongSaver.h"
#include "engine/player/SndPlayer.h"
#include "platform/dialog/MessageBox.h"
#include "platform/display/Display.h"
#include "platform/host/InsideHost.h"
#include "platform/timer/Timer.h"
#include "screens/ScreenContext.h"
#include "vsti/VstiDrivers.h"

using namespace plat::vst2;

namespace {

constexpr uint32_t kGuiStepMs = 25;
// The longest wait of an idle tracker on a display nobody sees: no window
// event comes from outside, and the host's MIDI, its chunk requests and the
// end wake the thread at once.
constexpr uint32_t kUnseenIdleWaitMs = 250;
constexpr uint32_t kPollMs = 10;
constexpr size_t kDirMax = 512;

std::atomic<int> g_instances{0};
// The instance whose GUI thread runs, for the process's end.
std::atomic<VstiPlugin*> g_running{nullptr};

// What the editor screens draw on, as the program's entry gives it.
ScreenContext EditionScreenContext() {
    return {m_pMain, m_pSndPlayer, m_pVideo, m_pConfig, m_pScreenManager, m_pDataPack};
}

// The library file this code lives in, and its load address.
bool OwnLibrary(std::string* path, void** base) {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnLibrary), &info) || !info.dli_fname) return false;
    *path = info.dli_fname;
    *base = info.dli_fbase;
    return true;
}

std::string FolderOf(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

// The data folder beside the library file and the library's load address;
// false when the library cannot be found.
bool DataFolder(std::string* folder, void** base) {
    std::string library;
    if (!OwnLibrary(&library, base)) return false;
    *folder = FolderOf(library) + "/" + VstiPlugin::kDataFolder;
    return true;
}

}  // namespace

int VstiPlugin::InstanceCount() { return g_instances.load(); }

void VstiPlugin::EnterHostProcess() {
    plat::SetInsideHost(true);
    std::string folder;
    void* base = nullptr;
    if (DataFolder(&folder, &base)) plat::SetHostBoxProgram(folder + "/" + kBoxProgram);
}

class VstiPlugin::AudioCall {
public:
    // Sequentially consistent with the GUI thread's taking of the driver: a
    // call either sees no driver or is counted before the GUI thread looks.
    explicit AudioCall(VstiPlugin& p) : m_p(p) { m_p.m_audioCalls.fetch_add(1); }
    ~AudioCall() { m_p.m_audioCalls.fetch_sub(1); }
    AudioCall(const AudioCall&) = delete;
    AudioCall& operator=(const AudioCall&) = delete;

private:
    VstiPlugin& m_p;
};

void VstiPlugin::EndRunningInstance() {
    if (VstiPlugin* p = g_running.load()) {
        if (!p->EndGuiThread(kEndWaitMs)) std::fprintf(stderr, "%s: the tracker's thread did not end\n", kTitle);
    }
}

bool VstiPlugin::EndGuiThread(uint32_t waitMs) {
    std::lock_guard<std::mutex> lock(m_endLock);
    if (!m_thread.joinable()) return true;
    if (m_thread.get_id() == std::this_thread::get_id()) return false;
    m_quit.store(true);
    m_wake.Signal();
    plat::WakeWindowEvents();
    for (uint32_t waited = 0; waitMs != 0 && !m_threadDone.load(); waited += kPollMs) {
        if (waited >= waitMs) return false;
        plat::SleepMs(kPollMs);
    }
    m_thread.join();
    VstiPlugin* self = this;
    g_running.compare_exchange_strong(self, nullptr);
    return true;
}

VstiPlugin::VstiPlugin(audioMasterCallback host) : AudioEffect(host, 1, 0) {
    if (!host) {
        plat::ShowMessageBox("audioMaster", "audioMaster");
        return;
    }
    int expected = 0;
    m_counted = g_instances.compare_exchange_strong(expected, 1);
    setNumInputs(0);
    setNumOutputs(kOutputs);
    hasVu(false);
    hasClip(false);
    isSynth();
    programsAreChunks();
    // Outputs are written, not added to, whichever entry the host calls.
    canProcessReplacing();
    setUniqueID(kUniqueId);
}

VstiPlugin::~VstiPlugin() {
    EndGuiThread(0);
    m_driver.store(nullptr);
    if (m_counted) g_instances.fetch_sub(1);
}

bool VstiPlugin::Start() {
    if (!m_counted) return false;
    m_thread = std::thread([this] { GuiThreadMain(); });
    // The thread ends at once when its start-up fails.
    while (!m_initOk.load() && !m_threadDone.load()) plat::SleepMs(kPollMs);
    if (m_initOk.load()) g_running.store(this);
    return m_initOk.load();
}

bool VstiPlugin::InitOnGuiThread() {
    std::string folder;
    void* module = nullptr;
    if (!DataFolder(&folder, &module)) return false;
    char saved[kDirMax] = {};
    GetCurrentDir(sizeof saved, saved);
    if (!SetCurrentDir(folder.c_str())) {
        ShowMessage(("Can't open the data folder " + folder).c_str());
        return false;
    }
    SetHostedMode(true);
    m_pWindow = CreateWindowObject();
    if (m_pWindow) m_pWindow->Create(module, 1, DispatchWindowMessage, kWindowTitle, "MI_IDI_ICON1", nullptr, false);
    if (!m_pWindow || !m_pWindow->GetHandle()) {
        delete m_pWindow;
        m_pWindow = nullptr;
        SetCurrentDir(saved);
        SetHostedMode(false);
        return false;
    }
    m_hInstance = module;
    m_nCmdShow = 1;
    m_bAppActive = 1;
    auto* driver = new VstiOutputDriver();
    // The whole tracker: its editor screens as the program installs them.
    InstallEditorScreens(EditionScreenContext);
    if (InitApplication(driver) != 0) {
        LogPrintf("ERROR: Can't Init program\n");
        ShutdownApplication(false);
        // Until the engine has opened it, the driver is still ours.
        if (!driver->WasOpened()) delete driver;
        InstallEditorScreens(nullptr);
        delete m_pWindow;
        m_pWindow = nullptr;
        SetCurrentDir(saved);
        SetHostedMode(false);
        return false;
    }
    SetCurrentDir(saved);
    m_driver.store(driver);
    return true;
}

void VstiPlugin::GuiThreadMain() {
    // Told apart from the host's threads (top, /proc/PID/task/*/comm).
    pthread_setname_np(pthread_self(), kGuiThreadName);
    if (!InitOnGuiThread()) {
        m_threadDone.store(true);
        return;
    }
    m_initOk.store(true);
    while (!m_quit.load()) {
        const uint32_t t0 = plat::TimeGetTime();
        const uint32_t midiBefore = m_hostMidiBlocks.load();
        if (!IsShellHalted()) {
            WindowMessage msg;
            while (PeekWindowMessage(&msg)) DispatchMessageToWindow(msg);
            RunMainLoopStep();
        }
        ServeChunkRequests();
        const uint32_t elapsed = plat::TimeGetTime() - t0;
        if (IsMainLoopIdle() && plat::IsDisplayUnseen()) {
            // MIDI queued since the step began is not waited for.
            m_idleWait.store(true);
            if (!m_quit.load() && m_hostMidiBlocks.load() == midiBefore) m_wake.WaitFor(kUnseenIdleWaitMs);
            m_idleWait.store(false);
        } else if (elapsed < kGuiStepMs && !m_quit.load()) {
            m_wake.WaitFor(kGuiStepMs - elapsed);
        }
    }
    // A host thread that posted a request while the loop ended still gets it.
    ServeChunkRequests();
    m_driver.store(nullptr);
    // An audio call that took the driver before leaves the engine first.
    while (m_audioCalls.load() != 0) plat::SleepMs(1);
    // After an internal error the faulted step may still hold what the
    // shutdown needs: the tracker's objects are left as they are.
    if (!IsShellHalted()) {
        ShutdownApplication(false);
        InstallEditorScreens(nullptr);
    }
    delete m_pWindow;
    m_pWindow = nullptr;
    SetHostedMode(false);
    m_threadDone.store(true);
}

void VstiPlugin::ServeChunkRequests() {
    if (MemoryReadStream* in = m_setRequest.load()) {
        if (IsShellHalted()) {
            delete in;
        } else {
            // Guarded as a main-loop step: a plug-in of the song that faults ends in the backup.
            struct ChunkLoad {
                MemoryReadStream* stream;
                std::vector<std::string> refusal;
                bool whole = false;
            } load{in, {}};
            RunGuardedShellStep(
                [](void* user) {
                    auto* l = static_cast<ChunkLoad*>(user);
                    l->whole = LoadWholeModuleFile(l->stream, &l->refusal);
                },
                &load);
            if (!load.whole && !IsShellHalted()) {
                // The host's project keeps the song it had: a part of one is never taken.
                std::fprintf(stderr, "%s: %s\n", kTitle, kChunkRefusedMessage);
                for (const std::string& line : load.refusal) std::fprintf(stderr, "%s: %s\n", kTitle, line.c_str());
            }
        }
        m_setRequest.store(nullptr);
    }
    if (MemoryWriteStream* out = m_getRequest.load()) {
        if (IsShellHalted()) {
            // The song as the backup saved it when the tracker stopped (kept
            // in memory: the data folder may be read-only).
            CopyKeptBackup(out);
        } else if (m_pSndPlayer) {
            // A song loaded in this step is what the host keeps, though it
            // becomes current only at the next frame.
            Song* song = m_pMain && m_pMain->pendingSong ? m_pMain->pendingSong : m_pSndPlayer->GetSong();
            SongSaver saver;
            saver.Save(out, kSaveNative, song, nullptr);
        }
        m_getRequest.store(nullptr);
    }
}

template <class T>
T* VstiPlugin::WaitUntilServed(std::atomic<T*>& request) {
    m_wake.Signal();
    plat::WakeWindowEvents();
    while (request.load()) {
        // Once the loop has ended nobody is left to serve it.
        if (m_threadDone.load()) return request.exchange(nullptr);
        plat::SleepMs(kPollMs);
    }
    return nullptr;
}

VstInt32 VstiPlugin::getChunk(void** data, bool) {
    *data = nullptr;
    if (!m_initOk.load() || m_threadDone.load()) return 0;
    auto* stream = new MemoryWriteStream();
    m_getRequest.store(stream);
    WaitUntilServed(m_getRequest);  // an unserved stream stays ours, empty
    // The chunk stays ours until the next request (or the end of the plug-in).
    m_lastChunk.reset(stream);
    if (stream->HasWriteError() || stream->ByteSize() == 0) return 0;
    *data = const_cast<uint8_t*>(stream->Data());
    return VstInt32(stream->ByteSize());
}

VstInt32 VstiPlugin::setChunk(void* data, VstInt32 byteSize, bool) {
    if (!data || byteSize <= 0 || !m_initOk.load() || m_threadDone.load()) return byteSize;
    m_setRequest.store(new MemoryReadStream(data, size_t(byteSize)));
    delete WaitUntilServed(m_setRequest);
    return byteSize;
}

void VstiPlugin::process(float**, float** outputs, VstInt32 frames) {
    if (!outputs || frames <= 0) return;
    AudioCall call(*this);
    VstiOutputDriver* driver = m_driver.load();
    const VstTimeInfo* time = getTimeInfo(kVstPpqPosValid | kVstTempoValid);
    if (!driver || !time) {
        ClearHostOutputs(outputs, 0, frames);
        return;
    }
    VstiOutputDriver::HostState host;
    host.ppq = (time->flags & kVstPpqPosValid) ? time->ppqPos : m_lastHostPpq;
    host.tempo = (time->flags & kVstTempoValid) ? float(time->tempo) : 0.0f;
    host.playing = IsHostPlaying(host.ppq, m_lastHostPpq, time->flags);
    host.sampleRate = m_sampleRate.load(std::memory_order_relaxed);
    m_lastHostPpq = host.ppq;
    RenderHostBlock(*driver, outputs, frames, host);
}

void VstiPlugin::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
    process(inputs, outputs, frames);
}

void VstiPlugin::getProgramName(char* name) { copyText(name, kProgramName, kVstMaxProgNameLen); }

bool VstiPlugin::getProgramNameIndexed(VstInt32, VstInt32 index, char* text) {
    if (index != 0) return false;
    copyText(text, kProgramName, kVstMaxProgNameLen);
    return true;
}

void VstiPlugin::setSampleRate(float sampleRate) {
    if (!(sampleRate > 0.0f)) return;
    AudioEffect::setSampleRate(sampleRate);
    m_sampleRate.store(int(sampleRate));
}

void VstiPlugin::resume() { wantEvents(1); }

VstInt32 VstiPlugin::processEvents(VstEvents* events) {
    AudioCall call(*this);
    VstiOutputDriver* driver = m_driver.load();
    if (driver && driver->MidiIn()) {
        // The GUI thread takes the MIDI: one that waits for something to do is woken.
        if (QueueHostMidi(events, *driver->MidiIn()) > 0) {
            m_hostMidiBlocks.fetch_add(1);
            if (m_idleWait.exchange(false)) m_wake.Signal();
        }
    }
    return 1;
}

bool VstiPlugin::getOutputProperties(VstInt32 index, VstPinProperties* properties) {
    if (!properties || index < 0 || index >= kOutputs) return false;
    const int pair = index / 2 + 1;
    char text[kVstMaxLabelLen];
    std::snprintf(text, sizeof text, "Orvel Output %02i", pair);
    copyText(properties->label, text, kVstMaxLabelLen - 1);
    // Seven characters and the terminator fill the pin's short label.
    std::snprintf(text, sizeof text, "Orvel%02i", pair);
    copyText(properties->shortLabel, text, kVstMaxShortLabelLen - 1);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

bool VstiPlugin::getEffectName(char* name) {
    copyText(name, kEffectName, kVstMaxEffectNameLen);
    return true;
}

bool VstiPlugin::getVendorString(char* text) {
    copyText(text, kVendorName, kVstMaxVendorStrLen);
    return true;
}

bool VstiPlugin::getProductString(char* text) {
    copyText(text, kProductName, kVstMaxProductStrLen);
    return true;
}

VstInt32 VstiPlugin::canDo(const char* text) {
    if (!text) return -1;
    return std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : -1;
}
