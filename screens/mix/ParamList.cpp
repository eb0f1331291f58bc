/*
 * Shows a plug-in's parameters as rows of name, value and unit with step buttons and a slider, for
 * the current effect or the current synth. Update finds the plug-in, and AddPlugin adds its stereo
 * lamps, then either the rows or, for a plug-in with its own editor, the edit button. Widget
 * records carry the slot kind and the parameter index; the callbacks pass them to GMain, which
 * holds the scroll position and applies the changes. PluginRows lets one template serve both
 * plug-in types.
 */
#include "screens/mix/ParamList.h"

#include <algorithm>
#include <cstdio>

#include "app/editor/EditorPlayer.h"
#include "app/editor/GMain.h"
#include "app/gui/Screen.h"
#include "app/gui/SkinBitmaps.h"
#include "app/video/Font.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "screens/ScreenContext.h"

namespace {
// Smaller than kBarRowsShown, so the down button can scroll two rows further than the effect
// screen's bar.
constexpr int kParamRowsScrolled = 12;  // the down button leaves this many rows shown
constexpr int kBarRowsShown = 14;
constexpr int kNameX = 21, kDisplayX = 141, kLabelX = 261;
constexpr unsigned kColumnChars = 14;
// Slider positions for the value range 0..1.
constexpr int kSliderRange = 512;
constexpr uint32_t kSteppingEvents = kEventLeftPress | kEventLeftHeld;
constexpr uint32_t kDragEvents = kEventLeftPress | kEventLeftHeld;

// Travels in data2 of a row's record, one action for each of its three widgets.
enum class RowAction : uint32_t { Decrement, Increment, Drag };

// The current effect number is used as the slot index as it is, unlike the synth number below.
MultiFx* SlotEffect(GMain& main) {
    return main.Player() ? main.Player()->GetEngine().GetEffect(main.GetCurEffect()) : nullptr;
}

// The current synth is counted from 1 and the song's slots from 0, so synth 3 reads slot 2.
Synth* SlotSynth(GMain& main) {
    Song* song = main.Player() ? main.Player()->GetSong() : nullptr;
    return song ? song->GetSynth(int(main.GetCurSynth()) - 1) : nullptr;
}

int Scroll(GMain& main, PluginSlot slot) {
    return slot == PluginSlot::Effect ? main.effectParamScroll : main.GetSynthParamScroll();
}

void SetScroll(GMain& main, PluginSlot slot, int scroll) {
    if (slot == PluginSlot::Effect) main.SetEffectParamScroll(scroll);
    else main.SetSynthParamScroll(scroll);
}

// data1 is the parameter's own index with the scroll already added, not the row on screen. A drag
// passes the horizontal fraction as the new value, so the slider's width spans the whole parameter
// range.
int RowCallback(WidgetParams* p) {
    GMain* main = Context().editor;
    if (!main) return 0;
    const bool effect = PluginSlot(p->data0) == PluginSlot::Effect;
    const int i = int(p->data1);
    switch (RowAction(p->data2)) {
    case RowAction::Decrement: effect ? main->DecEffectParam(i) : main->DecSynthParam(i); break;
    case RowAction::Increment: effect ? main->IncEffectParam(i) : main->IncSynthParam(i); break;
    case RowAction::Drag: effect ? main->SetEffectParam(i, p->fracX) : main->SetSynthParam(i, p->fracX); break;
    }
    return 0;
}

int ScrollUpCallback(WidgetParams* p) {
    if (GMain* main = Context().editor)
        PluginSlot(p->data0) == PluginSlot::Effect ? main->ScrollEffectParamsUp() : main->ScrollSynthParamsUp();
    return 0;
}

int ScrollDownCallback(WidgetParams* p) {
    if (GMain* main = Context().editor)
        PluginSlot(p->data0) == PluginSlot::Effect ? main->ScrollEffectParamsDown() : main->ScrollSynthParamsDown();
    return 0;
}

int BarCallback(WidgetParams* p) {
    // data1 holds the parameter count from the last Update, which turns the vertical fraction into
    // a first row.
    if (GMain* main = Context().editor) SetScroll(*main, PluginSlot(p->data0), ParamScrollFromBar(PluginSlot(p->data0), int(p->data1), p->fracY));
    return 0;
}

// Checks for the plug-in again at the click, then only raises a request with the target kind, 0
// for the effect and 1 for the synth; the window is not opened here.
int EditCallback(WidgetParams* p) {
    GMain* main = Context().editor;
    if (!main) return 0;
    const PluginSlot slot = PluginSlot(p->data0);
    const bool present = slot == PluginSlot::Effect ? SlotEffect(*main) != nullptr : SlotSynth(*main) != nullptr;
    if (!present) return 0;
    main->openVstEditorRequest = 1;
    main->vstEditorTarget = slot == PluginSlot::Effect ? 0 : 1;
    return 0;
}

// Removes the plug-in by making null the pending one for its slot rather than destroying it here.
// The synth number is lowered by one to a slot index, as in SlotSynth.
int DeleteCallback(WidgetParams* p) {
    GMain* main = Context().editor;
    if (!main) return 0;
    if (PluginSlot(p->data0) == PluginSlot::Effect) main->SetPendingEffect(main->GetCurEffect(), nullptr);
    else main->SetPendingSynth(int(main->GetCurSynth()) - 1, nullptr);
    return 0;
}

// For lamps, which are registered like buttons but have nothing to do when clicked.
int NoAction(WidgetParams*) { return 0; }

const LayoutRegion& Region(MultiFxRegion name) { return RegionAt(kMultiFxLayout, name); }
const LayoutRegion& RowRegion(int row, ParamRowPart part) { return kMultiFxLayout.regions[ParamRowRegion(row, part)]; }

// A column text of a row, cut to its column.
void DrawColumn(GFont& font, int x, int y, const char* text, uint32_t colour) {
    // A null text becomes an empty one, and longer texts are cut to 63 characters before the font
    // clips them to the column.
    char cut[64];
    std::snprintf(cut, sizeof cut, "%s", text ? text : "");
    font.DrawTextClipped(x, y, kColumnChars, cut, colour);
}

// The plug-in operations both kinds share, read through one interface.
template <typename Plugin>
struct PluginRows {
    Plugin* plugin;
    // A negative count from a plug-in is treated as no parameters.
    int Count() const { return std::max(0, int(plugin->GetNumParams())); }
    bool HasEditor() const { return plugin->HasEditor(); }
    bool StereoIn() const { return plugin->IsStereoIn(); }
    bool StereoOut() const { return plugin->IsStereoOut(); }
    void DrawRow(GFont& font, int i, int y, uint32_t colour) const {
        DrawColumn(font, kNameX, y, plugin->GetParamName(i), colour);
        DrawColumn(font, kDisplayX, y, plugin->GetParamDisplay(i), colour);
        DrawColumn(font, kLabelX, y, plugin->GetParamLabel(i), colour);
    }
    // Clamped so the slider position computed from it stays within 0..kSliderRange.
    float Value(int i) const { return std::clamp(plugin->GetParameter(i), 0.0f, 1.0f); }
};
}  // namespace

// With 20 parameters the limit is 8, which leaves the last 12 in view; 12 or fewer cannot scroll.
int ParamScrollLimit(int count) { return std::max(0, count - kParamRowsScrolled); }

// Number of bar positions, at least 1: 14 or fewer parameters give 1, and 20 give 20 - 13 = 7,
// numbered 0 to 6.
int ParamBarPositions(int count) { return std::max(count, kBarRowsShown) - (kBarRowsShown - 1); }

// Maps the bar's fraction to a first row, rounding down. For 20 parameters at 0.5 the effect list
// gives 6 * 0.5 = 3 and the synth list 8 * 0.5 = 4, because the synth list scrolls until 12 rows
// are left. Short lists give 0.
int ParamScrollFromBar(PluginSlot slot, int count, float fraction) {
    const int shown = slot == PluginSlot::Effect ? kBarRowsShown : kParamRowsScrolled;
    return int(float(std::max(count, shown) - shown) * std::clamp(fraction, 0.0f, 1.0f));
}

namespace {
// Fills the visible rows from the scroll position on. The records are taken by reference from the
// owner because the widgets keep pointing at them after this returns.
template <typename Plugin>
void UpdateRows(GLayoutScreen& screen, const PluginRows<Plugin>& rows, PluginSlot slot, int scroll,
                WidgetParams (&params)[kParamRows][kParamRowParts]) {
    GFont& font = GetFont(FontId::Std);
    const uint32_t colour = GetSkinColours().fontColour2;
    const int count = rows.Count();
    GWidgets& w = Widgets();
    for (int r = 0; r < kParamRows; ++r) {
        const int i = scroll + r;
        // Rows outside the parameter list stay blank and get no widgets, so the callbacks are not
        // handed an index beyond the count.
        if (i < 0 || i >= count) continue;
        const int y = screen.originY + kParamRowY + kParamRowStep * r;
        rows.DrawRow(font, i, y, colour);
        WidgetParams* p = params[r];
        for (size_t part = 0; part < kParamRowParts; ++part) {
            p[part].data0 = uint32_t(slot);
            p[part].data1 = uint32_t(i);
        }
        p[size_t(ParamRowPart::Decrement)].data2 = uint32_t(RowAction::Decrement);
        p[size_t(ParamRowPart::Increment)].data2 = uint32_t(RowAction::Increment);
        p[size_t(ParamRowPart::Slider)].data2 = uint32_t(RowAction::Drag);
        p[size_t(ParamRowPart::Decrement)].flags = p[size_t(ParamRowPart::Increment)].flags = kSteppingEvents;
        screen.AddLayoutRegion(RowRegion(r, ParamRowPart::Decrement), RowCallback, &p[size_t(ParamRowPart::Decrement)]);
        WidgetParams& slider = p[size_t(ParamRowPart::Slider)];
        slider.flags = kDragEvents;
        slider.repeatDelay = 0;
        const LayoutRegion& s = RowRegion(r, ParamRowPart::Slider);
        const int left = screen.originX + s.x, top = screen.originY + s.y;
        // The value is scaled to a whole position: 0.5 becomes 256.
        w.AddSlider(left, top, left + s.w, top + s.h, kSliderRange, 0, int(rows.Value(i) * float(kSliderRange)),
                    RowCallback, 0, &slider, screen.pressedBitmap, screen.originX, screen.originY, false);
        screen.AddLayoutRegion(RowRegion(r, ParamRowPart::Increment), RowCallback, &p[size_t(ParamRowPart::Increment)]);
    }
}
}  // namespace

// Adds what depends on the plug-in and reports its parameter count and whether rows were shown,
// which Update needs for the scroll controls. The lamps can share one record because NoAction
// ignores it.
template <typename Plugin>
ParamList::PluginShown ParamList::AddPlugin(GLayoutScreen& screen, const Plugin& rows, int scroll) {
    m_lampParams.flags = kEventRelease;
    if (rows.StereoIn()) screen.AddLayoutRegion(Region(MultiFxRegion::StereoIn), NoAction, &m_lampParams, true);
    if (rows.StereoOut()) screen.AddLayoutRegion(Region(MultiFxRegion::StereoOut), NoAction, &m_lampParams, true);
    const PluginShown shown{rows.Count(), !rows.HasEditor()};
    // Rows and the edit button exclude each other: a plug-in with an editor of its own gets the
    // button and the lamp instead of rows.
    if (shown.rows) {
        UpdateRows(screen, rows, m_slot, scroll, m_rowParams);
        return shown;
    }
    screen.AddLayoutRegion(Region(MultiFxRegion::EditorLamp), NoAction, &m_lampParams, true);
    m_editParams.data0 = uint32_t(m_slot);
    m_editParams.flags = kEventRelease;
    screen.AddLayoutRegion(Region(MultiFxRegion::Edit), EditCallback, &m_editParams);
    return shown;
}

// At most one of effect and synth is found, depending on m_slot. With neither, shown keeps its
// default values and the effect screen still gets its scroll controls.
void ParamList::Update(GLayoutScreen& screen, GMain* main) {
    if (screen.originX == -1 || screen.originY == -1 || screen.pressedBitmap == -1) return;
    const int scroll = main ? Scroll(*main, m_slot) : 0;
    MultiFx* effect = main && m_slot == PluginSlot::Effect ? SlotEffect(*main) : nullptr;
    Synth* synth = main && m_slot == PluginSlot::Synth ? SlotSynth(*main) : nullptr;
    PluginShown shown;
    if (effect) shown = AddPlugin(screen, PluginRows<MultiFx>{effect}, scroll);
    else if (synth) shown = AddPlugin(screen, PluginRows<Synth>{synth}, scroll);
    // The effect screen keeps its scroll controls for every slot; the synth screen only with its rows.
    if (m_slot == PluginSlot::Synth && !shown.rows) return;
    m_upParams.data0 = m_downParams.data0 = m_barParams.data0 = uint32_t(m_slot);
    m_upParams.flags = m_downParams.flags = kSteppingEvents;
    screen.AddLayoutRegion(Region(MultiFxRegion::ScrollUp), ScrollUpCallback, &m_upParams);
    screen.AddLayoutRegion(Region(MultiFxRegion::ScrollDown), ScrollDownCallback, &m_downParams);
    // Kept for BarCallback, so a drag is converted with the same count the bar was drawn for.
    m_barParams.data1 = uint32_t(shown.count);
    m_barParams.flags = kDragEvents;
    m_barParams.repeatDelay = 0;
    const LayoutRegion& bar = Region(MultiFxRegion::ScrollBar);
    // The scroll is clamped to the bar's last position: with 20 parameters a scroll of 8 lies past
    // position 6, and the thumb then rests at the end.
    const int left = screen.originX + bar.x, top = screen.originY + bar.y;
    Widgets().AddScrollBar(left, top, left + bar.w, top + bar.h, ParamBarPositions(shown.count), 0,
                           std::clamp(scroll, 0, ParamBarPositions(shown.count) - 1), BarCallback, 0,
                           &m_barParams, screen.pressedBitmap, screen.originX, screen.originY, 0xFFFFFFFFu);
}

// Registered apart from Update and without looking for a plug-in, so the calling screen decides
// whether the button appears.
void ParamList::AddDelete(GLayoutScreen& screen) {
    m_deleteParams.data0 = uint32_t(m_slot);
    m_deleteParams.flags = kEventRelease;
    screen.AddLayoutRegion(Region(MultiFxRegion::Delete), DeleteCallback, &m_deleteParams);
}
