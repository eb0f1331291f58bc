/*
 * Keeps the list of mouse regions, feeds the mouse to the one being pressed, and draws or
 * registers the editor's widgets. The same widget call serves two passes chosen by m_mode: one
 * blits the picture, the other adds its rectangle and parameters to the list. HandleMouse copies
 * the first region hit by a press into the m_active fields and from then on works on that copy, so
 * the list can be reset and filled again while a button is down. DrawPressed paints from the same
 * copy. A text field's callback only stores its buffer as the edited text, which EditedText hands
 * out until EndTextEdit.
 */
#include "app/gui/Widgets.h"

#include <cstring>

#include "app/config/GConfig.h"
#include "app/gui/GuiLinks.h"
#include "app/gui/SkinBitmaps.h"
#include "app/video/Video.h"

namespace {

// Points into the buffer given to the text field and does not own it, so that buffer must live as
// long as the edit does.
char* g_editedText = nullptr;

// The snap makes both ends easy to reach: 0.995 becomes exactly 1 and 0.004 exactly 0. It also
// limits values from outside the range, such as those of a pointer dragged past a region.
float Clamped(float f) {
    if (f > 0.99f) return 1.0f;
    if (f < 0.01f) return 0.0f;
    return f;
}

// (p - lo) / (hi - lo) read as a widget fraction; a region one pixel wide has none.
float FractionIn(int p, int lo, int hi) {
    if (hi == lo) return 0.0f;
    return Clamped(float(p - lo) / float(hi - lo));
}

// A region's rectangle {left, top, right, bottom} holds (x, y), edges included.
bool RectHolds(const int r[4], int x, int y) { return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]; }

// A negative setting has to be caught before the cast, or it would wrap to a huge unsigned
// countdown and held repeats would practically never start.
uint32_t MouseRepeatDelay() {
    GConfig* const config = Shell().Config();
    if (!config || config->TICKS_DELAY_MOUSE < 0) return 0;
    return uint32_t(config->TICKS_DELAY_MOUSE);
}

}  // namespace

float WidgetFraction(float value, float max) {
    if (max == 0.0f) max = 1.0f;
    return Clamped(value / max);
}

GWidgets& Widgets() {
    // Allocated once and never deleted, so the list stays usable until the process ends, even for
    // destructors of other statics.
    static GWidgets* widgets = new GWidgets();
    return *widgets;
}

GWidgets::GWidgets() {
    for (int i = 0; i < kMaxRegions; ++i) {
        m_callbacks[i] = nullptr;
        m_dragCallbacks[i] = nullptr;
        for (int k = 0; k < 4; ++k) m_rects[i][k] = 0;
    }
}

void GWidgets::Init() {
    m_active = false;
    m_prevLeft = m_prevRight = false;
    m_repeatCountdown = 0;
}

void GWidgets::AddRegion(int left, int top, int right, int bottom, WidgetCallback callback, WidgetDragCallback drag,
                         WidgetParams* params) {
    AddRegionValue(left, top, right, bottom, 0.0f, callback, drag, params);
}

void GWidgets::AddRegionValue(int left, int top, int right, int bottom, float value, WidgetCallback callback,
                              WidgetDragCallback drag, WidgetParams* params) {
    // When the list is full the region is dropped silently: it has been drawn but does not answer
    // the mouse.
    if (m_regionCount >= kMaxRegions) return;
    const int i = m_regionCount++;
    m_callbacks[i] = callback;
    m_dragCallbacks[i] = drag;
    m_rects[i][0] = left;
    m_rects[i][1] = top;
    m_rects[i][2] = right;
    m_rects[i][3] = bottom;
    // A registration without record gets a fresh default one, never what an
    // earlier region of this slot left there.
    WidgetParams& slot = m_params[i];
    slot = WidgetParams();
    if (params) {
        slot.data0 = params->data0;
        slot.data1 = params->data1;
        slot.data2 = params->data2;
        slot.flags = params->flags;
        slot.data3 = params->data3;
        slot.bitmap = params->bitmap;
        slot.pieceFlag = params->pieceFlag;
        slot.originX = params->originX;
        slot.originY = params->originY;
        slot.text = params->text;
        slot.repeatDelay = params->repeatDelay;
        // AddPieceRegion sets this flag in the caller's own record. Clearing it after the copy
        // keeps a later plain region that reuses the record from being taken for a piece.
        params->pieceFlag = 0;
    }
    // The argument decides the value; the one in the caller's record is not copied.
    slot.value = value;
}

void GWidgets::RunCallback() {
    // The callback gets the active copy, so what it writes there lasts while the region is held
    // but does not reach the registered record.
    if (m_activeCallback) m_activeCallback(&m_activeParams);
}

bool GWidgets::ActiveContains(int x, int y) const { return RectHolds(m_activeRect, x, y); }

// Inside, a countdown above 0 uses up the call instead of running the callback. The rectangle is
// tested anew each time, because a drag callback in an earlier tick may have moved it.
void GWidgets::HeldStep(int x, int y, bool first) {
    if (ActiveContains(x, y)) {
        if (first || m_repeatCountdown == 0) RunCallback();
        else --m_repeatCountdown;
    } else if (m_activeDrag) {
        // The drag may move the region (an envelope point follows the pointer).
        m_activeDrag(&m_activeParams, x, y, m_activeRect);
    } else if (m_activeFlags & kEventHeldOutsideCalls) {
        RunCallback();
    }
}

bool GWidgets::PressIsFirstHeld(uint32_t pressFlag, uint32_t heldFlag) const {
    // With flags 0x04 a left press is the first held call. With 0x14 it is not, because the region
    // also answers the release.
    const uint32_t f = m_activeFlags;
    return !(f & pressFlag) && !(f & kEventRelease) && (f & heldFlag);
}

void GWidgets::HandleMouse(int x, int y, bool leftPressed, bool rightPressed, bool leftHeld, bool rightHeld,
                           int ticks) {
    if (ticks < 0) ticks = 0;
    // A press makes the first region under the pointer the active one.
    if ((leftPressed || rightPressed) && !m_active) {
        // Edges belong to the rectangle, so two neighbours can share a line of pixels; there the
        // one registered first wins.
        for (int i = 0; i < m_regionCount; ++i) {
            const int* r = m_rects[i];
            if (!RectHolds(r, x, y)) continue;
            m_activeCallback = m_callbacks[i];
            m_activeDrag = m_dragCallbacks[i];
            // A copy, since slot i may hold a different region by the next frame and the drag
            // callback may change the active rectangle.
            std::memcpy(m_activeRect, r, sizeof m_activeRect);
            m_activeParams = m_params[i];
            m_activeFlags = m_params[i].flags;
            m_activeParams.inside = 0;
            m_activeParams.pressedState = 1;
            m_repeatCountdown = MouseRepeatDelay();
            m_pressX = x;
            m_pressY = y;
            m_active = true;
            break;
        }
    }

    // A press counts as down, so a click that never shows up as held still names its button when
    // it is released.
    const bool leftNow = leftPressed || leftHeld;
    const bool rightNow = rightPressed || rightHeld;
    if (m_active) {
        WidgetParams& p = m_activeParams;
        const int* r = m_activeRect;
        // What this frame's callbacks read.
        p.regionLeft = r[0];
        p.regionTop = r[1];
        p.relX = x - r[0];
        p.relY = y - r[1];
        // The fractions stay within 0 and 1 when the pointer leaves the region, while relX and
        // relY can turn negative or exceed its size. In a region from 10 to 26, x = 18 gives 8 /
        // 16 = 0.5.
        p.fracX = FractionIn(x, r[0], r[2]);
        p.fracY = FractionIn(y, r[1], r[3]);
        // Measured from the press point, not from the previous frame: pressed at 100 and now at 93
        // gives -7.
        p.dragX = x - m_pressX;
        p.dragY = y - m_pressY;
        p.leftEvent = p.rightEvent = p.released = 0;
        p.rightJustHeld = rightHeld && !m_prevRight;
        p.leftJustHeld = leftHeld && !m_prevLeft;
        p.leftHeld = leftHeld;
        p.rightHeld = rightHeld;
        p.hadTicks = ticks > 0;

        // Repeat bookkeeping.
        uint32_t newCountdown = uint32_t(ticks) >= m_repeatCountdown ? 0 : m_repeatCountdown - uint32_t(ticks);
        // Without a delay the held case runs exactly once per frame, even in a frame with no
        // ticks. hadTicks was set before this and still tells whether real ticks passed.
        if (p.repeatDelay == 0) {
            ticks = 1;
            m_repeatCountdown = newCountdown = 0;
        }

        // The first case that matches this frame's buttons. A region that
        // answers a button only held (neither its press nor the release)
        // takes the press as its first held call, so that a click shorter
        // than the repeat delay, or than a tick, still reaches it.
        const bool inside = ActiveContains(x, y);
        const uint32_t f = m_activeFlags;
        bool ran = false;
        // Presses are tested before held states, so a button reported as both pressed and held in
        // one frame takes the press case.
        if (leftPressed && rightPressed) {
            if (f & kEventBothPress) {
                p.leftEvent = p.rightEvent = 1;
                if (inside) p.inside = 1;
                ran = true;
                RunCallback();
                // The press ends here: the held frames and the release that follow no longer reach
                // the region.
                m_active = false;
            }
        } else if (leftPressed) {
            if (f & kEventLeftPress) {
                p.leftEvent = 1;
                ran = true;
                if (inside) RunCallback();
            } else if (!rightHeld && PressIsFirstHeld(kEventLeftPress, kEventLeftHeld)) {
                p.leftEvent = 1;
                ran = true;
                HeldStep(x, y, true);
            }
        } else if (rightPressed) {
            if (f & kEventRightPress) {
                p.rightEvent = 1;
                ran = true;
                if (inside) RunCallback();
            } else if (!leftHeld && PressIsFirstHeld(kEventRightPress, kEventRightHeld)) {
                p.rightEvent = 1;
                ran = true;
                if (inside) RunCallback();
            }
        } else if (leftHeld && !rightHeld) {
            if (f & kEventLeftHeld) {
                ran = true;
                // One step per tick. With a countdown of 3 and 5 ticks, the first three steps
                // bring it to 0 and the last two run the callback; the next frame then starts at 0
                // and calls on every tick.
                for (int t = 0; t < ticks; ++t) {
                    p.leftEvent = 1;
                    HeldStep(x, y, false);
                }
            }
        } else if (leftHeld && rightHeld) {
            if (f & kEventBothHeld) {
                ran = true;
                // With both buttons held there is at most one call per frame, however many ticks
                // passed.
                p.leftEvent = p.rightEvent = 1;
                if (!inside) {
                    if (m_activeDrag) m_activeDrag(&p, x, y, m_activeRect);
                } else if (m_repeatCountdown == 0) {
                    RunCallback();
                } else {
                    --m_repeatCountdown;
                }
            }
        } else if (rightHeld) {
            if (f & kEventRightHeld) {
                ran = true;
                // The right button has no countdown and no drag callback: 3 ticks over the region
                // make 3 calls at once.
                for (int t = 0; t < ticks; ++t) {
                    p.rightEvent = 1;
                    if (inside) RunCallback();
                }
            }
        } else {
            if (f & kEventRelease) {
                ran = true;
                // No button is down any more, so the previous frame tells which one was let go. If
                // the left went up a frame before the right, only the right is reported.
                p.rightEvent = m_prevRight;
                p.leftEvent = m_prevLeft;
                p.released = 1;
                // Moving off the region before letting go cancels the click, as the callback is
                // skipped but the region is still given up below.
                if (inside) RunCallback();
            }
            m_active = false;
        }
        // Stays 1 until a case the region answers has run. A region with only the release flag
        // therefore still sees 1 in its release callback.
        if (ran) p.pressedState = 0;
        // The countdown the next frame starts from.
        m_repeatCountdown = newCountdown;
    }
    m_prevLeft = leftNow;
    m_prevRight = rightNow;
}

void GWidgets::DrawPressed() {
    GVideo* const video = Shell().Video();
    // The pointer's position is not checked, so the pressed picture stays up as long as the region
    // is held, even with the pointer off it.
    if (!m_active || m_activeParams.bitmap == kNoPressedBitmap || !video) return;
    const int* r = m_activeRect;
    const int bmp = int(m_activeParams.bitmap);
    if (m_activeParams.pieceFlag)
        video->DrawSurfaceArea(r[0], r[1], m_activeParams.originX, m_activeParams.originY, r[2] - r[0],
                               r[3] - r[1], bmp, false);
    else
        video->DrawSurface(r[0], r[1], bmp);
}

void GWidgets::AddPieceRegion(int left, int top, int right, int bottom, WidgetCallback callback,
                             WidgetParams* params, int originX, int originY, int bitmap) {
    WidgetParams local;
    // The local record is enough when none is given, since registration copies the fields. A given
    // record is written to directly.
    WidgetParams* p = params ? params : &local;
    p->pieceFlag = 1;
    p->bitmap = uint32_t(bitmap);
    p->originX = originX;
    p->originY = originY;
    AddRegion(left, top, right, bottom, callback, nullptr, p);
}

void GWidgets::RegisterValued(int left, int top, int right, int bottom, float value, WidgetCallback callback,
                              WidgetParams* params, uint8_t repeatDelay) {
    WidgetParams local;
    WidgetParams* p = params ? params : &local;
    // Valued widgets have no pressed picture, so DrawPressed leaves them alone.
    p->bitmap = kNoPressedBitmap;
    p->repeatDelay = repeatDelay;
    AddRegionValue(left, top, right, bottom, value, callback, nullptr, p);
}

namespace {
// w counts steps of 8 pixels: w = 5 is 48 wide and 16 high in the default style, and 43 wide and 9
// high in style 3. Drawing and registration both use this, so picture and hit area agree.
void ButtonRect(int x, int y, int w, int style, int* right, int* bottom) {
    *right = x + 8 * w + 8;
    *bottom = y + 16;
    if (style == 1) *bottom = y + 8;
    else if (style == 2) *bottom = y + 12;
    else if (style == 3) {
        *right = x + 8 * w + 3;
        *bottom = y + 9;
    }
}
}  // namespace

void GWidgets::AddButton(int x, int y, int w, const char*, WidgetCallback callback, uint32_t, WidgetParams* params,
                         int originX, int originY, int bitmap, int style) {
    GVideo* const video = Shell().Video();
    int right = 0, bottom = 0;
    ButtonRect(x, y, w, style, &right, &bottom);
    if (m_mode == 1) {
        if (video) video->DrawSurfaceArea(x, y, originX, originY, right - x, bottom - y, bitmap, false);
        return;
    }
    AddPieceRegion(x, y, right, bottom, callback, params, originX, originY, bitmap);
}

void GWidgets::AddButtonRegion(int x, int y, int w, const char*, WidgetCallback callback, uint32_t,
                               WidgetParams* params, int originX, int originY, int bitmap, int style) {
    // Nothing is drawn in the blit pass; the bitmap shows only while the region is pressed.
    if (m_mode == 1) return;
    int right = 0, bottom = 0;
    ButtonRect(x, y, w, style, &right, &bottom);
    AddPieceRegion(x, y, right, bottom, callback, params, originX, originY, bitmap);
}

void GWidgets::AddTextButton(int x, int y, int w, const char*, WidgetCallback callback, uint32_t,
                             WidgetParams* params, int originX, int originY, int bitmap) {
    GVideo* const video = Shell().Video();
    if (m_mode == 1) {
        if (video) video->DrawSurfaceArea(x, y, originX, originY, 8 * w + 9, 20, bitmap, false);
        return;
    }
    AddPieceRegion(x, y, x + 8 * w + 9, y + 20, callback, params, originX, originY, bitmap);
}

void GWidgets::AddTextRegion(int x, int y, int w, const char*, WidgetCallback callback, uint32_t,
                             WidgetParams* params, int originX, int originY, int bitmap) {
    if (m_mode == 1) return;
    AddPieceRegion(x, y, x + 8 * w + 9, y + 20, callback, params, originX, originY, bitmap);
}

// Does not look at m_mode: it registers on every call and draws nothing. Only the pointer to the
// text is kept.
void GWidgets::AddTextField(int left, int top, int right, int bottom, char* text, uint32_t, WidgetParams* params) {
    WidgetParams local;
    WidgetParams* p = params ? params : &local;
    p->text = text;
    AddRegion(left, top, right, bottom, TextEditCallback, nullptr, p);
}

void GWidgets::AddSlider(int left, int top, int right, int bottom, int count, int thumb, int position,
                         WidgetCallback callback, uint32_t, WidgetParams* params, int bitmap, int originX,
                         int originY, bool plain) {
    GVideo* const video = Shell().Video();
    if (count < 1) count = 1;
    const float fraction = WidgetFraction(float(position), float(count));
    if (m_mode == 0) {
        RegisterValued(left, top, right, bottom, fraction, callback, params, 0);
        return;
    }
    if (!video) return;
    // Positions run from 0 to count - 1, so the last one puts the thumb at the far end. The
    // minimum of 1 avoids a division by zero when count is 1.
    const int span = count - 1 > 1 ? count - 1 : 1;
    if (!plain) {
        // A thumb of -5 asks for a derived width: a track of 100 with count 6 gives 100 / 10 = 10.
        int t = thumb + 5;
        if (t == 0) {
            const int parts = 2 * count - 2;
            t = parts > 0 ? (right - left) / parts : right - left;
        }
        if (t < 3) t = 3;
        if (bitmap >= 0)
            video->DrawSurfaceArea(left, top, originX, originY, int(float(right - left) * fraction), bottom - top,
                                   bitmap, false);
        // Multiplying before dividing keeps the integer result exact enough: with a track of 100,
        // a thumb of 10 and count 10, position 3 gives 90 * 3 / 9 = 30 and position 9 gives 90.
        video->DrawSurface(left + (right - t - left) * position / span, top - 1, int(GetSkinBitmap(190, false)));
    } else {
        int t2 = thumb + 5;
        if (t2 == 0) t2 = right - 2 * count - left + 2;
        if (t2 < 3) t2 = 3;
        video->DrawSurfaceArea(left + (right - t2 - left) * position / span, top, originX, originY, t2,
                               bottom - top, bitmap, false);
    }
}

void GWidgets::AddScrollBar(int left, int top, int right, int bottom, int count, int thumb, int position,
                            WidgetCallback callback, uint32_t, WidgetParams* params, int bitmap, int originX,
                            int originY, uint32_t thumbBitmap) {
    GVideo* const video = Shell().Video();
    if (m_mode == 0) {
        RegisterValued(left, top, right, bottom, WidgetFraction(float(position), float(count < 1 ? 1 : count)),
                       callback, params, 0);
        return;
    }
    if (!video) return;
    int t = thumb;
    // Each further position shortens the thumb by 2 pixels: a bar 200 high with count 50 gives
    // 102, which leaves 98 pixels of travel.
    if (t == 0) t = bottom - 2 * count - top + 2;
    if (t < 3) t = 3;
    const int span = count - 1 > 1 ? count - 1 : 1;
    const int thumbY = (bottom - t - top) * position / span;
    // Only a thumb of 20 can use a whole picture of its own; otherwise a piece is cut from bitmap,
    // and a negative bitmap draws nothing.
    if (thumb == 20 && thumbBitmap != 0xFFFFFFFFu)
        video->DrawSurface(left + 2, top + thumbY, int(thumbBitmap));
    else if (bitmap >= 0)
        video->DrawSurfaceArea(left, top + thumbY, originX, originY, right - left, t, bitmap, false);
}

void GWidgets::AddKnob(int x, int y, float max, float value, WidgetCallback callback, WidgetParams* params, uint32_t,
                       int style) {
    GVideo* const video = Shell().Video();
    const float fraction = WidgetFraction(value, max);
    if (m_mode == 0) {
        // RegisterValued overwrites the record's repeatDelay, so the caller's choice is passed
        // through; without a record the knob waits before repeating.
        RegisterValued(x, y, x + 16, y + 16, fraction, callback, params, params ? params->repeatDelay : 1);
        return;
    }
    const uint32_t set = style == 1 ? kKnobSetGreen : style == 2 ? kKnobSetBlue : kKnobSetRed;
    // The fraction picks one of 64 pictures counted from the set's first id: 0 gives 0, 0.5 gives
    // 31 and 1 gives 63. The clamp in WidgetFraction keeps the offset in that range.
    if (video) video->DrawSurface(x, y, int(GetSkinBitmap(set + uint32_t(63.0f * fraction), false)));
}

int GWidgets::TextEditCallback(WidgetParams* params) {
    if (params) BeginTextEdit(params, params->text);
    return 0;
}

void GWidgets::BeginTextEdit(WidgetParams* params, char* text) {
    if (params) params->text = text;
    // A new edit simply replaces the previous one, and a null text leaves nothing being edited.
    g_editedText = text;
}

char* EditedText() { return g_editedText; }
// Only the pointer is dropped; the buffer's contents are left as they are.
void EndTextEdit() { g_editedText = nullptr; }
