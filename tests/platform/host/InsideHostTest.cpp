// Inside a host's process the platform layer opens no sound device and no
// JACK client of its own, whatever the environment asks for; outside one the
// same calls do reach JACK (which shows the watch sees them).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/asio/Asio.h"
#include "platform/audio/AudioOut.h"
#include "platform/dialog/MessageBox.h"
#include "platform/host/InsideHost.h"
#include "platform/jack/Jack.h"
#include "platform/midi/Midi.h"
#include "support/JackTestServer.h"

using namespace plat;

namespace {

class InsideHostScope {
public:
    explicit InsideHostScope(bool inside) { SetInsideHost(inside); }
    ~InsideHostScope() { SetInsideHost(false); }
};

class EnvScope {
public:
    EnvScope(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        setenv(name, value, 1);
    }
    ~EnvScope() {
        if (m_had) setenv(m_name.c_str(), m_old.c_str(), 1);
        else unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_old;
    bool m_had = false;
};

// The calls that would open a JACK client of ours, each with what it gives
// when it is refused.
struct JackCall {
    const char* name;
    bool (*call)();  // true: it got what it asked for
};

const JackCall kJackCalls[] = {
    {"server probe", [] { return JackServerAvailable(); }},
    {"MIDI out count", [] { return MidiOut::PortCount() > 0 || !MidiOut::PortName(0).empty(); }},
    {"MIDI in count", [] { return MidiIn::PortCount() >= 0 && !MidiIn::PortName(0).empty(); }},
    {"virtual MIDI out", [] {
         MidiOut out;
         return out.OpenVirtual("rivinside");
     }},
    {"virtual MIDI in", [] {
         MidiIn in;
         return in.OpenVirtual("rivinside", [](uint32_t, void*) {}, nullptr);
     }},
    {"JACK driver", [] {
         AsioDriverList::Reset();
         AsioHost host;
         AsioDriverInfo info;
         return host.LoadDriver("JACK") && host.Init(&info) == AsioResult::Ok;
     }},
};

TEST(InsideHost, NoJackClientOfOurOwn) {
    if (!std::getenv("RIV_JACK_RUNNING")) GTEST_SKIP() << "needs jackd (scripts/test starts it)";
    rivtest::PrivateJackServer server(1024, "rivinside");
    ASSERT_TRUE(server.Running());
    // JACK MIDI asked for by name: only the ALSA sequencer may be used inside.
    EnvScope api("RIV_MIDI_API", "jack");
    for (const bool inside : {true, false}) {
        InsideHostScope scope(inside);
        for (const JackCall& c : kJackCalls) {
            rivtest::JackClientWatch watch;
            ASSERT_TRUE(watch.Watching());
            const bool got = c.call();
            const std::vector<std::string> seen = watch.Seen();
            if (inside) {
                EXPECT_FALSE(got) << c.name;
                EXPECT_TRUE(seen.empty()) << c.name << ": " << seen.front();
            } else {
                EXPECT_FALSE(seen.empty()) << c.name << " reaches JACK outside a host";
            }
        }
    }
}

TEST(InsideHost, NoSoundDeviceOfOurOwn) {
    InsideHostScope scope(true);
    EXPECT_EQ(AudioOutputCount(), 0);
    EXPECT_EQ(AudioOutputName(0), "");
    EXPECT_FALSE(IsAudioOutputIndex(-1));
    AudioOut out;
    std::string why;
    EXPECT_FALSE(out.Open(-1, AudioFormat{}, [](void*, uint8_t*, uint32_t) {}, nullptr, &why));
    EXPECT_EQ(why, kInsideHostMessage);
}

TEST(InsideHost, MessageBoxesNeverWait) {
    InsideHostScope scope(true);
    // Headless or not, the call returns at once; a question is answered No.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ShowMessageBox("Rivuved test", "a box nobody answers"));
    EXPECT_FALSE(ShowMessageBox("Rivuved test", "a question nobody answers", BoxButtons::YesNo));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
