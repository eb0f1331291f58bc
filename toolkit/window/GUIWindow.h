#pragma once
// A top-level toolkit window: its system window and renderer, the screens
// stacked in it (last on top), at most one modal screen, the window-event
// bindings and the key states.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/model/GUIObject.h"
#include "toolkit/render/Theme.h"
#include "toolkit/window/KeyMap.h"
#include "toolkit/window/NativeWindow.h"

namespace tk {

class GUIScreen;
class GUIManager;

class GUIWindow : public GUIObject {
public:
    ~GUIWindow() override;

    bool NeedsRedraw() const override;
    bool SetProperty(int32_t, const GUIData*, const GUIData*) override { return true; }
    std::unique_ptr<GUIData> GetProperty(int32_t, const GUIData*) override { return nullptr; }

    const std::string& GetName() const { return m_name; }
    bool IsCreated() const { return m_created; }
    void SetTitle(const std::string& title);
    std::string GetTitle() const;
    void SetPos(Point p);
    Point GetPos() const;
    void SetSize(Point s);
    Point GetSize() const;
    void SetVisible(bool on);
    bool IsVisible() const;
    void SetFocus();
    bool HasFocus() const;

    GUIManager* GetManager() const { return m_manager; }
    void SetManager(GUIManager* m) { m_manager = m; }

    // A screen in another window is refused; so is a second modal screen.
    bool AddScreen(GUIScreen* screen, bool modal);
    bool RemoveScreen(GUIScreen* screen);
    GUIScreen* GetScreen(int32_t index) const;
    GUIScreen* FindScreen(const std::string& name) const;
    int32_t GetNumScreens() const { return int32_t(m_screens.size()); }
    GUIScreen* GetModalScreen() const { return m_modal; }

    GUIRenderer* GetRenderer() const { return m_renderer.get(); }
    GUINativeWindow* GetNative() const { return m_native.get(); }

    void SetEventAction(int32_t code, const std::string& action);
    // Null when the code has no binding.
    const std::string* GetEventAction(int32_t code) const;
    bool IsKeyDown(int32_t code) const { return code >= 0 && code < kKeyCodeCount && m_keys[size_t(code)]; }
    // Set when the modal screen is removed; ends the nested loop of a modal add.
    uint8_t* GetModalDoneFlag() { return &m_modalDone; }

    void DispatchEvent(int32_t code, const GUIData* data);
    GUIScreen* ScreenAtPoint(Point p, bool visibleOnly) const;
    bool AnyScreenEditing() const;
    void QueueBringToFront(GUIScreen* screen, bool exclusive);
    void BringToFront(GUIScreen* screen, bool exclusive);

    void MarkRedraw() { m_needsRedraw = true; }
    // Clears the redraw flags of the window and its screens and controls.
    void ClearRedraw();
    const GUITheme& Theme() const;
    // Draws the window when anything is marked, then clears the marks.
    void Paint();

    void Destroy();

private:
    friend GUIWindow* CreateGUIWindow(GUIBackend& backend, const std::string& name, GUIWindow* parent);
    GUIWindow() = default;
    bool Create(GUIBackend& backend, const std::string& name, GUIWindow* parent);
    void DispatchToScreens(int32_t code, const GUIData* data);
    void FireKeyAction(int32_t code, int32_t key);

    struct EventBinding {
        int32_t code;
        std::string action;
    };
    struct PendingFrontOp {
        GUIScreen* screen;
        bool exclusive;
    };

    bool m_created = false;
    std::unique_ptr<GUIRenderer> m_renderer;
    std::string m_name;
    std::unique_ptr<GUINativeWindow> m_native;
    std::vector<GUIScreen*> m_screens;
    std::vector<EventBinding> m_bindings;
    bool m_needsRedraw = false;
    std::array<bool, kKeyCodeCount> m_keys{};
    GUIScreen* m_modal = nullptr;
    uint8_t m_modalDone = 0;
    GUIManager* m_manager = nullptr;
    std::vector<PendingFrontOp> m_pendingFront;
};

// A hidden window at (0, 0) with a 100 x 100 client area; null when it cannot
// draw. The creator holds the first reference; DeleteGUIWindow destroys it.
GUIWindow* CreateGUIWindow(GUIBackend& backend, const std::string& name, GUIWindow* parent);
void DeleteGUIWindow(GUIWindow* window);

// The toolkit windows by their system window's id.
GUIWindow* FindGUIWindow(uint32_t nativeId);

}  // namespace tk
