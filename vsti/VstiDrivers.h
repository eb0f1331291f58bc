#pragma once
// The sound engine's devices inside a plug-in host: the output driver "VSTi"
// that collects each engine tick's render for the host's process call and
// reports the host's transport, its timer (ticked by process, never by
// itself) and the MIDI input "VSTi Midi" fed with the host's events.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/drivers/MidiInDevice.h"
#include "engine/drivers/OutputDriver.h"
#include "platform/vst2/Vst2.h"

// Runs the engine tick when the host's process call asks. Stop waits for a
// running tick, and while stopped no tick runs, so the GUI thread's
// destructive edits are safe.
class VstiTimer : public AudioTimer {
public:
    bool Init(TimerClient* client, uint32_t periodMs) override;
    // Called from inside a tick (the engine re-arms its timers) it does nothing.
    void Start(uint32_t periodMs) override;
    void Stop() override;
    bool IsRunning() override;

    // One engine tick on the calling thread; false (and no tick) while stopped.
    bool RunTick();

private:
    TimerClient* m_client = nullptr;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_inTick{false};
};

// Host MIDI queued by the audio thread and taken by the GUI thread: a bounded
// ring, so the audio thread never allocates. A full ring drops new messages.
class VstiMidiInDriver : public MidiInDevice {
public:
    static constexpr uint32_t kCapacity = 1024;

    int32_t Open(int32_t device) override;
    const char* GetName() override;
    bool PopEvent(uint32_t* message) override;
    uint32_t GetLastEventTime() override;

    // Status byte lowest, then data 1 and data 2. False when the ring is full.
    bool PushEvent(uint32_t message);
    uint32_t DroppedCount();

private:
    std::mutex m_lock;
    uint32_t m_ring[kCapacity] = {};
    uint32_t m_head = 0;     // next to pop
    uint32_t m_count = 0;
    uint32_t m_lastTime = 0;
    uint32_t m_dropped = 0;
};

class VstiOutputDriver : public OutputDriver {
public:
    // The largest render one tick may be asked for, and the room of each
    // staging bus (stereo frames).
    static constexpr int32_t kMaxTickFrames = 2048;
    static constexpr int32_t kStagingFrames = 4096;

    VstiOutputDriver();
    ~VstiOutputDriver() override;

    int32_t Open(void* window, int32_t mode, int8_t device, int32_t* sampleRate, TimerClient* client) override;
    int32_t Write(float** buses, int32_t frames, uint32_t byteOffset) override;
    void GetPosition(uint32_t* position) override;
    uint32_t GetBufferSize() override;
    uint8_t GetDeviceCount() override { return 1; }
    const char* GetDeviceName(int32_t) override { return kName; }
    const char* GetName() override { return kName; }
    void SetLatency(uint32_t) override {}
    uint32_t GetLatency() override { return 0; }
    float GetVolume() override { return 1.0f; }
    void SetVolume(float) override {}
    void Close() override {}
    double GetHostPpqPos() override { return m_hostPpq; }
    bool HasNewTimeInfo() override { return m_newTimeInfo; }
    float GetHostTempo() override { return m_hostTempo; }
    bool IsHostSynced() override { return true; }
    void SetHostPlaying(bool playing) override { m_hostPlaying = playing; }
    bool IsHostPlaying() override { return m_hostPlaying; }
    MidiInDevice* GetMidiInDevice() override { return m_midiIn; }
    int32_t GetSampleRate() override { return m_sampleRate; }
    AudioTimer* GetTimer() override { return m_timer; }

    static constexpr const char* kName = "VSTi";

    // The process call's side, all on the host's audio thread.
    void SetHostTime(double ppq, float tempo) {
        m_hostPpq = ppq;
        m_hostTempo = tempo;
        m_newTimeInfo = true;
    }
    void SetSampleRate(int32_t rate) { m_sampleRate = rate; }
    // The 16 staging buses (kStagingFrames stereo frames each) the next tick
    // fills, and the frames it should render; null ends the tick's window.
    void BeginTick(float* const* staging, int32_t wantedFrames);
    // Frames the tick produced; clears the staging pointer, the wanted frames
    // and the new-time flag (only a call's first tick sees new time).
    int32_t EndTick();

    VstiTimer* Timer() { return m_timer; }
    VstiMidiInDriver* MidiIn() { return m_midiIn; }
    bool WasOpened() const { return m_opened; }

private:
    int32_t m_sampleRate = 44100;
    VstiTimer* m_timer = nullptr;
    VstiMidiInDriver* m_midiIn = nullptr;
    float* const* m_staging = nullptr;
    int32_t m_produced = 0;
    uint32_t m_position = 0;
    int32_t m_wanted = 0;
    double m_hostPpq = 0.0;
    float m_hostTempo = 0.0f;
    bool m_hostPlaying = false;
    bool m_newTimeInfo = false;
    bool m_opened = false;
};

// Whether the host's transport runs: its quarter-note position moved since
// the last block, or its playing flag is set (kVstTransportPlaying).
bool IsHostPlaying(double ppq, double lastPpq, int32_t timeFlags);

// Renders a host block of the given frames through engine ticks of at most
// kMaxTickFrames each, staged in the 16 buffers, into the 32 outputs (bus b to
// outputs 2b and 2b + 1, scaled to +-1). A stopped timer or a tick without
// frames ends the block: the rest is silence. Returns the frames rendered.
int32_t RenderHostBlock(VstiOutputDriver& driver, float* const* staging, float** outputs, int32_t frames);

// Queues the MIDI events of a host event list (other kinds are skipped; the
// offset within the block is not kept): the four data bytes, first lowest.
void QueueHostMidi(const plat::vst2::VstEvents* events, VstiMidiInDriver& midi);

// The 32 outputs of a block from frame `from` on, cleared.
void ClearHostOutputs(float** outputs, int32_t from, int32_t frames);

constexpr int32_t kHostOutputs = 2 * OutputDriver::kBuses;
