/*
 * Opens SDL windows with an OpenGL context each and turns SDL's single event queue into GlEvent
 * values. Creating the first window starts the video layer; until that has worked, polling and
 * waiting return false at once. Both take events from the queue and pass them through one
 * translation step, which drops what has no GlEvent counterpart. An event carries only a window
 * id, and the pointer stored in the SDL window leads from that id back to the GlWindow.
 */
#include "platform/glwindow/GlWindow.h"

#include <SDL.h>

#include "platform/display/Display.h"

namespace plat {

namespace {
const char* kGlWindowKey = "plat.glwindow";
int g_videoState = 0;  // 0 not tried, 1 running, -1 failed
uint32_t g_wakeEvent = uint32_t(-1);

// The numbering differs from SDL's, where middle is 2 and right is 3; here right is 2 and middle
// is 3. Other buttons give 0, which makes Translate drop the event.
uint32_t ButtonOf(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return kGlButtonLeft;
    case SDL_BUTTON_RIGHT: return kGlButtonRight;
    case SDL_BUTTON_MIDDLE: return kGlButtonMiddle;
    default: return 0;
    }
}

// Writes *out only when it returns true, so a dropped event leaves the caller's value as it was.
bool Translate(const SDL_Event& ev, GlEvent* out) {
    GlEvent e;
    // The wake type is handed out at run time, so it cannot be a case label below. The value -1
    // means that no type was registered.
    if (ev.type == g_wakeEvent && g_wakeEvent != uint32_t(-1)) {
        e.kind = GlEventKind::Wake;
        *out = std::move(e);
        return true;
    }
    switch (ev.type) {
    case SDL_QUIT:
        e.kind = GlEventKind::Quit;
        break;
    case SDL_WINDOWEVENT:
        e.windowId = ev.window.windowID;
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE: e.kind = GlEventKind::Close; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: e.kind = GlEventKind::Exposed; break;
        // SDL sends this for size changes made by the user and by SetClientSize alike, so both
        // reach the caller as Resized.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            e.kind = GlEventKind::Resized;
            e.w = ev.window.data1;
            e.h = ev.window.data2;
            break;
        default: return false;
        }
        break;
    case SDL_MOUSEMOTION:
        e.kind = GlEventKind::MouseMove;
        e.windowId = ev.motion.windowID;
        e.x = ev.motion.x;
        e.y = ev.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? GlEventKind::MouseDown : GlEventKind::MouseUp;
        e.windowId = ev.button.windowID;
        e.x = ev.button.x;
        e.y = ev.button.y;
        e.button = ButtonOf(ev.button.button);
        if (e.button == 0) return false;
        break;
    case SDL_MOUSEWHEEL: {
        e.kind = GlEventKind::Wheel;
        e.windowId = ev.wheel.windowID;
        e.x = ev.wheel.mouseX;
        e.y = ev.wheel.mouseY;
        // The precise value carries fractions of a notch from smooth-scrolling devices; the
        // whole-step count stands in when it is zero. A flipped direction is negated, so 1.5
        // reported as flipped becomes -1.5 and the sign means the same on every system.
        float steps = ev.wheel.preciseY != 0.0f ? ev.wheel.preciseY : float(ev.wheel.y);
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        e.wheel = steps;
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        e.kind = ev.type == SDL_KEYDOWN ? GlEventKind::KeyDown : GlEventKind::KeyUp;
        e.windowId = ev.key.windowID;
        e.scancode = ev.key.keysym.scancode;
        break;
    case SDL_TEXTINPUT:
        e.kind = GlEventKind::Text;
        e.windowId = ev.text.windowID;
        e.text = ev.text.text;
        break;
    default:
        return false;
    }
    *out = std::move(e);
    return true;
}
}  // namespace

// Tries only once: after a failure the state stays -1, and later calls return false without
// another attempt.
bool InitGlVideo() {
    if (g_videoState == 0) {
        // With this hint, the click that gives a window focus also arrives as a mouse event.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // The display layer's start-up, with its hints.
        if (InitVideo()) {
            g_videoState = 1;
            g_wakeEvent = SDL_RegisterEvents(1);
            // SDL sends the SDL_TEXTINPUT events behind GlEventKind::Text only while text input is
            // on.
            SDL_StartTextInput();
        } else {
            g_videoState = -1;
        }
    }
    return g_videoState == 1;
}

bool IsGlVideoRunning() { return g_videoState == 1; }

std::unique_ptr<GlWindow> GlWindow::Create(const std::string& title, int clientWidth, int clientHeight,
                                           const Options& options, std::string* error) {
    // Returns nullptr, which becomes the empty unique_ptr of Create. SDL's error text is read
    // here, before the clean-up of a half-made window can replace it.
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    if (!InitGlVideo()) return fail("video");
    // Attributes are process-wide and apply to windows and contexts made afterwards, so they are
    // reset and set again before SDL_CreateWindow.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.owner) flags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY;
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     clientWidth > 0 ? clientWidth : 1, clientHeight > 0 ? clientHeight : 1, flags);
    if (!w) return fail("window");
    // From here win owns the SDL window. If the context fails, the destructor destroys the window
    // and skips the missing context.
    std::unique_ptr<GlWindow> win(new GlWindow());
    win->m_window = w;
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) return fail("OpenGL context");
    win->m_context = ctx;
    // Frames are drawn on demand: a swap does not wait for the display.
    SDL_GL_SetSwapInterval(0);
    // SDL_GL_CreateContext left the new context current, which the swap interval needed. It is
    // released here, so after Create no context is current on this thread and MakeCurrent must
    // come before any drawing, also for a window that was current earlier.
    SDL_GL_MakeCurrent(w, nullptr);
    // FromId reads this back. The pointer is not owning, and the destructor clears it.
    SDL_SetWindowData(w, kGlWindowKey, win.get());
    if (options.owner && options.owner->m_window) SDL_SetWindowModalFor(w, options.owner->m_window);
    return win;
}

GlWindow::~GlWindow() {
    if (m_context) {
        // The context is detached if it is current on this thread, then deleted while its window
        // still exists.
        if (SDL_GL_GetCurrentContext() == m_context) SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    }
    if (m_window) {
        SDL_SetWindowData(m_window, kGlWindowKey, nullptr);
        SDL_DestroyWindow(m_window);
    }
}

// Null for the id of a window already destroyed, which a queued event may still carry, and for an
// SDL window not made by Create.
GlWindow* GlWindow::FromId(uint32_t id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    return w ? static_cast<GlWindow*>(SDL_GetWindowData(w, kGlWindowKey)) : nullptr;
}

uint32_t GlWindow::Id() const { return SDL_GetWindowID(m_window); }
void GlWindow::SetTitle(const std::string& title) { SDL_SetWindowTitle(m_window, title.c_str()); }
std::string GlWindow::Title() const { return SDL_GetWindowTitle(m_window); }
void GlWindow::SetClientSize(int w, int h) { SDL_SetWindowSize(m_window, w > 0 ? w : 1, h > 0 ? h : 1); }
void GlWindow::GetClientSize(int* w, int* h) const { SDL_GetWindowSize(m_window, w, h); }

// SDL places the client area, so the frame's size is added. With a left border of 4 and a title
// bar of 30, a request for (100, 100) puts the client area at (104, 130), and GetPosition
// subtracts the same amounts to give (100, 100). Where the border sizes are not known they count
// as 0.
void GlWindow::SetPosition(int x, int y) {
    int top = 0, left = 0;
    SDL_GetWindowBordersSize(m_window, &top, &left, nullptr, nullptr);
    SDL_SetWindowPosition(m_window, x + left, y + top);
}

void GlWindow::GetPosition(int* x, int* y) const {
    int top = 0, left = 0, cx = 0, cy = 0;
    SDL_GetWindowBordersSize(m_window, &top, &left, nullptr, nullptr);
    SDL_GetWindowPosition(m_window, &cx, &cy);
    *x = cx - left;
    *y = cy - top;
}

void GlWindow::Show(bool on) {
    if (on) SDL_ShowWindow(m_window);
    else SDL_HideWindow(m_window);
}
bool GlWindow::IsShown() const { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0; }
void GlWindow::Focus() { SDL_RaiseWindow(m_window); }
bool GlWindow::HasFocus() const { return SDL_GetKeyboardFocus() == m_window; }

bool GlWindow::MakeCurrent() {
    return m_context && SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context)) == 0;
}
void GlWindow::ReleaseCurrent() {
    if (SDL_GL_GetCurrentContext()) SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
}
void GlWindow::SwapBuffers() { SDL_GL_SwapWindow(m_window); }
void GlWindow::CaptureMouse(bool on) { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

// Events that do not translate are removed from the queue and lost, so a false result means the
// queue was emptied.
bool PollGlEvent(GlEvent* out) {
    if (g_videoState != 1) return false;
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
        if (Translate(ev, out)) return true;
    return false;
}

// An event that does not translate does not end the wait. With a limit of 100 ms and such an event
// after 30 ms, the next round waits the remaining 70.
bool WaitGlEvent(GlEvent* out, int timeoutMs) {
    if (g_videoState != 1) return false;
    const uint32_t start = SDL_GetTicks();
    for (;;) {
        SDL_Event ev;
        int got;
        if (timeoutMs < 0) {
            got = SDL_WaitEvent(&ev);
        } else {
            // Unsigned subtraction keeps the elapsed time right when the tick counter wraps
            // around.
            const uint32_t spent = SDL_GetTicks() - start;
            // Time is up, but an event already queued is still delivered. A limit of 0 comes
            // straight here and so acts as a poll.
            if (spent >= uint32_t(timeoutMs)) return PollGlEvent(out);
            got = SDL_WaitEventTimeout(&ev, int(uint32_t(timeoutMs) - spent));
        }
        if (!got) return false;
        if (Translate(ev, out)) return true;
    }
}

void PostGlWake() {
    // Without a registered type there is nothing a waiting thread could recognise, so the call
    // does nothing.
    if (g_wakeEvent == uint32_t(-1)) return;
    SDL_Event ev{};
    ev.type = g_wakeEvent;
    SDL_PushEvent(&ev);
}

}  // namespace plat
