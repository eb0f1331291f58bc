// The "VSTi" output driver, its timer, the host MIDI ring and the host block
// as the host's process call drives them, with a stand-in engine tick.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "vsti/VstiDrivers.h"

using namespace plat::vst2;

namespace {

// Stands in for the engine tick: renders what the driver asks for (in
// writes of at most `piece` frames), each bus b frame i holding known values.
class FakeTick : public TimerClient {
public:
    explicit FakeTick(VstiOutputDriver& driver) : m_driver(driver) {}
    void OnTimer() override {
        // The buffer size is in bytes at 4 per frame, so the division gives the frames still
        // wanted: 8192 bytes are 2048 frames.
        wanted.push_back(int32_t(m_driver.GetBufferSize() / 4));
        newTime.push_back(m_driver.HasNewTimeInfo());
        // A negative override means render everything asked for; 0 or more renders exactly that
        // many frames, which imitates a short or an empty tick.
        int32_t left = framesOverride >= 0 ? framesOverride : int32_t(m_driver.GetBufferSize() / 4);
        while (left > 0) {
            const int32_t n = std::min(left, piece);
            std::vector<std::vector<float>> bufs(OutputDriver::kBuses, std::vector<float>(size_t(n) * 2));
            float* buses[OutputDriver::kBuses];
            for (int b = 0; b < OutputDriver::kBuses; ++b) {
                for (int32_t i = 0; i < n; ++i) {
                    // Samples are interleaved, left then right. Each bus and side gets its own
                    // value, so bus 3 holds 3001 and -3002 and a swapped bus, side or sign shows
                    // up.
                    bufs[b][2 * i] = float(b * 1000 + 1);
                    bufs[b][2 * i + 1] = -float(b * 1000 + 2);
                }
                buses[b] = bufs[b].data();
            }
            m_driver.Write(buses, n, 0);
            left -= n;
        }
        // Runs after the writes, so a change made by the hook applies from the next tick on.
        if (onTick) onTick();
    }
    std::vector<int32_t> wanted;
    std::vector<bool> newTime;
    int32_t piece = 1024;
    int32_t framesOverride = -1;
    std::function<void()> onTick;

private:
    VstiOutputDriver& m_driver;
};

// The host's output buffers, one per channel, plus the pointer array the host would pass. ptr
// points into buf, so buf must not be resized and the object must not be copied. The fill value 7
// tells untouched samples from ones set to silence.
struct Outputs {
    std::vector<std::vector<float>> buf;
    std::vector<float*> ptr;
    explicit Outputs(size_t frames, float fill = 7.0f) : buf(kHostOutputs, std::vector<float>(frames, fill)) {
        for (auto& b : buf) ptr.push_back(b.data());
    }
};

class HostBlock : public ::testing::Test {
protected:
    void SetUp() override {
        int32_t rate = 44100;
        ASSERT_EQ(driver.Open(nullptr, 0, 0, &rate, &tick), 1);
        // Without the start no tick would run and each block would be silent, as
        // StoppedTimerGivesSilenceWithoutTicking shows.
        driver.Timer()->Start(10);
    }
    // Declared before tick, which keeps a reference to it: members are built in this order and
    // destroyed in reverse.
    VstiOutputDriver driver;
    FakeTick tick{driver};
};

TEST_F(HostBlock, LongBlockRendersInTicksOfAtMost2048WithNewTimeOnlyFirst) {
    Outputs out(5000);
    VstiOutputDriver::HostState host;
    host.ppq = 16.0;
    host.tempo = 120.0f;
    host.playing = true;
    // Differs from the 44100 given to Open, so the check below shows that the host's rate takes
    // over.
    host.sampleRate = 96000;
    EXPECT_EQ(RenderHostBlock(driver, out.ptr.data(), 5000, host), 5000);
    // 5000 frames split into 2048 + 2048 + 904. The host's time counts as new only in the first of
    // the three ticks, and no longer after the block.
    EXPECT_EQ(tick.wanted, (std::vector<int32_t>{2048, 2048, 904}));
    EXPECT_EQ(tick.newTime, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(driver.HasNewTimeInfo());
    EXPECT_EQ(driver.GetHostPpqPos(), 16.0);
    EXPECT_EQ(driver.GetHostTempo(), 120.0f);
    EXPECT_TRUE(driver.IsHostPlaying());
    EXPECT_EQ(driver.GetSampleRate(), 96000);
    // Between ticks the driver wants no frames at all.
    EXPECT_EQ(driver.GetBufferSize(), 0u);
}

TEST_F(HostBlock, BusesGoToOutputPairsScaledToUnity) {
    Outputs out(300);
    RenderHostBlock(driver, out.ptr.data(), 300, {});
    for (int b = 0; b < OutputDriver::kBuses; ++b) {
        for (size_t i : {size_t(0), size_t(299)}) {
            // Bus b lands on outputs 2b and 2b + 1. The engine's full scale is 32768 and the
            // host's is 1.0, hence the division. The first and last frame are checked to cover the
            // block's edges.
            EXPECT_FLOAT_EQ(out.buf[2 * b][i], float(b * 1000 + 1) / 32768.0f) << b;
            EXPECT_FLOAT_EQ(out.buf[2 * b + 1][i], -float(b * 1000 + 2) / 32768.0f) << b;
        }
    }
}

TEST_F(HostBlock, EmptyBlockTicksAndWritesNothing) {
    Outputs out(4);
    EXPECT_EQ(RenderHostBlock(driver, out.ptr.data(), 0, {}), 0);
    EXPECT_TRUE(tick.wanted.empty());
    // The 7 from the fill must still be there: an empty block does not even write silence.
    for (auto& o : out.buf) EXPECT_EQ(o[0], 7.0f);
}

TEST_F(HostBlock, StoppedTimerGivesSilenceWithoutTicking) {
    driver.Timer()->Stop();
    Outputs out(512);
    EXPECT_EQ(RenderHostBlock(driver, out.ptr.data(), 512, {}), 0);
    EXPECT_TRUE(tick.wanted.empty());
    // Here the 7 has to be gone: with the timer stopped, the buffers are cleared up to the last
    // frame.
    for (auto& o : out.buf) EXPECT_EQ(o[511], 0.0f);
}

TEST_F(HostBlock, TickWithoutFramesEndsTheBlockInSilence) {
    // 3000 frames would take two ticks. One that renders nothing has to end the loop, or the block
    // would ask forever; the rest is filled with silence.
    tick.framesOverride = 0;
    Outputs out(3000);
    EXPECT_EQ(RenderHostBlock(driver, out.ptr.data(), 3000, {}), 0);
    EXPECT_EQ(tick.wanted.size(), 1u);
    for (auto& o : out.buf) EXPECT_EQ(o[2999], 0.0f);
}

TEST_F(HostBlock, ShortTicksAreAskedAgainForTheRest) {
    // The engine's first tick after a start renders less than asked.
    tick.framesOverride = 220;
    Outputs out(512);
    // Lifts the limit after the first tick: 220 of 512 frames are done, so the second is asked for
    // the remaining 292.
    tick.onTick = [&] { tick.framesOverride = -1; };
    EXPECT_EQ(RenderHostBlock(driver, out.ptr.data(), 512, {}), 512);
    EXPECT_EQ(tick.wanted, (std::vector<int32_t>{512, 292}));
    EXPECT_FLOAT_EQ(out.buf[0][511], 1.0f / 32768.0f);
}

TEST(HostPlaying, DetectionTable) {
    // Playing means that the position differs from the last one, in either direction, or that the
    // playing flag is set. Other transport flags count for nothing.
    struct Case {
        const char* name;
        double ppq, last;
        int32_t flags;
        bool playing;
    };
    const Case cases[] = {
        {"same position, flag clear", 4.0, 4.0, 0, false},
        {"same position, flag set", 4.0, 4.0, kVstTransportPlaying, true},
        {"moved, flag clear", 4.5, 4.0, 0, true},
        {"moved back, flag clear", 0.0, 4.0, 0, true},
        {"other flags only", 4.0, 4.0, kVstTransportChanged | kVstPpqPosValid | kVstTempoValid, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsHostPlaying(c.ppq, c.last, c.flags), c.playing) << c.name;
}

TEST(VstiOutput, WriteOutsideATickStoresNothing) {
    VstiOutputDriver driver;
    int32_t rate = 48000;
    // Open takes a null client; no tick was begun, so the write below has no outputs to go to and
    // must return 0.
    driver.Open(nullptr, 0, 0, &rate, nullptr);
    EXPECT_EQ(driver.GetSampleRate(), 48000);
    std::vector<float> bus(200, 1.0f);
    float* buses[OutputDriver::kBuses];
    for (float*& b : buses) b = bus.data();
    EXPECT_EQ(driver.Write(buses, 100, 0), 0);
}

TEST(VstiOutput, WritesOfOneTickFollowEachOtherInTheHostOutputs) {
    VstiOutputDriver driver;
    driver.Open(nullptr, 0, 0, nullptr, nullptr);
    Outputs out(1000, 0.0f);
    // The tick starts 50 frames into the host's buffers and may fill up to 2048 frames.
    driver.BeginTick(out.ptr.data(), 50, 2048);
    EXPECT_EQ(driver.GetBufferSize(), 2048u * 4);
    // 200 and 400 floats are 100 and 200 stereo frames. Scaled by 1/32768 they come out as 1.0 and
    // -0.5.
    std::vector<float> a(200, 32768.0f), b(400, -16384.0f);
    float* first[OutputDriver::kBuses];
    float* second[OutputDriver::kBuses];
    for (int i = 0; i < OutputDriver::kBuses; ++i) {
        first[i] = a.data();
        second[i] = b.data();
    }
    EXPECT_EQ(driver.Write(first, 100, 0), 100);
    EXPECT_EQ(driver.Write(second, 200, 0), 200);
    // Each write lowers the amount still wanted, 2048 - 300 = 1748 frames here. The engine can
    // therefore ask again within the same tick.
    EXPECT_EQ(driver.GetBufferSize(), (2048u - 300) * 4);
    EXPECT_EQ(driver.EndTick(), 300);
    // Frames 0-99 and 100-299 of the tick, behind the block's first 50.
    EXPECT_EQ(out.buf[11][49], 0.0f);
    EXPECT_EQ(out.buf[11][50], 1.0f);
    EXPECT_EQ(out.buf[11][149], 1.0f);
    EXPECT_EQ(out.buf[11][150], -0.5f);
    EXPECT_EQ(out.buf[11][349], -0.5f);
    EXPECT_EQ(out.buf[11][350], 0.0f);
}

TEST(VstiOutput, WritesNeverPassTheWantedFrames) {
    VstiOutputDriver driver;
    driver.Open(nullptr, 0, 0, nullptr, nullptr);
    Outputs out(64, 0.0f);
    // The outputs hold 64 frames but only 40 are wanted, so the limit tested is the wanted count,
    // not the buffer's end.
    driver.BeginTick(out.ptr.data(), 0, 40);
    std::vector<float> bus(200, 1.0f);
    float* buses[OutputDriver::kBuses];
    for (float*& b : buses) b = bus.data();
    // A write of 100 frames is cut to the 40 wanted, and the next one finds nothing left. Frame
    // 40, the first beyond them, stays 0.
    EXPECT_EQ(driver.Write(buses, 100, 0), 40);
    EXPECT_EQ(driver.Write(buses, 100, 0), 0);
    EXPECT_EQ(driver.EndTick(), 40);
    EXPECT_EQ(out.buf[31][40], 0.0f);
}

TEST(VstiOutput, PositionAdvances2048FramesPerQuery) {
    VstiOutputDriver driver;
    driver.Open(nullptr, 0, 0, nullptr, nullptr);
    uint32_t p1 = 0, p2 = 0;
    driver.GetPosition(&p1);
    driver.GetPosition(&p2);
    // The position is in bytes and moves on with each query, not with rendered audio. Only the
    // difference is checked, not where it starts.
    EXPECT_EQ(p2 - p1, 2048u * 4);
    EXPECT_TRUE(driver.IsHostSynced());
    EXPECT_STREQ(driver.GetName(), "VSTi");
    ASSERT_NE(driver.GetMidiInDevice(), nullptr);
    EXPECT_STREQ(driver.GetMidiInDevice()->GetName(), "VSTi Midi");
}

TEST(VstiTimerStop, WaitsForTheRunningTick) {
    VstiOutputDriver driver;
    std::atomic<bool> inside{false}, release{false}, finished{false};
    // A tick that stays inside OnTimer until the test lets it go, so Stop can be called while it
    // is surely running.
    struct Slow : TimerClient {
        std::atomic<bool>* inside;
        std::atomic<bool>* release;
        std::atomic<bool>* finished;
        void OnTimer() override {
            inside->store(true);
            while (!release->load()) std::this_thread::yield();
            finished->store(true);
        }
    } slow;
    slow.inside = &inside;
    slow.release = &release;
    slow.finished = &finished;
    driver.Open(nullptr, 0, 0, nullptr, &slow);
    VstiTimer& timer = *driver.Timer();
    timer.Start(10);
    std::thread audio([&] { EXPECT_TRUE(timer.RunTick()); });
    while (!inside.load()) std::this_thread::yield();
    std::atomic<bool> stopped{false};
    std::thread gui([&] {
        timer.Stop();
        stopped.store(true);
        // Nothing of the tick runs after Stop returns.
        EXPECT_TRUE(finished.load());
    });
    // Gives Stop time to return too early. A Stop that does not wait would have set stopped by
    // now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(stopped.load());
    // Must come before the joins: the tick waits for release and Stop waits for the tick, so
    // joining first would hang.
    release.store(true);
    gui.join();
    audio.join();
    EXPECT_TRUE(stopped.load());
    // Stopped: no tick until the next start.
    EXPECT_FALSE(timer.RunTick());
    // Stop is not final; the same timer ticks again after a new Start.
    timer.Start(10);
    EXPECT_TRUE(timer.RunTick());
}

TEST(VstiTimerStop, TheEnginesRearmInsideATickDoesNotRestartAStoppedTimer) {
    VstiOutputDriver driver;
    struct Rearm : TimerClient {
        VstiTimer* timer = nullptr;
        // Start is called on the thread that is inside RunTick, so it must not wait for the
        // running tick as Stop does, or it would wait for itself.
        void OnTimer() override { timer->Start(10); }
    } rearm;
    driver.Open(nullptr, 0, 0, nullptr, &rearm);
    rearm.timer = driver.Timer();
    driver.Timer()->Start(10);
    EXPECT_TRUE(driver.Timer()->RunTick());
    driver.Timer()->Stop();
    EXPECT_FALSE(driver.Timer()->IsRunning());
}

// --- host MIDI ---

VstMidiEvent Midi(uint8_t status, uint8_t d1, uint8_t d2, int32_t offset = 0) {
    // Zeroed first, so the fourth data byte and the fields not set below are 0.
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = kVstMidiEventByteSize;
    e.deltaFrames = offset;
    e.midiData[0] = char(status);
    e.midiData[1] = char(d1);
    e.midiData[2] = char(d2);
    return e;
}

TEST(HostMidi, EventsArePackedAndKeptInOrder) {
    VstMidiEvent on = Midi(0x90, 60, 100, 371);
    VstMidiEvent off = Midi(0x80, 60, 0);
    VstMidiSysexEvent sysex{};
    sysex.type = kVstSysExType;
    VstMidiEvent cc = Midi(0xB3, 7, 127, 12);
    // Has the same leading fields as VstEvents but room for four pointers, which lets it be passed
    // as one through the cast.
    struct {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[4];
    } list{4, 0, {reinterpret_cast<VstEvent*>(&on), reinterpret_cast<VstEvent*>(&sysex),
                  reinterpret_cast<VstEvent*>(&off), reinterpret_cast<VstEvent*>(&cc)}};
    VstiMidiInDriver midi;
    // The sysex event is no MIDI message.
    EXPECT_EQ(QueueHostMidi(reinterpret_cast<VstEvents*>(&list), midi), 3);
    uint32_t m = 0xDEADBEEF;
    // Status is in the lowest byte, then the two data bytes: 0x90, 60 (0x3C) and 100 (0x64) give
    // 0x00643C90. The frame offsets 371 and 12 are not part of the message.
    const uint32_t want[] = {0x00643C90u, 0x00003C80u, 0x007F07B3u};
    for (uint32_t w : want) {
        ASSERT_TRUE(midi.PopEvent(&m));
        EXPECT_EQ(m, w);
    }
    // Set to a known pattern again, because a pop from an empty ring must return false and leave
    // the caller's value alone.
    m = 0xDEADBEEF;
    EXPECT_FALSE(midi.PopEvent(&m));
    EXPECT_EQ(m, 0xDEADBEEFu);
}

TEST(HostMidi, AFullRingDropsNewMessagesAndKeepsTheOld) {
    VstiMidiInDriver midi;
    // Every one of the kCapacity slots can be used; the first push beyond them is refused and
    // counted, and nothing already queued is overwritten.
    for (uint32_t i = 0; i < VstiMidiInDriver::kCapacity; ++i) EXPECT_TRUE(midi.PushEvent(i));
    EXPECT_FALSE(midi.PushEvent(0xFFFF));
    EXPECT_EQ(midi.DroppedCount(), 1u);
    uint32_t m = 0;
    for (uint32_t i = 0; i < VstiMidiInDriver::kCapacity; ++i) {
        ASSERT_TRUE(midi.PopEvent(&m));
        EXPECT_EQ(m, i);
    }
    EXPECT_FALSE(midi.PopEvent(&m));
    // The ring wraps around.
    EXPECT_TRUE(midi.PushEvent(42));
    EXPECT_TRUE(midi.PopEvent(&m));
    EXPECT_EQ(m, 42u);
}

TEST(HostMidi, ProducerAndConsumerThreads) {
    VstiMidiInDriver midi;
    // One thread pushes and one pops. A refused push is tried again with the same number, so the
    // reader has to see 0 to 19999 without a gap, a double or a swap, even while the ring fills up
    // and wraps.
    constexpr uint32_t kCount = 20000;
    std::thread producer([&] {
        for (uint32_t i = 0; i < kCount; ++i)
            while (!midi.PushEvent(i)) std::this_thread::yield();
    });
    uint32_t next = 0, m = 0;
    while (next < kCount) {
        if (midi.PopEvent(&m)) {
            ASSERT_EQ(m, next);
            ++next;
        }
    }
    producer.join();
}

}  // namespace
