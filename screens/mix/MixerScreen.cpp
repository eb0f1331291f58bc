#include "screens/mix/MixerScreen.h"

#include <cstdio>

#include "app/editor/EditorPlayer.h"
#include "app/editor/GMain.h"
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
constexpr uint32_t kThumbMaster = 191, kThumbSubGroup = 192, kThumbStrip = 193;
constexpr int kThumbHeight = 20;
constexpr int kKnobPan = 0;
constexpr uint32_t kDragEvents = kEventLeftHeld | kEventRightHeld | kEventHeldOutsideCalls;
constexpr uint32_t kSwitchEvents = kEventRelease;

// What one strip edits; every pointer null for an empty strip.
struct StripTarget {
    Instrument* instrument = nullptr;
    Synth* synth = nullptr;
    MultiFx* effect = nullptr;
    SubGroup* group = nullptr;
    int slot = -1;
    bool Present() const { return instrument || synth || effect || group; }
};

StripTarget TargetOf(MixerStripKind kind, int strip) {
    StripTarget t;
    const ScreenContext c = Context();
    Song* song = c.player ? c.player->GetSong() : nullptr;
    if (!c.editor || !song || !c.player) return t;
    switch (kind) {
    case MixerStripKind::Channel:
        if (c.editor->mixerShowsSynths) {
            t.slot = int(c.editor->GetSynthBlock()) * kChannelStrips + strip;
            t.synth = song->GetSynth(t.slot);
        } else {
            t.slot = int(c.editor->GetInstrBlock()) * kChannelStrips + strip;
            t.instrument = song->GetInstrument(t.slot);
        }
        break;
    case MixerStripKind::Effect:
        t.slot = strip;
        t.effect = c.player->GetEngine().GetEffect(strip);
        break;
    case MixerStripKind::SubGroup:
        t.slot = strip;
        if (strip >= 0 && strip < kSubGroups) t.group = &song->m_aSubGroups[strip];
        break;
    }
    return t;
}

float* VolumeOf(const StripTarget& t) {
    if (t.instrument) return &t.instrument->m_filter.volume;
    if (t.synth) return &t.synth->m_fVolume;
    if (t.effect) return &t.effect->m_fVolume;
    if (t.group) return &t.group->volume;
    return nullptr;
}

float* PanOf(const StripTarget& t) {
    if (t.instrument) return &t.instrument->m_fPan;
    if (t.synth) return &t.synth->m_fPan;
    if (t.effect) return &t.effect->m_fPan;
    if (t.group) return &t.group->pan;
    return nullptr;
}

// Whether the strip's switch shows lit: playing (not muted), or the sub-group on.
bool SwitchOn(const StripTarget& t) {
    if (t.instrument) return !t.instrument->IsMuted();
    if (t.synth) return !t.synth->m_bMute;
    if (t.effect) return !t.effect->m_bMute;
    if (t.group) return t.group->on != 0;
    return false;
}

void AfterChannelChange(const StripTarget& t) {
    if (!t.instrument) return;
    if (SndPlayer* player = Context().player)
        ApplyStripGains(player->GetEngine(), t.slot, t.instrument->m_filter.volume, t.instrument->m_fPan);
}

// data0 the strip kind, data1 the strip, data2 the part.
int StripCallback(WidgetParams* p) {
    const StripTarget t = TargetOf(MixerStripKind(p->data0), int(p->data1));
    switch (MixerStripPart(p->data2)) {
    case MixerStripPart::Volume:
        if (float* v = VolumeOf(t)) *v = FaderDrag(p->value, p->dragY, kStripVolumeMax, kStripFaderRate);
        AfterChannelChange(t);
        break;
    case MixerStripPart::Pan:
        if (float* pan = PanOf(t)) *pan = PanKnob(p->value, p->dragY, p->rightEvent || p->rightHeld);
        AfterChannelChange(t);
        break;
    case MixerStripPart::Switch:
        if (t.instrument) {
            t.instrument->SetMuted(!t.instrument->IsMuted());
            if (SndPlayer* player = Context().player) player->SetInstrumentMuted(t.slot, t.instrument->IsMuted());
        } else if (t.synth) {
            t.synth->m_bMute = t.synth->m_bMute ? 0 : 1;
        } else if (t.effect) {
            t.effect->m_bMute = t.effect->m_bMute ? 0 : 1;
        } else if (t.group) {
            t.group->on = t.group->on ? 0 : 1;
        }
        break;
    }
    return 0;
}

int MasterCallback(WidgetParams* p) {
    if (SndPlayer* player = Context().player)
        player->SetMasterVolume(FaderDrag(p->value, p->dragY, kMasterVolumeMax, kMasterFaderRate));
    return 0;
}

int ModeCallback(WidgetParams* p) {
    if (GMain* m = Context().editor) m->mixerShowsSynths = uint8_t(p->data0);
    return 0;
}

const char* StripName(const StripTarget& t) {
    if (t.instrument) return t.instrument->GetName();
    if (t.synth) return t.synth->GetName();
    if (t.effect) return t.effect->GetName();
    return nullptr;
}
}  // namespace

void GMixerPanelScreen::AddStrip(MixerStripKind kind, int strip) {
    const StripTarget t = TargetOf(kind, strip);
    GWidgets& w = Widgets();
    for (size_t part = 0; part < kMixerStripParts; ++part) {
        WidgetParams& p = m_params[MixerStripRegion(kind, strip, MixerStripPart(part))];
        p.data0 = uint32_t(kind);
        p.data1 = uint32_t(strip);
        p.data2 = uint32_t(part);
    }
    const LayoutRegion& fader = kMixerLayout.regions[MixerStripRegion(kind, strip, MixerStripPart::Volume)];
    WidgetParams& fp = m_params[MixerStripRegion(kind, strip, MixerStripPart::Volume)];
    fp.flags = kDragEvents;
    fp.repeatDelay = 1;
    const float* volume = VolumeOf(t);
    const int left = originX + fader.x, top = originY + fader.y;
    const uint32_t thumb = kind == MixerStripKind::SubGroup ? kThumbSubGroup : kThumbStrip;
    w.AddScrollBar(left, top, left + fader.w, top + fader.h, kFaderSteps,
                   kThumbHeight, FaderPosition(volume ? *volume : 0.0f, kStripVolumeMax, volume != nullptr),
                   StripCallback, 0, &fp, pressedBitmap, originX, originY, GetSkinBitmap(thumb, false));
    const LayoutRegion& knob = kMixerLayout.regions[MixerStripRegion(kind, strip, MixerStripPart::Pan)];
    WidgetParams& kp = m_params[MixerStripRegion(kind, strip, MixerStripPart::Pan)];
    kp.flags = kDragEvents | kEventRightPress;  // a right press centres at once
    kp.repeatDelay = 1;
    const float* pan = PanOf(t);
    w.AddKnob(originX + knob.x, originY + knob.y, 1.0f, pan ? *pan : kPanCentre, StripCallback, &kp, 0, kKnobPan);
    WidgetParams& sp = m_params[MixerStripRegion(kind, strip, MixerStripPart::Switch)];
    sp.flags = kSwitchEvents;
    AddLayoutRegion(kMixerLayout.regions[MixerStripRegion(kind, strip, MixerStripPart::Switch)], StripCallback, &sp,
                    SwitchOn(t));
    if (kind == MixerStripKind::SubGroup) return;
    char name[16];
    if (const char* n = StripName(t)) std::snprintf(name, sizeof name, "%.6s", n);
    else if (kind == MixerStripKind::Effect) std::snprintf(name, sizeof name, "FX %02X", unsigned(strip + 1));
    else name[0] = 0;
    const int x = kind == MixerStripKind::Effect ? originX + kEffectStripX + kStripStep * strip - 13 : originX + kStripStep * strip + 3;
    const int y = originY + (kind == MixerStripKind::Effect ? 162 : 335);
    GetFont(FontId::Small).DrawTextColour(x, y, GetSkinColours().fontColour2, name);
    if (kind == MixerStripKind::Channel && t.slot >= 0) {
        std::snprintf(name, sizeof name, "%02X", unsigned(t.slot + 1));
        GetFont(FontId::Small).DrawTextColour(originX + kStripStep * strip + 6, originY - 1, GetSkinColours().fontColour2, name);
    }
}

void GMixerPanelScreen::DrawBackground() {
    DrawLayoutBackground();
    const ScreenContext c = Context();
    if (!c.video || originX == -1 || originY == -1 || pressedBitmap == -1) return;
    const bool synths = c.editor && c.editor->mixerShowsSynths;
    if (c.player && c.editor) {
        const uint32_t block = synths ? c.editor->GetSynthBlock() : c.editor->GetInstrBlock();
        m_meters.Measure(c.player->GetEngine(), c.player->GetSong(), synths, int(block) * kChannelStrips);
    }
    const MeterBarList bars = MeterBars(m_meters, BusLevels());
    for (int i = 0; i < bars.count; ++i) {
        const MeterBar& b = bars.bars[i];
        if (b.height > 0)
            c.video->DrawSurfaceArea(originX + b.x, originY + b.bottom - b.height, originX, originY, b.width, b.height,
                                     pressedBitmap, false);
    }
    const LayoutRegion& mode = RegionAt(kMixerLayout, synths ? MixerRegion::ModeSynths : MixerRegion::ModeInstruments);
    c.video->DrawSurfaceArea(originX + mode.x, originY + mode.y, originX, originY, mode.w, mode.h, pressedBitmap, false);
}

void GMixerPanelScreen::Update() {
    if (originX == -1 || originY == -1 || pressedBitmap == -1) return;
    const ScreenContext c = Context();
    const LayoutRegion& master = RegionAt(kMixerLayout, MixerRegion::Master);
    WidgetParams& mp = m_params[size_t(MixerRegion::Master)];
    mp.flags = kDragEvents;
    mp.repeatDelay = 1;
    const int left = originX + master.x, top = originY + master.y;
    Widgets().AddScrollBar(left, top, left + master.w, top + master.h, kFaderSteps, kThumbHeight,
                           FaderPosition(c.player ? c.player->GetMasterVolume() : 0.0f, kMasterVolumeMax, c.player != nullptr),
                           MasterCallback, 0, &mp, pressedBitmap, originX, originY, GetSkinBitmap(kThumbMaster, false));
    const bool synths = c.editor && c.editor->mixerShowsSynths;
    const MixerRegion modes[2] = {MixerRegion::ModeInstruments, MixerRegion::ModeSynths};
    for (uint32_t m = 0; m < 2; ++m) {
        WidgetParams& p = m_params[size_t(modes[m])];
        p.data0 = m;
        p.flags = kEventLeftPress | kEventRightPress;
        AddLayoutRegion(RegionAt(kMixerLayout, modes[m]), ModeCallback, &p, synths == (m == 1));
    }
    for (int k = 0; k < kChannelStrips; ++k) AddStrip(MixerStripKind::Channel, k);
    for (int i = 0; i < kEffectStrips; ++i) AddStrip(MixerStripKind::Effect, i);
    for (int g = 0; g < kSubGroupStrips; ++g) AddStrip(MixerStripKind::SubGroup, g);
}
