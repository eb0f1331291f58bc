// Our JACK MIDI ports never register or unregister a port on an active
// client: libjack's notification thread walks an active client's ports with
// no lock whenever the server recomputes latencies, and a port unregistered
// meanwhile is freed under that walk. The calls are watched by defining the
// libjack functions in this program, which hand each to libjack's own.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/midi/Midi.h"
#include "support/JackTestServer.h"
#include "support/TestSupport.h"

namespace {

// Guards both containers below. It is not recursive, so no caller may hold it while calling
// Active, SetActive, Fault or one of the jack functions defined here.
std::mutex g_lock;
// Clients from a successful activation until deactivation or closing begins. The pointers serve as
// keys and are not followed.
std::set<jack_client_t*> g_active;
std::vector<std::string> g_faults;

// RTLD_NEXT looks past this program's own definition to the next one, which is libjack's. A plain
// call by name would come back to the wrapper and recurse. F must match the function's real
// signature, as the cast checks nothing.
template <class F>
F Libjack(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool Active(jack_client_t* client) {
    std::lock_guard<std::mutex> lk(g_lock);
    return g_active.count(client) != 0;
}

void SetActive(jack_client_t* client, bool active) {
    std::lock_guard<std::mutex> lk(g_lock);
    if (active) g_active.insert(client);
    else g_active.erase(client);
}

void Fault(const std::string& what) {
    std::lock_guard<std::mutex> lk(g_lock);
    g_faults.push_back(what);
}

}  // namespace

extern "C" {

// Defined with C linkage so that the name matches libjack's and calls resolve here first. The
// client is marked after the real call succeeds, so a failed activation leaves it inactive.
int jack_activate(jack_client_t* client) {
    static const auto real = Libjack<int (*)(jack_client_t*)>("jack_activate");
    const int rc = real(client);
    if (rc == 0) SetActive(client, true);
    return rc;
}

int jack_deactivate(jack_client_t* client) {
    static const auto real = Libjack<int (*)(jack_client_t*)>("jack_deactivate");
    SetActive(client, false);
    return real(client);
}

int jack_client_close(jack_client_t* client) {
    static const auto real = Libjack<int (*)(jack_client_t*)>("jack_client_close");
    // The mark goes before the real call frees the client. A later client could get the same
    // address, and a stale mark would then report its first port as a fault.
    SetActive(client, false);
    return real(client);
}

jack_port_t* jack_port_register(jack_client_t* client, const char* name, const char* type, unsigned long flags,
                                unsigned long bufferSize) {
    static const auto real =
        Libjack<jack_port_t* (*)(jack_client_t*, const char*, const char*, unsigned long, unsigned long)>(
            "jack_port_register");
    // A fault is noted and the call still goes through, so the ports behave as usual and the test
    // reports what was gathered at the end.
    if (Active(client)) Fault(std::string("port ") + name + " registered on an active client");
    return real(client, name, type, flags, bufferSize);
}

int jack_port_unregister(jack_client_t* client, jack_port_t* port) {
    static const auto real = Libjack<int (*)(jack_client_t*, jack_port_t*)>("jack_port_unregister");
    if (Active(client)) Fault("a port unregistered on an active client");
    return real(client, port);
}

}  // extern "C"

// Opens ports in four ways, virtual and connected, input and output, then closes them and expects
// no fault recorded.
TEST(MidiPorts, NoPortComesOrGoesOnAnActiveJackClient) {
    const auto server = rivtest::OwnJackServer();
    if (!server) GTEST_SKIP() << "needs jackd (scripts/test starts it)";
    ASSERT_TRUE(server->Running());
    {
        // Drops faults left by earlier tests in this process. The inner block frees the lock
        // before ports are opened, since the wrappers take it.
        std::lock_guard<std::mutex> lk(g_lock);
        g_faults.clear();
    }
    // The process id keeps the name apart from ports of other test runs on the same machine.
    const std::string name = "rivlife" + std::to_string(getpid());
    {
        // The objects live in this block so that their destructors have run before the faults are
        // read; ports going away are thus watched as well as ports coming.
        plat::MidiOut source;
        ASSERT_TRUE(rivtest::OpenPatiently(server.get(), [&] { return source.OpenVirtual(name.c_str()); }));
        plat::MidiIn in;
        ASSERT_TRUE(rivtest::WaitUntil([&] {
            for (int i = 0; i < plat::MidiIn::PortCount(); ++i)
                if (plat::MidiIn::PortName(i).find(name) != std::string::npos)
                    return in.Open(i, [](uint32_t, void*) {}, nullptr);
            return false;
        }));
        plat::MidiIn sink;
        ASSERT_TRUE(rivtest::OpenPatiently(server.get(), [&] {
            return sink.OpenVirtual((name + "in").c_str(), [](uint32_t, void*) {}, nullptr);
        }));
        plat::MidiOut out;
        ASSERT_TRUE(rivtest::WaitUntil([&] {
            // Looks for the name with "in" added, so the sink's port is matched and not the
            // source's.
            for (int i = 0; i < plat::MidiOut::PortCount(); ++i)
                if (plat::MidiOut::PortName(i).find(name + "in") != std::string::npos) return out.Open(i);
            return false;
        }));
        // A note-on packed low byte first: status 0x90, note 60, velocity 100, giving 0x643C90.
        EXPECT_TRUE(out.Send(0x90 | 60 << 8 | 100 << 16));
    }
    std::lock_guard<std::mutex> lk(g_lock);
    EXPECT_EQ(g_faults, std::vector<std::string>());
}
