/*
 * Starts the desktop's opener as a child process and builds file URLs for it. The link is passed
 * as one argument without a shell, so it needs no quoting.
 */
#include "platform/dialog/OpenLink.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/dialog/MessageBox.h"

extern char** environ;

namespace plat {

bool OpenLink(const std::string& url) {
    if (url.empty()) return false;
    char program[] = "xdg-open";
    std::string arg = url;
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    // Success means that the child was started, not that it could open the link.
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    // The opener returns at once or hands over to a browser; reap it without waiting here.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void OpenLinkOrSay(const std::string& url) {
    if (!OpenLink(url)) ShowMessageBox("Error", "Can't open " + url, BoxButtons::Ok, BoxIcon::Error);
}

std::string FileUrl(const std::string& path) {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(path, ec);
    return "file://" + (ec ? path : abs.lexically_normal().string());
}

}  // namespace plat
