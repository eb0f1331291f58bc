#pragma once
// Drawing of the pattern rows, the cursor and the block selection, shared by
// the pattern editor and the track editor. Screen line i (0..26) lies at
// y = 248 + 13 i and shows row cursor row - 13 + i; the cursor stands on line 13.
#include <cstdint>

#include "engine/model/Pattern.h"

class GMain;
class Song;
class GConfig;
class GVideo;

constexpr int kPatternTop = 248;
constexpr int kPatternLines = 27;
constexpr int kCursorLine = 13;
constexpr int kPatternLineHeight = 13;
constexpr int kCursorBarY = kPatternTop + kPatternLineHeight * kCursorLine;  // 417

// What the row drawing reads: the editor state, its song and pattern, and the
// colour source; drawing does nothing while any is missing.
struct PatternView {
    GMain* editor = nullptr;
    Song* song = nullptr;
    const Pattern* pattern = nullptr;
    GVideo* video = nullptr;
    const GConfig* config = nullptr;
};

// The lines [first, end) a frame draws; withScrollBar ends at line 26.
void PatternLineRange(int cursorRow, int rows, bool withScrollBar, int* first, int* end);

// The rows of lines [first, end) for the n tracks from channel c0, in the
// layout of view size visible (4, 8, 16, 24, 32; any other draws nothing),
// then the track headers. trailing = false puts the 8-track layout's trailing
// row number at x 525 and leaves it out of the wider ones.
void DrawPatternRows(const PatternView& view, int visible, int cursorRow, int first, int end, int n, int c0,
                     bool trailing);

// The cursor of the editor's cursor column in track t (counted from the first
// visible channel) on the cursor line, from the cursor picture.
void DrawPatternCursor(const PatternView& view, int t);

// The block selection's rectangle relative to the screen origin (0, 248).
void GetSelectionRect(const PatternView& view, int* x1, int* y1, int* x2, int* y2);

// The cell text of one track in the layout of view size visible: the fields
// the rows draw, back to back; returns its length.
int FormatCell(int visible, const PatternCell& cell, char* out);

// The characters a cell text takes at most.
constexpr int kCellTextMax = 10;
