// MIDI ports: message lengths and packing, and a loopback between two of our
// own ports through the MIDI system (JACK MIDI on a server of the test's own,
// or the ALSA sequencer) when one is there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi/Midi.h"
#include "support/JackTestServer.h"
#include "support/TestSupport.h"

using namespace plat;

TEST(MidiMessages, LengthByStatus) {
    const std::pair<int, int> table[] = {
        {0x00, 0}, {0x7F, 0}, {0x80, 3}, {0x8F, 3}, {0x90, 3}, {0xA5, 3}, {0xB0, 3}, {0xC0, 2},
        {0xCF, 2}, {0xD3, 2}, {0xE0, 3}, {0xEF, 3}, {0xF0, 0}, {0xF1, 2}, {0xF2, 3}, {0xF3, 2},
        {0xF4, 1}, {0xF5, 1}, {0xF6, 1}, {0xF7, 0}, {0xF8, 1}, {0xFA, 1}, {0xFE, 1}, {0xFF, 1},
    };
    for (auto [status, len] : table) EXPECT_EQ(MidiShortMessageLength(uint8_t(status)), len) << std::hex << status;
}

TEST(MidiMessages, PackingOfReceivedMessages) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t packed;
    };
    const Case cases[] = {
        {"note on", {0x90, 60, 100}, 0x90 | 60 << 8 | 100 << 16},
        {"note on channel 16", {0x9F, 127, 127}, 0x9F | 127 << 8 | 127 << 16},
        {"note off", {0x80, 60, 0}, 0x80 | 60 << 8},
        {"controller", {0xB3, 7, 99}, 0xB3 | 7 << 8 | 99 << 16},
        {"program change", {0xC2, 5}, 0xC2 | 5 << 8},
        {"channel pressure", {0xD0, 64}, 0xD0 | 64 << 8},
        {"pitch bend", {0xE1, 0x00, 0x40}, 0xE1 | 0x40 << 16},
        {"song position", {0xF2, 1, 2}, 0xF2 | 1 << 8 | 2 << 16},
        {"clock", {0xF8}, 0xF8},
        {"active sensing", {0xFE}, 0xFE},
        {"sysex", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 0},
        {"sysex end", {0xF7}, 0},
        {"empty", {}, 0},
        {"no status byte", {60, 100}, 0},
        {"note on cut short", {0x90, 60}, 0},
        {"program change too long", {0xC0, 1, 2}, 0},
        {"data byte with the status bit", {0x90, 0x80, 1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackMidiMessage(c.bytes.data(), c.bytes.size()), c.packed) << c.name;
    EXPECT_EQ(PackMidiMessage(nullptr, 3), 0u);
}

TEST(MidiPorts, ClosedPortsAndBadIndicesFail) {
    MidiOut out;
    EXPECT_FALSE(out.IsOpen());
    EXPECT_FALSE(out.Send(0x90 | 60 << 8 | 100 << 16));
    EXPECT_FALSE(out.Open(-1));
    EXPECT_FALSE(out.Open(1 << 20));
    EXPECT_EQ(MidiOut::PortName(-1), "");
    MidiIn in;
    EXPECT_FALSE(in.Open(-1, [](uint32_t, void*) {}, nullptr));
    EXPECT_FALSE(in.Open(1 << 20, [](uint32_t, void*) {}, nullptr));
    EXPECT_FALSE(in.Open(0, nullptr, nullptr));
    EXPECT_EQ(MidiIn::PortName(1 << 20), "");
}

namespace {

// Active sensing (0xFE) is the connection probe and is counted apart.
struct Received {
    std::mutex lock;
    std::vector<uint32_t> messages;
    std::atomic<int> probes{0};
    static void On(uint32_t m, void* self) {
        auto* r = static_cast<Received*>(self);
        if (m == 0xFE) {
            r->probes++;
            return;
        }
        std::lock_guard<std::mutex> lk(r->lock);
        r->messages.push_back(m);
    }
    std::vector<uint32_t> WaitFor(size_t n) {
        rivtest::WaitUntil([&] {
            std::lock_guard<std::mutex> lk(lock);
            return messages.size() >= n;
        });
        std::lock_guard<std::mutex> lk(lock);
        return messages;
    }
};

int FindPort(bool input, const std::string& name) {
    int n = input ? MidiIn::PortCount() : MidiOut::PortCount();
    for (int i = 0; i < n; ++i) {
        std::string p = input ? MidiIn::PortName(i) : MidiOut::PortName(i);
        if (p.find(name) != std::string::npos) return i;
    }
    return -1;
}

// Port numbers shift while other programs add ports: open by number until the
// port opened is the one named.
template <class Port, class OpenFn>
bool OpenNamed(bool input, const std::string& name, Port& port, OpenFn open) {
    // A new port shows up in the lists a little later on a loaded machine.
    return rivtest::WaitUntil([&] {
        int index = FindPort(input, name);
        if (index < 0) return false;
        if (open(index) && port.Name().find(name) != std::string::npos) return true;
        port.Close();
        return false;
    });
}

// A new connection carries nothing until the MIDI system has made it: send
// active sensing until one arrives, then start from an empty record.
bool Settle(MidiOut& out, Received& got) {
    return rivtest::WaitUntil([&] {
        out.Send(0xFE);
        return got.probes.load() > 0;
    });
}

const std::vector<uint32_t> kSent = {
    0x90 | 60 << 8 | 100 << 16,  // note on
    0xC1 | 9 << 8,               // program change: two bytes
    0xF8,                        // clock: one byte
    0xE0 | 0x7F << 16,           // pitch bend
    0x80 | 60 << 8,              // note off
};

}  // namespace

TEST(MidiPorts, OurOutputReachesAnInputThatOpensIt) {
    const auto server = rivtest::OwnJackServer();
    if (server) {
        ASSERT_TRUE(server->Running());
    }
    std::string name = "rivsrc" + std::to_string(getpid());
    MidiOut source;
    if (!rivtest::OpenPatiently(server.get(), [&] { return source.OpenVirtual(name.c_str()); })) {
        ASSERT_FALSE(server) << "no virtual port on the test's JACK server";
        GTEST_SKIP() << "no MIDI system (ALSA sequencer or JACK)";
    }
    Received got;
    MidiIn in;
    // A loaded machine may drop a fresh JACK client; connect again then.
    bool connected = false;
    for (int attempt = 0; attempt < 3 && !connected; ++attempt) {
        ASSERT_TRUE(OpenNamed(true, name, in, [&](int index) { return in.Open(index, &Received::On, &got); }));
        connected = Settle(source, got);
    }
    ASSERT_TRUE(connected);
    for (uint32_t m : kSent) EXPECT_TRUE(source.Send(m));
    EXPECT_FALSE(source.Send(0xF0));  // sysex is no short message
    EXPECT_FALSE(source.Send(0x3C));  // nor is a data byte
    EXPECT_EQ(got.WaitFor(kSent.size()), kSent);
    in.Close();
    EXPECT_FALSE(in.IsOpen());
}

TEST(MidiPorts, AnOutputOpensOurVirtualInput) {
    const auto server = rivtest::OwnJackServer();
    if (server) {
        ASSERT_TRUE(server->Running());
    }
    std::string name = "rivdst" + std::to_string(getpid());
    Received got;
    MidiIn sink;
    if (!rivtest::OpenPatiently(server.get(), [&] { return sink.OpenVirtual(name.c_str(), &Received::On, &got); })) {
        ASSERT_FALSE(server) << "no virtual port on the test's JACK server";
        GTEST_SKIP() << "no MIDI system (ALSA sequencer or JACK)";
    }
    MidiOut out;
    bool connected = false;
    for (int attempt = 0; attempt < 3 && !connected; ++attempt) {
        ASSERT_TRUE(OpenNamed(false, name, out, [&](int index) { return out.Open(index); }));
        connected = Settle(out, got);
    }
    ASSERT_TRUE(connected);
    for (uint32_t m : kSent) EXPECT_TRUE(out.Send(m));
    // Data bytes above 127 go out as 127 rather than as a stray status byte.
    EXPECT_TRUE(out.Send(0x90 | 61 << 8 | 200 << 16));
    std::vector<uint32_t> want = kSent;
    want.push_back(0x90 | 61 << 8 | 127 << 16);
    EXPECT_EQ(got.WaitFor(want.size()), want);
}

// With only our own clients on the system (the JACK dummy server of the tests),
// the input list is empty even while an output of ours is open; a virtual
// source of ours stays listed.
TEST(MidiPorts, InputListNeverShowsOurOwnOutputs) {
    const auto server = rivtest::OwnJackServer();
    if (server) {
        ASSERT_TRUE(server->Running());
    }
    std::string sinkName = "rivsink" + std::to_string(getpid());
    Received got;
    MidiIn sink;
    if (!rivtest::OpenPatiently(server.get(), [&] { return sink.OpenVirtual(sinkName.c_str(), &Received::On, &got); })) {
        ASSERT_FALSE(server) << "no virtual port on the test's JACK server";
        GTEST_SKIP() << "no MIDI system (ALSA sequencer or JACK)";
    }
    MidiOut out;
    ASSERT_TRUE(OpenNamed(false, sinkName, out, [&](int index) { return out.Open(index); }));
    ASSERT_TRUE(Settle(out, got)) << "the output is connected";
    std::string virtualName = "rivvsrc" + std::to_string(getpid());
    MidiOut source;
    // A port that never opens still fails.
    ASSERT_TRUE(rivtest::OpenPatiently(server.get(), [&] { return source.OpenVirtual(virtualName.c_str()); }));
    const bool sawVirtual = rivtest::WaitUntil([&] {
        bool saw = false;
        for (int i = 0; i < MidiIn::PortCount(); ++i) {
            const std::string name = MidiIn::PortName(i);
            EXPECT_EQ(name.find("Rivuved Out"), std::string::npos) << "input " << i << " is our output: " << name;
            if (name.find(virtualName) != std::string::npos) saw = true;
        }
        return saw;
    });
    EXPECT_TRUE(sawVirtual);
}
