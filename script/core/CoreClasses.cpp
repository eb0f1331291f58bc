#include "script/core/CoreClasses.h"

namespace {

// Registration order.
const ScriptClassDef* const kCoreRegistration[] = {
    &kOVScriptClass,
    &kOVFileUtilsClass,
    &kOVDictionaryClass,
    &kOVU128Class,
};

// Prelude order; a class without a text of its own contributes the newline alone.
const ScriptClassEntry kCorePrelude[] = {
    {&kOVFileUtilsClass, "ovFileUtils = OVFileUtils()"},
    {&kOVDictionaryClass, ""},
    {&kOVU128Class, ""},
};

}  // namespace

void RegisterCoreClasses(lua_State* L) {
    for (const ScriptClassDef* def : kCoreRegistration) RegisterScriptClass(L, *def);
}

void AppendCoreInitTexts(std::string& text) {
    for (const ScriptClassEntry& entry : kCorePrelude) {
        text += entry.initText;
        text += '\n';
    }
}
