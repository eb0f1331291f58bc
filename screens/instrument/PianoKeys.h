#pragma once
// The instrument editor's piano: 96 keys (notes 0..95) in eight octaves,
// their hit rectangles (black keys first, so a black key wins where it lies
// over a white one), the places of the zone labels, and where a sounding
// note lights its key.
#include <array>
#include <cstdint>

constexpr int kPianoKeyCount = 96;
constexpr int kPianoWhiteKeys = 56;
constexpr int kPianoTop = 512;
constexpr int kPianoBlackBottom = 567;
constexpr int kPianoWhiteBottom = 599;  // the frame's last row

struct PianoKey {
    int16_t left, top, right, bottom;   // inclusive, as the widgets test them
    uint8_t note;
    bool black;
    int16_t labelX;                     // x of the key's zone label
};

// Black keys first, each colour in ascending notes.
const std::array<PianoKey, kPianoKeyCount>& PianoKeys();
// The note under (x, y), or -1.
int PianoNoteAt(int x, int y);

// A lit key: the pressed picture's place, and for a white key the black keys
// it overlaps (redrawn plain over it), -1 where there is none.
struct LitKey {
    bool black;
    int x;
    int overlap[2];
};
// The key a sounding note lights; notes 96..127 light the top key (95).
LitKey LitKeyOf(int note);
