/*
 * Tests the drivers that take their position from a clock, the periodic timer and the CPU meter.
 * The clock drivers and the meter get fake clocks through their constructors, so the tests set
 * global counters and can work out each result exactly. Those globals are shared between tests,
 * and each test that depends on a start value sets it before Open or Init reads it. The periodic
 * timer runs in real time, with a client that counts ticks and notices when two overlap.
 */
#include "engine/drivers/ClockDrivers.h"
#include "engine/drivers/CpuMeter.h"
#include "engine/drivers/OutputDriver.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

uint32_t g_fakeMs = 0;
uint32_t FakeClock() { return g_fakeMs; }

struct CountingClient : TimerClient {
    std::atomic<int> ticks{0};
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    void OnTimer() override {
        // A previous value other than 0 means that another tick is still running.
        if (inside.fetch_add(1) != 0) overlaps++;
        // Two milliseconds are longer than the 1 ms period used below, so a timer that did not run
        // its ticks one after another would overlap here.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ticks++;
        inside--;
    }
};

}  // namespace

TEST(ClockDrivers, NamesSizesAndLatencies) {
    NoSoundDriver ns(FakeClock);
    DiskWriterDriver dw(FakeClock);
    EXPECT_STREQ(ns.GetName(), "No Sound");
    EXPECT_STREQ(ns.GetDeviceName(3), "No Sound");
    EXPECT_EQ(ns.GetBufferSize(), 65536u);
    EXPECT_EQ(ns.GetLatency(), 65536u);
    EXPECT_EQ(ns.GetDeviceCount(), 1);
    EXPECT_STREQ(dw.GetName(), "DiskWritter");
    EXPECT_STREQ(dw.GetDeviceName(0), "Disk Writter");
    EXPECT_EQ(dw.GetBufferSize(), 1048576u);
    EXPECT_EQ(dw.GetLatency(), 1048576u);
    EXPECT_FLOAT_EQ(dw.GetVolume(), 1.0f);
}

TEST(ClockDrivers, PositionFollowsTheClock) {
    CountingClient client;
    // Open takes the clock's value as its start, so it must be set before; the position is then
    // the time passed since.
    g_fakeMs = 5000;
    int rate = 44100;
    // Opening the disk writer creates its output file, so it gets a temporary folder.
    rivtest::TempDir dir;
    DiskWriterDriver dw(FakeClock);
    dw.SetFolder(dir.path());
    ASSERT_EQ(dw.Open(nullptr, 0, 0, &rate, &client), 1);
    g_fakeMs += 1000;
    uint32_t pos = 0;
    dw.GetPosition(&pos);
    EXPECT_EQ(pos, 176400u);
    g_fakeMs += 6000;  // wraps modulo 2^20
    dw.GetPosition(&pos);
    // Seven seconds are 1,234,800 bytes, and less one buffer of 1,048,576 that leaves 186,224.
    EXPECT_EQ(pos, (176400u + 6u * 176400u) % 1048576u);

    NoSoundDriver ns(FakeClock);
    g_fakeMs = 0xFFFFFF00u;  // clock wrap: an unsigned difference
    ASSERT_EQ(ns.Open(nullptr, 0, 0, &rate, &client), 1);
    // The clock runs over to 0x100, and the unsigned difference is still 0x200 = 512 ms. That is
    // 90,316 whole bytes, or 24,780 after the wrap at 65,536.
    g_fakeMs += 0x200;
    ns.GetPosition(&pos);
    EXPECT_EQ(pos, uint32_t(44100.0 * 512 * 4 / 1000) % 65536u);
}

TEST(ClockDrivers, DiskWriterStoresTruncatedLittleEndianPcm) {
    rivtest::TempDir dir;
    CountingClient client;
    int rate = 48000;
    {
        DiskWriterDriver dw(FakeClock);
        dw.SetFolder(dir.path());
        ASSERT_EQ(dw.Open(nullptr, 0, 0, &rate, &client), 1);
        std::vector<float> bus0 = {-1.9f, 32764.9f, 1.0f, -32764.0f};
        // The other 15 buses carry 99, so a writer that mixed them in would spoil the values
        // checked below.
        std::vector<float> other(4, 99.0f);
        std::vector<float*> buses(16, other.data());
        buses[0] = bus0.data();
        EXPECT_EQ(dw.Write(buses.data(), 2, 12345), 2);
        EXPECT_FALSE(dw.HasWriteError());
    }
    // The driver's scope has ended by now, which closes the file, so all its bytes can be read.
    auto bytes = rivtest::ReadFileBytes(dir.file("diskwritter.raw"));
    ASSERT_EQ(bytes.size(), 8u) << "exactly what was rendered, whatever the byte offset";
    auto at = [&](int i) { return int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8); };
    // The fraction is cut toward zero: -1.9 becomes -1, where rounding would give -2.
    EXPECT_EQ(at(0), -1);
    EXPECT_EQ(at(1), 32764);
    EXPECT_EQ(at(2), 1);
    EXPECT_EQ(at(3), -32764);
}

TEST(ClockDrivers, DiskWriterThatCannotCreateItsFileFails) {
    CountingClient client;
    int rate = 44100;
    DiskWriterDriver dw(FakeClock);
    dw.SetFolder("/nonexistent/folder");
    EXPECT_EQ(dw.Open(nullptr, 0, 0, &rate, &client), 0);
}

TEST(PeriodicTimer, TicksSeriallyAndStopsWithNoTickRunning) {
    CountingClient client;
    std::unique_ptr<PeriodicTimer> t(CreatePeriodicTimer());
    EXPECT_FALSE(t->IsRunning());
    t->Stop();  // never started: returns at once
    ASSERT_TRUE(t->Init(&client, 1));
    t->Start(1);
    EXPECT_TRUE(t->IsRunning());
    while (client.ticks.load() < 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    t->Stop();
    EXPECT_FALSE(t->IsRunning());
    // Stop returns only after a tick in progress has finished, so the client may be destroyed
    // afterwards.
    EXPECT_EQ(client.inside.load(), 0);
    int after = client.ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(client.ticks.load(), after) << "no tick after Stop";
    EXPECT_EQ(client.overlaps.load(), 0);
}

TEST(PeriodicTimer, ResolutionCountFollowsInitialisedTimers) {
    CountingClient client;
    // Timers made elsewhere in the process may be counted too, so the checks are relative to this
    // value.
    int base = PeriodicTimer::ActiveCount();
    // Plain pointers let the test delete the timers one by one and watch the count fall. A timer
    // counts from its Init with a client, not from its creation.
    auto* a = CreatePeriodicTimer();
    auto* b = CreatePeriodicTimer();
    EXPECT_TRUE(a->Init(nullptr, 10)) << "a null client changes nothing";
    EXPECT_EQ(PeriodicTimer::ActiveCount(), base);
    a->Init(&client, 10);
    b->Init(&client, 10);
    EXPECT_EQ(PeriodicTimer::ActiveCount(), base + 2);
    delete a;
    EXPECT_EQ(PeriodicTimer::ActiveCount(), base + 1);
    delete b;
    EXPECT_EQ(PeriodicTimer::ActiveCount(), base);
}

namespace {
uint64_t g_tsc = 0;
uint32_t g_ms = 0;
uint64_t g_ns = 0;
uint64_t FakeTsc() { return g_tsc; }
uint32_t FakeMs() { return g_ms; }
// While g_nsStep is set, each read moves the clock that far and the counter
// by as many ticks as g_ticksPerNs gives; otherwise the tests move them.
uint64_t g_nsStep = 0;
uint64_t g_ticksPerNs = 0;
uint64_t RunningNs() {
    // The clock moves before it is returned, so the first read already gives the start value plus
    // one step. The counter moves with it, and two counter reads around this one differ by a whole
    // step.
    g_ns += g_nsStep;
    g_tsc += g_nsStep * g_ticksPerNs;
    return g_ns;
}
}  // namespace

TEST(CpuMeter, CalibrationIsShortAndRefinedOverASecond) {
    // While Init measures, each ns read moves the clocks 1 ms at 3 GHz.
    constexpr uint64_t kStep = 1'000'000;
    g_tsc = 1000;
    g_ms = 0;
    g_ns = 5'000'000'000;
    g_nsStep = kStep;
    g_ticksPerNs = 3;
    RdtscCpuMeter meter(FakeTsc, FakeMs, RunningNs);
    // The first reading: the ns clock's first read, half-way between two counter reads.
    const uint64_t startNs = g_ns + kStep;
    const uint64_t startTicks = g_tsc + kStep * g_ticksPerNs / 2;
    meter.Init(100);
    EXPECT_NEAR(meter.GetMHz(), 3000.0f, 0.01f);
    EXPECT_LT(g_ns - startNs, 100 * kStep) << "Init measures a short stretch only";

    // From here the test moves the clocks; a second after Init began, the
    // rate is measured again over the whole stretch (2.2 GHz on average).
    g_nsStep = 0;
    g_ns = startNs + 900'000'000;
    // 1.98 billion ticks in 0.9 s is already 2.2 GHz, so a refinement made too early would show as
    // 2200.
    g_tsc = startTicks + 1'980'000'000;
    meter.Update();
    EXPECT_NEAR(meter.GetMHz(), 3000.0f, 0.01f) << "not yet a second";
    g_ns = startNs + 1'100'000'000;
    g_tsc = startTicks + 2'420'000'000;
    meter.Update();
    EXPECT_NEAR(meter.GetMHz(), 2200.0f, 0.01f);
    g_ns += 5'000'000'000;
    // Five more seconds at 1 GHz would pull the average down to about 1,216 MHz if the meter
    // measured again.
    g_tsc += 5'000'000'000;
    meter.Update();
    EXPECT_NEAR(meter.GetMHz(), 2200.0f, 0.01f) << "refined once";
}

TEST(CpuMeter, SlotsWindowsAndPercentages) {
    g_tsc = 0;
    g_ms = 5000;
    g_ns = 0;
    g_nsStep = 1'000'000;   // Init measures 1 GHz
    g_ticksPerNs = 1;
    RdtscCpuMeter meter(FakeTsc, FakeMs, RunningNs);
    meter.Init(100);
    g_nsStep = 0;
    EXPECT_NEAR(meter.GetMHz(), 1000.0f, 0.01f);
    meter.Begin(5);
    // Only one slot is open at a time: opening 7 replaces 5, and opening 6 later replaces 7. The
    // 1,000 ticks in between are credited to neither.
    meter.Begin(7);
    g_tsc += 1000;
    meter.End(5);  // not the open slot: nothing is added
    meter.Begin(6);
    g_tsc += 25000000;  // 25 ms of counter time
    meter.End(6);
    EXPECT_FLOAT_EQ(meter.GetPercent(6), 0.0f) << "before the first window closes";
    g_ms = 5999;
    meter.Update();
    EXPECT_FLOAT_EQ(meter.GetPercent(6), 0.0f) << "999 ms do not close the window";
    g_ms = 6000;
    meter.Update();
    // At 1 GHz 25,000,000 ticks are 25 ms, which is 2.5 percent of the window of 1,000 ms that
    // began at 5000.
    EXPECT_NEAR(meter.GetPercent(6), 2.5f, 1e-4f);
    EXPECT_FLOAT_EQ(meter.GetPercent(5), 0.0f);
    EXPECT_FLOAT_EQ(meter.GetPercent(7), 0.0f);
    EXPECT_FLOAT_EQ(meter.GetPercent(500), 0.0f) << "outside the slots";
    g_ms = 7000;
    meter.Update();
    // The sums start again from zero whenever a window closes, so a slot that was not used falls
    // back to 0.
    EXPECT_FLOAT_EQ(meter.GetPercent(6), 0.0f) << "the next window measured nothing";
}
