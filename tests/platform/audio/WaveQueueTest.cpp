/*
 * Checks the wave-out queue on a single thread, with calls to Consume in place of the device's
 * callback. Write queues a buffer that the test owns, and Consume copies from the front one,
 * applies the volume and fills up with silence once the queue is dry. A finished buffer is
 * reported through the done callback during that same Consume call, so the callback can queue it
 * again without a gap. The format is set first, since the frame size and the silence value depend
 * on it.
 */
#include "platform/audio/WaveOut.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using plat::AudioFormat;
using plat::WaveBuffer;
using plat::WaveQueue;

const AudioFormat kStereo16{44100, 2, 16};
// A frame is one byte here, and silence is 0x80 instead of 0.
const AudioFormat kMono8{22050, 1, 8};

// A start other than 0 keeps the data apart from 16-bit silence, and different starts tell two
// buffers apart. Values wrap after 255.
std::vector<uint8_t> Ramp(size_t n, uint8_t first) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(first + i);
    return v;
}

struct DoneLog {
    // In the order of finishing, with a repeat for each time the same buffer finishes.
    std::vector<WaveBuffer*> done;
    WaveQueue* requeue = nullptr;  // when set, every finished buffer is queued again
};

void LogDone(WaveBuffer* b, void* user) {
    auto* log = static_cast<DoneLog*>(user);
    log->done.push_back(b);
    if (log->requeue) {
        EXPECT_TRUE(log->requeue->Write(b));  // runs outside the queue's lock
    }
}

// Consumes total bytes in chunks and returns everything the consumer received.
std::vector<uint8_t> Pull(WaveQueue& q, size_t total, size_t chunk, uint32_t* taken = nullptr) {
    std::vector<uint8_t> out(total);
    uint32_t sum = 0;
    // The last chunk is cut to what is left: 400 bytes in chunks of 24 end with one of 16. The sum
    // counts bytes that came from buffers, while silence is written to out without being counted.
    for (size_t at = 0; at < total; at += chunk) sum += q.Consume(out.data() + at, uint32_t(std::min(chunk, total - at)));
    if (taken) *taken = sum;
    return out;
}

TEST(WaveQueue, PlaysBuffersInOrderAcrossBlocksThenSilence) {
    WaveQueue q;
    DoneLog log;
    q.SetFormat(kStereo16);
    q.SetDoneProc(LogDone, &log);
    auto a = Ramp(32, 1), b = Ramp(16, 101);
    WaveBuffer ba, bb;
    ba.data = a.data();
    ba.bytes = 32;
    bb.data = b.data();
    bb.bytes = 16;
    ASSERT_TRUE(q.Write(&ba));
    ASSERT_TRUE(q.Write(&bb));
    EXPECT_TRUE(ba.IsQueued());
    EXPECT_EQ(q.QueuedCount(), 2u);

    uint32_t taken = 0;
    // The third block covers bytes 24 to 36 and crosses from a to b at 32. The data ends at 48, so
    // the fifth block is all silence and the count stays at 48.
    auto out = Pull(q, 60, 12, &taken);  // blocks of 3 frames straddle both buffers
    EXPECT_EQ(taken, 48u);
    std::vector<uint8_t> want(a);
    want.insert(want.end(), b.begin(), b.end());
    want.resize(60, 0);
    EXPECT_EQ(out, want);
    EXPECT_EQ(q.Position(), 48u);
    EXPECT_EQ(log.done, (std::vector<WaveBuffer*>{&ba, &bb}));
    EXPECT_TRUE(ba.IsDone() && bb.IsDone());
    EXPECT_FALSE(ba.IsQueued());

    // Dry: silence, and the position stands still.
    EXPECT_EQ(Pull(q, 16, 16), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(q.Position(), 48u);
}

TEST(WaveQueue, LoopCountRepeatsABufferBeforeItIsDone) {
    struct Case {
        uint32_t loops;
        uint32_t plays;
    } cases[] = {{0, 1}, {1, 1}, {3, 3}};
    for (const auto& c : cases) {
        WaveQueue q;
        DoneLog log;
        q.SetFormat(kStereo16);
        q.SetDoneProc(LogDone, &log);
        auto a = Ramp(8, 10);
        WaveBuffer ba;
        ba.data = a.data();
        ba.bytes = 8;
        ba.loops = c.loops;
        ASSERT_TRUE(q.Write(&ba));
        // Pulls one play more than expected, to show that silence follows the last repeat. With 3
        // loops that is 32 bytes, of which 24 are data.
        auto out = Pull(q, 8 * (c.plays + 1), 4);
        for (uint32_t i = 0; i < c.plays; ++i) {
            EXPECT_TRUE(std::equal(a.begin(), a.end(), out.begin() + 8 * i)) << "loops " << c.loops << " play " << i;
        }
        EXPECT_EQ(std::vector<uint8_t>(out.end() - 8, out.end()), std::vector<uint8_t>(8, 0)) << "loops " << c.loops;
        EXPECT_EQ(q.Position(), 8u * c.plays);
        // Once per buffer, not once per repeat; a loop count of 0 plays once, just as 1 does.
        EXPECT_EQ(log.done.size(), 1u);
    }
}

TEST(WaveQueue, DoneCallbackMayRequeueSoARingKeepsPlaying) {
    WaveQueue q;
    DoneLog log;
    log.requeue = &q;
    q.SetFormat(kStereo16);
    q.SetDoneProc(LogDone, &log);
    auto ring = Ramp(40, 0);
    WaveBuffer b;
    b.data = ring.data();
    b.bytes = 40;
    ASSERT_TRUE(q.Write(&b));
    // The second block runs from 24 to 48 and passes the end at 40. The callback must queue the
    // ring again in the middle of that Consume call, or the last 8 bytes would be silence.
    auto out = Pull(q, 400, 24);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], ring[i % 40]) << i;
    EXPECT_EQ(q.Position(), 400u);
    EXPECT_EQ(log.done.size(), 10u);
    // 400 bytes finish the 40-byte ring ten times, and the tenth callback has already queued it
    // again.
    EXPECT_TRUE(b.IsQueued());
}

TEST(WaveQueue, WriteRefusesWhatCannotPlay) {
    WaveQueue q;
    q.SetFormat(kStereo16);
    auto a = Ramp(8, 0);
    // Each of the first three has a single fault: no data pointer, no length, or 6 bytes, which is
    // one and a half frames.
    WaveBuffer noData, empty, partial, ok;
    noData.bytes = 8;
    empty.data = a.data();
    partial.data = a.data();
    partial.bytes = 6;  // a frame is 4 bytes
    ok.data = a.data();
    ok.bytes = 8;
    EXPECT_FALSE(q.Write(nullptr));
    EXPECT_FALSE(q.Write(&noData));
    EXPECT_FALSE(q.Write(&empty));
    EXPECT_FALSE(q.Write(&partial));
    q.LockData();  // queueing while changing data is allowed
    EXPECT_TRUE(q.Write(&ok));
    q.UnlockData();
    EXPECT_FALSE(q.Write(&ok));  // already queued
    EXPECT_EQ(q.QueuedCount(), 1u);
}

TEST(WaveQueue, ResetDropsTheQueueWithoutCallbacks) {
    WaveQueue q;
    DoneLog log;
    q.SetFormat(kStereo16);
    q.SetDoneProc(LogDone, &log);
    auto a = Ramp(16, 1);
    WaveBuffer ba, bb;
    ba.data = bb.data = a.data();
    ba.bytes = bb.bytes = 16;
    q.Write(&ba);
    q.Write(&bb);
    // Leaves ba half played, so Reset has to drop both a started buffer and an untouched one.
    Pull(q, 8, 8);
    EXPECT_EQ(q.Position(), 8u);
    q.Reset();
    EXPECT_EQ(q.Position(), 0u);
    EXPECT_EQ(q.QueuedCount(), 0u);
    EXPECT_TRUE(ba.IsDone() && bb.IsDone());
    // Reset marks the buffers done without reporting them, so a callback that queues again cannot
    // refill the queue.
    EXPECT_TRUE(log.done.empty());
    // Played again from its start after a Reset.
    ASSERT_TRUE(q.Write(&ba));
    // The 8 bytes consumed earlier are forgotten: the buffer plays from its first byte again.
    EXPECT_EQ(Pull(q, 16, 16), a);
}

// The index counts samples, not bytes; the low byte comes first.
int16_t Sample16(const std::vector<uint8_t>& v, size_t i) { return int16_t(uint16_t(v[2 * i] | (v[2 * i + 1] << 8))); }

TEST(WaveQueue, VolumeScalesEachChannelTowardZero) {
    struct Case {
        uint32_t volume;
        int16_t left, right;
        int16_t wantLeft, wantRight;
    } cases[] = {
        {0xFFFFFFFFu, 1000, -1000, 1000, -1000},
        {0xFFFF8000u, 1000, 1000, 500, 1000},     // 1000 x 32768 / 65535 = 500.0076
        {0x8000FFFFu, -1000, -1000, -1000, -500},
        {0x00000000u, 32767, -32768, 0, 0},
        {0x40004000u, -32768, 32767, -8192, 8191},
    };
    // The low half of the volume is for the left channel and the high half for the right.
    // Fractions are dropped toward zero for either sign: 32767 x 16384 / 65535 = 8191.87 becomes
    // 8191, and -8192.125 becomes -8192.
    for (const auto& c : cases) {
        WaveQueue q;
        q.SetFormat(kStereo16);
        q.SetVolume(c.volume);
        EXPECT_EQ(q.GetVolume(), c.volume);
        std::vector<uint8_t> frame = {uint8_t(c.left), uint8_t(uint16_t(c.left) >> 8), uint8_t(c.right),
                                      uint8_t(uint16_t(c.right) >> 8)};
        frame.insert(frame.end(), frame.begin(), frame.end());  // two frames
        WaveBuffer b;
        b.data = frame.data();
        b.bytes = 8;
        q.Write(&b);
        auto out = Pull(q, 8, 4);  // one frame per block: the channel follows the buffer offset
        for (size_t f = 0; f < 2; ++f) {
            EXPECT_EQ(Sample16(out, 2 * f), c.wantLeft) << std::hex << c.volume;
            EXPECT_EQ(Sample16(out, 2 * f + 1), c.wantRight) << std::hex << c.volume;
        }
    }
}

TEST(WaveQueue, EightBitMonoUsesTheLeftVolumeAroundTheMidpoint) {
    WaveQueue q;
    q.SetFormat(kMono8);
    q.SetVolume(0xFFFF8000u);  // left half, right full: mono follows left
    std::vector<uint8_t> data = {200, 0, 128, 255};
    WaveBuffer b;
    b.data = data.data();
    b.bytes = 4;
    q.Write(&b);
    // The second block of 3 holds one data byte and then two of silence, which must be the
    // midpoint 0x80 and is not scaled.
    auto out = Pull(q, 6, 3);
    // (200-128) x 32768 / 65535 = 36; (0-128) -> -64; 127 x 0.5 -> 63.
    EXPECT_EQ(out, (std::vector<uint8_t>{164, 64, 128, 191, 0x80, 0x80}));
}

}  // namespace
