#include "support/JackTestServer.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "support/TestSupport.h"

extern char** environ;

namespace rivtest {

namespace {

constexpr const char* kMarkStem = "rivmark";
// Every server of the tests is named by UniqueJackName with a stem of this start.
constexpr const char* kTestStemStart = "riv";

void Quiet(const char*) {}

// A client of the test's own: the platform's probe may refuse inside a host.
bool Answers(const std::string& server) {
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);
    jack_status_t status;
    jack_client_t* c = jack_client_open("rivtestprobe", jack_options_t(JackNoStartServer | JackServerName), &status,
                                        server.c_str());
    if (!c) return false;
    jack_client_close(c);
    return true;
}

// Every JACK server and client of one user on the machine shares one
// metadata store (/dev/shm/jack_db-UID), which a server deletes as it ends;
// a client opening the store meanwhile can crash inside libjack. So the
// tests' own servers live one at a time on the machine: a file lock, taken
// once per process (a test may hold two servers).
std::mutex g_machineLock;
int g_machineLockDepth = 0;
int g_machineLockFd = -1;

void TakeMachineLock() {
    std::lock_guard<std::mutex> lk(g_machineLock);
    if (g_machineLockDepth++ > 0) return;
    const std::string path = "/tmp/rivtest-jack-" + std::to_string(getuid()) + ".lock";
    g_machineLockFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (g_machineLockFd < 0) return;
    while (flock(g_machineLockFd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

void ReleaseMachineLock() {
    std::lock_guard<std::mutex> lk(g_machineLock);
    if (--g_machineLockDepth > 0) return;
    if (g_machineLockFd >= 0) close(g_machineLockFd);
    g_machineLockFd = -1;
}

// The test process a server name of UniqueJackName's form ("riv", letters,
// process id, "_", counter) names, or 0 for another name.
pid_t OwnerOfName(const std::string& name) {
    if (name.rfind(kTestStemStart, 0) != 0) return 0;
    size_t i = std::strlen(kTestStemStart);
    while (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i]))) ++i;
    const size_t digits = i;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
    if (i == digits || i >= name.size() || name[i] != '_') return 0;
    return pid_t(std::strtol(name.substr(digits, i - digits).c_str(), nullptr, 10));
}

bool ProcessGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// A server's files in /dev/shm: its socket ("jack_NAME_...") and the
// semaphores of its clients ("jack_sem.UID_NAME_CLIENT"). The server removes
// them as it ends, but not those of a client that outlived it, nor any when
// it is killed.
std::string ServerOfShmFile(const std::string& file) {
    const std::string sem = "jack_sem." + std::to_string(getuid()) + "_";
    std::string rest;
    if (file.rfind(sem, 0) == 0) rest = file.substr(sem.size());
    else if (file.rfind("jack_", 0) == 0) rest = file.substr(5);
    else return std::string();
    // NAME is stem + pid + "_" + counter: up to the second '_'.
    const size_t first = rest.find('_');
    const size_t second = first == std::string::npos ? first : rest.find('_', first + 1);
    return second == std::string::npos ? std::string() : rest.substr(0, second);
}

// Removes the /dev/shm files of the server named name, or (name empty) of
// every test server whose test process has ended.
void RemoveShmFiles(const std::string& name) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec)) {
        const std::string server = ServerOfShmFile(e.path().filename().string());
        if (server.empty()) continue;
        const pid_t owner = OwnerOfName(server);
        if (name.empty() ? owner != 0 && ProcessGone(owner) : server == name) std::filesystem::remove(e.path(), ec);
    }
}

// jackd as a direct child that gets SIGTERM (its clean ending) when the
// thread that started it ends: a test process that dies takes its server
// with it.
pid_t SpawnServer(const std::string& name, int period) {
    const std::string p = std::to_string(period);
    std::vector<std::string> args = {"setpriv", "--pdeathsig", "TERM", "jackd", "--no-realtime", "-n", name,
                                     "-d",      "dummy",       "-r",   "44100", "-p",            p};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "setpriv", &fa, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

}  // namespace

std::string UniqueJackName(const char* stem) {
    static std::atomic<int> n{0};
    return std::string(stem) + std::to_string(getpid()) + "_" + std::to_string(n++);
}

PrivateJackServer::PrivateJackServer(int period, const char* stem) : m_name(UniqueJackName(stem)) {
    TakeMachineLock();
    RemoveShmFiles(std::string());
    m_pid = SpawnServer(m_name, period);
    const char* old = std::getenv("JACK_DEFAULT_SERVER");
    m_oldServer = old ? old : "";
    m_hadServer = old != nullptr;
    setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
    const char* api = std::getenv("RIV_MIDI_API");
    m_oldApi = api ? api : "";
    m_hadApi = api != nullptr;
    setenv("RIV_MIDI_API", "jack", 1);
    m_answering = m_pid && WaitUntil([this] { return Answers(m_name); });
}

PrivateJackServer::~PrivateJackServer() {
    Stop();
    RemoveShmFiles(m_name);
    if (m_hadServer) setenv("JACK_DEFAULT_SERVER", m_oldServer.c_str(), 1);
    else unsetenv("JACK_DEFAULT_SERVER");
    if (m_hadApi) setenv("RIV_MIDI_API", m_oldApi.c_str(), 1);
    else unsetenv("RIV_MIDI_API");
    ReleaseMachineLock();
}

void PrivateJackServer::Stop() {
    if (!m_pid) return;
    kill(m_pid, SIGTERM);
    // One that does not end on SIGTERM is killed.
    if (!WaitUntil([this] { return waitpid(m_pid, nullptr, WNOHANG) == m_pid; })) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    m_pid = 0;
    m_answering = false;
}

std::unique_ptr<PrivateJackServer> OwnJackServer(int period, const char* stem) {
    if (!std::getenv("RIV_JACK_RUNNING")) return nullptr;
    return std::make_unique<PrivateJackServer>(period, stem);
}

bool OpenPatiently(const PrivateJackServer* server, const std::function<bool()>& open) {
    return server ? WaitUntil(open) : open();
}

JackClientWatch::JackClientWatch() : m_name(UniqueJackName("rivwatch")) {
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);
    jack_status_t status;
    m_client = jack_client_open(m_name.c_str(), JackNoStartServer, &status);
    if (!m_client) return;
    jack_set_client_registration_callback(m_client, &JackClientWatch::OnRegistration, this);
    if (jack_activate(m_client) != 0) {
        jack_client_close(m_client);
        m_client = nullptr;
    }
}

JackClientWatch::~JackClientWatch() {
    if (m_client) jack_client_close(m_client);
}

void JackClientWatch::OnRegistration(const char* name, int registered, void* self) {
    auto* watch = static_cast<JackClientWatch*>(self);
    if (!registered || !name) return;
    std::lock_guard<std::mutex> lk(watch->m_lock);
    watch->m_seen.emplace_back(name);
}

std::vector<std::string> JackClientWatch::Seen() {
    if (!m_client) return {};
    const std::string mark = UniqueJackName(kMarkStem);
    jack_status_t status;
    if (jack_client_t* c = jack_client_open(mark.c_str(), JackNoStartServer, &status)) {
        jack_client_close(c);
        WaitUntil([&] {
            std::lock_guard<std::mutex> lk(m_lock);
            return std::find(m_seen.begin(), m_seen.end(), mark) != m_seen.end();
        });
    }
    std::lock_guard<std::mutex> lk(m_lock);
    std::vector<std::string> seen;
    for (const std::string& n : m_seen)
        if (n.rfind(kMarkStem, 0) != 0) seen.push_back(n);
    return seen;
}

}  // namespace rivtest
