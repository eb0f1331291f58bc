#pragma once
// The sound engine's devices inside a plug-in host: the output driver "VSTi"
// that writes each engine tick's render into the host's outputs and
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
    // The same in steps, for callers that prepare and finish the tick's
    // state inside it: Enter is false (and nothing runs) while stopped;
    // after a true Enter, Fire runs the tick and Leave ends it.
    bool Enter();
    void Fire();
    void Leave();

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
    // What the host's time information says for a block.
    struct HostState {
        double ppq = 0.0;        // quarter-note position
        float tempo = 0.0f;      // beats per minute, 0 when not given
        bool playing = false;
        int32_t sampleRate = 0;  // 0 keeps the rate
    };

    // The largest render one tick may be asked for (frames).
    static constexpr int32_t kMaxTickFrames = 2048;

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
    double GetHostPpqPos() override { return m_hostPpq.load(std::memory_order_relaxed); }
    bool HasNewTimeInfo() override { return m_newTimeInfo.load(std::memory_order_relaxed); }
    float GetHostTempo() override { return m_hostTempo.load(std::memory_order_relaxed); }
    bool IsHostSynced() override { return true; }
    void SetHostPlaying(bool playing) override { m_hostPlaying.store(playing, std::memory_order_relaxed); }
    bool IsHostPlaying() override { return m_hostPlaying.load(std::memory_order_relaxed); }
    MidiInDevice* GetMidiInDevice() override { return m_midiIn; }
    int32_t GetSampleRate() override { return m_sampleRate; }
    AudioTimer* GetTimer() override { return m_timer; }

    static constexpr const char* kName = "VSTi";

    // One engine tick into the host's outputs from frame `offset` on, of at
    // most `wanted` frames; with `news` the tick sees it as new time
    // information. Everything is set and read inside the timer's tick, so a
    // stopped timer (-1, nothing touched) keeps the GUI thread's edits safe.
    // Returns the frames produced.
    int32_t TickInto(float* const* outputs, int32_t offset, int32_t wanted, const HostState* news);

    // The host's 32 outputs the next tick writes, from frame `offset` on,
    // and the frames it should render: bus b goes to outputs 2b and 2b + 1,
    // scaled to +-1, never more than the wanted frames.
    void BeginTick(float* const* outputs, int32_t offset, int32_t wantedFrames);
    // Frames the tick produced; clears the outputs, the wanted frames and the
    // new-time flag (only a call's first tick sees new time).
    int32_t EndTick();

    VstiTimer* Timer() { return m_timer; }
    VstiMidiInDriver* MidiIn() { return m_midiIn; }
    bool WasOpened() const { return m_opened; }

private:
    int32_t m_sampleRate = 44100;
    VstiTimer* m_timer = nullptr;
    VstiMidiInDriver* m_midiIn = nullptr;
    float* const* m_outputs = nullptr;
    int32_t m_offset = 0;
    int32_t m_produced = 0;
    uint32_t m_position = 0;
    int32_t m_wanted = 0;
    // Set by the host's audio thread, also read by the GUI thread (the song
    // position panel shows the host position).
    std::atomic<double> m_hostPpq{0.0};
    std::atomic<float> m_hostTempo{0.0f};
    std::atomic<bool> m_hostPlaying{false};
    std::atomic<bool> m_newTimeInfo{false};
    bool m_opened = false;
};

// Whether the host's transport runs: its quarter-note position moved since
// the last block, or its playing flag is set (kVstTransportPlaying).
bool IsHostPlaying(double ppq, double lastPpq, int32_t timeFlags);

// Renders a host block of the given frames into its 32 outputs through
// engine ticks of at most kMaxTickFrames each; only the first sees the
// host's state as new. A stopped timer or a tick without frames ends the
// block: the rest is silence. Returns the frames rendered.
int32_t RenderHostBlock(VstiOutputDriver& driver, float** outputs, int32_t frames,
                        const VstiOutputDriver::HostState& host);

// Queues the MIDI events of a host event list (other kinds are skipped; the
// offset within the block is not kept): the four data bytes, first lowest.
// The messages queued.
int32_t QueueHostMidi(const plat::vst2::VstEvents* events, VstiMidiInDriver& midi);

// The 32 outputs of a block from frame `from` on, cleared.
void ClearHostOutputs(float** outputs, int32_t from, int32_t frames);

constexpr int32_t kHostOutputs = 2 * OutputDriver::kBuses;
