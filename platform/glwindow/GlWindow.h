#pragma once
// Native windows with one OpenGL 2.1 compatibility context each, over SDL2,
// and the event queue they share. Windows are created hidden.
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace plat {

class GlWindow {
public:
    struct Options {
        bool resizable = true;
        GlWindow* owner = nullptr;  // an owned tool window stays above its owner
    };
    // Null (and error set) when the window or its context cannot be made.
    static std::unique_ptr<GlWindow> Create(const std::string& title, int clientWidth, int clientHeight,
                                            const Options& options, std::string* error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    uint32_t Id() const;
    void SetTitle(const std::string& title);
    std::string Title() const;
    void SetClientSize(int w, int h);
    void GetClientSize(int* w, int* h) const;
    // Outer position (the frame's top-left corner) in screen coordinates.
    void SetPosition(int x, int y);
    void GetPosition(int* x, int* y) const;
    void Show(bool on);
    bool IsShown() const;
    void Focus();
    bool HasFocus() const;

    // Makes this window's context current on the calling thread.
    bool MakeCurrent();
    static void ReleaseCurrent();
    void SwapBuffers();

    // While on, the mouse keeps reporting to the window it is over when the
    // button went down, also outside it.
    static void CaptureMouse(bool on);

    static GlWindow* FromId(uint32_t id);
    SDL_Window* Sdl() const { return m_window; }

private:
    GlWindow() = default;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
};

enum class GlEventKind {
    None,
    Close,      // the close box or the window manager asked to close
    Exposed,    // the picture must be drawn again
    Resized,    // w, h: new client size
    MouseMove,
    MouseDown,
    MouseUp,
    Wheel,      // x, y: pointer in the window it is over; wheel: notches away from the user
    KeyDown,
    KeyUp,
    Text,       // text: UTF-8 of typed characters
    Wake,       // PostGlWake
    Quit,       // the program was asked to end
};

enum GlMouseButton : uint32_t { kGlButtonLeft = 1, kGlButtonRight = 2, kGlButtonMiddle = 3 };

struct GlEvent {
    GlEventKind kind = GlEventKind::None;
    uint32_t windowId = 0;
    int32_t x = 0, y = 0;   // client pixels, negative outside the window
    int32_t w = 0, h = 0;
    uint32_t button = 0;    // GlMouseButton
    float wheel = 0.0f;
    int32_t scancode = 0;   // SDL scan code
    std::string text;
};

// Starts SDL's video and event subsystems once.
bool InitGlVideo();
// Takes the next event; false when the queue holds none of ours.
bool PollGlEvent(GlEvent* out);
// Blocks until an event arrives or timeoutMs passed (< 0: no limit); false on time-out.
bool WaitGlEvent(GlEvent* out, int timeoutMs);
// Wakes a WaitGlEvent from any thread.
void PostGlWake();

}  // namespace plat
