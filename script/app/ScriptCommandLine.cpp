/*
 * Runs a single script from the command line and turns the outcome into an exit code. The log
 * listener is installed around the whole life of the script host, so text logged during start and
 * stop is echoed to stderr too.
 */
#include "script/app/ScriptCommandLine.h"

#include <cstdio>
#include <cstring>

#include "script/app/Actions.h"
#include "script/app/AppClasses.h"
#include "script/core/ScriptRun.h"

namespace {

constexpr const char* kScriptOption = "--script";

}  // namespace

bool IsScriptCommandLine(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], kScriptOption) == 0; }

int RunScriptCommandLine(int argc, char** argv) {
    // argv holds the program, the option and FILE, so argc is 3, or 4 with FUNCTION.
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s %s FILE [FUNCTION]\n", argc > 0 ? argv[0] : "Rivuved", kScriptOption);
        return 1;
    }
    const char* file = argv[2];
    const char* function = argc > 3 ? argv[3] : "";
    ODSHookListener listener(true);
    ScriptLogListener* previous = GetScriptLogListener();
    SetScriptLogListener(&listener);
    StartScriptHost();
    ScriptRunReport report;
    const bool ran = ExecuteScriptFile(nullptr, file, function, nullptr, true, &report);
    StopScriptHost();
    // The listener is a local object, so the previous one must be back before this function
    // returns.
    SetScriptLogListener(previous);
    return ran && !report.mainChunkFailed && !report.functionMissing ? 0 : 1;
}
