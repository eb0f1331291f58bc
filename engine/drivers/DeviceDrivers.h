#pragma once
// Drivers that play through a sound device: Wave Out (one looping ring on a
// wave-out queue) and DirectSound (a looping primary or 200 ms secondary
// buffer written ahead of its write cursor). Both write bus 0 as 16-bit stereo.
#include "engine/core/Relaxed.h"
#include "engine/drivers/OutputDriver.h"
#include "platform/audio/SoundBuffer.h"
#include "platform/audio/WaveOut.h"

#include <memory>
#include <string>
#include <vector>

class WaveOutDriver : public OutputDriver {
public:
    static constexpr uint32_t kDefaultLatency = 35000;

    ~WaveOutDriver() override;
    int32_t Open(void* window, int32_t mode, int8_t device, int32_t* sampleRate, TimerClient* client) override;
    int32_t Write(float** buses, int32_t frames, uint32_t byteOffset) override;
    void GetPosition(uint32_t* position) override;
    uint32_t GetBufferSize() override { return m_ringSize; }
    uint8_t GetDeviceCount() override { return 1; }
    const char* GetDeviceName(int32_t) override { return "Wave Out"; }
    const char* GetName() override { return "Wave Out"; }
    void SetLatency(uint32_t bytes) override;
    uint32_t GetLatency() override { return m_latency; }
    float GetVolume() override;
    void SetVolume(float v) override;
    AudioTimer* GetTimer() override { return m_timer.get(); }

    // Ring size for a rate: 200 ms of 16-bit stereo.
    static uint32_t RingSizeFor(int32_t rate) { return uint32_t(int64_t(rate) * 800 / 1000); }

private:
    static void OnDone(plat::WaveBuffer* buffer, void* user);

    plat::WaveOutDevice m_device;
    std::vector<uint8_t> m_ring;
    uint32_t m_ringSize = 0;
    Relaxed<uint32_t> m_latency = 0;   // set by the GUI thread, read by Write
    std::unique_ptr<PeriodicTimer> m_timer;
    float m_savedVolume = -1.0f;
    // The volume last set and the 16-bit level it became: while the device
    // still has that level it reads back as the volume set, so steps of the
    // volume do not fall short by the level's rounding.
    float m_setVolume = -1.0f;
    uint32_t m_setLevel = 0;
    plat::WaveBuffer m_header;
};

class DirectSoundDriver : public OutputDriver {
public:
    static constexpr int kMaxDevices = 255;

    DirectSoundDriver();  // lists the devices
    ~DirectSoundDriver() override;
    // mode 0: primary buffer; mode 1: secondary buffer of 200 ms.
    int32_t Open(void* window, int32_t mode, int8_t device, int32_t* sampleRate, TimerClient* client) override;
    int32_t Write(float** buses, int32_t frames, uint32_t byteOffset) override;
    void GetPosition(uint32_t* position) override;
    uint32_t GetBufferSize() override;
    uint8_t GetDeviceCount() override { return uint8_t(m_names.size()); }
    const char* GetDeviceName(int32_t device) override;
    const char* GetName() override { return GetDeviceName(m_chosen); }
    void SetLatency(uint32_t bytes) override;
    uint32_t GetLatency() override { return m_latencyInEffect; }
    AudioTimer* GetTimer() override { return m_timer.get(); }

    // Write-ahead for a buffer size: 18,000 bytes, or less for small buffers.
    static uint32_t DefaultLatencyFor(uint32_t bufferBytes);

private:
    plat::SoundBuffer* InUse() { return m_mode == 1 ? &m_primary : m_mode == 2 ? &m_secondary : nullptr; }

    plat::SoundDevice m_device;
    int32_t m_mode = 0;  // 0 not open, 1 primary, 2 secondary
    std::unique_ptr<PeriodicTimer> m_timer;
    uint32_t m_primarySize = 0;
    uint32_t m_secondarySize = 0;
    uint32_t m_ringSize = 0;
    Relaxed<uint32_t> m_latencyInEffect = 0;   // Write's, read by GetLatency
    Relaxed<uint32_t> m_latency = 0;   // set by the GUI thread, read by Write
    plat::SoundBuffer m_primary;
    plat::SoundBuffer m_secondary;
    std::vector<std::string> m_names;
    int32_t m_chosen = 0;
};
