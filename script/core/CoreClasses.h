#pragma once
// The classes every script instance registers, and their prelude texts.
#include <string>

#include "script/core/Binding.h"

// A class as a module lists it: its binding and its prelude line (may be empty).
struct ScriptClassEntry {
    const ScriptClassDef* def;
    const char* initText;
};

void RegisterCoreClasses(lua_State* L);
// The core classes' init texts in prelude order, each followed by a newline.
void AppendCoreInitTexts(std::string& text);

extern const ScriptClassDef kOVScriptClass;
extern const ScriptClassDef kOVFileUtilsClass;
extern const ScriptClassDef kOVDictionaryClass;
extern const ScriptClassDef kOVU128Class;
