#pragma once
// Frame statistics for measuring the tracker from outside: with the
// environment variable RIV_PRESENT_STATS set, a line on stderr once a second,
//   present-stats: ms=<since start> frames=<frames run> shown=<pictures shown>
// and one when the first usable screen (the opened curtain) was shown,
//   present-stats: ms=<since start> usable
// The counting costs nothing when the variable is not set.
#include <cstdint>

class GVideo;

// Starts the clock of the lines (at the program's start).
void StartPresentStats();
// Called once per frame after the present.
void NotePresentStats(GVideo* video);
// Called once when the editor is usable (start-up and curtain done).
void NoteUsableScreen();
// Pictures the video device's window has shown (0 for another device).
uint64_t PicturesShown(GVideo* video);
