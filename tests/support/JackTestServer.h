#pragma once
// A dummy JACK server of a test's own (jackd -d dummy), made the default
// server (JACK_DEFAULT_SERVER) and the MIDI system (RIV_MIDI_API=jack) while
// it lives. One such server runs on the machine at a time. It ends with the
// thread that made it, so a test process that dies leaves no server behind,
// and each server at its start removes the /dev/shm files that the servers
// of ended test processes left.
#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;

namespace rivtest {

// The stem, this process's id and a counter: a name no other test takes.
std::string UniqueJackName(const char* stem);

class PrivateJackServer {
public:
    explicit PrivateJackServer(int period, const char* stem = "rivjack");
    ~PrivateJackServer();
    PrivateJackServer(const PrivateJackServer&) = delete;
    PrivateJackServer& operator=(const PrivateJackServer&) = delete;

    // Started and answering.
    bool Running() const { return m_pid != 0 && m_answering; }
    const std::string& Name() const { return m_name; }
    // The jackd process, 0 once stopped.
    pid_t Pid() const { return m_pid; }
    // SIGTERM: the server unregisters and tells its clients.
    void Stop();

private:
    std::string m_name;
    std::string m_oldServer;
    bool m_hadServer = false;
    std::string m_oldApi;
    bool m_hadApi = false;
    bool m_answering = false;
    pid_t m_pid = 0;
};

// For a test of what JACK carries: a server of the test's own when jackd is
// there (RIV_JACK_RUNNING), null otherwise. The run's shared server also
// holds the clients and ports of every test process running beside the test,
// and stalls while it drops one that died.
std::unique_ptr<PrivateJackServer> OwnJackServer(int period = 1024, const char* stem = "rivjack");

// Opens a client or port of the test's own. A JACK server on a loaded machine
// turns a new client away now and then (an older client answered its notice
// too late): with the test's server it is tried until kPatientWait has
// passed; without one (the ALSA sequencer, or no MIDI system), once.
bool OpenPatiently(const PrivateJackServer* server, const std::function<bool()>& open);

// Every client that registers on the default server while it watches, even
// one that closes at once.
class JackClientWatch {
public:
    JackClientWatch();
    ~JackClientWatch();
    JackClientWatch(const JackClientWatch&) = delete;
    JackClientWatch& operator=(const JackClientWatch&) = delete;

    bool Watching() const { return m_client != nullptr; }
    // The names registered until now (the server's notices are in order, so
    // a client of the watch's own, opened last, marks where they end).
    std::vector<std::string> Seen();

private:
    static void OnRegistration(const char* name, int registered, void* self);
    jack_client_t* m_client = nullptr;
    std::string m_name;
    std::mutex m_lock;
    std::vector<std::string> m_seen;
};

}  // namespace rivtest
