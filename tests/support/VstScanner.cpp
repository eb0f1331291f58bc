#include "tests/support/VstScanner.h"

#include <glob.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/TestSupport.h"

namespace rivtest {

namespace {

// The attributes of the first element of that name in the scanner's output.
std::map<std::string, std::string> ElementAttributes(const std::string& text, const std::string& element) {
    std::map<std::string, std::string> attrs;
    const size_t at = text.find("<" + element + " ");
    if (at == std::string::npos) return attrs;
    const size_t end = text.find('>', at);
    size_t pos = at + element.size() + 2;
    while (pos < end) {
        const size_t eq = text.find("=\"", pos);
        if (eq == std::string::npos || eq > end) break;
        const size_t close = text.find('"', eq + 2);
        if (close == std::string::npos || close > end) break;
        size_t nameStart = text.find_last_of(' ', eq);
        nameStart = nameStart == std::string::npos ? pos : nameStart + 1;
        attrs[text.substr(nameStart, eq - nameStart)] = text.substr(eq + 2, close - eq - 2);
        pos = close + 1;
    }
    return attrs;
}

}  // namespace

std::string FindVstScanner() {
    const char* patterns[] = {
        "/usr/lib/ardour*/ardour-vst-scanner",
        "/usr/lib/ardour*/utils/ardour-vst-scanner",
        "/usr/lib/x86_64-linux-gnu/ardour*/ardour-vst-scanner",
        "/usr/libexec/ardour*/ardour-vst-scanner",
    };
    for (const char* pattern : patterns) {
        glob_t g{};
        std::string found;
        if (glob(pattern, 0, nullptr, &g) == 0 && g.gl_pathc > 0) found = g.gl_pathv[g.gl_pathc - 1];
        globfree(&g);
        if (!found.empty() && access(found.c_str(), X_OK) == 0) return found;
    }
    return {};
}

VstScan ScanVstPlugin(const std::string& scanner, const std::string& library) {
    VstScan scan;
    TempDir home;
    // The scanner's own libraries (libpbd and friends) lie beside it, outside
    // the system's load path.
    const std::string libs = std::filesystem::path(scanner).parent_path().string();
    const std::string cmd = "LD_LIBRARY_PATH='" + libs + "' HOME='" + home.path() + "' XDG_CACHE_HOME='" +
                            home.path() + "/cache' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + scanner +
                            "' -f -v '" + library + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return scan;
    scan.ran = true;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) scan.output += buf;
    const int status = pclose(p);
    scan.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    scan.info = ElementAttributes(scan.output, "VST2Info");
    return scan;
}

}  // namespace rivtest
