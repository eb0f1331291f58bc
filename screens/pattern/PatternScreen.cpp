/*
 * Draws the pattern editor in two passes and connects its mouse regions to the editor.
 * DrawBackground paints the picture layers from stripes to cursor, then Update writes the row text
 * over them and registers the drag area and, when the song has more channels than fit, the scroll
 * bar. Both passes and the slider callback build a fresh PatternView, so no song or pattern
 * pointer is kept between frames. The callbacks only change GMain's state, which shows when the
 * screen is next drawn.
 */
#include "screens/pattern/PatternScreen.h"

#include <algorithm>

#include "app/editor/GMain.h"
#include "app/editor/PatternLayout.h"
#include "app/editor/PatternView.h"
#include "app/gui/SkinBitmaps.h"
#include "app/video/Video.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "layouts/PatternLayout.h"
#include "screens/ScreenContext.h"

namespace {

constexpr uint32_t kBitmapStripe8 = 75;
constexpr uint32_t kBitmapStripe4 = 194;
constexpr uint32_t kBitmapCursorBar = 76;
constexpr uint32_t kBitmapSeparator = 81;
constexpr uint32_t kBitmapScrollStrip = 62;
constexpr uint32_t kBitmapScrollStripLit = 63;
constexpr int kScrollKnobWidth = 405;
constexpr int kSelectionMaxX = 799;
constexpr int kSelectionMaxY = kEditH - 1;

// Without a song the count is 0, which also hides the scroll bar.
int SongChannels(const PatternView& v) { return v.song ? v.song->GetNumChannels() : 0; }

// Reads the editor without a check, as ShownTracks does, so callers must have tested it first.
bool ScrollBarShown(const PatternView& v) { return SongChannels(v) > v.editor->GetVisibleChannelCount(); }

// Separators stand at the layout's origin, one more than the tracks shown.
int SeparatorStart(int visible) { return visible == 4 ? 28 : visible == 8 ? 16 : 15; }

int ShownTracks(const PatternView& v) { return std::min(v.editor->GetVisibleChannelCount(), SongChannels(v)); }

// A layout region in frame coordinates.
struct FrameRect {
    int x, y, w, h;
};

// Layout regions are stored relative to the layout's origin, while drawing and AddRegion here take
// frame coordinates.
FrameRect RegionRectOf(PatternRegion name) {
    const LayoutRegion& r = RegionAt(kPatternLayout, name);
    return {kPatternLayout.originX + r.x, kPatternLayout.originY + r.y, r.w, r.h};
}

}  // namespace

// The editor's own pattern comes first, and the player's current one stands in when the editor has
// none. Any field may come back null, so users of the view test what they need.
PatternView CurrentPatternView() {
    const ScreenContext c = Context();
    PatternView v;
    v.editor = c.editor;
    v.video = c.video;
    v.config = c.config;
    v.song = c.player ? c.player->GetSong() : nullptr;
    v.pattern = c.editor ? c.editor->GetCurPattern() : nullptr;
    if (!v.pattern && c.player) v.pattern = c.player->GetCurrentPattern();
    return v;
}

// Layers go from back to front, so their order matters: the selection covers the stripes, and the
// separators, cursor bar and cursor lie over the selection. In automatic mode the visible count is
// set before anything measures with it.
void PatternEditorScreen::DrawBackground() {
    DrawLayoutBackground();
    const PatternView v = CurrentPatternView();
    if (!v.editor || !v.video || !v.pattern || !v.song) return;
    GVideo& video = *v.video;
    // Automatic: the layout for the song's channels, with its cursor columns.
    if (v.editor->GetPatternChannels() == kPatternChannelsAuto)
        v.editor->SetVisibleChannelCount(AutoVisibleChannels(SongChannels(v)));
    const int cursorRow = v.editor->GetCursorRow();
    int first = 0, end = 0;
    // The stripes ignore the scroll bar and may fill the last line, as the strip is painted over
    // them at the end; Update leaves that line free of text instead.
    PatternLineRange(cursorRow, v.pattern->GetNumRows(), false, &first, &end);
    const int stripe8 = int(GetSkinBitmap(kBitmapStripe8, false));
    const int stripe4 = int(GetSkinBitmap(kBitmapStripe4, false));
    for (int i = first; i < end; ++i) {
        const int r = cursorRow - kCursorLine + i;
        const int y = kPatternTop + kPatternLineHeight * i;
        // Each fourth row gets a stripe, in two alternating pictures: row 12 leaves 4 and takes
        // stripe4, row 16 leaves 0 and takes stripe8.
        if (r % 8 == 4) video.DrawSurface(0, y, stripe4);
        else if (r % 8 == 0) video.DrawSurface(0, y, stripe8);
    }
    if (v.editor->selectionActive) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        GetSelectionRect(v, &x1, &y1, &x2, &y2);
        x1 = std::min(x1, kSelectionMaxX);
        // GetSelectionRect doesn't limit the right and bottom edges to the frame, so that is done
        // here. Raising x2 to at least x1 keeps the size from going negative, and an empty result
        // is not drawn.
        x2 = std::max(std::min(x2, kSelectionMaxX), x1);
        y1 = std::min(y1, kSelectionMaxY);
        y2 = std::max(std::min(y2, kSelectionMaxY), y1);
        if (x2 > x1 && y2 > y1)
            video.DrawSurfaceArea(x1, kPatternTop + y1, originX, originY, x2 - x1, y2 - y1, pressedBitmap, false);
    }
    const int visible = v.editor->GetVisibleChannelCount();
    const int width = GetPatternLayout(visible).trackWidth;
    const int separator = int(GetSkinBitmap(kBitmapSeparator, false));
    for (int k = 0; k <= ShownTracks(v); ++k) video.DrawSurface(SeparatorStart(visible) + k * width, kPatternTop, separator);
    video.DrawSurface(0, kCursorBarY, int(GetSkinBitmap(kBitmapCursorBar, false)));
    // The cursor's track is counted from the first visible channel: channel 10 with the view
    // starting at 8 is track 2.
    DrawPatternCursor(v, v.editor->GetCursorChannel() - v.editor->GetFirstVisibleChannel());
    if (ScrollBarShown(v)) {
        const FrameRect strip = RegionRectOf(PatternRegion::ScrollLeft);
        video.DrawSurface(strip.x, strip.y, int(GetSkinBitmap(kBitmapScrollStrip, false)));
    }
}

// Nothing is drawn or registered while the view is incomplete or originX is negative.
void PatternEditorScreen::Update() {
    const PatternView v = CurrentPatternView();
    if (!v.editor || !v.pattern || !v.song || originX < 0) return;
    const bool scroll = ScrollBarShown(v);
    const int cursorRow = v.editor->GetCursorRow();
    int first = 0, end = 0;
    PatternLineRange(cursorRow, v.pattern->GetNumRows(), scroll, &first, &end);
    DrawPatternRows(v, v.editor->GetVisibleChannelCount(), cursorRow, first, end, ShownTracks(v),
                    v.editor->GetFirstVisibleChannel(), true);

    GWidgets& w = Widgets();
    // The selection area is registered only in widget mode 0, while the scroll bar below doesn't
    // depend on the mode.
    if (w.Mode() == 0) {
        // With a scroll bar the area ends above it, so that a press on the bar doesn't also start
        // a block.
        const FrameRect area = RegionRectOf(scroll ? PatternRegion::AreaAboveScroll : PatternRegion::Area);
        m_area.flags = kEventLeftHeld | kEventRightHeld;
        m_area.repeatDelay = 0;  // the selection follows the mouse from the first tick
        w.AddRegion(area.x, area.y, area.x + area.w, area.y + area.h, PatternAreaPress, PatternAreaDrag, &m_area);
    }
    if (!scroll) return;
    const int stripLit = int(GetSkinBitmap(kBitmapScrollStripLit, false));
    const FrameRect left = RegionRectOf(PatternRegion::ScrollLeft);
    const FrameRect right = RegionRectOf(PatternRegion::ScrollRight);
    const FrameRect slider = RegionRectOf(PatternRegion::ScrollSlider);
    constexpr int kArrowStyle = 1;
    m_left.flags = m_right.flags = kEventLeftPress | kEventLeftHeld | kEventRightHeld;
    w.AddButtonRegion(left.x, left.y, 1, "<", PatternScrollLeft, 0, &m_left, left.x, left.y, stripLit, kArrowStyle);
    // The lit picture covers the whole strip, so both arrows and the slider give the strip's left
    // corner as its origin; right.x here would shift the picture.
    w.AddButtonRegion(right.x, right.y, 1, ">", PatternScrollRight, 0, &m_right, left.x, left.y, stripLit,
                      kArrowStyle);
    // One step for each possible first channel: 20 channels with 8 shown give 13 steps, positions
    // 0 to 12. The clamp keeps the knob on the bar when the first visible channel lies outside
    // that range.
    const int steps = std::max(SongChannels(v) - v.editor->GetVisibleChannelCount() + 1, 1);
    const int position = std::clamp(v.editor->GetFirstVisibleChannel(), 0, steps - 1);
    m_slider.flags = kEventLeftHeld | kEventRightHeld | kEventHeldOutsideCalls;
    w.AddSlider(slider.x, slider.y, slider.x + slider.w, slider.y + slider.h, steps, kScrollKnobWidth, position,
                PatternScrollSlider, 0, &m_slider, stripLit, left.x, left.y, false);
}

// The right button alone ends the block. Otherwise a press with pressedState clear extends a block
// that selectionActiveNext reports, and anything else begins a new one at the mouse position.
int PatternAreaPress(WidgetParams* p) {
    GMain* m = Context().editor;
    if (!m || !p) return 0;
    if (p->rightEvent && !p->leftEvent) {
        m->EndBlockDrag();
    } else if (!p->pressedState && m->selectionActiveNext) {
        m->DragBlock(p->relX, p->relY, true);
    } else {
        m->BeginBlockDrag(p->relX, p->relY);
    }
    return 0;
}

// While the mouse hasn't moved from the press point the block is begun again at that spot; after
// any movement its end follows the mouse.
int PatternAreaDrag(WidgetParams* p, int, int, int*) {
    GMain* m = Context().editor;
    if (!m || !p) return 0;
    if (p->dragX == 0 && p->dragY == 0) m->BeginBlockDrag(p->relX, p->relY);
    else m->DragBlock(p->relX, p->relY, true);
    return 0;
}

int PatternScrollLeft(WidgetParams*) {
    if (GMain* m = Context().editor) m->ScrollChannelsLeft();
    return 0;
}

int PatternScrollRight(WidgetParams*) {
    if (GMain* m = Context().editor) m->ScrollChannelsRight();
    return 0;
}

int PatternScrollSlider(WidgetParams* p) {
    const PatternView v = CurrentPatternView();
    if (!v.editor || !p) return 0;
    // The same range as the slider's steps less one: with 20 channels and 8 shown it is 12, so a
    // fracX of 0.5 scrolls to channel 6. When all channels fit it is 0 and the view goes to the
    // first channel.
    const int span = std::max(SongChannels(v) - v.editor->GetVisibleChannelCount(), 0);
    v.editor->SetChannelScroll(int(float(span) * p->fracX));
    return 0;
}
