#pragma once
// Toolkit event codes, the toolkit's key codes (their own numbering, not the
// tracker's), and the mapping from SDL scan codes and typed text.
#include <cstdint>
#include <string>
#include <string_view>

namespace tk {

enum GUIEventCode : int32_t {
    kEventMouseMove = 0,
    kEventLButtonDown = 1,
    kEventRButtonDown = 2,
    kEventMButtonDown = 3,
    kEventLButtonUp = 4,
    kEventRButtonUp = 5,
    kEventMButtonUp = 6,
    kEventClose = 7,
    kEventRedraw = 8,
    kEventKeyDown = 9,
    kEventKeyUp = 10,
    kEventChar = 11,
    kEventWheel = 12,
    kEventResized = 13,
};

// "Close", "KeyDown", "KeyUp", "Resize" give their codes; any other text -1.
int32_t EventCodeFromName(std::string_view name);

enum KeyCode : int32_t {
    kKeyNone = -1,
    kKeyBack = 0, kKeyTab, kKeyClear, kKeyEnter, kKeyLShift, kKeyRShift, kKeyLControl, kKeyRControl,
    kKeyLAlt, kKeyRAlt, kKeyPause, kKeyCapsLock, kKeyEscape, kKeySpaceBar, kKeyPageUp, kKeyPageDown,
    kKeyEnd, kKeyHome, kKeyLeft, kKeyUp, kKeyRight, kKeyDown, kKeyPrintScreen, kKeyInsert, kKeyDelete,
    kKeyLWin, kKeyRWin, kKeyApp,
    kKeyNumPad0 = 28,  // .. kKeyNumPad9 = 37
    kKeyNumPadMul = 38, kKeyNumPadAdd, kKeyNumPadSub, kKeyNumPadDiv, kKeyNumPadDec, kKeyNumLock,
    kKeyF1 = 44,  // .. kKeyF12 = 55
    kKeyScrollLock = 56,
    kKeyA = 57,   // .. kKeyZ = 82
    kKeyCodeCount = 83,
};

// The key's name ("Back", "F1", "A", ...); "" outside 0..82.
const char* GetKeyCodeName(int32_t code);
// The first code with exactly that name, else -1.
int32_t KeyCodeFromName(std::string_view name);
// The key code of an SDL scan code; -1 for keys without one (digits, punctuation).
int32_t KeyCodeFromScancode(int32_t scancode);

// Typed text (UTF-8) as Windows-1252 bytes; characters that code page has no
// byte for, and control characters, are dropped.
std::string Utf8ToWindows1252(std::string_view utf8);

}  // namespace tk
