#pragma once
// A VST 2 host we did not write: Ardour's headless plug-in scanner (Debian
// package ardour). It loads a plug-in library in a process of its own and
// prints the plug-in's VST2Info record.
#include <map>
#include <string>

namespace rivtest {

struct VstScan {
    bool ran = false;        // the scanner could be started
    int exitCode = -1;       // -1 when it did not exit normally
    std::string output;      // what it printed (stdout and stderr)
    // The attributes of the first VST2Info record (name, creator, n_inputs, ...).
    std::map<std::string, std::string> info;
};

// The scanner program, or empty when it is not installed.
std::string FindVstScanner();

// Runs the scanner on the library with its own libraries on the load path,
// HOME and XDG_CACHE_HOME in a temporary folder (its cache stays private;
// with `home` given, there, for a later Ardour run to find) and SDL's dummy
// video driver.
VstScan ScanVstPlugin(const std::string& scanner, const std::string& library, const std::string& home = "");

// The library a foreign host is given for one this build made: the same file
// of the plain build that env RIV_FOREIGN_HOST_BUILD names (a sanitizer
// build's libraries cannot load into a program built without the sanitizer),
// else the library itself; empty in a sanitizer build without that setting.
std::string ForeignHostLibrary(const std::string& built);

// Whether a foreign host that is missing (or cannot run) fails the test
// instead of skipping it: env RIV_FOREIGN_HOST_REQUIRED, set where the
// foreign host tests must run (the release step of scripts/test).
bool ForeignHostRequired();

}  // namespace rivtest

// Skips the test, or fails it where foreign hosts are required.
#define RIV_FOREIGN_HOST_MISSING(why)                          \
    do {                                                       \
        if (rivtest::ForeignHostRequired()) FAIL() << (why);   \
        GTEST_SKIP() << (why);                                 \
    } while (0)
