#pragma once
// The links start-up installs between the program's parts: the player as the
// editor state and the GUI see it, the GUI as the editor state sees it, the
// editor state and key dispatcher as the screen manager sees them, and what
// the window procedure reaches. Each forwards to the application globals.
// Making the links also installs those no object holds (see below); they
// stay installed, and give null once the globals are released.
#include <memory>

#include "app/config/SettingsFiles.h"

class DiskOpLink;
class EditorHost;
class EditorKeyDispatcher;
class EditorPlayer;
class EnginePlayer;
class GuiEditor;
class GuiPlayer;
class GuiShell;
class KeyDispatcher;
class WindowProcHooks;

// The links no object holds, as the program installs them (making AppLinks
// does; a test rig standing in for start-up may as well). Each forwards to
// the application globals.
GuiShell& ProgramGuiShell();
DiskOpLink& ProgramDiskOpLink();
// SaveConfigFiles and SaveEnvFile, which write into the start directory.
SettingsWriters ProgramSettingsWriters();

class AppLinks {
public:
    AppLinks();
    ~AppLinks();
    AppLinks(const AppLinks&) = delete;
    AppLinks& operator=(const AppLinks&) = delete;

    EnginePlayer* EnginePlayerLink() { return m_engine.get(); }
    EditorPlayer* EditorPlayerLink() { return m_editorPlayer.get(); }
    EditorHost* EditorHostLink() { return m_host.get(); }
    GuiEditor* GuiEditorLink() { return m_guiEditor.get(); }
    GuiPlayer* GuiPlayerLink() { return m_guiPlayer.get(); }
    KeyDispatcher* KeyDispatcherLink() { return m_keys.get(); }
    WindowProcHooks* WindowHooks() { return m_hooks.get(); }
    // The dispatcher the key link and the focus change forward to (not owned).
    void SetKeyDispatcher(EditorKeyDispatcher* keys);

private:
    std::unique_ptr<EnginePlayer> m_engine;
    std::unique_ptr<EditorPlayer> m_editorPlayer;
    std::unique_ptr<EditorHost> m_host;
    std::unique_ptr<GuiEditor> m_guiEditor;
    std::unique_ptr<GuiPlayer> m_guiPlayer;
    std::unique_ptr<KeyDispatcher> m_keys;
    std::unique_ptr<WindowProcHooks> m_hooks;
};
