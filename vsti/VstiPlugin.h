#pragma once
// The tracker as a VST 2 instrument: no inputs, 32 outputs (16 stereo buses),
// host MIDI in, the song kept in the host's project as a chunk. Its own
// thread runs the tracker's start-up and frames; the host's audio thread
// drives the engine through the "VSTi" driver. One instance per process.
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/sync/Sync.h"
#include "platform/vst2/AudioEffect.h"
#include "vsti/VstiDrivers.h"

class MemoryReadStream;
class MemoryWriteStream;

class VstiPlugin final : public plat::vst2::AudioEffect {
public:
    using VstInt32 = plat::vst2::VstInt32;

    static constexpr VstInt32 kOutputs = kHostOutputs;
    static constexpr VstInt32 kUniqueId = plat::vst2::FourCC('O', 'V', 'L', 'E');
    static constexpr VstInt32 kVendorVersion = 1;
    static constexpr const char* kEffectName = "Orvel Rivuved";
    static constexpr const char* kVendorName = "Rivuved";
    static constexpr const char* kProductName = "Orvel Rivuved VSTi by Rivuved";
    static constexpr const char* kProgramName = "Rivuved song";
    static constexpr const char* kTitle = "Orvel Rivuved VSTi";
    static constexpr const char* kOneInstanceMessage = "Only 1 instance supported.";
    static constexpr const char* kInTrackerMessage = "the tracker runs in this process; the edition is for VST hosts";
    static constexpr const char* kChunkRefusedMessage = "the host's song does not load whole; the current song stays";
    // Where the tracker finds its settings, archives and skins: this folder
    // beside the library file. The program that shows the edition's message
    // boxes lies in it.
    static constexpr const char* kDataFolder = "Orvel";
    static constexpr const char* kBoxProgram = "EditionBox";
    // The GUI thread's name (at most 15 characters).
    static constexpr const char* kGuiThreadName = "Rivuved GUI";

    // Everything of the edition lives in the host's process: no sound device
    // or JACK client of its own, message boxes by the box program. Call it
    // before anything else of the edition runs.
    static void EnterHostProcess();

    explicit VstiPlugin(plat::vst2::audioMasterCallback host);
    ~VstiPlugin() override;

    // Instances alive in this process (0 or 1).
    static int InstanceCount();

    // Ends the GUI thread of the instance that is running, as a close does
    // (the tracker shuts down), for a process that exits or a library that
    // is unloaded while the host still holds the instance; later calls of
    // the host are answered without it. Waits at most kEndWaitMs. Call it on
    // a thread of the host.
    static void EndRunningInstance();
    static constexpr uint32_t kEndWaitMs = 10000;

    // Starts the GUI thread and waits for the tracker's start-up; false when
    // it failed (the start-up has said why).
    bool Start();

    void process(float** inputs, float** outputs, VstInt32 frames) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    void setSampleRate(float sampleRate) override;
    void resume() override;
    VstInt32 processEvents(plat::vst2::VstEvents* events) override;
    bool getOutputProperties(VstInt32 index, plat::vst2::VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override { return kVendorVersion; }
    VstInt32 canDo(const char* text) override;

private:
    void GuiThreadMain();
    bool InitOnGuiThread();
    void ServeChunkRequests();
    // Wakes the GUI thread and waits (in 10 ms steps) until it has served the
    // request; the request back when the GUI thread ended without it.
    template <class T>
    T* WaitUntilServed(std::atomic<T*>& request);
    // Asks the GUI thread to end and waits for it, at most waitMs (0: for
    // as long as it takes); true once it has ended.
    bool EndGuiThread(uint32_t waitMs);
    // Counts the host's audio calls in progress, so the GUI thread shuts the
    // engine down only after the last one has left it.
    class AudioCall;

    std::thread m_thread;
    std::mutex m_endLock;  // one thread ends the GUI thread
    plat::Event m_wake;
    std::atomic<MemoryReadStream*> m_setRequest{nullptr};
    std::atomic<MemoryWriteStream*> m_getRequest{nullptr};
    std::unique_ptr<MemoryWriteStream> m_lastChunk;
    std::atomic<VstiOutputDriver*> m_driver{nullptr};
    double m_lastHostPpq = 0.0;
    std::atomic<int> m_sampleRate{0};
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_threadDone{false};
    std::atomic<bool> m_initOk{false};
    std::atomic<bool> m_idleWait{false};  // the GUI thread waits with nothing to do
    std::atomic<uint32_t> m_hostMidiBlocks{0};  // event lists that brought MIDI
    std::atomic<int> m_audioCalls{0};
    bool m_counted = false;
};
