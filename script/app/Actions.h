#pragma once
// Actions (names bound to functions of registered scripts), the script thread's
// loop with its cross-thread request queue, the named dictionaries scripts
// share, and the GUI root the loop waits through.
#include <string>
#include <vector>

class OVDictionary;
class OVObject;
class SyncEvent;

struct ActionRecord {
    std::string name;
    std::string scriptName;     // a script registration's name
    std::string functionName;   // a global function of that script
};

// The GUI root: what the loop needs of it. Wait returns once one of the events
// is set or window messages arrived (after dispatching them); Update ends each pass.
class GUIManager {
public:
    virtual ~GUIManager() = default;
    virtual void Wait(SyncEvent* const* events, int count) = 0;
    virtual void Update() = 0;
};

// The root of a run without windows: blocks on the events, no polling.
class HeadlessGUIRoot final : public GUIManager {
public:
    void Wait(SyncEvent* const* events, int count) override;
    void Update() override {}
};

// The host's containers, created empty, with the calling thread recorded as the
// script thread; root (not owned) may be null for the headless root.
void StartScriptHost(GUIManager* root = nullptr);
// Releases the registrations, kept instances, actions and dictionaries; refuses
// requests still queued. Runs on the script thread.
void StopScriptHost();
bool IsScriptThread();

// True when the action was new; an existing one keeps its place and takes the names.
bool RegisterActionRecord(const char* name, const char* scriptName, const char* functionName);
ActionRecord* FindActionRecord(const char* name);
const std::vector<ActionRecord*>& GetActionList();

// On the script thread: runs the action's function with params and second as its
// arguments. From another thread: queues the request and waits until the script
// thread ran it (true) or refused it (false: no loop running, or the loop quit).
bool InvokeAction(const char* action, OVObject* params, OVObject* second);
// With a text: a dictionary whose string item "Param" is the text.
bool InvokeActionText(const char* action, const char* text);

// The script thread's loop; returns when the quit flag is set or *stop is.
void RunActionLoop(const unsigned char* stop);
void RequestQuit();
bool IsQuitRequested();
// Requests waiting for the script thread.
size_t CountPendingActions();

bool CreateNamedDictionary(const char* name);
OVDictionary* FindNamedDictionary(const char* name);

GUIManager* GetGUIManager();
void* GetGUIInstanceHandle();
void SetGUIInstanceHandle(void* handle);
