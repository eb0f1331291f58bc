#pragma once
// A hand-driven ASIO-style device for tests: installed in the driver list under
// a name of the test's choice, configurable channels, sizes, rate and sample
// type, a failure at any chosen step, and a BufferSwitch the test calls itself.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/asio/Asio.h"

namespace plat {

enum class FakeAsioStep { None, Load, Init, GetChannels, GetBufferSize, GetChannelInfo, CreateBuffers, GetSampleRate, Start };

struct FakeAsioConfig {
    int32_t inputs = 0;
    int32_t outputs = 2;
    int32_t minSize = 64;
    int32_t maxSize = 4096;
    int32_t preferred = 512;
    int32_t granularity = -1;
    double sampleRate = 44100.0;
    int32_t sampleType = kAsioInt32LSB;  // of every channel
    FakeAsioStep failAt = FakeAsioStep::None;
    int32_t failChannel = 0;  // with GetChannelInfo: the output channel whose query fails
};

class FakeAsioDevice {
public:
    using Step = FakeAsioStep;
    using Config = FakeAsioConfig;

    struct Counts {
        int loads = 0, inits = 0, exits = 0, creates = 0, disposes = 0, starts = 0, stops = 0, switches = 0;
    };

    explicit FakeAsioDevice(const Config& config = Config()) : m_config(config) {}

    // Read at each step; change it between tests, not while the device runs.
    Config& config() { return m_config; }

    // Calls the host's buffer switch for half-buffer index while the device is
    // started; false (and no call) otherwise.
    bool BufferSwitch(int32_t index);
    // BufferSwitch with 0, 1, 0, ... in turn.
    bool Switch();
    // Sends a message through the host's asioMessage callback; 0 without one.
    int32_t SendMessage(int32_t selector, int32_t value, void* message = nullptr);

    bool initialised() const;
    bool prepared() const;  // buffers exist
    bool running() const;
    int32_t bufferFrames() const;  // frames per half-buffer, 0 without buffers
    Counts counts() const;
    // A copy of half-buffer index of output channel; empty when it has none.
    std::vector<uint8_t> OutputBytes(int32_t channel, int index) const;
    // Sample frame of that half-buffer as Int32LSB / Int16LSB.
    int32_t Int32Sample(int32_t channel, int index, int32_t frame) const;
    int16_t Int16Sample(int32_t channel, int index, int32_t frame) const;

private:
    friend class FakeAsioBackend;
    friend void InstallFakeAsioDriver(const char* name, std::shared_ptr<FakeAsioDevice> device);
    struct Buffer {
        int32_t channel = 0;
        std::vector<uint8_t> half[2];
    };
    const Buffer* FindBuffer(int32_t channel) const;

    Config m_config;
    mutable std::recursive_mutex m_lock;
    bool m_initialised = false;
    bool m_running = false;
    int32_t m_frames = 0;
    int m_nextIndex = 0;
    std::vector<Buffer> m_buffers;
    AsioCallbacks m_callbacks;
    Counts m_counts;
};

// Adds (or replaces) the driver name in AsioDriverList; loading it drives device.
void InstallFakeAsioDriver(const char* name, std::shared_ptr<FakeAsioDevice> device);

}  // namespace plat
