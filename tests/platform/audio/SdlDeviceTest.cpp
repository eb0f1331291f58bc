// The devices end to end through SDL's headless drivers.
#include "platform/audio/SoundBuffer.h"
#include "platform/audio/WaveOut.h"
#include "platform/timer/Timer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

using plat::AudioFormat;

// At 4 bytes a frame this is 176400 bytes a second, so 8820 bytes last 50 ms and 35280 last 200
// ms.
const AudioFormat kStereo16{44100, 2, 16};

// Gives each test a usable driver setting and puts the environment back afterwards, so that a test
// which selects another driver does not change the ones that follow.
class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override {
        const char* drv = std::getenv("SDL_AUDIODRIVER");
        // Copied into a string because a later setenv may invalidate the pointer getenv returned.
        m_savedDriver = drv ? drv : "";
        m_hadDriver = drv != nullptr;
        // The last argument 0 means no overwrite: a driver chosen outside the tests stays in
        // force, and dummy is used only when none is set.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    void TearDown() override {
        if (m_hadDriver) {
            setenv("SDL_AUDIODRIVER", m_savedDriver.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }
    std::string m_savedDriver;
    // Tells TearDown whether to restore the variable or remove it; an unset variable and one set
    // to nothing both leave m_savedDriver empty.
    bool m_hadDriver = false;
};

// Counts finished buffers; the test waits for a number of them.
struct DoneWaiter {
    std::mutex mutex;
    std::condition_variable cond;
    // Guarded by mutex, and never reset: WaitFor compares against the total since construction.
    int done = 0;
    bool WaitFor(int n, uint32_t ms) {
        std::unique_lock<std::mutex> lk(mutex);
        // The predicate is tested before sleeping, so buffers that finished earlier count, and a
        // spurious wake-up does not end the wait. The result is false when n was not reached in
        // time.
        return cond.wait_for(lk, std::chrono::milliseconds(ms), [&] { return done >= n; });
    }
};

void CountDone(plat::WaveBuffer*, void* user) {
    auto* w = static_cast<DoneWaiter*>(user);
    std::lock_guard<std::mutex> lk(w->mutex);
    ++w->done;
    // Notifying under the mutex means WaitFor cannot return, and the waiter cannot be destroyed,
    // while this call still uses the condition variable.
    w->cond.notify_all();
}

// Waits until cond() holds, polling; false after ms.
template <class F>
bool PollFor(uint32_t ms, F cond) {
    const uint32_t start = plat::TimeGetTime();
    while (!cond()) {
        // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
        // 0x10 is 32 ms. The condition is tested before the clock, so it gets at least one try
        // even with ms at 0.
        if (uint32_t(plat::TimeGetTime() - start) > ms) return false;
        plat::SleepMs(5);
    }
    return true;
}

TEST_F(SdlAudio, DeviceListAndIndexRange) {
    const int count = plat::AudioOutputCount();
    // The cases below need a device: with a count of 0, index 0 would be out of range and count -
    // 1 would be -1.
    ASSERT_GE(count, 1);
    EXPECT_FALSE(plat::AudioOutputName(0).empty());
    // An index outside the list gives an empty name. That includes -1, although -1 can be opened.
    EXPECT_EQ(plat::AudioOutputName(count), "");
    EXPECT_EQ(plat::AudioOutputName(-1), "");
    EXPECT_EQ(plat::WaveOutDevice::DeviceCount(), count);
    EXPECT_EQ(plat::SoundDevice::DeviceName(0), plat::AudioOutputName(0));
    // The valid range is -1 to count - 1, so -2 and count are the nearest misses on either side.
    // The index check and both kinds of device have to agree on it.
    struct Case {
        int index;
        bool ok;
    } cases[] = {{-1, true}, {0, true}, {count - 1, true}, {-2, false}, {count, false}, {127, false}, {-128, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(plat::IsAudioOutputIndex(c.index), c.ok) << c.index;
        std::string error;
        plat::WaveOutDevice wave;
        EXPECT_EQ(wave.Open(c.index, kStereo16, nullptr, nullptr, &error), c.ok) << c.index << ": " << error;
        if (!c.ok) {
            EXPECT_NE(error.find("out of range"), std::string::npos) << error;
        }
        wave.Close();  // a driver with only a default device opens one at a time
        plat::SoundDevice ds;
        EXPECT_EQ(ds.Open(c.index, kStereo16, &error), c.ok) << c.index << ": " << error;
    }
}

TEST_F(SdlAudio, NoAudioDriverGivesAClearError) {
    // Overwrites what SetUp left in place; TearDown restores the earlier setting.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(plat::AudioOutputCount(), 0);
    EXPECT_EQ(plat::AudioOutputName(0), "");
    // Normally -1 is accepted whatever the list holds, but not when audio cannot start at all.
    EXPECT_FALSE(plat::IsAudioOutputIndex(-1));
    std::string error;
    plat::WaveOutDevice wave;
    EXPECT_FALSE(wave.Open(-1, kStereo16, nullptr, nullptr, &error));
    // The message has to name the failed start, not an index out of range, although the device
    // count is 0 here.
    EXPECT_NE(error.find("can't start audio"), std::string::npos) << error;
    plat::SoundDevice ds;
    EXPECT_FALSE(ds.Open(0, kStereo16, &error));
    EXPECT_FALSE(ds.IsOpen());
}

TEST_F(SdlAudio, FormatsThatCannotPlayAreRefused) {
    // Each entry spoils one field of a playable format: three channels, 24 bits, a rate of zero
    // and a rate that is too high.
    const AudioFormat bad[] = {{44100, 3, 16}, {44100, 2, 24}, {0, 2, 16}, {500000, 2, 16}};
    for (const auto& f : bad) {
        std::string error;
        plat::WaveOutDevice wave;
        EXPECT_FALSE(wave.Open(-1, f, nullptr, nullptr, &error));
        EXPECT_FALSE(error.empty());
        plat::SoundDevice ds;
        EXPECT_FALSE(ds.Open(-1, f, &error));
    }
    plat::SoundDevice closed;
    plat::SoundBuffer buffer;
    std::string error;
    // A buffer needs an open device. The failed attempt leaves the object usable, as the next
    // Create on it gets as far as the size check.
    EXPECT_FALSE(buffer.Create(closed, 0, &error));
    EXPECT_NE(error.find("not open"), std::string::npos);
    plat::SoundDevice ds;
    ASSERT_TRUE(ds.Open(-1, kStereo16, &error)) << error;
    // Two bytes are less than one 4-byte frame. A size of 0 would not do for this check, since it
    // asks for the primary size.
    EXPECT_FALSE(buffer.Create(ds, 2, &error));
    EXPECT_NE(error.find("size"), std::string::npos);
    EXPECT_FALSE(buffer.IsCreated());
    EXPECT_FALSE(buffer.Play(true));
}

TEST_F(SdlAudio, WaveOutPlaysItsQueueAndCountsTheBytes) {
    plat::WaveOutDevice wave;
    DoneWaiter waiter;
    std::string error;
    ASSERT_TRUE(wave.Open(-1, kStereo16, CountDone, &waiter, &error)) << error;
    // Two buffers of 50 ms each.
    std::vector<uint8_t> a(8820, 0x11), b(8820, 0x22);
    // These carry only a pointer and a length, so the vectors must stay alive until both buffers
    // are done or the device is closed.
    plat::WaveBuffer ba, bb;
    ba.data = a.data();
    ba.bytes = uint32_t(a.size());
    bb.data = b.data();
    bb.bytes = uint32_t(b.size());
    ASSERT_TRUE(wave.Write(&ba));
    ASSERT_TRUE(wave.Write(&bb));
    ASSERT_TRUE(waiter.WaitFor(2, 10000));
    EXPECT_TRUE(ba.IsDone() && bb.IsDone());
    // Exactly 2 x 8820: the position counts bytes taken from buffers, not the silence that fills
    // the rest of a block.
    EXPECT_EQ(wave.GetPosition(), 17640u);
    plat::SleepMs(40);
    EXPECT_EQ(wave.GetPosition(), 17640u);  // nothing queued: the position stands
    wave.Close();
    EXPECT_FALSE(wave.IsOpen());
    // The buffer itself is fit to be queued again; it is refused because the device is closed.
    EXPECT_FALSE(wave.Write(&ba));
}

// The looping ring of a wave-out driver: one buffer that re-queues itself.
void Requeue(plat::WaveBuffer* b, void* user) { static_cast<plat::WaveOutDevice*>(user)->Write(b); }

TEST_F(SdlAudio, WaveOutRingRequeuedFromItsCallbackKeepsPlaying) {
    plat::WaveOutDevice wave;
    std::vector<uint8_t> ring(35280, 0);
    plat::WaveBuffer b;
    b.data = ring.data();
    b.bytes = uint32_t(ring.size());
    // The device passes itself as the user pointer, which is how Requeue reaches Write.
    ASSERT_TRUE(wave.Open(0, kStereo16, Requeue, &wave));
    wave.SetVolume(0xCCCCCCCCu);
    // Each half is 0xCCCC, which is 52428 / 65535 = 0.8 of full volume for either channel.
    EXPECT_EQ(wave.GetVolume(), 0xCCCCCCCCu);
    ASSERT_TRUE(wave.Write(&b));
    // The driver changes the ring while it plays, under the data lock.
    for (int i = 0; i < 20; ++i) {
        wave.LockData();
        // Twenty pieces of 4096 make 81920 bytes, more than two trips round the 35280-byte ring,
        // so the index has to wrap.
        for (size_t k = 0; k < 4096; ++k) ring[(i * 4096 + k) % ring.size()] = uint8_t(i);
        wave.UnlockData();
        plat::SleepMs(5);
    }
    // More than 70560 bytes means that the third pass has begun, so the callback has queued the
    // buffer again at least twice.
    EXPECT_TRUE(PollFor(10000, [&] { return wave.GetPosition() > 2 * ring.size(); }));
    EXPECT_EQ(wave.QueuedCount(), 1u);
    wave.LockData();
    wave.Close();  // ends the data lock first, or the callback could never finish
    // Close also marks a buffer that was still queued as done. It must run before the test ends,
    // because b and ring are destroyed ahead of wave.
    EXPECT_TRUE(b.IsDone());
}

TEST_F(SdlAudio, SecondaryBufferPlaysLoopingAndItsCursorsMove) {
    plat::SoundDevice device;
    std::string error;
    ASSERT_TRUE(device.Open(0, kStereo16, &error)) << error;
    // As a secondary-buffer driver does: a primary buffer that only carries the
    // format, and a secondary of 200 ms that plays.
    plat::SoundBuffer primary, ds;
    // Size 0 selects the primary size, half a second or 88200 bytes.
    ASSERT_TRUE(primary.Create(device, 0, &error)) << error;
    EXPECT_EQ(primary.Size(), 88200u);
    // 44100 x 800 / 1000 = 35280 bytes, a whole number of 4-byte frames, so nothing is rounded
    // off.
    ASSERT_TRUE(ds.Create(device, 44100 * 800 / 1000, &error)) << error;
    EXPECT_EQ(ds.Size(), 35280u);
    uint32_t play = 1, write = 1;
    ds.GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u);
    plat::SleepMs(30);
    EXPECT_EQ(ds.BytesPlayed(), 0u);  // not playing yet
    ASSERT_TRUE(ds.Play(true));
    EXPECT_TRUE(ds.IsPlaying());
    // Write ahead of the write cursor while it plays, as a driver does.
    for (int i = 0; i < 10; ++i) {
        plat::SoundLock lock;
        ASSERT_TRUE(ds.Lock(0, 4096, &lock, plat::kLockFromWriteCursor));
        // Both regions are filled because a lock taken near the end of the ring comes back in two
        // parts.
        for (uint32_t k = 0; k < lock.n1; ++k) lock.p1[k] = uint8_t(k);
        for (uint32_t k = 0; k < lock.n2; ++k) lock.p2[k] = uint8_t(k);
        ASSERT_TRUE(ds.Unlock(lock));
        ds.GetCurrentPosition(&play, &write);
        EXPECT_LT(play, ds.Size());
        EXPECT_LT(write, ds.Size());
        // The device takes whole frames, so the cursor stays on a multiple of 4 even after
        // wrapping.
        EXPECT_EQ(write % 4, 0u);
        plat::SleepMs(10);
    }
    ASSERT_TRUE(PollFor(10000, [&] { return ds.BytesPlayed() > 2u * ds.Size(); }));
    ds.GetCurrentPosition(&play, &write);
    // Distance from play to write round the ring. Adding the size first keeps the unsigned
    // difference from going below zero: with write 100 and play 35000 it is 380.
    EXPECT_LE((write + ds.Size() - play) % ds.Size(), 8192u);  // the device's own buffering
    // The primary shares the running device, but it was never played and so nothing was taken from
    // it.
    EXPECT_EQ(primary.BytesPlayed(), 0u);
    ds.Stop();
    EXPECT_FALSE(ds.IsPlaying());
    // Gives a block that was under way at Stop time to finish before the count is sampled; the
    // second sleep then shows that it stands still.
    plat::SleepMs(30);
    const uint64_t stopped = ds.BytesPlayed();
    plat::SleepMs(60);
    EXPECT_EQ(ds.BytesPlayed(), stopped);
    ds.Release();
    EXPECT_FALSE(ds.IsCreated());
    EXPECT_FALSE(ds.Play(true));
}

TEST_F(SdlAudio, ClosingTheDeviceDetachesItsBuffers) {
    plat::SoundBuffer outlives;  // destroyed after the device
    {
        plat::SoundDevice device;
        ASSERT_TRUE(device.Open(-1, kStereo16));
        ASSERT_TRUE(outlives.Create(device, 4096));
        ASSERT_TRUE(outlives.Play(true));
        // Makes sure the device is really taking data from the buffer when the scope ends, not
        // merely that Play was accepted.
        ASSERT_TRUE(PollFor(10000, [&] { return outlives.BytesPlayed() > 0; }));
        plat::SoundLock lock;
        ASSERT_TRUE(outlives.Lock(0, 16, &lock));  // released with the buffer
    }
    // The device's destructor has run. The buffer is stopped and cut off from it but still counts
    // as created until Release, and Play is refused because nothing would consume the data.
    EXPECT_FALSE(outlives.IsAttached());
    EXPECT_FALSE(outlives.IsPlaying());
    EXPECT_FALSE(outlives.Play(true));
    EXPECT_TRUE(outlives.IsCreated());
    outlives.Release();
}

// The disk driver writes exactly what the callback handed it to a file.
class DiskAudio : public SdlAudio {
protected:
    void SetUp() override {
        // Has to run first, so that the driver saved for TearDown is the one from before the
        // switch to disk.
        SdlAudio::SetUp();
        m_file = m_dir.file("played.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_file.c_str(), 1);
        // SDL's disk driver waits this many milliseconds between blocks, so the test need not run
        // at playing speed.
        setenv("SDL_DISKAUDIODELAY", "1", 1);
    }
    void TearDown() override {
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
        SdlAudio::TearDown();
    }
    // The 16-bit samples written, from the first non-silent frame on.
    std::vector<int16_t> Played() {
        auto bytes = rivtest::ReadFileBytes(m_file);
        size_t start = 0;  // silence may come before anything was queued
        while (start < bytes.size() && bytes[start] == 0) ++start;
        // Back to the start of the frame, so that even indexes stay left samples. If the first
        // nonzero byte is at 4098, the left sample before it was 0 and reading starts at 4096.
        start -= start % 4;
        std::vector<int16_t> out;
        // Low byte first; the i + 1 bound leaves out an odd byte at the end.
        for (size_t i = start; i + 1 < bytes.size(); i += 2) out.push_back(int16_t(uint16_t(bytes[i] | (bytes[i + 1] << 8))));
        return out;
    }
    rivtest::TempDir m_dir;
    std::string m_file;
};

TEST_F(DiskAudio, WaveOutDeviceHandsOverTheQueuedBytesWithVolume) {
    {
        plat::WaveOutDevice wave;
        DoneWaiter waiter;
        std::string error;
        // The disk driver is optional in SDL, so its absence skips the test and does not fail it.
        if (!wave.Open(-1, kStereo16, CountDone, &waiter, &error)) GTEST_SKIP() << "no disk audio driver: " << error;
        wave.SetVolume(0xFFFF8000u);  // left at half
        std::vector<uint8_t> pcm;
        // Values run from 16 to 32000 and stay nonzero after halving (16 becomes 8), so the
        // silence Played cuts off ends exactly at frame 1.
        for (int i = 1; i <= 2000; ++i) {
            const int16_t v = int16_t(i * 16);
            for (int ch = 0; ch < 2; ++ch) {
                pcm.push_back(uint8_t(v));
                pcm.push_back(uint8_t(uint16_t(v) >> 8));
            }
        }
        plat::WaveBuffer b;
        b.data = pcm.data();
        b.bytes = uint32_t(pcm.size());
        ASSERT_TRUE(wave.Write(&b));
        ASSERT_TRUE(waiter.WaitFor(1, 10000));
        // Ends the writing before Played reads the file, and before pcm and b go out of scope.
        wave.Close();
    }
    auto played = Played();
    // 2000 frames of two samples; silence may follow them in the file.
    ASSERT_GE(played.size(), 4000u);
    for (int i = 1; i <= 2000; ++i) {
        // The same integer scaling as the left volume of 32768: the last frame gives 32000 x 32768
        // / 65535 = 16000, with the fraction dropped.
        ASSERT_EQ(played[2 * (i - 1)], int16_t(i * 16 * 32768 / 65535)) << "frame " << i;
        ASSERT_EQ(played[2 * (i - 1) + 1], int16_t(i * 16)) << "frame " << i;
    }
}

// Fills a buffer with one value in every sample.
void FillConstant(plat::SoundBuffer& b, int16_t value) {
    plat::SoundLock lock;
    // The whole buffer comes as one region from offset 0, so only p1 is filled. The calling thread
    // must not hold a lock on this buffer already.
    ASSERT_TRUE(b.Lock(0, 0, &lock, plat::kLockEntireBuffer));
    for (uint32_t i = 0; i + 1 < lock.n1; i += 2) {
        lock.p1[i] = uint8_t(value);
        lock.p1[i + 1] = uint8_t(uint16_t(value) >> 8);
    }
    ASSERT_TRUE(b.Unlock(lock));
}

TEST_F(DiskAudio, PlayingBuffersOfADeviceAreSummedAndSaturate) {
    {
        plat::SoundDevice device;
        std::string error;
        if (!device.Open(-1, kStereo16, &error)) GTEST_SKIP() << "no disk audio driver: " << error;
        plat::SoundBuffer a, b, silent;
        ASSERT_TRUE(a.Create(device, 4000));
        ASSERT_TRUE(b.Create(device, 4000));
        ASSERT_TRUE(silent.Create(device, 4000));
        FillConstant(a, 20000);
        FillConstant(b, 3000);
        FillConstant(silent, 1000);  // never played: not heard
        // Only a plays to its end, then a and b together, then both past 32767.
        ASSERT_TRUE(a.Play(false));
        // Waiting for the end puts a stretch of a alone at the head of the file, which the check
        // of the first sample relies on.
        ASSERT_TRUE(PollFor(10000, [&] { return !a.IsPlaying(); }));
        ASSERT_TRUE(a.Play(true));
        ASSERT_TRUE(b.Play(true));
        // 8000 bytes are two passes of b, long enough for blocks that hold 20000 + 3000 = 23000.
        ASSERT_TRUE(PollFor(10000, [&] { return b.BytesPlayed() >= 8000; }));
        // Stopped before refilling, so that its new value is not heard until the next Play.
        b.Stop();
        FillConstant(b, 20000);
        // The count runs on across Stop and Play, so the wait has to be for 8000 bytes more than
        // this.
        const uint64_t before = b.BytesPlayed();
        ASSERT_TRUE(b.Play(true));
        // The sum is now 40000, which must be held at 32767; a plain 16-bit wrap would give
        // -25536.
        ASSERT_TRUE(PollFor(10000, [&] { return b.BytesPlayed() >= before + 8000; }));
        // The file is read next, so the device must have stopped writing to it.
        device.Close();
    }
    auto played = Played();
    ASSERT_GE(played.size(), 2000u);
    // Runs of equal samples, for the failure message.
    std::string runs;
    for (size_t i = 0, n = 0; i < played.size(); i += n) {
        // The run length starts at 1, so the outer loop advances even when neighbours differ.
        for (n = 1; i + n < played.size() && played[i + n] == played[i]; ++n) {}
        if (runs.size() < 400) runs += std::to_string(played[i]) + " x" + std::to_string(n) + ", ";
    }
    // Zero is among the allowed values because a falls silent between its first end and its second
    // Play. Both mixed levels must also turn up somewhere, or the test could pass without any
    // mixing.
    bool seen23000 = false, seen32767 = false;
    for (size_t i = 0; i < played.size(); ++i) {
        const int16_t v = played[i];
        // Two Play calls may fall on either side of a block: b alone (3000) for
        // at most that one block.
        ASSERT_TRUE(v == 0 || v == 20000 || v == 3000 || v == 23000 || v == 32767)
            << "sample " << i << " = " << v << ": " << runs;
        seen23000 |= v == 23000;
        seen32767 |= v == 32767;
    }
    EXPECT_EQ(played[0], 20000) << runs;
    EXPECT_TRUE(seen23000) << runs;
    EXPECT_TRUE(seen32767) << runs;
}

}  // namespace
