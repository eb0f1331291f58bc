/*
 * Runs a script file in a Lua state of its own and tracks which instances are live. Init creates
 * the VM, registers the classes, then runs the prelude and the file; after that CallFunction can
 * reach the script's globals until Close destroys the state. An instance is in the live list only
 * from the creation of its VM until Close, which is what makes handle lookups fail for finished
 * scripts.
 */
#include "script/core/ScriptInstance.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/FileStream.h"
#include "script/core/Binding.h"
#include "script/core/CoreClasses.h"
#include "script/core/ScriptLog.h"

namespace {

std::vector<ScriptInstance*>& LiveInstances() {
    static std::vector<ScriptInstance*> list;
    return list;
}

int g_nextHandle = 1;

// The VM is given a pointer into text, so this object has to outlive the load that reads from it.
struct PreludeReader {
    ScriptInstance* instance;
    ScriptModule* module;
    std::string text;   // belongs to this load alone
    bool delivered = false;
};

const char* ReadPreludeChunk(void* data, size_t* size) {
    auto* r = static_cast<PreludeReader*>(data);
    // The prelude goes out as one piece; the second call returns null, which tells Lua the chunk
    // has ended.
    if (r->delivered) {
        *size = 0;
        return nullptr;
    }
    r->delivered = true;
    char line[64];
    // Handle 7 gives "ovScript = OVScript(7)". It comes first, so the core and module texts after
    // it can use ovScript.
    std::snprintf(line, sizeof line, "ovScript = OVScript(%d)\n", r->instance->GetHandle());
    r->text = line;
    AppendCoreInitTexts(r->text);
    if (r->module) r->module->GetInitScript(r->text);
    *size = r->text.size();
    return r->text.data();
}

struct FileReader {
    FileStream* file;
    char buffer[kScriptChunkSize];
};

const char* ReadScriptChunk(void* data, size_t* size) {
    auto* r = static_cast<FileReader*>(data);
    const size_t n = r->file->Read(r->buffer, 1, kScriptChunkSize);
    *size = n;
    return n ? r->buffer : nullptr;
}

}  // namespace

ScriptInstance::ScriptInstance() : m_handle(g_nextHandle++) {}

ScriptInstance::~ScriptInstance() {
    // Close still uses m_file, so the stream is deleted only afterwards.
    Close();
    delete m_file;
}

const char* ScriptInstance::GetFileName() const { return m_file ? m_file->GetName() : ""; }

bool ScriptInstance::Init(FileStream* file, ScriptModule* module) {
    Close();
    // A repeated Init may pass the stream already owned; deleting it then would leave m_file
    // dangling.
    if (file != m_file) {
        delete m_file;
        m_file = file;
    }
    m_mainChunkFailed = false;
    m_vm = CreateScriptVM(this);
    if (!m_vm) return false;
    // Must come before the load: the prelude's OVScript call looks this instance up in the list
    // and gets no object if it is absent.
    LiveInstances().push_back(this);
    // Close returns at once while this is false, so it is set before any step whose failure needs
    // the VM destroyed.
    m_open = true;
    lua_State* L = m_vm->GetState();
    m_vm->OpenLibraries();
    RegisterCoreClasses(L);
    if (module) module->RegisterClasses(L);
    bool ok = false;
    if (m_file) {
        ok = LoadAndRun(module);
        if (ok) {
            // "scripts/a/b.lua" gives "scripts/a/", and "b.lua" gives an empty directory.
            const std::string name = m_file->GetName();
            const size_t slash = name.rfind('/');
            m_directory = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
        }
    }
    m_vm->SetTop(0);
    // Without a file ok is still false, so Init fails and closes the state here as well.
    if (!ok) Close();
    return ok;
}

bool ScriptInstance::LoadAndRun(ScriptModule* module) {
    // False when the chunk does not compile; a chunk that fails while it runs
    // marks the main chunk failed and lets the next one run.
    auto run = [this](ScriptChunkReader read, void* data, const char* chunkName) {
        if (m_vm->Load(read, data, chunkName) != 0) {
            // The message lies on the VM's stack, so it is logged before SetTop discards it.
            ScriptError(m_vm->GetState(), m_vm->ToString(-1));
            m_vm->SetTop(0);
            return false;
        }
        if (m_vm->PCall(0, 0) != 0) {
            m_mainChunkFailed = true;
            ScriptError(m_vm->GetState(), m_vm->ToString(-1));
        }
        m_vm->SetTop(0);
        return true;
    };
    PreludeReader prelude{this, module, {}, false};
    if (!run(&ReadPreludeChunk, &prelude, "=ovtrackerinstance")) return false;
    // Lua treats a chunk name starting with '@' as a file name and begins error positions with it;
    // ScriptError drops that repeated name.
    const std::string chunkName = std::string("@") + GetFileName();
    auto reader = std::make_unique<FileReader>();
    reader->file = m_file;
    return run(&ReadScriptChunk, reader.get(), chunkName.c_str());
}

bool ScriptInstance::IsGlobalFunction(const char* name) {
    if (!m_open) return false;
    m_vm->GetGlobal(name ? name : "");
    const bool isFunction = m_vm->Type(-1) == kScriptTypeFunction;
    m_vm->SetTop(0);
    return isFunction;
}

bool ScriptInstance::CallFunction(const char* name, OVObject* first, OVObject* second) {
    if (!m_open) return false;
    lua_State* L = m_vm->GetState();
    m_vm->GetGlobal(name ? name : "");
    int nargs = 0;
    for (OVObject* object : {first, second}) {
        if (!object) continue;
        PushObjectRef(L, object);
        ++nargs;
    }
    const bool ok = m_vm->PCall(nargs, 0) == 0;
    if (!ok) ScriptError(L, m_vm->ToString(-1));
    m_vm->SetTop(0);
    return ok;
}

void ScriptInstance::Close() {
    // Makes repeated calls harmless: Init, a failed Init and the destructor can each call Close.
    // The stream is closed here but stays owned by the instance.
    if (!m_open) return;
    // Collectors run while the state closes and find their VM through it.
    DestroyScriptVM(m_vm);
    m_vm = nullptr;
    auto& list = LiveInstances();
    // Leaves the list only after the state is destroyed, so a handle lookup made by a collector
    // still finds this instance.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (m_file && m_file->IsOpen()) m_file->Close();
    m_open = false;
}

ScriptInstance* FindScriptInstance(lua_State* L) {
    ScriptVM* vm = L ? GetScriptVM(L) : nullptr;
    return vm ? vm->GetInstance() : nullptr;
}

ScriptInstance* FindScriptInstanceByHandle(int handle) {
    for (ScriptInstance* instance : LiveInstances()) {
        if (instance->GetHandle() == handle) return instance;
    }
    return nullptr;
}

size_t CountLiveScriptInstances() { return LiveInstances().size(); }
