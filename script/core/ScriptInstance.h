#pragma once
// A script file running in a Lua state of its own, the list of live instances,
// and the modules that contribute classes and prelude text.
#include <cstddef>
#include <string>

#include "script/vm/ScriptVM.h"

class FileStream;
class OVObject;

class ScriptModule {
public:
    virtual ~ScriptModule() = default;
    virtual void RegisterClasses(lua_State* L) = 0;
    // Appends the module's prelude text.
    virtual void GetInitScript(std::string& text) = 0;
};

class ScriptInstance {
public:
    ScriptInstance();
    ~ScriptInstance();
    ScriptInstance(const ScriptInstance&) = delete;
    ScriptInstance& operator=(const ScriptInstance&) = delete;

    // Prepares the state and runs the file; owns file whatever the result.
    bool Init(FileStream* file, ScriptModule* module);
    // Prelude, then the file; true when both loaded.
    bool LoadAndRun(ScriptModule* module);
    bool IsGlobalFunction(const char* name);
    // Calls the global function with up to two object arguments (a null first
    // and a given second pass one argument), protected.
    bool CallFunction(const char* name, OVObject* first, OVObject* second);
    void Close();

    bool IsOpen() const { return m_open; }
    ScriptVM* GetVM() const { return m_vm; }
    FileStream* GetFile() const { return m_file; }
    // The script file's folder up to its last '/', empty without one.
    const std::string& GetDirectory() const { return m_directory; }
    const char* GetFileName() const;
    // The number the prelude's OVScript(%d) names this instance by.
    int GetHandle() const { return m_handle; }
    // A run-time error in the prelude or the main chunk (logged, not a load failure).
    bool MainChunkFailed() const { return m_mainChunkFailed; }

private:
    bool m_open = false;
    ScriptVM* m_vm = nullptr;
    FileStream* m_file = nullptr;
    std::string m_directory;
    int m_handle;
    bool m_mainChunkFailed = false;
};

// The live instance whose VM holds L (the state's own record), or null.
ScriptInstance* FindScriptInstance(lua_State* L);
// The live instance with that handle, or null (handles are never reused).
ScriptInstance* FindScriptInstanceByHandle(int handle);
size_t CountLiveScriptInstances();

// Bytes a chunk read hands the VM at a time.
constexpr size_t kScriptChunkSize = 4096;
