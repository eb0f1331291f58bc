#pragma once
// The script VM interface: every binding, argument check and result push of the
// script host goes through ScriptVM. One implementation over one Lua 5.1 state;
// script/vm/ScriptVM.cpp is the only file that sees the Lua headers.
#include <cstddef>
#include <cstdint>

struct lua_State;
using ScriptCFunction = int (*)(lua_State*);

// One entry of a method list, laid out as the VM's library registration entry.
struct ScriptMethod {
    const char* name;
    ScriptCFunction func;
};

class ScriptInstance;

// Type codes as the interface answers them.
enum ScriptType : int {
    kScriptTypeNone = -1,
    kScriptTypeNil = 0,
    kScriptTypeBoolean = 1,
    kScriptTypeLightUserData = 2,
    kScriptTypeNumber = 3,
    kScriptTypeString = 4,
    kScriptTypeTable = 5,
    kScriptTypeFunction = 6,
    kScriptTypeUserData = 7,
};

// The block of a script object: the native object it holds (first, as every
// binding reads it) and the class name its metatable is registered under
// (null when none was).
struct ScriptObjectBlock {
    void* object;
    const char* className;
};

// Reader of a chunk being loaded: the next piece and its size, null when done.
using ScriptChunkReader = const char* (*)(void* data, size_t* size);

// Where a script function called from: the frame's name kind, name, line, source.
struct ScriptFrameInfo {
    const char* nameWhat = "";
    const char* name = "";
    int currentLine = -1;
    const char* source = "";
};

class ScriptVM {
public:
    // Errors raised by these never return: the VM unwinds to the protected call.
    virtual void CheckType(int narg, int type) = 0;
    virtual void* ToUserData(int index) = 0;
    // The userdata's block when its metatable is the one registered under name, else null.
    virtual void* CheckUData(int narg, const char* className) = 0;
    [[noreturn]] virtual void TypeError(int narg, const char* className) = 0;
    virtual void* NewUserData(size_t size) = 0;
    virtual void GetMetatable(const char* className) = 0;
    virtual int SetMetatable(int index) = 0;
    virtual void NewTable() = 0;
    virtual int GetTop() = 0;
    virtual int NewMetatable(const char* className) = 0;
    virtual void PushLString(const char* text, size_t length) = 0;
    virtual void PushValue(int index) = 0;
    virtual void SetTable(int index) = 0;
    virtual void PushCClosure(ScriptCFunction function, int upvalues) = 0;
    virtual void SetTop(int index) = 0;
    virtual void OpenLib(const char* libraryName, const ScriptMethod* methods, int upvalues) = 0;
    virtual void PushString(const char* text) = 0;
    virtual double CheckNumber(int narg) = 0;
    virtual double CheckBoolean(int narg) = 0;
    virtual const char* CheckString(int narg) = 0;
    virtual void PushNumber(double value) = 0;
    virtual void PushBoolean(int value) = 0;
    virtual int Type(int index) = 0;
    virtual void CheckU128(int narg, uint32_t words[4]) = 0;
    virtual int PushU128(const uint32_t words[4]) = 0;
    virtual bool ExecuteAction(const char* action, const char* text) = 0;
    virtual int TypeUserData() = 0;
    virtual int GlobalsIndex() = 0;
    virtual int TypeNumber() = 0;
    virtual int TypeString() = 0;
    virtual int TypeBoolean() = 0;
    // A script object of a registered class holding object (NewUserData,
    // GetMetatable and SetMetatable in one, the block marked for CheckUData); 1.
    virtual int PushObjectBlock(void* object, const char* className) = 0;

    // What the script instance needs besides the binding operations.
    virtual lua_State* GetState() = 0;
    // Opens the table, string and math libraries (with the 5.0 table.getn/setn).
    virtual void OpenLibraries() = 0;
    // Loads a chunk (text only: a precompiled chunk is refused); 0 on success,
    // else the error message is on top.
    virtual int Load(ScriptChunkReader reader, void* data, const char* chunkName) = 0;
    // Protected call of the function below nargs arguments; 0 on success.
    virtual int PCall(int nargs, int nresults) = 0;
    virtual void GetGlobal(const char* name) = 0;
    // Text of the value at index (numbers converted), null for other types.
    virtual const char* ToString(int index) = 0;
    virtual double ToNumber(int index) = 0;
    virtual bool ToBoolean(int index) = 0;
    // Raises the value on top as the script error.
    [[noreturn]] virtual void Error() = 0;
    // The activation record of a stack level (0 the running binding); false when none.
    virtual bool GetFrameInfo(int level, ScriptFrameInfo* info) = 0;
    // Bytes the state holds.
    virtual size_t GetMemoryUse() = 0;
    virtual ScriptInstance* GetInstance() = 0;

protected:
    ~ScriptVM() = default;
};

// A new VM over a fresh state, serving instance; null when the state cannot be made.
ScriptVM* CreateScriptVM(ScriptInstance* instance);
// Closes the state and frees the VM.
void DestroyScriptVM(ScriptVM* vm);

// The VM of the state a binding was called with (constant time: the VM is the
// state's allocator data).
ScriptVM* GetScriptVM(lua_State* L);

// The boolean argument check: anything but nil and false is 1.0, false 0.0,
// nil or a missing argument an argument error.
double CheckBooleanArgument(lua_State* L, int narg);

// The operations a bound call makes on every call, over the state alone (no VM
// lookup, no virtual call); the VM's CheckUData, TypeError, CheckNumber,
// CheckString and PushNumber are these.
void* CheckObjectBlock(lua_State* L, int narg, const char* className);
[[noreturn]] void RaiseObjectTypeError(lua_State* L, int narg, const char* className);
double CheckNumberArgument(lua_State* L, int narg);
const char* CheckStringArgument(lua_State* L, int narg);
void PushNumberResult(lua_State* L, double value);

// True when a script number truncates to a 64-bit integer (false for NaN,
// infinities and values beyond 64 bits).
inline bool ScriptNumberTruncates(double value) {
    // 2^63: the first value beyond a signed 64-bit integer.
    constexpr double kInt64Limit = 9223372036854775808.0;
    return value > -kInt64Limit && value < kInt64Limit;
}
// Script number to an integer parameter: truncated toward zero to 64 bits, the
// low 32 bits kept; NaN, infinities and values beyond 64 bits give 0.
inline int32_t ScriptNumberToInt(double value) {
    if (!ScriptNumberTruncates(value)) return 0;
    return int32_t(uint32_t(uint64_t(int64_t(value))));
}
