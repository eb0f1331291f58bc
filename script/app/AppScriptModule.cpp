/*
 * Gives each script run the application's classes and then those of the added extensions.
 * RegisterClasses and GetInitScript walk the same table and list in the same order, so the
 * prelude's constructor calls match registered classes.
 */
#include "script/app/AppScriptModule.h"

#include <algorithm>
#include <vector>

#include "script/app/AppClasses.h"
#include "script/core/CoreClasses.h"

namespace {

// Registration and prelude order.
const ScriptClassEntry kAppClasses[] = {
    {&kOVAppClass, "ovApp = OVApp()"},
    {&kOVDebugClass, "ovDebug = OVDebug()"},
    {&kOVSystemClass, "ovSystem = OVSystem()"},
};

// Created on first use, so an extension can be added during static initialisation, before this
// file's globals exist.
std::vector<ScriptExtension*>& Extensions() {
    static std::vector<ScriptExtension*> list;
    return list;
}

AppScriptModule g_module;

}  // namespace

void AppScriptModule::RegisterClasses(lua_State* L) {
    for (const ScriptClassEntry& entry : kAppClasses) RegisterScriptClass(L, *entry.def);
    for (ScriptExtension* extension : Extensions()) extension->Register(L);
}

void AppScriptModule::GetInitScript(std::string& text) {
    for (const ScriptClassEntry& entry : kAppClasses) {
        text += entry.initText;
        text += '\n';
    }
    text += CollectExtensionInitTexts();
    text += '\n';
}

ScriptModule* GetAppScriptModule() { return &g_module; }

void AddScriptExtension(ScriptExtension* extension) {
    if (extension) Extensions().push_back(extension);
}

// Removes every entry of an extension added more than once; an unknown one changes nothing.
void RemoveScriptExtension(ScriptExtension* extension) {
    auto& list = Extensions();
    list.erase(std::remove(list.begin(), list.end(), extension), list.end());
}

std::string CollectExtensionInitTexts() {
    std::string text;
    for (ScriptExtension* extension : Extensions()) {
        // A null text counts as empty and leaves a blank line.
        const char* init = extension->GetInitText();
        text += init ? init : "";
        text += '\n';
    }
    return text;
}
