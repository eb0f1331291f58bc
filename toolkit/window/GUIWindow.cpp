/*
 * Runs a toolkit window from creation through event delivery and painting to teardown. Events
 * enter at DispatchEvent, which records key states, runs bound script actions and passes input to
 * the stacked screens, a modal screen shutting the others out. Changes leave redraw marks; Paint
 * draws only when it finds one and clears them after the frame. Script actions can run in the
 * middle of both paths, so the code takes references and copies lists and strings before calling
 * out. Screens are kept as raw pointers, each carrying one reference that Destroy gives up.
 */
#include "toolkit/window/GUIWindow.h"

#include <algorithm>

#include "toolkit/controls/GUIControl.h"
#include "toolkit/window/GUIManager.h"
#include "toolkit/window/GUIScreen.h"

namespace tk {

namespace {

constexpr int32_t kInitialClientSize = 100;

struct RegistryEntry {
    uint32_t id;
    GUIWindow* window;
};

// A function-local static is built on first use, so it is ready whatever order global objects are
// constructed in.
std::vector<RegistryEntry>& Registry() {
    static std::vector<RegistryEntry> registry;
    return registry;
}

void RegisterGUIWindow(uint32_t id, GUIWindow* w) {
    // The first entry for an id wins; registering the same id again changes nothing.
    for (const RegistryEntry& e : Registry())
        if (e.id == id) return;
    Registry().push_back({id, w});
}

void UnregisterGUIWindow(GUIWindow* w) {
    auto& r = Registry();
    auto it = std::find_if(r.begin(), r.end(), [w](const RegistryEntry& e) { return e.window == w; });
    if (it != r.end()) r.erase(it);
}

const GUITheme& DefaultTheme() {
    static const GUITheme theme;
    return theme;
}

}  // namespace

GUIWindow* FindGUIWindow(uint32_t nativeId) {
    for (const RegistryEntry& e : Registry())
        if (e.id == nativeId) return e.window;
    return nullptr;
}

GUIWindow* CreateGUIWindow(GUIBackend& backend, const std::string& name, GUIWindow* parent) {
    auto* w = new GUIWindow();
    // A failed Create leaves the creator's reference in place, so it is released here or the
    // object would leak.
    if (!w->Create(backend, name, parent)) {
        ReleaseGUIObject(w);
        return nullptr;
    }
    return w;
}

// Destroy tears the window down at once, even while others hold references; the object itself goes
// with the last release.
void DeleteGUIWindow(GUIWindow* window) {
    if (!window) return;
    window->Destroy();
    ReleaseGUIObject(window);
}

GUIWindow::~GUIWindow() { Destroy(); }

// The window is registered before its renderer exists, so a renderer failure goes through Destroy,
// which undoes the registration and drops the native window. When the native window itself cannot
// be made, nothing has been registered yet.
bool GUIWindow::Create(GUIBackend& backend, const std::string& name, GUIWindow* parent) {
    Destroy();
    m_name = name;
    m_needsRedraw = true;
    m_modal = nullptr;
    m_manager = nullptr;
    SetUserData(nullptr);
    m_modalDone = 0;
    m_native = backend.CreateNativeWindow(name, parent ? parent->m_native.get() : nullptr);
    if (!m_native) return false;
    RegisterGUIWindow(m_native->Id(), this);
    m_native->SetPosition(Point{0, 0});
    m_native->SetClientSize(Point{kInitialClientSize, kInitialClientSize});
    m_keys.fill(false);
    m_renderer = backend.CreateRenderer(*m_native);
    m_created = true;
    if (!m_renderer) {
        Destroy();
        return false;
    }
    return true;
}

// May run twice, as when DeleteGUIWindow is followed by the destructor: the second call finds
// neither a native window nor the created flag and returns. The renderer was made for the native
// window, so it is dropped first.
void GUIWindow::Destroy() {
    if (!m_native && !m_created) return;
    if (m_manager) m_manager->RemoveWindow(this);
    m_renderer.reset();
    // Each attached screen loses the reference its adder handed over.
    while (!m_screens.empty()) {
        GUIScreen* s = m_screens.front();
        // Unlinked before the release, which may delete the screen and would otherwise leave a
        // dangling entry in the list.
        m_screens.erase(m_screens.begin());
        s->SetWindow(nullptr);
        ReleaseGUIObject(s);
    }
    m_modal = nullptr;
    m_pendingFront.clear();
    m_bindings.clear();
    UnregisterGUIWindow(this);
    m_native.reset();
    m_created = false;
}

// Marks on hidden screens do not count, so they cause no frame by themselves.
bool GUIWindow::NeedsRedraw() const {
    if (m_needsRedraw) return true;
    for (const GUIScreen* s : m_screens)
        if (s->IsVisible() && s->NeedsRedraw()) return true;
    return false;
}

void GUIWindow::SetTitle(const std::string& title) { if (m_native) m_native->SetTitle(title); }
std::string GUIWindow::GetTitle() const { return m_native ? m_native->GetTitle() : std::string(); }
void GUIWindow::SetPos(Point p) { if (m_native) m_native->SetPosition(p); }
Point GUIWindow::GetPos() const { return m_native ? m_native->GetPosition() : Point{}; }
void GUIWindow::SetSize(Point s) {
    if (!m_native) return;
    m_native->SetClientSize(s);
    m_needsRedraw = true;
}
Point GUIWindow::GetSize() const { return m_native ? m_native->GetClientSize() : Point{}; }
void GUIWindow::SetVisible(bool on) {
    if (!m_native) return;
    m_native->Show(on);
    if (on) m_needsRedraw = true;
}
bool GUIWindow::IsVisible() const { return m_native && m_native->IsVisible(); }
void GUIWindow::SetFocus() { if (m_native) m_native->SetFocus(); }
bool GUIWindow::HasFocus() const { return m_native && m_native->HasFocus(); }

bool GUIWindow::AddScreen(GUIScreen* s, bool modal) {
    if (!s) return false;
    if (s->GetWindow() && s->GetWindow() != this) return false;
    const bool listed = std::find(m_screens.begin(), m_screens.end(), s) != m_screens.end();
    // Tested before any linking, so a new screen that is refused stays unattached. Adding the
    // current modal screen as modal again is refused too.
    if (modal && m_modal) {
        m_needsRedraw = true;
        return false;
    }
    if (!listed) {
        s->SetWindow(this);
        m_screens.push_back(s);
    }
    if (modal) {
        m_modalDone = 0;
        m_modal = s;
        const Point client = GetSize();
        // Centres the modal screen: one of 60 x 40 in a 100 x 100 client area goes to (20, 30). A
        // screen larger than the client area is placed at 0, not at a negative position.
        const int32_t dx = std::max(0, client.x - s->Current().w);
        const int32_t dy = std::max(0, client.y - s->Current().h);
        s->SetPos(Point{dx / 2, dy / 2});
    }
    m_needsRedraw = true;
    return true;
}

// Unlinks without releasing, so the reference handed over on adding is left for the caller to deal
// with. Removing the modal screen also raises the flag that AddScreen cleared. Null counts as
// removed, a screen not in the list as a failure.
bool GUIWindow::RemoveScreen(GUIScreen* s) {
    if (!s) return true;
    auto it = std::find(m_screens.begin(), m_screens.end(), s);
    if (it == m_screens.end()) return false;
    m_screens.erase(it);
    s->SetWindow(nullptr);
    if (m_modal == s) {
        m_modal = nullptr;
        m_modalDone = 1;
    }
    m_needsRedraw = true;
    return true;
}

GUIScreen* GUIWindow::GetScreen(int32_t index) const {
    return index >= 0 && index < GetNumScreens() ? m_screens[size_t(index)] : nullptr;
}

GUIScreen* GUIWindow::FindScreen(const std::string& name) const {
    for (GUIScreen* s : m_screens)
        if (s->GetName() == name) return s;
    return nullptr;
}

// Keeps one binding per code: a second call for the same code replaces the action text.
void GUIWindow::SetEventAction(int32_t code, const std::string& action) {
    for (EventBinding& b : m_bindings)
        if (b.code == code) {
            b.action = action;
            return;
        }
    m_bindings.push_back({code, action});
}

const std::string* GUIWindow::GetEventAction(int32_t code) const {
    for (const EventBinding& b : m_bindings)
        if (b.code == code) return &b.action;
    return nullptr;
}

// Searches from the end of the list, the top of the stack. While a screen is modal the others are
// passed over, so a point outside it gives null even when another screen lies there.
GUIScreen* GUIWindow::ScreenAtPoint(Point p, bool visibleOnly) const {
    for (auto it = m_screens.rbegin(); it != m_screens.rend(); ++it) {
        GUIScreen* s = *it;
        if (!s->Current().Contains(p)) continue;
        if (visibleOnly && !s->IsVisible()) continue;
        if (m_modal && s != m_modal) continue;
        return s;
    }
    return nullptr;
}

bool GUIWindow::AnyScreenEditing() const {
    for (const GUIScreen* s : m_screens)
        if (s->IsEditing()) return true;
    return false;
}

void GUIWindow::QueueBringToFront(GUIScreen* s, bool exclusive) { m_pendingFront.push_back({s, exclusive}); }

// The list order is the stacking order, so moving to the end means moving to the top. With
// exclusive set, screens lying wholly inside this one are hidden, while partly covered ones stay.
// A screen that has left the window since it was queued is not found and is ignored.
void GUIWindow::BringToFront(GUIScreen* s, bool exclusive) {
    auto it = std::find(m_screens.begin(), m_screens.end(), s);
    if (it == m_screens.end()) return;
    m_screens.erase(it);
    m_screens.push_back(s);
    if (!exclusive) return;
    // Walks a copy, so a change to m_screens during SetVisible cannot invalidate the loop.
    for (GUIScreen* other : std::vector<GUIScreen*>(m_screens))
        if (other != s && s->Current().ContainsRect(other->Current())) other->SetVisible(false, false);
}

// The copied references keep each screen alive while handlers run. The modal test is repeated for
// each screen, so a modal screen set by one handler cuts off the others still to come.
void GUIWindow::DispatchToScreens(int32_t code, const GUIData* data) {
    for (const GUIRef<GUIScreen>& s : RefCopy(m_screens))
        if (s->IsVisible() && (!m_modal || s.get() == m_modal)) s->DispatchMouse(code, data);
}

void GUIWindow::FireKeyAction(int32_t code, int32_t key) {
    const std::string* bound = GetEventAction(code);
    if (!bound || AnyScreenEditing()) return;
    // Copied because the action may rebind events, which can change or move the string the pointer
    // refers to.
    const std::string action = *bound;
    GUIEventItem item = MakeGUIItem("Window", m_name);
    item.SetString("Action", code == kEventKeyDown ? "KeyDown" : "KeyUp");
    item.SetString("Key", GetKeyCodeName(key));
    RunGUIAction(action, &item);
}

void GUIWindow::DispatchEvent(int32_t code, const GUIData* data) {
    // A script action may drop the last reference to this window.
    GUIRef<GUIWindow> hold(this);
    switch (code) {
    case kEventMouseMove:
    case kEventLButtonUp:
    case kEventRButtonUp:
    case kEventMButtonUp:
    case kEventChar:
    case kEventWheel:
        DispatchToScreens(code, data);
        break;
    case kEventLButtonDown:
    case kEventRButtonDown:
    case kEventMButtonDown:
        // Button presses go only to the topmost visible screen under the pointer, whereas moves
        // and releases go to all eligible screens, so a screen also learns of a release that
        // happens outside it.
        if (GUIScreen* s = ScreenAtPoint(PointOf(data), true)) {
            GUIRef<GUIScreen> sref(s);
            s->DispatchMouse(code, data);
        }
        break;
    case kEventClose:
        if (const std::string* bound = GetEventAction(kEventClose)) {
            const std::string action = *bound;
            RunGUIAction(action, nullptr);
        }
        break;
    case kEventRedraw:
        m_needsRedraw = true;
        break;
    case kEventKeyDown:
    case kEventKeyUp: {
        const int32_t key = data ? data->i : kKeyNone;
        // Stored before the action runs, so a script asking IsKeyDown sees the new state. Keys
        // without a code arrive as -1 and are not stored.
        if (key >= 0 && key < kKeyCodeCount) m_keys[size_t(key)] = code == kEventKeyDown;
        FireKeyAction(code, key);
        DispatchToScreens(code, data);
        break;
    }
    case kEventResized:
        if (const std::string* bound = GetEventAction(kEventResized)) {
            const std::string action = *bound;
            const Point size = GetSize();
            GUIEventItem item = MakeGUIItem("Window", m_name);
            item.SetString("Action", "Resize");
            item.SetNumber("Width", size.x);
            item.SetNumber("Height", size.y);
            RunGUIAction(action, &item);
        }
        break;
    default:
        break;
    }
    std::vector<PendingFrontOp> ops;
    // Reordering waits until the event has been delivered. The swap empties the queue first, so
    // requests made during BringToFront go to a fresh list and wait for the next event.
    ops.swap(m_pendingFront);
    for (const PendingFrontOp& op : ops) BringToFront(op.screen, op.exclusive);
}

void GUIWindow::ClearRedraw() {
    m_needsRedraw = false;
    for (GUIScreen* s : m_screens) {
        s->SetDirty(false);
        for (GUIControl* c : s->Controls()) c->SetDirty(false);
    }
}

const GUITheme& GUIWindow::Theme() const { return m_manager ? m_manager->Theme() : DefaultTheme(); }

// Works in two passes: captions are prepared for a held snapshot of visible screens and controls,
// then that snapshot is drawn.
void GUIWindow::Paint() {
    if (!m_created || !m_renderer || !NeedsRedraw()) return;
    GUIRef<GUIWindow> hold(this);
    // Captions first: the caption hook runs script actions that may take
    // screens and controls away; the references keep them alive, and what
    // left the window is not drawn.
    struct ScreenPass {
        GUIRef<GUIScreen> screen;
        std::vector<GUIRef<GUIControl>> controls;
    };
    std::vector<ScreenPass> pass;
    for (const GUIRef<GUIScreen>& s : RefCopy(m_screens)) {
        if (!s->IsVisible()) continue;
        ScreenPass sp{s, RefCopy(s->Controls())};
        for (const GUIRef<GUIControl>& c : sp.controls)
            if (c->IsVisible()) c->PrepareCaption();
        pass.push_back(std::move(sp));
    }
    // Tested again because a caption script may have destroyed the window; the held reference
    // keeps only the object, not its renderer.
    if (!m_created || !m_renderer) return;
    const Point client = GetSize();
    // Returning here leaves the redraw marks set, so the next Paint tries again.
    if (!m_renderer->BeginFrame(client.x, client.y)) return;
    PaintContext ctx{*m_renderer, Theme(), client.x, client.y};
    m_renderer->Clear();
    m_renderer->DrawBackground(client.x, client.y);
    for (ScreenPass& sp : pass) {
        GUIScreen* s = sp.screen.get();
        if (s->GetWindow() != this || !s->IsVisible()) continue;
        s->Painter().SetClip(*s, ctx);
        s->Painter().Draw(*s, ctx);
        for (const GUIRef<GUIControl>& c : sp.controls) {
            if (c->GetScreen() != s || !c->IsVisible() || !c->Painter()) continue;
            c->Painter()->SetClip(*c.get(), *s, ctx);
            c->Painter()->Draw(*c.get(), *s, ctx);
        }
        s->Painter().ResetClip(ctx);
    }
    m_renderer->EndFrame();
    ClearRedraw();
}

}  // namespace tk
