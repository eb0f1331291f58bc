#pragma once
// Keyboard and mouse device: buffered key events translated from scan codes
// into the program's key codes 0..99, the mouse state the window procedure
// feeds (each button press and release kept until a mouse tick has read it),
// and the key-repeat counters of the command dispatcher.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/input/Keyboard.h"
#include "platform/input/MouseButton.h"

namespace plat { class Window; }

// Key codes (what Keyb.cfg and the dispatcher store).
enum KeyCode : uint32_t {
    kKeyA = 0, kKeyZ = 25, kKey0 = 26, kKey1 = 27, kKey9 = 35, kKeyComma = 36, kKeyReturn = 37,
    kKeyDecimal = 38, kKeyGrave = 39, kKeyF1 = 40, kKeyF10 = 49, kKeyF11 = 50, kKeyF12 = 51,
    kKeyHome = 52, kKeyEnd = 53, kKeyLShift = 54, kKeyRShift = 55, kKeyLControl = 56, kKeyRControl = 57,
    kKeyUp = 60, kKeyDown = 61, kKeyTab = 62, kKeyRight = 63, kKeyLeft = 64, kKeySpace = 65,
    kKeyRMenu = 66, kKeyLMenu = 67, kKeyDelete = 68, kKeyCapital = 69, kKeyBack = 70, kKeyInsert = 71,
    kKeyPrior = 72, kKeyNext = 73, kKeyNumLock = 74, kKeyDivide = 75, kKeyMultiply = 76,
    kKeySubtract = 77, kKeyNumpad0 = 78, kKeyNumpad1 = 79, kKeyNumpad9 = 87, kKeyPeriod = 88,
    kKeySlash = 89, kKeySemicolon = 90, kKeyApostrophe = 91, kKeyBackslash = 92, kKeyLBracket = 93,
    kKeyRBracket = 94, kKeyMinus = 95, kKeyEquals = 96, kKeyAdd = 97, kKeyNumpadEnter = 98,
    kKeyOther = 99,
};
constexpr int kKeyCodeCount = 100;

// The key code of a scan code; 99 for any key the table does not list.
uint32_t KeyCodeForScanCode(uint8_t scanCode);
// The name the key viewer shows for a key code ("No key" for 99, "" outside 0..99).
const char* KeyCodeName(uint32_t code);

struct KeyEvent {
    uint32_t code = 0;
    uint8_t pressed = 0;
};

// A key repeat counter: the key and the command it repeats.
struct RepeatSlot {
    uint16_t key = 0;
    uint16_t command = 0;
};

class GInput {
public:
    static constexpr uint32_t kIdle = 0xFFFF;
    static constexpr int kModifierSets = 8;
    static constexpr int kKeys = 256;
    static constexpr int kCommands = 256;
    static constexpr uint32_t kBufferSize = plat::Keyboard::kBufferSize;

    GInput();
    virtual ~GInput();
    GInput(const GInput&) = delete;
    GInput& operator=(const GInput&) = delete;

    virtual void Init(void* instance, plat::Window* window);                  // 0
    virtual void Release();                                                   // 1
    virtual void SetCursorPos(int x, int y);                                  // 2
    virtual void ShowCursor(bool on);                                         // 3
    virtual void ClearRepeatTable();                                          // 4
    virtual int Poll();                                                       // 5
    virtual void Update();                                                    // 6: the mouse tick reads next
    virtual void ResetEvents() { m_eventCount = 0; }                          // 7
    virtual void SetRepeatCounter(int key, int modifiers, int command, uint32_t value); // 8
    virtual void ClearKeyCounters(int key);                                   // 9
    virtual void GetKeyboardState(uint8_t state[256]);                        // 10
    virtual void GetEvent(int i, KeyEvent* out);                              // 11
    virtual void Reserved(int, int) {}                                        // 12

    int32_t GetMouseX() const { return m_mouseX; }
    int32_t GetMouseY() const { return m_mouseY; }
    // The buttons as the mouse tick reads them.
    bool IsLeftButtonDown() const { return m_leftButton.Down(); }
    bool IsRightButtonDown() const { return m_rightButton.Down(); }
    float TakeWheel() {
        const float w = m_wheel;
        m_wheel = 0.0f;
        return w;
    }
    void AddWheel(float steps) { m_wheel += steps; }
    void SetMouseState(int x, int y, bool left, bool right) {
        m_mouseX = x;
        m_mouseY = y;
        m_leftButton.Set(left);
        m_rightButton.Set(right);
    }
    // Drops the clicks no mouse tick has read (while nothing ticked the mouse).
    void SettleMouse() {
        m_leftButton.Settle();
        m_rightButton.Settle();
    }

    // 0xFFFF (idle) outside the table.
    uint32_t GetRepeatCounter(int key, int modifiers, int command) const;
    // The counters of a modifier set that are not idle, by key then command
    // (replaces out's contents): what a walk over every key and command finds.
    void CountingRepeats(int modifiers, std::vector<RepeatSlot>* out) const;
    // Whether any counter of any modifier set is not idle (a key is held).
    bool AnyRepeatCounting() const { return !m_counting.empty(); }
    int32_t EventCount() const { return m_eventCount; }
    plat::Keyboard* Keyboard() { return m_keyboard.get(); }

private:
    int32_t m_mouseX = 400;
    int32_t m_mouseY = 300;
    plat::MouseButton m_leftButton;
    plat::MouseButton m_rightButton;
    float m_wheel = 0.0f;
    std::unique_ptr<uint32_t[]> m_repeatCounters;  // [modifiers][key][command]
    std::vector<uint32_t> m_counting;              // indices of the counters not idle, ascending
    int32_t m_eventCount = 0;
    plat::Window* m_window = nullptr;
    std::unique_ptr<plat::Keyboard> m_keyboard;
    uint32_t m_bufferCount = 0;
    plat::KeyRecord m_events[kBufferSize];
};

// A new input device, or null when memory runs out.
GInput* CreateInputDevice();
