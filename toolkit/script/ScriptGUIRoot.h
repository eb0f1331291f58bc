#pragma once
// The toolkit as the script host's GUI root: the script thread's loop waits in
// the window event wait, fires toolkit actions as script actions, and draws the
// windows after each pass.
#include <memory>

#include "script/app/Actions.h"
#include "toolkit/model/EventItem.h"
#include "toolkit/window/GUIManager.h"

namespace tk {

class ScriptGUIRoot final : public ::GUIManager {
public:
    explicit ScriptGUIRoot(std::unique_ptr<GUIBackend> backend);
    ~ScriptGUIRoot() override;

    // Returns once a window event arrives (after dispatching what waits) or
    // one of the events is set; nothing polls.
    void Wait(SyncEvent* const* events, int count) override;
    void Update() override { m_windows.Update(); }

    tk::GUIManager& Windows() { return m_windows; }

private:
    tk::GUIManager m_windows;
    HeadlessGUIRoot m_headless;
};

// Runs toolkit actions as script actions: the GUIItem becomes a live
// dictionary, and the strings the action set in it come back.
class ScriptActionRunner final : public GUIActionRunner {
public:
    bool RunAction(const std::string& name, GUIEventItem* item) override;
};

// Everything a script run with windows needs, for its lifetime: the root, the
// runner and the script classes OVGUI, OVWindow, OVScreen and OVControl.
class ScriptGUISession {
public:
    explicit ScriptGUISession(std::unique_ptr<GUIBackend> backend);
    ~ScriptGUISession();
    ScriptGUISession(const ScriptGUISession&) = delete;
    ScriptGUISession& operator=(const ScriptGUISession&) = delete;

    ScriptGUIRoot& Root() { return m_root; }

private:
    ScriptGUIRoot m_root;
    ScriptActionRunner m_runner;
    GUIActionRunner* m_previousRunner = nullptr;
};

// The toolkit root of the running session, null outside one.
ScriptGUIRoot* GetScriptGUIRoot();

}  // namespace tk
