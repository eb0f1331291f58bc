/*
 * Runs a script file in a new instance, calls one named function in it and decides whether the
 * instance outlives the run. An instance whose script is in the registry afterwards moves to the
 * kept list; any other is destroyed on return. Failures become warnings on the caller's state.
 */
#include "script/core/ScriptRun.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "script/app/AppScriptModule.h"
#include "script/core/OVDictionary.h"
#include "script/core/OVScript.h"
#include "script/core/ScriptInstance.h"
#include "script/core/ScriptLog.h"

namespace {

std::vector<std::unique_ptr<ScriptInstance>>& KeptInstances() {
    static std::vector<std::unique_ptr<ScriptInstance>> list;
    return list;
}

int g_runDepth = 0;

// Counting down in the destructor covers each return path of the run.
struct RunDepth {
    RunDepth() { ++g_runDepth; }
    ~RunDepth() { --g_runDepth; }
};

}  // namespace

bool ExecuteScriptFile(lua_State* caller, const char* path, const char* function, OVDictionary* params,
                       bool warnIfMissing, ScriptRunReport* report) {
    const char* file = path ? path : "";
    const char* name = function ? function : "";
    // At the limit of 32, a run that finds 32 others active is refused before its file is opened.
    if (g_runDepth >= kMaxNestedScriptRuns) {
        ScriptWarning(caller, "%s", (std::string("Scripts nested too deep, (") + file + ") not run").c_str());
        return false;
    }
    RunDepth depth;
    FileStream* stream = FileOpen(file, "r");
    if (!stream) {
        ScriptWarning(caller, "%s", (std::string("Can't open (") + file + ") script file").c_str());
        return false;
    }
    auto instance = std::make_unique<ScriptInstance>();
    // The instance owns the stream from here, even when Init fails, so no path below deletes it.
    const bool loaded = instance->Init(stream, GetAppScriptModule());
    if (report) report->mainChunkFailed = instance->MainChunkFailed();
    if (!loaded) {
        ScriptWarning(caller, "%s", (std::string("Can't init (") + file + ") script file").c_str());
        return false;
    }
    // Only the file is closed; the stream object stays with the instance, which still takes its
    // name from it for messages.
    stream->Close();
    bool result = true;
    // A missing function is not a failure: the result stays true, and only the report and the
    // optional warning tell of it.
    if (*name == '\0' || !instance->IsGlobalFunction(name)) {
        if (report) report->functionMissing = *name != '\0';
        if (*name != '\0' && warnIfMissing) {
            ScriptWarning(caller, "%s",
                          (std::string("The script function (") + name + ") in script (" + file + ") does not exist")
                              .c_str());
        }
    } else if (!instance->CallFunction(name, params, nullptr)) {
        ScriptWarning(caller, "%s",
                      (std::string("Error executing script function (") + name + ") in script (" + file + ")")
                          .c_str());
        result = false;
    }
    // Asked after the call, because the function itself may register the script; a failed call
    // does not prevent keeping it.
    if (FindRegisteredScriptByInstance(instance.get())) KeptInstances().push_back(std::move(instance));
    return result;
}

void CloseKeptScriptInstances() {
    // Moved out first, so code that runs while the instances close sees an empty list.
    auto list = std::move(KeptInstances());
    KeptInstances().clear();
    list.clear();
}
