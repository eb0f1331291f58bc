#pragma once
// The script run behind "ExecuteScript" and "ExecuteDir": a script file in a
// fresh instance, one function of it called, the instance kept only when the
// script registered itself.
#include "script/vm/ScriptVM.h"

class OVDictionary;

// Nested runs (a script running a script running ...) stop at this depth.
constexpr int kMaxNestedScriptRuns = 32;

struct ScriptRunReport {
    bool mainChunkFailed = false;   // the prelude or the main chunk raised an error
    bool functionMissing = false;   // a function was named and the script has none of that name
};

// Warnings go through ScriptWarning on the caller's state (null: none).
// A null or empty function name calls nothing.
bool ExecuteScriptFile(lua_State* caller, const char* path, const char* function, OVDictionary* params,
                       bool warnIfMissing, ScriptRunReport* report = nullptr);

// Closes and frees the instances that registered scripts kept (the host's shutdown).
void CloseKeptScriptInstances();
