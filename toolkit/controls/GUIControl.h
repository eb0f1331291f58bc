#pragma once
// The base of the nine control kinds: names, caption, designed and laid-out
// rectangles, edge links, flags, the redraw mark and the painter.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Sync.h"
#include "toolkit/model/GUIObject.h"
#include "toolkit/render/Painter.h"

namespace tk {

class GUIScreen;

enum LinkEdge : uint32_t { kEdgeTop = 0, kEdgeBottom, kEdgeLeft, kEdgeRight };
enum LinkSide : int { kSideTop = 0, kSideBottom, kSideLeft, kSideRight, kSideCount };

struct ControlLink {
    std::string ctrlName;  // empty: the screen
    LinkEdge edge = kEdgeTop;
};

enum ControlProperty : int32_t {
    kCtrlPos = 0, kCtrlSize, kCtrlAction, kCtrlSelect, kCtrlName, kCtrlCaption, kCtrlLock, kCtrlType,
    kCtrlLinkTopCtrl, kCtrlLinkBottomCtrl, kCtrlLinkLeftCtrl, kCtrlLinkRightCtrl,
    kCtrlLinkTopEdge, kCtrlLinkBottomEdge, kCtrlLinkLeftEdge, kCtrlLinkRightEdge, kCtrlVisible,
    kCtrlFirstKindProperty = 17,
};
enum ControlAction : int32_t { kCtrlMouseMove = 0, kCtrlFirstKindAction = 1 };

class GUIControl : public GUIObject {
public:
    ~GUIControl() override;

    bool NeedsRedraw() const override { return m_dirty; }
    bool SetProperty(int32_t id, const GUIData* index, const GUIData* value) override;
    std::unique_ptr<GUIData> GetProperty(int32_t id, const GUIData* index) override;

    const std::string& GetTypeName() const { return m_typeName; }
    const std::string& GetName() const { return m_name; }
    GUIScreen* GetScreen() const { return m_screen; }
    void SetScreen(GUIScreen* s) { m_screen = s; }
    virtual void SetVisible(bool v);
    bool IsVisible() const { return m_visible; }
    virtual void OnEvent(GUIScreen& screen, int32_t code, const GUIData* data);
    virtual void ResetState() {}
    virtual bool RedrawsScreen() const { return false; }
    virtual bool IsEditing() const { return false; }
    virtual void CancelInput() {}

    void Detach();
    void SetDirty(bool d);
    void Layout();
    // The part of the laid-out rectangle that lies within the screen.
    Rect GetVisibleRect(const GUIScreen& screen) const;
    void FillEventItem(GUIEventItem& item) const;
    // The caption as drawn: translated by the window's caption translator.
    std::string GetDisplayCaption() const;
    // What the paint pass translated before drawing, for the painters.
    void PrepareCaption() { m_shownCaption = GetDisplayCaption(); }
    const std::string& ShownCaption() const { return m_shownCaption; }

    const Rect& GetRect() const { return m_rect; }
    Point DesignPos() const { return m_pos; }
    Point DesignSize() const { return m_size; }
    const std::string& GetCaption() const { return m_caption; }
    void SetCaption(std::string c) { m_caption = std::move(c); }
    bool IsSelected() const { return m_selected; }
    bool IsLocked() const { return m_locked; }
    const ControlLink& Link(LinkSide side) const { return m_links[size_t(side)]; }
    GUIPainter* Painter() const { return m_painter.get(); }

protected:
    GUIControl() = default;
    // The shared part of every kind's initialisation.
    bool InitBase(const char* typeName, const std::string& name);
    // The kind's own part, run by Init after the base: own state and tables.
    virtual void InitKind() {}
    // Fires an action with the control's items plus the pointer's, when the
    // control is on a screen in a window.
    bool FirePointer(int32_t action, Point p, const GUIScreen& screen);
    bool Fire(int32_t action, GUIEventItem* extra = nullptr);
    bool Inside(const GUIScreen& screen, Point p) const { return GetVisibleRect(screen).Contains(p); }

    std::string m_caption;
    bool m_dirty = false;

private:
    friend GUIControl* CreateControl(const char* typeName, const std::string& name);
    bool Init(const char* typeName, const std::string& name);

    bool m_initialised = false;
    std::unique_ptr<GUIPainter> m_painter;
    Point m_pos;
    Point m_size;
    std::string m_typeName;
    std::string m_name;
    GUIScreen* m_screen = nullptr;
    bool m_selected = false;
    bool m_locked = false;
    Rect m_rect;
    bool m_visible = true;
    std::array<ControlLink, kSideCount> m_links;
    std::string m_shownCaption;
};

// A control of the named kind ("Button", "Static", "Edit", "List", "Table",
// "CheckBox", "Slider", "Oscil", "Section"; case-sensitive), null for any
// other name. The caller holds the first reference.
GUIControl* CreateControl(const char* typeName, const std::string& name);

// The point of a Vector2 or PointFloat value.
inline Point PointOf(const GUIData* d) { return d ? Point{d->x, d->y} : Point{}; }

}  // namespace tk
