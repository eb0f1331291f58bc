/*
 * Runs the wave-out and DirectSound drivers on SDL's dummy audio output, so no sound hardware is
 * needed. Each test opens a driver with a client that does nothing, then checks buffer sizes,
 * latency limits, volume and the ring position. Sizes, latencies and positions are in bytes, at 4
 * bytes a frame.
 */
#include "engine/drivers/DeviceDrivers.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct NullClient : TimerClient {
    void OnTimer() override {}
};

// The device drivers run against SDL's dummy audio driver.
class DeviceDrivers : public ::testing::Test {
protected:
    // The last argument 0 keeps a value already set in the environment, so the tests can be run on
    // another SDL driver. SDL reads the variable when its audio starts, so it has to be set before
    // the first Open.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 0); }
};

// All 16 pointers share the one vector, which must outlive them and must not be resized.
std::vector<float*> Buses(std::vector<float>& bus0) {
    std::vector<float*> b(16, bus0.data());
    return b;
}

}  // namespace

TEST_F(DeviceDrivers, WaveOutSizesAndLatency) {
    NullClient client;
    WaveOutDriver d;
    int rate = 44100;
    ASSERT_EQ(d.Open(nullptr, 0, 0, &rate, &client), 1);
    // 44,100 frames of 4 bytes are 176,400 bytes a second, so the ring of 35,280 bytes holds a
    // fifth of a second.
    EXPECT_EQ(d.GetBufferSize(), 35280u);
    EXPECT_EQ(d.GetLatency(), 35000u);
    // A latency above the ring size is cut to 35,280, and one between two frames is rounded down:
    // 17,661 becomes 4,415 frames, or 17,660 bytes.
    d.SetLatency(40000);
    EXPECT_EQ(d.GetLatency(), 35280u);
    d.SetLatency(17661);
    EXPECT_EQ(d.GetLatency(), 17660u);
    EXPECT_NEAR(d.GetVolume(), 0.8f, 1e-4f);
    EXPECT_STREQ(d.GetName(), "Wave Out");
    ASSERT_NE(d.GetTimer(), nullptr);
    uint32_t pos = 0;
    // The ring plays: the position moves (modulo the ring).
    auto t0 = std::chrono::steady_clock::now();
    d.GetPosition(&pos);
    uint32_t first = pos;
    // The two-second limit turns a ring that stands still into a failed check and not an endless
    // loop.
    while (pos == first && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        d.GetPosition(&pos);
    }
    EXPECT_NE(pos, first);
    EXPECT_LT(pos, 35280u);
}

// Volumes in hundredths read back as set, though the device keeps 16-bit
// levels: stepping the read-back by 0.01 reaches every whole percent.
TEST_F(DeviceDrivers, WaveOutVolumeReadsBackAsSet) {
    NullClient client;
    WaveOutDriver d;
    int rate = 44100;
    ASSERT_EQ(d.Open(nullptr, 0, 0, &rate, &client), 1);
    d.SetVolume(0.0f);
    for (int percent = 1; percent <= 100; ++percent) {
        d.SetVolume(d.GetVolume() + 0.01f);
        // The small addend keeps a product that lands just under a whole percent from being cut to
        // the one below.
        EXPECT_EQ(int(d.GetVolume() * 100.0f + 1e-4f), percent) << percent;
    }
    d.SetVolume(1.5f);
    EXPECT_EQ(d.GetVolume(), 1.0f);
}

TEST_F(DeviceDrivers, WaveOutWritesWrap) {
    NullClient client;
    WaveOutDriver d;
    int rate = 44100;
    ASSERT_EQ(d.Open(nullptr, 0, 0, &rate, &client), 1);
    std::vector<float> bus = {-1.9f, 32764.9f, 5, 6};
    // latency 35,000 + offset 276 = 35,276: the second frame continues at the ring's start.
    EXPECT_EQ(d.Write(Buses(bus).data(), 2, 276), 2);
}

TEST_F(DeviceDrivers, DirectSoundPrimaryAndSecondary) {
    NullClient client;
    {
        DirectSoundDriver d;
        ASSERT_GE(d.GetDeviceCount(), 1);
        int rate = 44100;
        ASSERT_NE(d.Open(nullptr, 0, 0, &rate, &client), 0);
        EXPECT_EQ(d.GetBufferSize(), 88200u);
        EXPECT_EQ(d.GetLatency(), 18000u);
    }
    {
        DirectSoundDriver d;
        int rate = 44100;
        // The second argument is the mode: 0 gives a buffer of half a second, 1 the same fifth of
        // a second as wave-out.
        ASSERT_NE(d.Open(nullptr, 1, 0, &rate, &client), 0);
        EXPECT_EQ(d.GetBufferSize(), 35280u);
        d.SetLatency(40000);
        std::vector<float> bus(4, 0.0f);
        d.Write(Buses(bus).data(), 1, 0);  // the new latency takes effect at the next write
        EXPECT_EQ(d.GetLatency(), 35280u);
    }
    // A small buffer gets a latency one frame short of its size, 16,384 - 4 = 16,380; a large one
    // gets 18,000.
    EXPECT_EQ(DirectSoundDriver::DefaultLatencyFor(16384), 16380u);
    EXPECT_EQ(DirectSoundDriver::DefaultLatencyFor(88200), 18000u);
}

TEST_F(DeviceDrivers, DirectSoundRefusesBadModeAndDevice) {
    NullClient client;
    DirectSoundDriver d;
    int rate = 44100;
    EXPECT_EQ(d.Open(nullptr, 2, 0, &rate, &client), 0);
    EXPECT_EQ(d.Open(nullptr, 0, 100, &rate, &client), 0);
    EXPECT_EQ(d.Open(nullptr, 0, -1, &rate, &client), 0);
    EXPECT_STREQ(d.GetDeviceName(99), "");
}
