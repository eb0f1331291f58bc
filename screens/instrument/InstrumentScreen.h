#pragma once
// What the four instrument screens share: the current instrument and sample
// of the editor state in the player's song, and the layout registration the
// envelope panels use on behalf of their screen.
#include <cstddef>

#include "app/gui/Screen.h"

class GMain;
class GVideo;
class Instrument;
class Sample;
class SndPlayer;
class Song;

// The events of the screens' "+" and "-" buttons: either mouse button, on
// press and repeated while held.
constexpr uint32_t kStepperEvents = kEventLeftPress | kEventLeftHeld | kEventRightPress | kEventRightHeld;

// The player's song, or null.
Song* CurrentSong();
// The editor's current instrument (GMain::GetCurInstrument - 1) in the song, or null.
Instrument* CurrentInstrument();
// The current instrument's current sample, or null.
Sample* CurrentSample();

class InstrumentScreen : public GLayoutScreen {
public:
    explicit InstrumentScreen(ScreenId id) : GLayoutScreen(id) {}

    // Region index of the screen's layout, at the screen's origin; lit draws
    // it lit in the blit pass.
    void AddRegionAt(size_t index, WidgetCallback callback, WidgetParams* params, bool lit = false);
    // The frame rectangle {left, top, right, bottom} of a layout region.
    void RegionRect(size_t index, int out[4]) const;
};

// Text in the Std font in its current colour (nothing in the blit pass).
void DrawStdText(int x, int y, const char* text);
