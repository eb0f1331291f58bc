/*
 * Turns buffered keyboard records into program key codes, passes cursor calls and button ticks on,
 * and keeps the table of key-repeat counters. Poll fills m_events and m_eventCount, and GetEvent
 * then translates one record at a time, so events are read after a successful Poll and before the
 * next one. The counter table has a value for each modifier set, key and command, while m_counting
 * lists the entries that are not idle, so clearing and listing cost as much as the held keys and
 * not the whole table. Code that writes a counter has to keep the table and the list in step.
 * Without a keyboard object, polling gives no events and the key state reads as all up.
 */
#include "app/input/Input.h"

#include <algorithm>
#include <new>

#include "engine/core/Log.h"
#include "platform/display/Display.h"

namespace {
// The modifier set is the outermost part and the command the innermost, so one key's commands lie
// together. Set 2, key 5, command 7 gives (2 * 256 + 5) * 256 + 7 = 132359.
size_t CounterIndex(int modifiers, int key, int command) {
    return (size_t(modifiers) * GInput::kKeys + size_t(key)) * GInput::kCommands + size_t(command);
}
// 8 * 256 * 256 = 524288 counters, so an index fits the uint32_t entries of m_counting.
constexpr size_t kCounterCount = size_t(GInput::kModifierSets) * GInput::kKeys * GInput::kCommands;
// Counters a few held keys keep counting at once, before the list grows.
constexpr size_t kCountingReserve = 64;
}  // namespace

uint32_t KeyCodeForScanCode(uint8_t sc) {
    using namespace plat::dik;
    static const uint8_t kLetters[26] = {A, B, C, D, E, F, G, H, I, J, K, L, M,
                                         N, O, P, Q, R, S, T, U, V, W, X, Y, Z};
    // The table is in alphabet order, so a position in it is the offset from kKeyA: C, at index 2,
    // gives key code 2.
    for (uint32_t i = 0; i < 26; ++i)
        if (kLetters[i] == sc) return kKeyA + i;
    if (sc >= D1 && sc <= D9) return kKey1 + (sc - D1);
    if (sc >= F1 && sc <= F10) return kKeyF1 + (sc - F1);
    // The digit 0 is handled here and not in the range above, because its key code (26) comes
    // before that of 1 (27).
    switch (sc) {
    case D0: return kKey0;
    case Comma: return kKeyComma;
    case Return: return kKeyReturn;
    case Decimal: LogPrintf("Decimal\n"); return kKeyDecimal;
    case Grave: return kKeyGrave;
    case plat::dik::F11: return kKeyF11;
    case plat::dik::F12: return kKeyF12;
    case Home: return kKeyHome;
    case End: return kKeyEnd;
    case LShift: return kKeyLShift;
    case RShift: return kKeyRShift;
    case LControl: return kKeyLControl;
    case RControl: return kKeyRControl;
    case Up: return kKeyUp;
    case Down: return kKeyDown;
    case Tab: return kKeyTab;
    case Right: return kKeyRight;
    case Left: return kKeyLeft;
    case Space: return kKeySpace;
    case RMenu: return kKeyRMenu;
    case LMenu: return kKeyLMenu;
    case Delete: LogPrintf("Delete\n"); return kKeyDelete;
    case Capital: return kKeyCapital;
    case Back: return kKeyBack;
    case Insert: return kKeyInsert;
    case Prior: return kKeyPrior;
    case Next: return kKeyNext;
    case NumLock: return kKeyNumLock;
    case Divide: return kKeyDivide;
    case Multiply: return kKeyMultiply;
    case Subtract: return kKeySubtract;
    case Numpad0: return kKeyNumpad0;
    case Numpad1: return kKeyNumpad1;
    // Numpad 2 to 8 have no names of their own in KeyCode and are counted from numpad 1: this one
    // is 79 + 1 = 80, and numpad 8 is 86, just below kKeyNumpad9.
    case Numpad2: return kKeyNumpad1 + 1;
    case Numpad3: return kKeyNumpad1 + 2;
    case Numpad4: return kKeyNumpad1 + 3;
    case Numpad5: return kKeyNumpad1 + 4;
    case Numpad6: return kKeyNumpad1 + 5;
    case Numpad7: return kKeyNumpad1 + 6;
    case Numpad8: return kKeyNumpad1 + 7;
    case Numpad9: return kKeyNumpad9;
    case Period: return kKeyPeriod;
    case Slash: return kKeySlash;
    case Semicolon: return kKeySemicolon;
    case Apostrophe: return kKeyApostrophe;
    case Backslash: return kKeyBackslash;
    case LBracket: return kKeyLBracket;
    case RBracket: return kKeyRBracket;
    case Minus: return kKeyMinus;
    case Equals: return kKeyEquals;
    case Add: return kKeyAdd;
    case NumpadEnter: return kKeyNumpadEnter;
    // An unlisted key still yields a code, 99, so its event is not lost to the caller.
    default: LogPrintf("*warning: key pressed not in case\n"); return kKeyOther;
    }
}

const char* KeyCodeName(uint32_t code) {
    // Indexed by key code, so the order must follow KeyCode exactly. Entries 58 and 59 have no
    // enumerator but must stay, or all later names would shift.
    static const char* const kNames[kKeyCodeCount] = {
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
        "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ",",
        "Enter", "Numpad Supr", "Grave", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
        "F11", "F12", "Home", "End", "LShift", "RShift", "LControl", "RControl", "LAlt", "RAlt", "Up",
        "Down", "Tab", "Right", "Left", "Space", "AltGr", "Alt", "Delete", "Caps", "Back", "Insert",
        "Page Up", "Page Down", "Numlock", "Numpad Divide", "Numpad Multiply", "Numpad Substract",
        "Numpad 0", "Numpad 1", "Numpad 2", "Numpad 3", "Numpad 4", "Numpad 5", "Numpad 6", "Numpad 7",
        "Numpad 8", "Numpad 9", "88", "89", "90", "91", "92", "93", "94", "95", "96", "97",
        "Right Enter", "No key",
    };
    return code < uint32_t(kKeyCodeCount) ? kNames[code] : "";
}

GInput* CreateInputDevice() { return new (std::nothrow) GInput(); }

GInput::GInput() : m_repeatCounters(new uint32_t[kCounterCount]) {
    // The array starts uninitialised, and zero would not do: any value but kIdle means a running
    // counter.
    for (size_t i = 0; i < kCounterCount; ++i) m_repeatCounters[i] = kIdle;
    m_counting.reserve(kCountingReserve);
}

GInput::~GInput() { Release(); }

void GInput::Init(void* /*instance*/, plat::Window* window) {
    // The old keyboard object is destroyed before a new one is made, so a repeated Init does not
    // hold two at once.
    m_keyboard.reset();
    m_eventCount = 0;
    for (size_t i = 0; i < kCounterCount; ++i) m_repeatCounters[i] = kIdle;
    m_counting.clear();
    m_window = window;
    m_keyboard.reset(new (std::nothrow) plat::Keyboard());
    if (m_keyboard) m_keyboard->Acquire();
}

// May be called more than once, and the destructor calls it too. The repeat counters keep their
// values; Init or ClearRepeatTable resets them.
void GInput::Release() {
    if (m_keyboard) {
        m_keyboard->Unacquire();
        m_keyboard.reset();
    }
    m_eventCount = 0;
}

void GInput::SetCursorPos(int x, int y) { plat::WarpMouse(x, y); }

void GInput::ShowCursor(bool on) { plat::ShowMouseCursor(on); }

void GInput::Update() {
    m_leftButton.Tick();
    m_rightButton.Tick();
}

void GInput::ClearRepeatTable() {
    m_eventCount = 0;
    // Resetting the listed entries is enough, since the others are idle already.
    for (const uint32_t i : m_counting) m_repeatCounters[i] = kIdle;
    m_counting.clear();
}

int GInput::Poll() {
    // Goes into Read as the room in m_events and comes out as the number of records, so it must be
    // set again before each read.
    m_bufferCount = kBufferSize;
    if (!m_keyboard) {
        m_eventCount = 0;
        return 1;
    }
    const plat::KeyReadResult r = m_keyboard->Read(m_events, &m_bufferCount);
    if (r != plat::KeyReadResult::Ok) {
        // Overflow or lost keyboard: no events this frame; take the keyboard again.
        m_eventCount = 0;
        m_keyboard->Acquire();
        return 1;
    }
    m_eventCount = int32_t(m_bufferCount);
    return 0;
}

void GInput::SetRepeatCounter(int key, int modifiers, int command, uint32_t value) {
    if (key < 0 || key >= kKeys || modifiers < 0 || modifiers >= kModifierSets || command < 0 || command >= kCommands)
        return;
    const uint32_t index = uint32_t(CounterIndex(modifiers, key, command));
    m_repeatCounters[index] = value;
    // Every counter that is not idle is listed, and only those.
    auto at = std::lower_bound(m_counting.begin(), m_counting.end(), index);
    // The search finds either this index or the first larger one, which is where an insert keeps
    // the list ascending. Going from one running value to another leaves the list alone.
    const bool listed = at != m_counting.end() && *at == index;
    if (value != kIdle && !listed) m_counting.insert(at, index);
    else if (value == kIdle && listed) m_counting.erase(at);
}

uint32_t GInput::GetRepeatCounter(int key, int modifiers, int command) const {
    if (key < 0 || key >= kKeys || modifiers < 0 || modifiers >= kModifierSets || command < 0 || command >= kCommands)
        return kIdle;
    return m_repeatCounters[CounterIndex(modifiers, key, command)];
}

void GInput::ClearKeyCounters(int key) {
    if (key < 0 || key >= kKeys) return;
    // Only the listed counters can be counting.
    auto ofKey = [key](uint32_t index) { return int((index / kCommands) % kKeys) == key; };
    // The counters are reset first, because the list is what tells which ones to reset. The key is
    // taken back out of the index: 132359 / 256 = 517, and 517 % 256 = 5.
    for (const uint32_t i : m_counting)
        if (ofKey(i)) m_repeatCounters[i] = kIdle;
    m_counting.erase(std::remove_if(m_counting.begin(), m_counting.end(), ofKey), m_counting.end());
}

void GInput::CountingRepeats(int modifiers, std::vector<RepeatSlot>* out) const {
    out->clear();
    if (modifiers < 0 || modifiers >= kModifierSets) return;
    // Each modifier set covers 65536 consecutive indices. Set 2 runs from 131072 up to 196608, so
    // index 132359 has local value 1287, which is key 5, command 7.
    const uint32_t first = uint32_t(CounterIndex(modifiers, 0, 0));
    const uint32_t end = first + uint32_t(kKeys) * kCommands;
    for (auto at = std::lower_bound(m_counting.begin(), m_counting.end(), first);
         at != m_counting.end() && *at < end; ++at) {
        const uint32_t local = *at - first;
        out->push_back({uint16_t(local / kCommands), uint16_t(local % kCommands)});
    }
}

void GInput::GetKeyboardState(uint8_t state[256]) {
    if (m_keyboard) m_keyboard->GetState(state);
    else for (int i = 0; i < 256; ++i) state[i] = 0;
}

void GInput::GetEvent(int i, KeyEvent* out) {
    if (!out) return;
    // An index past the polled events gives key 99, not pressed, instead of a stale record from an
    // earlier poll.
    if (i < 0 || i >= m_eventCount) {
        out->code = kKeyOther;
        out->pressed = 0;
        return;
    }
    out->pressed = m_events[i].down ? 1 : 0;
    out->code = KeyCodeForScanCode(m_events[i].code);
}
