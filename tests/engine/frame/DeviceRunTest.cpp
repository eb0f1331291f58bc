// The engine on real drivers: the disk writer paced by a test clock, and Wave
// Out on SDL's headless audio drivers, run by the real timer thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/drivers/ClockDrivers.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Song.h"
#include "platform/asio/FakeAsio.h"
#include "platform/timer/Timer.h"
#include "tests/engine/frame/EngineFakes.h"
#include "tests/engine/mixer/MixerTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace enginefake;

namespace {

// Time in milliseconds as the disk writer sees it. It moves only when a test changes it, so the
// amount of data due at each tick is exact.
std::atomic<uint32_t> g_ms{1000};
// MakeDiskWriter receives nothing but the driver kind, so the folder reaches it through this
// variable, which a test sets before Init.
std::string g_folder;

uint32_t TestClock() { return g_ms.load(); }

OutputDriver* MakeDiskWriter(DriverKind kind) {
    if (kind != DriverKind::DiskWriter) return CreateOutputDriver(kind);
    auto* d = new DiskWriterDriver(TestClock);
    d->SetFolder(g_folder);
    return d;
}

// A song built in code: one looping sample on track 0 through instrument 0 to bus 0.
struct SongRig {
    // The player is built from the engine, so the engine has to be declared before it.
    SndEngine engine;
    FakePlayer player{engine};
    Song song;
    mixtest::Block sample{[] {
        std::vector<float> v(100);
        // Gives values from -3000 to 2970: i = 0 gives -3000, and i = 10 gives 370 % 200 - 100 =
        // 70, so 2100.
        for (int i = 0; i < 100; ++i) v[size_t(i)] = float((i * 37) % 200 - 100) * 30.0f;
        return v;
    }(), false};

    // Makers and player are set before Init, and the note starts once the song is in place. A
    // failed ASSERT leaves just this function, so a caller that must not go on has to test
    // HasFatalFailure afterwards.
    void Start(DriverKind kind, const EngineDeviceMakers& makers) {
        engine.SetDeviceMakers(makers);
        engine.SetPlayer(&player);
        ASSERT_EQ(engine.Init(kind, 0, nullptr, nullptr, 44100, nullptr), 0);
        song.SetInstrument(0, new Instrument());
        engine.SetSong(&song);
        engine.StartNote(0, sample.data(), sample.end(), sample.end(), sample.data(), 128, 1, 1, 0, 0, 60, 1.0f,
                         1.0f, 1, nullptr, 0, 0.0f, 0.0f, 0, 60, 0, 0, 0, nullptr);
        engine.UpdateChannel(engine.GetTrackChannel(0));
    }
    // Members are destroyed in reverse order, the song before the engine. The engine is therefore
    // shut down and let go of the song while both still exist.
    ~SongRig() {
        engine.Shutdown();
        engine.SetSong(nullptr);
    }
};

TEST(EngineOnDrivers, DiskWriterHoldsExactlyTheRenderedPcm) {
    rivtest::TempDir dir;
    g_folder = dir.path();
    g_ms = 1000;
    EngineDeviceMakers makers = QuietMakers();
    makers.driver = MakeDiskWriter;
    std::vector<uint8_t> expected;
    const std::string file = dir.file("diskwritter.raw");
    {
        // The inner scope matters: the destructor of SongRig does the Shutdown that adds the
        // closing silence, and the file is read again after it.
        SongRig rig;
        rig.Start(DriverKind::DiskWriter, makers);
        // The same song rendered by a second engine in the same blocks gives the expected PCM.
        SongRig ref;
        ref.Start(DriverKind::NoSound, QuietMakers());
        auto expect = [&](uint32_t bytes) {
            // Rounds down to whole 4-byte frames, 882 to 880, and renders in blocks of at most
            // 4096 bytes, or 1024 frames. Each frame gives two bus values, stored low byte first.
            for (uint32_t left = bytes & ~3u; left > 0;) {
                uint32_t chunk = left < 4096 ? left : 4096;
                ref.engine.Render(chunk / 4);
                const float* bus = ref.engine.GetOutputBus(0);
                for (uint32_t i = 0; i < chunk / 2; ++i) {
                    uint16_t v = uint16_t(BusValueTo16(bus[i]));
                    expected.push_back(uint8_t(v));
                    expected.push_back(uint8_t(v >> 8));
                }
                left -= chunk;
            }
        };
        // First tick: 44,100 x 20 / 1000 = 882 bytes, written as 220 whole frames.
        rig.engine.Tick();
        expect(882);
        EXPECT_EQ(rivtest::ReadFileBytes(file).size(), 880u);
        // 10 ms later the clock position is 1,764 bytes on.
        g_ms += 10;
        rig.engine.Tick();
        expect(1764);
        EXPECT_EQ(rivtest::ReadFileBytes(file).size(), 880u + 1764u);
        // One second: 176,400 bytes.
        g_ms += 1000;
        rig.engine.Tick();
        expect(176400);
        EXPECT_EQ(rivtest::ReadFileBytes(file), expected);
        // 179,044 bytes are 44,761 frames, or about 50 ticks of 882, so 40 leaves some room.
        EXPECT_GT(rig.player.ticks, 40);   // the sequencer ran: 882-frame ticks
        bool sounding = false;
        // Two silent engines would also match each other, so some sound is required past the first
        // 2,000 frames.
        for (size_t i = 8000; i < expected.size() && !sounding; ++i) sounding = expected[i] != 0;
        EXPECT_TRUE(sounding);
    }
    // Shutdown writes one buffer of silence after the music.
    auto bytes = rivtest::ReadFileBytes(file);
    ASSERT_EQ(bytes.size(), expected.size() + DiskWriterDriver::kBufferSize);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
    for (size_t i = expected.size(); i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;
}

// Builds the engine by hand, because SongRig::Start asserts that Init returns 0 and here it has to
// return 1.
TEST(EngineOnDrivers, DiskWriterThatCannotCreateItsFileFailsInit) {
    g_folder = "/nonexistent-folder-for-the-disk-writer";
    SndEngine engine;
    EngineDeviceMakers makers = QuietMakers();
    makers.driver = MakeDiskWriter;
    engine.SetDeviceMakers(makers);
    EXPECT_EQ(engine.Init(DriverKind::DiskWriter, 0, nullptr, nullptr, 44100, nullptr), 1);
}

// SDL's audio driver for one test, restored afterwards.
class SdlAudioDriver {
public:
    explicit SdlAudioDriver(const char* name) {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        // Keeps a variable that was not set apart from one set to an empty string. The value is
        // copied, since a later setenv may overwrite what getenv pointed to.
        m_had = old != nullptr;
        if (old) m_old = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~SdlAudioDriver() {
        if (m_had)
            setenv("SDL_AUDIODRIVER", m_old.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

private:
    bool m_had = false;
    std::string m_old;
};

// Runs the engine's timer until the player has ticked `ticks` times (or 5 s pass).
bool RunUntilTicks(SongRig& rig, int ticks) {
    rig.engine.SetRunning(true);
    // The unsigned subtraction stays right even if the millisecond counter wraps during the wait.
    const uint32_t t0 = plat::TimeGetTime();
    while (rig.player.tickCounter.load() < ticks && plat::TimeGetTime() - t0 < 5000) plat::SleepMs(5);
    rig.engine.SetRunning(false);
    return rig.player.tickCounter.load() >= ticks;
}

TEST(EngineOnDrivers, WaveOutPlaysTheSongOnTheTimerThread) {
    // Declared before the rig and so destroyed after it: the variable is in place when the device
    // opens and is restored once the engine has shut down.
    SdlAudioDriver sdl("dummy");
    SongRig rig;
    rig.Start(DriverKind::WaveOut, QuietMakers());
    if (HasFatalFailure()) return;
    EXPECT_TRUE(rig.engine.RearmsTimer());
    EXPECT_STREQ(rig.engine.GetDriverName(), "Wave Out");
    ASSERT_TRUE(RunUntilTicks(rig, 20));   // 20 ticks of 882 frames: about 400 ms of music
    // RunUntilTicks has stopped the engine by now, so no tick may still be in progress and the
    // next start must count as a first tick again.
    EXPECT_FALSE(rig.engine.IsTickBusy());
    EXPECT_FALSE(rig.engine.GetTimer()->IsRunning());
    EXPECT_TRUE(rig.engine.IsFirstTick());
}

TEST(EngineOnDrivers, WaveOutOnTheDiskAudioDriverPlaysBusZero) {
    rivtest::TempDir dir;
    const std::string played = dir.file("played.raw");
    SdlAudioDriver sdl("disk");
    // Set before Start, since SDL reads these variables when it opens the device.
    setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    std::vector<uint8_t> bytes;
    {
        SongRig rig;
        rig.Start(DriverKind::WaveOut, QuietMakers());
        if (HasFatalFailure()) return;
        // A constant sample: bus 0 holds 1000 x the centre-pan gains once the fade-in is done.
        static const mixtest::Block constant(std::vector<float>(64, 1000.0f), false);
        rig.engine.StartNote(0, constant.data(), constant.end(), constant.end(), constant.data(), 128, 1, 1, 0, 0, 60,
                             1.0f, 1.0f, 1, nullptr, 0, 0.0f, 0.0f, 0, 60, 0, 0, 0, nullptr);
        rig.engine.UpdateChannel(rig.engine.GetTrackChannel(0));
        // 25 ticks of 882 frames are 22,050 frames, half a second, well above the 4,410 steady
        // frames asked for below.
        ASSERT_TRUE(RunUntilTicks(rig, 25));
    }
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    bytes = rivtest::ReadFileBytes(played);
    // Wave Out plays at 0.8 of full volume; the centre pan gives 127 and 128 parts of 0.003.
    const int left = int(1000.0f * 127.0f * 0.003f * 0.8f), right = int(1000.0f * 128.0f * 0.003f * 0.8f);
    int steady = 0;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const int l = int16_t(uint16_t(bytes[i] | bytes[i + 1] << 8));
        const int r = int16_t(uint16_t(bytes[i + 2] | bytes[i + 3] << 8));
        // The products are 304.8 and 307.2, cut to 304 and 307. Counting matching frames anywhere
        // in the file leaves room for silence and the fade-in.
        if (std::abs(l - left) <= 2 && std::abs(r - right) <= 2) ++steady;
    }
    EXPECT_GT(steady, 4410) << "at least 100 ms of the note reached the device";
}

TEST(EngineOnDrivers, AsioBufferSwitchRunsTheTickForTheWantedFrames) {
    // Emptied first, so that the fake installed below is the one driver in the list; Reset at the
    // end undoes this for later tests.
    plat::AsioDriverList::Clear();
    plat::FakeAsioConfig cfg;
    cfg.outputs = 4;
    cfg.preferred = 512;
    cfg.sampleRate = 48000.0;
    auto dev = std::make_shared<plat::FakeAsioDevice>(cfg);
    plat::InstallFakeAsioDriver("Fake", dev);
    {
        SndEngine engine;
        FakePlayer player(engine);
        engine.SetDeviceMakers(QuietMakers());
        engine.SetPlayer(&player);
        ASSERT_EQ(engine.Init(DriverKind::Asio, 0, nullptr, nullptr, 44100, nullptr), 0);
        EXPECT_EQ(engine.m_nSampleRate, 48000);   // the device's rate
        EXPECT_FALSE(engine.RearmsTimer());
        auto* fx = new FakeEffect(true, true);
        fx->tail = 1.0f;   // 16,384 on bus 1, which goes to outputs 2 and 3
        fx->m_nOutputBus = 1;
        fx->m_fVolume = 1.0f;
        engine.SetEffect(0, fx);
        fx->SetEnabled(true);
        // Starting is a handshake with the next buffer switch.
        std::thread switcher([&] {
            // SetRunning waits for a buffer switch, so a second thread has to supply them while
            // this one is blocked. It switches until the timer reports running; stopping below
            // works the same way in reverse.
            rivtest::WaitUntil([&] {
                if (engine.GetTimer()->IsRunning()) return true;
                dev->Switch();
                return false;
            });
        });
        engine.SetRunning(true);
        switcher.join();
        ASSERT_TRUE(engine.GetTimer()->IsRunning());
        // The halves alternate 0, 1, 0, 1, so the last switch fills half 1, the one the samples
        // below are read from.
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(dev->BufferSwitch(i & 1));
        EXPECT_EQ(engine.GetBytesToRender(), 512u * 4);
        EXPECT_GT(player.ticks, 0);
        // 7.62939453125e-06 is 1/131072, so 16,384 becomes 0.125, an eighth of the 32-bit range:
        // 268,435,455.
        const int32_t expect = int32_t(16384.0 * 7.62939453125e-06 * 2147483647.49999);
        EXPECT_NEAR(dev->Int32Sample(2, 1, 100), expect, 256);
        EXPECT_NEAR(dev->Int32Sample(3, 1, 511), expect, 256);
        EXPECT_EQ(dev->Int32Sample(0, 1, 100), 0);
        std::thread stopper([&] {
            rivtest::WaitUntil([&] {
                if (!engine.GetTimer()->IsRunning()) return true;
                dev->Switch();
                return false;
            });
        });
        engine.SetRunning(false);
        stopper.join();
        engine.Shutdown();
    }
    plat::AsioDriverList::Reset();
}

}  // namespace
