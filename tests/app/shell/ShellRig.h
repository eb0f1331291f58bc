#pragma once
// Child processes for the shell tests: a start folder laid out with the
// generated files, and the program (or a function) run in it headless with
// stderr captured and a time limit.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "app/diskop/DiskOp.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/Widgets.h"
#include "app/input/Input.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "app/shell/Window.h"
#include "app/video/Font.h"
#include "app/video/Video.h"
#include "layouts/Layout.h"
#include "support/TestSupport.h"

namespace rivtest {

struct ChildResult {
    bool exited = false;
    int code = -1;
    int signal = 0;
    bool timedOut = false;
    std::string err;
};

// A child that hangs is ended after this; under ThreadSanitizer on a loaded
// machine a child of the longest tests runs for up to a quarter of it.
constexpr int kChildSeconds = 120;

// The file in a child's folder its stderr goes to.
inline constexpr const char* kChildStderr = ".stderr";

// The hidden files of a folder (a save's temporaries among them), but the
// child's stderr.
inline std::vector<std::string> HiddenFiles(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n[0] == '.' && n != "." && n != ".." && n != kChildStderr) names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

// The file-size limit of a running child from now on (bytes, or
// RLIM_INFINITY): with SIGXFSZ ignored, a write past it fails as on a full
// disk. It holds for the child's stderr too.
inline void SetFileSizeLimit(rlim_t bytes) {
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// What the parent does while the child runs (send it signals, say): given the
// child's id and the file its stderr goes to; it should return within seconds.
using WhileRunning = std::function<void(pid_t child, const std::string& errPath)>;

// Runs body in a child process whose working directory is dir, with stderr
// captured. The child is killed when it runs longer than kChildSeconds.
inline ChildResult RunChild(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& env,
                     const std::function<int()>& body, const WhileRunning& whileRunning = nullptr) {
    const std::string errPath = dir + "/" + kChildStderr;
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

// --- in the child, from the frame hook ---

// Starts the tracker with hook called after every frame.
inline int RunWithHook(void (*hook)()) {
    SetExitPause(0);
    SetFrameHook(hook);
    return WinMain(nullptr, nullptr, "", 1);
}

// The disk-op screen, listing files of that kind.
inline void OpenDiskOpOn(DiskOpKind kind) {
    m_pScreenManager->OpenScreen(ScreenId::DiskOp);
    WidgetParams p;
    p.data0 = uint32_t(kind);
    SetDiskOpKind(&p);
}

// A key as the window system delivers it.
inline void PushKey(SDL_Scancode code, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.scancode = code;
    ev.key.keysym.sym = SDL_GetKeyFromScancode(code);
    if (m_pWindow && m_pWindow->GetHandle()) ev.key.windowID = m_pWindow->GetHandle()->Id();
    SDL_PushEvent(&ev);
}

// A click: the button goes down at frame start and up two frames later.
inline void ClickAt(int frame, int start, int x, int y, bool right = false) {
    if (frame == start) m_pInput->SetMouseState(x, y, !right, right);
    if (frame == start + 2) m_pInput->SetMouseState(x, y, false, false);
}

// The same at the centre of a region of a screen's layout.
inline void ClickRegion(int frame, int start, const ScreenLayout& layout, const LayoutRegion& r, bool right = false) {
    ClickAt(frame, start, layout.originX + r.x + r.w / 2, layout.originY + r.y + r.h / 2, right);
}

// What the fonts drew, kept from RecordShownTexts on until taken.
struct ShownText {
    int x, y;
    std::string text;
};

inline std::vector<ShownText>& ShownTexts() {
    static std::vector<ShownText> texts;
    return texts;
}

inline void RecordShownTexts() {
    GFont::SetTextRecorder([](const GFont&, int x, int y, const char* text, size_t count, uint32_t) {
        ShownTexts().push_back({x, y, std::string(text, count)});
    });
}

inline std::vector<ShownText> TakeShownTexts() {
    std::vector<ShownText> taken;
    taken.swap(ShownTexts());
    return taken;
}

// The texts that begin inside region r of layout, top to bottom.
inline std::vector<std::string> TextsIn(const std::vector<ShownText>& texts, const ScreenLayout& layout,
                                        const LayoutRegion& r) {
    std::vector<std::pair<int, std::string>> inside;
    const int left = layout.originX + r.x, top = layout.originY + r.y;
    for (const ShownText& t : texts)
        if (t.x >= left && t.x < left + r.w && t.y >= top && t.y < top + r.h) inside.emplace_back(t.y, t.text);
    std::stable_sort(inside.begin(), inside.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& t : inside) out.push_back(std::move(t.second));
    return out;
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

// A held mouse button repeats after ticks of the wall clock, and a click of
// the tests is held for frames: frames of a loaded machine under a sanitizer
// last long enough for a repeat, a second step nobody asked for. No test of a
// child holds a button for this long (an hour at 25 ticks a second).
constexpr int32_t kMouseRepeatDelayTicks = 25 * 3600;

inline void WriteConfig(const std::string& dir, ModeSetting mode, unsigned layout) {
    GConfig config;
    config.MODE = mode;
    config.WAIT_TIME = 1;
    config.TICKS_DELAY_MOUSE = kMouseRepeatDelayTicks;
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
