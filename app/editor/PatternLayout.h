#pragma once
// Pattern editor geometry: where each field of a cell is drawn in a track for
// each view size (4, 8, 16, 24 or 32 tracks), and the width a screen x is
// mapped to a channel with. The pattern editor, the track editor and the
// editor state read this one table.

// Offsets are from the start of a track; a width of 0 means the field is not shown.
struct PatternLayoutValues {
    int originX;       // x of the first track's first column
    int trackWidth;
    int instrument1, instrument2;
    int volume1, volume2;
    int effect;
    int param1, param2;
    int noteWidth, instrumentWidth, volumeWidth, effectWidth;
};

// The layout of a view size; a size outside the table gives origin 15, width 48
// and nothing else.
constexpr PatternLayoutValues GetPatternLayout(int visibleChannels) {
    switch (visibleChannels) {
    case 4: return {28, 186, 90, 102, 120, 127, 140, 152, 164, 84, 12, 8, 12};
    case 8: return {16, 95, 38, 46, 55, 59, 67, 74, 82, 39, 8, 6, 8};
    case 16: return {15, 48, 22, 26, 0, 0, 31, 35, 39, 21, 5, 0, 5};
    case 24: return {14, 32, 21, 25, 0, 0, 31, 35, 39, 21, 5, 0, 5};
    case 32: return {14, 24, 22, 26, 0, 0, 31, 35, 39, 21, 5, 0, 5};
    default: return {15, 48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    }
}

// Drawing layout: x of a track's first column and the track width.
inline void PatternLayoutFor(int visibleChannels, int* firstColumnX, int* trackWidth) {
    const PatternLayoutValues v = GetPatternLayout(visibleChannels);
    if (firstColumnX) *firstColumnX = v.originX;
    if (trackWidth) *trackWidth = v.trackWidth;
}

constexpr int kTracksLeftX = 15;

// Mouse mapping: the width of a track, 0 for a view size other than 4, 8, 16, 24, 32.
inline int TrackWidthForMouse(int visibleChannels) {
    switch (visibleChannels) {
    case 4: return 192;
    case 8: return 95;
    case 16: return 48;
    case 24: return 32;
    case 32: return 24;
    default: return 0;
    }
}
