#include "platform/dialog/MessageBox.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/host/InsideHost.h"

extern char** environ;

namespace plat {

namespace {

Uint32 IconFlag(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    case BoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case BoxIcon::Information: break;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

bool Headless() {
    const char* drv = std::getenv("SDL_VIDEODRIVER");
    return std::getenv("RIV_NO_MESSAGE_BOX") != nullptr ||
           (drv && (std::string(drv) == "dummy" || std::string(drv) == "offscreen")) ||
           (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"));
}

const char* IconName(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Warning: return "warning";
    case BoxIcon::Error: return "error";
    case BoxIcon::Information: break;
    }
    return "information";
}

// Inside a host the box is another process's (SDL shows its X11 boxes in a
// forked copy of the caller, which would hold the host's descriptors until
// the box is answered): the box program, started with none of our
// descriptors but /dev/null, leaves at once and shows the box on its own.
void ShowBoxAside(const std::string& caption, const std::string& text, BoxIcon icon) {
    const std::string program = HostBoxProgram();
    if (program.empty() || access(program.c_str(), X_OK) != 0) return;
    std::string args[] = {program, caption, text, IconName(icon)};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &files, &attr, argv, environ) == 0) {
        // It forks the box off and ends.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
}

// SDL shows an X11 box in a forked copy of the caller and waits for it. That
// copy holds the program's window and display connection: it must not
// outlive the caller, however the caller ends (a stop request while the box
// is up, a kill), so it is made to die with the thread that waits for it.
thread_local bool t_boxShown = false;
thread_local pid_t t_boxCaller = 0;

void BoxCopyDiesWithItsCaller() {
    if (!t_boxShown) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The caller may have ended before the line above.
    if (getppid() != t_boxCaller) _exit(1);
}

// Marks the calling thread as showing a box for as long as it lives.
class BoxShown {
public:
    BoxShown() {
        static std::once_flag installed;
        std::call_once(installed, [] { pthread_atfork(nullptr, nullptr, BoxCopyDiesWithItsCaller); });
        t_boxCaller = getpid();
        t_boxShown = true;
    }
    ~BoxShown() { t_boxShown = false; }
    BoxShown(const BoxShown&) = delete;
    BoxShown& operator=(const BoxShown&) = delete;
};

}  // namespace

bool ShowMessageBox(const std::string& caption, const std::string& text, BoxButtons buttons, BoxIcon icon) {
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    if (Headless()) return buttons == BoxButtons::Ok;
    if (IsInsideHost()) {
        // The answer to a question is no: nobody waits for it.
        ShowBoxAside(caption, text, icon);
        return buttons == BoxButtons::Ok;
    }
    const BoxShown shown;
    if (buttons == BoxButtons::Ok) {
        SDL_ShowSimpleMessageBox(IconFlag(icon), caption.c_str(), text.c_str(), nullptr);
        return true;
    }
    const SDL_MessageBoxButtonData btns[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    SDL_MessageBoxData data{IconFlag(icon), nullptr, caption.c_str(), text.c_str(), 2, btns, nullptr};
    int id = 0;
    if (SDL_ShowMessageBox(&data, &id) != 0) return false;
    return id == 1;
}

}  // namespace plat
