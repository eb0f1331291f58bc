/*
 * Gives five kinds of control, built on GUIControl, their state and behaviour. InitKind sets the
 * start state and registers a table naming the kind's properties and actions; property calls then
 * handle the kind's own ids and pass the others to GUIControl. OnEvent turns mouse and key events
 * into changes of state, marks the control dirty for repainting and fires actions. A handler
 * behind an action may let go of the control, so event code that fires holds a reference until it
 * is done.
 */
#include "toolkit/controls/BasicControls.h"

#include <algorithm>
#include <cmath>

#include "toolkit/window/GUIScreen.h"
#include "toolkit/window/KeyMap.h"

namespace tk {

namespace {

// Below 32 lie the control codes, so Backspace and Enter don't enter the text as characters; 255
// is the largest code that fits one byte of the caption.
constexpr int32_t kFirstTextChar = 32;
constexpr int32_t kLastTextChar = 255;

enum ButtonProperty : int32_t { kButtonUseless = kCtrlFirstKindProperty };
enum EditProperty : int32_t { kEditEdit = kCtrlFirstKindProperty };
enum CheckBoxProperty : int32_t { kCheckBoxChecked = kCtrlFirstKindProperty };
enum SliderProperty : int32_t { kSliderValue = kCtrlFirstKindProperty, kSliderMin, kSliderMax };
enum OscilProperty : int32_t { kOscilData = kCtrlFirstKindProperty, kOscilEnabled };
enum : int32_t { kActionEndEdit = 1, kActionEndChecked = 1, kActionNewValue = 1 };

const ActionDef kPressActions[] = {
    {kActionButtonUp, "ButtonUp", kActionNameParam},
    {kActionButtonDown, "ButtonDown", kActionNameParam},
    {kActionButtonUpOut, "ButtonUpOut", kActionNameParam},
};

const PropertyDef kButtonProperties[] = {
    {kButtonUseless, "Useless", GUIDataType::Vector2, GUIDataType::NoValue, false}};
const ObjectTable kButtonTable{true, true, kButtonProperties, kPressActions};

const PropertyDef kEditProperties[] = {{kEditEdit, "Edit", GUIDataType::NoValue, GUIDataType::NoValue, true}};
const ActionDef kEditActions[] = {{kActionEndEdit, "EndEdit", kActionNameParam}};
const ObjectTable kEditTable{true, true, kEditProperties, kEditActions};

const PropertyDef kCheckBoxProperties[] = {
    {kCheckBoxChecked, "Checked", GUIDataType::Bool, GUIDataType::NoValue, false}};
const ActionDef kCheckBoxActions[] = {{kActionEndChecked, "EndChecked", kActionNameParam}};
const ObjectTable kCheckBoxTable{true, true, kCheckBoxProperties, kCheckBoxActions};

const PropertyDef kSliderProperties[] = {
    {kSliderValue, "Value", GUIDataType::Float, GUIDataType::NoValue, true},
    {kSliderMin, "MinValue", GUIDataType::Float, GUIDataType::NoValue, true},
    {kSliderMax, "MaxValue", GUIDataType::Float, GUIDataType::NoValue, true},
};
const ActionDef kSliderActions[] = {{kActionNewValue, "NewValue", kActionNameParam}};
const ObjectTable kSliderTable{true, true, kSliderProperties, kSliderActions};

const PropertyDef kOscilProperties[] = {
    {kOscilData, "Data", GUIDataType::FloatArray, GUIDataType::NoValue, true},
    {kOscilEnabled, "Enabled", GUIDataType::Bool, GUIDataType::NoValue, true},
};
const ObjectTable kOscilTable{true, true, kOscilProperties, kPressActions};

bool IsButtonDown(int32_t code) {
    return code == kEventLButtonDown || code == kEventRButtonDown || code == kEventMButtonDown;
}

}  // namespace

// Button

void GUIButton::InitKind() {
    m_pressed = m_hover = false;
    Register(kButtonTable);
}

bool GUIButton::SetProperty(int32_t id, const GUIData* index, const GUIData* value) {
    if (id == kButtonUseless) return true;
    return GUIControl::SetProperty(id, index, value);
}

std::unique_ptr<GUIData> GUIButton::GetProperty(int32_t id, const GUIData* index) {
    if (id == kButtonUseless) return GUIData::Vector2(0, 0);
    return GUIControl::GetProperty(id, index);
}

void GUIButton::OnEvent(GUIScreen& screen, int32_t code, const GUIData* data) {
    if (IsLocked()) return;
    const Point p = PointOf(data);
    switch (code) {
    case kEventMouseMove: {
        const bool hover = Inside(screen, p);
        const bool changed = hover != m_hover;
        m_hover = hover;
        // The guard keeps a move that changes nothing from passing false over a repaint still
        // waiting.
        if (!m_dirty) SetDirty(IsSelected() && changed);
        break;
    }
    case kEventLButtonDown: {
        if (!Inside(screen, p)) break;
        // Without the hold, a handler that drops the last reference would leave the lines after
        // FirePointer writing to freed memory. m_pressed is set after the action, so the handler
        // runs before the press is recorded.
        GUIRef<GUIControl> hold(this);
        FirePointer(kActionButtonDown, p, screen);
        m_pressed = true;
        SetDirty(true);
        break;
    }
    case kEventLButtonUp:
        // Only a press that began on this button can end here. Released over it fires ButtonUp,
        // released elsewhere ButtonUpOut, so a listener can treat sliding off as a change of mind.
        if (!m_pressed) break;
        {
            GUIRef<GUIControl> hold(this);
            FirePointer(Inside(screen, p) ? kActionButtonUp : kActionButtonUpOut, p, screen);
            SetDirty(true);
            m_pressed = false;
        }
        break;
    default: break;
    }
}

// Edit

void GUIEdit::InitKind() {
    m_editing = false;
    Register(kEditTable);
}

bool GUIEdit::SetProperty(int32_t id, const GUIData* index, const GUIData* value) {
    // Neither index nor value is looked at: any set starts editing, a repeated one does nothing,
    // and this property can't end it.
    if (id == kEditEdit) {
        if (!m_editing) {
            SetDirty(true);
            m_editing = true;
        }
        return true;
    }
    return GUIControl::SetProperty(id, index, value);
}

// m_editing is cleared before the action, so a handler that sets Edit again restarts editing and
// the new state stays.
void GUIEdit::EndEdit() {
    m_editing = false;
    Fire(kActionEndEdit);
}

void GUIEdit::OnEvent(GUIScreen& screen, int32_t code, const GUIData* data) {
    if (IsLocked()) return;
    GUIRef<GUIControl> hold(this);
    if (IsButtonDown(code)) {
        if (m_editing) {
            EndEdit();
            SetDirty(true);
        } else if (Inside(screen, PointOf(data))) {
            SetDirty(true);
            m_editing = true;
        }
        return;
    }
    if (code == kEventKeyDown && data) {
        if (data->i == kKeyBack && m_editing && !m_caption.empty()) {
            m_caption.pop_back();
            SetDirty(true);
        } else if (data->i == kKeyEnter && m_editing) {
            EndEdit();
            SetDirty(true);
        }
        return;
    }
    // The range check comes before the cast to one byte, so code 300 is refused instead of
    // wrapping round to 44, a comma.
    if (code == kEventChar && data && m_editing && data->i >= kFirstTextChar && data->i <= kLastTextChar) {
        m_caption.push_back(char(uint8_t(data->i)));
        SetDirty(true);
    }
}

// CheckBox

void GUICheckBox::InitKind() {
    m_checked = false;
    Register(kCheckBoxTable);
}

bool GUICheckBox::SetProperty(int32_t id, const GUIData* index, const GUIData* value) {
    if (id == kCheckBoxChecked) {
        // Only a real change repaints, and EndChecked is not fired: a click fires it, a value set
        // through the property doesn't.
        if (value && value->b != m_checked) {
            m_checked = value->b;
            SetDirty(true);
        }
        return true;
    }
    return GUIControl::SetProperty(id, index, value);
}

std::unique_ptr<GUIData> GUICheckBox::GetProperty(int32_t id, const GUIData* index) {
    if (id == kCheckBoxChecked) return GUIData::Bool(m_checked);
    return GUIControl::GetProperty(id, index);
}

Rect GUICheckBox::GetBoxRect() const {
    // In the control's own coordinates, with a margin of 1: a 100 by 16 control gives a box of 14.
    // The max keeps the side at 0 when the control is less than 2 wide or high.
    const int32_t s = std::max(0, std::min(GetRect().w, GetRect().h) - 2);
    return Rect{1, 1, s, s};
}

void GUICheckBox::OnEvent(GUIScreen& screen, int32_t code, const GUIData* data) {
    if (IsLocked() || !IsButtonDown(code) || !Inside(screen, PointOf(data))) return;
    GUIRef<GUIControl> hold(this);
    m_checked = !m_checked;
    SetDirty(true);
    Fire(kActionEndChecked);
}

// Slider

void GUISlider::InitKind() {
    m_value = 0.0f;
    m_min = 0.0f;
    m_max = 100.0f;
    m_dragPart = kPartNone;
    Register(kSliderTable);
}

// Setting a value here doesn't fire NewValue. A new limit can move the other numbers through
// Clamp, so order matters: with a minimum of 0, MaxValue -50 becomes 0 unless MinValue is lowered
// first.
bool GUISlider::SetProperty(int32_t id, const GUIData* index, const GUIData* value) {
    switch (id) {
    case kSliderValue: if (value) SetValue(value->f, false); return true;
    case kSliderMin: if (value) { m_min = value->f; Clamp(); } return true;
    case kSliderMax: if (value) { m_max = value->f; Clamp(); } return true;
    default: return GUIControl::SetProperty(id, index, value);
    }
}

std::unique_ptr<GUIData> GUISlider::GetProperty(int32_t id, const GUIData* index) {
    switch (id) {
    case kSliderValue: return GUIData::Float(m_value);
    case kSliderMin: return GUIData::Float(m_min);
    case kSliderMax: return GUIData::Float(m_max);
    default: return GUIControl::GetProperty(id, index);
    }
}

// The minimum wins: a maximum below it is raised first, then the value is held between them. With
// 0 to 100, a new minimum of 150 makes all three 150.
void GUISlider::Clamp() {
    if (m_max < m_min) m_max = m_min;
    if (m_value > m_max) m_value = m_max;
    if (m_value < m_min) m_value = m_min;
}

void GUISlider::SetValue(float v, bool fire) {
    const float old = m_value;
    m_value = v;
    Clamp();
    // Compared after clamping, so pushing past an end asks for no repaint here. With fire set
    // NewValue still goes out, carrying the clamped value: a step up from a maximum of 100 reports
    // 100.
    if (m_value != old) SetDirty(true);
    if (fire) {
        GUIEventItem extra;
        extra.SetNumber("Value", m_value);
        Fire(kActionNewValue, &extra);
    }
}

// Parts are in the control's own coordinates. At 200 by 20 with value 25 of 0 to 100, t is 20, the
// track is 160 wide from x 20, travel is 140 and the thumb sits at 20 + 35 = 55.
GUISlider::Parts GUISlider::ComputeParts() const {
    const Rect& r = GetRect();
    Parts p;
    p.t = std::min(r.w / 4, r.h);
    p.decrease = Rect{0, 0, p.t, r.h};
    p.increase = Rect{std::max(0, r.w - p.t), 0, p.t, r.h};
    p.track = Rect{p.t, 0, std::max(0, p.increase.x - p.t), r.h};
    p.travel = std::max(0, p.track.w - p.t);
    const float range = m_max - m_min;
    const float f = range >= 1.0f ? (m_value - m_min) / range : 0.0f;
    p.thumb = Rect{p.t + int32_t(std::trunc(float(p.travel) * f)), 0, p.t, r.h};
    return p;
}

int32_t GUISlider::HitPart(Point pt) const {
    const Parts p = ComputeParts();
    if (p.increase.Contains(pt)) return kPartIncrease;
    if (p.decrease.Contains(pt)) return kPartDecrease;
    // Tested before the track, since the thumb lies on it and a press there would otherwise count
    // as the track.
    if (p.thumb.Contains(pt)) return kPartThumb;
    if (p.track.Contains(pt)) return kPartTrack;
    return kPartNone;
}

void GUISlider::OnEvent(GUIScreen& screen, int32_t code, const GUIData* data) {
    if (IsLocked()) return;
    GUIRef<GUIControl> hold(this);
    const Point p = PointOf(data);
    switch (code) {
    case kEventLButtonDown: {
        if (!Inside(screen, p)) break;
        const Rect v = GetVisibleRect(screen);
        const int32_t part = HitPart(Point{p.x - v.x, p.y - v.y});
        m_dragPart = part;
        m_dragStart = p;
        // A drag is reckoned from the press, not from the last move, so rounding doesn't add up
        // along the way.
        m_dragStartValue = m_value;
        if (part == kPartIncrease) SetValue(m_value + 1.0f, true);
        else if (part == kPartDecrease) SetValue(m_value - 1.0f, true);
        SetDirty(true);
        break;
    }
    case kEventMouseMove: {
        if ((m_dragPart != kPartTrack && m_dragPart != kPartThumb) || p.x == m_dragStart.x) break;
        const Parts parts = ComputeParts();
        const float range = m_max - m_min;
        // Pixels become value by range / travel: with a range of 100 and a travel of 140, a start
        // at 25.7 moved 14 pixels gives 25 + 10 = 35. The travel check also keeps a zero out of
        // the division.
        if (parts.travel > 0 && range > 0.0f)
            SetValue(std::trunc(m_dragStartValue) + float(p.x - m_dragStart.x) * range / float(parts.travel), true);
        break;
    }
    case kEventLButtonUp:
        if (m_dragPart != kPartNone) {
            m_dragPart = kPartNone;
            SetDirty(true);
        }
        break;
    case kEventWheel:
        if (data && Inside(screen, p)) {
            SetValue(m_value + data->f, true);
            SetDirty(true);
        }
        break;
    default: break;
    }
}

// Oscil

void GUIOscil::InitKind() {
    m_count = 0;
    m_data = nullptr;
    m_keepAlive.reset();
    m_enabled = true;
    m_pressed = false;
    Register(kOscilTable);
}

bool GUIOscil::SetProperty(int32_t id, const GUIData* index, const GUIData* value) {
    switch (id) {
    case kOscilData:
        // m_data points into an array the control doesn't copy, and m_keepAlive holds on to its
        // owner, so the three fields change together. Null or another type clears them.
        if (value && value->type == GUIDataType::FloatArray) {
            m_data = value->floats;
            m_count = value->floats ? value->count : 0;
            m_keepAlive = value->keepAlive;
        } else {
            m_data = nullptr;
            m_count = 0;
            m_keepAlive.reset();
        }
        SetDirty(true);
        return true;
    case kOscilEnabled:
        if (value && value->b != m_enabled) {
            m_enabled = value->b;
            SetDirty(true);
        }
        return true;
    default: return GUIControl::SetProperty(id, index, value);
    }
}

std::unique_ptr<GUIData> GUIOscil::GetProperty(int32_t id, const GUIData* index) {
    switch (id) {
    case kOscilData: return nullptr;
    case kOscilEnabled: return GUIData::Bool(m_enabled);
    default: return GUIControl::GetProperty(id, index);
    }
}

void GUIOscil::OnEvent(GUIScreen& screen, int32_t code, const GUIData* data) {
    if (IsLocked()) return;
    const Point p = PointOf(data);
    GUIRef<GUIControl> hold(this);
    // m_pressed is written after the action in both branches, so the hold has to outlast them. A
    // release without a press here is ignored.
    if (code == kEventLButtonDown && Inside(screen, p)) {
        FirePointer(kActionButtonDown, p, screen);
        m_pressed = true;
    } else if (code == kEventLButtonUp && m_pressed) {
        FirePointer(Inside(screen, p) ? kActionButtonUp : kActionButtonUpOut, p, screen);
        SetDirty(true);
        m_pressed = false;
    }
}

}  // namespace tk
