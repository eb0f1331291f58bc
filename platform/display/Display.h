#pragma once
// Native windows, presentation of a software back buffer, and the window
// event queue, over SDL2. Headless with SDL_VIDEODRIVER=dummy or offscreen.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/PictureChanges.h"
#include "platform/display/Surface.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace plat {

// Starts the video subsystem once (later calls only report the first result).
bool InitVideo();
// True when no one can see the windows: the video subsystem is not running,
// or runs on a driver that shows nothing (dummy, offscreen), as inside a
// headless host. Such windows get no events from outside the process.
bool IsDisplayUnseen();

class Window {
public:
    struct Options {
        bool resizable = false;
        bool visible = true;
        bool alwaysOnTop = false;
        bool tool = false;        // owned helper window (no taskbar entry)
        Window* owner = nullptr;  // stays above its owner where the system supports it
    };
    // Null when no window can be made.
    static std::unique_ptr<Window> Create(const std::string& title, int clientWidth, int clientHeight,
                                          const Options& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    uint32_t Id() const;
    void SetTitle(const std::string& title);
    std::string Title() const;
    void SetClientSize(int w, int h);
    void GetClientSize(int* w, int* h) const;
    // Outer position (the frame's top-left corner).
    void SetPosition(int x, int y);
    void GetPosition(int* x, int* y) const;
    // Client area's top-left corner in screen coordinates.
    void GetClientOrigin(int* x, int* y) const;
    void Show(bool on);
    bool IsShown() const;
    void Focus();
    bool HasFocus() const;
    bool IsMinimised() const;
    void Minimise();
    void SetBordered(bool on);
    void SetResizable(bool on);
    void SetAlwaysOnTop(bool on);
    // Desktop full screen (no mode change) or back to a normal window.
    bool SetFullScreen(bool on);
    bool IsFullScreen() const;
    // The X11 window id when the window lives on X11, else 0.
    uint64_t NativeId() const;
    SDL_Window* Sdl() const { return m_window; }

    // The window whose id this is, or null.
    static Window* FromId(uint32_t id);

private:
    explicit Window(SDL_Window* w) : m_window(w) {}
    SDL_Window* m_window;
};

// Shows a software back buffer on a window: the rows that changed since the
// picture shown last, nothing when none did. A picture shown one to one goes
// straight into the window's own surface (shared memory on X11), which costs
// only the copy of the changed rows. A scaled one (full screen, letter-boxed
// to keep the aspect ratio) goes through a streaming texture of a GPU
// renderer, or, when the renderer would draw in software, is scaled into the
// window's surface.
class Presenter {
public:
    // scaled: the picture will be stretched over a client area of another size.
    static std::unique_ptr<Presenter> Create(Window& window, int width, int height, int bitsPerPixel, bool scaled);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    void SetLetterbox(bool on);
    // False when the upload or the renderer failed.
    bool Present(const Surface& back);
    // The next present shows the whole picture (the window was exposed,
    // moved or resized and may have lost what it showed).
    void Invalidate() { m_changes.Forget(); }
    // Where the picture lands in the client area at the current size.
    PixelRect Viewport() const;
    // True once after the renderer lost its textures (they are recreated here).
    bool TakeDeviceReset();
    // Pictures shown on the window since the presenter was made.
    uint64_t ShownCount() const { return m_shown; }
    // True when pictures go to the window's own surface instead of a renderer.
    bool ShowsOnWindowSurface() const { return m_renderer == nullptr; }

private:
    Presenter() = default;
    bool ShowWithRenderer(const Surface& back, const RowBand* bands, int count);
    bool ShowOnWindowSurface(const Surface& back, SDL_Surface* target, const RowBand* bands, int count);

    Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;  // null: the window's surface
    SDL_Texture* m_texture = nullptr;
    SDL_Surface* m_target = nullptr;     // the window surface shown on last, and its size
    int m_targetWidth = 0;
    int m_targetHeight = 0;
    int m_width = 0;
    int m_height = 0;
    uint32_t m_format = 0;
    bool m_letterbox = false;
    uint32_t m_seenResets = 0;
    uint64_t m_shown = 0;
    PictureChanges m_changes;
};

// What the window event queue delivers.
enum class WindowEventKind {
    None,
    Close,        // close box, Alt+F4, or the program was asked to end
    Moved,
    Resized,
    Minimised,
    Restored,
    Hidden,
    Shown,
    Exposed,
    FocusGained,
    FocusLost,
    MouseMove,
    MouseDown,
    MouseUp,
    Wheel,
    KeyDown,      // also auto-repeats (repeat set)
    KeyUp,
    Char,         // one character of typed text, or 8, 13, 27 from Backspace, Enter, Esc
};

enum MouseButtons : uint32_t { kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 4 };

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::None;
    uint32_t windowId = 0;
    int32_t x = 0;          // mouse position in client pixels
    int32_t y = 0;
    uint32_t buttons = 0;   // MouseButtons held after the event
    uint32_t button = 0;    // the MouseButtons bit that went down or up
    float wheel = 0.0f;     // steps, positive away from the user
    int32_t scancode = 0;   // keyboard scan code (SDL numbering)
    bool repeat = false;
    bool alt = false;       // an Alt key is held (key events)
    uint32_t character = 0; // Char: Latin-1 value
};

// Takes the next event; false when the queue is empty. Text outside Latin-1
// is dropped.
bool PollWindowEvent(WindowEvent* out);
// Events PollWindowEvent has delivered since the program started.
uint64_t WindowEventsDelivered();
// Blocks until an event is waiting (or ms milliseconds passed; ms < 0 waits forever).
void WaitWindowEvent(int ms = -1);
// Ends a wait of the thread that pumps the window events; callable from any
// thread. Nothing is delivered for it.
void WakeWindowEvents();
// Turns the delivery of typed text on or off.
void SetTextInput(bool on);

// Mouse cursor helpers.
void ShowMouseCursor(bool on);
void WarpMouse(int x, int y);

}  // namespace plat
