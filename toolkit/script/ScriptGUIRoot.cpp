#include "toolkit/script/ScriptGUIRoot.h"

#include <thread>

#include "engine/core/Sync.h"
#include "platform/glwindow/GlWindow.h"
#include "platform/sync/Sync.h"
#include "script/app/AppScriptModule.h"
#include "script/core/OVDictionary.h"
#include "toolkit/script/GUIClasses.h"

namespace tk {

namespace {

ScriptGUIRoot* g_root = nullptr;

}  // namespace

ScriptGUIRoot* GetScriptGUIRoot() { return g_root; }

ScriptGUIRoot::ScriptGUIRoot(std::unique_ptr<GUIBackend> backend) : m_windows(std::move(backend)) {}

ScriptGUIRoot::~ScriptGUIRoot() = default;

void ScriptGUIRoot::Wait(SyncEvent* const* events, int count) {
    if (!plat::IsGlVideoRunning()) {
        // No window was ever made: wait on the host's events alone.
        m_headless.Wait(events, count);
        return;
    }
    plat::GlEvent e;
    bool any = false;
    while (plat::PollGlEvent(&e)) {
        m_windows.Handle(e);
        any = true;
    }
    if (m_windows.TakeQuitRequest()) RequestQuit();
    // A window still to be drawn is drawn by this pass's update at once.
    if (any || m_windows.AnyRedrawPending()) return;
    std::vector<plat::Event*> watched;
    for (int i = 0; i < count; ++i)
        if (plat::Event* pe = events[i] ? events[i]->GetPlatformEvent() : nullptr) watched.push_back(pe);
    // The host's events wake the window wait through a watcher that lives only
    // for this wait, so it never touches an event after the wait.
    plat::Event cancel;
    watched.push_back(&cancel);
    std::thread watcher([&watched] {
        const int got = plat::WaitAny(watched.data(), int(watched.size()));
        if (got >= 0 && got + 1 < int(watched.size())) plat::PostGlWake();
    });
    m_windows.Wait(-1);
    cancel.Signal();
    watcher.join();
    if (m_windows.TakeQuitRequest()) RequestQuit();
}

bool ScriptActionRunner::RunAction(const std::string& name, GUIEventItem* item) {
    ScriptRef<OVDictionary> dict(item ? OVDictionary::Create() : nullptr);
    if (dict) {
        for (const GUIEventItem::Entry& entry : item->Entries()) {
            if (entry.isNumber) dict->SetNumber(entry.key.c_str(), entry.number);
            else dict->SetString(entry.key.c_str(), entry.text.c_str());
        }
    }
    const bool ran = InvokeAction(name.c_str(), dict.get(), nullptr);
    if (dict) {
        for (int i = 0; i < dict->GetNumItems(); ++i) {
            const char* id = dict->GetItemName(i);
            std::string text;
            if (id && dict->GetString(id, &text)) item->SetString(id, text);
        }
    }
    return ran;
}

ScriptGUISession::ScriptGUISession(std::unique_ptr<GUIBackend> backend) : m_root(std::move(backend)) {
    g_root = &m_root;
    m_previousRunner = GetGUIActionRunner();
    SetGUIActionRunner(&m_runner);
    AddScriptExtension(GUIScriptExtension());
}

ScriptGUISession::~ScriptGUISession() {
    RemoveScriptExtension(GUIScriptExtension());
    SetGUIActionRunner(m_previousRunner);
    g_root = nullptr;
}

}  // namespace tk
