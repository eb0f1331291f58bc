/*
 * Drives the ASIO driver against a fake device, with a fake engine as its timer client. The test
 * plays the device: each buffer switch makes the driver tick the engine, which writes constant
 * levels until nothing more is wanted, and the test then reads the samples from the device's
 * channels. Starting and stopping the timer is a handshake that completes only while switches keep
 * coming, so a helper thread supplies them. The remaining tests cover failed opens, teardown,
 * silence and reset requests.
 */
#include "engine/drivers/AsioDriver.h"
#include "platform/asio/FakeAsio.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

using plat::FakeAsioDevice;
using plat::FakeAsioStep;

namespace {

// An engine stand-in: each tick renders what the driver still wants, in pieces
// of at most 1,024 frames, every bus b filled with the constant levels[b].
struct FakeEngine : TimerClient {
    AsioDriver* driver = nullptr;
    std::vector<float> levels = std::vector<float>(16, 0.0f);
    std::vector<int32_t> pieces;
    void OnTimer() override {
        // Each bus holds 2,048 values, which is 1,024 frames of two channels. That is why a piece
        // may not be longer than 1,024 frames.
        std::vector<std::vector<float>> bus(16, std::vector<float>(2048, 0.0f));
        std::vector<float*> ptrs(16);
        for (int b = 0; b < 16; ++b) {
            std::fill(bus[b].begin(), bus[b].end(), levels[b]);
            ptrs[b] = bus[b].data();
        }
        // The buffer size is in bytes, at 4 bytes a frame. It shrinks with each Write, so it is
        // read again after every piece and the loop ends when it reaches 0.
        int32_t want = int32_t(driver->GetBufferSize() / 4);
        while (want > 0) {
            int32_t n = std::min(want, 1024);
            pieces.push_back(n);
            driver->Write(ptrs.data(), n, 0);
            want = int32_t(driver->GetBufferSize() / 4);
        }
    }
};

// Members are destroyed in reverse order, so the driver goes first, while the engine and the
// device it uses still exist.
struct Rig {
    std::shared_ptr<FakeAsioDevice> dev;
    FakeEngine engine;
    AsioDriver driver;
    explicit Rig(plat::FakeAsioConfig cfg) {
        // The list is emptied first, so the fake becomes device 0 and index 1 is already out of
        // range.
        plat::AsioDriverList::Clear();
        dev = std::make_shared<FakeAsioDevice>(cfg);
        plat::InstallFakeAsioDriver("Fake", dev);
        engine.driver = &driver;
    }
    ~Rig() { plat::AsioDriverList::Reset(); }
    bool Open(int device = 0) {
        int rate = 0;
        bool ok = driver.Open(nullptr, 0, int8_t(device), &rate, &engine) == 1;
        openedRate = rate;
        return ok;
    }
    // Starts the engine timer: the handshake needs buffer switches meanwhile.
    void StartTimer() {
        // Start blocks until a switch answers it, so the switching thread must be running before
        // the call. The thread ends once the timer reports that it runs, and the join keeps its
        // switches from mixing with those of the test.
        std::thread t([&] {
            rivtest::WaitUntil([&] {
                if (driver.GetTimer()->IsRunning()) return true;
                dev->Switch();
                return false;
            });
        });
        driver.GetTimer()->Start(10);
        t.join();
    }
    int openedRate = 0;
};

plat::FakeAsioConfig Config(int outputs, int frames, int type = plat::kAsioInt32LSB) {
    plat::FakeAsioConfig c;
    c.outputs = outputs;
    c.preferred = frames;
    c.sampleType = type;
    c.sampleRate = 48000.0;
    return c;
}

}  // namespace

TEST(AsioDriver, OpensAtTheDeviceRate) {
    Rig rig(Config(2, 256));
    ASSERT_TRUE(rig.Open());
    EXPECT_EQ(rig.openedRate, 48000);
    EXPECT_STREQ(rig.driver.GetName(), "ASIO");
    int32_t type = 0;
    EXPECT_TRUE(rig.driver.GetSampleType(&type));
    EXPECT_EQ(type, plat::kAsioInt32LSB);
    EXPECT_TRUE(rig.dev->running());
    EXPECT_FALSE(rig.driver.GetTimer()->IsRunning()) << "silence until the engine starts the timer";
}

TEST(AsioDriver, BadDeviceIndexFails) {
    Rig rig(Config(2, 256));
    EXPECT_FALSE(rig.Open(1));
    EXPECT_FALSE(rig.Open(16));
    EXPECT_FALSE(rig.Open(-1));
}

TEST(AsioDriver, EveryFailingStepClosesTheDevice) {
    for (FakeAsioStep step : {FakeAsioStep::Load, FakeAsioStep::Init, FakeAsioStep::GetChannels,
                              FakeAsioStep::GetBufferSize, FakeAsioStep::CreateBuffers, FakeAsioStep::GetChannelInfo,
                              FakeAsioStep::GetSampleRate, FakeAsioStep::Start}) {
        // Channel 3 is the last of the four outputs, so a failure tied to a channel comes after
        // the earlier ones have already succeeded. Whatever was set up by then has to be undone.
        auto cfg = Config(4, 256);
        cfg.failAt = step;
        cfg.failChannel = 3;
        Rig rig(cfg);
        EXPECT_FALSE(rig.Open()) << int(step);
        EXPECT_FALSE(rig.dev->initialised()) << int(step);
        EXPECT_FALSE(rig.dev->prepared()) << int(step);
        EXPECT_FALSE(rig.dev->running()) << int(step);
    }
}

TEST(AsioDriver, DestructionStopsDisposesAndExits) {
    auto cfg = Config(2, 128);
    std::shared_ptr<FakeAsioDevice> dev;
    {
        Rig rig(cfg);
        ASSERT_TRUE(rig.Open());
        // The shared pointer keeps the device alive after the rig is gone, so its state and
        // counters can still be read.
        dev = rig.dev;
    }
    EXPECT_FALSE(dev->running());
    EXPECT_FALSE(dev->prepared());
    EXPECT_FALSE(dev->initialised());
    EXPECT_EQ(dev->counts().stops, 1);
    EXPECT_EQ(dev->counts().exits, 1);
}

TEST(AsioDriver, BusesGoToChannelPairs) {
    // 2 outputs give one pair, 3 also give one with the odd channel left over, and 40 would give
    // 20 but are held to the 16 buses.
    for (int outputs : {2, 3, 40}) {
        Rig rig(Config(outputs, 64));
        ASSERT_TRUE(rig.Open());
        EXPECT_EQ(rig.driver.GetPairCount(), std::min(outputs / 2, 16));
        for (int b = 0; b < 16; ++b) rig.engine.levels[b] = float(1000 * (b + 1));
        rig.StartTimer();
        ASSERT_TRUE(rig.dev->BufferSwitch(0));
        for (int b = 0; b < rig.driver.GetPairCount(); ++b) {
            // The factor is 2 to the power -17, so one unit of level becomes about 16,384 in 32
            // bits and bus 0 at 1000 gives about 16,384,000. The tolerance of 256 is 1/64 of one
            // unit.
            int32_t expect = int32_t(double(1000 * (b + 1)) * 7.62939453125e-06 * 2147483647.49999);
            EXPECT_NEAR(rig.dev->Int32Sample(2 * b, 0, 10), expect, 256) << outputs << " bus " << b;
            // Frame 63 is the last of the 64, so a block that is filled short shows up here.
            EXPECT_NEAR(rig.dev->Int32Sample(2 * b + 1, 0, 63), expect, 256);
        }
        if (outputs == 40) {
            EXPECT_EQ(rig.dev->Int32Sample(32, 0, 0), 0) << "channels beyond 32 get nothing";
        }
    }
}

TEST(AsioDriver, LargeBufferIsFilledInTwoBlocks) {
    Rig rig(Config(2, 3000));
    ASSERT_TRUE(rig.Open());
    rig.StartTimer();
    // The switches made during the handshake may already have rendered pieces, and only those of
    // the next switch are to be compared.
    rig.engine.pieces.clear();
    ASSERT_TRUE(rig.dev->BufferSwitch(1));
    // Blocks of 2,048 and 952 frames, each rendered by the engine in pieces of at most 1,024.
    EXPECT_EQ(rig.engine.pieces, (std::vector<int32_t>{1024, 1024, 952}));
}

TEST(AsioDriver, Int16LevelScaling) {
    Rig rig(Config(2, 64, plat::kAsioInt16LSB));
    ASSERT_TRUE(rig.Open());
    // In 16 bits one unit of level is just under a quarter: 32764 / 4 = 8191, and the slightly
    // smaller scale leaves 8190 and a fraction, which is dropped.
    rig.engine.levels[0] = 32764.0f;
    rig.StartTimer();
    ASSERT_TRUE(rig.dev->BufferSwitch(0));
    EXPECT_EQ(rig.dev->Int16Sample(0, 0, 5), 8190);
    EXPECT_EQ(rig.dev->Int16Sample(1, 0, 63), 8190);
}

TEST(AsioDriver, StoppedEngineAndUnsupportedTypeGiveSilence) {
    {
        Rig rig(Config(2, 64));
        ASSERT_TRUE(rig.Open());
        rig.engine.levels[0] = 20000.0f;
        rig.StartTimer();
        ASSERT_TRUE(rig.dev->BufferSwitch(0));
        // Sound is proved first; otherwise the zeros after Stop would show nothing.
        EXPECT_NE(rig.dev->Int32Sample(0, 0, 0), 0);
        // Stop is a handshake like Start and also needs switches while it waits. This thread ends
        // when the timer no longer runs.
        std::thread t([&] {
            rivtest::WaitUntil([&] {
                if (!rig.driver.GetTimer()->IsRunning()) return true;
                rig.dev->Switch();
                return false;
            });
        });
        rig.driver.GetTimer()->Stop();
        t.join();
        EXPECT_FALSE(rig.driver.GetTimer()->IsRunning());
        ASSERT_TRUE(rig.dev->BufferSwitch(0));
        EXPECT_EQ(rig.dev->Int32Sample(0, 0, 0), 0) << "the device keeps running and gets zeros";
    }
    {
        Rig rig(Config(2, 64, plat::kAsioFloat32LSB));
        ASSERT_TRUE(rig.Open()) << "an unsupported type does not fail Open";
        int32_t type;
        EXPECT_FALSE(rig.driver.GetSampleType(&type));
        rig.engine.levels[0] = 20000.0f;
        rig.StartTimer();
        ASSERT_TRUE(rig.dev->BufferSwitch(0));
        auto bytes = rig.dev->OutputBytes(0, 0);
        for (uint8_t b : bytes) ASSERT_EQ(b, 0);
    }
}

TEST(AsioDriver, HandshakeTimesOutWhenTheDeviceStopsCalling) {
    Rig rig(Config(2, 64));
    ASSERT_TRUE(rig.Open());
    // The timeout flag belongs to the ASIO timer and not to the general timer interface, hence the
    // cast.
    auto* timer = static_cast<AsioTimer*>(rig.driver.GetTimer());
    timer->Start(10);  // nobody calls the buffer switch
    EXPECT_TRUE(timer->TimedOut());
    EXPECT_FALSE(timer->IsRunning());
}

TEST(AsioDriver, ResetRequestIsKeptAsWhyTheSoundStopped) {
    Rig rig(Config(2, 64));
    ASSERT_TRUE(rig.Open());
    EXPECT_EQ(rig.driver.GetLostReason(), nullptr);
    rig.engine.levels[0] = 20000.0f;
    rig.StartTimer();
    char why[] = "the JACK server went away (shut down)";
    // The text comes from the device with the request. The driver stores it as the reason, and
    // null means that no request has come since Open.
    rig.dev->SendMessage(plat::kAsioResetRequest, 0, why);
    ASSERT_NE(rig.driver.GetLostReason(), nullptr);
    EXPECT_STREQ(rig.driver.GetLostReason(), "the JACK server went away (shut down)");
    // Only the first request is kept; one without a text still counts.
    char later[] = "another";
    rig.dev->SendMessage(plat::kAsioResetRequest, 0, later);
    EXPECT_STREQ(rig.driver.GetLostReason(), "the JACK server went away (shut down)");
    // The driver still serves whatever switch comes.
    ASSERT_TRUE(rig.dev->BufferSwitch(0));
    EXPECT_NE(rig.dev->Int32Sample(0, 0, 0), 0);
    // Opening again starts afresh.
    ASSERT_TRUE(rig.Open());
    EXPECT_EQ(rig.driver.GetLostReason(), nullptr);
    // With no text given, the driver uses a fixed sentence, so the reason is still not null and a
    // caller can tell that the device was lost.
    rig.dev->SendMessage(plat::kAsioResetRequest, 0, nullptr);
    EXPECT_STREQ(rig.driver.GetLostReason(), "the device asked to be reset");
}
