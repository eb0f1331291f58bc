/*
 * Wraps SDL windows, input and picture output. SDL events pass through Translate into g_pending,
 * and PollWindowEvent hands them out one at a time, as one SDL event can yield none, one or
 * several. Presenter shows a back buffer either through a renderer and a streaming texture or on
 * the window's own surface, and does no drawing when its change tracker finds no changed rows. The
 * video state, held buttons, reset count and event queue are shared by the whole file without a
 * lock, so the functions that use them belong on one thread.
 */
#include "platform/display/Display.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstring>
#include <deque>

namespace plat {

namespace {
// The name under which an SDL window carries the pointer to its Window, for FromId.
const char* kWindowKey = "plat.window";
int g_videoState = 0;  // 0 not tried, 1 running, -1 failed
// A running count rather than a flag, so that each Presenter can notice the same reset by
// comparing it with its own m_seenResets.
uint32_t g_renderResets = 0;
// Kept between events because SDL's wheel events carry no button state.
uint32_t g_buttonsHeld = 0;
std::deque<WindowEvent> g_pending;
uint64_t g_delivered = 0;

// SDL's RGB888 is a 32-bit pixel with an unused high byte, so it serves 32 bits and also any depth
// not listed. BGR24 is three bytes in memory order blue, green, red.
uint32_t SdlFormatFor(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 16: return SDL_PIXELFORMAT_RGB565;
    case 24: return SDL_PIXELFORMAT_BGR24;
    default: return SDL_PIXELFORMAT_RGB888;
    }
}

uint32_t ButtonBit(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return kMouseLeft;
    case SDL_BUTTON_RIGHT: return kMouseRight;
    case SDL_BUTTON_MIDDLE: return kMouseMiddle;
    // Other buttons change no bit of g_buttonsHeld; their events still go out, with button 0.
    default: return 0;
    }
}

uint32_t ButtonsFromState(uint32_t state) {
    uint32_t b = 0;
    if (state & SDL_BUTTON_LMASK) b |= kMouseLeft;
    if (state & SDL_BUTTON_RMASK) b |= kMouseRight;
    if (state & SDL_BUTTON_MMASK) b |= kMouseMiddle;
    return b;
}

// Decodes UTF-8 text into Latin-1 character events (other characters dropped).
void QueueText(uint32_t windowId, const char* text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        uint32_t cp = 0;
        int extra = 0;
        // The lead byte gives the length and the first bits. For 0xC3 0xA9 it leaves 3 with one
        // byte to follow, and (3 << 6) | 0x29 is 0xE9. A stray continuation byte is skipped.
        if (*s < 0x80) { cp = *s; }
        else if ((*s & 0xE0) == 0xC0) { cp = *s & 0x1F; extra = 1; }
        else if ((*s & 0xF0) == 0xE0) { cp = *s & 0x0F; extra = 2; }
        else if ((*s & 0xF8) == 0xF0) { cp = *s & 0x07; extra = 3; }
        else { ++s; continue; }
        ++s;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            // The terminating zero fails this test too, so a sequence cut short is not read past
            // the end of the string. The failing byte isn't consumed and starts the next
            // character.
            if ((*s & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (*s & 0x3F);
            ++s;
        }
        // Control characters are dropped here; Translate makes the ones for Backspace, Return and
        // Escape from their key events.
        if (!ok || cp > 0xFF || cp < 0x20 || cp == 0x7F) continue;
        WindowEvent e;
        e.kind = WindowEventKind::Char;
        e.windowId = windowId;
        e.character = cp;
        g_pending.push_back(e);
    }
}

// True when *out was filled. Text input returns false although it adds to g_pending, and a key
// press may queue a character besides filling *out.
bool Translate(const SDL_Event& ev, WindowEvent* out) {
    WindowEvent e;
    switch (ev.type) {
    case SDL_QUIT:
        // A quit request names no window, so windowId keeps its default.
        e.kind = WindowEventKind::Close;
        break;
    case SDL_WINDOWEVENT:
        e.windowId = ev.window.windowID;
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE: e.kind = WindowEventKind::Close; break;
        case SDL_WINDOWEVENT_MOVED: e.kind = WindowEventKind::Moved; e.x = ev.window.data1; e.y = ev.window.data2; break;
        // SDL sends this for size changes by the user and by the program alike. The narrower
        // SDL_WINDOWEVENT_RESIZED isn't translated, so a resize isn't reported twice.
        case SDL_WINDOWEVENT_SIZE_CHANGED: e.kind = WindowEventKind::Resized; e.x = ev.window.data1; e.y = ev.window.data2; break;
        case SDL_WINDOWEVENT_MINIMIZED: e.kind = WindowEventKind::Minimised; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: e.kind = WindowEventKind::Restored; break;
        case SDL_WINDOWEVENT_HIDDEN: e.kind = WindowEventKind::Hidden; break;
        case SDL_WINDOWEVENT_SHOWN: e.kind = WindowEventKind::Shown; break;
        case SDL_WINDOWEVENT_EXPOSED: e.kind = WindowEventKind::Exposed; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: e.kind = WindowEventKind::FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: e.kind = WindowEventKind::FocusLost; break;
        default: return false;
        }
        break;
    case SDL_MOUSEMOTION:
        e.kind = WindowEventKind::MouseMove;
        e.windowId = ev.motion.windowID;
        e.x = ev.motion.x;
        e.y = ev.motion.y;
        // Motion carries the full button state, so it also corrects the held bits after a press or
        // release that was not seen.
        g_buttonsHeld = ButtonsFromState(ev.motion.state);
        e.buttons = g_buttonsHeld;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? WindowEventKind::MouseDown : WindowEventKind::MouseUp;
        e.windowId = ev.button.windowID;
        e.x = ev.button.x;
        e.y = ev.button.y;
        e.button = ButtonBit(ev.button.button);
        // Updated before buttons is filled, so a press includes its own button and a release
        // leaves it out.
        if (ev.type == SDL_MOUSEBUTTONDOWN) g_buttonsHeld |= e.button;
        else g_buttonsHeld &= ~e.button;
        e.buttons = g_buttonsHeld;
        break;
    case SDL_MOUSEWHEEL: {
        e.kind = WindowEventKind::Wheel;
        e.windowId = ev.wheel.windowID;
        // preciseY holds the fractions of smooth scrolling; the whole steps are used where it is
        // zero.
        float steps = ev.wheel.preciseY != 0.0f ? ev.wheel.preciseY : float(ev.wheel.y);
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        e.wheel = steps;
        e.buttons = g_buttonsHeld;
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        e.kind = ev.type == SDL_KEYDOWN ? WindowEventKind::KeyDown : WindowEventKind::KeyUp;
        e.windowId = ev.key.windowID;
        e.scancode = ev.key.keysym.scancode;
        e.repeat = ev.key.repeat != 0;
        // When Alt itself is released its modifier bit is already cleared, so the scancode is
        // checked as well.
        e.alt = (ev.key.keysym.mod & KMOD_ALT) != 0 || ev.key.keysym.scancode == SDL_SCANCODE_LALT ||
                ev.key.keysym.scancode == SDL_SCANCODE_RALT;
        if (ev.type == SDL_KEYDOWN) {
            uint32_t ch = 0;
            // SDL sends no text input for these keys, so their characters are made here, for
            // repeats too and whether or not text input is on.
            switch (ev.key.keysym.scancode) {
            case SDL_SCANCODE_BACKSPACE: ch = 8; break;
            case SDL_SCANCODE_RETURN:
            case SDL_SCANCODE_KP_ENTER: ch = 13; break;
            case SDL_SCANCODE_ESCAPE: ch = 27; break;
            default: break;
            }
            if (ch) {
                WindowEvent c;
                c.kind = WindowEventKind::Char;
                c.windowId = e.windowId;
                c.character = ch;
                g_pending.push_back(c);
            }
        }
        break;
    }
    case SDL_TEXTINPUT:
        QueueText(ev.text.windowID, ev.text.text);
        return false;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // Only counted here; a Presenter acts on it when TakeDeviceReset is called.
        ++g_renderResets;
        return false;
    default:
        return false;
    }
    *out = e;
    return true;
}
}  // namespace

// Tries to start SDL video once and keeps the outcome, so after a failure later calls return false
// without another attempt. The hints come before the start because SDL reads the signal one while
// it starts its events.
bool InitVideo() {
    if (g_videoState == 0) {
        // Otherwise SDL adds a quit event after the last window's close event, and the program
        // would get Close twice.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // SIGINT and SIGTERM are the program's own (plat::InstallStopSignals), never a window close.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Keeps a full-screen window up when another window takes the focus.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
            g_videoState = 1;
        } else {
            std::fprintf(stderr, "video: %s\n", SDL_GetError());
            g_videoState = -1;
        }
    }
    return g_videoState == 1;
}

bool IsDisplayUnseen() {
    // SDL's video drivers that show nothing.
    static constexpr const char* kUnseenDrivers[] = {"dummy", "offscreen"};
    if (g_videoState != 1) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return true;
    for (const char* unseen : kUnseenDrivers)
        if (std::strcmp(driver, unseen) == 0) return true;
    return false;
}

std::unique_ptr<Window> Window::Create(const std::string& title, int clientWidth, int clientHeight,
                                       const Options& options) {
    if (!InitVideo()) return nullptr;
    // Window points and picture pixels are the same unit (no high-DPI back buffer),
    // so mouse positions and the letter-box agree.
    uint32_t flags = 0;
    flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.alwaysOnTop) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (options.tool) flags |= SDL_WINDOW_SKIP_TASKBAR;
    // SDL can't make an empty window, so sizes below 1 become 1.
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     clientWidth > 0 ? clientWidth : 1, clientHeight > 0 ? clientHeight : 1, flags);
    if (!w) return nullptr;
    std::unique_ptr<Window> win(new Window(w));
    SDL_SetWindowData(w, kWindowKey, win.get());
    // The result isn't checked: where the video driver has no modal windows, the new one still
    // works as an ordinary window.
    if (options.owner && options.owner->m_window) SDL_SetWindowModalFor(w, options.owner->m_window);
    return win;
}

Window::~Window() {
    if (m_window) {
        // Cleared first, so that FromId can't return this object while SDL takes the window down.
        SDL_SetWindowData(m_window, kWindowKey, nullptr);
        SDL_DestroyWindow(m_window);
    }
}

// Null for an id SDL no longer knows, as with an event that was still queued when its window went,
// and for an SDL window without a Window.
Window* Window::FromId(uint32_t id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    return w ? static_cast<Window*>(SDL_GetWindowData(w, kWindowKey)) : nullptr;
}

uint32_t Window::Id() const { return SDL_GetWindowID(m_window); }
void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(m_window, title.c_str()); }
std::string Window::Title() const { return SDL_GetWindowTitle(m_window); }
void Window::SetClientSize(int w, int h) { SDL_SetWindowSize(m_window, w > 0 ? w : 1, h > 0 ? h : 1); }
void Window::GetClientSize(int* w, int* h) const { SDL_GetWindowSize(m_window, w, h); }

// Takes the position of the outer frame, while SDL places the client area. With a left border of 4
// and a title bar of 30, (100, 100) puts the client area at (104, 130). Borders that SDL can't
// report count as 0.
void Window::SetPosition(int x, int y) {
    int top = 0, left = 0;
    SDL_GetWindowBordersSize(m_window, &top, &left, nullptr, nullptr);
    SDL_SetWindowPosition(m_window, x + left, y + top);
}

// The reverse of SetPosition, so that a position read here and set again leaves the window where
// it was while its borders stay the same.
void Window::GetPosition(int* x, int* y) const {
    int top = 0, left = 0, cx = 0, cy = 0;
    SDL_GetWindowBordersSize(m_window, &top, &left, nullptr, nullptr);
    SDL_GetWindowPosition(m_window, &cx, &cy);
    *x = cx - left;
    *y = cy - top;
}

void Window::GetClientOrigin(int* x, int* y) const { SDL_GetWindowPosition(m_window, x, y); }

void Window::Show(bool on) {
    if (on) SDL_ShowWindow(m_window);
    else SDL_HideWindow(m_window);
}

bool Window::IsShown() const { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0; }
void Window::Focus() { SDL_RaiseWindow(m_window); }
bool Window::HasFocus() const { return SDL_GetKeyboardFocus() == m_window; }
bool Window::IsMinimised() const { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0; }
void Window::Minimise() { SDL_MinimizeWindow(m_window); }
void Window::SetBordered(bool on) { SDL_SetWindowBordered(m_window, on ? SDL_TRUE : SDL_FALSE); }
void Window::SetAlwaysOnTop(bool on) { SDL_SetWindowAlwaysOnTop(m_window, on ? SDL_TRUE : SDL_FALSE); }
void Window::SetResizable(bool on) { SDL_SetWindowResizable(m_window, on ? SDL_TRUE : SDL_FALSE); }

bool Window::SetFullScreen(bool on) {
    // The desktop kind keeps the display mode and gives the window the desktop's size, so
    // Presenter does the scaling.
    return SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool Window::IsFullScreen() const {
    // The two flags share a bit, so the test is for any of them and covers both kinds.
    return (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

uint64_t Window::NativeId() const {
    SDL_SysWMinfo info;
    // SDL checks this version to know the layout of the struct and fails the call without it.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(m_window, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return uint64_t(info.info.x11.window);
#endif
    // There is no X11 window to name, as under Wayland.
    return 0;
}

namespace {

// Renderers that draw on the processor: SDL's own, and OpenGL on a software
// rasteriser (Mesa's llvmpipe, softpipe, swrast), which costs far more than
// copying the picture to the window.
bool RendersInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // A renderer that can't be described counts as software, which sends Presenter::Create on to
    // the window surface.
    if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
    if ((info.flags & SDL_RENDERER_SOFTWARE) || !(info.flags & SDL_RENDERER_ACCELERATED)) return true;
    // The first six letters also match SDL's OpenGL ES renderers. For other kinds the acceleration
    // flag decides, and without a current context there is no driver to ask.
    if (!info.name || std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up at run time, so this code needs no link to an OpenGL library.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (std::strstr(name, soft)) return true;
    return false;
}

}  // namespace

// Tries a hardware renderer when scaled is set, then the window surface, then a software renderer,
// and returns null when none can be set up. The window is kept by pointer and has to outlive the
// presenter. On a failed return the destructor releases what was made so far.
std::unique_ptr<Presenter> Presenter::Create(Window& window, int width, int height, int bitsPerPixel, bool scaled) {
    std::unique_ptr<Presenter> p(new Presenter());
    p->m_window = &window;
    p->m_width = width;
    p->m_height = height;
    p->m_format = SdlFormatFor(bitsPerPixel);
    // Resets from before this presenter existed don't concern its texture.
    p->m_seenResets = g_renderResets;
    // Only scaling can be worth a renderer (and the start of one).
    p->m_renderer = scaled ? SDL_CreateRenderer(window.Sdl(), -1, 0) : nullptr;
    if (p->m_renderer && RendersInSoftware(p->m_renderer)) {
        // SDL doesn't let a renderer and a window surface share a window, so the renderer has to
        // go before the surface is asked for.
        SDL_DestroyRenderer(p->m_renderer);
        p->m_renderer = nullptr;
    }
    if (!p->m_renderer) {
        // The window's own surface, never one SDL would draw through a renderer of its own.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // m_renderer stays null on this path, which is how the other methods know to draw on the
        // window surface.
        if (SDL_GetWindowSurface(window.Sdl())) return p;
        p->m_renderer = SDL_CreateRenderer(window.Sdl(), -1, SDL_RENDERER_SOFTWARE);
    }
    if (!p->m_renderer) {
        std::fprintf(stderr, "video: no renderer: %s\n", SDL_GetError());
        return nullptr;
    }
    p->m_texture = SDL_CreateTexture(p->m_renderer, p->m_format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!p->m_texture) {
        std::fprintf(stderr, "video: no texture: %s\n", SDL_GetError());
        return nullptr;
    }
    return p;
}

Presenter::~Presenter() {
    // The texture belongs to the renderer, so it goes first.
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
}

void Presenter::SetLetterbox(bool on) {
    m_letterbox = on;
    // The picture's place and size may change, so rows already shown no longer count as up to
    // date.
    m_changes.Forget();
}

PixelRect Presenter::Viewport() const {
    int w = 0, h = 0;
    // The client size is used when there is no renderer or its output size is unknown or empty.
    if (!m_renderer || SDL_GetRendererOutputSize(m_renderer, &w, &h) != 0 || w <= 0 || h <= 0)
        m_window->GetClientSize(&w, &h);
    if (!m_letterbox || m_width <= 0 || m_height <= 0) return {0, 0, w, h};
    // Largest picture of the back buffer's aspect ratio that fits, centred.
    int vw = w, vh = int(int64_t(w) * m_height / m_width);
    // A 640x480 picture in a 1920x1080 window would need 1440 rows at full width, so the height
    // becomes 1080 and the width 1440, with 240 pixels left on each side. The 64-bit products keep
    // large sizes from overflowing.
    if (vh > h) {
        vh = h;
        vw = int(int64_t(h) * m_width / m_height);
    }
    const int x = (w - vw) / 2, y = (h - vh) / 2;
    return {x, y, x + vw, y + vh};
}

// Answers true once for the resets since the last call, however many there were. If the new
// texture can't be made, m_texture is null and Present fails until a later reset makes one.
bool Presenter::TakeDeviceReset() {
    if (m_seenResets == g_renderResets) return false;
    m_seenResets = g_renderResets;
    if (!m_renderer) return false;  // the window's surface has no textures to lose
    if (m_texture) SDL_DestroyTexture(m_texture);
    m_texture = SDL_CreateTexture(m_renderer, m_format, SDL_TEXTUREACCESS_STREAMING, m_width, m_height);
    m_changes.Forget();
    return true;
}

bool Presenter::Present(const Surface& back) {
    // The texture and the row bands are laid out for the size given to Create, so a back buffer of
    // another size is refused.
    if (back.Width() != m_width || back.Height() != m_height) return false;
    SDL_Surface* target = nullptr;
    if (!m_renderer) {
        // A new or resized window surface holds none of the picture yet.
        target = SDL_GetWindowSurface(m_window->Sdl());
        if (!target) return false;
        if (target != m_target || target->w != m_targetWidth || target->h != m_targetHeight) m_changes.Forget();
        m_target = target;
        m_targetWidth = target->w;
        m_targetHeight = target->h;
    } else if (!m_texture) {
        return false;
    }
    RowBand bands[PictureChanges::kMaxBands];
    const int count = m_changes.Take(back.Pixels(), back.Pitch(), back.Width() * back.BytesPerPixel(),
                                     back.Height(), bands);
    // The window already shows this picture, which is a success but doesn't count in m_shown.
    if (count == 0) return true;
    const bool shown = m_renderer ? ShowWithRenderer(back, bands, count)
                                  : ShowOnWindowSurface(back, target, bands, count);
    if (!shown) {
        // The picture may not have reached the window, so the next Present must not skip these
        // rows as unchanged.
        m_changes.Forget();
        return false;
    }
    ++m_shown;
    return true;
}

bool Presenter::ShowWithRenderer(const Surface& back, const RowBand* bands, int count) {
    for (int i = 0; i < count; ++i) {
        // end is the row after the last one: first 10 and end 14 upload 4 rows.
        const SDL_Rect rows{0, bands[i].first, m_width, bands[i].end - bands[i].first};
        const uint8_t* from = back.Pixels() + size_t(bands[i].first) * size_t(back.Pitch());
        if (SDL_UpdateTexture(m_texture, &rows, from, back.Pitch()) != 0) return false;
    }
    const PixelRect v = Viewport();
    const SDL_Rect dst{v.left, v.top, v.Width(), v.Height()};
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    // SDL leaves the contents of the back buffer undefined after a present, so the full picture is
    // drawn even for one changed band. The texture still holds the rows that were not uploaded
    // now.
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &dst);
    SDL_RenderPresent(m_renderer);
    return true;
}

bool Presenter::ShowOnWindowSurface(const Surface& back, SDL_Surface* target, const RowBand* bands, int count) {
    const PixelRect v = Viewport();
    // The viewport comes from the window's size but the rows go into target, so target is measured
    // too: rows written to a smaller surface would run past its memory.
    if (v.left == 0 && v.top == 0 && v.Width() == m_width && v.Height() == m_height && target->w >= m_width &&
        target->h >= m_height) {
        // One to one: the changed rows, converted to the window's format where it differs.
        SDL_Rect rects[PictureChanges::kMaxBands];
        for (int i = 0; i < count; ++i) {
            const int rows = bands[i].end - bands[i].first;
            const uint8_t* from = back.Pixels() + size_t(bands[i].first) * size_t(back.Pitch());
            uint8_t* to = static_cast<uint8_t*>(target->pixels) + size_t(bands[i].first) * size_t(target->pitch);
            if (SDL_ConvertPixels(m_width, rows, m_format, from, back.Pitch(), target->format->format, to,
                                  target->pitch) != 0)
                return false;
            rects[i] = {0, bands[i].first, m_width, rows};
        }
        return SDL_UpdateWindowSurfaceRects(m_window->Sdl(), rects, count) == 0;
    }
    // Scaled (full screen, letter-boxed): the whole picture, black around it.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(back.Pixels()), m_width, m_height,
                                                             back.BitsPerPixel(), back.Pitch(), m_format);
    if (!picture) return false;
    // Clearing comes before the blit, which would otherwise be wiped, and covers what an earlier
    // viewport left around the picture.
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    SDL_Rect dst{v.left, v.top, v.Width(), v.Height()};
    const bool ok = SDL_BlitScaled(picture, nullptr, target, &dst) == 0;
    // picture only borrows the pixels of back, so this frees the header alone. The cast away from
    // const holds because picture is only read.
    SDL_FreeSurface(picture);
    return ok && SDL_UpdateWindowSurface(m_window->Sdl()) == 0;
}

bool PollWindowEvent(WindowEvent* out) {
    for (;;) {
        // SDL is asked only when this queue is empty, so a new event put at its front can't
        // overtake an older one. It leaves through this check on the next turn of the loop, and an
        // SDL event without a translation just leads to the next.
        if (!g_pending.empty()) {
            *out = g_pending.front();
            g_pending.pop_front();
            ++g_delivered;
            return true;
        }
        if (g_videoState != 1) return false;
        SDL_Event ev;
        if (!SDL_PollEvent(&ev)) return false;
        WindowEvent e;
        if (Translate(ev, &e)) {
            // Characters made by this key follow its key event.
            g_pending.push_front(e);
        }
    }
}

uint64_t WindowEventsDelivered() { return g_delivered; }

void WaitWindowEvent(int ms) {
    // Events already translated would not wake SDL, so waiting would hold them back.
    if (!g_pending.empty() || g_videoState != 1) return;
    // Null leaves the event in SDL's queue for PollWindowEvent. A negative ms waits without a
    // limit.
    if (ms < 0) SDL_WaitEvent(nullptr);
    else SDL_WaitEventTimeout(nullptr, ms);
}

void WakeWindowEvents() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event ev{};
    // SDL_PushEvent may be called from another thread. Translate ignores this type, so the event
    // ends a wait without reaching the program.
    ev.type = SDL_USEREVENT;
    SDL_PushEvent(&ev);
}

void SetTextInput(bool on) {
    if (g_videoState != 1) return;
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
}

void ShowMouseCursor(bool on) {
    if (g_videoState == 1) SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
}

void WarpMouse(int x, int y) {
    // The position is on the desktop, not in a window's client area.
    if (g_videoState == 1) SDL_WarpMouseGlobal(x, y);
}

}  // namespace plat
