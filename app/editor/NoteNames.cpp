/*
 * Turns note and effect bytes into the characters the screens show. The note names sit in one
 * table, built on the first call of NoteName and kept until the program ends, so the returned
 * pointers stay valid.
 */
#include "app/editor/NoteNames.h"

#include <array>
#include <cstddef>

namespace {

constexpr char kEmptyMark[] = "$$$";
constexpr char kNoteOffMark[] = "*+,";

struct NoteTable {
    std::array<char, 128 * kNoteNameChars> names{};
    NoteTable() {
        static const char kSteps[] = "C-C#D-D#E-F-F#G-G#A-A#B-";
        for (int n = 0; n < 128; ++n) {
            const int octave = n / 12, step = n % 12;
            // Each name takes three bytes with no terminator: note 61 is octave 5, step 1, and
            // reads "C#5".
            char* p = &names[size_t(n) * kNoteNameChars];
            p[0] = kSteps[step * 2];
            p[1] = kSteps[step * 2 + 1];
            p[2] = octave < 10 ? char('0' + octave) : 'A';
        }
    }
};

}  // namespace

const char* NoteName(uint8_t note) {
    static const NoteTable table;
    if (note < kNoteEmptyCell) return &table.names[size_t(note) * kNoteNameChars];
    return note == kNoteOffCell ? kNoteOffMark : kEmptyMark;
}

char EffectLetter(uint8_t effect) {
    if (effect < 10) return char('0' + effect);
    if (effect <= kEffectNamed) return char('A' + effect - 10);
    return kEmptyMark[0];
}
