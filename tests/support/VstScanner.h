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
// HOME and XDG_CACHE_HOME in a temporary folder (its cache stays private)
// and SDL's dummy video driver.
VstScan ScanVstPlugin(const std::string& scanner, const std::string& library);

}  // namespace rivtest
