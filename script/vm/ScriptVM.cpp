/*
 * Runs scripts on one Lua 5.1 state behind the ScriptVM interface. CreateScriptVM builds the
 * object and then opens the state, giving Lua the object itself as allocator data; that pointer
 * serves both the byte count and the way back from a lua_State to its VM. Script text passes
 * through Load and its guarding reader before PCall runs it. Bindings check arguments through the
 * virtual methods or through the free functions at the end, which those methods share.
 */
#include "script/vm/ScriptVM.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "script/app/Actions.h"
#include "script/core/OVU128.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

// OpenLib hands a ScriptMethod array to Lua as luaL_Reg entries, so a different size or func
// offset would make Lua read wrong names and pointers.
static_assert(sizeof(ScriptMethod) == sizeof(luaL_Reg));
static_assert(offsetof(ScriptMethod, func) == offsetof(luaL_Reg, func));
// Type and CheckType pass these codes through unconverted, so both sets of numbers must agree.
static_assert(LUA_TBOOLEAN == kScriptTypeBoolean && LUA_TNUMBER == kScriptTypeNumber &&
              LUA_TSTRING == kScriptTypeString && LUA_TFUNCTION == kScriptTypeFunction &&
              LUA_TUSERDATA == kScriptTypeUserData && LUA_TNONE == kScriptTypeNone);

namespace {

constexpr char kPrecompiledMark = '\x1b';

// Lua 5.0's table.getn/setn over 5.1's length operator: n counts when set.
int TableGetN(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_getfield(L, 1, "n");
    // lua_isnumber also takes numeric text, so an n of "3" is returned as that string. With n = 5
    // on a two-item table the answer is 5, not 2.
    if (lua_isnumber(L, -1)) return 1;
    lua_pop(L, 1);
    lua_pushinteger(L, lua_Integer(lua_objlen(L, 1)));
    return 1;
}

// For a plain table just the field n changes: after setn(t, 3) getn(t) gives 3, while #t and the
// items stay as they were.
int TableSetN(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checknumber(L, 2);
    lua_pushvalue(L, 2);
    lua_setfield(L, 1, "n");
    return 0;
}

class LuaScriptVM final : public ScriptVM {
public:
    explicit LuaScriptVM(ScriptInstance* instance) : m_instance(instance) {}
    // lua_close frees its blocks through Allocate, which still updates m_bytes, so it must run
    // while the members are alive. m_L is null when Open failed.
    ~LuaScriptVM() {
        if (m_L) lua_close(m_L);
    }

    bool Open() {
        m_L = lua_newstate(&LuaScriptVM::Allocate, this);
        return m_L != nullptr;
    }

    static void* Allocate(void* ud, void* ptr, size_t oldSize, size_t newSize) {
        auto* vm = static_cast<LuaScriptVM*>(ud);
        if (newSize == 0) {
            std::free(ptr);
            vm->m_bytes -= oldSize;
            return nullptr;
        }
        void* p = std::realloc(ptr, newSize);
        // The unsigned difference wraps on shrinking and the sum wraps back: going from 100 to 40
        // bytes takes 60 off. When realloc fails the old block still lives, so the count stays.
        if (p) vm->m_bytes += newSize - oldSize;
        return p;
    }

    void CheckType(int narg, int type) override { luaL_checktype(m_L, narg, type); }
    void* ToUserData(int index) override { return lua_touserdata(m_L, index); }

    void* CheckUData(int narg, const char* className) override { return CheckObjectBlock(m_L, narg, className); }

    // className is stored as a pointer, not copied, so the text must outlive the userdata.
    int PushObjectBlock(void* object, const char* className) override {
        auto* block = static_cast<ScriptObjectBlock*>(lua_newuserdata(m_L, sizeof(ScriptObjectBlock)));
        block->object = object;
        block->className = nullptr;
        luaL_getmetatable(m_L, className);
        // An unregistered name yields nil here; the block then stays unmarked, and
        // CheckObjectBlock refuses it for a real class name.
        if (lua_istable(m_L, -1)) block->className = className;
        lua_setmetatable(m_L, -2);
        return 1;
    }

    [[noreturn]] void TypeError(int narg, const char* className) override { RaiseObjectTypeError(m_L, narg, className); }

    void* NewUserData(size_t size) override { return lua_newuserdata(m_L, size); }
    void GetMetatable(const char* className) override { luaL_getmetatable(m_L, className); }
    int SetMetatable(int index) override { return lua_setmetatable(m_L, index); }
    void NewTable() override { lua_newtable(m_L); }
    int GetTop() override { return lua_gettop(m_L); }
    int NewMetatable(const char* className) override { return luaL_newmetatable(m_L, className); }
    void PushLString(const char* text, size_t length) override { lua_pushlstring(m_L, text, length); }
    void PushValue(int index) override { lua_pushvalue(m_L, index); }
    void SetTable(int index) override { lua_settable(m_L, index); }
    void PushCClosure(ScriptCFunction function, int upvalues) override { lua_pushcclosure(m_L, function, upvalues); }
    void SetTop(int index) override { lua_settop(m_L, index); }

    // The list ends at an entry with a null name. The top upvalues stack values are copied into
    // each closure and then popped.
    void OpenLib(const char* libraryName, const ScriptMethod* methods, int upvalues) override {
        luaL_openlib(m_L, libraryName, reinterpret_cast<const luaL_Reg*>(methods), upvalues);
    }

    void PushString(const char* text) override { lua_pushstring(m_L, text); }
    double CheckNumber(int narg) override { return CheckNumberArgument(m_L, narg); }
    double CheckBoolean(int narg) override { return CheckBooleanArgument(m_L, narg); }
    const char* CheckString(int narg) override { return CheckStringArgument(m_L, narg); }
    void PushNumber(double value) override { PushNumberResult(m_L, value); }
    void PushBoolean(int value) override { lua_pushboolean(m_L, value); }
    int Type(int index) override { return lua_type(m_L, index); }

    void CheckU128(int narg, uint32_t words[4]) override {
        words[0] = words[1] = words[2] = words[3] = 0;
        // Numbers must not reach lua_tolstring, which would turn them into strings on the stack;
        // they take this branch with the other non-strings.
        if (lua_type(m_L, narg) != LUA_TSTRING) {
            ReadU128Argument(m_L, narg, words);
            return;
        }
        size_t length = 0;
        const char* text = lua_tolstring(m_L, narg, &length);
        ParseU128Text(text, length, words);
    }

    int PushU128(const uint32_t words[4]) override { return PushNewU128(m_L, words); }

    bool ExecuteAction(const char* action, const char* text) override { return InvokeActionText(action, text); }

    int TypeUserData() override { return LUA_TUSERDATA; }
    int GlobalsIndex() override { return LUA_GLOBALSINDEX; }
    int TypeNumber() override { return LUA_TNUMBER; }
    int TypeString() override { return LUA_TSTRING; }
    int TypeBoolean() override { return LUA_TBOOLEAN; }

    lua_State* GetState() override { return m_L; }

    void OpenLibraries() override {
        const lua_CFunction openers[] = {luaopen_table, luaopen_string, luaopen_math};
        for (lua_CFunction open : openers) {
            lua_pushcfunction(m_L, open);
            lua_call(m_L, 0, 0);
        }
        lua_getglobal(m_L, LUA_TABLIBNAME);
        lua_pushcfunction(m_L, TableGetN);
        lua_setfield(m_L, -2, "getn");
        lua_pushcfunction(m_L, TableSetN);
        lua_setfield(m_L, -2, "setn");
        lua_pop(m_L, 1);
        // 5.0 strings have no methods: drop the string metatable.
        lua_pushliteral(m_L, "");
        // Lua 5.1 has one metatable for all strings, so clearing it through one value is enough:
        // s:upper() then fails while string.upper(s) works. luaopen_string installs it, so this
        // must come after the openers.
        lua_pushnil(m_L);
        lua_setmetatable(m_L, -2);
        lua_pop(m_L, 1);
        // Empties the whole stack, including values pushed before this call.
        lua_settop(m_L, 0);
    }

    struct GuardedReader {
        ScriptChunkReader reader;
        void* data;
        bool first;
        bool refused;
    };

    static const char* ReadGuarded(lua_State*, void* ud, size_t* size) {
        auto* g = static_cast<GuardedReader*>(ud);
        const char* piece = g->reader(g->data, size);
        // The first byte of the chunk decides, so the test ends with the first non-empty piece.
        if (g->first && piece && *size > 0) {
            g->first = false;
            if (piece[0] == kPrecompiledMark) {
                // A null piece reads as the end of input, which is no error to Lua by itself; the
                // flag is what tells Load about the refusal.
                g->refused = true;
                *size = 0;
                return nullptr;
            }
        }
        return piece;
    }

    int Load(ScriptChunkReader reader, void* data, const char* chunkName) override {
        GuardedReader guarded{reader, data, true, false};
        int status = lua_load(m_L, &LuaScriptVM::ReadGuarded, &guarded, chunkName);
        if (guarded.refused) {
            if (status == 0) lua_pop(m_L, 1);
            lua_pushfstring(m_L, "%s: precompiled chunks are not run", chunkName);
            return LUA_ERRSYNTAX;
        }
        return status;
    }

    int PCall(int nargs, int nresults) override { return lua_pcall(m_L, nargs, nresults, 0); }
    void GetGlobal(const char* name) override { lua_getglobal(m_L, name); }
    // A number is turned into a string in its stack slot, and the text lives only while Lua still
    // holds the value.
    const char* ToString(int index) override { return lua_tostring(m_L, index); }
    double ToNumber(int index) override { return lua_tonumber(m_L, index); }
    bool ToBoolean(int index) override { return lua_toboolean(m_L, index) != 0; }

    [[noreturn]] void Error() override {
        lua_error(m_L);
        std::abort();  // lua_error does not return
    }

    bool GetFrameInfo(int level, ScriptFrameInfo* info) override {
        lua_Debug ar;
        if (!lua_getstack(m_L, level, &ar)) return false;
        if (!lua_getinfo(m_L, "lSn", &ar)) return false;
        // The texts point into Lua's own memory and are not copied. Lua leaves name null when it
        // finds none, so it becomes empty text.
        info->nameWhat = ar.namewhat ? ar.namewhat : "";
        info->name = ar.name ? ar.name : "";
        info->currentLine = ar.currentline;
        info->source = ar.source ? ar.source : "";
        return true;
    }

    size_t GetMemoryUse() override { return m_bytes; }
    ScriptInstance* GetInstance() override { return m_instance; }

private:
    lua_State* m_L = nullptr;
    ScriptInstance* m_instance;
    size_t m_bytes = 0;
};

}  // namespace

ScriptVM* CreateScriptVM(ScriptInstance* instance) {
    auto* vm = new (std::nothrow) LuaScriptVM(instance);
    if (vm && !vm->Open()) {
        delete vm;
        return nullptr;
    }
    return vm;
}

// The interface's destructor is protected and not virtual, so the delete must go through the
// concrete class.
void DestroyScriptVM(ScriptVM* vm) { delete static_cast<LuaScriptVM*>(vm); }

ScriptVM* GetScriptVM(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    // The pointer went into void* as a LuaScriptVM*, so it must come out as one before turning
    // into the base. L must belong to a state made by Open; its coroutines share the allocator.
    return static_cast<LuaScriptVM*>(ud);
}

double CheckBooleanArgument(lua_State* L, int narg) {
    // Lua counts 0 as true, so a number 0 gives 1.0. What falls through is false, nil or missing,
    // and the type tells false from the other two.
    if (lua_toboolean(L, narg)) return 1.0;
    if (lua_type(L, narg) == LUA_TBOOLEAN) return 0.0;
    const char* message =
        lua_pushfstring(L, "%s expected, got %s", lua_typename(L, LUA_TBOOLEAN), luaL_typename(L, narg));
    luaL_argerror(L, narg, message);
    return 0.0;
}

void* CheckObjectBlock(lua_State* L, int narg, const char* className) {
    // 5.1's luaL_checkudata raises; this one answers null for a wrong class.
    // A script object's block carries the name its metatable is registered
    // under (scripts cannot give a userdata another metatable), so the check
    // reads no table; the bindings pass their class's one name constant.
    void* block = lua_touserdata(L, narg);
    // The size is tested before the block is read as a ScriptObjectBlock; light userdata has
    // length 0 and stops here.
    if (!block || lua_objlen(L, narg) != sizeof(ScriptObjectBlock)) return nullptr;
    const char* marked = static_cast<const ScriptObjectBlock*>(block)->className;
    // Equal pointers need no text comparison; strcmp covers the same name held at another address.
    if (marked == className) return block;
    return marked && className && std::strcmp(marked, className) == 0 ? block : nullptr;
}

void RaiseObjectTypeError(lua_State* L, int narg, const char* className) {
    luaL_typerror(L, narg, className);
    std::abort();  // luaL_typerror does not return
}

double CheckNumberArgument(lua_State* L, int narg) {
    // What is not a number reads as 0: only a zero needs luaL_checknumber's look.
    const lua_Number number = lua_tonumber(L, narg);
    // NaN differs from 0 and is returned at once; numeric text such as "12" gives 12.
    return number != 0 ? number : luaL_checknumber(L, narg);
}

const char* CheckStringArgument(lua_State* L, int narg) {
    const char* text = lua_tolstring(L, narg, nullptr);
    return text ? text : luaL_checklstring(L, narg, nullptr);
}

void PushNumberResult(lua_State* L, double value) { lua_pushnumber(L, value); }
