// EchoBank in a VST 2 host we did not write: Ardour's headless plug-in scanner,
// when Debian's ardour package is installed.
#include <gtest/gtest.h>
#include <glob.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string FindScanner() {
    const char* patterns[] = {
        "/usr/lib/ardour*/ardour-vst-scanner",
        "/usr/lib/ardour*/utils/ardour-vst-scanner",
        "/usr/lib/x86_64-linux-gnu/ardour*/ardour-vst-scanner",
        "/usr/libexec/ardour*/ardour-vst-scanner",
        "/usr/bin/ardour*-vst-scanner",
        "/usr/bin/ardour-vst-scanner",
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

TEST(ForeignHost, ArdourScannerOpensEchoBank) {
#ifdef RIV_SANITIZED
    GTEST_SKIP() << "a sanitizer build of the plug-in cannot load into a program built without it";
#endif
    const std::string scanner = FindScanner();
    if (scanner.empty()) GTEST_SKIP() << "ardour-vst-scanner not installed (Debian package ardour)";
    // The scanner caches what it found in the user's cache folder; keep it private.
    char home[] = "/tmp/riv_vstscan_XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    const std::string cmd = "HOME='" + std::string(home) + "' XDG_CACHE_HOME='" + home +
                            "/cache' '" + scanner + "' -f -v '" RIV_PLUGIN_EchoBank "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) output += buf;
    const int status = pclose(p);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    // The scanner reports the unique ID or the plug-in's name when it could open it.
    EXPECT_TRUE(output.find("EchoBank") != std::string::npos || output.find("kv07") != std::string::npos)
        << output;
}

}  // namespace
