/*
 * Checks the lookups that turn platform input into toolkit values: scancodes into key codes, names
 * into key and event codes, and typed UTF-8 into Windows-1252 bytes. Input without a match gives
 * -1, an empty name or no byte at all. Codes are written as plain numbers, so any renumbering
 * shows up here.
 */
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include "toolkit/window/KeyMap.h"

namespace tk {
namespace {

TEST(KeyMapTest, ScanCodesMapToTheirKeyCodes) {
    struct Case {
        const char* name;
        int scancode;
        int32_t key;
        const char* keyName;
    } cases[] = {
        {"first letter", SDL_SCANCODE_A, 57, "A"},
        {"last letter", SDL_SCANCODE_Z, 82, "Z"},
        {"F1", SDL_SCANCODE_F1, 44, "F1"},
        {"F12", SDL_SCANCODE_F12, 55, "F12"},
        {"left arrow", SDL_SCANCODE_LEFT, 18, "Left"},
        {"up arrow", SDL_SCANCODE_UP, 19, "Up"},
        {"right arrow", SDL_SCANCODE_RIGHT, 20, "Right"},
        {"down arrow", SDL_SCANCODE_DOWN, 21, "Down"},
        {"backspace", SDL_SCANCODE_BACKSPACE, 0, "Back"},
        {"return", SDL_SCANCODE_RETURN, 3, "Enter"},
        {"keypad enter", SDL_SCANCODE_KP_ENTER, 3, "Enter"},
        {"right shift", SDL_SCANCODE_RSHIFT, 5, "RShift"},
        {"right control", SDL_SCANCODE_RCTRL, 7, "RControl"},
        {"left alt", SDL_SCANCODE_LALT, 8, "LAlt"},
        {"keypad 0", SDL_SCANCODE_KP_0, 28, "NumPad0"},
        {"keypad 9", SDL_SCANCODE_KP_9, 37, "NumPad9"},
        {"keypad point", SDL_SCANCODE_KP_PERIOD, 42, "NumPadDec"},
        {"scroll lock", SDL_SCANCODE_SCROLLLOCK, 56, "ScrollLock"},
        {"digit 1", SDL_SCANCODE_1, -1, ""},
        {"comma", SDL_SCANCODE_COMMA, -1, ""},
        {"F13", SDL_SCANCODE_F13, -1, ""},
    };
    // Codes run on within a group: A to Z take 57 to 82 and F1 to F12 take 44 to 55. Return and
    // keypad Enter share code 3, so a key code does not always lead back to one scancode.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyCodeFromScancode(c.scancode), c.key);
        EXPECT_STREQ(GetKeyCodeName(c.key), c.keyName);
    }
}

TEST(KeyMapTest, NamesRoundTripAndOutsideNamesAreEmpty) {
    // This holds only while each code has a name of its own; with a shared name, one of the two
    // codes would come back wrong.
    for (int32_t k = 0; k < kKeyCodeCount; ++k) EXPECT_EQ(KeyCodeFromName(GetKeyCodeName(k)), k);
    EXPECT_STREQ(GetKeyCodeName(83), "");
    EXPECT_STREQ(GetKeyCodeName(-1), "");
    EXPECT_EQ(KeyCodeFromName("1"), -1);
    // Key names are matched with their case, as event names are.
    EXPECT_EQ(KeyCodeFromName("f1"), -1);
}

TEST(KeyMapTest, OnlyTheFourWindowEventsHaveNames) {
    EXPECT_EQ(EventCodeFromName("Close"), 7);
    EXPECT_EQ(EventCodeFromName("KeyDown"), 9);
    EXPECT_EQ(EventCodeFromName("KeyUp"), 10);
    EXPECT_EQ(EventCodeFromName("Resize"), 13);
    // The screens' action names include MouseMove, but as a window event it has no code.
    EXPECT_EQ(EventCodeFromName("MouseMove"), -1);
    EXPECT_EQ(EventCodeFromName("close"), -1);
}

TEST(KeyMapTest, TypedTextBecomesWindows1252) {
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x83b"
    // would be read as one escape, not as a byte and the letter b.
    struct Case {
        const char* name;
        const char* utf8;
        std::string bytes;
    } cases[] = {
        {"ascii", "ab Z", "ab Z"},
        {"latin-1", "\xC3\xA9\xC3\xBF", "\xE9\xFF"},
        {"euro and quotes", "\xE2\x82\xAC\xE2\x80\x9C", "\x80\x93"},
        {"no byte for it", "a\xE2\x98\x83" "b", "ab"},
        {"control characters", "\t\x1B" "x", "x"},
        {"broken sequence resumes at the next character", "\xC3" "a", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Characters are converted, not copied: the euro sign takes three bytes in UTF-8 and
        // becomes the single byte 0x80. What has no byte is dropped without a substitute, and so
        // are control characters such as tab.
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.bytes);
    }
}

}  // namespace
}  // namespace tk
