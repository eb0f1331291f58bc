/*
 * Connects C++ objects to script values: it registers classes, wraps objects in userdata, and
 * reads arguments and pushes results. A script object owns one reference to its C++ object, taken
 * when it is pushed and dropped by ReleaseScriptObject when it is collected. The argument
 * functions advance the index and the result functions raise the count, so calls made in sequence
 * handle successive values.
 */
#include "script/core/Binding.h"

#include "script/core/ScriptLog.h"

int NamedScriptTypeInfo::Push(lua_State* L, OVObject* object) const {
    return PushScriptObject(L, object, m_name);
}

void RegisterScriptClass(lua_State* L, const ScriptClassDef& def) {
    ScriptVM* vm = GetScriptVM(L);
    vm->NewTable();
    const int methods = vm->GetTop();
    vm->NewMetatable(def.name);
    const int meta = vm->GetTop();
    // With this field set, a script asking for the metatable gets the methods table instead and
    // can't replace the metatable. The lengths passed here and below leave out the terminating
    // zero.
    vm->PushLString("__metatable", 11);
    vm->PushValue(methods);
    vm->SetTable(meta);
    vm->PushLString("__gc", 4);
    vm->PushCClosure(def.collector, 0);
    vm->SetTable(meta);
    vm->PushLString("__index", 7);
    vm->PushValue(methods);
    vm->SetTable(meta);
    // Pops the metatable, which leaves the methods table on top, where OpenLib with a null name
    // puts the functions.
    vm->SetTop(-2);
    vm->OpenLib(nullptr, def.methods, 0);
    vm->SetTop(-2);
    vm->PushString(def.name);
    vm->PushCClosure(def.constructor, 0);
    vm->SetTable(vm->GlobalsIndex());
}

int PushScriptObject(lua_State* L, OVObject* object, const char* className) {
    return GetScriptVM(L)->PushObjectBlock(object, className);
}

int PushObjectRef(lua_State* L, OVObject* object) {
    object->AddRef();
    return object->GetTypeInfo()->Push(L, object);
}

int PushNewObject(lua_State* L, OVObject* created) {
    // Takes over the creation reference and drops it on return: the count goes from 1 to 2 in
    // PushObjectRef, then back to 1, held by the script object.
    ScriptRef<OVObject> creation(created);
    return PushObjectRef(L, created);
}

int ReleaseScriptObject(lua_State* L) {
    void* block = GetScriptVM(L)->ToUserData(1);
    if (!block) return 0;
    // The block is emptied before the release, so a second call on it finds null and releases
    // nothing.
    auto* object = static_cast<OVObject*>(*static_cast<void**>(block));
    *static_cast<void**>(block) = nullptr;
    if (object) object->Release();
    return 0;
}

int NoScriptCollector(lua_State*) { return 0; }

std::string GetArgString(lua_State* L, int& arg) { return CheckStringArgument(L, arg++); }

OVObject* CheckAnyObject(lua_State* L, int n) {
    ScriptVM* vm = GetScriptVM(L);
    vm->CheckType(n, vm->TypeUserData());
    return static_cast<OVObject*>(*static_cast<void**>(vm->ToUserData(n)));
}

OVObject* GetArgObject(lua_State* L, int& arg) { return CheckAnyObject(L, arg++); }

bool HasArg(lua_State* L, int n) { return GetScriptVM(L)->GetTop() >= n; }

void PushResultBool(lua_State* L, bool value, int& count) {
    GetScriptVM(L)->PushBoolean(value ? 1 : 0);
    ++count;
}

void PushResultString(lua_State* L, const std::string& value, int& count) {
    // Pushed with its length, so zero bytes inside the text are kept.
    GetScriptVM(L)->PushLString(value.data(), value.size());
    ++count;
}

void PushResultCString(lua_State* L, const char* value, int& count) {
    GetScriptVM(L)->PushString(value ? value : "");
    ++count;
}

void LogScriptMethods(const ScriptMethod* methods) {
    // Starts at the second entry, which is why "Help" must come first in a methods list.
    for (const ScriptMethod* m = methods + 1; m->name; ++m) {
        if (std::string_view(m->name) == "GetType") continue;
        ScriptLog("    %s", m->name);
    }
}
