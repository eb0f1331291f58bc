#pragma once
// The application's script module: the engine, host and system classes every
// script run gets besides the core ones, and the extensions added to them.
#include "script/core/ScriptInstance.h"

class ScriptExtension {
public:
    virtual ~ScriptExtension() = default;
    virtual void Register(lua_State* L) = 0;
    virtual const char* GetInitText() = 0;
};

class AppScriptModule final : public ScriptModule {
public:
    void RegisterClasses(lua_State* L) override;
    void GetInitScript(std::string& text) override;
};

ScriptModule* GetAppScriptModule();
// Extensions register after the module's classes, in the order added (not owned).
void AddScriptExtension(ScriptExtension* extension);
void RemoveScriptExtension(ScriptExtension* extension);
// Every extension's init text, each followed by a newline, built afresh.
std::string CollectExtensionInitTexts();
