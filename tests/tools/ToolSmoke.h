#pragma once
// Runs one of the dialog programs of the run folder under the test's X display.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestSupport.h"

namespace toolsmoke {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts program in folder with "--script script"; message boxes go to stderr only.
inline ToolRun RunTool(const std::string& program, const std::string& folder, const std::string& script,
                       const std::string& logDir) {
    const std::string out = logDir + "/tool.out", err = logDir + "/tool.err";
    const std::string cmd = "cd '" + folder + "' && RIV_NO_MESSAGE_BOX=1 SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions=" +
                            std::string(RIV_TOOLS_TEST_DIR) + "/lsan-tools.supp:print_suppressions=0 timeout 60 '" +
                            std::string(RIV_RUN_DIR) + "/" + program + "' --script " + script + " >'" + out +
                            "' 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    ToolRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadText(out);
    r.err = ReadText(err);
    return r;
}

// The X display the smoke tests use (scripts/test starts one).
inline bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

}  // namespace toolsmoke
