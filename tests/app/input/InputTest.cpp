/*
 * Checks the way from SDL key and mouse events to what the program reads once a frame. Key events
 * pass from the SDL queue, or straight from the keyboard object, through Poll into a short list of
 * key codes, while the held state is read separately. Mouse states are set at any time, and Update
 * hands them out tick by tick so that quick clicks are not lost. The device tests need SDL video
 * and share its global event queue, which is why the fixture empties it before and after each
 * test.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <string>
#include <set>

#include "app/Headless.h"
#include "app/input/Input.h"
#include "platform/display/Display.h"

namespace {

// Two steps in one: the SDL scan code becomes a DirectInput style code, and that one becomes the
// program's key code.
uint32_t CodeOfSdl(int sc) { return KeyCodeForScanCode(plat::DikFromSdlScancode(sc)); }

TEST(KeyTable, EveryScanCodeToItsKeyCode) {
    // Holds only the keys with a code of their own. A scan code missing here is expected to give
    // 99.
    std::map<int, uint32_t> expected;
    const int letters[26] = {SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_D, SDL_SCANCODE_E,
                             SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_I, SDL_SCANCODE_J,
                             SDL_SCANCODE_K, SDL_SCANCODE_L, SDL_SCANCODE_M, SDL_SCANCODE_N, SDL_SCANCODE_O,
                             SDL_SCANCODE_P, SDL_SCANCODE_Q, SDL_SCANCODE_R, SDL_SCANCODE_S, SDL_SCANCODE_T,
                             SDL_SCANCODE_U, SDL_SCANCODE_V, SDL_SCANCODE_W, SDL_SCANCODE_X, SDL_SCANCODE_Y,
                             SDL_SCANCODE_Z};
    // A to Z take the codes 0 to 25.
    for (uint32_t i = 0; i < 26; ++i) expected[letters[i]] = i;
    // Written out from 0 because SDL places the 0 key after the 9. The codes run by digit, so 0
    // gives 26 and 9 gives 35.
    const int digits[10] = {SDL_SCANCODE_0, SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4,
                            SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9};
    for (uint32_t i = 0; i < 10; ++i) expected[digits[i]] = 26 + i;
    const int fkeys[12] = {SDL_SCANCODE_F1, SDL_SCANCODE_F2, SDL_SCANCODE_F3, SDL_SCANCODE_F4,
                           SDL_SCANCODE_F5, SDL_SCANCODE_F6, SDL_SCANCODE_F7, SDL_SCANCODE_F8,
                           SDL_SCANCODE_F9, SDL_SCANCODE_F10, SDL_SCANCODE_F11, SDL_SCANCODE_F12};
    // F1 gives 40 and F12 gives 51.
    for (uint32_t i = 0; i < 12; ++i) expected[fkeys[i]] = 40 + i;
    const int pads[10] = {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3,
                          SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7,
                          SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9};
    // The numpad digits follow their value too, from 78 for 0 to 87 for 9.
    for (uint32_t i = 0; i < 10; ++i) expected[pads[i]] = 78 + i;
    // Two codes are shared by two keys each: 66 by right Alt and the Mode key, and 92 by the
    // backslash and the non-US hash key. The map is therefore keyed by scan code and not by key
    // code.
    const std::pair<int, uint32_t> rest[] = {
        {SDL_SCANCODE_COMMA, 36},      {SDL_SCANCODE_RETURN, 37},       {SDL_SCANCODE_KP_PERIOD, 38},
        {SDL_SCANCODE_GRAVE, 39},      {SDL_SCANCODE_HOME, 52},         {SDL_SCANCODE_END, 53},
        {SDL_SCANCODE_LSHIFT, 54},     {SDL_SCANCODE_RSHIFT, 55},       {SDL_SCANCODE_LCTRL, 56},
        {SDL_SCANCODE_RCTRL, 57},      {SDL_SCANCODE_UP, 60},           {SDL_SCANCODE_DOWN, 61},
        {SDL_SCANCODE_TAB, 62},        {SDL_SCANCODE_RIGHT, 63},        {SDL_SCANCODE_LEFT, 64},
        {SDL_SCANCODE_SPACE, 65},      {SDL_SCANCODE_RALT, 66},         {SDL_SCANCODE_MODE, 66},
        {SDL_SCANCODE_LALT, 67},       {SDL_SCANCODE_DELETE, 68},       {SDL_SCANCODE_CAPSLOCK, 69},
        {SDL_SCANCODE_BACKSPACE, 70},  {SDL_SCANCODE_INSERT, 71},       {SDL_SCANCODE_PAGEUP, 72},
        {SDL_SCANCODE_PAGEDOWN, 73},   {SDL_SCANCODE_NUMLOCKCLEAR, 74}, {SDL_SCANCODE_KP_DIVIDE, 75},
        {SDL_SCANCODE_KP_MULTIPLY, 76}, {SDL_SCANCODE_KP_MINUS, 77},    {SDL_SCANCODE_PERIOD, 88},
        {SDL_SCANCODE_SLASH, 89},      {SDL_SCANCODE_SEMICOLON, 90},    {SDL_SCANCODE_APOSTROPHE, 91},
        {SDL_SCANCODE_BACKSLASH, 92},  {SDL_SCANCODE_NONUSHASH, 92},    {SDL_SCANCODE_LEFTBRACKET, 93},
        {SDL_SCANCODE_RIGHTBRACKET, 94}, {SDL_SCANCODE_MINUS, 95},      {SDL_SCANCODE_EQUALS, 96},
        {SDL_SCANCODE_KP_PLUS, 97},    {SDL_SCANCODE_KP_ENTER, 98},
    };
    for (const auto& [sc, code] : rest) expected[sc] = code;

    std::set<uint32_t> produced;
    // Walks SDL's whole range and not just the listed keys, so a key that gains a code by mistake
    // shows up as well.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const auto it = expected.find(sc);
        const uint32_t want = it == expected.end() ? 99u : it->second;
        EXPECT_EQ(CodeOfSdl(sc), want) << SDL_GetScancodeName(SDL_Scancode(sc)) << " (" << sc << ")";
        produced.insert(CodeOfSdl(sc));
    }
    // Every code but 58 and 59 is reachable; Escape is "any other key".
    for (uint32_t c = 0; c < 100; ++c) EXPECT_EQ(produced.count(c), c == 58 || c == 59 ? 0u : 1u) << c;
    EXPECT_EQ(CodeOfSdl(SDL_SCANCODE_ESCAPE), 99u);
    EXPECT_STREQ(KeyCodeName(38), "Numpad Supr");
    EXPECT_STREQ(KeyCodeName(66), "AltGr");
    // A code can have its own number as its name, while 100, just past the last code, gives an
    // empty string.
    EXPECT_STREQ(KeyCodeName(88), "88");
    EXPECT_STREQ(KeyCodeName(98), "Right Enter");
    EXPECT_STREQ(KeyCodeName(99), "No key");
    EXPECT_STREQ(KeyCodeName(100), "");
}

// Puts a key event into SDL's queue as if the system had sent it. The input object sees it only
// through SDL, so the tests also cover that part of the way.
void PushKey(int sc, bool down, bool repeat = false) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // SDL marks the system's auto-repeat with this field. The device has to drop such events, and
    // NoAutoRepeatAndHeldState relies on it.
    ev.key.repeat = repeat ? 1 : 0;
    ev.key.keysym.scancode = SDL_Scancode(sc);
    ev.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(sc));
    SDL_PushEvent(&ev);
}

class InputDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // Fatal on failure, so the test body does not run without video and with no input object.
        ASSERT_TRUE(plat::InitVideo());
        // The queue belongs to the whole process, and events left by an earlier test would be
        // counted in this one.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // The fixture owns the device from here on and deletes it with the fixture.
        input.reset(CreateInputDevice());
        input->Init(nullptr, nullptr);
    }
    void TearDown() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
    std::unique_ptr<GInput> input;
};

TEST_F(InputDevice, MoreThanTwentyEventsInAFrameDeliverNone) {
    // One event more than a frame can hold. Poll then answers 1 and delivers none of them, not the
    // first twenty.
    for (int i = 0; i < 21; ++i) PushKey(SDL_SCANCODE_A + (i % 10), i % 2 == 0);
    EXPECT_EQ(input->Poll(), 1);
    EXPECT_EQ(input->EventCount(), 0);
    // The next frame reads again normally; exactly 20 fit.
    for (int i = 0; i < 20; ++i) PushKey(SDL_SCANCODE_Q, i % 2 == 0);
    EXPECT_EQ(input->Poll(), 0);
    ASSERT_EQ(input->EventCount(), 20);
    KeyEvent e;
    input->GetEvent(0, &e);
    // Q is the seventeenth letter, so its code is 16.
    EXPECT_EQ(e.code, 16u);
    EXPECT_EQ(e.pressed, 1);
    input->GetEvent(19, &e);
    // Presses sit at the even indexes and releases at the odd ones, so the event at 19 is a
    // release. This shows that the order was kept.
    EXPECT_EQ(e.pressed, 0);
    input->ResetEvents();
    EXPECT_EQ(input->EventCount(), 0);
    // Polling again must not bring back events already read. A frame without events still answers
    // 0, so 0 does not mean that something arrived.
    EXPECT_EQ(input->Poll(), 0);
    EXPECT_EQ(input->EventCount(), 0);
}

TEST_F(InputDevice, NoAutoRepeatAndHeldState) {
    PushKey(SDL_SCANCODE_F2, true);
    PushKey(SDL_SCANCODE_F2, true, true);
    PushKey(SDL_SCANCODE_F2, true, true);
    EXPECT_EQ(input->Poll(), 0);
    // Three key-down events went in, but the two marked as repeats are dropped.
    ASSERT_EQ(input->EventCount(), 1);
    KeyEvent e;
    input->GetEvent(0, &e);
    EXPECT_EQ(e.code, 41u);
    uint8_t state[256];
    input->GetKeyboardState(state);
    // The array is indexed by DirectInput codes, not by the key codes from GetEvent. A key that is
    // down reads as 0x80.
    EXPECT_EQ(state[plat::dik::F2], 0x80);
    EXPECT_EQ(state[plat::dik::F3], 0);
    // Losing the focus lets every key go.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    // Pushed after the focus loss, so it has to stay down while F2 is let go. The order of the two
    // events decides the result.
    PushKey(SDL_SCANCODE_G, true);
    // No Poll runs before the state is read again, so the held state has to follow the events
    // without waiting for one.
    SDL_PumpEvents();
    input->GetKeyboardState(state);
    EXPECT_EQ(state[plat::dik::F2], 0);
    EXPECT_EQ(state[plat::dik::G], 0x80);
}

TEST_F(InputDevice, AltGrArrivesAsLeftControlWithRightAlt) {
    // Feeding the keyboard directly allows the AltGr mark, the third argument, to be set; PushKey
    // cannot set it.
    plat::Keyboard* kb = input->Keyboard();
    ASSERT_NE(kb, nullptr);
    kb->Feed(SDL_SCANCODE_RALT, true, true, 1);
    kb->Feed(SDL_SCANCODE_RALT, false, true, 2);
    kb->Feed(SDL_SCANCODE_RALT, true, false, 3);  // a plain right Alt
    kb->Feed(SDL_SCANCODE_RALT, false, false, 4);
    ASSERT_EQ(input->Poll(), 0);
    // The first AltGr press becomes left Control (56) and then right Alt (66), and its release
    // lets them go in the reverse order. The plain right Alt that follows gives only its own two
    // events.
    const std::pair<uint32_t, uint8_t> want[] = {{56, 1}, {66, 1}, {66, 0}, {56, 0}, {66, 1}, {66, 0}};
    ASSERT_EQ(input->EventCount(), 6);
    for (int i = 0; i < 6; ++i) {
        KeyEvent e;
        input->GetEvent(i, &e);
        EXPECT_EQ(e.code, want[i].first) << i;
        EXPECT_EQ(e.pressed, want[i].second) << i;
    }
    // A left Control held by the user is not released with AltGr.
    kb->Feed(SDL_SCANCODE_LCTRL, true, false, 5);
    kb->Feed(SDL_SCANCODE_RALT, true, true, 6);
    kb->Feed(SDL_SCANCODE_RALT, false, true, 7);
    ASSERT_EQ(input->Poll(), 0);
    // Control down, AltGr down and AltGr up. Control is already held, so AltGr neither presses it
    // again nor lets it go.
    EXPECT_EQ(input->EventCount(), 3);
    uint8_t state[256];
    input->GetKeyboardState(state);
    EXPECT_EQ(state[plat::dik::LControl], 0x80);
}

TEST_F(InputDevice, RepeatCountersAndMouse) {
    // 0xFFFF is the answer for a counter that was never set or has been cleared, which keeps it
    // apart from a real count of 0.
    EXPECT_EQ(input->GetRepeatCounter(5, 0, 0), 0xFFFFu);
    EXPECT_EQ(input->GetRepeatCounter(255, 7, 255), 0xFFFFu);
    input->SetRepeatCounter(10, 3, 200, 7);
    input->SetRepeatCounter(11, 3, 200, 8);
    input->SetRepeatCounter(300, 3, 200, 9);  // outside: ignored
    // The second index differs from the entry set first, so the 7 stored there has to survive this
    // write.
    input->SetRepeatCounter(10, 8, 200, 9);
    EXPECT_EQ(input->GetRepeatCounter(10, 3, 200), 7u);
    // Clears the counters of key 10 only; the entry of key 11 with the same other two indexes
    // stays. ClearRepeatTable further down empties that one too.
    input->ClearKeyCounters(10);
    EXPECT_EQ(input->GetRepeatCounter(10, 3, 200), 0xFFFFu);
    EXPECT_EQ(input->GetRepeatCounter(11, 3, 200), 8u);
    input->ClearRepeatTable();
    EXPECT_EQ(input->GetRepeatCounter(11, 3, 200), 0xFFFFu);

    // A device that was never initialised still has usable mouse and wheel state; only the
    // keyboard side is missing.
    GInput fresh;
    EXPECT_EQ(fresh.GetMouseX(), 400);
    EXPECT_EQ(fresh.GetMouseY(), 300);
    EXPECT_EQ(fresh.Poll(), 1);  // no keyboard before Init
    fresh.AddWheel(1.0f);
    fresh.AddWheel(2.0f);
    // Wheel steps add up until they are taken, 1 + 2 = 3, and taking them sets the sum back to 0.
    EXPECT_FLOAT_EQ(fresh.TakeWheel(), 3.0f);
    EXPECT_FLOAT_EQ(fresh.TakeWheel(), 0.0f);
    fresh.SetMouseState(12, 34, true, false);
    EXPECT_EQ(fresh.GetMouseX(), 12);
    EXPECT_TRUE(fresh.IsLeftButtonDown());
    EXPECT_FALSE(fresh.IsRightButtonDown());
    KeyEvent e;
    fresh.GetEvent(3, &e);  // no such event
    // An index without an event gives the "No key" code, so a caller does not read whatever was in
    // its record before.
    EXPECT_EQ(e.code, 99u);
}

TEST_F(InputDevice, ReleasedDeviceDeliversNothing) {
    input->Release();
    PushKey(SDL_SCANCODE_A, true);
    EXPECT_EQ(input->Poll(), 1);
    uint8_t state[256];
    // The array is not initialised here, so the call has to fill it even after the device was
    // released.
    input->GetKeyboardState(state);
    EXPECT_EQ(state[plat::dik::A], 0);
    input->Init(nullptr, nullptr);
    PushKey(SDL_SCANCODE_A, true);
    EXPECT_EQ(input->Poll(), 0);
    // A was pressed twice, but the press made while the device was released does not turn up after
    // the new Init.
    EXPECT_EQ(input->EventCount(), 1);
}

// What successive mouse ticks read of the left button, given the window's
// button events between them: D press, U release, t a tick (its reading is
// recorded as 1 held or 0 up), S the clicks no tick read are dropped.
TEST(MouseTicks, EveryPressAndReleaseIsReadByATick) {
    // The readings hold one character for each t in steps; spaces only make the steps easier to
    // read.
    struct Case {
        std::string name;
        std::string steps;
        std::string readings;
    };
    // Longer than a burst keeps: the kept clicks, then up.
    const int kept = plat::MouseButton::kMaxWaitingClicks;
    std::string pastTheKept, pastTheKeptTicks, pastTheKeptReadings;
    // One click more than the limit, because the loop includes kept itself.
    for (int i = 0; i <= kept; ++i) pastTheKept += "DU";
    // Two ticks for each kept click, one reading it down and one up, and two more to show that the
    // button then stays up.
    for (int i = 0; i < 2 * kept + 2; ++i) pastTheKeptTicks += " t";
    for (int i = 0; i < kept; ++i) pastTheKeptReadings += "10";
    // A press or a release waits until a tick has read it. In "D t UD t t" the button is down
    // again before the second tick, yet that tick must read 0 and the third 1, giving 101. When a
    // click comes with every tick the readings fall behind: four clicks need eight ticks before
    // the button settles at 0.
    const Case cases[] = {
        {"a click between two ticks", "DU t t t", "100"},
        {"a press held over ticks", "D t t U t", "110"},
        {"a release after a read press", "D t U t", "10"},
        {"a release and a new press between two ticks", "D t UD t t", "101"},
        {"two clicks between two ticks", "DUDU t t t t t", "10100"},
        {"five clicks between two ticks are five", "DUDUDUDUDU t t t t t t t t t t t", "10101010100"},
        {"a click on every tick is read in full", "DU t DU t DU t DU t t t t t t", "101010100"},
        {"a burst ending held stays held", "DUDUD t t t t t t", "101011"},
        {"a burst past the kept clicks ends up", pastTheKept + pastTheKeptTicks, pastTheKeptReadings + "00"},
        {"clicks no tick read are dropped", "DU S t t", "00"},
        {"dropping keeps a held button held", "D S t t", "11"},
    };
    for (const Case& c : cases) {
        // A new object for each case, so no waiting clicks or held button carry over.
        GInput input;
        std::string got;
        for (const char p : c.steps) {
            switch (p) {
            // Passes the state of both buttons now, not an edge; the input object works out
            // presses and releases from successive calls.
            case 'D': input.SetMouseState(5, 6, true, false); break;
            case 'U': input.SetMouseState(5, 6, false, false); break;
            // Drops the clicks still waiting but keeps the button's present state, so DU then S
            // reads 00 while D then S reads 11.
            case 'S': input.SettleMouse(); break;
            case 't':
                // Moves the reading on by one step, so it has to run before the button is read.
                input.Update();
                got += input.IsLeftButtonDown() ? '1' : '0';
                EXPECT_FALSE(input.IsRightButtonDown()) << c.name;
                break;
            default: break;
            }
        }
        EXPECT_EQ(got, c.readings) << c.name;
        EXPECT_EQ(input.GetMouseX(), 5) << c.name;
    }
}

}  // namespace
