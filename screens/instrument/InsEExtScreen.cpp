/*
 * Builds the extended instrument page on each Update: it registers the buttons and sliders with
 * their callbacks and draws the current values next to them. The numbers placed in a region's
 * WidgetParams tell its callback which row and direction were meant. The callback looks up the
 * current instrument again and leaves the change to the functions of ExtendedValues. Just the
 * output buttons can create an instrument in an empty slot; the other callbacks do nothing without
 * one.
 */
#include "screens/instrument/InsEExtScreen.h"

#include <cstdio>

#include "app/editor/GMain.h"
#include "app/video/Font.h"
#include "engine/model/Instrument.h"
#include "engine/model/Song.h"
#include "engine/plugins/Synth.h"
#include "engine/player/SndPlayer.h"
#include "screens/ScreenContext.h"
#include "screens/instrument/ExtendedValues.h"

namespace {

constexpr unsigned kTargetChars = 30;
// One position for each tune value from -64 to 64, both ends included.
constexpr int kTuneSliderRange = 129;

// Which output button: the two kinds and the on/off switch.
enum class OutputButton : uint32_t { Midi, Synth, OnOff };

// The current instrument; for the output buttons an empty slot gets one,
// placed with the audio held as the render reads the slots.
Instrument* InstrumentForOutput() {
    if (Instrument* ins = CurrentInstrument()) return ins;
    const ScreenContext c = Context();
    Song* song = CurrentSong();
    // The editor counts instruments from 1 and uses 0 for no selection, so 0 is refused here and
    // the slot below is the number minus one.
    if (!c.editor || !c.player || !song || c.editor->GetCurInstrument() == 0) return nullptr;
    // Held until the function returns, which covers both building and placing the instrument. An
    // existing instrument is returned earlier, without stopping the audio.
    SndPlayer::AudioHold hold(*c.player);
    return CreateOutputInstrument(*song, int(c.editor->GetCurInstrument()) - 1);
}

void FormatTarget(const Instrument* ins, char* out, size_t size) {
    if (!ins) {
        std::snprintf(out, size, "None");
        return;
    }
    const Relaxed<uint8_t>* m = ins->GetMidiSettings();
    if (ins->m_bUseSongSynth) {
        // The mask keeps the stored byte within the 128 slots. The display counts from 1, so slot
        // 0 reads 01 and slot 127 reads 80 in hex.
        const int slot = m[kMidiSynthSlot] & 0x7F;
        Song* song = CurrentSong();
        Synth* synth = song ? song->GetSynth(slot) : nullptr;
        const char* name = synth ? synth->GetName() : nullptr;
        // A synth without a name still shows its number with empty text; None is kept for an empty
        // slot.
        if (synth) std::snprintf(out, size, "%02X: %s", unsigned(slot + 1), name ? name : "");
        else std::snprintf(out, size, "%02X: None", unsigned(slot + 1));
        return;
    }
    // Ports are shown from 0, unlike the slots, so the 16 of them fit one hex digit, 0 to F.
    const int port = m[kMidiPort] & 0x0F;
    SndPlayer* player = Context().player;
    const char* name = player ? player->GetMidiOutName(port) : nullptr;
    if (name) std::snprintf(out, size, "%X: %s", unsigned(port), name);
    else std::snprintf(out, size, "%X: None", unsigned(port));
}

}  // namespace

GInsEExtScreen::GInsEExtScreen() : InstrumentScreen(ScreenId::InsEExt) {}

void GInsEExtScreen::Update() {
    Instrument* ins = CurrentInstrument();
    // The index picks both the layout region and the parameter record, so no two regions share a
    // record. The records belong to the screen because their addresses are handed on to the
    // widgets.
    auto region = [&](size_t index, WidgetCallback cb, uint32_t d0, uint32_t d1, uint32_t flags, bool lit) {
        WidgetParams& p = m_params[index];
        p.data0 = d0;
        p.data1 = d1;
        p.flags = flags;
        AddRegionAt(index, cb, &p, lit);
    };
    char text[64];
    region(size_t(InsEExtRegion::NoteCut), OnNewNote, kNewNoteCut, 0, kEventRelease,
           ins && ins->GetOptionFlag() == kNewNoteCut);
    region(size_t(InsEExtRegion::NoteFade), OnNewNote, kNewNoteFade, 0, kEventRelease,
           ins && ins->GetOptionFlag() == kNewNoteFade);
    // The MIDI and synth buttons light from opposite states of one flag, so with an instrument
    // exactly one of them is lit. The on switch shows a separate setting.
    region(size_t(InsEExtRegion::OutputMidi), OnOutput, uint32_t(OutputButton::Midi), 0, kEventRelease,
           ins && !ins->m_bUseSongSynth);
    region(size_t(InsEExtRegion::OutputSynth), OnOutput, uint32_t(OutputButton::Synth), 0, kEventRelease,
           ins && ins->m_bUseSongSynth);
    region(size_t(InsEExtRegion::OutputOn), OnOutput, uint32_t(OutputButton::OnOff), 0, kEventRelease,
           ins && ins->GetMidiSettings()[kMidiOn]);
    region(size_t(InsEExtRegion::TargetUp), OnTarget, 1, 0, kStepperEvents, false);
    // The direction travels in an unsigned field; OnTarget casts it back to int32_t, which gives
    // -1 again.
    region(size_t(InsEExtRegion::TargetDown), OnTarget, uint32_t(-1), 0, kStepperEvents, false);
    FormatTarget(ins, text, sizeof text);
    GFont& std = GetFont(FontId::Std);
    std.DrawTextClipped(80, 267, kTargetChars, text, 0);

    for (int k = 0; k < kInsEExtSteppers; ++k) {
        // Each row owns two neighbouring regions, up before down: row 2 uses FirstStepper + 4 and
        // + 5. The controllers and remaps below follow the same pattern.
        const size_t up = size_t(InsEExtRegion::FirstStepper) + 2 * size_t(k);
        region(up, OnStepper, uint32_t(k), 1, kStepperEvents, false);
        region(up + 1, OnStepper, uint32_t(k), uint32_t(-1), kStepperEvents, false);
        const InsEExtStepper which = InsEExtStepper(k);
        FormatStepper(ins, which, text, sizeof text);
        // Rows 3 and up stand in the right-hand column.
        const int x = k >= 3 ? 223 : which == InsEExtStepper::Channel ? 88 : 80;
        DrawStdText(x, kInsEExtStepperY[k], text);
    }
    for (int e = 0; e < kInsEExtControllers; ++e) {
        const size_t up = size_t(InsEExtRegion::FirstController) + 2 * size_t(e);
        region(up, OnController, uint32_t(e), 1, kStepperEvents, false);
        region(up + 1, OnController, uint32_t(e), uint32_t(-1), kStepperEvents, false);
        FormatController(ins, e, text, sizeof text);
        DrawStdText(ControllerX(e) - 114, ControllerY(e), text);
    }
    for (int i = 0; i < kInsEExtRemaps; ++i) {
        const size_t up = size_t(InsEExtRegion::FirstRemap) + 2 * size_t(i);
        region(up, OnRemap, uint32_t(i), 1, kStepperEvents, false);
        region(up + 1, OnRemap, uint32_t(i), uint32_t(-1), kStepperEvents, false);
        FormatRemap(ins, i, text, sizeof text);
        DrawStdText(407, RemapY(i), text);
    }
    for (int s = 0; s < 2; ++s) {
        // A slider takes three regions in the order down, track, up, so the second one starts at
        // FirstSlider + 3.
        const size_t down = size_t(InsEExtRegion::FirstSlider) + 3 * size_t(s);
        region(down, OnTune, uint32_t(s), uint32_t(-1), kStepperEvents, false);
        region(down + 2, OnTune, uint32_t(s), 1, kStepperEvents, false);
        // Without an instrument the value is 0, which puts the knob in the middle.
        const int value = ins ? TuneValue(*ins, InsEExtSlider(s)) : 0;
        FormatTune(value, text, sizeof text);
        DrawStdText(575, kInsEExtSliderY[s], text);
        int rect[4];
        RegionRect(down + 1, rect);
        WidgetParams& p = m_params[down + 1];
        p.data0 = uint32_t(s);
        // The track needs press and held events to follow a drag, so its record is filled here and
        // not through the region helper.
        p.flags = kEventLeftPress | kEventLeftHeld | kEventHeldOutsideCalls;
        // Adding 64 turns -64..64 into the knob positions 0..128.
        Widgets().AddSlider(rect[0], rect[1], rect[2], rect[3], kTuneSliderRange, -5, value + 64, OnTuneSlider, 0, &p,
                            pressedBitmap, originX, originY, false);
    }
    // Added whether or not there is an instrument, so the page can be left from an empty slot.
    AddExitRegion();
}

int GInsEExtScreen::OnNewNote(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    // The parameter is the new-note action itself, as Update stored it, and needs no translation.
    if (ins) ins->SetOptionFlag(p->data0);
    return 1;
}

int GInsEExtScreen::OnOutput(WidgetParams* p) {
    // Any of the three buttons may fill an empty slot, so this uses InstrumentForOutput and not
    // CurrentInstrument.
    Instrument* ins = InstrumentForOutput();
    if (!ins) return 1;
    switch (OutputButton(p->data0)) {
    case OutputButton::Midi: SetOutputKind(*ins, 0); break;
    case OutputButton::Synth: SetOutputKind(*ins, 1); break;
    case OutputButton::OnOff: ToggleOutput(*ins); break;
    }
    return 1;
}

int GInsEExtScreen::OnTarget(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    if (ins) StepTarget(*ins, int32_t(p->data0));
    return 1;
}

int GInsEExtScreen::OnStepper(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    // The row is checked before the cast, as StepStepper ignores values outside its cases but the
    // enum should hold a real row.
    if (ins && p->data0 < uint32_t(kInsEExtSteppers)) StepStepper(*ins, InsEExtStepper(p->data0), int32_t(p->data1));
    return 1;
}

int GInsEExtScreen::OnController(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    // The entry number needs no check here, because StepController ignores one outside the map.
    if (ins) StepController(*ins, int(p->data0), int32_t(p->data1));
    return 1;
}

int GInsEExtScreen::OnRemap(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    if (ins) StepRemap(*ins, int(p->data0), int32_t(p->data1));
    return 1;
}

int GInsEExtScreen::OnTune(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    // The remainder keeps the index on one of the two sliders.
    if (ins) StepTune(*ins, InsEExtSlider(p->data0 % 2), int32_t(p->data1));
    return 1;
}

int GInsEExtScreen::OnTuneSlider(WidgetParams* p) {
    Instrument* ins = CurrentInstrument();
    if (ins) SetTuneFromSlider(*ins, InsEExtSlider(p->data0 % 2), p->fracX);
    return 1;
}
