/*
 * Turns pattern cells into glyphs and places rows, cursor and selection on the 27 screen lines
 * around the fixed cursor line. The view size picks a RowTextLayout, which decides the fields
 * shown, their fonts and offsets, while track widths come from GetPatternLayout. Callers first get
 * the usable lines from PatternLineRange and then pass them to DrawPatternRows. The small writers
 * fill a caller's buffer without a terminator, and both FormatCell and the row drawing use them,
 * so text and screen agree on a field's form.
 */
#include "screens/pattern/PatternRows.h"

#include <algorithm>
#include <cstdio>

#include "app/config/GConfig.h"
#include "app/editor/GMain.h"
#include "app/editor/NoteNames.h"
#include "app/editor/PatternLayout.h"
#include "app/gui/SkinBitmaps.h"
#include "app/video/Font.h"
#include "app/video/Video.h"
#include "engine/model/Instrument.h"
#include "engine/model/Song.h"

namespace {

constexpr uint32_t kBitmapCursor = 82;

// The offset is added to firstX plus the track's own shift, so in the 4-track layout the
// instrument of the first track starts at x 32 + 90 = 122.
struct FieldPlace {
    bool shown;
    FontId font;
    int at;  // from the track's text start
};

// Where a row's texts go in each layout.
struct RowTextLayout {
    int visible;
    FontId numberFont;
    int firstX;  // tracks follow at the pattern layout's track width
    FieldPlace note, instrument, volume, effect;
    int trailingX;  // trailing row number at trailingX + track width n
    int headerX, headerStep;
};

// Fields are dropped as tracks get narrower: volume from 16 tracks on, the effect from 24, the
// instrument at 32. Hidden fields still need a valid font, since DrawPatternRows fetches all of
// them before looking at the flags.
constexpr RowTextLayout kRowLayouts[] = {
    {4, FontId::Big, 32, {true, FontId::Bigger, 0}, {true, FontId::Big, 90}, {true, FontId::StdBig, 119},
     {true, FontId::Big, 139}, 32, 44, 186},
    {8, FontId::StdBig, 20, {true, FontId::Big, 0}, {true, FontId::StdBig, 37}, {true, FontId::Mini, 55},
     {true, FontId::StdBig, 66}, 20, 40, 93},
    {16, FontId::Small, 18, {true, FontId::Small, 0}, {true, FontId::Mini, 22}, {false, FontId::Mini, 0},
     {true, FontId::Mini, 31}, 18, 31, 48},
    {24, FontId::Small, 17, {true, FontId::Small, 0}, {true, FontId::Mini, 21}, {false, FontId::Mini, 0},
     {false, FontId::Mini, 0}, 18, 20, 32},
    {32, FontId::Small, 17, {true, FontId::Small, 0}, {false, FontId::Mini, 0}, {false, FontId::Mini, 0},
     {false, FontId::Mini, 0}, 18, 20, 24},
};
constexpr int kTrackEditorTrailingX = 525;
constexpr int kHeaderY = kPatternTop + 1;

// Null for a view size without a layout; both callers check for it.
const RowTextLayout* RowLayoutFor(int visible) {
    for (const RowTextLayout& l : kRowLayouts)
        if (l.visible == visible) return &l;
    return nullptr;
}

// The selection's left edge per layout; it spans the pattern layout's track widths.
struct SelectionSpan {
    int visible, left;
};
constexpr SelectionSpan kSelectionSpans[] = {{4, 29}, {8, 18}, {16, 16}, {24, 16}, {32, 16}};

constexpr char kHex[] = "0123456789ABCDEF";

// Writes exactly two characters and returns the place after them, so calls can be chained.
char* Hex2(char* p, unsigned v) {
    p[0] = kHex[(v >> 4) & 0xF];
    p[1] = kHex[v & 0xF];
    return p + 2;
}

// Copies exactly three characters, so NoteName has to supply at least three for each note value
// passed in.
char* Note(char* p, uint8_t note) {
    const char* n = NoteName(note);
    p[0] = n[0];
    p[1] = n[1];
    p[2] = n[2];
    return p + 3;
}

// Instrument 0 means none in a cell and shows as two blanks, which keeps the field's width.
char* Instrument2(char* p, uint8_t instrument) {
    if (instrument) return Hex2(p, instrument);
    p[0] = p[1] = ' ';
    return p + 2;
}

// A volume, the empty mark above 128, or a volume-column command and its value.
char* Volume2(char* p, const PatternCell& c) {
    // The command test comes first, because such a cell shows a letter and one hex digit in place
    // of a volume number.
    if (c.HasVolumeCommand()) {
        p[0] = EffectLetter(c.GetVolumeCommand());
        p[1] = kHex[c.GetVolumeParam()];
        return p + 2;
    }
    const unsigned v = c.volume & 0xFF;
    if (v > kVolumeMax) {
        p[0] = p[1] = '$';
        return p + 2;
    }
    return Hex2(p, v);
}

char* Effect3(char* p, const PatternCell& c) {
    *p++ = EffectLetter(c.effect);
    return Hex2(p, c.param);
}

// Cell instrument numbers start at 1 while GetInstrument counts from 0. The plain colour is used
// when the cell has no instrument, the option is off or the config or instrument is missing. A
// colour of 0x204060 is passed on as red 0x20, green 0x40, blue 0x60.
uint32_t TrackColour(const PatternView& v, const PatternCell& c, uint32_t plain) {
    if (!c.instrument || !v.config || !v.config->HasFlag(GConfig::SHOW_INSTR_COLORS)) return plain;
    const Instrument* in = v.song->GetInstrument(c.instrument - 1);
    if (!in) return plain;
    const uint32_t rgb = in->m_nColour;
    return v.video->PackColour(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// The config is left out because TrackColour copes without one.
bool Ready(const PatternView& v) { return v.editor && v.song && v.pattern && v.video; }

}  // namespace

void PatternLineRange(int cursorRow, int rows, bool withScrollBar, int* first, int* end) {
    *first = cursorRow < kCursorLine ? kCursorLine - cursorRow : 0;
    *end = withScrollBar ? kPatternLines - 1 : kPatternLines;
    if (cursorRow + kCursorLine > rows - 1) *end = rows - cursorRow + kCursorLine;
}

// The longest text is 3 + 2 + 2 + 3 = 10 characters, which is kCellTextMax; out must have that
// room and gets no terminator. The 16-track layout gives 8, and an unknown view size gives just
// the 3 of the note.
int FormatCell(int visible, const PatternCell& c, char* out) {
    char* p = Note(out, c.note);
    if (const RowTextLayout* l = RowLayoutFor(visible)) {
        if (l->instrument.shown) p = Instrument2(p, c.instrument);
        if (l->volume.shown) p = Volume2(p, c);
        if (l->effect.shown) p = Effect3(p, c);
    }
    return int(p - out);
}

void DrawPatternRows(const PatternView& v, int visible, int cursorRow, int first, int end, int n, int c0,
                     bool trailing) {
    const RowTextLayout* l = RowLayoutFor(visible);
    if (!l || !Ready(v) || GetFont(FontId::Std).IsDisabled()) return;
    const SkinColours& colours = GetSkinColours();
    const bool hex = v.editor->patternNumberMode != 0;
    const int rows = v.pattern->GetNumRows();
    // Cuts the track count so that it doesn't run past kPatternTracks: starting two tracks before
    // the end leaves 2.
    n = std::clamp(n, 0, kPatternTracks - std::clamp(c0, 0, kPatternTracks));
    GFont& numberFont = GetFont(l->numberFont);
    GFont& noteFont = GetFont(l->note.font);
    GFont& instrumentFont = GetFont(l->instrument.font);
    GFont& volumeFont = GetFont(l->volume.font);
    GFont& effectFont = GetFont(l->effect.font);
    const int step = GetPatternLayout(visible).trackWidth;
    // The 8-track layout without trailing is the track editor's case: its row number moves to a
    // fixed x but is still drawn.
    const bool trackEditor = visible == 8 && !trailing;
    const bool drawTrailing = visible == 4 || visible == 8 || trailing;
    const int trailingX = trackEditor ? kTrackEditorTrailingX : l->trailingX + step * n;

    for (int i = std::max(first, 0); i < std::min(end, kPatternLines); ++i) {
        const int r = cursorRow - kCursorLine + i;
        if (r < 0 || r >= rows) continue;
        const int y = kPatternTop + kPatternLineHeight * i;
        char number[2];
        if (hex) {
            Hex2(number, unsigned(r));
        } else {
            // Only the last two decimal digits fit, so row 137 shows as 37.
            number[0] = char('0' + r % 100 / 10);
            number[1] = char('0' + r % 10);
        }
        const uint32_t numberColour = r == cursorRow || r % 4 == 0 ? colours.fontColour2 : colours.fontColour3;
        numberFont.BlitGlyphs(0, y, reinterpret_cast<const uint8_t*>(number), 2, numberColour);
        for (int k = 0; k < n; ++k) {
            const PatternCell* cell = v.pattern->GetCell(c0 + k, r);
            if (!cell) continue;
            const PatternCell c = ReadCell(cell);
            // One buffer serves all fields. Each writer starts again at its beginning, so a field
            // has to be drawn before the next is written.
            char text[kCellTextMax];
            Note(text, c.note);
            const uint32_t colour = TrackColour(v, c, colours.fontColour3);
            const int x = l->firstX + step * k;
            const auto* t = reinterpret_cast<const uint8_t*>(text);
            noteFont.BlitGlyphs(x + l->note.at, y, t, 3, colour);
            if (l->instrument.shown) {
                Instrument2(text, c.instrument);
                instrumentFont.BlitGlyphs(x + l->instrument.at, y, t, 2, colour);
            }
            if (l->volume.shown) {
                Volume2(text, c);
                volumeFont.BlitGlyphs(x + l->volume.at, y, t, 2, colour);
            }
            if (l->effect.shown) {
                Effect3(text, c);
                effectFont.BlitGlyphs(x + l->effect.at, y, t, 3, colour);
            }
        }
        if (drawTrailing)
            numberFont.BlitGlyphs(trailingX, y, reinterpret_cast<const uint8_t*>(number), 2, numberColour);
    }
    // Headers have their own start and spacing, apart from the row text, and show the channel
    // number counted from 0.
    GFont& header = GetFont(FontId::Std);
    for (int k = 0; k < n; ++k) {
        char label[8];
        std::snprintf(label, sizeof label, "%i", c0 + k);
        header.DrawTextColour(l->headerX + l->headerStep * k, kHeaderY, colours.fontColour2, label);
    }
}

void DrawPatternCursor(const PatternView& v, int t) {
    if (!v.editor || !v.video) return;
    const PatternLayoutValues l = GetPatternLayout(v.editor->GetVisibleChannelCount());
    int offset = 0, width = 0;
    // Each column picks an offset within the track and a width, the two digits of a field being
    // separate columns. Any other column draws no cursor.
    switch (v.editor->GetCursorColumn()) {
    case 0: width = l.noteWidth; break;
    case 1: offset = l.instrument1, width = l.instrumentWidth; break;
    case 2: offset = l.instrument2, width = l.instrumentWidth; break;
    case 3: offset = l.volume1, width = l.volumeWidth; break;
    case 4: offset = l.volume2, width = l.volumeWidth; break;
    case 5: offset = l.effect, width = l.effectWidth; break;
    case 6: offset = l.param1, width = l.effectWidth; break;
    case 7: offset = l.param2, width = l.effectWidth; break;
    default: return;
    }
    // A column without width in the current layout gets no cursor.
    if (width <= 0) return;
    constexpr int kCursorHeight = 255;  // the picture's own height bounds it
    v.video->DrawSurfacePart(t * l.trackWidth + l.originX + 3 + offset, kCursorBarY, width, kCursorHeight,
                             int(GetSkinBitmap(kBitmapCursor, false)), false);
}

// The results are zeroed first, so each early return leaves an empty rectangle. The right and
// bottom edges are exclusive.
void GetSelectionRect(const PatternView& v, int* x1, int* y1, int* x2, int* y2) {
    *x1 = *y1 = *x2 = *y2 = 0;
    if (!Ready(v)) return;
    const GMain& m = *v.editor;
    const int visible = m.GetVisibleChannelCount();
    const SelectionSpan* span = nullptr;
    for (const SelectionSpan& s : kSelectionSpans)
        if (s.visible == visible) span = &s;
    if (!span) return;
    const int lastChannel = std::max(v.song->GetNumChannels() - 1, 0);
    // A drag may run in either direction, so the ends are sorted, then limited to the song's last
    // channel.
    const int lo = std::min(std::min(m.selStartChannel, m.selEndChannel), lastChannel);
    const int hi = std::min(std::max(m.selStartChannel, m.selEndChannel), lastChannel);
    const int first = m.GetFirstVisibleChannel();
    // Both edges are clamped to the view. With first visible channel 4 and 8 shown, channels 2 to
    // 5 give a = 0 and b = 2; a selection wholly outside gives a = b and no width.
    const int a = std::clamp(lo - first, 0, visible), b = std::clamp(hi - first + 1, 0, visible);
    const int width = GetPatternLayout(visible).trackWidth;
    *x1 = a * width + span->left;
    *x2 = b * width + span->left;
    const int lastRow = std::max(v.pattern->GetNumRows() - 1, 0);
    const int rlo = std::min(std::min(m.selStartRow, m.selEndRow), lastRow);
    const int rhi = std::min(std::max(m.selStartRow, m.selEndRow), lastRow);
    // With the cursor on row 10, rows 8 to 11 run from (8 - 10 + 13) * 13 = 143 to (11 - 10 + 14)
    // * 13 = 195, four lines of 13. Only the top is limited here; the caller has to clip the
    // bottom.
    const int cursor = m.GetCursorRow();
    *y1 = std::max(rlo - cursor + kCursorLine, 0) * kPatternLineHeight;
    *y2 = std::max(rhi - cursor + kCursorLine + 1, 0) * kPatternLineHeight;
}
