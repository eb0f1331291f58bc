/*
 * Converts a clip rectangle to an OpenGL viewport and finds data files, first by the path as
 * given, then beside the executable.
 */
#include <unistd.h>

#include <climits>
#include <string>

#include "toolkit/render/Renderer.h"

namespace tk {

Rect ClipViewport(int32_t windowHeight, const Rect& rect) {
    // OpenGL measures y from the bottom: in a window 600 high, y 10 and h 20 give 570.
    return Rect{rect.x, windowHeight - rect.y - rect.h, rect.w + 1, rect.h + 1};
}

std::string ResolveDataFile(const char* relative) {
    if (access(relative, R_OK) == 0) return relative;
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return relative;
    // readlink writes no terminator; the byte held back above leaves room for it.
    exe[n] = '\0';
    std::string dir(exe);
    const size_t slash = dir.rfind('/');
    if (slash == std::string::npos) return relative;
    std::string beside = dir.substr(0, slash + 1) + relative;
    return access(beside.c_str(), R_OK) == 0 ? beside : std::string(relative);
}

}  // namespace tk
