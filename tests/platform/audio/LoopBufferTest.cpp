/*
 * Exercises the ring buffer without a sound device: the tests write through Lock and Unlock, and a
 * call to Consume stands in for the device taking its next block. Consume moves the cursors and
 * the byte count, so the expected positions follow from the amounts pulled so far. A ring has to
 * be created before it can be locked, and one lock is given back before the next is taken. Only
 * the last test adds a second thread.
 */
#include "platform/audio/SoundBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using plat::AudioFormat;
using plat::LoopBuffer;
using plat::SoundLock;

// Rate, channels and bits per sample: a frame is 2 x 2 = 4 bytes and a second is 176400 bytes.
const AudioFormat kStereo16{44100, 2, 16};

// Sizes are cut down to whole frames: 35283 / 4 leaves 3 over, giving 35280. Three bytes are
// refused even when a frame is one byte, so holding a whole frame is not the only lower bound.
TEST(LoopBuffer, SizeIsRoundedToFramesAndBounded) {
    struct Case {
        AudioFormat format;
        uint32_t bytes;
        bool ok;
        uint32_t size;
    } cases[] = {
        {kStereo16, 35280, true, 35280}, {kStereo16, 35283, true, 35280}, {kStereo16, 4, true, 4},
        {kStereo16, 3, false, 0},        {kStereo16, 0, false, 0},        {kStereo16, 0x10000000u, false, 0},
        {{8000, 1, 8}, 5, true, 5},      {{8000, 1, 8}, 3, false, 0},     {{8000, 3, 16}, 64, false, 0},
    };
    for (const auto& c : cases) {
        LoopBuffer ring;
        EXPECT_EQ(ring.Create(c.format, c.bytes), c.ok) << c.bytes;
        if (c.ok) {
            EXPECT_EQ(ring.Size(), c.size) << c.bytes;
        }
    }
    // Half a second of sound: 44100 x 4 / 2 = 88200. For 11025 Hz mono the half is 11025 bytes,
    // cut to 11024 because a frame there is 2 bytes.
    EXPECT_EQ(plat::SoundBuffer::PrimarySize(kStereo16), 88200u);
    EXPECT_EQ(plat::SoundBuffer::PrimarySize({11025, 1, 16}), 11024u);  // whole frames
}

TEST(LoopBuffer, LockHandsOutOneOrTwoRegions) {
    LoopBuffer ring;
    ASSERT_TRUE(ring.Create(kStereo16, 400));
    struct Case {
        uint32_t offset, bytes, flags;
        bool ok;
        uint32_t start1, n1, n2;
    } cases[] = {
        {0, 100, 0, true, 0, 100, 0},
        {350, 100, 0, true, 350, 50, 50},
        {0, 400, 0, true, 0, 400, 0},
        {200, 400, 0, true, 200, 200, 200},
        {399, 2, 0, true, 399, 1, 1},
        {123, 7, plat::kLockEntireBuffer, true, 0, 400, 0},
        {0, 0, 0, false, 0, 0, 0},
        {0, 401, 0, false, 0, 0, 0},
        {400, 4, 0, false, 0, 0, 0},
    };
    // A lock that runs past the end is split: 100 bytes from 350 give 50 up to 400 and 50 from the
    // start. The entire-buffer flag overrides the offset and length passed, and an offset equal to
    // the size is refused, not wrapped to 0.
    for (const auto& c : cases) {
        SoundLock lock;
        ASSERT_EQ(ring.Lock(c.offset, c.bytes, &lock, c.flags), c.ok) << c.offset << "+" << c.bytes;
        if (!c.ok) continue;
        EXPECT_EQ(lock.n1, c.n1) << c.offset << "+" << c.bytes;
        EXPECT_EQ(lock.n2, c.n2) << c.offset << "+" << c.bytes;
        EXPECT_EQ(lock.p2 != nullptr, c.n2 > 0);
        // p2 is always the ring's start, so p1 - p2 is the offset when wrapped.
        if (lock.p2) {
            EXPECT_EQ(uint32_t(lock.p1 - lock.p2), c.start1);
        }
        // The next case locks from this same thread and would be refused if this lock were still
        // held.
        EXPECT_TRUE(ring.Unlock(lock));
    }
}

// Fills the whole ring with bytes 0, 1, 2, ... through an entire-buffer lock.
void FillRamp(LoopBuffer& ring) {
    SoundLock lock;
    ASSERT_TRUE(ring.Lock(0, 0, &lock, plat::kLockEntireBuffer));
    // The cast keeps the low eight bits, so offset 300 holds 44. An entire-buffer lock is one
    // region, so n2 needs no loop.
    for (uint32_t i = 0; i < lock.n1; ++i) lock.p1[i] = uint8_t(i);
    ASSERT_TRUE(ring.Unlock(lock));
}

std::vector<uint8_t> Pull(LoopBuffer& ring, uint32_t bytes) {
    // The 0xEE filling makes bytes that Consume failed to write visible; zeros could pass for
    // silence.
    std::vector<uint8_t> out(bytes, 0xEE);
    ring.Consume(out.data(), bytes);
    return out;
}

TEST(LoopBuffer, LoopingPlayWrapsAroundInOrder) {
    LoopBuffer ring;
    ASSERT_TRUE(ring.Create(kStereo16, 400));
    FillRamp(ring);
    ring.Play(true);
    std::vector<uint8_t> heard;
    // Seven blocks of 148 make 1036 bytes. The third covers 296 to 444 and so crosses the end at
    // 400 in mid-block, and the write cursor ends at 1036 - 800 = 236.
    for (int i = 0; i < 7; ++i) {
        auto block = Pull(ring, 148);
        heard.insert(heard.end(), block.begin(), block.end());
    }
    for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], uint8_t(i % 400)) << i;
    EXPECT_EQ(ring.BytesPlayed(), 7u * 148);
    uint32_t play = 0, write = 0;
    ring.GetCurrentPosition(&play, &write);
    EXPECT_EQ(write, (7u * 148) % 400);
}

TEST(LoopBuffer, CursorsTrailByTheDeviceLag) {
    LoopBuffer ring;
    ASSERT_TRUE(ring.Create(kStereo16, 400));
    ring.SetDeviceLag(64);
    struct Step {
        uint32_t consume;
        uint32_t play, write;
    } steps[] = {
        {0, 0, 0},      // just started: nothing taken yet
        {32, 0, 32},    // the lag is limited to what was taken since Play
        {168, 136, 200},
        {220, 356, 20}, // the write cursor has wrapped, the play cursor not yet
        {60, 16, 80},
    };
    ring.Play(true);
    // The play cursor is the write cursor less the lag, modulo the size. After 420 bytes in all,
    // write is 20 and play is 420 - 64 = 356.
    for (const auto& s : steps) {
        if (s.consume) Pull(ring, s.consume);
        // Starting from 1 shows that the call really stored the zeros expected in the first step.
        uint32_t play = 1, write = 1;
        ring.GetCurrentPosition(&play, &write);
        EXPECT_EQ(play, s.play) << "after " << s.consume;
        EXPECT_EQ(write, s.write) << "after " << s.consume;
    }
    ring.Stop();
    uint32_t play = 0, write = 0;
    ring.GetCurrentPosition(&play, &write);
    // Stopping drops the lag: both cursors meet at the write position, 480 % 400 = 80.
    EXPECT_EQ(play, 80u);
    EXPECT_EQ(write, 80u);
}

TEST(LoopBuffer, LockFromTheWriteCursor) {
    LoopBuffer ring;
    ASSERT_TRUE(ring.Create(kStereo16, 400));
    ring.Play(true);
    Pull(ring, 360);
    SoundLock lock;
    // The write cursor stands at 360, so 80 bytes split into 40 before the end and 40 at the
    // start. The next 80 bytes pulled must be these, p1 before p2.
    ASSERT_TRUE(ring.Lock(0, 80, &lock, plat::kLockFromWriteCursor));
    EXPECT_EQ(lock.n1, 40u);
    EXPECT_EQ(lock.n2, 40u);
    for (uint32_t i = 0; i < 40; ++i) lock.p1[i] = 0x11;
    for (uint32_t i = 0; i < 40; ++i) lock.p2[i] = 0x22;
    ASSERT_TRUE(ring.Unlock(lock));
    auto out = Pull(ring, 80);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 40), std::vector<uint8_t>(40, 0x11));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 40, out.end()), std::vector<uint8_t>(40, 0x22));
}

TEST(LoopBuffer, LockMisuseIsRefusedAndNeverLeavesTheRingLocked) {
    LoopBuffer ring;
    ASSERT_TRUE(ring.Create(kStereo16, 400));
    SoundLock none;
    EXPECT_FALSE(ring.Unlock(none));  // nothing locked
    SoundLock lock, second;
    ASSERT_TRUE(ring.Lock(0, 100, &lock));
    EXPECT_FALSE(ring.Lock(0, 100, &second));  // would wait for itself
    SoundLock tooMuch = lock;
    tooMuch.n1 = 101;
    EXPECT_FALSE(ring.Unlock(tooMuch));
    ASSERT_TRUE(ring.Lock(0, 100, &lock));     // the bad Unlock still released it
    SoundLock moved = lock;
    // The length still matches, but a region that starts elsewhere is not the one handed out.
    moved.p1 += 4;
    EXPECT_FALSE(ring.Unlock(moved));
    // Succeeds only if the refused Unlock above released the ring as well. Eight bytes from 396
    // split 4 + 4, which gives the partial unlock a second region to leave out.
    ASSERT_TRUE(ring.Lock(396, 8, &lock));
    SoundLock partial = lock;
    partial.p2 = nullptr;
    partial.n2 = 0;  // writing less than was locked is fine
    EXPECT_TRUE(ring.Unlock(partial));
    EXPECT_FALSE(LoopBuffer().Lock(0, 4, &lock));  // never created
}

TEST(LoopBuffer, NonLoopingPlayStopsAtTheEndAndReturnsToTheStart) {
    LoopBuffer ring;
    ASSERT_TRUE(ring.Create(kStereo16, 400));
    FillRamp(ring);
    ASSERT_TRUE(ring.SetCurrentPosition(303));  // rounded down to the frame at 300
    ring.Play(false);
    // Only 100 bytes lie between 300 and the end, so the rest of the block must be silence and not
    // the ring's start.
    auto out = Pull(ring, 200);
    for (uint32_t i = 0; i < 100; ++i) EXPECT_EQ(out[i], uint8_t(300 + i));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 100, out.end()), std::vector<uint8_t>(100, 0));
    EXPECT_FALSE(ring.IsPlaying());
    uint32_t play = 1, write = 1;
    ring.GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u);
    // The size itself is already out of range; the last valid offset is 399.
    EXPECT_FALSE(ring.SetCurrentPosition(400));
}

TEST(LoopBuffer, StoppedRingPlaysSilenceAndKeepsItsPlace) {
    LoopBuffer ring;
    ASSERT_TRUE(ring.Create({8000, 1, 8}, 64));
    FillRamp(ring);
    // Eight-bit samples are unsigned, so silence is the midpoint 0x80 and not 0.
    EXPECT_EQ(Pull(ring, 16), std::vector<uint8_t>(16, 0x80));
    ring.Play(true);
    Pull(ring, 10);
    ring.Stop();
    EXPECT_EQ(Pull(ring, 8), std::vector<uint8_t>(8, 0x80));
    ring.Play(true);
    // Play resumes at offset 10, where the ramp holds 10. The silent pulls are not counted, so the
    // total is 10 + 1.
    EXPECT_EQ(Pull(ring, 1), std::vector<uint8_t>{10});
    EXPECT_EQ(ring.BytesPlayed(), 11u);
}

// A writer thread and a consumer thread share the ring only through Lock and
// Consume; under ThreadSanitizer this shows the hand-over is synchronised.
TEST(LoopBuffer, WriterAndConsumerOnTwoThreads) {
    LoopBuffer ring;
    ASSERT_TRUE(ring.Create(kStereo16, 4096));
    ring.Play(true);
    std::atomic<bool> stop{false};
    std::thread consumer([&] {
        std::vector<uint8_t> block(256);
        while (!stop.load()) ring.Consume(block.data(), 256);
    });
    // The byte condition keeps the writer going if it finishes 200 rounds before the consumer has
    // had time to run; 65536 bytes are 16 trips round the ring.
    for (int round = 0; round < 200 || ring.BytesPlayed() < 65536; ++round) {
        SoundLock lock;
        ASSERT_TRUE(ring.Lock(0, 1024, &lock, plat::kLockFromWriteCursor));
        for (uint32_t i = 0; i < lock.n1; ++i) lock.p1[i] = uint8_t(round);
        for (uint32_t i = 0; i < lock.n2; ++i) lock.p2[i] = uint8_t(round);
        ASSERT_TRUE(ring.Unlock(lock));
        uint32_t play = 0, write = 0;
        ring.GetCurrentPosition(&play, &write);
        ASSERT_LT(write, 4096u);
    }
    // Must come before join, since the consumer leaves its loop only on this flag.
    stop = true;
    consumer.join();
    EXPECT_GE(ring.BytesPlayed(), 65536u);
}

}  // namespace
