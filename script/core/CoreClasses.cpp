#include "script/core/CoreClasses.h"

namespace {

// Registration order.
const ScriptClassDef* const kCoreRegistration[] = {
    &kOVScriptClass,
    &kOVFileClass,
    &kOVFileUtilsClass,
    &kOVStructClass,
    &kOVStructDefClass,
    &kOVArrayClass,
    &kOVBinUtilsClass,
    &kOVDictionaryClass,
    &kOVU128Class,
};

// Prelude order; a class without a text of its own contributes the newline alone.
const ScriptClassEntry kCorePrelude[] = {
    {&kOVFileClass, ""},
    {&kOVFileUtilsClass, "ovFileUtils = OVFileUtils()"},
    {&kOVStructClass, ""},
    {&kOVArrayClass, ""},
    {&kOVStructDefClass,
     "OV_UBYTE = 0\nOV_SBYTE = 1\nOV_UWORD = 2\nOV_SWORD = 3\nOV_UDWORD = 4\nOV_SDWORD = 5\nOV_STRING = 6\n"
     "OV_STRINGSZ = 7\nOV_FLOAT = 8\nOV_DOUBLE = 9\nOV_ARRAY = 10\n"},
    {&kOVBinUtilsClass, "ovBinUtils = OVBinUtils()"},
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
