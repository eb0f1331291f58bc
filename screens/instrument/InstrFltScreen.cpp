/*
 * Shows the current instrument's filter values and turns clicks and drags on them into changes of
 * its m_filter. Update writes the texts and registers the regions, storing in member WidgetParams
 * what a callback needs to know: a row, a direction or a shape. The static callbacks look the
 * instrument up again, so they act on whichever one is current when the event comes, and do
 * nothing when there is none. The two envelope panels draw and edit the cutoff and resonance
 * envelopes through the same screen.
 */
#include "screens/instrument/InstrFltScreen.h"

#include <cstdio>

#include "engine/mixer/MixChannel.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/player/SndPlayer.h"
#include "screens/ScreenContext.h"
#include "screens/instrument/FilterValues.h"

namespace {

constexpr const char* kNone = "None";
constexpr int kRowTextX = 572;
constexpr int kRateTextX = 588;

EnvPanelSpec CutoffSpec() {
    return {kEnvCutoff, &kEnvPanelUpper, size_t(InstrFltRegion::CutoffEnvelope), false, 273, 270, 270, 378, 64};
}
EnvPanelSpec ResonanceSpec() {
    return {kEnvResonance, &kEnvPanelLower, size_t(InstrFltRegion::ResonanceEnvelope), false, 405, 405, 405, 513, 64};
}

}  // namespace

// The name comes from the filter object itself, so it needs a player whose channel 0 exists. The
// kind is checked against kFilterKindCount before it indexes m_filtersL, and a missing link
// anywhere on the way, a null name included, ends in "None".
const char* FilterKindName(uint32_t kind, int index) {
    SndPlayer* player = Context().player;
    const MixChannel* ch = player ? player->GetEngine().GetTrackChannel(0) : nullptr;
    if (!ch || kind >= kFilterKindCount || !ch->m_filtersL[kind]) return kNone;
    const char* name = ch->m_filtersL[kind]->GetName(index);
    return name ? name : kNone;
}

GInstrFltScreen::GInstrFltScreen()
    : InstrumentScreen(ScreenId::InstrFlt), m_cutoff(CutoffSpec()), m_resonance(ResonanceSpec()) {}

void GInstrFltScreen::DrawBackground() {
    DrawLayoutBackground();
    Instrument* ins = CurrentInstrument();
    m_cutoff.DrawBackground(ins);
    m_resonance.DrawBackground(ins);
}

void GInstrFltScreen::DrawOverlay() {
    Instrument* ins = CurrentInstrument();
    if (!ins) return;
    const bool on = ins->m_filter.on != 0;
    const Envelope* cutoff = EnvelopePanel::Edited(ins, kEnvCutoff);
    const Envelope* resonance = EnvelopePanel::Edited(ins, kEnvResonance);
    // A panel's flag takes both switches: with the filter on but the cutoff envelope disabled, the
    // cutoff panel gets false while the resonance panel may still get true.
    m_cutoff.DrawOverlay(ins, on && cutoff && cutoff->IsEnabled());
    m_resonance.DrawOverlay(ins, on && resonance && resonance->IsEnabled());
}

void GInstrFltScreen::Update() {
    Instrument* ins = CurrentInstrument();
    // Kind 0 is only a filler without an instrument, as the names below then come from kNone.
    const uint32_t kind = ins ? HeldFilterKind(ins->m_filter) : 0;
    DrawStdText(4, 252, ins ? FilterKindName(kind, 1) : kNone);
    DrawStdText(4, 384, ins ? FilterKindName(kind, 2) : kNone);
    m_cutoff.Update(*this, ins);
    m_resonance.Update(*this, ins);

    char text[32];
    GWidgets& w = Widgets();
    for (int r = 0; r < kInstrFltRows; ++r) {
        const FilterValue row = FilterValue(r);
        // A row owns three consecutive parameters, for its minus button, slider and plus button:
        // row 2 uses entries 6, 7 and 8.
        WidgetParams* p = &m_rowParams[3 * r];
        for (int part = 0; part < 3; ++part) {
            p[part].data0 = uint32_t(r);
            // The step is kept unsigned, so -1 is stored as FFFFFFFF hex and OnRowStep casts it
            // back to int32_t to get -1 again.
            p[part].data1 = uint32_t(part == 0 ? -1 : 1);
        }
        p[0].flags = p[2].flags = kStepperEvents;
        AddRegionAt(InstrFltRowRegion(InstrFltRow(r), 0), OnRowStep, &p[0]);
        AddRegionAt(InstrFltRowRegion(InstrFltRow(r), 2), OnRowStep, &p[2]);
        // Without an instrument the step buttons stay registered, but there is no value for a text
        // or a slider position.
        if (!ins) continue;
        const float v = FilterValueOf(ins->m_filter, row);
        // The rate prints in decimal and the other rows in hex, both cut to whole numbers: a rate
        // of 12.9 shows 012. The hex value goes through int because converting a negative float
        // straight to unsigned is undefined.
        if (row == FilterValue::Rate) std::snprintf(text, sizeof text, "       %03i", int(v));
        else std::snprintf(text, sizeof text, "        %04X", unsigned(int(v)));
        DrawStdText(row == FilterValue::Rate ? kRateTextX : kRowTextX, kInstrFltRowY[r], text);
        int rect[4];
        RegionRect(InstrFltRowRegion(InstrFltRow(r), 1), rect);
        p[1].flags = kEventLeftPress | kEventLeftHeld | kEventHeldOutsideCalls;
        w.AddSlider(rect[0], rect[1], rect[2], rect[3], FilterSliderSteps(row), -5,
                    FilterSliderPosition(ins->m_filter, row), OnRowSlider, 0, &p[1], pressedBitmap, originX, originY,
                    false);
    }
    for (int k = 0; k < kInstrFltShapes; ++k) {
        m_shapeParams[k].data0 = uint32_t(k);
        m_shapeParams[k].flags = kEventRelease;
        AddRegionAt(size_t(InstrFltRegion::FirstShape) + size_t(k), OnShape, &m_shapeParams[k],
                    ins && ins->m_filter.lfoKind == uint32_t(k));
    }
    m_onParams.flags = kEventRelease;
    AddRegionAt(size_t(InstrFltRegion::FilterOn), OnFilterOn, &m_onParams, ins && ins->m_filter.on != 0);
    DrawStdText(67, 516, ins ? FilterKindName(kind, 0) : kNone);
    // Up steps to the next kind and down to the previous one, with -1 stored unsigned as in the
    // rows.
    m_kindParams[0].data0 = 1;
    m_kindParams[1].data0 = uint32_t(-1);
    m_kindParams[0].flags = m_kindParams[1].flags = kEventRelease | kEventRightHeld;
    AddRegionAt(size_t(InstrFltRegion::KindUp), OnKind, &m_kindParams[0]);
    AddRegionAt(size_t(InstrFltRegion::KindDown), OnKind, &m_kindParams[1]);
    AddExitRegion();
}

int GInstrFltScreen::OnRowStep(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    // The row number is checked before it is cast, so a stray data0 changes nothing.
    if (ins && p->data0 < uint32_t(kInstrFltRows)) StepFilterValue(ins->m_filter, FilterValue(p->data0), int32_t(p->data1));
    return 1;
}

int GInstrFltScreen::OnRowSlider(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    if (ins && p->data0 < uint32_t(kInstrFltRows)) SetFilterValueFromSlider(ins->m_filter, FilterValue(p->data0), p->fracX);
    return 1;
}

int GInstrFltScreen::OnShape(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    // data0 is passed on unchecked; Update fills it with 0 to kInstrFltShapes - 1.
    if (ins) SetFilterShape(ins->m_filter, p->data0);
    return 1;
}

int GInstrFltScreen::OnFilterOn(WidgetParams*) {
    Instrument* ins = CurrentInstrument();
    if (ins) ins->m_filter.on = ins->m_filter.on ? 0 : 1;
    return 1;
}

int GInstrFltScreen::OnKind(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    if (ins) StepFilterKind(ins->m_filter, int32_t(p->data0));
    return 1;
}
