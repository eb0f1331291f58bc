#pragma once
// The common binding of the script classes: registration, the class Check and
// Push pair, the collectors, the argument and result functions and the method
// thunks (Help and GetType included).
#include <cstdint>
#include <string>
#include <type_traits>

#include "script/core/OVObject.h"
#include "script/vm/ScriptVM.h"

struct ScriptClassDef {
    const char* name;
    const ScriptMethod* methods;   // null-terminated, "Help" and "GetType" first
    ScriptCFunction constructor;   // the global function named after the class
    ScriptCFunction collector;     // "__gc"
};

// Methods table, metatable ("__index", "__gc", "__metatable") and the global constructor.
void RegisterScriptClass(lua_State* L, const ScriptClassDef& def);

// Argument n must be a userdata of the class (else the class's type error);
// the pointer it holds (null for the classes without state).
inline void* CheckScriptObject(lua_State* L, int n, const char* className) {
    // A value of another type is refused naming the class as well.
    const auto* block = static_cast<const ScriptObjectBlock*>(CheckObjectBlock(L, n, className));
    if (!block) RaiseObjectTypeError(L, n, className);
    return block->object;
}
// A userdata holding object with the class's metatable; 1. The caller has
// added the reference the script object holds.
int PushScriptObject(lua_State* L, OVObject* object, const char* className);
// AddRef, then the object's own Push: hands a shared object to the script.
int PushObjectRef(lua_State* L, OVObject* object);
// For an object created only to be returned: the script object ends up holding
// the only reference.
int PushNewObject(lua_State* L, OVObject* created);

// "__gc" that releases the held object; "__gc" of the classes without state.
int ReleaseScriptObject(lua_State* L);
int NoScriptCollector(lua_State* L);

// Arguments from the running index (advanced by one).
inline int32_t GetArgInt(lua_State* L, int& arg) { return ScriptNumberToInt(CheckNumberArgument(L, arg++)); }
inline double GetArgDouble(lua_State* L, int& arg) { return CheckNumberArgument(L, arg++); }
inline float GetArgFloat(lua_State* L, int& arg) { return float(CheckNumberArgument(L, arg++)); }
inline bool GetArgBool(lua_State* L, int& arg) { return CheckBooleanArgument(L, arg++) != 0.0; }
std::string GetArgString(lua_State* L, int& arg);
// Any script object: the pointer it holds (null for the classes without state).
OVObject* GetArgObject(lua_State* L, int& arg);
OVObject* CheckAnyObject(lua_State* L, int n);
// True when argument n is present (the argument count reaches it).
bool HasArg(lua_State* L, int n);

// Results, counted in count.
inline void PushResultDouble(lua_State* L, double value, int& count) {
    PushNumberResult(L, value);
    ++count;
}
inline void PushResultInt(lua_State* L, int32_t value, int& count) { PushResultDouble(L, double(value), count); }
inline void PushResultUInt(lua_State* L, uint32_t value, int& count) { PushResultDouble(L, double(value), count); }
inline void PushResultFloat(lua_State* L, float value, int& count) { PushResultDouble(L, double(value), count); }
void PushResultBool(lua_State* L, bool value, int& count);
void PushResultString(lua_State* L, const std::string& value, int& count);
void PushResultCString(lua_State* L, const char* value, int& count);

// Logs the method names of a list after "Help" (skipping "GetType"), one line each.
void LogScriptMethods(const ScriptMethod* methods);

// Base of a class's binding description: Derived names kName and kMethods.
template <class Derived, class T>
struct ScriptClass {
    using Object = T;
    static T* Check(lua_State* L, int n) {
        void* p = CheckScriptObject(L, n, Derived::kName);
        if constexpr (std::is_void_v<T>) {
            return p;
        } else {
            return static_cast<T*>(static_cast<OVObject*>(p));
        }
    }
};

template <class C, int (*Impl)(lua_State*, typename C::Object*, int, int)>
int ScriptThunk(lua_State* L) {
    return Impl(L, C::Check(L, 1), 2, 0);
}

template <class C>
int ScriptHelp(lua_State* L) {
    C::Check(L, 1);
    LogScriptMethods(C::kMethods);
    return 0;
}

template <class C>
int ScriptGetType(lua_State* L) {
    C::Check(L, 1);
    GetScriptVM(L)->PushString(C::kName);
    return 1;
}

// The constructor of a class without state: a script object holding nothing.
template <class C>
int ScriptNewStateless(lua_State* L) {
    return PushScriptObject(L, nullptr, C::kName);
}
