#pragma once
// A script's handle on its own instance, and the registry of scripts that stay
// loaded after their run.
#include <string>

#include "script/core/Binding.h"

class ScriptInstance;

extern const NamedScriptTypeInfo kOVScriptType;

class OVScript final : public OVObject {
public:
    explicit OVScript(int handle) : OVObject(&kOVScriptType), m_handle(handle) {}
    int GetHandle() const { return m_handle; }
    // The live instance it names, or null once that instance is gone.
    ScriptInstance* GetInstance() const;

    static OVScript* Check(lua_State* L, int n);

private:
    int m_handle;
};

struct ScriptRegistration {
    OVScript* script;   // one reference held
    std::string name;
};

// False when a registration already holds a script of the same instance; a taken
// name is given to the new script.
bool RegisterScriptObject(const char* name, OVScript* script);
ScriptRegistration* FindRegisteredScript(const char* name);
ScriptRegistration* FindRegisteredScriptByInstance(const ScriptInstance* instance);
// Releases every registration (the host's shutdown).
void ClearScriptRegistrations();
