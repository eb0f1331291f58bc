/*
 * Gives the unit tests temporary folders, whole-file reads and writes, shell runs, polling, a
 * lowered file-size limit and a byte buffer for fixtures. File and shell helpers report failure
 * through what they return, while a temporary folder that cannot be made throws. Process-wide
 * settings changed for a callback are put back before the helper returns.
 */
#include "support/TestSupport.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace rivtest {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "rivtest-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable, NUL-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    m_path = buf.data();
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

bool WithFileSizeLimit(uint64_t bytes, const std::function<void()>& fn) {
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Only the soft limit drops; the hard limit stays, so the saved value can be restored without
    // privileges.
    small.rlim_cur = rlim_t(bytes);
    const bool set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    if (set) fn();
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    return set;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds wait) {
    constexpr std::chrono::milliseconds kPoll{5};
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!done()) {
        // Asked once more, as the condition may have come true during the last sleep.
        if (std::chrono::steady_clock::now() >= until) return done();
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    size_t n = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    // fclose flushes the buffer, so a write error may show only here; it runs first so that a
    // short write still closes the file.
    return std::fclose(f) == 0 && n == bytes.size();
}

bool BoxDisplayAround() {
#if defined(__SANITIZE_THREAD__)
    return false;
#else
    return std::getenv("DISPLAY") != nullptr;
#endif
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

ShellRun RunShell(const std::string& command) {
    ShellRun run;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return run;
    run.ran = true;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) run.output += buf;
    const int status = pclose(p);
    run.exited = WIFEXITED(status);
    run.code = run.exited ? WEXITSTATUS(status) : -1;
    return run;
}

std::string FixturePath(const std::string& name) { return std::string(RIV_FIXTURES_DIR) + "/" + name; }

Bytes& Bytes::str(const std::string& s, size_t width) {
    // With width 4, "ab" gives a, b, 0, 0, and "abcdef" gives abcd without a NUL.
    for (size_t i = 0; i < width; ++i) m_b.push_back(i < s.size() ? uint8_t(s[i]) : 0);
    return *this;
}

Bytes& Bytes::raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    m_b.insert(m_b.end(), b, b + n);
    return *this;
}

void Bytes::patch32(size_t at, uint32_t v) {
    // Lowest byte first; at() throws when the four bytes run past the end.
    for (int i = 0; i < 4; ++i) m_b.at(at + i) = uint8_t(v >> (8 * i));
}

}  // namespace rivtest
