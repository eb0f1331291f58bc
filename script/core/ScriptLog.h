#pragma once
// The script host's log: one installed listener receives every text; errors and
// warnings of scripts and bindings are formatted here.
#include "script/vm/ScriptVM.h"

class ScriptLogListener {
public:
    virtual ~ScriptLogListener() = default;
    virtual void OnText(const char* text) = 0;
};

// Process-wide; null drops every text.
void SetScriptLogListener(ScriptLogListener* listener);
ScriptLogListener* GetScriptLogListener();

void ScriptLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "ERROR: <file>:<message>", the message verbatim. A message that begins with the
// file's own name (as the VM's positions do) is not given the name twice.
void ScriptError(lua_State* L, const char* message);
// "WARNING: <file>:[<kind> <name>]:<line>: <message>" when a script function
// called the binding, else "WARNING: <message>". L may be null (no script).
void ScriptWarning(lua_State* L, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Raises the formatted message as a script error; never returns.
[[noreturn]] void RaiseScriptError(ScriptVM* vm, const char* format, ...) __attribute__((format(printf, 2, 3)));
