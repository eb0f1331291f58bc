/*
 * Wraps platform windows in GWindow objects and carries their events to window procedures.
 * PeekWindowMessage polls an event and has TranslateWindowEvent turn it into a WindowMessage;
 * DispatchMessageToWindow then picks the window's own procedure or falls back to
 * DispatchWindowMessage, which acts on the program through the installed hooks. The window
 * registry, the hooks, the last button state and one held-back message are plain globals without a
 * lock, so these calls must not overlap on several threads.
 */
#include "app/shell/Window.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "app/input/Input.h"
#include "app/video/Video.h"
#include "platform/dialog/MessageBox.h"

namespace {
// Holds the windows without owning them: Create adds an object, its destructor takes it out. Being
// a local static, the list exists from its first use on, whatever the order of static
// initialisation.
std::vector<GWindow*>& Registry() {
    static std::vector<GWindow*> windows;
    return windows;
}
WindowProcHooks* g_hooks = nullptr;
// Starting as unknown makes the first PeekWindowMessage differ from both 0 and 1, so the platform
// is told the state once before the cached value is relied on.
int g_textInput = -1;  // -1 unknown, 0 off, 1 on
// Button mask of the last translated mouse event; wheel messages take their button state from it.
uint32_t g_buttons = 0;
// The mouse move held back while the SetCursor message made from it goes out first; valid only
// while g_hasNext is true.
WindowMessage g_next;
bool g_hasNext = false;
}  // namespace

// Gives null when memory runs out; the window itself comes only with Create.
GWindow* CreateWindowObject() { return new (std::nothrow) GWindow(); }

GWindow::~GWindow() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

GWindow* GWindow::FromHandle(WindowHandle handle) {
    // Turned away before the search, because a registered object whose later Create failed holds a
    // null window and would match a null handle.
    if (!handle) return nullptr;
    for (GWindow* w : Registry())
        if (w->m_window.get() == handle) return w;
    return nullptr;
}

void GWindow::Create(void* /*instance*/, int showCommand, WindowProc proc, const char* name,
                     const char* /*iconName*/, GWindow* owner, bool resizable) {
    m_owner = owner;
    m_visible = false;
    m_proc = proc;
    m_resizable = resizable;
    plat::Window::Options opt;
    opt.visible = false;
    opt.resizable = resizable;
    opt.tool = owner != nullptr;
    opt.owner = owner ? owner->m_window.get() : nullptr;
    m_window = plat::Window::Create(name ? name : "", 100, 100, opt);
    if (!m_window) {
        plat::ShowMessageBox("WINDOW ERROR", "Window can't be created");
        return;
    }
    // Create may run again on the same object; the search keeps it in the registry once.
    if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
    // Placed while still hidden, so the window first appears at its final position.
    m_window->SetPosition(0, 0);
    Show(showCommand != 0);
    SetFocus();
}

WindowHandle GWindow::GetHandle() { return m_window.get(); }
WindowHandle GWindow::GetWindowHandle() { return m_window.get(); }

void GWindow::SetText(const char* text) {
    if (m_window) m_window->SetTitle(text ? text : "");
}

const char* GWindow::GetText() {
    // Shared by all windows: the next GetText overwrites the text an earlier call returned. Titles
    // longer than 255 bytes are cut.
    static char buffer[256];
    buffer[0] = 0;
    if (m_window) {
        const std::string t = m_window->Title();
        std::strncpy(buffer, t.c_str(), sizeof buffer - 1);
        // strncpy writes no terminator when the title fills the space it was given.
        buffer[sizeof buffer - 1] = 0;
    }
    return buffer;
}

void GWindow::ApplyStyle() {
    if (!m_window) return;
    if (!m_owner) m_window->SetBordered(true);
    m_window->SetResizable(m_resizable);
}

void GWindow::SetClientSize(int w, int h) {
    if (!m_window) return;
    ApplyStyle();
    m_window->SetClientSize(w, h);
}

void GWindow::SetSize(int w, int h) {
    if (!m_window) return;
    // Outer size: the frame is taken off the client area.
    int cw = 0, ch = 0, ox = 0, oy = 0, cx = 0, cy = 0;
    m_window->GetClientSize(&cw, &ch);
    m_window->GetPosition(&ox, &oy);
    m_window->GetClientOrigin(&cx, &cy);
    // The bottom edge is taken to be as thick as a side. With the outer corner at (0, 0) and the
    // client area at (8, 31), the frame is 16 wide and 31 + 8 = 39 high, so a size of 800 x 600
    // leaves a client area of 784 x 561.
    const int frameW = (cx - ox) * 2, frameH = (cy - oy) + (cx - ox);
    m_window->SetClientSize(std::max(1, w - frameW), std::max(1, h - frameH));
    m_window->SetPosition(0, 0);
    m_window->SetAlwaysOnTop(true);
}

void GWindow::SetPosition(int x, int y) {
    if (!m_window) return;
    ApplyStyle();
    m_window->SetPosition(x, y);
}

Point GWindow::GetPosition() {
    Point p;
    if (m_window) m_window->GetPosition(&p.x, &p.y);
    return p;
}

WindowSize GWindow::GetClientSize() {
    WindowSize s;
    if (m_window) m_window->GetClientSize(&s.w, &s.h);
    return s;
}

void GWindow::Show(bool on) {
    if (m_window) m_window->Show(on);
    // Records what was asked for, even without a platform window; IsVisible answers from this, so
    // minimising does not change its result.
    m_visible = on;
}

bool GWindow::IsVisible() { return m_visible; }

void GWindow::Minimise() {
    if (m_window) m_window->Minimise();
}

void GWindow::SetFocus() {
    if (m_window) m_window->Focus();
}

bool GWindow::HasFocus() { return m_window && m_window->HasFocus(); }

// ---- the window procedure

void SetWindowProcHooks(WindowProcHooks* hooks) { g_hooks = hooks; }
WindowProcHooks* GetWindowProcHooks() { return g_hooks; }

intptr_t DefaultWindowProc(const WindowMessage&) { return 0; }

namespace {
// Like the other helpers here, it uses g_hooks unchecked: DispatchWindowMessage returns early
// while no hooks are installed.
void UpdateVideoBounds() {
    if (GVideo* v = g_hooks->Video()) v->UpdateBounds();
}

bool IsMainWindow(WindowHandle w) {
    // A message that names no window counts as the main window's.
    if (!w) return true;
    GWindow* main = g_hooks->MainWindow();
    return main && main->GetHandle() == w;
}

void MouseState(const WindowMessage& msg) {
    GInput* input = g_hooks->Input();
    if (!input) return;
    // The editor works in 800 x 600 whatever the client size.
    WindowHandle w = msg.window;
    if (!w && g_hooks->MainWindow()) w = g_hooks->MainWindow()->GetHandle();
    int cw = 0, ch = 0;
    if (w) w->GetClientSize(&cw, &ch);
    int x = msg.x, y = msg.y;
    if (GVideo* v = g_hooks->Video()) {
        v->MapClientToPicture(msg.x, msg.y, cw, ch, &x, &y);
    } else if (cw > 0 && ch > 0) {
        // Without a video device the position is scaled directly: x = 960 in a client area 1920
        // wide becomes 400 in the 800-wide picture.
        x = int(double(msg.x) / cw * GVideo::kScreenWidth);
        y = int(double(msg.y) / ch * GVideo::kScreenHeight);
    }
    input->SetMouseState(x, y, msg.left, msg.right);
}

void TextChar(uint32_t c) {
    char* text = g_hooks->EditedText();
    if (!text) return;
    const size_t n = std::strlen(text);
    if (c == 8) {
        // Characters are stored as one byte each, so dropping the last byte removes exactly one.
        if (n > 0) text[n - 1] = 0;
    } else if (c == 13 || c == 27) {
        g_hooks->RequestEndTextEntry();
    } else if (n <= size_t(kMaxEditChars - 1) && c >= 0x20 && c <= 0xFF) {
        // Here n is at most kMaxEditChars - 1, so the terminator lands at index kMaxEditChars at
        // the furthest: the buffer must hold kMaxEditChars + 1 bytes.
        text[n] = char(uint8_t(c));
        text[n + 1] = 0;
    }
}
}  // namespace

intptr_t DispatchWindowMessage(const WindowMessage& msg) {
    if (!g_hooks) return DefaultWindowProc(msg);
    switch (msg.id) {
    case WindowMsg::Destroy:
        return 0;
    case WindowMsg::Move:
    case WindowMsg::EraseBackground:
        UpdateVideoBounds();
        return 0;
    case WindowMsg::Size:
        // Only the main window decides whether the program is active; minimising a plug-in editor
        // leaves it running.
        if (IsMainWindow(msg.window))
            g_hooks->SetAppActive(!(msg.size == SizeKind::Minimised || msg.size == SizeKind::MaxHide));
        UpdateVideoBounds();
        return DefaultWindowProc(msg);
    case WindowMsg::Activate:
        // Runs on gaining and on losing focus: a key released while another window has the focus
        // is not reported here and would otherwise seem held.
        if (GInput* input = g_hooks->Input()) input->ClearRepeatTable();
        g_hooks->ClearModifiers();
        return DefaultWindowProc(msg);
    case WindowMsg::Close:
        // The plug-in editor's close box closes the editor, not the program.
        if (!IsMainWindow(msg.window) && g_hooks->IsVstEditorOpen()) g_hooks->RequestCloseVstEditor();
        else if (IsMainWindow(msg.window)) g_hooks->AskQuit();
        return 0;
    case WindowMsg::SetCursor:
        // The system cursor is hidden while the program uses its own.
        plat::ShowMouseCursor(!g_hooks->SoftwareCursor());
        return 1;
    case WindowMsg::KeyDown:
        if (msg.virtualKey != kVkEscape) return DefaultWindowProc(msg);
        if (g_hooks->EditedText()) g_hooks->RequestEndTextEntry();
        if (g_hooks->IsVstEditorOpen()) g_hooks->RequestCloseVstEditor();
        else g_hooks->AskQuit();
        return 0;
    case WindowMsg::Char:
        TextChar(msg.character);
        return DefaultWindowProc(msg);
    // Key presses with Alt end here, so Alt with Escape never reaches the quit question above.
    case WindowMsg::SysKeyDown:
    case WindowMsg::SysKeyUp:
        return 0;
    case WindowMsg::LButtonDown:
    case WindowMsg::RButtonDown:
        if (g_hooks->EditedText()) g_hooks->RequestEndTextEntry();
        MouseState(msg);
        return 1;
    case WindowMsg::MouseMove:
    case WindowMsg::LButtonUp:
    case WindowMsg::RButtonUp:
        MouseState(msg);
        return 1;
    case WindowMsg::MouseWheel:
        if (GInput* input = g_hooks->Input()) input->AddWheel(msg.wheelSteps);
        return 1;
    case WindowMsg::Moving:
        if (GVideo* v = g_hooks->Video()) {
            v->UpdateBounds();
            v->Present();
        }
        return 0;
    default:
        return DefaultWindowProc(msg);
    }
}

// ---- the message loop's side

bool TranslateWindowEvent(const plat::WindowEvent& ev, WindowMessage* out) {
    using K = plat::WindowEventKind;
    // Filled locally and copied at the end, so a rejected event leaves *out untouched.
    WindowMessage m;
    m.window = ev.windowId ? plat::Window::FromId(ev.windowId) : nullptr;
    // Late events of a window that is gone (a closed plug-in editor) must not
    // pass for the main window's.
    if (ev.windowId && !m.window) return false;
    m.x = ev.x;
    m.y = ev.y;
    switch (ev.kind) {
    case K::Close: m.id = WindowMsg::Close; break;
    case K::Moved: m.id = WindowMsg::Move; break;
    // All three arrive as a restored size, which makes the program active again after a Minimised
    // or Hidden event had made it inactive.
    case K::Resized:
    case K::Restored:
    case K::Shown: m.id = WindowMsg::Size; m.size = SizeKind::Restored; break;
    case K::Minimised: m.id = WindowMsg::Size; m.size = SizeKind::Minimised; break;
    case K::Hidden: m.id = WindowMsg::Size; m.size = SizeKind::MaxHide; break;
    case K::Exposed: m.id = WindowMsg::EraseBackground; break;
    case K::FocusGained:
    case K::FocusLost:
        m.id = WindowMsg::Activate;
        m.active = ev.kind == K::FocusGained;
        break;
    case K::MouseMove:
    case K::MouseDown:
    case K::MouseUp:
        if (ev.kind == K::MouseMove) m.id = WindowMsg::MouseMove;
        else if (ev.button == plat::kMouseLeft) m.id = ev.kind == K::MouseDown ? WindowMsg::LButtonDown : WindowMsg::LButtonUp;
        else if (ev.button == plat::kMouseRight) m.id = ev.kind == K::MouseDown ? WindowMsg::RButtonDown : WindowMsg::RButtonUp;
        else return false;
        // The mask covers every button held, not just the one that changed, so a move during a
        // drag still reports its button. Events of other buttons have returned before this and
        // leave the stored mask alone.
        g_buttons = ev.buttons;
        m.left = (ev.buttons & plat::kMouseLeft) != 0;
        m.right = (ev.buttons & plat::kMouseRight) != 0;
        break;
    case K::Wheel:
        m.id = WindowMsg::MouseWheel;
        m.wheelSteps = ev.wheel;
        m.left = (g_buttons & plat::kMouseLeft) != 0;
        m.right = (g_buttons & plat::kMouseRight) != 0;
        break;
    case K::KeyDown:
    case K::KeyUp:
        if (ev.alt) m.id = ev.kind == K::KeyDown ? WindowMsg::SysKeyDown : WindowMsg::SysKeyUp;
        else m.id = ev.kind == K::KeyDown ? WindowMsg::KeyDown : WindowMsg::KeyUp;
        if (plat::DikFromSdlScancode(ev.scancode) == plat::dik::Escape) m.virtualKey = kVkEscape;
        break;
    case K::Char:
        m.id = WindowMsg::Char;
        m.character = ev.character;
        break;
    default:
        return false;
    }
    *out = m;
    return true;
}

bool PeekWindowMessage(WindowMessage* out) {
    // Typed text is delivered while a field is being edited.
    const int want = g_hooks && g_hooks->EditedText() ? 1 : 0;
    // The platform is called only when editing starts or ends, not on every poll.
    if (want != g_textInput) {
        plat::SetTextInput(want != 0);
        g_textInput = want;
    }
    // The held-back move goes out before new events are polled, which keeps the mouse messages in
    // order.
    if (g_hasNext) {
        *out = g_next;
        g_hasNext = false;
        return true;
    }
    plat::WindowEvent ev;
    while (plat::PollWindowEvent(&ev)) {
        // An event without a matching message is skipped, so false from this function means the
        // queue is empty.
        if (!TranslateWindowEvent(ev, out)) continue;
        if (out->id == WindowMsg::MouseMove) {
            // The cursor is set as the mouse moves over the window, then the move follows.
            g_next = *out;
            g_hasNext = true;
            WindowMessage cursor;
            cursor.id = WindowMsg::SetCursor;
            // The same window as the move, so that both messages reach the same procedure.
            cursor.window = out->window;
            *out = cursor;
        }
        return true;
    }
    return false;
}

intptr_t DispatchMessageToWindow(const WindowMessage& msg) {
    GWindow* w = msg.window ? GWindow::FromHandle(msg.window) : nullptr;
    // Only a message naming no window goes to the main window; a handle that belongs to no GWindow
    // leaves w null and takes the shared procedure below.
    if (!w && !msg.window && g_hooks) w = g_hooks->MainWindow();
    if (w && w->Procedure()) return w->Procedure()(msg);
    // Windows made without a window object (the plug-in editor's) share the main procedure.
    return DispatchWindowMessage(msg);
}

void WaitWindowMessage() { plat::WaitWindowEvent(); }
