// The engine's MIDI devices on real ports of the MIDI system (JACK MIDI on a
// server of the test's own, or the ALSA sequencer), against virtual ports of
// the test; skipped without one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/drivers/MidiDevices.h"
#include "engine/drivers/OutputDriver.h"
#include "engine/mixer/SndEngine.h"
#include "platform/midi/Midi.h"
#include "support/JackTestServer.h"
#include "support/TestSupport.h"

using namespace std::chrono_literals;

namespace {

int FindPort(bool input, const std::string& name) {
    uint32_t n = input ? GetMidiInDeviceCount() : GetMidiOutDeviceCount();
    for (uint32_t i = 0; i < n; ++i) {
        std::string p = input ? plat::MidiIn::PortName(int(i)) : plat::MidiOut::PortName(int(i));
        if (p.find(name) != std::string::npos) return int(i);
    }
    return -1;
}

// Port numbers shift while other programs add ports: open a fresh device by
// number until the port it opened is the one named.
template <class Device>
std::unique_ptr<Device> OpenNamed(bool input, const std::string& name, Device* (*create)()) {
    std::unique_ptr<Device> opened;
    // A new port shows up in the lists a little later on a loaded machine.
    rivtest::WaitUntil([&] {
        int index = FindPort(input, name);
        if (index < 0) return false;
        std::unique_ptr<Device> d(create());
        if (d->Open(index) == 0 && std::string(d->GetName()).find(name) != std::string::npos) opened = std::move(d);
        return opened != nullptr;
    });
    return opened;
}

// Controller 1 on channel 16 is the connection probe and is counted apart.
constexpr uint32_t kProbe = 0xBF | 1 << 8;

struct Received {
    std::mutex lock;
    std::vector<uint32_t> messages;
    std::atomic<int> probes{0};
    static void On(uint32_t m, void* self) {
        auto* r = static_cast<Received*>(self);
        if (m == kProbe) {
            r->probes++;
            return;
        }
        std::lock_guard<std::mutex> lk(r->lock);
        r->messages.push_back(m);
    }
    size_t Count() {
        std::lock_guard<std::mutex> lk(lock);
        return messages.size();
    }
};

// A sound device that plays nothing, for an engine that is only to open its MIDI devices.
class SilentTimer : public AudioTimer {
public:
    bool Init(TimerClient*, uint32_t) override { return true; }
    void Start(uint32_t) override {}
    void Stop() override {}
    bool IsRunning() override { return false; }
};
class SilentDriver : public OutputDriver {
public:
    AudioTimer* GetTimer() override { return &m_timer; }

private:
    SilentTimer m_timer;
};

}  // namespace

// The engine opens its MIDI outputs before it numbers the inputs: with no other
// MIDI program on the system, our own output must still not become an input.
TEST(MidiDevicePorts, EngineInputsNeverListItsOwnOutputs) {
    const auto server = rivtest::OwnJackServer();
    if (server) {
        ASSERT_TRUE(server->Running());
    }
    std::string name = "rivengsink" + std::to_string(getpid());
    Received got;
    plat::MidiIn sink;
    if (!rivtest::OpenPatiently(server.get(), [&] { return sink.OpenVirtual(name.c_str(), &Received::On, &got); })) {
        ASSERT_FALSE(server) << "no virtual port on the test's JACK server";
        GTEST_SKIP() << "no MIDI system";
    }
    SndEngine engine;
    ASSERT_EQ(engine.Init(DriverKind{}, 0, nullptr, nullptr, 44100, new SilentDriver()), 0);
    int outputsToTheSink = 0;
    for (int i = 0; i < 16; ++i) {
        MidiOutDevice* port = engine.GetMidiOutPort(i);
        if (port && port->GetName() && std::string(port->GetName()).find(name) != std::string::npos) ++outputsToTheSink;
    }
    EXPECT_EQ(outputsToTheSink, 1) << "the engine opened an output to the test's port";
    for (int i = 0; i < 256; ++i) {
        MidiInDevice* in = engine.GetMidiInDevice(i);
        if (!in || !in->GetName()) continue;
        EXPECT_EQ(std::string(in->GetName()).find("Rivuved Out"), std::string::npos) << "input " << i << ": " << in->GetName();
    }
    engine.Shutdown();
}

TEST(MidiDevicePorts, QueuedNotesReachThePortWhenDue) {
    const auto server = rivtest::OwnJackServer();
    if (server) {
        ASSERT_TRUE(server->Running());
    }
    std::string name = "rivengdst" + std::to_string(getpid());
    Received got;
    plat::MidiIn sink;
    if (!rivtest::OpenPatiently(server.get(), [&] { return sink.OpenVirtual(name.c_str(), &Received::On, &got); })) {
        ASSERT_FALSE(server) << "no virtual port on the test's JACK server";
        GTEST_SKIP() << "no MIDI system";
    }
    std::unique_ptr<MidiOutDevice> out = OpenNamed(false, name, CreateMidiOutDevice);
    ASSERT_TRUE(out);
    // Until the MIDI system has made the connection, nothing gets through.
    ASSERT_TRUE(rivtest::WaitUntil([&] {
        out->Controller(15, 1, 0, 0);
        out->Flush(MidiSystemMs());
        return got.probes.load() > 0;
    }));
    out->SetDelay(50);
    uint32_t t = MidiSystemMs();
    out->NoteOn(60, 3, 100, t);
    out->NoteOff(60, 3, t);
    out->Flush(t + 49);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(got.Count(), 0u);
    out->Flush(t + 50);
    rivtest::WaitUntil([&] { return got.Count() >= 2; });
    std::lock_guard<std::mutex> lk(got.lock);
    EXPECT_EQ(got.messages, (std::vector<uint32_t>{0x93 | 60 << 8 | 100 << 16, 0x83 | 60 << 8}));
    EXPECT_NE(out->GetLastSendTime(), 0u);
}

TEST(MidiDevicePorts, InputDeviceCollectsWhatAPortSends) {
    const auto server = rivtest::OwnJackServer();
    if (server) {
        ASSERT_TRUE(server->Running());
    }
    std::string name = "rivengsrc" + std::to_string(getpid());
    plat::MidiOut source;
    if (!rivtest::OpenPatiently(server.get(), [&] { return source.OpenVirtual(name.c_str()); })) {
        ASSERT_FALSE(server) << "no virtual port on the test's JACK server";
        GTEST_SKIP() << "no MIDI system";
    }
    std::unique_ptr<MidiInDevice> in = OpenNamed(true, name, CreateMidiInDevice);
    ASSERT_TRUE(in);
    uint32_t m = 0;
    ASSERT_TRUE(rivtest::WaitUntil([&] {
        source.Send(0xFE);
        bool connected = false;
        while (in->PopEvent(&m)) connected = true;
        return connected;
    }));
    uint32_t before = MidiSystemMs();
    const uint32_t sent[] = {0x90 | 64 << 8 | 80 << 16, 0x80 | 64 << 8, 0xB0 | 1 << 8 | 2 << 16};
    for (uint32_t m : sent) ASSERT_TRUE(source.Send(m));
    std::vector<uint32_t> got;
    rivtest::WaitUntil([&] {
        while (in->PopEvent(&m))
            if (m != 0xFE) got.push_back(m);  // late probes
        return got.size() >= 3;
    });
    EXPECT_EQ(got, std::vector<uint32_t>(std::begin(sent), std::end(sent)));
    EXPECT_GE(int32_t(in->GetLastEventTime() - before), 0);
}
