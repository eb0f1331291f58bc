/*
 * Translates between the toolkit's key and event codes, their names, SDL scan codes and typed
 * text. Key names sit in an array indexed by key code, while scan codes are mapped by arithmetic
 * where both numberings run in step and by a table elsewhere. Typed UTF-8 is decoded one character
 * at a time and re-encoded as single bytes. Nothing here keeps state between calls.
 */
#include "toolkit/window/KeyMap.h"

#include <SDL_scancode.h>

namespace tk {

namespace {

// Indexed by KeyCode, so the order must follow the enum: entry 28 is "NumPad0", 44 is "F1", 57 is
// "A". A missing entry would shift the later names and leave a null at the end, which
// KeyCodeFromName would then compare with.
const char* const kKeyNames[kKeyCodeCount] = {
    "Back", "Tab", "Clear", "Enter", "LShift", "RShift", "LControl", "RControl", "LAlt", "RAlt",
    "Pause", "CapsLock", "Escape", "SpaceBar", "PageUp", "PageDown", "End", "Home", "Left", "Up",
    "Right", "Down", "PrintScreen", "Insert", "Delete", "LWin", "RWin", "App",
    "NumPad0", "NumPad1", "NumPad2", "NumPad3", "NumPad4", "NumPad5", "NumPad6", "NumPad7", "NumPad8", "NumPad9",
    "NumPadMul", "NumPadAdd", "NumPadSub", "NumPadDiv", "NumPadDec", "NumLock",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "ScrollLock",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
};

struct ScanKey {
    SDL_Scancode scancode;
    KeyCode key;
};

// Holds the keys outside the runs that KeyCodeFromScancode computes. Both Enter keys share one
// code. Keypad 0 is listed here because SDL numbers it after keypad 9, not before keypad 1.
const ScanKey kSingleKeys[] = {
    {SDL_SCANCODE_BACKSPACE, kKeyBack}, {SDL_SCANCODE_TAB, kKeyTab}, {SDL_SCANCODE_CLEAR, kKeyClear},
    {SDL_SCANCODE_RETURN, kKeyEnter}, {SDL_SCANCODE_KP_ENTER, kKeyEnter}, {SDL_SCANCODE_LSHIFT, kKeyLShift},
    {SDL_SCANCODE_RSHIFT, kKeyRShift}, {SDL_SCANCODE_LCTRL, kKeyLControl}, {SDL_SCANCODE_RCTRL, kKeyRControl},
    {SDL_SCANCODE_LALT, kKeyLAlt}, {SDL_SCANCODE_RALT, kKeyRAlt}, {SDL_SCANCODE_PAUSE, kKeyPause},
    {SDL_SCANCODE_CAPSLOCK, kKeyCapsLock}, {SDL_SCANCODE_ESCAPE, kKeyEscape}, {SDL_SCANCODE_SPACE, kKeySpaceBar},
    {SDL_SCANCODE_PAGEUP, kKeyPageUp}, {SDL_SCANCODE_PAGEDOWN, kKeyPageDown}, {SDL_SCANCODE_END, kKeyEnd},
    {SDL_SCANCODE_HOME, kKeyHome}, {SDL_SCANCODE_LEFT, kKeyLeft}, {SDL_SCANCODE_UP, kKeyUp},
    {SDL_SCANCODE_RIGHT, kKeyRight}, {SDL_SCANCODE_DOWN, kKeyDown}, {SDL_SCANCODE_PRINTSCREEN, kKeyPrintScreen},
    {SDL_SCANCODE_INSERT, kKeyInsert}, {SDL_SCANCODE_DELETE, kKeyDelete}, {SDL_SCANCODE_LGUI, kKeyLWin},
    {SDL_SCANCODE_RGUI, kKeyRWin}, {SDL_SCANCODE_APPLICATION, kKeyApp}, {SDL_SCANCODE_KP_0, kKeyNumPad0},
    {SDL_SCANCODE_KP_MULTIPLY, kKeyNumPadMul}, {SDL_SCANCODE_KP_PLUS, kKeyNumPadAdd},
    {SDL_SCANCODE_KP_MINUS, kKeyNumPadSub}, {SDL_SCANCODE_KP_DIVIDE, kKeyNumPadDiv},
    {SDL_SCANCODE_KP_PERIOD, kKeyNumPadDec}, {SDL_SCANCODE_NUMLOCKCLEAR, kKeyNumLock},
    {SDL_SCANCODE_SCROLLLOCK, kKeyScrollLock},
};

// Windows-1252 bytes 0x80..0x9F; 0 where the code page has no character.
const uint16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Printable ASCII and 0xA0..0xFF keep their value; the rest is searched in the table, so 0x2019 at
// index 18 becomes 0x92. The nonzero test keeps code point 0 from matching a gap in the table.
int ByteOfCodePoint(uint32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return int(cp);
    if (cp >= 0xA0 && cp <= 0xFF) return int(cp);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] && kCp1252High[i] == cp) return 0x80 + i;
    return -1;
}

}  // namespace

// These names cover the events for which GUIWindow::DispatchEvent looks up a bound action.
int32_t EventCodeFromName(std::string_view name) {
    if (name == "Close") return kEventClose;
    if (name == "KeyDown") return kEventKeyDown;
    if (name == "KeyUp") return kEventKeyUp;
    if (name == "Resize") return kEventResized;
    return -1;
}

const char* GetKeyCodeName(int32_t code) {
    return code >= 0 && code < kKeyCodeCount ? kKeyNames[code] : "";
}

int32_t KeyCodeFromName(std::string_view name) {
    for (int32_t i = 0; i < kKeyCodeCount; ++i)
        if (name == kKeyNames[i]) return i;
    return -1;
}

int32_t KeyCodeFromScancode(int32_t scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return kKeyA + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return kKeyF1 + (scancode - SDL_SCANCODE_F1);
    // The toolkit counts from keypad 0 but this run starts at keypad 1, hence the extra 1: keypad
    // 3 gives 28 + 1 + 2 = 31.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) return kKeyNumPad0 + 1 + (scancode - SDL_SCANCODE_KP_1);
    for (const ScanKey& k : kSingleKeys)
        if (k.scancode == scancode) return k.key;
    return -1;
}

// The lead byte gives the sequence length and the top bits; each following byte adds six more. For
// example C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9, one output byte. A byte that cannot start a
// sequence is skipped alone.
std::string Utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = uint8_t(utf8[i]);
        uint32_t cp = 0;
        int extra = 0;
        if (lead < 0x80) cp = lead;
        else if ((lead & 0xE0) == 0xC0) { cp = lead & 0x1F; extra = 1; }
        else if ((lead & 0xF0) == 0xE0) { cp = lead & 0x0F; extra = 2; }
        else if ((lead & 0xF8) == 0xF0) { cp = lead & 0x07; extra = 3; }
        else { ++i; continue; }
        ++i;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++i) {
            // Stops without consuming the offending byte, which is then read as a new lead: C3 41
            // loses the C3 but still yields "A".
            if (i >= utf8.size() || (uint8_t(utf8[i]) & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (uint8_t(utf8[i]) & 0x3F);
        }
        if (!ok) continue;
        const int b = ByteOfCodePoint(cp);
        if (b >= 0) out.push_back(char(uint8_t(b)));
    }
    return out;
}

}  // namespace tk
