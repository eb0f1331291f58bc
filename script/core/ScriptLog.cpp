/*
 * Formats log texts and passes them to the single installed listener. Errors and warnings are
 * given their script's file name, and warnings where possible the calling function and line,
 * before they go out through ScriptLog. RaiseScriptError takes another path: it turns its text
 * into an error inside the VM and does not log it.
 */
#include "script/core/ScriptLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "script/core/ScriptInstance.h"

namespace {

std::atomic<ScriptLogListener*> g_listener{nullptr};

std::string FormatV(const char* format, va_list args) {
    // Measuring uses up a va_list, and args is needed again for the real formatting, so the first
    // pass works on a copy.
    va_list counting;
    va_copy(counting, args);
    const int n = std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    if (n <= 0) return {};
    std::string text(size_t(n), '\0');
    std::vsnprintf(text.data(), size_t(n) + 1, format, args);
    return text;
}

void LogText(const char* text) {
    // One load serves both the test and the call, so a listener replaced in between cannot turn
    // the pointer null.
    if (ScriptLogListener* listener = g_listener.load()) listener->OnText(text);
}

const char* InstanceFileName(lua_State* L) {
    ScriptInstance* instance = L ? FindScriptInstance(L) : nullptr;
    return instance ? instance->GetFileName() : "";
}

}  // namespace

void SetScriptLogListener(ScriptLogListener* listener) { g_listener.store(listener); }
ScriptLogListener* GetScriptLogListener() { return g_listener.load(); }

void ScriptLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    LogText(text.c_str());
}

void ScriptError(lua_State* L, const char* message) {
    const char* file = InstanceFileName(L);
    const char* text = message ? message : "";
    const size_t n = std::strlen(file);
    // With file "a.lua", the message "a.lua:3: bad" is cut to "3: bad" and logged as "ERROR:
    // a.lua:3: bad". The n > 0 test keeps a leading ':' when there is no file name.
    if (n > 0 && std::strncmp(text, file, n) == 0 && text[n] == ':') text += n + 1;
    ScriptLog("ERROR: %s:%s", file, text);
}

void ScriptWarning(lua_State* L, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = FormatV(format, args);
    va_end(args);
    ScriptFrameInfo caller;
    ScriptFrameInfo self;
    ScriptVM* vm = L ? GetScriptVM(L) : nullptr;
    // Level 0 is the running binding and level 1 its caller; only the caller's details are
    // printed.
    if (vm && vm->GetFrameInfo(1, &caller) && vm->GetFrameInfo(0, &self)) {
        ScriptLog("WARNING: %s:[%s %s]:%i: %s", InstanceFileName(L), caller.nameWhat, caller.name,
                  caller.currentLine, message.c_str());
    } else {
        ScriptLog("WARNING: %s", message.c_str());
    }
}

void RaiseScriptError(ScriptVM* vm, const char* format, ...) {
    std::string message;
    {
        va_list args;
        va_start(args, format);
        message = FormatV(format, args);
        va_end(args);
        vm->PushLString(message.data(), message.size());
    }
    // Lua's unwinding may skip destructors, so the string's memory is freed by hand; the VM
    // already has the text.
    message.clear();
    message.shrink_to_fit();
    vm->Error();
    std::abort();  // Error unwinds to the protected call
}
