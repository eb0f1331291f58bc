/*
 * Offers SDL key events through an interface in the style of a DirectInput keyboard, with a buffer
 * of key records and a table of held keys. An SDL event watch passes each key change to Feed,
 * which translates the scan code and has Push update the table and the buffer. Read drains the
 * buffer and GetState copies the table. Keys count only between Acquire and Unacquire, and losing
 * the focus forgets everything held or unread.
 */
#include "platform/input/Keyboard.h"

#include <SDL.h>

#include <cstring>

namespace plat {

// Returns 0 for a key without a counterpart, and Feed ignores those.
uint8_t DikFromSdlScancode(int sc) {
    // SDL numbers letters alphabetically, while DIK codes follow the rows of the keyboard, so
    // letters need a table. Scan code D is 3 past A and picks kLetters[3], dik::D.
    static const uint8_t kLetters[26] = {dik::A, dik::B, dik::C, dik::D, dik::E, dik::F, dik::G, dik::H, dik::I,
                                         dik::J, dik::K, dik::L, dik::M, dik::N, dik::O, dik::P, dik::Q, dik::R,
                                         dik::S, dik::T, dik::U, dik::V, dik::W, dik::X, dik::Y, dik::Z};
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return kLetters[sc - SDL_SCANCODE_A];
    // Digits 1 to 9 run in order in both sets, so 3 becomes dik::D1 + 2. SDL places 0 after 9,
    // outside this range, so it has its own case below. F1 to F10 work the same way, but the DIK
    // codes from F11 on do not continue that run.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return uint8_t(dik::D1 + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return uint8_t(dik::F1 + (sc - SDL_SCANCODE_F1));
    switch (sc) {
    case SDL_SCANCODE_0: return dik::D0;
    case SDL_SCANCODE_RETURN: return dik::Return;
    case SDL_SCANCODE_ESCAPE: return dik::Escape;
    case SDL_SCANCODE_BACKSPACE: return dik::Back;
    case SDL_SCANCODE_TAB: return dik::Tab;
    case SDL_SCANCODE_SPACE: return dik::Space;
    case SDL_SCANCODE_MINUS: return dik::Minus;
    case SDL_SCANCODE_EQUALS: return dik::Equals;
    case SDL_SCANCODE_LEFTBRACKET: return dik::LBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return dik::RBracket;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return dik::Backslash;
    case SDL_SCANCODE_SEMICOLON: return dik::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return dik::Apostrophe;
    case SDL_SCANCODE_GRAVE: return dik::Grave;
    case SDL_SCANCODE_COMMA: return dik::Comma;
    case SDL_SCANCODE_PERIOD: return dik::Period;
    case SDL_SCANCODE_SLASH: return dik::Slash;
    case SDL_SCANCODE_CAPSLOCK: return dik::Capital;
    case SDL_SCANCODE_F11: return dik::F11;
    case SDL_SCANCODE_F12: return dik::F12;
    case SDL_SCANCODE_F13: return dik::F13;
    case SDL_SCANCODE_F14: return dik::F14;
    case SDL_SCANCODE_F15: return dik::F15;
    case SDL_SCANCODE_PRINTSCREEN: return dik::SysRq;
    case SDL_SCANCODE_SCROLLLOCK: return dik::Scroll;
    case SDL_SCANCODE_PAUSE: return dik::Pause;
    case SDL_SCANCODE_INSERT: return dik::Insert;
    case SDL_SCANCODE_HOME: return dik::Home;
    case SDL_SCANCODE_PAGEUP: return dik::Prior;
    case SDL_SCANCODE_DELETE: return dik::Delete;
    case SDL_SCANCODE_END: return dik::End;
    case SDL_SCANCODE_PAGEDOWN: return dik::Next;
    case SDL_SCANCODE_RIGHT: return dik::Right;
    case SDL_SCANCODE_LEFT: return dik::Left;
    case SDL_SCANCODE_DOWN: return dik::Down;
    case SDL_SCANCODE_UP: return dik::Up;
    case SDL_SCANCODE_NUMLOCKCLEAR: return dik::NumLock;
    case SDL_SCANCODE_KP_DIVIDE: return dik::Divide;
    case SDL_SCANCODE_KP_MULTIPLY: return dik::Multiply;
    case SDL_SCANCODE_KP_MINUS: return dik::Subtract;
    case SDL_SCANCODE_KP_PLUS: return dik::Add;
    case SDL_SCANCODE_KP_ENTER: return dik::NumpadEnter;
    case SDL_SCANCODE_KP_1: return dik::Numpad1;
    case SDL_SCANCODE_KP_2: return dik::Numpad2;
    case SDL_SCANCODE_KP_3: return dik::Numpad3;
    case SDL_SCANCODE_KP_4: return dik::Numpad4;
    case SDL_SCANCODE_KP_5: return dik::Numpad5;
    case SDL_SCANCODE_KP_6: return dik::Numpad6;
    case SDL_SCANCODE_KP_7: return dik::Numpad7;
    case SDL_SCANCODE_KP_8: return dik::Numpad8;
    case SDL_SCANCODE_KP_9: return dik::Numpad9;
    case SDL_SCANCODE_KP_0: return dik::Numpad0;
    case SDL_SCANCODE_KP_PERIOD: return dik::Decimal;
    case SDL_SCANCODE_NONUSBACKSLASH: return dik::Oem102;
    case SDL_SCANCODE_APPLICATION: return dik::Apps;
    case SDL_SCANCODE_MUTE: return dik::Mute;
    case SDL_SCANCODE_VOLUMEUP: return dik::VolumeUp;
    case SDL_SCANCODE_VOLUMEDOWN: return dik::VolumeDown;
    case SDL_SCANCODE_LCTRL: return dik::LControl;
    case SDL_SCANCODE_LSHIFT: return dik::LShift;
    case SDL_SCANCODE_LALT: return dik::LMenu;
    case SDL_SCANCODE_LGUI: return dik::LWin;
    case SDL_SCANCODE_RCTRL: return dik::RControl;
    case SDL_SCANCODE_RSHIFT: return dik::RShift;
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_MODE: return dik::RMenu;
    case SDL_SCANCODE_RGUI: return dik::RWin;
    default: return 0;
    }
}

namespace {
// SDL calls a watch as an event is added to the queue, so keys arrive here whoever later takes the
// event out. The return value of a watch is ignored.
int SDLCALL KeyWatch(void* userdata, SDL_Event* ev) {
    auto* kb = static_cast<Keyboard*>(userdata);
    switch (ev->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (ev->key.repeat) break;  // no auto-repeat: the dispatcher repeats keys itself
        kb->Feed(ev->key.keysym.scancode, ev->type == SDL_KEYDOWN,
                 ev->key.keysym.sym == SDLK_MODE || ev->key.keysym.scancode == SDL_SCANCODE_MODE,
                 ev->key.timestamp);
        break;
    case SDL_WINDOWEVENT:
        if (ev->window.event == SDL_WINDOWEVENT_FOCUS_LOST) kb->FocusLost();
        break;
    default:
        break;
    }
    return 1;
}
}  // namespace

// SDL keeps this raw pointer until the destructor removes the same function and pointer pair, so
// the object must stay at one address while it lives.
Keyboard::Keyboard() { SDL_AddEventWatch(KeyWatch, this); }

Keyboard::~Keyboard() { SDL_DelEventWatch(KeyWatch, this); }

// Resetting the count is enough to drop the records. The sequence number is not reset, so it keeps
// rising across focus changes and new acquisitions.
void Keyboard::ClearKeys() {
    m_count = 0;
    m_overflow = false;
    m_altGrCtrl = false;
    std::memset(m_state, 0, sizeof m_state);
}

void Keyboard::Acquire() {
    // A repeated call must not clear anything, or it would lose unread records and held keys.
    if (m_acquired) return;
    m_acquired = true;
    ClearKeys();
}

void Keyboard::Unacquire() {
    m_acquired = false;
    ClearKeys();
}

// The release of a key held now may go to another window, which would leave the key down here for
// good. No release records are written, so a reader that tracks keys from records alone does not
// learn of this; the device stays acquired.
void Keyboard::FocusLost() { ClearKeys(); }

void Keyboard::Push(uint8_t code, bool down, uint32_t time) {
    // The table is updated before the check for a full buffer, so GetState stays right even when
    // the record is lost.
    m_state[code] = down ? 0x80 : 0;
    if (m_count >= kBufferSize) {
        m_overflow = true;
        return;
    }
    KeyRecord& r = m_buffer[m_count++];
    r.code = code;
    r.down = down;
    r.time = time;
    r.sequence = ++m_sequence;
}

void Keyboard::Feed(int sdlScancode, bool down, bool altGr, uint32_t time) {
    if (!m_acquired) return;
    const uint8_t code = DikFromSdlScancode(sdlScancode);
    if (code == 0) return;
    // Windows reports AltGr as left Ctrl plus right Alt, and that pair is imitated here. Pressing
    // and releasing AltGr alone gives LControl down, RMenu down, RMenu up, LControl up. A right
    // Alt that is not AltGr falls through and gives RMenu only.
    if (code == dik::RMenu && altGr) {
        // If left Ctrl is already down, no second press is made up, and the flag stays off so that
        // releasing AltGr does not release the real key.
        if (down && !m_state[dik::LControl]) {
            Push(dik::LControl, true, time);
            m_altGrCtrl = true;
        }
        Push(code, down, time);
        if (!down && m_altGrCtrl) {
            Push(dik::LControl, false, time);
            m_altGrCtrl = false;
        }
        return;
    }
    // A real left Ctrl event takes over from the made-up one. If the user presses Ctrl while
    // holding AltGr, releasing AltGr then leaves Ctrl down until its own release.
    if (code == dik::LControl) m_altGrCtrl = false;
    Push(code, down, time);
}

KeyReadResult Keyboard::Read(KeyRecord* out, uint32_t* count) {
    // Let the window system hand over what it holds, as a device read would.
    if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_PumpEvents();
    // On entry *count is the room in out, on return the number of records written. It is zeroed
    // first, so the early returns report none.
    const uint32_t room = *count;
    *count = 0;
    if (!m_acquired) return KeyReadResult::NotAcquired;
    // After an overflow the buffer has a gap, so all its records are dropped and the caller is
    // told once. The next Read works normally, and GetState tells which keys are down meanwhile.
    if (m_overflow) {
        m_count = 0;
        m_overflow = false;
        return KeyReadResult::Overflow;
    }
    // With 5 records and room for 3, the first 3 are copied out and the other 2 move to the front,
    // keeping their order.
    const uint32_t n = m_count < room ? m_count : room;
    for (uint32_t i = 0; i < n; ++i) out[i] = m_buffer[i];
    // Records that did not fit stay for the next read.
    std::memmove(m_buffer, m_buffer + n, (m_count - n) * sizeof(KeyRecord));
    m_count -= n;
    *count = n;
    return KeyReadResult::Ok;
}

// Does not pump events, so it shows the keys as of the last events SDL gathered, for instance
// during Read. A held key reads 0x80, and without acquisition all 256 entries read 0.
void Keyboard::GetState(uint8_t state[256]) const {
    if (m_acquired) std::memcpy(state, m_state, 256);
    else std::memset(state, 0, 256);
}

}  // namespace plat
