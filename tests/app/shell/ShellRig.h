#pragma once
// Child processes for the shell tests: a start folder laid out with the
// generated files, and the program (or a function) run in it headless with
// stderr captured and a time limit.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <SDL.h>

#include "app/config/GConfig.h"
#include "app/gui/ScreenManager.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Window.h"
#include "app/video/Video.h"
#include "support/TestSupport.h"

namespace rivtest {

struct ChildResult {
    bool exited = false;
    int code = -1;
    int signal = 0;
    bool timedOut = false;
    std::string err;
};

constexpr int kChildSeconds = 60;

// What the parent does while the child runs (send it signals, say): given the
// child's id and the file its stderr goes to; it should return within seconds.
using WhileRunning = std::function<void(pid_t child, const std::string& errPath)>;

// Runs body in a child process whose working directory is dir, with stderr
// captured. The child is killed when it runs longer than kChildSeconds.
inline ChildResult RunChild(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& env,
                     const std::function<int()>& body, const WhileRunning& whileRunning = nullptr) {
    const std::string errPath = dir + "/.stderr";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 2);
        if (chdir(dir.c_str()) != 0) _exit(97);
        // RIV_TEST_VIDEODRIVER=x11 shows the child on a display (for looking at it).
        const char* video = std::getenv("RIV_TEST_VIDEODRIVER");
        setenv("SDL_VIDEODRIVER", video ? video : "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("RIV_NO_MESSAGE_BOX", "1", 1);
        for (const auto& kv : env) setenv(kv.first.c_str(), kv.second.c_str(), 1);
        _exit(body());
    }
    if (whileRunning) whileRunning(pid, errPath);
    ChildResult r;
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            r.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.exited = WIFEXITED(status);
    r.code = r.exited ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    const std::vector<uint8_t> bytes = rivtest::ReadFileBytes(errPath);
    r.err.assign(bytes.begin(), bytes.end());
    unlink(errPath.c_str());
    return r;
}

// The program itself, run in dir.
inline ChildResult RunProgram(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& env = {}) {
    return RunChild(dir, env, [] {
        execl(RIV_RIVUVED_PROGRAM, "Rivuved", static_cast<char*>(nullptr));
        return 98;
    });
}

// Waits until the file holds text (a child's stderr saying it got so far).
inline bool WaitForText(const std::string& path, const std::string& text, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        const std::vector<uint8_t> bytes = rivtest::ReadFileBytes(path);
        if (std::string(bytes.begin(), bytes.end()).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// RIV_TEST_LINGER_MS keeps the running program's frame up for a look at it
// (with RIV_TEST_VIDEODRIVER=x11); nothing otherwise.
inline void LingerForALook() {
    const char* linger = std::getenv("RIV_TEST_LINGER_MS");
    if (!linger || !m_pScreenManager || !m_pVideo) return;
    const int ms = std::atoi(linger);
    for (int t = 0; t < ms; t += 20) {
        m_pScreenManager->Update();
        m_pScreenManager->DrawFrame();
        m_pVideo->Present();
        SDL_Delay(20);
    }
}

// A key of the main window's, as the window system delivers it (the
// keyboard's event watch takes it as it is queued).
inline void PushKey(SDL_Scancode code, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.scancode = code;
    ev.key.keysym.sym = SDL_GetKeyFromScancode(code);
    if (m_pWindow && m_pWindow->GetHandle()) ev.key.windowID = m_pWindow->GetHandle()->Id();
    SDL_PushEvent(&ev);
}

inline bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline void Copy(const std::string& from, const std::string& to) {
    const std::vector<uint8_t> bytes = rivtest::ReadFileBytes(from);
    ASSERT_FALSE(bytes.empty()) << from;
    ASSERT_TRUE(rivtest::WriteFileBytes(to, bytes)) << to;
}

// What a start folder holds.
enum Layout : unsigned { kData = 1, kConfig = 2, kKeys = 4, kSkin = 8, kAll = 15 };

inline void WriteConfig(const std::string& dir, ModeSetting mode, unsigned layout) {
    GConfig config;
    config.MODE = mode;
    config.WAIT_TIME = 1;
    config.SetFlag(GConfig::FULLSCREEN, false);
    ASSERT_EQ(config.SaveAll((dir + "/Orvel.cfg").c_str(), (dir + "/Keyb.cfg").c_str()), 0);
    if (!(layout & kConfig)) unlink((dir + "/Orvel.cfg").c_str());
    if (!(layout & kKeys)) unlink((dir + "/Keyb.cfg").c_str());
}

inline void LayOut(const std::string& dir, unsigned layout, ModeSetting mode = ModeSetting::NoSound) {
    const std::string run = RIV_RUN_DIR;
    if (layout & kData) Copy(run + "/Orvel.dat", dir + "/Orvel.dat");
    if (layout & (kConfig | kKeys)) WriteConfig(dir, mode, layout);
    mkdir((dir + "/Skins").c_str(), 0755);
    if (layout & kSkin) Copy(run + "/Skins/Default.ovs", dir + "/Skins/Default.ovs");
}

}  // namespace rivtest
