/*
 * Computes the piano's geometry from a repeating octave of seven white keys, 98 pixels wide.
 * BuildKeys lays out the hit rectangles once, PianoNoteAt searches them in order, and LitKeyOf
 * works out the lit picture's place separately, so a change of key sizes has to be made in both.
 */
#include "screens/instrument/PianoKeys.h"

#include <cstddef>

namespace {

constexpr int kKeysPerOctave = 7;
constexpr int kOctavePixels = 98;
constexpr int kKeyPixels = 14;
constexpr int kSemitones = 12;
constexpr int kNoBlackKey = -1;

// Semitone of white key j % 7, and of the black key after it (none after E and B).
constexpr int kWhiteSemitone[kKeysPerOctave] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kBlackSemitone[kKeysPerOctave] = {1, 3, kNoBlackKey, 6, 8, 10, kNoBlackKey};

// Eight octaves give 40 black and 56 white keys, which fill the 96 entries exactly.
std::array<PianoKey, kPianoKeyCount> BuildKeys() {
    std::array<PianoKey, kPianoKeyCount> keys{};
    int at = 0;
    for (int j = 0; j < kPianoWhiteKeys; ++j) {
        const int s = kBlackSemitone[j % kKeysPerOctave];
        if (s == kNoBlackKey) continue;
        // White key j = 8 is the D of octave 1, so the black key after it is note 12 + 3 = 15 and
        // spans x 129 to 139.
        keys[size_t(at++)] = {int16_t(17 + kKeyPixels * j), kPianoTop, int16_t(27 + kKeyPixels * j), kPianoBlackBottom,
                              uint8_t(kSemitones * (j / kKeysPerOctave) + s), true, int16_t(17 + kKeyPixels * j)};
    }
    // Neighbouring white rectangles share two columns: key 0 covers 8 to 23 and key 1 starts at
    // 22. The lower key comes first in the array and wins there.
    for (int j = 0; j < kPianoWhiteKeys; ++j)
        keys[size_t(at++)] = {int16_t(8 + kKeyPixels * j), kPianoTop, int16_t(23 + kKeyPixels * j), kPianoWhiteBottom,
                              uint8_t(kSemitones * (j / kKeysPerOctave) + kWhiteSemitone[j % kKeysPerOctave]), false,
                              int16_t(10 + kKeyPixels * j)};
    return keys;
}

}  // namespace

const std::array<PianoKey, kPianoKeyCount>& PianoKeys() {
    static const std::array<PianoKey, kPianoKeyCount> keys = BuildKeys();
    return keys;
}

int PianoNoteAt(int x, int y) {
    for (const PianoKey& k : PianoKeys())
        if (x >= k.left && x <= k.right && y >= k.top && y <= k.bottom) return k.note;
    return -1;
}

LitKey LitKeyOf(int note) {
    if (note >= kPianoKeyCount) note = kPianoKeyCount - 1;
    if (note < 0) note = 0;
    const int o = note / kSemitones, s = note % kSemitones;
    // Black keys C#, D#, F#, G#, A# sit after white keys 1, 2, 4, 5, 6 of the octave.
    constexpr int kBlackX[5] = {17, 31, 59, 73, 87};
    // Maps a semitone to its entry in kBlackX, or -1 for a white key.
    constexpr int kBlackOf[kSemitones] = {-1, 0, -1, 1, -1, -1, 2, -1, 3, -1, 4, -1};
    const int base = kOctavePixels * o;
    if (kBlackOf[s] >= 0) return {true, base + kBlackX[kBlackOf[s]], {-1, -1}};
    auto black = [&](int k) { return base + kBlackX[k]; };
    // k is the white key's number within the octave, counted from 1.
    int k = 1;
    LitKey lit{false, 0, {-1, -1}};
    switch (s) {
    case 0: k = 1; lit.overlap[0] = black(0); break;
    case 2: k = 2; lit.overlap[0] = black(0); lit.overlap[1] = black(1); break;
    case 4: k = 3; lit.overlap[0] = black(1); break;
    case 5: k = 4; lit.overlap[0] = black(2); break;
    case 7: k = 5; lit.overlap[0] = black(2); lit.overlap[1] = black(3); break;
    case 9: k = 6; lit.overlap[0] = black(3); lit.overlap[1] = black(4); break;
    default: k = 7; lit.overlap[0] = black(4); break;
    }
    // Gives the left edge of the key's hit rectangle: note 14 has octave 1 and k = 2, so x is 98 +
    // 28 - 6 = 120, with black keys at 115 and 129 over it.
    lit.x = base + kKeyPixels * k - 6;
    return lit;
}
