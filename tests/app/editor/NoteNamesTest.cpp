// Note and effect names as the screens show them.
#include <gtest/gtest.h>

#include <string>

#include "app/editor/NoteNames.h"

namespace {

// Copies exactly kNoteNameChars characters, so the check does not depend on a terminator.
std::string Name(int note) { return std::string(NoteName(uint8_t(note)), kNoteNameChars); }

TEST(NoteNames, EveryByteHasThreeCharacters) {
    // Twelve notes per octave, with the octave as a hex digit: 127 is 10 * 12 + 7, hence "G-A".
    struct Case {
        int note;
        const char* name;
    } const cases[] = {
        {0, "C-0"},   {1, "C#0"},   {11, "B-0"},  {12, "C-1"},  {119, "B-9"}, {120, "C-A"},
        {127, "G-A"}, {128, "$$$"}, {129, "*+,"}, {130, "$$$"}, {255, "$$$"},
    };
    for (const Case& c : cases) EXPECT_EQ(Name(c.note), c.name) << c.note;
}

TEST(NoteNames, EffectLettersEndAtXThenShowTheEmptyMark) {
    EXPECT_EQ(EffectLetter(0), '0');
    EXPECT_EQ(EffectLetter(9), '9');
    EXPECT_EQ(EffectLetter(10), 'A');
    // Letters follow the digits: 33 - 10 = 23 places after 'A' is 'X', the last one.
    EXPECT_EQ(EffectLetter(33), 'X');
    EXPECT_EQ(EffectLetter(34), '$');
    EXPECT_EQ(EffectLetter(255), '$');
}

}  // namespace
