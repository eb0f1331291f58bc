#pragma once
// Pattern editor geometry the editor state needs: where a track's first
// column starts and how wide a track is drawn, and the width a screen x is
// mapped to a channel with, for each view size.

// Drawing layout: x of a track's first column and the track width
// (15 and 48 for a view size other than 4, 8, 16, 24, 32).
inline void PatternLayoutFor(int visibleChannels, int* firstColumnX, int* trackWidth) {
    int x = 15, w = 48;
    switch (visibleChannels) {
    case 4: x = 28; w = 186; break;
    case 8: x = 16; w = 95; break;
    case 16: x = 15; w = 48; break;
    case 24: x = 14; w = 32; break;
    case 32: x = 14; w = 24; break;
    default: break;
    }
    if (firstColumnX) *firstColumnX = x;
    if (trackWidth) *trackWidth = w;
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
