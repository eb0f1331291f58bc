/*
 * Finds the song, instrument and sample the editor points at, going from the player to its song
 * and from there by the editor's numbers, and places a screen's widgets by layout region. The
 * lookups run afresh on each call and give null as soon as a link is missing.
 */
#include "screens/instrument/InstrumentScreen.h"

#include "app/editor/GMain.h"
#include "app/video/Font.h"
#include "engine/model/Instrument.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "screens/ScreenContext.h"

Song* CurrentSong() {
    const ScreenContext c = Context();
    return c.player ? c.player->GetSong() : nullptr;
}

Instrument* CurrentInstrument() {
    const ScreenContext c = Context();
    if (!c.editor) return nullptr;
    Song* song = CurrentSong();
    const uint32_t n = c.editor->GetCurInstrument();
    if (!song || n == 0) return nullptr;
    // The editor counts instruments from 1 and the song from 0: current instrument 5 is song entry
    // 4, and 0 means none.
    return song->GetInstrument(int(n) - 1);
}

Sample* CurrentSample() {
    Instrument* ins = CurrentInstrument();
    const ScreenContext c = Context();
    if (!ins || !c.editor) return nullptr;
    return ins->GetSample(int(c.editor->GetCurSample()));
}

void InstrumentScreen::AddRegionAt(size_t index, WidgetCallback callback, WidgetParams* params, bool lit) {
    const ScreenLayout* l = Layout();
    if (!l || index >= l->regionCount) return;
    AddLayoutRegion(l->regions[index], callback, params, lit);
}

void InstrumentScreen::RegionRect(size_t index, int out[4]) const {
    const ScreenLayout* l = Layout();
    // An unknown region leaves an empty rectangle at 0, 0, so callers get defined numbers.
    out[0] = out[1] = out[2] = out[3] = 0;
    if (!l || index >= l->regionCount) return;
    const LayoutRegion& r = l->regions[index];
    out[0] = l->originX + r.x;
    out[1] = l->originY + r.y;
    out[2] = out[0] + r.w;
    out[3] = out[1] + r.h;
}

void DrawStdText(int x, int y, const char* text) {
    GetFont(FontId::Std).DrawText(x, y, text);
}
