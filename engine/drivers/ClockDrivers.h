#pragma once
// Drivers paced by the wall clock: the disk writer (raw 16-bit PCM of bus 0 to
// "diskwritter.raw") and the no-sound driver (discards the audio).
#include "engine/drivers/OutputDriver.h"

#include <string>

class FileStream;

// Position that advances with the clock, in bytes modulo a power of two.
class ClockPosition {
public:
    void Reset(uint32_t now, int32_t rate) {
        m_last = now;
        m_position = 0;
        m_rate = rate;
    }
    uint32_t Advance(uint32_t now, uint32_t modulo);

private:
    uint32_t m_last = 0;
    uint32_t m_position = 0;
    int32_t m_rate = 44100;
};

class NoSoundDriver : public OutputDriver {
public:
    static constexpr uint32_t kBufferSize = 65536;

    explicit NoSoundDriver(DriverClock clock = DefaultDriverClock) : m_clock(clock) {}
    ~NoSoundDriver() override;
    int32_t Open(void* window, int32_t mode, int8_t device, int32_t* sampleRate, TimerClient* client) override;
    void GetPosition(uint32_t* position) override;
    uint32_t GetBufferSize() override { return kBufferSize; }
    uint8_t GetDeviceCount() override { return 1; }
    const char* GetDeviceName(int32_t) override { return "No Sound"; }
    const char* GetName() override { return "No Sound"; }
    uint32_t GetLatency() override { return kBufferSize; }
    AudioTimer* GetTimer() override { return m_timer; }

private:
    DriverClock m_clock;
    ClockPosition m_pos;
    int32_t m_sampleRate = 44100;
    PeriodicTimer* m_timer = nullptr;
};

class DiskWriterDriver : public OutputDriver {
public:
    static constexpr uint32_t kBufferSize = 1048576;
    static constexpr const char* kFileName = "diskwritter.raw";

    explicit DiskWriterDriver(DriverClock clock = DefaultDriverClock) : m_clock(clock) {}
    ~DiskWriterDriver() override;
    // Fails (0) when the file cannot be created.
    int32_t Open(void* window, int32_t mode, int8_t device, int32_t* sampleRate, TimerClient* client) override;
    int32_t Write(float** buses, int32_t frames, uint32_t byteOffset) override;
    void GetPosition(uint32_t* position) override;
    uint32_t GetBufferSize() override { return kBufferSize; }
    uint8_t GetDeviceCount() override { return 1; }
    const char* GetDeviceName(int32_t) override { return "Disk Writter"; }
    const char* GetName() override { return "DiskWritter"; }
    uint32_t GetLatency() override { return kBufferSize; }
    AudioTimer* GetTimer() override { return m_timer; }

    // Where the file goes; the current folder by default.
    void SetFolder(const std::string& folder) { m_folder = folder; }
    bool HasWriteError() const;

private:
    DriverClock m_clock;
    ClockPosition m_pos;
    FileStream* m_file = nullptr;
    int32_t m_sampleRate = 44100;
    PeriodicTimer* m_timer = nullptr;
    std::string m_folder;
};

// A bus value as the 16-bit drivers store it: truncated toward zero, low 16 bits.
inline int16_t BusValueTo16(float v) {
    // Out-of-range values cannot occur after the engine's clamp; keep the cast defined anyway.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) v = 0.0f;
    return int16_t(uint16_t(uint32_t(int32_t(v))));
}
