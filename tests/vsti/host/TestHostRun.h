#pragma once
// Runs the tests' host program (testhost/) on an edition folder's library, in
// the data folder, headless unless `display` (the X display the tests run on).
#include <string>

#include "support/TestSupport.h"
#include "tests/vsti/host/EditionFolder.h"

namespace vstitest {

// `args`: the mode and what it takes; `prefix` goes before the host's command
// (more environment, a wrapper).
inline rivtest::ShellRun RunTestHost(const EditionFolder& folder, const std::string& args, bool display,
                                     const std::string& prefix = "") {
    // A host that ends without closing leaves the instance to the process's end.
    const std::string env = std::string(display ? "SDL_VIDEODRIVER=x11 " : "SDL_VIDEODRIVER=dummy ") +
                            "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ";
    const std::string cmd = "cd '" + folder.DataFolder() + "' && " + env + prefix + "timeout 60 '" +
                            RIV_VSTI_TEST_HOST + "' '" + folder.Library() + "' " + args + " 2>&1";
    return rivtest::RunShell(cmd);
}

}  // namespace vstitest
