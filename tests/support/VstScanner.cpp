/*
 * Finds an installed Ardour plug-in scanner, runs it on a library through the shell and turns the
 * record it prints into a map of attributes. A test passes the path from FindVstScanner to
 * ScanVstPlugin, and ForeignHostLibrary chooses which build of the library to hand over.
 * Environment variables steer that choice and tell whether a missing host is a failure.
 */
#include "tests/support/VstScanner.h"

#include <glob.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
    // Skips the "<", the element's name and the space after it.
    size_t pos = at + element.size() + 2;
    while (pos < end) {
        const size_t eq = text.find("=\"", pos);
        if (eq == std::string::npos || eq > end) break;
        const size_t close = text.find('"', eq + 2);
        if (close == std::string::npos || close > end) break;
        // The name starts after the last space before the equals sign: in name="A b" n_inputs="2"
        // the second search stops at the space before n_inputs, not the one inside the value.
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
        // glob sorts its matches, so this takes the last in that order, copied before globfree
        // releases it.
        if (glob(pattern, 0, nullptr, &g) == 0 && g.gl_pathc > 0) found = g.gl_pathv[g.gl_pathc - 1];
        globfree(&g);
        if (!found.empty() && access(found.c_str(), X_OK) == 0) return found;
    }
    return {};
}

VstScan ScanVstPlugin(const std::string& scanner, const std::string& library, const std::string& homeDir) {
    VstScan scan;
    // Lives until the return, so the default home folder exists while the scanner runs.
    TempDir temp;
    const std::string home = homeDir.empty() ? temp.path() : homeDir;
    // The scanner's own libraries (libpbd and friends) lie beside it, outside
    // the system's load path.
    const std::string libs = std::filesystem::path(scanner).parent_path().string();
    // Single quotes keep spaces in the paths intact, so no path may itself contain one. RunShell
    // reads standard output only, hence 2>&1.
    const std::string cmd = "LD_LIBRARY_PATH='" + libs + "' HOME='" + home + "' XDG_CACHE_HOME='" +
                            home + "/cache' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + scanner +
                            "' -f -v '" + library + "' 2>&1";
    const ShellRun run = RunShell(cmd);
    scan.ran = run.ran;
    scan.exitCode = run.code;
    scan.output = run.output;
    scan.info = ElementAttributes(scan.output, "VST2Info");
    return scan;
}

std::string ForeignHostLibrary(const std::string& built) {
    const char* plain = std::getenv("RIV_FOREIGN_HOST_BUILD");
    if (!plain || !*plain) {
#ifdef RIV_SANITIZED
        return {};
#else
        return built;
#endif
    }
    const std::filesystem::path relative = std::filesystem::path(built).lexically_relative(RIV_BUILD_DIR);
    // A library outside the build folder has no counterpart in the plain build; one at lib/x.so
    // below it maps to lib/x.so below the plain folder.
    if (relative.empty() || *relative.begin() == "..") return {};
    return (std::filesystem::path(plain) / relative).string();
}

bool ForeignHostRequired() { return std::getenv("RIV_FOREIGN_HOST_REQUIRED") != nullptr; }

}  // namespace rivtest
