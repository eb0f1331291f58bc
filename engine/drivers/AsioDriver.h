#pragma once
// The multichannel driver: the device calls the program whenever a buffer half
// must be filled, and the engine tick runs from inside that call for exactly
// the frames the device wants. Bus b goes to outputs 2b and 2b+1.
#include "engine/drivers/OutputDriver.h"
#include "platform/asio/Asio.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class AsioTimer : public AudioTimer {
public:
    // How long Start and Stop wait for the buffer switch to answer.
    static constexpr uint32_t kHandshakeTimeoutMs = 2000;

    bool Init(TimerClient* client, uint32_t periodMs) override;
    // Returns once the next buffer switch has acknowledged, or after the timeout
    // when the device has stopped calling (the request stays set).
    void Start(uint32_t periodMs) override;
    void Stop() override;
    bool IsRunning() override { return m_ack.load(); }

    TimerClient* Client() const { return m_client; }
    // Buffer-switch side: answers the request.
    void Acknowledge() { m_ack = m_request.load(); }
    bool TimedOut() const { return m_timedOut; }

private:
    bool WaitFor(bool state);

    TimerClient* m_client = nullptr;
    std::atomic<bool> m_ack{false};
    std::atomic<bool> m_request{false};
    bool m_timedOut = false;
};

class AsioDriver : public OutputDriver {
public:
    static constexpr int kMaxPairs = 16;
    static constexpr int32_t kStagingFrames = 2048;
    static constexpr float kOutputScale = 7.62939453125e-06f;  // 2^-17

    AsioDriver();
    ~AsioDriver() override;  // stops, disposes and exits the device
    int32_t Open(void* window, int32_t mode, int8_t device, int32_t* sampleRate, TimerClient* client) override;
    int32_t Write(float** buses, int32_t frames, uint32_t byteOffset) override;
    void GetPosition(uint32_t* position) override;
    uint32_t GetBufferSize() override { return uint32_t(m_framesWanted) * 4; }
    uint8_t GetDeviceCount() override { return 1; }
    const char* GetDeviceName(int32_t) override { return "ASIO"; }
    const char* GetName() override { return "ASIO"; }
    AudioTimer* GetTimer() override { return m_timer.get(); }
    // Set by the device's reset request (the server went away); the engine goes
    // on, with nothing calling the buffer switch any more.
    const char* GetLostReason() override;

    // The output sample type and whether the driver converts it.
    bool GetSampleType(int32_t* type) const;
    int32_t GetOutputChannels() const { return m_outputChannels; }
    int32_t GetPairCount() const;
    int32_t GetBufferFrames() const { return m_bufferSize; }

    // The device's call: fills both channels of every pair for half-buffer index.
    void OnBufferSwitch(int32_t index);

private:
    static void BufferSwitchProc(int32_t index, int32_t directProcess, void* user);
    static int32_t MessageProc(int32_t selector, int32_t value, void* message, double* opt, void* user);
    int32_t RenderBlock(int32_t frames);
    void Fail();

    plat::AsioHost m_host;
    int32_t m_deviceRate = 0;
    std::unique_ptr<AsioTimer> m_timer;
    float* m_staging[kMaxPairs] = {};       // set during a buffer switch
    int32_t m_framesWritten = 0;
    uint32_t m_counter = 0;
    int32_t m_framesWanted = 0;
    std::vector<plat::AsioBufferInfo> m_buffers;
    int32_t m_bufferSize = 0;
    bool m_typeSupported = false;
    int32_t m_sampleType = 0;
    int32_t m_outputChannels = 0;
    int32_t m_bytesPerSample = 4;
    plat::AsioCallbacks m_callbacks;
    std::vector<float> m_stagingData;       // kMaxPairs x 2,048 interleaved stereo frames
    std::atomic<bool> m_lostClaimed{false};  // the first reset request writes the reason
    std::atomic<bool> m_lost{false};         // the reason is written
    char m_lostReason[256] = {};
};
