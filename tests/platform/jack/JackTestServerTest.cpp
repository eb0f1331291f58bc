// The tests' own JACK servers: one whose test process is killed mid-test
// ends with it, and the next server starts clean.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/midi/Midi.h"
#include "support/JackTestServer.h"
#include "support/TestSupport.h"

extern char** environ;

namespace {

constexpr const char* kHoldFileVar = "RIV_TEST_JACK_HOLD_FILE";

// Ended: no such process, or a zombie nobody reaps (an orphan's parent may be
// an init that never waits).
bool ProcessEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

std::vector<std::string> ShmFilesNaming(const std::string& name) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec))
        if (e.path().filename().string().find(name) != std::string::npos) files.push_back(e.path().filename().string());
    return files;
}

}  // namespace

// Run by the test below in a process of its own, which it kills: a server,
// a client of the process on it (an input port of ours), then wait.
TEST(JackTestServer, DISABLED_HoldsAServerUntilKilled) {
    const char* holdFile = std::getenv(kHoldFileVar);
    ASSERT_NE(holdFile, nullptr);
    rivtest::PrivateJackServer server(1024);
    ASSERT_TRUE(server.Running());
    plat::MidiIn in;
    ASSERT_TRUE(rivtest::OpenPatiently(&server, [&] { return in.OpenVirtual("rivheld", [](uint32_t, void*) {}, nullptr); }));
    {
        std::ofstream out(std::string(holdFile) + ".part");
        out << server.Pid() << ' ' << server.Name() << '\n';
    }
    std::filesystem::rename(std::string(holdFile) + ".part", holdFile);
    for (;;) pause();
}

TEST(JackTestServer, AKilledTestLeavesNoServerAndTheNextStartsClean) {
    if (!std::getenv("RIV_JACK_RUNNING")) GTEST_SKIP() << "no jackd here";
    rivtest::TempDir dir;
    const std::string holdFile = dir.file("held");
    setenv(kHoldFileVar, holdFile.c_str(), 1);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {self, "--gtest_filter=JackTestServer.DISABLED_HoldsAServerUntilKilled",
                                     "--gtest_also_run_disabled_tests"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    unsetenv(kHoldFileVar);

    const bool held = rivtest::WaitUntil([&] { return std::filesystem::exists(holdFile); });
    pid_t jackd = 0;
    std::string name;
    if (held) {
        std::ifstream in(holdFile);
        in >> jackd >> name;
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(held) << "the held process started no server";
    ASSERT_GT(jackd, 0);
    ASSERT_FALSE(name.empty());

    EXPECT_TRUE(rivtest::WaitUntil([&] { return ProcessEnded(jackd); })) << "jackd " << jackd << " outlived its test";
    rivtest::PrivateJackServer next(1024);
    EXPECT_TRUE(next.Running());
    EXPECT_EQ(ShmFilesNaming(name), std::vector<std::string>()) << "files of the killed test's server " << name;
}
