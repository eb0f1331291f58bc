#pragma once
// JACK MIDI ports of our own, straight over libjack. A port is registered
// before its client is activated and never unregistered: closing deactivates
// the client, then closes it. libjack's notification thread walks a client's
// list of ports with no lock whenever the server recomputes latencies (any
// client joining, leaving or connecting), so a port unregistered on an active
// client can be freed under that walk.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace plat {

// The MIDI ports of the server by full name ("client:port"): the sources
// (ports that send) or the destinations. A client named client lists them;
// it never activates.
std::vector<std::string> JackMidiPortNames(const char* client, bool sources);

class JackMidiPort {
public:
    // Called on JACK's process thread with each event received.
    using Receive = void (*)(const uint8_t* bytes, size_t size, void* user);

    // An input (receive set) or output port named port on a new client named
    // client, connected to peer unless peer is empty. Null when the server
    // refuses any step.
    static std::unique_ptr<JackMidiPort> Open(const char* client, const char* port, const std::string& peer,
                                              Receive receive, void* user);
    ~JackMidiPort();  // no Receive runs once it returns
    JackMidiPort(const JackMidiPort&) = delete;
    JackMidiPort& operator=(const JackMidiPort&) = delete;

    // An output's message, sent in the next period; false when the queue is
    // full or this is an input. One thread at a time.
    bool Send(const uint8_t* bytes, size_t size);

private:
    friend struct JackMidiCallbacks;
    JackMidiPort() = default;
    void Process(uint32_t frames);
    // Waits (briefly) until the process thread has sent what Send queued.
    void Drain();

    // Sent messages on their way to the process thread: a short message in
    // the low 24 bits, its length in the top 8.
    static constexpr size_t kQueueSize = 1024;
    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    Receive m_receive = nullptr;
    void* m_user = nullptr;
    std::unique_ptr<std::atomic<uint32_t>[]> m_queue;
    std::atomic<size_t> m_written{0};
    std::atomic<size_t> m_read{0};
    bool m_active = false;
    std::atomic<bool> m_serverGone{false};
};

}  // namespace plat
