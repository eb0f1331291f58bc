/*
 * Gives a script an object that refers to its own instance by number, and keeps a process-wide
 * registry of named scripts. The object stores only the handle, so each use looks the instance up
 * again and copes with its having closed. A registry entry owns one reference to its script, taken
 * when the script is stored and dropped when it is replaced or the registry is cleared.
 */
#include "script/core/OVScript.h"

#include <memory>
#include <vector>

#include "script/core/CoreClasses.h"
#include "script/core/ScriptInstance.h"
#include "script/core/ScriptLog.h"

const NamedScriptTypeInfo kOVScriptType("OVScript");

namespace {

// Entries are held by pointer, so the addresses the finders return stay valid when the vector
// grows.
std::vector<std::unique_ptr<ScriptRegistration>>& Registrations() {
    static std::vector<std::unique_ptr<ScriptRegistration>> list;
    return list;
}

struct ScriptObjectClass : ScriptClass<ScriptObjectClass, OVScript> {
    static constexpr const char* kName = "OVScript";
    static const ScriptMethod kMethods[];
};

int New(lua_State* L) {
    int arg = 1;
    const int32_t handle = GetArgInt(L, arg);
    if (!FindScriptInstanceByHandle(handle)) {
        ScriptWarning(L, "No script instance has the handle (%i)", handle);
        return 0;
    }
    return PushNewObject(L, new OVScript(handle));
}

int GetPath(lua_State* L, OVScript* script, int, int results) {
    ScriptInstance* instance = script->GetInstance();
    PushResultString(L, instance ? instance->GetDirectory() : std::string(), results);
    return results;
}

using C = ScriptObjectClass;
const ScriptMethod ScriptObjectClass::kMethods[] = {
    {"Help", ScriptHelp<C>},
    {"GetType", ScriptGetType<C>},
    {"GetPath", ScriptThunk<C, GetPath>},
    {nullptr, nullptr},
};

}  // namespace

ScriptInstance* OVScript::GetInstance() const { return FindScriptInstanceByHandle(m_handle); }

OVScript* OVScript::Check(lua_State* L, int n) { return ScriptObjectClass::Check(L, n); }

bool RegisterScriptObject(const char* name, OVScript* script) {
    if (!script) return false;
    auto& list = Registrations();
    // This pass covers the whole list before anything changes: an instance that is already
    // registered is refused even under a different name.
    for (auto& r : list) {
        if (r->script->GetHandle() == script->GetHandle()) return false;
    }
    for (auto& r : list) {
        if (r->name == name) {
            script->AddRef();
            r->script->Release();
            // The entry itself is reused, so a pointer to it obtained earlier now leads to the new
            // script.
            r->script = script;
            return true;
        }
    }
    script->AddRef();
    list.push_back(std::make_unique<ScriptRegistration>(ScriptRegistration{script, name}));
    return true;
}

ScriptRegistration* FindRegisteredScript(const char* name) {
    for (auto& r : Registrations()) {
        if (r->name == name) return r.get();
    }
    return nullptr;
}

ScriptRegistration* FindRegisteredScriptByInstance(const ScriptInstance* instance) {
    if (!instance) return nullptr;
    for (auto& r : Registrations()) {
        if (r->script->GetHandle() == instance->GetHandle()) return r.get();
    }
    return nullptr;
}

void ClearScriptRegistrations() {
    // The list is moved out first, so code reached from a Release finds the registry already
    // empty.
    auto list = std::move(Registrations());
    Registrations().clear();
    for (auto& r : list) r->script->Release();
}

const ScriptClassDef kOVScriptClass{"OVScript", ScriptObjectClass::kMethods, New, ReleaseScriptObject};
