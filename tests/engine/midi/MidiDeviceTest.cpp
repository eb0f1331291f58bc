// The engine's MIDI devices: the input ring, the time-stamped output queue with
// its delay, order and overwrite rules, the clock's wrap, and both devices used
// from two threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/drivers/MidiDevices.h"

namespace {

// Exercises the MIDI input and output devices with no platform port behind them. Two subclasses
// replace the hooks that open and send, so a test pushes input itself and reads output back from a
// recorded list. The devices get TestClock, which returns g_now, while Flush takes its own time
// argument: the argument decides what is due, and the clock supplies the recorded event and send
// times. g_now is shared and not reset between tests, so a test that checks such a time sets it
// first.
std::atomic<uint32_t> g_now{0};
uint32_t TestClock() { return g_now.load(); }

// An input whose port opens without a platform device; messages come through Push.
class TestMidiIn : public MmeMidiInDevice {
public:
    TestMidiIn() : MmeMidiInDevice(TestClock) {}
    // Set this before Open; the hook then fails and leaves the name untouched.
    bool openFails = false;

protected:
    bool OpenPort(int32_t device, std::string& name) override {
        if (openFails) return false;
        name = "test in " + std::to_string(device);
        return true;
    }
};

// An output that records what it sends.
class TestMidiOut : public DrvMIDIOUT {
public:
    TestMidiOut() : DrvMIDIOUT(TestClock) {}
    bool openFails = false;
    // Returns a copy made under the lock, so a caller can examine it while another thread is
    // sending.
    std::vector<uint32_t> Sent() {
        std::lock_guard<std::mutex> lk(m_lock);
        return m_sent;
    }

protected:
    bool OpenPort(int32_t device, std::string& name) override {
        if (openFails) return false;
        name = "test out " + std::to_string(device);
        return true;
    }
    // Reached through Flush for each due message, so the order of m_sent is the order of sending.
    void SendPort(uint32_t message) override {
        std::lock_guard<std::mutex> lk(m_lock);
        m_sent.push_back(message);
    }

private:
    std::mutex m_lock;
    std::vector<uint32_t> m_sent;
};

}  // namespace

// ---- input

TEST(MidiIn, ThreePushesThenFourPops) {
    TestMidiIn in;
    g_now = 1234;
    // Status goes in the low byte and the data bytes above it: 0x90, 60 and 100 give 0x643C90.
    in.Push(0x90 | 60 << 8 | 100 << 16);
    in.Push(0x80 | 60 << 8);
    g_now = 1240;
    in.Push(0xB0 | 7 << 8 | 90 << 16);
    // The time belongs to the latest push, not to the oldest unread message.
    EXPECT_EQ(in.GetLastEventTime(), 1240u);
    uint32_t m = 0;
    ASSERT_TRUE(in.PopEvent(&m));
    EXPECT_EQ(m, uint32_t(0x90 | 60 << 8 | 100 << 16));
    ASSERT_TRUE(in.PopEvent(&m));
    EXPECT_EQ(m, uint32_t(0x80 | 60 << 8));
    ASSERT_TRUE(in.PopEvent(&m));
    EXPECT_EQ(m, uint32_t(0xB0 | 7 << 8 | 90 << 16));
    // A marker value, to show that a failed pop leaves the caller's variable alone.
    m = 77;
    EXPECT_FALSE(in.PopEvent(&m));
    EXPECT_EQ(m, 77u);
    EXPECT_FALSE(in.PopEvent(nullptr));
}

TEST(MidiIn, RingKeepsOrderAcrossManyWrapsAndKeepsUnreadWhenFull) {
    TestMidiIn in;
    uint32_t next = 1, m = 0;
    // 300 rounds of 7 make 2,100 messages, a little over eight times the 256 entries, while no
    // more than 7 wait at once.
    for (int round = 0; round < 300; ++round) {  // indices pass the ring's end many times
        for (int k = 0; k < 7; ++k) in.Push(next + uint32_t(k));
        for (int k = 0; k < 7; ++k) {
            ASSERT_TRUE(in.PopEvent(&m));
            ASSERT_EQ(m, next++);
        }
    }
    EXPECT_FALSE(in.PopEvent(&m));
    // 300 messages without a read: the 256 oldest wait, the rest are dropped.
    for (uint32_t k = 0; k < 300; ++k) in.Push(1000 + k);
    // Values 1000 to 1255 come back and the last 44 are lost. The input ring refuses new messages
    // when full, whereas the output queue gives up its oldest.
    for (uint32_t k = 0; k < MmeMidiInDevice::kRingSize; ++k) {
        ASSERT_TRUE(in.PopEvent(&m));
        ASSERT_EQ(m, 1000 + k);
    }
    EXPECT_FALSE(in.PopEvent(&m));
}

TEST(MidiIn, OpenNamesTheDeviceAndRefusesASecondOpen) {
    TestMidiIn in;
    EXPECT_STREQ(in.GetName(), "");
    EXPECT_EQ(in.Open(3), 0);
    EXPECT_TRUE(in.IsOpen());
    EXPECT_STREQ(in.GetName(), "test in 3");
    // Open returns 0 on success and 1 on failure, and an open device refuses even the same number.
    EXPECT_EQ(in.Open(3), 1);
    TestMidiIn broken;
    broken.openFails = true;
    EXPECT_EQ(broken.Open(0), 1);
    EXPECT_FALSE(broken.IsOpen());
    // An unopened device still works as a ring.
    broken.Push(0xFE);
    uint32_t m = 0;
    EXPECT_TRUE(broken.PopEvent(&m));
    EXPECT_EQ(m, 0xFEu);
}

TEST(MidiIn, CallbackThreadAndMainThreadShareTheRing) {
    TestMidiIn in;
    constexpr uint32_t kCount = 200000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (uint32_t k = 1; k <= kCount; ++k) {
            in.Push(k);
            if (k % 128 == 0) std::this_thread::yield();
        }
        done = true;
    });
    uint32_t last = 0, popped = 0, m = 0;
    bool ordered = true;
    for (;;) {
        // Read the flag before draining. If it is already set, every push has happened and the
        // drain below empties the ring; read afterwards, it could hide messages pushed between the
        // last pop and the check.
        bool finished = done.load();
        while (in.PopEvent(&m)) {
            ordered = ordered && m > last;  // drops allowed when full, never reordering
            last = m;
            popped++;
        }
        if (finished) break;
    }
    producer.join();
    EXPECT_TRUE(ordered);
    // The exact count depends on scheduling, because a full ring drops messages, so only bounds
    // are checked.
    EXPECT_GT(popped, 0u);
    EXPECT_LE(last, kCount);
}

// ---- output

TEST(MidiOut, MessagesArePackedByKind) {
    struct Case {
        const char* name;
        void (*queue)(MidiOutDevice&);
        uint32_t message;
    };
    // Stamp 0 with no delay is due at Flush(0). Channel 17 keeps its low four bits, giving status
    // 0x91; plain addition would give 0xA1, another kind of message.
    const Case cases[] = {
        {"note on", [](MidiOutDevice& d) { d.NoteOn(60, 2, 100, 0); }, 0x92 | 60 << 8 | 100 << 16},
        {"note off", [](MidiOutDevice& d) { d.NoteOff(61, 15, 0); }, 0x8F | 61 << 8},
        {"program change", [](MidiOutDevice& d) { d.ProgramChange(0, 42, 0); }, 0xC0 | 42 << 8},
        {"controller", [](MidiOutDevice& d) { d.Controller(9, 7, 127, 0); }, 0xB9 | 7 << 8 | 127 << 16},
        {"bank select", [](MidiOutDevice& d) { d.Controller(1, 32, 3, 0); }, 0xB1 | 32 << 8 | 3 << 16},
        // A channel beyond 15 keeps the message's kind.
        {"note on channel 17", [](MidiOutDevice& d) { d.NoteOn(60, 17, 1, 0); }, 0x91 | 60 << 8 | 1 << 16},
    };
    for (const Case& c : cases) {
        TestMidiOut out;
        c.queue(out);
        out.Flush(0);
        EXPECT_EQ(out.Sent(), std::vector<uint32_t>{c.message}) << c.name;
    }
}

TEST(MidiOut, DelayedNoteIsSentWhenItsTimeHasCome) {
    // The last two stamps wrap once the delay is added: 0xFFFFFFFC + 7 is 3, so a flush at 2 must
    // hold the note and one at 3 must send it.
    const uint32_t stamps[] = {1000, 5, 0x7FFFFFF0, 0xFFFFFFF0, 0xFFFFFFFC, 0xFFFFFFFF};
    for (uint32_t t : stamps) {
        SCOPED_TRACE(t);
        TestMidiOut out;
        out.SetDelay(7);
        EXPECT_EQ(out.GetDelay(), 7u);
        out.NoteOn(60, 0, 100, t);
        g_now = 4242;
        out.Flush(t + 6);
        EXPECT_TRUE(out.Sent().empty());
        EXPECT_EQ(out.GetLastSendTime(), 0u);
        out.Flush(t + 7);
        EXPECT_EQ(out.Sent().size(), 1u);
        // The send time comes from the device's clock, not from the time given to Flush.
        EXPECT_EQ(out.GetLastSendTime(), 4242u);
        out.Flush(t + 8);  // sent once only
        EXPECT_EQ(out.Sent().size(), 1u);
        EXPECT_EQ(out.QueuedCount(), 0u);
    }
}

TEST(MidiOut, ClockNearZeroAndTheWrapSendNothingEarly) {
    struct Case {
        const char* name;
        uint32_t delay;
        uint32_t stamp;  // of the one queued note
        uint32_t now;
        bool sent;
    };
    // Due times compare by wrapped distance, not by size. From stamp 0xFFFFFFF0 to clock 2 is 18
    // ticks forward, so the note is due; the reverse is 18 ticks early. With delay 20 the same
    // stamp falls due at 4.
    const Case cases[] = {
        {"clock below the delay", 7, 0, 3, false},
        {"clock below the delay, later stamp", 7, 2, 8, false},
        {"clock reaches stamp plus delay", 7, 2, 9, true},
        {"stamp after the wrap, clock before it", 0, 2, 0xFFFFFFF0, false},
        {"stamp before the wrap, clock after it", 0, 0xFFFFFFF0, 2, true},
        {"delay carries the due time over the wrap", 20, 0xFFFFFFF0, 3, false},
        {"delay carries the due time over the wrap, due", 20, 0xFFFFFFF0, 4, true},
        {"stamp equal to the free marker", 0, 0xFFFFFFFF, 0xFFFFFFFF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMidiOut out;
        out.SetDelay(c.delay);
        out.NoteOn(64, 0, 90, c.stamp);
        out.Flush(c.now);
        EXPECT_EQ(out.Sent().size(), c.sent ? 1u : 0u);
    }
    // Free entries are never sent, whatever the clock says.
    for (uint32_t now : {0u, 6u, 7u, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        TestMidiOut empty;
        empty.SetDelay(7);
        // With delay 7, an entry stamped 0xFFFFFFFF would fall due at 6, so clocks 6 and 7 would
        // expose a free entry taken for a message.
        empty.Flush(now);
        EXPECT_TRUE(empty.Sent().empty()) << now;
    }
}

TEST(MidiOut, DueMessagesGoOutInPostingOrderAcrossTheQueueEnd) {
    TestMidiOut out;
    // Move the write index to the last entry.
    for (uint32_t k = 0; k + 1 < DrvMIDIOUT::kQueueSize; ++k) out.Controller(0, 1, 0, 0);
    // Empties the queue but leaves the write index where it is, on the last entry.
    out.Flush(0);
    ASSERT_EQ(out.Sent().size(), DrvMIDIOUT::kQueueSize - 1);
    out.NoteOn(60, 0, 100, 10);  // stored in the last entry
    out.NoteOff(60, 0, 11);      // stored in the first
    // Both notes are due by now, so a scan starting at the first entry would send the release
    // first.
    out.Flush(20);
    std::vector<uint32_t> sent = out.Sent();
    ASSERT_EQ(sent.size(), DrvMIDIOUT::kQueueSize + 1);
    // The note's release must not overtake its start.
    EXPECT_EQ(sent[sent.size() - 2], uint32_t(0x90 | 60 << 8 | 100 << 16));
    EXPECT_EQ(sent.back(), uint32_t(0x80 | 60 << 8));
}

TEST(MidiOut, AFullQueueOverwritesTheOldest) {
    // Each k becomes a distinct message: channel from the low four bits, controller from the next
    // seven, value from the rest. Message 0 is 0xB0 and message 2048 is 0x100B0, so the
    // overwritten one can be told from its replacement.
    TestMidiOut out;
    for (uint32_t k = 0; k <= DrvMIDIOUT::kQueueSize; ++k)  // 2,049 messages
        out.Controller(uint8_t(k % 16), uint8_t((k / 16) % 128), uint8_t(k / 2048), 0);
    EXPECT_EQ(out.QueuedCount(), DrvMIDIOUT::kQueueSize);
    out.Flush(0);
    std::vector<uint32_t> sent = out.Sent();
    ASSERT_EQ(sent.size(), DrvMIDIOUT::kQueueSize);
    auto message = [](uint32_t k) { return 0xB0u + k % 16 + (k / 16) % 128 * 256 + (k / 2048) * 65536; };
    for (uint32_t m : sent) EXPECT_NE(m, message(0));  // the first was overwritten
    EXPECT_EQ(sent.front(), message(1));
    EXPECT_EQ(sent.back(), message(DrvMIDIOUT::kQueueSize));
}

TEST(MidiOut, OpenTwiceFailsAndAnUnopenedPortStaysSilent) {
    TestMidiOut out;
    EXPECT_STREQ(out.GetName(), "");
    EXPECT_EQ(out.Open(1), 0);
    EXPECT_STREQ(out.GetName(), "test out 1");
    EXPECT_EQ(out.Open(1), 1);
    EXPECT_TRUE(out.IsOpen());

    // The platform port of a device that never opened: queueing works, sending goes nowhere.
    DrvMIDIOUT plain(TestClock);
    plain.NoteOn(60, 0, 100, 0);
    EXPECT_EQ(plain.QueuedCount(), 1u);
    plain.Flush(100);
    // Flush frees a due entry even though no port took the message.
    EXPECT_EQ(plain.QueuedCount(), 0u);
    TestMidiOut broken;
    broken.openFails = true;
    EXPECT_EQ(broken.Open(0), 1);
    EXPECT_FALSE(broken.IsOpen());
}

TEST(MidiOut, RenderThreadAndMainThreadQueueWhileFlushing) {
    TestMidiOut out;
    // 1,200 messages fit in 2,048 entries, so nothing is overwritten even if no flush runs in
    // between.
    constexpr int kEach = 600;  // both threads together stay below the queue size
    std::atomic<bool> go{false};
    std::atomic<int> finished{0};
    auto queue = [&](uint8_t channel) {
        while (!go.load()) std::this_thread::yield();
        for (int k = 0; k < kEach; ++k) {
            // The note and velocity together encode k: 300 becomes note 44, velocity 2. Stamp 5 is
            // already due at Flush(10). The first 128 have velocity 0 and must still go out as
            // note-on.
            out.NoteOn(uint8_t(k % 128), channel, uint8_t(k / 128), 5);
            if (k % 50 == 0) std::this_thread::yield();
        }
        finished++;
    };
    std::thread render(queue, uint8_t(0));
    std::thread main(queue, uint8_t(1));
    go = true;
    while (finished.load() < 2) {
        out.Flush(10);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    render.join();
    main.join();
    // Catches messages queued after the loop's last flush; both threads have ended, so none can
    // follow.
    out.Flush(10);
    std::vector<uint32_t> sent = out.Sent();
    ASSERT_EQ(sent.size(), size_t(2 * kEach));
    // Each thread's messages arrive complete and in the order it queued them.
    int next[2] = {0, 0};
    // The two threads may interleave in any way, so each channel has its own counter, and a lost,
    // repeated or reordered message breaks the match.
    for (uint32_t m : sent) {
        int ch = int(m & 0x0F);
        // Must stop the test here, since ch indexes a two-element array next.
        ASSERT_LT(ch, 2);
        int k = next[ch]++;
        EXPECT_EQ(m, uint32_t(0x90 + ch + (k % 128) * 256 + (k / 128) * 65536));
    }
    EXPECT_EQ(next[0], kEach);
    EXPECT_EQ(next[1], kEach);
}

TEST(MidiOut, FactoriesMakeUnopenedDevices) {
    // The factories hand over ownership, so the caller deletes the device.
    std::unique_ptr<MidiOutDevice> out(CreateMidiOutDevice());
    std::unique_ptr<MidiInDevice> in(CreateMidiInDevice());
    ASSERT_TRUE(out && in);
    EXPECT_STREQ(out->GetName(), "");
    EXPECT_EQ(out->GetDelay(), 0u);
    EXPECT_EQ(out->GetLastSendTime(), 0u);
    uint32_t m;
    EXPECT_FALSE(in->PopEvent(&m));
    // A negative device number makes Open fail on both real devices.
    EXPECT_EQ(in->Open(-1), 1);
    EXPECT_EQ(out->Open(-1), 1);
}
