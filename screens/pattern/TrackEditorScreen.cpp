/*
 * Shows the cursor track as rows of bars and text, and turns mouse positions over the bars back
 * into cell values. DrawBackground paints the bars, then Update draws the text and registers the
 * mouse regions anew. Their callbacks reach the editor through Context(): the number controls
 * write trackEditorValueNext, while painting and drawing read trackEditorValue. Drawing and
 * TrackColumnStep use the same row formula around the cursor line, so a change to one must be made
 * in the other.
 */
#include "screens/pattern/TrackEditorScreen.h"

#include <algorithm>
#include <cstdio>

#include "app/editor/EditorPlayer.h"
#include "app/editor/GMain.h"
#include "app/gui/SkinBitmaps.h"
#include "app/video/Font.h"
#include "app/video/Video.h"
#include "layouts/ChanEdLayout.h"
#include "screens/ScreenContext.h"
#include "screens/instrument/ExtendedValues.h"
#include "screens/instrument/InstrumentScreen.h"
#include "screens/pattern/PatternRows.h"
#include "screens/pattern/PatternScreen.h"

namespace {
constexpr uint32_t kBitmapLineH = 76;
constexpr uint32_t kBitmapLineV = 81;
constexpr uint32_t kBitmapEffectBar = 56;
// The effect bar's lit twin is at id + 1 too, and DrawBackground relies on that for both.
constexpr uint32_t kBitmapVolumeBar = 58;  // lit twins at id + 1
constexpr int kVolumeBarX = 118, kEffectBarX = 255;
constexpr int kBarTop = kPatternTop + 1;
// The longest lit effect strip is 255 + 2 pixels from x 255, so it ends at 512, left of the right
// line.
constexpr int kLeftLineX = 16, kRightLineX = 520;
constexpr int kParamMax = 255;
constexpr int kScrollUpEdge = 3;       // dy below this scrolls up
constexpr int kScrollDownEdge = 345;   // dy from this scrolls down
// What the chosen effect number becomes for the current instrument.
constexpr int kInstrumentLinesX = 645;
constexpr int kRemapLineY = 308, kControllerLineY = 324;
// Without the press event: a number button steps while held and on release.
constexpr uint32_t kStepEvents = kEventRelease | kEventLeftHeld | kEventRightHeld;
// Without the release event: letting go of the button writes no further cell.
constexpr uint32_t kPaintEvents = kEventLeftPress | kEventRightPress | kEventLeftHeld | kEventRightHeld;

// The editor's own pattern comes first, the player's is the fallback; null when there is neither.
Pattern* CurrentPattern(GMain& main) {
    if (Pattern* p = main.GetCurPattern()) return p;
    return main.Player() ? main.Player()->GetCurrentPattern() : nullptr;
}

// Steps from the pending number rather than the one in use, so several steps add up even before
// the pending number is taken over.
int NumberDown(WidgetParams*) {
    if (GMain* m = Context().editor) m->trackEditorValueNext = StepTrackEffect(m->trackEditorValueNext, false);
    return 0;
}

int NumberUp(WidgetParams*) {
    if (GMain* m = Context().editor) m->trackEditorValueNext = StepTrackEffect(m->trackEditorValueNext, true);
    return 0;
}

// The product is cut to a whole number: the middle gives 0.5 * 15 = 7.5, so 7, and 15 is reached
// only at the right end.
int NumberSlide(WidgetParams* p) {
    if (GMain* m = Context().editor)
        m->trackEditorValueNext = uint32_t(std::clamp(p->fracX, 0.0f, 1.0f) * float(kTrackEffectMax));
    return 0;
}

// data0 carries the column that Update stored in the params. The right button counts both as an
// event and while held, so dragging with it keeps clearing.
int ColumnCallback(WidgetParams* p) {
    if (GMain* m = Context().editor)
        TrackColumnStep(*m, TrackColumn(p->data0), p->relX, p->relY, p->rightEvent || p->rightHeld);
    return 0;
}

const LayoutRegion& Region(ChanEdRegion name) { return RegionAt(kChanEdLayout, name); }
}  // namespace

// Down from 0 stays at 0, as the unsigned subtraction would wrap. A number above the range comes
// back into it: 40 gives 15 either way.
uint32_t StepTrackEffect(uint32_t number, bool up) {
    if (up) return std::min(number + 1, kTrackEffectMax);
    return number == 0 ? 0 : std::min(number - 1, kTrackEffectMax);
}

// Works from the offset alone, so repeated calls with a held button paint along the drag. The cell
// is written before any scrolling, hence to the row that was under the mouse when the call began.
void TrackColumnStep(GMain& main, TrackColumn column, int dx, int dy, bool right) {
    Pattern* pattern = CurrentPattern(main);
    if (!pattern) return;
    const int rows = pattern->GetNumRows();
    const int cursorRow = main.GetCursorRow();
    // Inverse of the row placement in DrawBackground: the line dy / kPatternLineHeight equal to
    // kCursorLine is the cursor row. Near the pattern's ends the result can lie outside it, and
    // then nothing is written.
    const int row = cursorRow + dy / kPatternLineHeight - kCursorLine;
    if (row >= 0 && row < rows) {
        main.EnsureCurrentPattern();
        // Fetched again because EnsureCurrentPattern may change which pattern is current; writing
        // through the earlier pointer could miss it.
        pattern = CurrentPattern(main);
        if (PatternCell* at = pattern ? pattern->GetCell(main.GetCursorChannel(), row) : nullptr) {
            PatternCell cell = ReadCell(at);
            if (column == TrackColumn::Volume) {
                cell.volume = right ? kVolumeEmpty : uint16_t(std::clamp(dx, 0, int(kVolumeMax)));
            } else if (right) {
                // Clears whatever effect the cell holds, not just the chosen number.
                cell.effect = 0;
                cell.param = 0;
            } else {
                // Painting replaces another effect in the cell, since a cell has one effect and
                // one parameter.
                cell.effect = uint8_t(std::min(main.trackEditorValue, kTrackEffectMax));
                // One more than the offset: dx 0 gives 1, and dx 254 already gives 255.
                cell.param = uint8_t(std::clamp(dx + 1, 0, kParamMax));
            }
            WriteCell(at, cell);
        }
    }
    // Scrolling does not depend on the write above, so it also works over lines outside the
    // pattern. The cursor stops at the first and last row.
    if (dy < kScrollUpEdge && cursorRow > 0) main.CursorUp();
    else if (dy >= kScrollDownEdge && cursorRow < rows - 1) main.CursorDown();
}

void GTrackEditorScreen::DrawBackground() {
    GChanEdScreen::DrawBackground();
    const PatternView v = CurrentPatternView();
    if (!v.video || !v.editor || !v.pattern) return;
    GVideo& video = *v.video;
    video.DrawSurface(0, kCursorBarY, int(GetSkinBitmap(kBitmapLineH, false)));
    video.DrawSurface(kLeftLineX, kPatternTop, int(GetSkinBitmap(kBitmapLineV, false)));
    video.DrawSurface(kRightLineX, kPatternTop, int(GetSkinBitmap(kBitmapLineV, false)));
    const int volumeBar = int(GetSkinBitmap(kBitmapVolumeBar, false));
    const int volumeLit = int(GetSkinBitmap(kBitmapVolumeBar + 1, false));
    const int effectBar = int(GetSkinBitmap(kBitmapEffectBar, false));
    const int effectLit = int(GetSkinBitmap(kBitmapEffectBar + 1, false));
    const int cursorRow = v.editor->GetCursorRow();
    const int rows = v.pattern->GetNumRows();
    const int channel = v.editor->GetCursorChannel();
    for (int k = 0; k < kPatternLines; ++k) {
        const int row = cursorRow - kCursorLine + k;
        // Lines above the first or below the last row stay without bars; the check also keeps
        // GetCell within the pattern.
        if (row < 0 || row >= rows) continue;
        const int y = kBarTop + kPatternLineHeight * k;
        video.DrawSurface(kVolumeBarX, y, volumeBar);
        video.DrawSurface(kEffectBarX, y, effectBar);
        const PatternCell cell = ReadCell(v.pattern->GetCell(channel, row));
        // The lit strip is the value plus 2 pixels wide, so volume 0 still shows and 40 takes 42
        // pixels. A value above kVolumeMax is no level and gets no strip.
        if (cell.volume <= kVolumeMax)
            video.DrawSurfaceArea(kVolumeBarX, y, kVolumeBarX, y, cell.volume + 2, kPatternLineHeight, volumeLit, false);
        // A cell with another effect keeps the unlit bar, although its parameter may be set.
        if (cell.effect == v.editor->trackEditorValue)
            video.DrawSurfaceArea(kEffectBarX, y, kEffectBarX, y, cell.param + 2, kPatternLineHeight, effectLit, false);
    }
    v.editor->trackEditorLayout = 1;
    DrawPatternCursor(v, 0);
}

void GTrackEditorScreen::Update() {
    const PatternView v = CurrentPatternView();
    if (v.editor && v.pattern && v.song) {
        int first = 0, end = 0;
        PatternLineRange(v.editor->GetCursorRow(), v.pattern->GetNumRows(), false, &first, &end);
        DrawPatternRows(v, 8, v.editor->GetCursorRow(), first, end, 1, v.editor->GetCursorChannel(), false);
        GFont& font = GetFont(FontId::Std);
        // Held to the same limit as in TrackColumnStep, so the number shown is the one painting
        // writes.
        const uint32_t number = std::min(v.editor->trackEditorValue, kTrackEffectMax);
        char text[32];
        font.DrawText(160, kPatternTop, "Volume");
        std::snprintf(text, sizeof text, "Effect %X", unsigned(number));
        font.DrawText(350, kPatternTop, text);
        std::snprintf(text, sizeof text, "           %X", unsigned(number));
        font.DrawText(575, 268, text);
        const Instrument* ins = CurrentInstrument();
        font.DrawText(kInstrumentLinesX, kRemapLineY, EffectName(RemappedEffect(ins, number)));
        FormatController(ins, int(number), text, sizeof text);
        font.DrawText(kInstrumentLinesX, kControllerLineY, text);
    }
    // The params are handed over by address, so they are members of the screen and not locals.
    m_downParams.flags = m_upParams.flags = kStepEvents;
    AddLayoutRegion(Region(ChanEdRegion::NumberDown), NumberDown, &m_downParams);
    // The slider's rectangle is built from the origin and it is drawn with pressedBitmap, so it is
    // left out while either is -1.
    if (originX != -1 && pressedBitmap != -1) {
        const LayoutRegion& s = Region(ChanEdRegion::NumberSlider);
        m_sliderParams.flags = kEventLeftPress | kEventLeftHeld;
        m_sliderParams.repeatDelay = 0;
        const int left = originX + s.x, top = originY + s.y;
        Widgets().AddSlider(left, top, left + s.w, top + s.h, int(kTrackEffectMax), 0,
                            v.editor ? int(v.editor->trackEditorValue) : 0, NumberSlide, 0, &m_sliderParams,
                            pressedBitmap, originX, originY, false);
    }
    AddLayoutRegion(Region(ChanEdRegion::NumberUp), NumberUp, &m_upParams);
    const ChanEdRegion columns[2] = {ChanEdRegion::VolumeColumn, ChanEdRegion::EffectColumn};
    for (int c = 0; c < 2; ++c) {
        m_columnParams[c].data0 = uint32_t(c == 0 ? TrackColumn::Volume : TrackColumn::Effect);
        m_columnParams[c].flags = kPaintEvents;
        m_columnParams[c].bitmap = kNoPressedBitmap;
        // The columns can be painted only in widget mode 0; in other modes their params are set
        // but no region is added.
        if (Widgets().Mode() == 0 && originX != -1) {
            const LayoutRegion& r = Region(columns[c]);
            Widgets().AddRegion(originX + r.x, originY + r.y, originX + r.x + r.w, originY + r.y + r.h, ColumnCallback,
                                nullptr, &m_columnParams[c]);
        }
    }
    AddExitRegion();
}
