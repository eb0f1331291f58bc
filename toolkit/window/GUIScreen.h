#pragma once
// A page of controls inside a window: it forwards window events to its
// controls in its own coordinates and lays them out when it moves or resizes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Sync.h"
#include "toolkit/model/GUIObject.h"
#include "toolkit/render/Painter.h"

namespace tk {

class GUIControl;
class GUIWindow;

enum ScreenProperty : int32_t {
    kScreenPos = 0, kScreenSize, kScreenVisible, kScreenSelect, kScreenAction, kScreenName, kScreenResize,
};
enum ScreenAction : int32_t { kScreenMouseMove = 0, kScreenLButtonDown, kScreenLButtonUp };

class GUIScreen : public GUIObject {
public:
    ~GUIScreen() override;

    bool NeedsRedraw() const override;
    bool SetProperty(int32_t id, const GUIData* index, const GUIData* value) override;
    std::unique_ptr<GUIData> GetProperty(int32_t id, const GUIData* index) override;

    void SetPos(Point p);
    void SetSize(Point s);
    // Changes the current size only; the design size stays.
    void Resize(Point s);
    bool SetVisible(bool visible, bool exclusive);
    void SetSelected(bool b);
    GUIWindow* GetWindow() const { return m_window; }
    void SetWindow(GUIWindow* w) { m_window = w; }

    // A control on another screen is refused.
    bool AddControl(GUIControl* control);
    bool RemoveControl(GUIControl* control);
    GUIControl* GetControl(int32_t index) const;
    GUIControl* FindControl(const std::string& name) const;
    int32_t GetNumControls() const { return int32_t(m_controls.size()); }
    const std::vector<GUIControl*>& Controls() const { return m_controls; }
    const std::string& GetName() const { return m_name; }

    bool IsVisible() const { return m_visible; }
    bool IsSelected() const { return m_selected; }
    Point DesignSize() const { return m_size; }
    const Rect& Current() const { return m_rect; }
    void LayoutControls();
    void DispatchMouse(int32_t code, const GUIData* data);
    bool IsEditing() const;
    void FillEventItem(GUIEventItem& item) const;
    void SetDirty(bool d) { m_dirty = d; }
    GUIScreenPainter& Painter() { return m_painter; }

private:
    friend GUIScreen* CreateGUIScreen(const std::string& name);
    GUIScreen() = default;
    bool Init(const std::string& name);
    void Destroy();
    void Moved();
    void Fire(int32_t action, Point p);

    bool m_created = false;
    std::string m_name;
    Point m_pos;
    Point m_size;
    Rect m_rect;
    GUIScreenPainter m_painter;
    GUIWindow* m_window = nullptr;
    std::vector<GUIControl*> m_controls;
    bool m_visible = true;
    bool m_dirty = true;
    bool m_selected = false;
};

// The creator holds the first reference.
GUIScreen* CreateGUIScreen(const std::string& name);

}  // namespace tk
