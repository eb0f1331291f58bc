/*
 * Lists JACK MIDI ports and runs a port of our own as a JACK client. An input hands events
 * straight to the receive callback on JACK's process thread. An output passes messages from Send
 * to Process through a lock-free ring with one writer and one reader; its two counters only move
 * forward and are taken modulo kQueueSize to find a slot. Destruction drains the ring while the
 * client is still active, then closes it.
 */
#include "platform/midi/MidiJack.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/jack/Jack.h"

namespace plat {

namespace {

// What Send queued still goes out when an output closes, for this long at most.
constexpr auto kDrainWait = std::chrono::seconds(1);
constexpr auto kDrainPoll = std::chrono::milliseconds(1);

}  // namespace

struct JackMidiCallbacks {
    static int Process(jack_nframes_t frames, void* self) {
        static_cast<JackMidiPort*>(self)->Process(frames);
        return 0;
    }
    static void Shutdown(jack_status_t, const char*, void* self) {
        static_cast<JackMidiPort*>(self)->m_serverGone.store(true);
    }
};

std::vector<std::string> JackMidiPortNames(const char* client, bool sources) {
    QuietJackMessages();
    jack_status_t status;
    jack_client_t* c = jack_client_open(client, JackNoStartServer, &status);
    if (!c) return {};
    std::vector<std::string> names;
    if (const char** ports = jack_get_ports(c, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                            sources ? JackPortIsOutput : JackPortIsInput)) {
        for (const char** p = ports; *p; ++p) names.emplace_back(*p);
        jack_free(ports);
    }
    jack_client_close(c);
    return names;
}

std::unique_ptr<JackMidiPort> JackMidiPort::Open(const char* client, const char* port, const std::string& peer,
                                                 Receive receive, void* user) {
    QuietJackMessages();
    std::unique_ptr<JackMidiPort> p(new JackMidiPort);
    jack_status_t status;
    p->m_client = jack_client_open(client, JackNoStartServer, &status);
    if (!p->m_client) return nullptr;
    // The callback alone decides the direction: with one the port is an input, without one an
    // output that needs the queue.
    const bool input = receive != nullptr;
    p->m_receive = receive;
    p->m_user = user;
    if (!input) p->m_queue = std::make_unique<std::atomic<uint32_t>[]>(kQueueSize);
    p->m_port = jack_port_register(p->m_client, port, JACK_DEFAULT_MIDI_TYPE, input ? JackPortIsInput : JackPortIsOutput, 0);
    // Returning early destroys p, whose destructor closes the client; m_active is still false, so
    // nothing is drained.
    if (!p->m_port) return nullptr;
    // Callbacks must be set before jack_activate, and Process may run from then on, so the port
    // and queue have to exist already.
    jack_set_process_callback(p->m_client, &JackMidiCallbacks::Process, p.get());
    jack_on_info_shutdown(p->m_client, &JackMidiCallbacks::Shutdown, p.get());
    if (jack_activate(p->m_client) != 0) return nullptr;
    p->m_active = true;
    // JACK connects ports only for an active client, so this comes last.
    if (!peer.empty()) {
        const char* ours = jack_port_name(p->m_port);
        const int rc = input ? jack_connect(p->m_client, peer.c_str(), ours) : jack_connect(p->m_client, ours, peer.c_str());
        if (rc != 0 && rc != EEXIST) return nullptr;
    }
    return p;
}

JackMidiPort::~JackMidiPort() {
    if (!m_client) return;
    // Once the server is gone no Process call would empty the queue.
    if (m_active && !m_serverGone.load()) {
        Drain();
        jack_deactivate(m_client);
    }
    jack_client_close(m_client);
}

bool JackMidiPort::Send(const uint8_t* bytes, size_t size) {
    if (!m_queue || size == 0 || size > 3) return false;
    const size_t w = m_written.load(std::memory_order_relaxed);
    if (w - m_read.load(std::memory_order_acquire) >= kQueueSize) return false;
    // The size goes in the top byte and the first byte lowest: 90 3C 64 becomes 0x03643C90.
    uint32_t packed = uint32_t(size) << 24;
    for (size_t i = 0; i < size; ++i) packed |= uint32_t(bytes[i]) << (8 * i);
    m_queue[w % kQueueSize].store(packed, std::memory_order_relaxed);
    // The release store publishes the slot written above; Process acquires m_written before
    // reading it.
    m_written.store(w + 1, std::memory_order_release);
    return true;
}

void JackMidiPort::Process(uint32_t frames) {
    void* buffer = jack_port_get_buffer(m_port, frames);
    if (!buffer) return;
    if (m_receive) {
        const uint32_t n = jack_midi_get_event_count(buffer);
        for (uint32_t i = 0; i < n; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) == 0) m_receive(event.buffer, event.size, m_user);
        }
        return;
    }
    // An output buffer must be cleared every period before events are written to it.
    jack_midi_clear_buffer(buffer);
    size_t r = m_read.load(std::memory_order_relaxed);
    const size_t w = m_written.load(std::memory_order_acquire);
    for (; r != w; ++r) {
        const uint32_t packed = m_queue[r % kQueueSize].load(std::memory_order_relaxed);
        const uint8_t bytes[3] = {uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16)};
        // A full period buffer keeps the rest for the next period.
        if (jack_midi_event_write(buffer, 0, bytes, packed >> 24) != 0) break;
    }
    // Only now may Send reuse these slots.
    m_read.store(r, std::memory_order_release);
}

void JackMidiPort::Drain() {
    if (!m_queue) return;
    const auto deadline = std::chrono::steady_clock::now() + kDrainWait;
    while (m_read.load() != m_written.load() && !m_serverGone.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kDrainPoll);
}

}  // namespace plat
