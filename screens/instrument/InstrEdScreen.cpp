/*
 * Draws and serves the main instrument page: the piano, the value rows, the relative-note buttons
 * and two envelope panels. DrawBackground sets m_synthMode and has to run before Update and
 * DrawOverlay, which both return at once in that mode and leave only the picture drawn for a
 * synth. The callbacks fetch the current instrument and sample at the moment of the click, so they
 * act on the selection as it is then, not as it was when the regions were added.
 */
#include "screens/instrument/InstrEdScreen.h"

#include <cstdio>

#include "app/editor/GMain.h"
#include "app/gui/SkinBitmaps.h"
#include "app/video/Font.h"
#include "app/video/Video.h"
#include "engine/model/Instrument.h"
#include "engine/player/SndPlayer.h"
#include "screens/ScreenContext.h"
#include "screens/instrument/InstrumentValues.h"

namespace {

constexpr uint32_t kBmpBlackKey = 77;
constexpr uint32_t kBmpBlackKeyPressed = 79;
constexpr uint32_t kBmpWhiteKeyPressed = 80;
// Zones can depend on velocity; the labels show what a note at this one would play.
constexpr int kLabelVelocity = 127;
constexpr int kWhiteLabelY = 582;
constexpr int kBlackLabelY = 550;
constexpr int kLabelStep = 8;

// The inactive rows: fixed texts, no controls.
constexpr struct {
    int y;
    const char* text;
} kInactiveRows[] = {{337, "          00"}, {355, "           0"}, {373, "          00"}};

// The values follow the field order of EnvPanelSpec, so a field moved or inserted there shifts
// them here without necessarily failing to compile.
EnvPanelSpec VolumeSpec() {
    return {kEnvVolume, &kEnvPanelUpper, size_t(InstrEdRegion::VolumeEnvelope), true, 273, 270, 270, 378, 64};
}
EnvPanelSpec PanningSpec() {
    return {kEnvPanning, &kEnvPanelLower, size_t(InstrEdRegion::PanningEnvelope), true, 405, 405, 405, 513, 63};
}

}  // namespace

int PianoZoneNote(int keyNote, int transpose) {
    // A key moved off the map gives -1: key 5 with transpose -12 would be -7. OnKey then assigns
    // nothing.
    const int n = keyNote + transpose;
    return n >= 0 && n < kKeyZoneNotes ? n : -1;
}

GInstrEdScreen::GInstrEdScreen() : InstrumentScreen(ScreenId::InstrEd), m_volume(VolumeSpec()), m_panning(PanningSpec()) {}

void GInstrEdScreen::DrawBackground() {
    Instrument* ins = CurrentInstrument();
    const ScreenContext c = Context();
    // Decided before the video check, so the mode is right for Update even when nothing can be
    // drawn.
    m_synthMode = ins && ins->GetSynth() != nullptr;
    if (m_synthMode) {
        if (!c.video) return;
        // This path skips DrawLayoutBackground, so the origin and the pressed picture are set by
        // hand.
        originX = 0;
        originY = kEditY;
        pressedBitmap = int32_t(GetSkinBitmap(kBgMultiFx + 1, false));
        c.video->DrawSurface(originX, originY, int(GetSkinBitmap(kBgMultiFx, false)));
        return;
    }
    DrawLayoutBackground();
    if (!c.video) return;
    if (ins && c.player && c.editor) {
        const int slot = int(c.editor->GetCurInstrument()) - 1;
        // White keys first (with the black keys over them redrawn plain), then the black keys.
        for (int pass = 0; pass < 2; ++pass) {
            for (int t = 0; t < kPlayerTracks; ++t) {
                // Only tracks that are sounding this very instrument light a key.
                if (!c.player->GetTrackNoteFlag(t) || c.player->GetTrackInstrument(t) != slot) continue;
                const int note = c.player->GetTrackNote(t);
                if (note < 0 || note >= kKeyZoneNotes) continue;
                const LitKey k = LitKeyOf(note);
                // A pressed white key's picture covers its black neighbours. With C and C sharp
                // held, the first pass lights C and redraws C sharp plain, and the second lights C
                // sharp; in a single pass a later white key could wipe out a lit black one.
                if (pass == 0 && !k.black) {
                    c.video->DrawSurface(k.x, kPianoTop, int(GetSkinBitmap(kBmpWhiteKeyPressed, false)));
                    // Negative entries mean that there is no black key on that side.
                    for (int o : k.overlap)
                        if (o >= 0) c.video->DrawSurface(o, kPianoTop, int(GetSkinBitmap(kBmpBlackKey, false)));
                } else if (pass == 1 && k.black) {
                    c.video->DrawSurface(k.x, kPianoTop, int(GetSkinBitmap(kBmpBlackKeyPressed, false)));
                }
            }
        }
    }
    // Called with a null instrument too, so the panels have to cope with that.
    m_volume.DrawBackground(ins);
    m_panning.DrawBackground(ins);
}

void GInstrEdScreen::DrawOverlay() {
    if (m_synthMode) return;
    Instrument* ins = CurrentInstrument();
    if (!ins) return;
    const Envelope* vol = EnvelopePanel::Edited(ins, kEnvVolume);
    const Envelope* pan = EnvelopePanel::Edited(ins, kEnvPanning);
    // The flag controls only the channels' position lines; the curve and its points are drawn for
    // a disabled envelope as well.
    m_volume.DrawOverlay(ins, vol && vol->IsEnabled());
    m_panning.DrawOverlay(ins, pan && pan->IsEnabled());
}

void GInstrEdScreen::Update() {
    if (m_synthMode) return;
    Instrument* ins = CurrentInstrument();
    // Keys, rows and relative-note buttons exist only with an instrument. The exit, the panels and
    // the labels are handled either way.
    if (ins) UpdateInstrument(*ins);
    AddExitRegion();
    m_volume.Update(*this, ins);
    m_panning.Update(*this, ins);
    DrawZoneLabels(ins);
}

void GInstrEdScreen::UpdateInstrument(Instrument& ins) {
    GWidgets& w = Widgets();
    for (size_t i = 0; i < PianoKeys().size(); ++i) {
        const PianoKey& k = PianoKeys()[i];
        WidgetParams& p = m_keyParams[i];
        // Stores the key's note before transposition. OnKey adds the transpose when clicked, so a
        // later change of it still counts.
        p.data1 = k.note;
        p.flags = kEventRelease;
        // The records are filled on every update, but the keys take clicks only in widget mode 0.
        if (w.Mode() == 0) w.AddRegion(k.left, k.top, k.right, k.bottom, OnKey, nullptr, &p);
    }
    // May be null; the rows are still drawn then, and the callbacks decide which of them can be
    // changed.
    Sample* sample = CurrentSample();
    char text[64];
    for (int r = 0; r < kInstrEdRows; ++r) {
        const InstrEdRow row = InstrEdRow(r);
        const int value = RowValue(row, ins, sample);
        FormatRow(row, value, text, sizeof text);
        DrawStdText(kInstrEdValueX, kInstrEdRowTextY[r], text);
        // Three records per row, for down, slider and up: row 2 uses 6, 7 and 8.
        WidgetParams* p = &m_rowParams[3 * r];
        for (int part = 0; part < 3; ++part) {
            p[part].data0 = uint32_t(r);
            // Gives -1 to the down button and 1 to the up button. The slider gets 1 as well, but
            // OnRowSlider reads only the row and the fraction.
            p[part].data1 = uint32_t(part == 0 ? -1 : 1);
        }
        p[0].flags = p[2].flags = kStepperEvents;
        AddRegionAt(InstrEdRowRegion(row, 0), OnRowStep, &p[0]);
        AddRegionAt(InstrEdRowRegion(row, 2), OnRowStep, &p[2]);
        int rect[4];
        RegionRect(InstrEdRowRegion(row, 1), rect);
        p[1].flags = kEventLeftPress | kEventLeftHeld | kEventHeldOutsideCalls;
        w.AddSlider(rect[0], rect[1], rect[2], rect[3], RowSliderSteps(row), -5, RowSliderPosition(row, value),
                    OnRowSlider, 0, &p[1], pressedBitmap, originX, originY, false);
    }
    for (const auto& row : kInactiveRows) DrawStdText(kInstrEdValueX, row.y, row.text);
    FormatRelativeNote(sample ? sample->GetRelativeNote() : 0, text, sizeof text);
    DrawStdText(572, 444, text);
    // OnRelative casts the index k to RelativeStep, so this order is tied to that enum.
    const InstrEdRegion steps[4] = {InstrEdRegion::OctaveUp, InstrEdRegion::OctaveDown, InstrEdRegion::HalftoneUp,
                                    InstrEdRegion::HalftoneDown};
    for (int k = 0; k < 4; ++k) {
        m_relativeParams[k].data0 = uint32_t(k);
        m_relativeParams[k].flags = kEventRelease;
        AddRegionAt(size_t(steps[k]), OnRelative, &m_relativeParams[k]);
    }
}

void GInstrEdScreen::DrawZoneLabels(const Instrument* ins) {
    GFont& mini = GetFont(FontId::Mini);
    if (mini.IsDisabled()) return;
    const SkinColours& colours = GetSkinColours();
    const ScreenContext c = Context();
    const uint32_t white = c.video ? c.video->PackColour(255, 255, 255) : colours.fontColour1;
    char text[8];
    for (const PianoKey& k : PianoKeys()) {
        const int y0 = k.black ? kBlackLabelY : kWhiteLabelY;
        // Black on the white keys, drawn without a shadow.
        const uint32_t colour = k.black ? white : 0;
        if (!ins) {
            mini.DrawTextColour(k.labelX, y0, colour, "00");
            continue;
        }
        // The same shift as in OnKey, so a label shows the zone that a click on its key would set.
        const int m = int(k.note) + ins->m_nTranspose;
        int layers = ins->GetZoneLayerCount(m, kLabelVelocity);
        // At least one label is drawn per key, even where the zone has no layer.
        if (layers < 1) layers = 1;
        if (layers > kKeyZoneMaxLayers) layers = kKeyZoneMaxLayers;
        for (int l = 0; l < layers; ++l) {
            // The mask limits the number to two hex digits, which keeps the text well within its
            // buffer.
            std::snprintf(text, sizeof text, "%02X", unsigned(ins->GetZoneSample(m, l, kLabelVelocity)) & 0xFFu);
            // Further layers stack upwards: the third label of a white key stands at 582 - 16 =
            // 566.
            mini.DrawTextColour(k.labelX, y0 - kLabelStep * l, colour, text);
        }
    }
}

int GInstrEdScreen::OnRowStep(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    if (!ins || p->data0 >= uint32_t(kInstrEdRows)) return 1;
    const InstrEdRow row = InstrEdRow(p->data0);
    Sample* sample = CurrentSample();
    // The fade-out can be changed without a sample; every other row needs one. StepRow may
    // therefore get a null sample, but only for that row.
    if (!sample && row != InstrEdRow::FadeOut) return 1;
    StepRow(row, *ins, sample, int32_t(p->data1));
    return 1;
}

int GInstrEdScreen::OnRowSlider(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    if (!ins || p->data0 >= uint32_t(kInstrEdRows)) return 1;
    const InstrEdRow row = InstrEdRow(p->data0);
    Sample* sample = CurrentSample();
    // The same exception as in OnRowStep, so the slider and the buttons of a row work under equal
    // conditions.
    if (!sample && row != InstrEdRow::FadeOut) return 1;
    SetRowFromSlider(row, *ins, sample, p->fracX);
    return 1;
}

int GInstrEdScreen::OnRelative(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    Sample* sample = CurrentSample();
    // The relative note belongs to the sample, and it is left alone while the instrument has a
    // synth.
    if (!ins || !sample || ins->m_bHasSynth != 0) return 1;
    sample->SetRelativeNote(int8_t(StepRelativeNote(sample->GetRelativeNote(), RelativeStep(p->data0 % 4))));
    return 1;
}

int GInstrEdScreen::OnKey(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    GMain* main = Context().editor;
    if (!ins || !main) return 1;
    const int note = PianoZoneNote(int(p->data1 & 0xFF), ins->m_nTranspose);
    // Notes outside the map arrive as -1 and are dropped here, before they could be used as a
    // zone.
    if (note >= 0) ins->SetZone(note, int(main->GetCurSample()), 0, kKeyZoneMaxValue);
    return 1;
}
