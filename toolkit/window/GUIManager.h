#pragma once
// The GUI root: the listed windows, the caption translator, the theme, the
// wait for window events and the drawing pass.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/glwindow/GlWindow.h"
#include "toolkit/render/Theme.h"
#include "toolkit/window/NativeWindow.h"

namespace tk {

class GUIWindow;

class CaptionTranslator {
public:
    virtual ~CaptionTranslator() = default;
    virtual std::string Translate(const std::string& text) = 0;
};

class GUIManager {
public:
    explicit GUIManager(std::unique_ptr<GUIBackend> backend);
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    GUIBackend& Backend() { return *m_backend; }

    void AddWindow(GUIWindow* window);
    // A window that is not listed is ignored.
    void RemoveWindow(GUIWindow* window);
    GUIWindow* GetWindow(int32_t index) const;
    GUIWindow* FindWindow(const std::string& name) const;
    int32_t GetNumWindows() const { return int32_t(m_windows.size()); }

    void SetCaptionTranslator(CaptionTranslator* t) { m_translator = t; }
    CaptionTranslator* GetCaptionTranslator() const { return m_translator; }
    const GUITheme& Theme() const { return m_theme; }

    // Blocks in the event wait until a window event or a wake arrives (or
    // timeoutMs passes, < 0: no limit), then dispatches every waiting event.
    // True when anything arrived.
    bool Wait(int timeoutMs);
    // Redraws each listed window whose redraw mark is set.
    void Update();

private:
    std::unique_ptr<GUIBackend> m_backend;
    std::vector<GUIWindow*> m_windows;
    CaptionTranslator* m_translator = nullptr;
    GUITheme m_theme;
};

// Hands one system event to the toolkit window it belongs to. False when no
// toolkit window has its id.
bool DispatchGlEvent(const plat::GlEvent& event);

}  // namespace tk
