#pragma once
// The abstract sound device, and the timer that drives the audio tick.
// Positions, sizes and latencies are bytes of 16-bit stereo (4 a frame).
#include <cstdint>
#include <memory>

class MidiInDevice;

class TimerClient {
public:
    virtual ~TimerClient() = default;
    virtual void OnTimer() = 0;
};

class AudioTimer {
public:
    virtual ~AudioTimer() = default;
    virtual bool Init(TimerClient* client, uint32_t periodMs) = 0;
    virtual void Start(uint32_t periodMs) = 0;
    // Returns once no tick runs.
    virtual void Stop() = 0;
    virtual bool IsRunning() = 0;
};

class OutputDriver {
public:
    static constexpr int kBuses = 16;

    virtual ~OutputDriver() {}
    // Non-zero on success. The driver may change *sampleRate.
    virtual int32_t Open(void* window, int32_t mode, int8_t device, int32_t* sampleRate, TimerClient* client) {
        (void)window, (void)mode, (void)device, (void)sampleRate, (void)client;
        return 1;
    }
    // buses: 16 interleaved stereo float buffers on the 16-bit scale. Returns the frames taken.
    virtual int32_t Write(float** buses, int32_t frames, uint32_t byteOffset) {
        (void)buses, (void)byteOffset;
        return frames;
    }
    virtual void GetPosition(uint32_t* position) { (void)position; }
    virtual uint32_t GetBufferSize() { return 0; }
    virtual uint8_t GetDeviceCount() { return 0; }
    virtual const char* GetDeviceName(int32_t device) { (void)device; return ""; }
    virtual const char* GetName() { return ""; }
    virtual void SetLatency(uint32_t bytes) { (void)bytes; }
    virtual uint32_t GetLatency() { return 0; }
    virtual float GetVolume() { return 1.0f; }
    virtual void SetVolume(float v) { (void)v; }
    virtual void Close() {}
    virtual double GetHostPpqPos() { return 0.0; }
    virtual bool HasNewTimeInfo() { return false; }
    virtual float GetHostTempo() { return 0.0f; }
    virtual bool IsHostSynced() { return false; }
    virtual void SetHostPlaying(bool playing) { (void)playing; }
    virtual bool IsHostPlaying() { return false; }
    virtual MidiInDevice* GetMidiInDevice() { return nullptr; }
    virtual int32_t GetSampleRate() { return 0; }
    virtual AudioTimer* GetTimer() = 0;
    // Why the device stopped taking sound for good (its server went away): a
    // text that stays valid while the driver lives, or null while it plays.
    // Any thread may ask.
    virtual const char* GetLostReason() { return nullptr; }
};

// The millisecond clock drivers pace themselves by; replaceable for tests.
using DriverClock = uint32_t (*)();
uint32_t DefaultDriverClock();

// One-shot multimedia timer re-armed after each tick, so ticks never overlap.
class PeriodicTimer : public AudioTimer {
public:
    PeriodicTimer();
    ~PeriodicTimer() override;
    bool Init(TimerClient* client, uint32_t periodMs) override;
    void Start(uint32_t periodMs) override;
    void Stop() override;
    bool IsRunning() override;

    // Timers initialised and not yet destroyed (the 1 ms resolution is in force while > 0).
    static int32_t ActiveCount();

private:
    static void Proc(uint32_t id, void* user);
    void Arm();

    TimerClient* m_client = nullptr;
    uint32_t m_period = 0;
    struct State;
    std::unique_ptr<State> m_state;
};

PeriodicTimer* CreatePeriodicTimer();
