/*
 * Checks the engine's frame loop by calling its ticks directly and comparing what reaches the
 * scripted driver and player. Rig serves tests that hand the engine a ready driver, while
 * FakeKindMakers and its globals serve those where Init makes one by kind. Positions and offsets
 * are bytes in the device's ring, and one stereo frame takes 4 of them. The first tick renders a
 * fixed amount and sets the last write position, so ring tests call Prime first and then measure a
 * distance. Fault tests run in a forked child whose wait status carries the verdict.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "engine/mixer/SndEngine.h"
#include "platform/fault/FaultGuard.h"
#include "tests/engine/frame/EngineFakes.h"

using namespace enginefake;

namespace {

// An engine on an adopted scripted driver, with a counting player.
struct Rig {
    // Declared before player, which binds a reference to it while the Rig is built.
    SndEngine engine;
    FakePlayer player{engine};
    RecordingHandler handler;
    // Borrowed: the engine adopts the driver in Init and deletes it in Shutdown, after which this
    // pointer must not be used.
    FakeDriver* driver;
    int driverDeleted = 0;

    explicit Rig(uint32_t size = 65536, int32_t rate = 44100, bool hostSynced = false) : driver(new FakeDriver(size)) {
        driver->deleted = &driverDeleted;
        driver->hostSynced = hostSynced;
        // The makers must be in place before Init, which uses them for the CPU meter and the MIDI
        // devices.
        engine.SetDeviceMakers(QuietMakers());
        engine.SetPlayer(&player);
        // DriverKind{} is a kind Init refuses when it has to make the driver itself; it passes
        // here because a driver is handed over.
        EXPECT_EQ(engine.Init(DriverKind{}, 0, nullptr, &handler, rate, driver), 0);
    }
    // The frames and offsets of the writes since the last call.
    std::vector<std::pair<int32_t, uint32_t>> TakeWrites() {
        std::vector<std::pair<int32_t, uint32_t>> out;
        for (auto& w : driver->writes) out.push_back({w.frames, w.offset});
        driver->writes.clear();
        return out;
    }
    // One tick that leaves the last write position at pos.
    void Prime(uint32_t pos) {
        driver->position = pos;
        engine.Tick();
        // The first tick's writes don't depend on a distance, so they are dropped; the next tick
        // renders just what lies between pos and the new position.
        driver->writes.clear();
    }
};

using Writes = std::vector<std::pair<int32_t, uint32_t>>;

// The amount is the rate divided by 50, taken as bytes: 44100 gives 882, 48000 gives 960, 22050
// gives 441. A buffer of 512 bytes caps 882 at 512.
TEST(EngineFrameTick, FirstTickRendersTwentyMsOfBytesCappedAtTheBuffer) {
    struct Case {
        int32_t rate;
        uint32_t size;
        uint32_t bytes;
    } cases[] = {
        {44100, 65536, 882},
        {48000, 65536, 960},
        {22050, 65536, 441},
        {44100, 512, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Rig rig(c.size, c.rate);
        rig.driver->positions = {1000, 30000};   // StartTimer reads 1000, the tick 30000
        rig.engine.StartTimer();
        EXPECT_TRUE(rig.engine.IsFirstTick());
        rig.engine.Tick();
        EXPECT_EQ(rig.engine.GetBytesToRender(), c.bytes);
        uint32_t total = 0;
        for (auto& w : rig.TakeWrites()) total += uint32_t(w.first) * 4;
        // 882 bytes become 880, or 220 frames, and 441 become 440, while GetBytesToRender still
        // reports the unrounded number.
        EXPECT_EQ(total, c.bytes & ~3u);   // written in whole frames
        // The new write position is what the tick read from the device, not 1000 plus the bytes
        // rendered.
        EXPECT_EQ(rig.engine.GetLastWritePosition(), 30000u);
        EXPECT_FALSE(rig.engine.IsFirstTick());
    }
}

// A tick's output is cut into blocks of at most 1024 frames, or 4096 bytes. In the wrapped row
// 7536 bytes are 1884 frames, so 1024 and 860; the second block starts at 60000 + 4096 = 64096 and
// runs past the ring's end at 65536, which leaves the wrap inside a block to the driver.
TEST(EngineFrameTick, BytesFollowTheDevicePositionAroundTheRing) {
    struct Case {
        uint32_t last, pos;
        Writes writes;
    } cases[] = {
        {1000, 1000, {}},                                   // nothing consumed
        {1000, 5000, {{1000, 1000}}},
        {1000, 5002, {{1000, 1000}}},                       // rounded down to whole frames
        {60000, 2000, {{1024, 60000}, {860, 64096}}},       // wrapped: 2000 + 65536 - 60000 = 7536
        {0, 10000, {{1024, 0}, {1024, 4096}, {452, 8192}}}, // 4,096 + 4,096 + 1,808
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        Rig rig;
        rig.Prime(c.last);
        rig.driver->position = c.pos;
        rig.engine.Tick();
        EXPECT_EQ(rig.TakeWrites(), c.writes);
        EXPECT_EQ(rig.engine.GetLastWritePosition(), c.pos);
        // One update comes from Prime and one from the tick under test, so the notifier runs even
        // in the row that renders nothing.
        EXPECT_EQ(rig.player.notifierUpdates, 2);
    }
}

TEST(EngineFrameTick, AlmostAWholeRingRendersAlmostTheWholeRing) {
    Rig rig(8192);
    rig.Prime(100);
    rig.driver->position = 99;   // wrapped: 99 + 8192 - 100
    rig.engine.Tick();
    uint32_t total = 0;
    for (auto& w : rig.TakeWrites()) total += uint32_t(w.first) * 4;
    // The distance is 8191 bytes, rounded down to 8188. A position one byte behind the last counts
    // as nearly a full lap, not as a step back.
    EXPECT_EQ(total, 8188u);
}

TEST(EngineFrameEvents, DrainedInOrderWithUnknownKindsAndBadTracksDropped) {
    Rig rig;
    EngineEvent play;
    play.kind = kEngineEventPlay;
    // The two flags combine to 3, which the log shows as "play 3".
    play.playFlags = kPlayPatternOnly | kPlayKeepPosition;
    EngineEvent off;
    off.kind = kEngineEventChannelOff;
    off.track = 3;
    EngineEvent badTrack = off;
    badTrack.track = 200;
    EngineEvent stop;
    stop.kind = kEngineEventStop;
    stop.keepSequencer = 1;
    stop.cutAll = 1;
    EngineEvent unknown;
    unknown.kind = 9;
    // The player's stop posts a channel-off from inside the drain.
    rig.player.onStop = [&] {
        EngineEvent e;
        e.kind = kEngineEventChannelOff;
        e.track = 5;
        // The queue must accept a post while it is being drained. The same tick picks this event
        // up, so "clear 5" comes last in the log.
        rig.engine.PostEvent(e);
    };
    MixChannel* ch3 = rig.engine.GetTrackChannel(3);
    ch3->m_bSounding = 1;
    for (const EngineEvent& e : {play, off, badTrack, unknown, stop}) rig.engine.PostEvent(e);
    // The bad track and the unknown kind are counted here, so they are dropped when drained and
    // not when posted.
    EXPECT_EQ(rig.engine.GetPendingEventCount(), 5u);
    rig.engine.Tick();
    EXPECT_EQ(rig.player.log, (std::vector<std::string>{"play 3", "clear 3", "stop 1 1", "clear 5"}));
    EXPECT_EQ(rig.engine.GetPendingEventCount(), 0u);
    EXPECT_EQ(ch3->m_bSounding, 0);   // cut: its voices fade out
}

TEST(EngineFrameEvents, PostsFromAnotherThreadAllArrive) {
    Rig rig;
    constexpr int kPosts = 2000;
    std::atomic<bool> done{false};
    // The two threads share the event queue. Ticks run on the test's own thread, so the player's
    // log has one writer.
    std::thread poster([&] {
        EngineEvent e;
        e.kind = kEngineEventPlay;
        for (int i = 0; i < kPosts; ++i) rig.engine.PostEvent(e);
        done = true;
    });
    while (!done) rig.engine.Tick();
    poster.join();
    // Picks up events posted after the loop's last tick but before it saw done. With the thread
    // joined first, no more can follow.
    rig.engine.Tick();
    EXPECT_EQ(std::count(rig.player.log.begin(), rig.player.log.end(), "play 0"), kPosts);
}

TEST(EngineFrameHostSync, TicksAlignWithTheHost) {
    struct Case {
        int32_t hostTick;
        uint32_t playerTick;
        float tickPos;        // expected frames into the tick, -1: a seek
    } cases[] = {
        {100, 100, 441.0f},   // in step: the host's fraction of the tick (0.5 of 882)
        {101, 100, 882.0f},   // host one ahead: the next tick falls due at once
        {99, 100, 0.0f},      // host one behind
        {102, 100, -1.0f},    // two apart: seek
        {40, 100, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostTick);
        Rig rig(65536, 44100, true);
        // Player and host both play already, so no start or stop request gets into the log next to
        // the seek.
        rig.player.playing = true;
        rig.driver->hostPlaying = true;
        rig.Prime(5000);
        rig.player.log.clear();
        // The flag is static and outlives a Rig, so one left by an earlier case has to be taken
        // before this case is judged.
        SndEngine::TakeHostResynced();
        // The expected 441 is half of 882, not of 882.7, so the tick length counts in whole
        // frames. No row expects the 123 set next, so a sync that changed nothing would fail the
        // rows that compare the position.
        rig.engine.m_fSamplesPerTick = 882.7f;
        rig.engine.SetTickPos(123.0f);
        rig.player.tickCount = c.playerTick;
        rig.driver->newTimeInfo = true;
        // The host counts in quarter notes of 24 ticks. The added 0.5 puts it halfway through its
        // tick: 100.5 / 24 is tick 100 and a half.
        rig.driver->ppq = (double(c.hostTick) + 0.5) / 24.0;
        rig.engine.Tick();   // same position: nothing renders after the sync
        EXPECT_TRUE(rig.driver->writes.empty());
        if (c.tickPos >= 0.0f) {
            EXPECT_EQ(rig.engine.GetTickPos(), c.tickPos);
            EXPECT_TRUE(rig.player.log.empty());
            EXPECT_FALSE(SndEngine::IsHostResynced());
        } else {
            // The seek goes to the host's whole tick; the half is left out of the number.
            EXPECT_EQ(rig.player.log, (std::vector<std::string>{"seek " + std::to_string(c.hostTick)}));
            EXPECT_TRUE(SndEngine::TakeHostResynced());
            EXPECT_FALSE(SndEngine::IsHostResynced());
        }
    }
}

TEST(EngineFrameHostSync, TempoTransportAndRateFollowTheHost) {
    {
        Rig rig(65536, 44100, true);
        rig.driver->hostTempo = 140.0f;
        rig.driver->hostRate = 48000;
        rig.driver->hostPlaying = true;
        rig.driver->ppq = 2.0;   // tick 48
        rig.engine.Tick();
        // The order matters: rate and tempo first, then the start, then the seek to 2.0 * 24 = 48.
        // newTimeInfo is still false here, so starting playback brings the player to the host's
        // place without waiting for it.
        EXPECT_EQ(rig.player.log, (std::vector<std::string>{"rate 48000", "bpm 140", "postplay 0", "seek 48"}));
        EXPECT_EQ(rig.engine.m_nSampleRate, 48000);
    }
    {
        Rig rig(65536, 44100, true);
        rig.player.playing = true;
        rig.driver->hostTempo = 125.0f;   // the player's own: unchanged
        rig.engine.Tick();
        // The host is not playing, so the running player is asked to stop. Its hostRate of 0 asks
        // for no rate change.
        EXPECT_EQ(rig.player.log, (std::vector<std::string>{"poststop 0 0"}));
    }
    {
        Rig rig(65536, 44100, false);   // not host-synced: the host calls are not asked
        rig.driver->hostTempo = 99.0f;
        rig.driver->hostPlaying = true;
        rig.driver->hostRate = 22050;
        rig.engine.Tick();
        EXPECT_TRUE(rig.player.log.empty());
    }
}

// --- Init, start and stop, shutdown ---

FakeDriver* g_made = nullptr;
DriverKind g_madeKind{};
// What the next made driver returns from Open. The tests share it, so one that sets 0 puts 1 back
// at its end.
int32_t g_openResult = 1;

OutputDriver* MakeFake(DriverKind kind) {
    g_madeKind = kind;
    // The engine owns the driver; g_made lets a test look at it until the engine deletes it.
    g_made = new FakeDriver();
    g_made->openResult = g_openResult;
    return g_made;
}

// Quiet devices, and drivers by kind made as scripted fakes.
EngineDeviceMakers FakeKindMakers() {
    EngineDeviceMakers makers = QuietMakers();
    makers.driver = MakeFake;
    return makers;
}

// A kind that Init doesn't know gives 1 and makes no driver. Those rows leave at the continue
// below, so their mode and rearm values are not compared.
TEST(EngineFrameInit, DriverByKind) {
    struct Case {
        DriverKind kind;
        int32_t result;
        int32_t mode;
        bool rearm;
    } cases[] = {
        {DriverKind(0), 1, -1, true},
        {DriverKind(7), 1, -1, true},
        {DriverKind(-3), 1, -1, true},
        {DriverKind::DirectSoundPrimary, 0, 0, true},
        {DriverKind::DirectSoundSecondary, 0, 1, true},
        {DriverKind::NoSound, 0, 0, true},
        {DriverKind::WaveOut, 0, 0, true},
        {DriverKind::DiskWriter, 0, 0, true},
        {DriverKind::Asio, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int32_t(c.kind));
        // Cleared for each case, so that a null afterwards proves the maker was not called.
        g_made = nullptr;
        g_openResult = 1;
        SndEngine engine;
        engine.SetDeviceMakers(FakeKindMakers());
        EXPECT_EQ(engine.Init(c.kind, 2, nullptr, nullptr, 44100, nullptr), c.result);
        if (c.result != 0) {
            EXPECT_EQ(g_made, nullptr);
            EXPECT_EQ(engine.m_pDriver, nullptr);
            continue;
        }
        EXPECT_EQ(g_madeKind, c.kind);
        // A FakeDriver starts with mode -1, so a 0 shows that Open really ran. The secondary
        // DirectSound kind is the one row that opens with 1.
        EXPECT_EQ(g_made->mode, c.mode);
        EXPECT_EQ(engine.RearmsTimer(), c.rearm);
        EXPECT_EQ(engine.GetTrackChannelCount(), 64);
        EXPECT_EQ(engine.GetVirtualChannelCount(), 64);
        EXPECT_NE(engine.GetCpuMeter(), nullptr);
        EXPECT_EQ(g_made->client != nullptr, true);
    }
}

TEST(EngineFrameInit, FailedOpenFailsButKeepsTheDriverForShutdown) {
    g_openResult = 0;
    SndEngine engine;
    engine.SetDeviceMakers(FakeKindMakers());
    EXPECT_EQ(engine.Init(DriverKind::WaveOut, 0, nullptr, nullptr, 44100, nullptr), 1);
    int deleted = 0;
    // The counter can be attached only now, since Init made the driver itself. The engine must
    // still hold it after the failure, or Shutdown could not delete it.
    g_made->deleted = &deleted;
    EXPECT_EQ(engine.m_pDriver, g_made);
    engine.Shutdown();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(engine.m_pDriver, nullptr);
    g_openResult = 1;
}

TEST(EngineFrameInit, ChannelsMadeBeforeInitAreReplacedNotLost) {
    SndEngine engine;
    engine.SetDeviceMakers(QuietMakers());
    // Eight differs from the 64 that Init creates, so channels left over from here would show in
    // the counts.
    engine.CreateTrackChannels(8);
    engine.CreateVirtualChannels(8);
    ASSERT_EQ(engine.Init(DriverKind{}, 0, nullptr, nullptr, 44100, new FakeDriver()), 0);
    EXPECT_EQ(engine.GetTrackChannelCount(), 64);
    EXPECT_EQ(engine.GetVirtualChannelCount(), 64);
    // A second Init starts afresh with a new driver.
    auto* second = new FakeDriver();
    // No Shutdown is needed between the two calls; driver and rate must both be the new ones.
    ASSERT_EQ(engine.Init(DriverKind{}, 0, nullptr, nullptr, 48000, second), 0);
    EXPECT_EQ(engine.m_pDriver, second);
    EXPECT_EQ(engine.m_nSampleRate, 48000);
}

TEST(EngineFrameInit, AdoptedDriverRateAndOpenResult) {
    SndEngine engine;
    engine.SetDeviceMakers(QuietMakers());
    auto* d = new FakeDriver();
    d->openResult = 0;      // ignored for an adopted driver
    d->forceRate = 96000;   // the driver may set the rate while it opens
    // With a driver handed over, neither the unknown kind 99 nor the failing Open result counts.
    // The driver is opened with mode 0, and the rate it wrote back, 96000, replaces 44100.
    EXPECT_EQ(engine.Init(DriverKind(99), 0, nullptr, nullptr, 44100, d), 0);
    EXPECT_EQ(d->mode, 0);
    EXPECT_EQ(engine.m_nSampleRate, 96000);
}

int g_outMade = 0;
MidiOutDevice* MakeMidiOut() {
    // The first port fails to open; it stays in its slot.
    return new CountingMidiOut(g_outMade++ == 0 ? 1 : 0);
}
MidiInDevice* MakeMidiIn() { return new CountingMidiIn(); }

TEST(EngineFrameInit, MidiDevicesOnePerPlatformPort) {
    for (bool hostSynced : {false, true}) {
        SCOPED_TRACE(hostSynced);
        g_outMade = 0;
        SndEngine engine;
        EngineDeviceMakers makers = QuietMakers();
        makers.midiOutCount = []() -> uint32_t { return 3; };
        makers.midiOut = MakeMidiOut;
        makers.midiInCount = []() -> uint32_t { return 3; };
        makers.midiIn = MakeMidiIn;
        engine.SetDeviceMakers(makers);
        // Lives on the stack and is declared after the engine, so it is destroyed first. The
        // explicit Shutdown below has to clear its slot before that.
        CountingMidiIn own;   // the driver's own input: it keeps ownership
        auto* d = new FakeDriver();
        d->hostSynced = hostSynced;
        d->ownMidiIn = &own;
        ASSERT_EQ(engine.Init(DriverKind{}, 0, nullptr, nullptr, 44100, d), 0);
        // The driver's own input takes slot 0 and is opened as device 0. Platform inputs 1 and 2
        // keep their own numbers, and platform input 0 gets no slot.
        EXPECT_EQ(engine.GetMidiInDevice(0), &own);
        EXPECT_EQ(own.device, 0);
        if (hostSynced) {
            // A host-synced engine makes no platform devices, although the makers report three
            // ports each way.
            for (int i = 0; i < kMidiOutPorts; ++i) EXPECT_EQ(engine.GetMidiOutPort(i), nullptr);
            EXPECT_EQ(engine.GetMidiInDevice(1), nullptr);
        } else {
            for (int i = 0; i < 3; ++i) {
                // The cast holds because MakeMidiOut made the port. Port 0 is checked too: its
                // Open failed, yet the device stays in the slot.
                auto* port = static_cast<CountingMidiOut*>(engine.GetMidiOutPort(i));
                ASSERT_NE(port, nullptr);
                EXPECT_EQ(port->device, i);
            }
            EXPECT_EQ(engine.GetMidiOutPort(3), nullptr);
            for (int i = 1; i < 3; ++i) {
                auto* dev = static_cast<CountingMidiIn*>(engine.GetMidiInDevice(i));
                ASSERT_NE(dev, nullptr);
                EXPECT_EQ(dev->device, i);
            }
            EXPECT_EQ(engine.GetMidiInDevice(3), nullptr);
        }
        engine.Shutdown();   // must not delete the driver's own device
        EXPECT_EQ(engine.GetMidiInDevice(0), nullptr);
    }
}

TEST(EngineFrameRun, StartTimerReadsThePositionAndStartsOnce) {
    Rig rig;
    rig.driver->position = 777;
    EXPECT_EQ(rig.engine.StartTimer(), 0);
    EXPECT_EQ(rig.engine.GetDevicePosition(), 777u);
    // Taking over the device position at the start keeps bytes that passed earlier from counting
    // as consumed.
    EXPECT_EQ(rig.engine.GetLastWritePosition(), 777u);
    EXPECT_EQ(rig.driver->timer.starts, (std::vector<uint32_t>{10}));
    rig.engine.StartTimer();   // running: nothing
    EXPECT_EQ(rig.driver->timer.starts.size(), 1u);
}

TEST(EngineFrameRun, StoppingWritesOneBufferOfSilence) {
    Rig rig(4096);
    rig.engine.SetRunning(true);
    rig.driver->position = 400;
    rig.engine.Tick();
    EXPECT_FALSE(rig.engine.IsFirstTick());
    rig.driver->writes.clear();
    rig.driver->keepSamples = true;
    rig.engine.SetRunning(false);
    EXPECT_EQ(rig.driver->timer.stops, 1);
    ASSERT_EQ(rig.driver->writes.size(), 1u);
    // The whole ring of 4096 bytes is 1024 frames. Written from the last position, 400, they cover
    // the ring once, so no old sound is left to repeat.
    EXPECT_EQ(rig.driver->writes[0].frames, 1024);
    EXPECT_EQ(rig.driver->writes[0].offset, 400u);
    for (float v : rig.driver->writes[0].bus0) ASSERT_EQ(v, 0.0f);
    // The next start counts as a first tick again, so it doesn't measure a distance across the
    // pause.
    EXPECT_TRUE(rig.engine.IsFirstTick());
}

TEST(EngineFrameRun, TimerClientRunsTheTickAndRearms) {
    Rig rig;
    ASSERT_NE(rig.driver->client, nullptr);
    rig.driver->client->OnTimer();
    EXPECT_EQ(rig.player.notifierUpdates, 1);
    ASSERT_EQ(rig.driver->timer.starts.size(), 1u);
    // The delay is what the tick's own running time leaves of the 10 ms period, so a real clock
    // allows a range and not one number.
    EXPECT_GE(rig.driver->timer.starts[0], 1u);
    EXPECT_LE(rig.driver->timer.starts[0], 10u);

    // A slow tick still re-arms at least 1 ms later.
    rig.driver->onPosition = [] { usleep(30000); };
    rig.driver->client->OnTimer();
    ASSERT_EQ(rig.driver->timer.starts.size(), 2u);
    EXPECT_EQ(rig.driver->timer.starts[1], 1u);
}

TEST(EngineFrameRun, AsioKindDoesNotRearm) {
    g_openResult = 1;
    SndEngine engine;
    engine.SetDeviceMakers(FakeKindMakers());
    ASSERT_EQ(engine.Init(DriverKind::Asio, 0, nullptr, nullptr, 44100, nullptr), 0);
    // The driver's client runs a tick as in the test above, but for this kind the timer must get
    // no Start.
    g_made->client->OnTimer();
    EXPECT_TRUE(g_made->timer.starts.empty());
}

TEST(EngineFrameShutdown, ReleasesEverythingAndLeavesNoPointers) {
    int fxDeleted = 0, driverDeleted = 0;
    {
        Rig rig;
        rig.driverDeleted = 0;
        // Points the count at a variable outside the block, so it can still be read after the Rig
        // is gone.
        rig.driver->deleted = &driverDeleted;
        auto* fx = new FakeEffect(true, true);
        fx->deleted = &fxDeleted;
        // The engine takes over the effect and both MIDI devices below, and Shutdown has to
        // release them.
        rig.engine.SetEffect(4, fx);
        rig.engine.SetMidiOutPort(200, new CountingMidiOut());
        rig.engine.SetMidiInDevice(7, new CountingMidiIn());
        rig.engine.SetRunning(true);
        rig.engine.Shutdown();
        EXPECT_EQ(driverDeleted, 1);
        EXPECT_EQ(fxDeleted, 1);
        for (int i = 0; i < kEffectSlots; ++i) EXPECT_EQ(rig.engine.GetEffect(i), nullptr);
        EXPECT_EQ(rig.engine.GetMidiOutPort(200), nullptr);
        EXPECT_EQ(rig.engine.GetMidiInDevice(7), nullptr);
        EXPECT_EQ(rig.engine.m_pDriver, nullptr);
        EXPECT_EQ(rig.engine.GetCpuMeter(), nullptr);
        EXPECT_EQ(rig.engine.GetTrackChannelCount(), 0);
        EXPECT_EQ(rig.engine.GetTrackChannel(0), nullptr);
        EXPECT_TRUE(rig.engine.IsFirstTick());
        rig.engine.Shutdown();   // again: nothing left to release
        rig.engine.Tick();       // and a stray tick finds no driver
    }
    // The Rig's destructor has run by now; a count still at 1 shows that it deleted nothing a
    // second time.
    EXPECT_EQ(driverDeleted, 1);
    EXPECT_EQ(fxDeleted, 1);
}

// --- the fault guard, in a child process ---

volatile uintptr_t g_nearNull = 16;

int InChild(int (*fn)()) {
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        rlimit none{0, 0};
        // The child may be meant to die from a signal, so core files are turned off for it.
        setrlimit(RLIMIT_CORE, &none);
        // _exit skips exit handlers and static destructors, which belong to the parent's test run.
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // This is the raw wait status; callers take it apart with WIFEXITED, WIFSIGNALED and their
    // partners.
    return status;
}

int FaultingTick(void (*fault)()) {
    // Called in the child after the fork, so the setting does not reach other tests.
    plat::SetFaultGuardEnabled(true);
    Rig rig;
    // Static, so the hook below can use them without a capture.
    static void (*s_fault)();
    static int s_ticks;
    s_fault = fault;
    s_ticks = 0;
    rig.driver->onPosition = [] {
        ++s_ticks;
        // GetPosition calls this hook, so the fault strikes in the middle of a tick.
        s_fault();
    };
    rig.driver->client->OnTimer();
    // A periodic timer calls again while the main thread writes the backup.
    rig.driver->client->OnTimer();
    // Reached only when the guard took the fault: the handler got 1, no re-arm,
    // and the second call ticked nothing.
    const bool ok = rig.handler.calls == std::vector<int32_t>{1} && rig.driver->timer.starts.empty() &&
                    !rig.engine.IsTickBusy() && s_ticks == 1;
    // Leaves without destroying the Rig. Code 3 means that a check failed, as opposed to death by
    // a signal.
    _exit(ok ? 0 : 3);
}

TEST(EngineFrameFaultGuard, AccessViolationReachesTheFatalHandler) {
    int status = InChild([] { return FaultingTick([] { *reinterpret_cast<volatile int*>(g_nearNull) = 1; }); });
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(EngineFrameFaultGuard, BreakpointIsNotTaken) {
    // int3 raises SIGTRAP. The guard lets it through, so its default action ends the child before
    // FaultingTick reaches its own _exit.
    int status = InChild([] { return FaultingTick([] { __asm__ volatile("int3"); }); });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTRAP);
}

}  // namespace
