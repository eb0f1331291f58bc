#pragma once
// Native windows of the program and the main window's procedure: window
// events arrive as messages, which the procedure turns into the input
// device's mouse state, text entry, the active flag and the quit question.
#include <cstdint>
#include <memory>

#include "app/gui/Widgets.h"
#include "engine/core/Sync.h"
#include "platform/display/Display.h"

class GVideo;
class GInput;
class GWindow;

using WindowHandle = plat::Window*;

enum class WindowMsg : uint32_t {
    None,
    Destroy,
    Move,
    Size,
    Activate,
    Close,
    SetCursor,
    EraseBackground,
    KeyDown,
    KeyUp,
    Char,
    SysKeyDown,
    SysKeyUp,
    LButtonDown,
    RButtonDown,
    MouseMove,
    LButtonUp,
    RButtonUp,
    MouseWheel,
    Moving,
};

enum class SizeKind : uint32_t { Restored, Minimised, Maximised, MaxShow, MaxHide };

constexpr uint32_t kVkEscape = 0x1B;

struct WindowMessage {
    WindowMsg id = WindowMsg::None;
    WindowHandle window = nullptr;  // null: the main window
    int32_t x = 0;                  // mouse messages: client position
    int32_t y = 0;
    bool left = false;              // buttons held
    bool right = false;
    float wheelSteps = 0.0f;        // MouseWheel: notches, positive away from the user
    uint32_t virtualKey = 0;        // KeyDown: kVkEscape for Esc, else 0
    uint32_t character = 0;         // Char
    SizeKind size = SizeKind::Restored;
    bool active = false;            // Activate: gained (true) or lost
};

using WindowProc = intptr_t (*)(const WindowMessage& msg);

struct WindowSize {
    int32_t w = 0;
    int32_t h = 0;
};

class GWindow {
public:
    GWindow() = default;
    virtual ~GWindow();
    GWindow(const GWindow&) = delete;
    GWindow& operator=(const GWindow&) = delete;

    virtual void Create(void* instance, int showCommand, WindowProc proc, const char* name,
                        const char* iconName, GWindow* owner, bool resizable); // 0
    virtual WindowHandle GetHandle();                                           // 1
    virtual WindowHandle GetWindowHandle();                                     // 2
    virtual void SetText(const char* text);                                     // 3
    virtual const char* GetText();                                              // 4
    virtual void SetClientSize(int w, int h);                                   // 5
    virtual void SetSize(int w, int h);                                         // 6
    virtual void SetPosition(int x, int y);                                     // 7
    virtual Point GetPosition();                                          // 8
    virtual WindowSize GetClientSize();                                         // 9
    virtual void Show(bool on);                                                 // 10
    virtual bool IsVisible();                                                   // 11
    virtual void SetFocus();                                                    // 12
    virtual bool HasFocus();                                                    // 13

    // Iconifies the window (it stays on the task bar).
    void Minimise();

    WindowProc Procedure() const { return m_proc; }
    GWindow* Owner() const { return m_owner; }
    // The window object of a native window, or null.
    static GWindow* FromHandle(WindowHandle handle);

private:
    void ApplyStyle();

    WindowProc m_proc = nullptr;
    std::unique_ptr<plat::Window> m_window;
    bool m_resizable = false;
    bool m_visible = false;
    GWindow* m_owner = nullptr;
};

// A new window object with nothing created yet, or null when memory runs out.
GWindow* CreateWindowObject();

// What the main window's procedure reaches outside the window; the
// application installs it at start-up.
class WindowProcHooks {
public:
    virtual ~WindowProcHooks() = default;
    virtual GVideo* Video() = 0;
    virtual GInput* Input() = 0;
    virtual GWindow* MainWindow() = 0;
    virtual void SetAppActive(bool active) = 0;
    virtual void AskQuit() = 0;
    // A hosted plug-in editor window is open, and the request to close it.
    virtual bool IsVstEditorOpen() = 0;
    virtual void RequestCloseVstEditor() = 0;
    // The cursor is drawn by the program (the system cursor is hidden).
    virtual bool SoftwareCursor() = 0;
    // The text being edited (a buffer of at least kMaxEditChars + 2 bytes), or null.
    virtual char* EditedText() = 0;
    virtual void RequestEndTextEntry() = 0;
    // Focus changes: the modifier keys' held flags are forgotten.
    virtual void ClearModifiers() = 0;
};

void SetWindowProcHooks(WindowProcHooks* hooks);
WindowProcHooks* GetWindowProcHooks();

// The main window's procedure (also the plug-in editor window's).
intptr_t DispatchWindowMessage(const WindowMessage& msg);
// What a procedure returns for a message it does not handle.
intptr_t DefaultWindowProc(const WindowMessage& msg);

// The message loop's side: the next message (false when none is waiting),
// handing it to its window's procedure, and waiting for one.
bool PeekWindowMessage(WindowMessage* out);
intptr_t DispatchMessageToWindow(const WindowMessage& msg);
void WaitWindowMessage();
// A window event as the message the procedures see; false for none.
bool TranslateWindowEvent(const plat::WindowEvent& ev, WindowMessage* out);
