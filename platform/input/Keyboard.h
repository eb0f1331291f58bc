#pragma once
// Buffered keyboard in the style of a DirectInput device: key transitions as
// PC scan codes (set 1, extended keys with bit 7 set), a buffer of at most 20
// records per read, and a 256-byte key state. Fed by the window system's key
// events (no auto-repeat) as they are pumped, whoever reads the event queue.
#include <cstdint>

namespace plat {

// Scan codes of the keys the program names (the rest follow the same numbering).
namespace dik {
enum : uint8_t {
    Escape = 0x01, D1 = 0x02, D2, D3, D4, D5, D6, D7, D8, D9, D0 = 0x0B, Minus = 0x0C, Equals = 0x0D,
    Back = 0x0E, Tab = 0x0F, Q = 0x10, W, E, R, T, Y, U, I, O, P = 0x19, LBracket = 0x1A, RBracket = 0x1B,
    Return = 0x1C, LControl = 0x1D, A = 0x1E, S, D, F, G, H, J, K, L = 0x26, Semicolon = 0x27,
    Apostrophe = 0x28, Grave = 0x29, LShift = 0x2A, Backslash = 0x2B, Z = 0x2C, X, C, V, B, N, M = 0x32,
    Comma = 0x33, Period = 0x34, Slash = 0x35, RShift = 0x36, Multiply = 0x37, LMenu = 0x38, Space = 0x39,
    Capital = 0x3A, F1 = 0x3B, F2, F3, F4, F5, F6, F7, F8, F9, F10 = 0x44, NumLock = 0x45, Scroll = 0x46,
    Numpad7 = 0x47, Numpad8 = 0x48, Numpad9 = 0x49, Subtract = 0x4A, Numpad4 = 0x4B, Numpad5 = 0x4C,
    Numpad6 = 0x4D, Add = 0x4E, Numpad1 = 0x4F, Numpad2 = 0x50, Numpad3 = 0x51, Numpad0 = 0x52,
    Decimal = 0x53, Oem102 = 0x56, F11 = 0x57, F12 = 0x58, F13 = 0x64, F14 = 0x65, F15 = 0x66,
    NumpadEnter = 0x9C, RControl = 0x9D, Mute = 0xA0, VolumeDown = 0xAE, VolumeUp = 0xB0, Divide = 0xB5,
    SysRq = 0xB7, RMenu = 0xB8, Pause = 0xC5, Home = 0xC7, Up = 0xC8, Prior = 0xC9, Left = 0xCB,
    Right = 0xCD, End = 0xCF, Down = 0xD0, Next = 0xD1, Insert = 0xD2, Delete = 0xD3, LWin = 0xDB,
    RWin = 0xDC, Apps = 0xDD,
};
}  // namespace dik

// The scan code of an SDL scan code, 0 for a key without one.
uint8_t DikFromSdlScancode(int sdlScancode);

struct KeyRecord {
    uint8_t code = 0;    // scan code
    bool down = false;
    uint32_t time = 0;   // ms
    uint32_t sequence = 0;
};

enum class KeyReadResult { Ok, Overflow, NotAcquired };

class Keyboard {
public:
    static constexpr uint32_t kBufferSize = 20;

    Keyboard();
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Starts (or stops) taking key events; a new acquisition starts with an
    // empty buffer and all keys up.
    void Acquire();
    void Unacquire();
    bool IsAcquired() const { return m_acquired; }

    // Takes the buffered records (at most *count, which is set to the number
    // taken). Overflow when more than kBufferSize transitions came since the
    // last read: the records are dropped and *count is 0.
    KeyReadResult Read(KeyRecord* out, uint32_t* count);
    // 0x80 for each scan code held; all 0 when not acquired.
    void GetState(uint8_t state[256]) const;

    // One key transition (what the event watch calls); altGr sends the left
    // Control with the right Alt as the Windows keyboard driver does.
    void Feed(int sdlScancode, bool down, bool altGr, uint32_t time);
    // Focus went away: all keys up, buffer emptied.
    void FocusLost();

private:
    void Push(uint8_t code, bool down, uint32_t time);
    void ClearKeys();

    bool m_acquired = false;
    bool m_overflow = false;
    bool m_altGrCtrl = false;  // the left Control is down because of AltGr
    uint32_t m_count = 0;
    uint32_t m_sequence = 0;
    KeyRecord m_buffer[kBufferSize];
    uint8_t m_state[256] = {};
};

}  // namespace plat
