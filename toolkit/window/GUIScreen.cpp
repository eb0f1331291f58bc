/*
 * Holds a group of controls placed in one rectangle of a window, and passes properties, layout and
 * input on to them. Property writes arrive in SetProperty and go to the setters, which update the
 * rectangle or flags, lay the controls out again where needed and mark the screen or its window
 * for redraw. DispatchMouse sends input to the controls first and then fires the screen's own
 * script actions. Loops that call into controls run over referenced copies, since those calls may
 * change the list.
 */
#include "toolkit/window/GUIScreen.h"

#include <algorithm>

#include "toolkit/controls/GUIControl.h"
#include "toolkit/window/GUIWindow.h"

namespace tk {

namespace {

const PropertyDef kScreenProperties[] = {
    {kScreenPos, "Pos", GUIDataType::Vector2, GUIDataType::NoValue, false},
    {kScreenSize, "Size", GUIDataType::Vector2, GUIDataType::NoValue, false},
    {kScreenVisible, "Visible", GUIDataType::Bool, GUIDataType::NoValue, true},
    {kScreenSelect, "Select", GUIDataType::Bool, GUIDataType::NoValue, false},
    {kScreenAction, "Action", GUIDataType::Action, GUIDataType::NoValue, false},
    {kScreenName, "Name", GUIDataType::String, GUIDataType::NoValue, false},
    {kScreenResize, "Resize", GUIDataType::Vector2, GUIDataType::NoValue, true},
};
const ActionDef kScreenActions[] = {
    {kScreenMouseMove, "MouseMove", kActionNameParam},
    {kScreenLButtonDown, "LButtonDown", kActionNameParam},
    {kScreenLButtonUp, "LButtonUp", kActionNameParam},
};
const ObjectTable kScreenTable{true, true, kScreenProperties, kScreenActions};

}  // namespace

// The caller receives the new screen's reference. A failed Init gives it back through
// ReleaseGUIObject and returns null.
GUIScreen* CreateGUIScreen(const std::string& name) {
    auto* s = new GUIScreen();
    if (!s->Init(name)) {
        ReleaseGUIObject(s);
        return nullptr;
    }
    return s;
}

GUIScreen::~GUIScreen() { Destroy(); }

bool GUIScreen::Init(const std::string& name) {
    // Init can run again on a live screen: Destroy detaches it from its window and empties it
    // first. On a new screen m_created is still unset and Destroy does nothing.
    Destroy();
    m_name = name;
    m_window = nullptr;
    m_visible = true;
    m_dirty = true;
    m_selected = false;
    SetUserData(nullptr);
    ClearTables();
    Register(kScreenTable);
    m_created = true;
    return true;
}

void GUIScreen::Destroy() {
    if (!m_created) return;
    if (m_window) m_window->RemoveScreen(this);
    // Each control still here loses the reference its adder handed over.
    while (!m_controls.empty()) {
        GUIControl* c = m_controls.front();
        // The control leaves the list before it is called or released, so the list never holds a
        // released pointer. Reading the front anew each time also tolerates changes made by those
        // calls.
        m_controls.erase(m_controls.begin());
        c->SetScreen(nullptr);
        c->Layout();
        ReleaseGUIObject(c);
    }
    m_created = false;
}

bool GUIScreen::NeedsRedraw() const {
    if (m_dirty) return true;
    for (const GUIControl* c : m_controls)
        if (c->NeedsRedraw()) return true;
    return false;
}

bool GUIScreen::SetProperty(int32_t id, const GUIData*, const GUIData* value) {
    // A missing value is ignored, except for the action, where null goes on to SetActionScript.
    // Unknown ids are accepted silently as well, so the result is true in every case.
    if (!value && id != kScreenAction) return true;
    switch (id) {
    case kScreenPos: SetPos(PointOf(value)); break;
    case kScreenSize: SetSize(PointOf(value)); break;
    case kScreenVisible: SetVisible(value->b, true); break;
    case kScreenSelect: SetSelected(value->b); break;
    case kScreenAction: SetActionScript(value); break;
    case kScreenName:
        m_name = value->text;
        m_dirty = true;
        break;
    case kScreenResize:
        Resize(PointOf(value));
        if (m_window) m_window->MarkRedraw();
        break;
    default: break;
    }
    return true;
}

std::unique_ptr<GUIData> GUIScreen::GetProperty(int32_t id, const GUIData*) {
    switch (id) {
    case kScreenPos: return GUIData::Vector2(m_rect.x, m_rect.y);
    // Reads the rectangle in effect, so after Resize this reports the resized size and not the one
    // given to SetSize.
    case kScreenSize: return GUIData::Vector2(m_rect.w, m_rect.h);
    case kScreenVisible: return GUIData::Bool(m_visible);
    case kScreenSelect: return GUIData::Bool(m_selected);
    case kScreenName: return GUIData::String(m_name);
    default: return nullptr;
    }
}

// Shared tail of the geometry setters. m_rect must be updated before this call, because the
// controls are laid out again from here.
void GUIScreen::Moved() {
    LayoutControls();
    m_dirty = true;
    if (m_window) m_window->MarkRedraw();
}

void GUIScreen::SetPos(Point p) {
    m_pos = p;
    m_rect = Rect{m_pos.x, m_pos.y, m_size.x, m_size.y};
    Moved();
}

void GUIScreen::SetSize(Point s) {
    m_size = s;
    m_rect = Rect{m_pos.x, m_pos.y, m_size.x, m_size.y};
    Moved();
}

// Changes the rectangle but leaves m_size alone, so the next SetPos brings the old size back.
// After SetSize 640x480 and Resize 800x600, SetPos yields 640x480 again.
void GUIScreen::Resize(Point s) {
    m_rect = Rect{m_pos.x, m_pos.y, s.x, s.y};
    Moved();
}

void GUIScreen::LayoutControls() {
    for (const GUIRef<GUIControl>& c : RefCopy(m_controls)) c->Layout();
}

bool GUIScreen::SetVisible(bool visible, bool exclusive) {
    // Runs even when the screen is already visible, so showing it again still asks the window to
    // bring it forward.
    if (m_window && visible) m_window->QueueBringToFront(this, exclusive);
    // Controls are reset only on the change from visible to hidden, so hiding a hidden screen
    // leaves them alone.
    if (!visible && m_visible)
        for (const GUIRef<GUIControl>& c : RefCopy(m_controls)) c->ResetState();
    if (visible != m_visible) {
        m_dirty = true;
        if (!visible && m_window) m_window->MarkRedraw();
    }
    m_visible = visible;
    return true;
}

void GUIScreen::SetSelected(bool b) {
    if (b != m_selected) {
        if (m_window) m_window->MarkRedraw();
        m_dirty = true;
    }
    m_selected = b;
}

// On success the screen takes over the caller's reference, which Destroy later releases. Adding a
// control already listed returns true without a second entry. A control that belongs to another
// screen is refused and must be removed there first.
bool GUIScreen::AddControl(GUIControl* c) {
    if (!c) return false;
    if (std::find(m_controls.begin(), m_controls.end(), c) != m_controls.end()) return true;
    if (c->GetScreen()) return false;
    m_controls.push_back(c);
    c->SetScreen(this);
    c->Layout();
    return true;
}

// Unlike Destroy, this does not release the control, so the reference stays for the caller to deal
// with. Null counts as success, an unlisted control as failure.
bool GUIScreen::RemoveControl(GUIControl* c) {
    if (!c) return true;
    auto it = std::find(m_controls.begin(), m_controls.end(), c);
    if (it == m_controls.end()) return false;
    m_controls.erase(it);
    c->SetScreen(nullptr);
    c->Layout();
    m_dirty = true;
    return true;
}

GUIControl* GUIScreen::GetControl(int32_t index) const {
    return index >= 0 && index < GetNumControls() ? m_controls[size_t(index)] : nullptr;
}

GUIControl* GUIScreen::FindControl(const std::string& name) const {
    for (GUIControl* c : m_controls)
        if (c->GetName() == name) return c;
    return nullptr;
}

bool GUIScreen::IsEditing() const {
    for (const GUIControl* c : m_controls)
        if (c->IsEditing()) return true;
    return false;
}

void GUIScreen::FillEventItem(GUIEventItem& item) const {
    item.SetString("Type", "GUIItem");
    item.SetString("SubType", "Screen");
    item.SetString("Name", m_name);
}

void GUIScreen::Fire(int32_t action, Point p) {
    // Leaves early so that mouse moves without a script don't build an event item each time.
    if (!HasActionScript(action)) return;
    GUIEventItem item;
    FillEventItem(item);
    item.SetNumber("MouseScrX", p.x);
    item.SetNumber("MouseScrY", p.y);
    FireAction(action, &item);
}

void GUIScreen::DispatchMouse(int32_t code, const GUIData* data) {
    // Keeps the screen alive while handlers run, since members are still used after the controls
    // are called.
    GUIRef<GUIScreen> hold(this);
    std::unique_ptr<GUIData> relative;
    const Point p = PointOf(data);
    // Controls get positions relative to the screen's corner: with the screen at 100,50 a mouse at
    // 130,70 becomes 30,20.
    const Point rel{p.x - m_rect.x, p.y - m_rect.y};
    switch (code) {
    case kEventMouseMove:
    case kEventLButtonDown:
    case kEventRButtonDown:
    case kEventMButtonDown:
    case kEventLButtonUp:
    case kEventRButtonUp:
    case kEventMButtonUp:
        relative = GUIData::Vector2(rel.x, rel.y);
        break;
    case kEventWheel:
        relative = GUIData::PointFloat(rel.x, rel.y, data ? data->f : 0.0f);
        break;
    case kEventKeyDown:
    case kEventKeyUp:
    case kEventChar:
        break;
    default:
        return;
    }
    // Key and character events have no position, so their data goes through unchanged.
    const GUIData* passed = relative ? relative.get() : data;
    // There is no hit test here: each visible control gets the event. Both checks are made at the
    // control's turn, so one hidden or removed by an earlier handler is skipped.
    for (const GUIRef<GUIControl>& c : RefCopy(m_controls))
        if (c->IsVisible() && c->GetScreen() == this) c->OnEvent(*this, code, passed);
    // Script actions exist for moves and the left button only; the other codes end with the
    // controls.
    if (code == kEventMouseMove) Fire(kScreenMouseMove, rel);
    else if (code == kEventLButtonDown) Fire(kScreenLButtonDown, rel);
    else if (code == kEventLButtonUp) Fire(kScreenLButtonUp, rel);
}

}  // namespace tk
