/*
 * Binds action names to script functions and lets one thread, the script thread, run them.
 * InvokeAction called there runs the function at once; from another thread it queues a request and
 * blocks until RunActionLoop runs or refuses it. StartScriptHost must come first, and requests are
 * accepted only once a loop has started. The queue is guarded by queueLock, while records and
 * dictionaries have no lock and belong to the script thread.
 */
#include "script/app/Actions.h"

#include <atomic>
#include <memory>
#include <thread>
#include <unordered_map>

#include "engine/core/Sync.h"
#include "engine/player/SndPlayer.h"
#include "platform/sync/Sync.h"
#include "script/app/PlayerMessages.h"
#include "script/core/OVDictionary.h"
#include "script/core/OVScript.h"
#include "script/core/ScriptInstance.h"
#include "script/core/ScriptLog.h"
#include "script/core/ScriptRun.h"

namespace {

// Lives on the stack of the requesting thread, which waits on done; the queue holds only its
// address.
struct PendingAction {
    SyncEvent* done;
    std::string action;
    OVObject* params;   // one reference held, or null
    bool ran = false;
};

struct NamedDictionary {
    std::string name;
    OVDictionary* dictionary;   // one reference held
};

// records owns the actions, while actionList keeps their order and actionMap finds them by name.
// Both hold plain pointers, which stay valid as records grows because each record is allocated
// separately.
struct ScriptHostState {
    std::vector<std::unique_ptr<ActionRecord>> records;
    std::vector<ActionRecord*> actionList;
    std::unordered_map<std::string, ActionRecord*> actionMap;

    plat::Mutex queueLock;
    std::vector<PendingAction*> queue;   // under queueLock
    bool accepting = false;              // under queueLock: a loop serves requests
    std::unique_ptr<SyncEvent> wake;

    // Atomic because other threads read the id and the quit flag without taking queueLock.
    std::atomic<std::thread::id> scriptThread{};
    std::atomic<bool> quit{false};
    int loopDepth = 0;

    std::vector<NamedDictionary> dictionaries;

    HeadlessGUIRoot headless;
    GUIManager* root = nullptr;
    void* instanceHandle = nullptr;
};

ScriptHostState& Host() {
    static ScriptHostState host;
    return host;
}

// The reference is released and ran is written before Signal, because the request may be gone as
// soon as its thread wakes.
void Finish(PendingAction* request, bool ran) {
    if (request->params) request->params->Release();
    request->params = nullptr;
    request->ran = ran;
    request->done->Signal();   // the requester frees the request from here on
}

// Refuses what waits in the queue and stops accepting more.
void RefuseQueued() {
    ScriptHostState& h = Host();
    std::vector<PendingAction*> batch;
    {
        // Closing and emptying happen under one lock, so no request can slip in between and wait
        // forever. The requests are finished after the lock is released.
        plat::MutexGuard guard(h.queueLock);
        h.accepting = false;
        batch.swap(h.queue);
    }
    for (PendingAction* request : batch) Finish(request, false);
}

// A queued request carries params alone. The result tells that the script thread took the request
// up, not that the function succeeded.
bool QueueRequest(const char* action, OVObject* params) {
    ScriptHostState& h = Host();
    std::unique_ptr<SyncEvent> done(CreateSyncEvent());
    if (!done) return false;
    PendingAction request{done.get(), action ? action : "", params};
    {
        plat::MutexGuard guard(h.queueLock);
        if (!h.accepting || !h.wake) return false;
        // Taken only once the request is accepted, so a refusal leaves the count alone; Finish
        // releases it.
        if (params) params->AddRef();
        h.queue.push_back(&request);
        h.wake->Signal();
    }
    // Keeps this stack frame, and with it the request, alive until Finish has signalled.
    done->Wait();
    return request.ran;
}

}  // namespace

void HeadlessGUIRoot::Wait(SyncEvent* const* events, int count) {
    plat::Event* waitables[2];
    int n = 0;
    // Null events are skipped and at most two are waited on, which is as many as RunActionLoop
    // passes. With none left it returns at once instead of blocking.
    for (int i = 0; i < count && n < 2; ++i) {
        if (plat::Event* e = events[i] ? events[i]->GetPlatformEvent() : nullptr) waitables[n++] = e;
    }
    if (n > 0) plat::WaitAny(waitables, n);
}

void StartScriptHost(GUIManager* root) {
    ScriptHostState& h = Host();
    h.scriptThread.store(std::this_thread::get_id());
    h.quit.store(false);
    h.loopDepth = 0;
    h.root = root;
    {
        // Other threads look at wake under this lock. Requests stay refused until RunActionLoop
        // starts accepting.
        plat::MutexGuard guard(h.queueLock);
        h.accepting = false;
        h.wake.reset(CreateSyncEvent());
    }
}

// Waiting threads are let go first. The map and list are emptied before the records they point to.
void StopScriptHost() {
    ScriptHostState& h = Host();
    RefuseQueued();
    ClearScriptRegistrations();
    CloseKeptScriptInstances();
    ClearPlayerMessageActions();
    h.actionMap.clear();
    h.actionList.clear();
    h.records.clear();
    // Moved out first, so a lookup made while a dictionary is being released finds the list empty.
    auto dictionaries = std::move(h.dictionaries);
    h.dictionaries.clear();
    for (NamedDictionary& d : dictionaries) d.dictionary->Release();
    {
        plat::MutexGuard guard(h.queueLock);
        h.wake.reset();
    }
    h.root = nullptr;
    h.scriptThread.store(std::thread::id());
}

bool IsScriptThread() { return Host().scriptThread.load() == std::this_thread::get_id(); }

// An existing record is changed in place, so pointers to it stay valid and the next call uses the
// new names.
bool RegisterActionRecord(const char* name, const char* scriptName, const char* functionName) {
    ScriptHostState& h = Host();
    const std::string key = name ? name : "";
    auto it = h.actionMap.find(key);
    if (it != h.actionMap.end()) {
        it->second->scriptName = scriptName ? scriptName : "";
        it->second->functionName = functionName ? functionName : "";
        return false;
    }
    h.records.push_back(std::make_unique<ActionRecord>(
        ActionRecord{key, scriptName ? scriptName : "", functionName ? functionName : ""}));
    h.actionList.push_back(h.records.back().get());
    h.actionMap.emplace(key, h.records.back().get());
    return true;
}

ActionRecord* FindActionRecord(const char* name) {
    ScriptHostState& h = Host();
    auto it = h.actionMap.find(name ? name : "");
    return it == h.actionMap.end() ? nullptr : it->second;
}

const std::vector<ActionRecord*>& GetActionList() { return Host().actionList; }

bool InvokeAction(const char* action, OVObject* params, OVObject* second) {
    if (!IsScriptThread()) return QueueRequest(action, params);
    ActionRecord* record = FindActionRecord(action);
    if (!record) {
        ScriptLog("Action(%s) not registered, can't be executed", action ? action : "");
        return false;
    }
    // The script is looked up by name on each call, so an action may be registered before its
    // script. Until the script is there the call returns false.
    ScriptRegistration* registration = FindRegisteredScript(record->scriptName.c_str());
    ScriptInstance* instance = registration ? registration->script->GetInstance() : nullptr;
    if (!instance) return false;
    return instance->CallFunction(record->functionName.c_str(), params, second);
}

// A null text passes null params, not an empty dictionary. The reference held here lasts through
// the call, including the wait of a queued request.
bool InvokeActionText(const char* action, const char* text) {
    ScriptRef<OVDictionary> params(text ? OVDictionary::Create() : nullptr);
    if (params) params->SetString("Param", text);
    return InvokeAction(action, params.get(), nullptr);
}

// Can be nested: an action may run a loop of its own. *stop is read only at the start of a pass,
// so setting it takes effect once the current wait and pass are over.
void RunActionLoop(const unsigned char* stop) {
    ScriptHostState& h = Host();
    if (h.quit.load() || !h.wake || !IsScriptThread()) return;
    {
        plat::MutexGuard guard(h.queueLock);
        h.accepting = true;
    }
    GUIManager* root = GetGUIManager();
    ++h.loopDepth;
    // Local to each loop, so a nested one cannot change the list being walked here.
    std::vector<std::string> messageActions;
    for (;;) {
        if (stop && *stop) break;
        SyncEvent* events[2] = {h.wake.get(), nullptr};
        int count = 1;
        // Asked for in each pass, as the player may appear or go away between passes.
        if (m_pSndPlayer && m_pSndPlayer->GetPositionEvent()) events[count++] = m_pSndPlayer->GetPositionEvent();
        root->Wait(events, count);

        messageActions.clear();
        CollectPlayerMessageActions(messageActions);
        for (const std::string& name : messageActions) InvokeAction(name.c_str(), nullptr, nullptr);

        // Swapped out and run unlocked: a loop nested in one of these actions
        // serves only what arrives later, and each request is finished once.
        std::vector<PendingAction*> batch;
        {
            plat::MutexGuard guard(h.queueLock);
            batch.swap(h.queue);
        }
        for (PendingAction* request : batch) {
            InvokeAction(request->action.c_str(), request->params, nullptr);
            Finish(request, true);
        }
        root->Update();
        if (h.quit.load()) break;
    }
    --h.loopDepth;
    // An inner loop leaves the queue to the loops around it; the outermost one refuses what is
    // left on quitting.
    if (h.quit.load() && h.loopDepth == 0) RefuseQueued();
}

// Works from any thread. The flag is set before the signal, so the woken loop finds it at the end
// of its pass; requests that pass picks up are still run.
void RequestQuit() {
    ScriptHostState& h = Host();
    h.quit.store(true);
    plat::MutexGuard guard(h.queueLock);
    h.accepting = false;
    if (h.wake) h.wake->Signal();
}

bool IsQuitRequested() { return Host().quit.load(); }

size_t CountPendingActions() {
    ScriptHostState& h = Host();
    plat::MutexGuard guard(h.queueLock);
    return h.queue.size();
}

bool CreateNamedDictionary(const char* name) {
    if (FindNamedDictionary(name)) return false;
    // The reference from Create belongs to the list until StopScriptHost releases it.
    Host().dictionaries.push_back(NamedDictionary{name ? name : "", OVDictionary::Create()});
    return true;
}

// The pointer is lent without a new reference.
OVDictionary* FindNamedDictionary(const char* name) {
    const std::string key = name ? name : "";
    for (NamedDictionary& d : Host().dictionaries) {
        if (d.name == key) return d.dictionary;
    }
    return nullptr;
}

GUIManager* GetGUIManager() {
    ScriptHostState& h = Host();
    return h.root ? h.root : &h.headless;
}

void* GetGUIInstanceHandle() { return Host().instanceHandle; }
void SetGUIInstanceHandle(void* handle) { Host().instanceHandle = handle; }
