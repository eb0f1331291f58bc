#pragma once
// How notes and effect numbers read on the screens: three characters per
// note ("C-0" .. "B-9", then "C-A" .. "G-A" for octave ten), the empty-field
// mark for an empty cell and the note-off sign. Every byte has a name, so a
// value no reader would write (a script can) never reaches past the table.
#include <cstdint>

constexpr int kNoteNameChars = 3;
constexpr uint8_t kNoteEmptyCell = 128;
constexpr uint8_t kNoteOffCell = 129;
constexpr uint8_t kEffectNamed = 33;  // effects 0..33 have a letter

// The three characters of note byte n (not terminated); 130..255 read as empty.
const char* NoteName(uint8_t note);
// "0".."9", "A".."X" for effects 0..33; the empty-field mark above.
char EffectLetter(uint8_t effect);
