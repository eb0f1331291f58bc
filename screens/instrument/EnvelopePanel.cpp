/*
 * Draws and edits one kind of envelope of the current instrument. Each panel registers itself by
 * kind, and its regions carry that kind in data1, so the static callbacks can find the panel and
 * the edited envelope again from their parameters alone. DrawBackground paints marks and points,
 * Update adds the controls and index values, and DrawOverlay adds the draggable points, the
 * connecting line and the play positions. Edits go straight into the instrument's envelope; preset
 * loads and point insertion or deletion hold the audio meanwhile.
 */
#include "screens/instrument/EnvelopePanel.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/config/EnvPresets.h"
#include "app/config/SettingsFiles.h"
#include "app/editor/GMain.h"
#include "app/gui/SkinBitmaps.h"
#include "app/gui/Widgets.h"
#include "app/video/Video.h"
#include "engine/mixer/MixChannel.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/player/SndPlayer.h"
#include "screens/ScreenContext.h"
#include "screens/instrument/InstrumentScreen.h"

namespace {

// Skin pictures of the marks and points.
constexpr uint32_t kBmpLoopStart = 50;
constexpr uint32_t kBmpLoopEnd = 51;
constexpr uint32_t kBmpSustain = 52;
constexpr uint32_t kBmpPoint = 53;
constexpr uint32_t kBmpSelectedPoint = 54;

// One panel per kind, not owned here: the constructor enters it and the destructor takes it out.
EnvelopePanel* g_panels[kEnvKinds] = {};

// The editor's selected point of a kind, held inside the envelope.
uint32_t& Selection(GMain& main, int kind) { return main.instrumentEditorSelections[kind]; }

// The stored selection can be left over from an envelope with more points, so it is limited on
// each read: a selection of 9 with 4 points gives 3. An empty envelope counts as having one point,
// which gives 0.
int SelectedPoint(const Envelope& e, int kind) {
    GMain* main = Context().editor;
    const int sel = main ? int(Selection(*main, kind)) : 0;
    const int count = e.GetPointCount() < 1 ? 1 : e.GetPointCount();
    return sel < count ? sel : count - 1;
}

// Panning uses the first entry of its array. An unknown kind gives null, and DrawOverlay then
// draws no line.
const EnvelopeState* ChannelState(const MixChannel& c, int kind) {
    switch (kind) {
    case kEnvVolume: return &c.m_volumeEnv;
    case kEnvPanning: return &c.m_panEnv[0];
    case kEnvCutoff: return &c.m_cutoffEnv;
    case kEnvResonance: return &c.m_resonanceEnv;
    default: return nullptr;
    }
}

}  // namespace

// Rows grow downward while values grow upward, so the highest value lands on base.
EnvPixel EnvelopePointPixel(const EnvelopePoint& p, int base) {
    return {int(p.x) + kEnvPointX, base + int(kEnvPixelsPerValue * float(kEnvelopeMaxY - int(p.y)))};
}

// Moves point i to the mouse within its limits and returns the pixel it was held to. An index
// outside the envelope changes nothing and returns the mouse position unchanged.
EnvPixel DragEnvelopePoint(Envelope& e, int i, int mx, int my, int base, int valueTop) {
    const int count = e.GetPointCount();
    if (i < 0 || i >= count || i >= kEnvelopeMaxPoints) return {mx, my};
    int x = std::clamp(mx - kEnvPointX, 0, kEnvelopeMaxX);
    const int v = std::clamp(int(float(my - base) * kEnvValuesPerPixel), 0, valueTop);
    // The first point stays at x 0. The others stop at their neighbours, which keeps the points in
    // x order: between points at 40 and 80, a drag to 100 ends at 80. Equal positions are allowed.
    if (i == 0) {
        x = 0;
    } else {
        x = std::max(x, int(e.points[i - 1].x));
        if (i + 1 < count) x = std::min(x, int(e.points[i + 1].x));
    }
    e.points[i].x = uint16_t(x);
    // v counts down from the top row, so a mouse at or above base stores valueTop itself.
    e.points[i].y = uint16_t(valueTop - v);
    return {x + kEnvPointX, v + base};
}

void StepEnvelopeIndex(Envelope& e, EnvIndex which, int delta) {
    Relaxed<uint8_t>& index = which == EnvIndex::Sustain ? e.sustainPoint : which == EnvIndex::LoopStart ? e.loopStart : e.loopEnd;
    // The step down stops at 0, where the unsigned index would wrap. The step up has no limit
    // here, so Validate runs after each change.
    if (delta > 0) index = uint8_t(index + 1);
    else if (index > 0) index = uint8_t(index - 1);
    e.Validate();
}

// Presets lie in runs of kPerRun, one run per kind. A missing preset or an unknown kind leaves the
// edited envelope as it is.
void LoadPreset(const EnvPresets& presets, int kind, int j, Envelope& edited) {
    const Envelope* p = presets.GetPreset(kind * EnvPresets::kPerRun + j);
    if (p && kind >= 0 && kind < kEnvKinds) edited = *p;
}

// Copies the envelope into the preset and writes the presets to their file at once. False means
// that the save failed; with no preset to store into, the result is true.
bool StorePreset(EnvPresets& presets, int kind, int j, const Envelope& edited) {
    Envelope* p = presets.GetPreset(kind * EnvPresets::kPerRun + j);
    if (!p || kind < 0 || kind >= kEnvKinds) return true;
    *p = edited;
    return SaveEnvPresets(presets) == 0;
}

// One array holds the parameters of the fixed controls first and those of the points after them,
// so point i uses entry kEnvPanelRegions + i.
EnvelopePanel::EnvelopePanel(const EnvPanelSpec& spec)
    : m_spec(spec), m_params(new WidgetParams[kEnvPanelRegions + kEnvelopeMaxPoints]) {
    if (spec.kind >= 0 && spec.kind < kEnvKinds) g_panels[spec.kind] = this;
    for (size_t i = 0; i < kEnvPanelRegions + kEnvelopeMaxPoints; ++i) m_params[i].data1 = uint32_t(spec.kind);
}

// The entry is cleared only if it still names this panel, because a newer panel of the same kind
// may have replaced it.
EnvelopePanel::~EnvelopePanel() {
    if (m_spec.kind >= 0 && m_spec.kind < kEnvKinds && g_panels[m_spec.kind] == this) g_panels[m_spec.kind] = nullptr;
    delete[] m_params;
}

EnvelopePanel* EnvelopePanel::ForKind(int kind) { return kind >= 0 && kind < kEnvKinds ? g_panels[kind] : nullptr; }

// The modulo keeps the stored choice inside the envelopes of a kind, whatever value the instrument
// holds.
Envelope* EnvelopePanel::Edited(Instrument* ins, int kind) {
    if (!ins || kind < 0 || kind >= kEnvKinds) return nullptr;
    return ins->GetEnvelope(kind, int(ins->m_aEditedEnv[kind] % kEnvelopesPerKind));
}

void EnvelopePanel::DrawBackground(Instrument* ins) const {
    GVideo* video = Context().video;
    const Envelope* e = Edited(ins, m_spec.kind);
    if (!video || !e) return;
    // At least one point is drawn, and never more than the array holds.
    const int count = std::clamp(int(e->GetPointCount()), 1, kEnvelopeMaxPoints);
    auto markAt = [&](int point, uint32_t bmp) {
        // A loop or sustain index past the last point is shown at the last point.
        const int p = std::clamp(point, 0, count - 1);
        video->DrawSurface(int(e->points[p].x) + 1, m_spec.markY, int(GetSkinBitmap(bmp, false)));
    };
    if (e->IsLoopOn()) {
        markAt(e->GetLoopStart(), kBmpLoopStart);
        markAt(e->GetLoopEnd(), kBmpLoopEnd);
    }
    if (e->IsSustainOn()) markAt(e->GetSustainPoint(), kBmpSustain);
    const int selected = SelectedPoint(*e, m_spec.kind);
    for (int i = 0; i < count; ++i) {
        const EnvPixel px = EnvelopePointPixel(e->points[i], m_spec.pointBase);
        if (i == selected) video->DrawSurface(px.x - 4, px.y - 4, int(GetSkinBitmap(kBmpSelectedPoint, false)));
        else video->DrawSurface(px.x - 3, px.y - 3, int(GetSkinBitmap(kBmpPoint, false)));
    }
}

void EnvelopePanel::Update(InstrumentScreen& screen, Instrument* ins) {
    Envelope* e = Edited(ins, m_spec.kind);
    const size_t first = m_spec.firstRegion;
    // Fills the control's own parameter entry and adds its region; index becomes data0, whose
    // meaning depends on the callback.
    auto region = [&](EnvPanelRegion r, WidgetCallback cb, uint32_t index, uint32_t flags, bool lit) {
        WidgetParams& p = m_params[size_t(r)];
        p.data0 = index;
        p.data1 = uint32_t(m_spec.kind);
        p.flags = flags;
        screen.AddRegionAt(EnvRegionIndex(first, r), cb, &p, lit);
    };
    for (int i = 0; i < kEnvPanelSlots; ++i) {
        const Envelope* slot = ins ? ins->GetEnvelope(m_spec.kind, i) : nullptr;
        region(EnvPanelRegion(int(EnvPanelRegion::On0) + i), OnToggle, uint32_t(i), kEventRelease,
               slot && slot->IsEnabled());
        region(EnvPanelRegion(int(EnvPanelRegion::Edit0) + i), OnEdit, uint32_t(i), kEventRelease,
               ins && ins->m_aEditedEnv[m_spec.kind] % kEnvelopesPerKind == uint32_t(i));
        region(EnvPanelRegion(int(EnvPanelRegion::Preset0) + i), OnPreset, uint32_t(i),
               kEventRelease, false);
    }
    // These switches show a state of the envelope, so they are added only when there is one. The
    // steppers and the add and delete buttons are added regardless, and their callbacks return
    // early without an envelope.
    if (e) {
        region(EnvPanelRegion::Sustain, OnSwitch, 0, kEventRelease, e->IsSustainOn());
        region(EnvPanelRegion::Loop, OnSwitch, 1, kEventRelease, e->IsLoopOn());
        if (m_spec.timing) {
            region(EnvPanelRegion::TimingOff, OnTiming, 0, kEventRelease, !e->IsRealTime());
            region(EnvPanelRegion::TimingOn, OnTiming, 1, kEventRelease, e->IsRealTime());
        }
    }
    // OnStep decodes this order: pairs of up and down for sustain, loop start and loop end.
    const EnvPanelRegion steps[6] = {EnvPanelRegion::SustainUp,   EnvPanelRegion::SustainDown,
                                     EnvPanelRegion::LoopStartUp, EnvPanelRegion::LoopStartDown,
                                     EnvPanelRegion::LoopEndUp,   EnvPanelRegion::LoopEndDown};
    for (int k = 0; k < 6; ++k) region(steps[k], OnStep, uint32_t(k), kStepperEvents, false);
    region(EnvPanelRegion::Add, OnAddDel, 0, kEventRelease, false);
    region(EnvPanelRegion::Del, OnAddDel, 1, kEventRelease, false);

    char text[32];
    // Without an envelope the three fields show 00.
    const int values[3] = {e ? e->GetSustainPoint() : 0, e ? e->GetLoopStart() : 0, e ? e->GetLoopEnd() : 0};
    const int rows[3] = {m_spec.rows->sustainValue, m_spec.rows->loopStart, m_spec.rows->loopEnd};
    for (int k = 0; k < 3; ++k) {
        std::snprintf(text, sizeof text, "%02i", values[k]);
        DrawStdText(kEnvValueX, rows[k], text);
    }
}

// Adds a grab region around each point and draws the line through them. With lines set, it also
// marks where the channels playing the current instrument are in their envelope.
void EnvelopePanel::DrawOverlay(Instrument* ins, bool lines) {
    const ScreenContext c = Context();
    Envelope* e = Edited(ins, m_spec.kind);
    if (!c.video || !e) return;
    const int count = std::clamp(int(e->GetPointCount()), 1, kEnvelopeMaxPoints);
    const uint32_t colour = GetSkinColours().linesColour;
    int32_t points[kEnvelopeMaxPoints][2];
    GWidgets& w = Widgets();
    for (int i = 0; i < count; ++i) {
        const EnvPixel px = EnvelopePointPixel(e->points[i], m_spec.pointBase);
        points[i][0] = px.x;
        points[i][1] = px.y;
        WidgetParams& p = m_params[kEnvPanelRegions + size_t(i)];
        p.data0 = uint32_t(i);
        p.data1 = uint32_t(m_spec.kind);
        p.flags = kEventLeftPress | kEventLeftHeld;
        p.repeatDelay = 0;
        // OnPoint selects the point, while OnPointDrag moves it; both read the point's index from
        // data0.
        w.AddRegion(px.x - 3, px.y - 3, px.x + 3, px.y + 3, OnPoint, OnPointDrag, &p);
    }
    c.video->DrawPolyline(points, count, colour);
    // The editor numbers instruments from 1, with 0 for none, while the channels hold the slot
    // counted from 0: instrument 5 is compared as slot 4.
    if (!lines || !c.player || !c.editor || c.editor->GetCurInstrument() == 0) return;
    const SndEngine& engine = c.player->GetEngine();
    const uint8_t slot = uint8_t(c.editor->GetCurInstrument() - 1);
    for (int t = 0; t < kMaxTrackChannels; ++t) {
        const MixChannel* ch = engine.GetTrackChannel(t);
        if (!ch || engine.GetChannelInstrument(t) != slot) continue;
        const EnvelopeState* s = ChannelState(*ch, m_spec.kind);
        if (!s || !s->active) continue;
        const int x = int(s->position) + 3;
        c.video->DrawLine(x, m_spec.lineTop, x, m_spec.lineBottom, colour);
    }
}

namespace {

// A note start copies the envelope: a change of the whole point list (a point
// added or removed, a preset) is made with no render running.
class WholeEdit {
public:
    explicit WholeEdit(SndPlayer* player) {
        if (player) m_hold.emplace(*player);
    }

private:
    // Optional because there may be no player to hold. The hold lasts as long as the object, so it
    // must be a named local that outlives the edit.
    std::optional<SndPlayer::AudioHold> m_hold;
};

struct Target {
    EnvelopePanel* panel;
    Instrument* ins;
    Envelope* env;
};

// The envelope is null without a panel of that kind or without an instrument, so the callbacks
// need to test only env before they edit.
Target TargetOf(const WidgetParams* p) {
    EnvelopePanel* panel = EnvelopePanel::ForKind(int(p->data1));
    Instrument* ins = CurrentInstrument();
    return {panel, ins, panel ? EnvelopePanel::Edited(ins, int(p->data1)) : nullptr};
}

}  // namespace

int EnvelopePanel::OnToggle(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    // Here data0 is the slot of the button, so an envelope can be switched without being the
    // edited one.
    Envelope* e = ins ? ins->GetEnvelope(int(p->data1), int(p->data0)) : nullptr;
    if (e) e->SetEnabled(!e->IsEnabled());
    return 1;
}

int EnvelopePanel::OnEdit(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    if (ins && p->data1 < uint32_t(kEnvKinds)) ins->m_aEditedEnv[p->data1] = p->data0 % kEnvelopesPerKind;
    return 1;
}

int EnvelopePanel::OnSwitch(WidgetParams* p) {
    Target t = TargetOf(p);
    if (!t.env) return 1;
    if (p->data0 == 0) t.env->SetSustainOn(!t.env->IsSustainOn());
    else t.env->SetLoopOn(!t.env->IsLoopOn());
    return 1;
}

int EnvelopePanel::OnStep(WidgetParams* p) {
    Target t = TargetOf(p);
    if (!t.env) return 1;
    const EnvIndex which[3] = {EnvIndex::Sustain, EnvIndex::LoopStart, EnvIndex::LoopEnd};
    // Half of data0 picks the index and its lowest bit the direction: 3 gives 3 / 2 = 1, the loop
    // start, and an odd number steps down.
    StepEnvelopeIndex(*t.env, which[(p->data0 / 2) % 3], p->data0 % 2 == 0 ? 1 : -1);
    return 1;
}

int EnvelopePanel::OnPreset(WidgetParams* p) {
    Target t = TargetOf(p);
    GMain* main = Context().editor;
    if (!t.env || !main) return 1;
    // A right click stores the envelope as the preset, another click loads it. Storing only reads
    // the instrument's envelope, so it takes no hold.
    if (p->rightEvent) {
        StorePreset(main->env, int(p->data1), int(p->data0), *t.env);
    } else {
        WholeEdit hold(Context().player);
        LoadPreset(main->env, int(p->data1), int(p->data0), *t.env);
    }
    return 1;
}

int EnvelopePanel::OnAddDel(WidgetParams* p) {
    Target t = TargetOf(p);
    GMain* main = Context().editor;
    if (!t.env || !main) return 1;
    // Uses the limited selection, so a stale one acts on the last point.
    const int sel = SelectedPoint(*t.env, int(p->data1));
    WholeEdit hold(Context().player);
    if (p->data0 == 0) t.env->InsertPoint(sel);
    else t.env->DeletePoint(sel);
    return 1;
}

int EnvelopePanel::OnTiming(WidgetParams* p) {
    Target t = TargetOf(p);
    if (t.env) t.env->SetRealTime(p->data0 != 0);
    return 1;
}

int EnvelopePanel::OnPoint(WidgetParams* p) {
    GMain* main = Context().editor;
    // Stored as given; SelectedPoint limits it to the envelope when it is read.
    if (main && p->data1 < uint32_t(kEnvKinds)) Selection(*main, int(p->data1)) = p->data0;
    return 1;
}

int EnvelopePanel::OnPointDrag(WidgetParams* p, int x, int y, int rect[4]) {
    Target t = TargetOf(p);
    if (!t.env || !t.panel) return 1;
    const EnvPanelSpec& s = t.panel->Spec();
    const EnvPixel px = DragEnvelopePoint(*t.env, int(p->data0), x, y, s.pointBase, s.valueTop);
    // Both corners get the limited pixel, so the caller receives where the point really went and
    // not where the mouse is.
    rect[0] = rect[2] = px.x;
    rect[1] = rect[3] = px.y;
    return 1;
}
