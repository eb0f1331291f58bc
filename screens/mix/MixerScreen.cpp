/*
 * Lays out the mixer's controls and turns their events into edits of the song, the engine's
 * effects and the player. Update registers a widget per control, each with a WidgetParams record
 * naming its strip kind, strip, part and row. StripCallback reads that record back, has TargetOf
 * look up the object the strip stands for at that moment, and writes through the same accessors
 * the drawing code reads from. No model pointer is kept between layout and event, so block and
 * mode changes need no clean-up here. DrawBackground samples the meters and then copies the bars
 * out of the pressed picture.
 */
#include "screens/mix/MixerScreen.h"

#include <cstdio>

#include "app/editor/EditorPlayer.h"
#include "app/editor/GMain.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/SkinBitmaps.h"
#include "app/video/Font.h"
#include "app/video/Video.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "screens/ScreenContext.h"
#include "screens/mix/MixerControls.h"
#include "screens/panels/BusLevels.h"

namespace {
// Skin bitmap numbers of the fader thumbs; channel and effect strips share kThumbStrip.
constexpr uint32_t kThumbMaster = 191, kThumbSubGroup = 192, kThumbStrip = 193;
constexpr int kThumbHeight = 20;
// Knob styles handed to AddKnob. Equaliser frequency and gain share one style, and the send levels
// of the three strip kinds share another.
constexpr int kKnobPan = 0, kKnobEq = 1, kKnobLevel = 2;
constexpr uint32_t kDragEvents = kEventLeftHeld | kEventRightHeld | kEventHeldOutsideCalls;
// Send, equaliser, target and mode switches act on the press, as do the group output and the
// sub-group's own switch; channel mute, sub-group routes and the effect switch act on the release.
constexpr uint32_t kPressEvents = kEventLeftPress | kEventRightPress;
constexpr uint32_t kReleaseEvents = kEventRelease;
// Longest piece of a name a strip prints, applied as the precision of "%.*s".
constexpr int kNameChars = 6;
constexpr int kBusLabelRows = 2, kBusLabelsPerRow = 8, kBusLabelStep = 18;
constexpr int kBusLabelX = 607, kBusLabelY[kBusLabelRows] = {287, 336};

using K = MixerStripKind;
using P = MixerStripPart;

// What one strip edits; every pointer null for an empty strip. A channel
// strip also knows the instrument at its place, whose equaliser it shows in
// synth mode too.
struct StripTarget {
    // At most one of instrument, synth, effect and group is set. The accessors below test them in
    // that order and treat none set as an empty strip.
    Instrument* instrument = nullptr;
    Synth* synth = nullptr;
    MultiFx* effect = nullptr;
    SubGroup* group = nullptr;
    // Looked up by effect slot whether or not an effect sits there, so routes can be set while
    // effect is null.
    EffectRoute* routes = nullptr;
    Instrument* eqInstrument = nullptr;
    // Zero-based slot, or -1 when nothing could be looked up; labels print it plus one.
    int slot = -1;
};

// The slot channel strip 0 stands for: of the instrument block, or of the synth block.
int FirstStripSlot(const GMain& editor, bool synths) {
    // Blocks are kChannelStrips slots long: with eight strips, block 2 starts at slot 16.
    return int(synths ? editor.GetSynthBlock() : editor.GetInstrBlock()) * kChannelStrips;
}

// Resolves a strip from the current context on each call, for layout and for events alike. Without
// an editor, player or song it returns the empty target, for which the accessors below give null
// and the callbacks change nothing.
StripTarget TargetOf(MixerStripKind kind, int strip) {
    StripTarget t;
    const ScreenContext c = Context();
    Song* song = c.player ? c.player->GetSong() : nullptr;
    if (!c.editor || !song || !c.player) return t;
    switch (kind) {
    case K::Channel: {
        // Worked out in both modes, because the equaliser rows show the instrument block even
        // while the strip itself stands for a synth from the synth block.
        const int instrumentSlot = FirstStripSlot(*c.editor, false) + strip;
        t.eqInstrument = song->GetInstrument(instrumentSlot);
        if (c.editor->mixerShowsSynths) {
            t.slot = FirstStripSlot(*c.editor, true) + strip;
            t.synth = song->GetSynth(t.slot);
        } else {
            t.slot = instrumentSlot;
            t.instrument = t.eqInstrument;
        }
        break;
    }
    case K::Effect:
        t.slot = strip;
        t.effect = c.player->GetEngine().GetEffect(strip);
        t.routes = song->GetEffectRoute(strip);
        break;
    case K::SubGroup:
        t.slot = strip;
        t.group = song->GetSubGroup(strip);
        break;
    }
    return t;
}

// Returns the address of the live value rather than a copy, so AddStrip can read it and
// StripCallback can write it through one lookup. Null means an empty strip.
Relaxed<float>* VolumeOf(const StripTarget& t) {
    if (t.instrument) return &t.instrument->m_filter.volume;
    if (t.synth) return &t.synth->m_fVolume;
    if (t.effect) return &t.effect->m_fVolume;
    if (t.group) return &t.group->volume;
    return nullptr;
}

// Same contract as VolumeOf; AddStrip draws a null pan as centred.
Relaxed<float>* PanOf(const StripTarget& t) {
    if (t.instrument) return &t.instrument->m_fPan;
    if (t.synth) return &t.synth->m_fPan;
    if (t.effect) return &t.effect->m_fPan;
    if (t.group) return &t.group->pan;
    return nullptr;
}

// The range check protects the m_aSends index, since the row comes from a widget record. Effects
// and sub-groups keep their sends in other structures and get null here.
InstrumentSend* SendOf(const StripTarget& t, int r) {
    if (r < 0 || r >= kStripSends) return nullptr;
    if (t.instrument) return &t.instrument->m_aSends[r];
    if (t.synth) return &t.synth->m_aSends[r];
    return nullptr;
}

// Routes from a channel strip into sub-group g; null for an empty strip, an effect or a sub-group.
Relaxed<uint8_t>* SubGroupRouteOf(const StripTarget& t, int g) {
    if (g < 0 || g >= kStripSubGroups) return nullptr;
    if (t.instrument) return &t.instrument->m_aSubGroupFeed[g];
    if (t.synth) return &t.synth->m_aSubGroupRoutes[g];
    return nullptr;
}

// The equaliser band of row j (the highest band on top); null without an instrument.
EqBand* EqBandOf(Instrument* instrument, int row) {
    // Row 0 gives band kEqBands - 1 and each row further down gives the next lower band.
    if (!instrument || row < 0 || row >= kStripEqRows) return nullptr;
    return &instrument->m_aEq[kEqBands - 1 - row];
}

// Must mirror the index used in EqBandOf: the frequency conversions take the band number, and a
// mismatch would apply one band's range to another's value.
int EqBandNumber(int row) { return kEqBands - 1 - row; }

// The strip's bus switch as it shows: the channel's group output, the
// effect's playing flag, the sub-group's on flag, each with its held bus.
BusSwitch BusSwitchOf(const StripTarget& t) {
    if (t.instrument) return {t.instrument->IsGroupOutputOn(), HeldBus(t.instrument->GetOutputGroup())};
    if (t.synth) return {t.synth->m_bDirectOutput != 0, HeldBus(t.synth->m_nOutputBus)};
    // The effect stores a mute flag, so its sense is inverted: m_bMute of 0 shows as on.
    // SetBusSwitch inverts it back.
    if (t.effect) return {t.effect->m_bMute == 0, HeldBus(t.effect->m_nOutputBus)};
    if (t.group) return {t.group->on != 0, HeldBus(t.group->flag2)};
    return {};
}

// Writes back what BusSwitchOf reads, field for field, so the two must change together. The bus is
// stored as a zero-based byte, and an empty target leaves everything untouched.
void SetBusSwitch(const StripTarget& t, BusSwitch s) {
    if (t.instrument) {
        t.instrument->SetGroupOutputOn(s.on);
        t.instrument->SetOutputGroup(uint8_t(s.bus));
    } else if (t.synth) {
        t.synth->m_bDirectOutput = s.on ? 1 : 0;
        t.synth->m_nOutputBus = uint8_t(s.bus);
    } else if (t.effect) {
        t.effect->m_bMute = s.on ? 0 : 1;
        t.effect->m_nOutputBus = uint8_t(s.bus);
    } else if (t.group) {
        t.group->on = s.on ? 1 : 0;
        t.group->flag2 = uint8_t(s.bus);
    }
}

// Whether the channel's mute switch shows lit: occupied and playing.
bool ChannelPlaying(const StripTarget& t) {
    if (t.instrument) return !t.instrument->IsMuted();
    if (t.synth) return !t.synth->m_bMute;
    return false;
}

// Turns a nonzero flag into 0 and 0 into 1. Null is accepted, so callers can pass a lookup such as
// SubGroupRouteOf straight in.
void Toggle(Relaxed<uint8_t>* flag) {
    if (flag) *flag = *flag ? 0 : 1;
}

bool CtrlHeld() {
    const GScreenManager* manager = Context().manager;
    return manager && manager->ctrlDown;
}

// Hands an instrument's stored volume and pan to the engine under its slot, so it has to run after
// the new value is written. Synths, effects, sub-groups and empty strips return at once.
void AfterChannelChange(const StripTarget& t) {
    if (!t.instrument) return;
    if (SndPlayer* player = Context().player)
        ApplyStripGains(player->GetEngine(), t.slot, t.instrument->m_filter.volume, t.instrument->m_fPan);
}

// Handles the parts a channel strip has besides volume and pan, which StripCallback deals with
// first. An empty strip falls through harmlessly, because each case tests the pointer it needs.
void ChannelAction(const StripTarget& t, P part, int row, const WidgetParams& p) {
    switch (part) {
    case P::Switch:
        if (t.instrument) {
            // The instrument's own flag flips first; the next line then passes the new state to
            // the player, so the two agree.
            t.instrument->SetMuted(!t.instrument->IsMuted());
            if (SndPlayer* player = Context().player) player->SetInstrumentMuted(t.slot, t.instrument->IsMuted());
        } else if (t.synth) {
            Toggle(&t.synth->m_bMute);
        }
        break;
    case P::SendLevel:
        // Knob edits start from the widget's value and the drag distance, not from the stored
        // level.
        if (InstrumentSend* send = SendOf(t, row)) send->level = KnobDrag(p.value, p.dragY, kSendLevelMax);
        break;
    case P::SendOn:
        if (InstrumentSend* send = SendOf(t, row)) Toggle(&send->on);
        break;
    case P::EqFrequency:
        // Uses t.instrument, not eqInstrument: in synth mode the equaliser is displayed but its
        // knobs and switches change nothing. KnobDrag works on a 0..1 fraction, which EqFrequency
        // turns into a frequency for that band.
        if (EqBand* band = EqBandOf(t.instrument, row))
            band->frequency = EqFrequency(EqBandNumber(row), KnobDrag(p.value, p.dragY, 1.0f));
        break;
    case P::EqOn:
        if (EqBand* band = EqBandOf(t.instrument, row)) Toggle(&band->on);
        break;
    case P::EqGain:
        if (EqBand* band = EqBandOf(t.instrument, row)) band->gain = EqGain(KnobDrag(p.value, p.dragY, 1.0f));
        break;
    case P::SubGroupRoute: Toggle(SubGroupRouteOf(t, row)); break;
    case P::GroupOutput:
        // Reads the switch, lets PressBusSwitch work out the new on state and bus from Ctrl and
        // the right button, and stores the result whole.
        if (t.instrument || t.synth) SetBusSwitch(t, PressBusSwitch(BusSwitchOf(t), CtrlHeld(), p.rightEvent != 0));
        break;
    default: break;
    }
}

// Does nothing for a slot without an effect, even when the slot has routes.
void EffectAction(const StripTarget& t, P part, int row, const WidgetParams& p) {
    if (!t.effect) return;
    // Folds the range check and the missing-route case into one null pointer, so the cases below
    // need a single test.
    EffectRoute* routes = row >= 0 && row < kRouteSends ? t.routes : nullptr;
    switch (part) {
    case P::Switch: SetBusSwitch(t, PressBusSwitch(BusSwitchOf(t), CtrlHeld(), p.rightEvent != 0)); break;
    case P::SendLevel:
        if (routes) routes->level[row] = KnobDrag(p.value, p.dragY, kSendLevelMax);
        break;
    case P::SendOn:
        if (routes) Toggle(&routes->on[row]);
        break;
    case P::SendTarget:
        // The stored target goes through HeldRouteTarget before it is stepped, as it does in
        // AddEffectRows, so a step starts from the target on display.
        if (routes)
            routes->target[row] = StepRouteTarget(t.slot, HeldRouteTarget(t.slot, routes->target[row]),
                                                  p.rightEvent != 0, p.leftEvent != 0);
        break;
    default: break;
    }
}

void SubGroupAction(const StripTarget& t, P part, int row, const WidgetParams& p) {
    SubGroup* g = t.group;
    if (!g) return;
    // One check guards the level, on and target arrays, which are indexed by the same row.
    const bool send = row >= 0 && row < kSubGroupSends;
    switch (part) {
    case P::Switch: SetBusSwitch(t, PressBusSwitch(BusSwitchOf(t), CtrlHeld(), p.rightEvent != 0)); break;
    case P::SendLevel:
        if (send) g->sendLevel[row] = KnobDrag(p.value, p.dragY, kSendLevelMax);
        break;
    case P::SendOn:
        if (send) Toggle(&g->sendOn[row]);
        break;
    case P::SendTarget:
        if (send) g->sendTarget[row] = uint8_t(StepSendTarget(g->sendTarget[row], p.rightEvent != 0));
        break;
    default: break;
    }
}

// data0 the strip kind, data1 the strip, data2 the part, data3 the row.
int StripCallback(WidgetParams* p) {
    // The target is looked up when the event arrives, so the edit lands on what the strip stands
    // for now, not on what it stood for at layout time.
    const MixerStripKind kind = MixerStripKind(p->data0);
    const StripTarget t = TargetOf(kind, int(p->data1));
    const P part = P(p->data2);
    const int row = int(p->data3);
    switch (part) {
    case P::Volume:
        // Volume and pan exist on all three kinds, so they are finished here and never reach the
        // per-kind switch. An empty strip gives null and nothing is written.
        if (Relaxed<float>* v = VolumeOf(t)) *v = FaderDrag(p->value, p->dragY, kStripVolumeMax, kStripFaderRate);
        AfterChannelChange(t);
        return 0;
    case P::Pan:
        // The last argument is true for a right press as well as a held right button, which is why
        // AddStrip adds the right press to the pan knob's events.
        if (Relaxed<float>* pan = PanOf(t)) *pan = PanKnob(p->value, p->dragY, p->rightEvent || p->rightHeld);
        AfterChannelChange(t);
        return 0;
    default: break;
    }
    switch (kind) {
    case K::Channel: ChannelAction(t, part, row, *p); break;
    case K::Effect: EffectAction(t, part, row, *p); break;
    case K::SubGroup: SubGroupAction(t, part, row, *p); break;
    }
    return 0;
}

// Needs no strip data: the master volume belongs to the player, and without a player the drag is
// dropped.
int MasterCallback(WidgetParams* p) {
    if (SndPlayer* player = Context().player)
        player->SetMasterVolume(FaderDrag(p->value, p->dragY, kMasterVolumeMax, kMasterFaderRate));
    return 0;
}

int ModeCallback(WidgetParams* p) {
    // data0 is 0 for instruments and 1 for synths, as set in Update, and is stored directly as the
    // mode flag.
    if (GMain* m = Context().editor) m->mixerShowsSynths = uint8_t(p->data0);
    return 0;
}

// Null for a sub-group or an empty strip; callers choose their own fallback text.
const char* StripName(const StripTarget& t) {
    if (t.instrument) return t.instrument->GetName();
    if (t.synth) return t.synth->GetName();
    if (t.effect) return t.effect->GetName();
    return nullptr;
}

// Packs a grey from one level; without a video it yields 0.
uint32_t Packed(uint8_t level) {
    GVideo* video = Context().video;
    return video ? video->PackColour(level, level, level) : 0;
}

// A bus number on its switch: black on the lit switch, white on the dark one.
void DrawBus(int x, int y, const BusSwitch& s, bool lit) {
    char text[16];
    // Buses are counted from 0 but printed from 1, so bus 9 reads "10".
    std::snprintf(text, sizeof text, "%02i", s.bus + 1);
    GetFont(FontId::Mini).DrawTextColour(x, y, Packed(lit ? 0 : 255), text);
}

void DrawMini(int x, int y, bool bright, const char* text) {
    const SkinColours& colours = GetSkinColours();
    GetFont(FontId::Mini).DrawTextColour(x, y, bright ? colours.fontColour2 : colours.fontColour3, text);
}

// Indexes the layout with the same MixerStripRegion number that Params uses for its record, which
// ties a region to its widget data.
const LayoutRegion& RegionOf(MixerStripKind kind, int strip, P part, int row = 0) {
    return kMixerLayout.regions[MixerStripRegion(kind, strip, part, row)];
}
}  // namespace

// Fills the four values StripCallback decodes. The record is a member of the screen because the
// widget is given its address and the callback receives it later. Flags and repeatDelay are left
// to the caller.
WidgetParams& GMixerPanelScreen::Params(MixerStripKind kind, int strip, MixerStripPart part, int row) {
    WidgetParams& p = m_params[MixerStripRegion(kind, strip, part, row)];
    p.data0 = uint32_t(kind);
    p.data1 = uint32_t(strip);
    p.data2 = uint32_t(part);
    p.data3 = uint32_t(row);
    return p;
}

// Registers a switch-like part; lit selects how it shows, and the events decide when StripCallback
// runs.
void GMixerPanelScreen::AddPart(MixerStripKind kind, int strip, MixerStripPart part, int row, uint32_t events,
                                bool lit) {
    WidgetParams& p = Params(kind, strip, part, row);
    p.flags = events;
    AddLayoutRegion(RegionOf(kind, strip, part, row), StripCallback, &p, lit);
}

// Registers a knob that reacts while dragged. The value must be on the scale of maximum: levels
// use kSendLevelMax, equaliser fractions use 1.
void GMixerPanelScreen::AddPartKnob(MixerStripKind kind, int strip, MixerStripPart part, int row, float maximum,
                                    float value, int style) {
    WidgetParams& p = Params(kind, strip, part, row);
    p.flags = kDragEvents;
    p.repeatDelay = 1;
    const LayoutRegion& r = RegionOf(kind, strip, part, row);
    Widgets().AddKnob(originX + r.x, originY + r.y, maximum, value, StripCallback, &p, 0, style);
}

// Adds the fader and pan knob shared by all kinds, then the rows special to this kind. An empty
// strip still gets its controls, drawn in their resting state.
void GMixerPanelScreen::AddStrip(MixerStripKind kind, int strip) {
    const StripTarget t = TargetOf(kind, strip);
    GWidgets& w = Widgets();
    const LayoutRegion& fader = RegionOf(kind, strip, P::Volume);
    WidgetParams& fp = Params(kind, strip, P::Volume, 0);
    fp.flags = kDragEvents;
    fp.repeatDelay = 1;
    // Null for an empty strip; FaderPosition then receives a volume of 0 and false as its last
    // argument.
    const Relaxed<float>* volume = VolumeOf(t);
    const int left = originX + fader.x, top = originY + fader.y;
    const uint32_t thumb = kind == K::SubGroup ? kThumbSubGroup : kThumbStrip;
    w.AddScrollBar(left, top, left + fader.w, top + fader.h, kFaderSteps, kThumbHeight,
                   FaderPosition(volume ? volume->Load() : 0.0f, kStripVolumeMax, volume != nullptr), StripCallback, 0, &fp,
                   pressedBitmap, originX, originY, GetSkinBitmap(thumb, false));
    const LayoutRegion& knob = RegionOf(kind, strip, P::Pan);
    WidgetParams& kp = Params(kind, strip, P::Pan, 0);
    kp.flags = kDragEvents | kEventRightPress;  // a right press centres at once
    kp.repeatDelay = 1;
    const Relaxed<float>* pan = PanOf(t);
    w.AddKnob(originX + knob.x, originY + knob.y, 1.0f, pan ? pan->Load() : kPanCentre, StripCallback, &kp, 0, kKnobPan);
    switch (kind) {
    // Each row builder looks the target up again by kind and strip, so only the index is passed
    // on.
    case K::Channel: AddChannelRows(strip); break;
    case K::Effect: AddEffectRows(strip); break;
    case K::SubGroup: AddSubGroupRows(strip); break;
    }
}

// Draws and registers the sends, equaliser, switches, sub-group routes, selection marker and
// labels of channel strip k. The one text buffer is reused throughout, so each label is printed
// before the next overwrites it.
void GMixerPanelScreen::AddChannelRows(int k) {
    const StripTarget t = TargetOf(K::Channel, k);
    const int x = originX + kStripStep * k, y = originY;
    char text[16];
    const char* name = StripName(t);
    // Send numbers are drawn bright only when the strip has a non-empty name.
    const bool named = name && *name;
    for (int r = 0; r < kStripSends; ++r) {
        const InstrumentSend* send = SendOf(t, r);
        AddPartKnob(K::Channel, k, P::SendLevel, r, kSendLevelMax, send ? send->level.Load() : 0.0f, kKnobLevel);
        AddPart(K::Channel, k, P::SendOn, r, kPressEvents, send && send->on);
        const LayoutRegion& pad = RegionOf(K::Channel, k, P::SendPad, r);
        std::snprintf(text, sizeof text, "%02X", unsigned(r + 1));
        DrawMini(x + 4, y + pad.y - 2, named, text);
    }
    for (int j = 0; j < kStripEqRows; ++j) {
        // Reads eqInstrument, so the bands of the instrument at this place appear in synth mode
        // too.
        const EqBand* band = EqBandOf(t.eqInstrument, j);
        AddPartKnob(K::Channel, k, P::EqFrequency, j, 1.0f,
                    band ? EqFrequencyFraction(EqBandNumber(j), band->frequency) : 0.0f, kKnobEq);
        AddPart(K::Channel, k, P::EqOn, j, kPressEvents, band && band->on);
        // A missing band passes gain 0 through EqGainFraction, so the knob rests where zero gain
        // lies, whereas the frequency knob falls back to fraction 0.
        AddPartKnob(K::Channel, k, P::EqGain, j, 1.0f, EqGainFraction(band ? band->gain.Load() : 0.0f), kKnobEq);
    }
    AddPart(K::Channel, k, P::Switch, 0, kReleaseEvents, ChannelPlaying(t));
    const BusSwitch bus = BusSwitchOf(t);
    // For an empty strip BusSwitchOf returns a default BusSwitch, so the target is tested as well
    // before the switch is lit.
    const bool groupLit = (t.instrument || t.synth) && bus.on;
    AddPart(K::Channel, k, P::GroupOutput, 0, kPressEvents, groupLit);
    const LayoutRegion& groupOut = RegionOf(K::Channel, k, P::GroupOutput);
    DrawBus(originX + groupOut.x + 2, y + groupOut.y - 2, bus, groupLit);
    for (int g = 0; g < kStripSubGroups; ++g) {
        const Relaxed<uint8_t>* route = SubGroupRouteOf(t, g);
        AddPart(K::Channel, k, P::SubGroupRoute, g, kReleaseEvents, route && *route);
    }
    const ScreenContext c = Context();
    // The editor counts the current instrument or synth from 1, hence slot + 1 in the comparison
    // below: slot 9 is marked when current is 10. Without an editor current is 0.
    const uint32_t current = c.editor ? (c.editor->mixerShowsSynths ? c.editor->GetCurSynth() : c.editor->GetCurInstrument()) : 0;
    const LayoutRegion& marker = RegionOf(K::Channel, k, P::Marker);
    // The slot test matters without an editor: slot -1 plus one would equal the current value of 0
    // and mark each strip. The marker is copied before the name is printed, because both stand at
    // marker.y and the text has to end up on top.
    if (Widgets().Mode() == 1 && c.video && t.slot >= 0 && uint32_t(t.slot + 1) == current)
        c.video->DrawSurfaceArea(originX + marker.x, y + marker.y, originX, originY, marker.w, marker.h, pressedBitmap,
                                 false);
    // Without a name the buffer must be emptied, or the number left from the send rows would be
    // printed in its place.
    if (name) std::snprintf(text, sizeof text, "%.*s", kNameChars, name);
    else text[0] = 0;
    const SkinColours& colours = GetSkinColours();
    GetFont(FontId::Small).DrawTextColour(x + 3, y + marker.y, colours.fontColour2, text);
    if (t.slot >= 0) {
        // Hexadecimal and counted from 1: slot 15 prints as "10".
        std::snprintf(text, sizeof text, "%02X", unsigned(t.slot + 1));
        GetFont(FontId::Small).DrawTextColour(x + 6, y - 1, colours.fontColour2, text);
    }
}

// Draws and registers the forward routes, bus switch and name of effect slot i.
void GMixerPanelScreen::AddEffectRows(int i) {
    const StripTarget t = TargetOf(K::Effect, i);
    const int x = originX + kEffectStripX + kStripStep * i, y = originY;
    char text[16];
    for (int r = 0; r < kStripRoutes; ++r) {
        const bool has = t.routes != nullptr;
        // The level needs both an effect and its routes, so an empty slot shows 0; the on switch
        // and target below depend on the routes alone.
        AddPartKnob(K::Effect, i, P::SendLevel, r, kSendLevelMax, t.effect && has ? t.routes->level[r].Load() : 0.0f,
                    kKnobLevel);
        const bool on = has && t.routes->on[r];
        AddPart(K::Effect, i, P::SendOn, r, kPressEvents, on);
        AddPart(K::Effect, i, P::SendTarget, r, kPressEvents, false);
        // kRouteNone prints as "--"; other targets are counted from 0 and print plus one in
        // hexadecimal, so target 4 reads "05".
        const int target = has ? HeldRouteTarget(i, t.routes->target[r]) : kRouteNone;
        if (target == kRouteNone) std::snprintf(text, sizeof text, "--");
        else std::snprintf(text, sizeof text, "%02X", unsigned(target + 1));
        const LayoutRegion& field = RegionOf(K::Effect, i, P::SendTarget, r);
        DrawMini(x - 13, y + field.y - 2, on, text);
    }
    const BusSwitch bus = BusSwitchOf(t);
    const bool lit = t.effect && bus.on;
    AddPart(K::Effect, i, P::Switch, 0, kReleaseEvents, lit);
    const LayoutRegion& mute = RegionOf(K::Effect, i, P::Switch);
    DrawBus(originX + mute.x + 2, y + mute.y - 2, bus, lit);
    // A slot without a name pointer is labelled by its number: slot 0 reads "FX 01".
    if (const char* name = StripName(t)) std::snprintf(text, sizeof text, "%.*s", kNameChars, name);
    else std::snprintf(text, sizeof text, "FX %02X", unsigned(i + 1));
    GetFont(FontId::Small).DrawTextColour(x - 13, y + 162, GetSkinColours().fontColour2, text);
}

// Sub-group strips share kEffectStripX and the strip step with the effect strips, so sub-group g
// lines up with effect strip g.
void GMixerPanelScreen::AddSubGroupRows(int g) {
    const StripTarget t = TargetOf(K::SubGroup, g);
    const int x = originX + kEffectStripX + kStripStep * g, y = originY;
    char text[16];
    for (int r = 0; r < kStripRoutes; ++r) {
        const SubGroup* group = t.group;
        AddPartKnob(K::SubGroup, g, P::SendLevel, r, kSendLevelMax, group ? group->sendLevel[r].Load() : 0.0f, kKnobLevel);
        const bool on = group && group->sendOn[r];
        AddPart(K::SubGroup, g, P::SendOn, r, kPressEvents, on);
        AddPart(K::SubGroup, g, P::SendTarget, r, kPressEvents, false);
        // A missing group is read as target 0. HeldSendTarget is applied before the value is
        // shown, and one is added for display.
        std::snprintf(text, sizeof text, "%02X", unsigned(HeldSendTarget(group ? group->sendTarget[r].Load() : 0) + 1));
        const LayoutRegion& field = RegionOf(K::SubGroup, g, P::SendTarget, r);
        DrawMini(x - 13, y + field.y - 2, on, text);
    }
    const BusSwitch bus = BusSwitchOf(t);
    const bool lit = t.group && bus.on;
    AddPart(K::SubGroup, g, P::Switch, 0, kPressEvents, lit);
    const LayoutRegion& sw = RegionOf(K::SubGroup, g, P::Switch);
    DrawBus(originX + sw.x + 2, y + sw.y - 2, bus, lit);
}

// Prints the bus numbers 01 to 16 in two rows. Row 1, column 2 gives 8 + 2 + 1 = 11, at x offset
// 607 + 36 = 643 and y offset 336.
void GMixerPanelScreen::AddBusLabels() {
    char text[16];
    for (int row = 0; row < kBusLabelRows; ++row) {
        for (int b = 0; b < kBusLabelsPerRow; ++b) {
            std::snprintf(text, sizeof text, "%02i", row * kBusLabelsPerRow + b + 1);
            GetFont(FontId::Mini).DrawTextColour(originX + kBusLabelX + kBusLabelStep * b, originY + kBusLabelY[row],
                                                 GetSkinColours().fontColour3, text);
        }
    }
}

// Paints the background first, then the meter bars and the active mode switch over it.
void GMixerPanelScreen::DrawBackground() {
    DrawLayoutBackground();
    const ScreenContext c = Context();
    // -1 marks an origin or a pressed picture that is not set; there is then nowhere to draw to or
    // nothing to copy from.
    if (!c.video || originX == -1 || originY == -1 || pressedBitmap == -1) return;
    const bool synths = c.editor && c.editor->mixerShowsSynths;
    // Each call takes one measurement, so the smoothing advances once per drawn background.
    // Without a player or editor the levels stay as they were and the bars are still drawn from
    // them.
    if (c.player && c.editor)
        m_meters.Measure(c.player->GetEngine(), c.player->GetSong(), synths, FirstStripSlot(*c.editor, synths));
    // Must follow Measure, since the bar heights are computed from the levels it just updated.
    const MeterBarList bars = MeterBars(m_meters, BusLevels());
    for (int i = 0; i < bars.count; ++i) {
        const MeterBar& b = bars.bars[i];
        // Bars grow upwards from their bottom edge: bottom 200 with height 30 starts at 170. Empty
        // bars are skipped.
        if (b.height > 0)
            c.video->DrawSurfaceArea(originX + b.x, originY + b.bottom - b.height, originX, originY, b.width, b.height,
                                     pressedBitmap, false);
    }
    const LayoutRegion& mode = RegionAt(kMixerLayout, synths ? MixerRegion::ModeSynths : MixerRegion::ModeInstruments);
    c.video->DrawSurfaceArea(originX + mode.x, originY + mode.y, originX, originY, mode.w, mode.h, pressedBitmap, false);
}

// Registers the controls in a fixed order: master fader, bus numbers, channel strips, effect
// strips, mode switches, sub-groups. Does nothing until the origin and the pressed picture are
// set.
void GMixerPanelScreen::Update() {
    if (originX == -1 || originY == -1 || pressedBitmap == -1) return;
    const ScreenContext c = Context();
    const LayoutRegion& master = RegionAt(kMixerLayout, MixerRegion::Master);
    // The master and mode regions are not strip parts, so their records are indexed by region
    // directly instead of through Params.
    WidgetParams& mp = m_params[size_t(MixerRegion::Master)];
    mp.flags = kDragEvents;
    mp.repeatDelay = 1;
    const int left = originX + master.x, top = originY + master.y;
    Widgets().AddScrollBar(left, top, left + master.w, top + master.h, kFaderSteps, kThumbHeight,
                           FaderPosition(c.player ? c.player->GetMasterVolume() : 0.0f, kMasterVolumeMax, c.player != nullptr),
                           MasterCallback, 0, &mp, pressedBitmap, originX, originY, GetSkinBitmap(kThumbMaster, false));
    AddBusLabels();
    for (int k = 0; k < kChannelStrips; ++k) AddStrip(K::Channel, k);
    for (int i = 0; i < kEffectStrips; ++i) AddStrip(K::Effect, i);
    const bool synths = c.editor && c.editor->mixerShowsSynths;
    const MixerRegion modes[2] = {MixerRegion::ModeInstruments, MixerRegion::ModeSynths};
    for (uint32_t m = 0; m < 2; ++m) {
        WidgetParams& p = m_params[size_t(modes[m])];
        // This value is what ModeCallback stores, so the order of modes has to stay instruments,
        // then synths. The comparison below lights exactly one of the two.
        p.data0 = m;
        p.flags = kPressEvents;
        AddLayoutRegion(RegionAt(kMixerLayout, modes[m]), ModeCallback, &p, synths == (m == 1));
    }
    for (int g = 0; g < kSubGroupStrips; ++g) AddStrip(K::SubGroup, g);
}
