/*
 * Gives scripts a debug object that writes to the log and can name an action to run on logged
 * text. SetODSHook stores the name in g_hookAction, and ODSHookListener::OnText hands its text to
 * RunODSHook, which invokes that action. The debug objects share one name, which exists from the
 * first New until the last Gc, so a script must keep an object for its hook to stay set.
 */
#include <cstdio>
#include <cstring>
#include <memory>

#include "script/app/Actions.h"
#include "script/app/AppClasses.h"
#include "script/core/OVDictionary.h"

namespace {

// The hook action's name lives while any OVDebug script object does.
int g_debugObjects = 0;
std::unique_ptr<std::string> g_hookAction;
bool g_inHook = false;

struct DebugClass : ScriptClass<DebugClass, void> {
    static constexpr const char* kName = "OVDebug";
    static const ScriptMethod kMethods[];
};

int New(lua_State* L) {
    if (g_debugObjects++ == 0) g_hookAction = std::make_unique<std::string>();
    return PushScriptObject(L, nullptr, DebugClass::kName);
}

int Gc(lua_State*) {
    if (g_debugObjects > 0 && --g_debugObjects == 0) g_hookAction.reset();
    return 0;
}

int ODS(lua_State* L, void*, int arg, int results) {
    const std::string text = GetArgString(L, arg);
    // Passed as an argument, not as the format, so a % in the script's text is printed as it
    // stands.
    ScriptLog("%s", text.c_str());
    return results;
}

int Warning(lua_State* L, void*, int arg, int results) {
    const std::string text = GetArgString(L, arg);
    ScriptLog("WARNING:%s", text.c_str());
    return results;
}

int SetODSHook(lua_State* L, void*, int arg, int results) {
    const std::string action = GetArgString(L, arg);
    if (g_hookAction) *g_hookAction = action;
    return results;
}

using C = DebugClass;
const ScriptMethod DebugClass::kMethods[] = {
    {"Help", ScriptHelp<C>},
    {"GetType", ScriptGetType<C>},
    {"ODS", ScriptThunk<C, ODS>},
    {"WARNING", ScriptThunk<C, Warning>},
    {"SetODSHook", ScriptThunk<C, SetODSHook>},
    {nullptr, nullptr},
};

}  // namespace

void RunODSHook(const char* text) {
    // g_inHook keeps the action from being started again by text that arrives here while it is
    // still running.
    if (!g_hookAction || g_hookAction->empty() || g_inHook) return;
    g_inHook = true;
    // A copy, because the running action may call SetODSHook or let the last debug object be
    // collected, and either changes or frees the shared string.
    const std::string action = *g_hookAction;
    ScriptRef<OVDictionary> params(OVDictionary::Create());
    params->SetString("Text", text);
    InvokeAction(action.c_str(), params.get(), nullptr);
    g_inHook = false;
}

void ODSHookListener::OnText(const char* text) {
    if (m_echo) {
        const size_t n = std::strlen(text);
        std::fprintf(stderr, "%s%s", text, n > 0 && text[n - 1] == '\n' ? "" : "\n");
    }
    RunODSHook(text);
}

const ScriptClassDef kOVDebugClass{"OVDebug", DebugClass::kMethods, New, Gc};
