/*
 * Turns button presses and slider positions into changes of an instrument's MIDI settings, effect
 * map and tuning, and turns the same settings into text for the screen. The Step functions use
 * only the sign of delta and move one unit at a time, stopping at the ends instead of wrapping.
 * FormatStepper, FormatController and FormatRemap accept a null instrument and write a
 * placeholder, while the changing functions need a real one. Apart from a name table built on
 * first use, all state lives in the instrument, so nothing here has to be set up beforehand.
 */
#include "screens/instrument/ExtendedValues.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/model/Instrument.h"
#include "engine/model/Song.h"

namespace {

constexpr int kPorts = 16;
constexpr int kSynthSlots = 128;
constexpr int kChannels = 16;
constexpr int kMidiValueMax = 127;
// The highest 14-bit MIDI bank, 128 * 128 - 1.
constexpr int kBankMax = 16383;
// Fills the whole byte; FormatStepper adds one, so the rows read 001 to 256.
constexpr int kProgramMax = 255;
constexpr int kBalanceCentre = 64;
constexpr int kTuneSliderSteps = 128;

// Indexed by effect number, so the order is fixed. EffectName falls back to the last entry for
// numbers past the end.
const char* const kEffectNameTable[kEffectNames] = {
    "Arpeggio  ", "Porta Up  ", "Porta Down", "PortToNote", "Vibrato   ", "TPortVSlid", "VibraVSlid",
    "Tremolo   ", "Pan       ", "Smp.Offset", "Vol. Slide", "JumpToPat ", "Volume    ", "JumpNxtPat",
    "Extended  ", "BPM/Speed ", "FX On/Off ", "Ins.Flt On", "NoteCutoff", "Note Q",     "XDelay",
};

struct NamedController {
    uint8_t number;
    const char* name;
};
// The list has gaps: a controller number missing here keeps the generic name that ControllerTable
// gives it.
constexpr NamedController kNamedControllers[] = {
    {0, "BankSelMSB"},  {1, "Modulation"},  {2, "BreathCtrl"},  {4, "Foot Ctrl"},   {5, "Porta Time"},
    {6, "DataEntMSB"},  {7, "MainVolume"},  {8, "Balance"},     {10, "Pan"},        {11, "Expression"},
    {16, "Gen.Purp.1"}, {17, "Gen.Purp.2"}, {18, "Gen.Purp.3"}, {19, "Gen.Purp.4"}, {32, "BankSelLSB"},
    {33, "Modul. LSB"}, {34, "BrthCt LSB"}, {36, "FootCt LSB"}, {37, "Port.T LSB"}, {38, "DataEntLSB"},
    {39, "MainVolLSB"}, {40, "BalanceLSB"}, {42, "Pan LSB"},    {43, "Expr. LSB"},  {48, "Gen.P.1LSB"},
    {49, "Gen.P.2LSB"}, {50, "Gen.P.3LSB"}, {51, "Gen.P.4LSB"}, {64, "Sustain"},    {65, "Porta. Ped"},
    {66, "Sostenuto"},  {67, "Soft Pedal"}, {69, "Hold 2"},     {71, "HarmonicCo"}, {72, "Rel. Time"},
    {73, "AttackTime"}, {74, "Brightness"}, {80, "Gen.Purp.5"}, {81, "Gen.Purp.6"}, {82, "Gen.Purp.7"},
    {83, "Gen.Purp.8"}, {84, "PortaCtrl"},  {91, "Effect1Dep"}, {92, "Effect2Dep"}, {93, "Effect3Dep"},
    {94, "Effect4Dep"}, {95, "Phaser Dep"}, {96, "Data Incr"},  {97, "Data Decr"},  {98, "NRPN LSB"},
    {99, "NRPN MSB"},   {100, "RPN LSB"},   {101, "RPN MSB"},   {120, "AllSndOff"}, {121, "Reset Ctrl"},
    {122, "Local Ctrl"}, {123, "AllNoteOff"}, {124, "OmniModOff"}, {125, "OmniModOn"}, {126, "MonoModOn"},
    {127, "PolyModOn"},
};

// Every number first gets a generic name, then the known ones overwrite theirs, so the two loops
// can't change places.
struct ControllerTable {
    std::string names[kMidiControllers];
    ControllerTable() {
        // The space is dropped from 100 on to stay within ten characters: "Control 99", then
        // "Control100".
        for (int c = 0; c < kMidiControllers; ++c)
            names[c] = c < 100 ? "Control " + std::to_string(c) : "Control" + std::to_string(c);
        for (const NamedController& n : kNamedControllers) names[n.number] = n.name;
    }
};

// A value with an on flag: up from off turns it on at 0; down from 0 turns it off.
void StepSwitched(Relaxed<uint8_t>& value, Relaxed<uint8_t>& on, int max, int delta) {
    // Turning on always starts at 0, whatever value was stored while the flag was off.
    if (delta > 0) {
        if (!on) {
            on = 1;
            value = 0;
        } else if (value < max) {
            value = uint8_t(value + 1);
        }
    } else if (on) {
        // Off lies one step below 0: from 1 the first press gives 0, and the second clears the
        // flag and leaves the 0 stored.
        if (value == 0) on = 0;
        else value = uint8_t(value - 1);
    }
}

// Returns the field itself, so that StepTune and SetTuneFromSlider can write through it. Anything
// but Transpose means the fine-tune.
Relaxed<int32_t>& TuneField(Instrument& ins, InsEExtSlider which) {
    return which == InsEExtSlider::Transpose ? ins.m_nTranspose : ins.m_nFineTune;
}

}  // namespace

// The table is built on the first call and then kept, so the returned pointers stay valid for the
// callers. Numbers above 127 get the name of 127.
const char* ControllerName(uint8_t c) {
    static const ControllerTable table;
    return table.names[c < kMidiControllers ? c : kMidiControllers - 1].c_str();
}

const char* EffectName(uint32_t e) { return kEffectNameTable[e < uint32_t(kEffectNames) ? e : kEffectNames - 1]; }

void SetOutputKind(Instrument& ins, int kind) { ins.m_bUseSongSynth = kind ? 1 : 0; }

// Flips only the on flag; the output kind and both targets keep their values.
void ToggleOutput(Instrument& ins) {
    Relaxed<uint8_t>* m = ins.GetMidiSettings();
    m[kMidiOn] = m[kMidiOn] ? 0 : 1;
}

void StepTarget(Instrument& ins, int delta) {
    Relaxed<uint8_t>* m = ins.GetMidiSettings();
    // Slot and port are separate bytes, so switching the output kind back and forth keeps the
    // target chosen for each.
    Relaxed<uint8_t>& t = ins.m_bUseSongSynth ? m[kMidiSynthSlot] : m[kMidiPort];
    const int max = ins.m_bUseSongSynth ? kSynthSlots - 1 : kPorts - 1;
    // The inner clamp repairs a stored value before the step: a port byte of 200 counts as 15, and
    // a press down gives 14. With the outer clamp alone that press would stop at 15.
    t = uint8_t(std::clamp(std::clamp(int(t), 0, max) + (delta > 0 ? 1 : -1), 0, max));
}

void StepStepper(Instrument& ins, InsEExtStepper which, int delta) {
    Relaxed<uint8_t>* m = ins.GetMidiSettings();
    const int d = delta > 0 ? 1 : -1;
    switch (which) {
    case InsEExtStepper::Channel:
        m[kMidiChannel] = uint8_t(std::clamp(int(m[kMidiChannel]) + d, 0, kChannels - 1));
        break;
    case InsEExtStepper::Volume: StepSwitched(m[kMidiVolume], m[kMidiSendVolume], kMidiValueMax, d); break;
    case InsEExtStepper::Balance: StepSwitched(m[kMidiBalance], m[kMidiSendBalance], kMidiValueMax, d); break;
    case InsEExtStepper::Program:
        m[kMidiProgram] = uint8_t(std::clamp(int(m[kMidiProgram]) + d, 0, kProgramMax));
        break;
    case InsEExtStepper::Transpose:
        // The byte holds a signed number: 0xFF reads as -1, and a step down stores -2 as 0xFE.
        // Without the int8_t cast it would count as 255 and be held to 127.
        m[kMidiTranspose] = uint8_t(int8_t(std::clamp(int(int8_t(m[kMidiTranspose])) + d, -128, 127)));
        break;
    case InsEExtStepper::Bank: {
        // Follows the same off-below-0 rule as StepSwitched, but the bank goes through a getter
        // and a setter, so it can't be passed there as a byte reference.
        const int bank = std::clamp(int(ins.GetMidiBank()), 0, kBankMax);
        if (d > 0) {
            if (!m[kMidiSendBank]) {
                m[kMidiSendBank] = 1;
                ins.SetMidiBank(0);
            } else {
                ins.SetMidiBank(uint16_t(std::clamp(bank + 1, 0, kBankMax)));
            }
        } else if (m[kMidiSendBank]) {
            if (bank == 0) m[kMidiSendBank] = 0;
            else ins.SetMidiBank(uint16_t(bank - 1));
        }
        break;
    }
    }
}

void FormatStepper(const Instrument* ins, InsEExtStepper which, char* out, size_t size) {
    const Relaxed<uint8_t>* m = ins ? ins->GetMidiSettings() : nullptr;
    switch (which) {
    case InsEExtStepper::Channel:
        // Stored from 0 and shown from 1, so 00 can only mean that there is no instrument.
        if (m) std::snprintf(out, size, "%02i", m[kMidiChannel] + 1);
        else std::snprintf(out, size, "00");
        break;
    case InsEExtStepper::Program: std::snprintf(out, size, " %03i", (m ? int(m[kMidiProgram]) : 0) + 1); break;
    case InsEExtStepper::Volume:
        if (m && m[kMidiSendVolume]) std::snprintf(out, size, "%03i", int(m[kMidiVolume]));
        else std::snprintf(out, size, "Off");
        break;
    case InsEExtStepper::Balance: {
        // The text is the distance from the centre: 0 gives L64, 63 gives L01, 64 gives CTR and
        // 127 gives R63.
        const int v = m ? int(m[kMidiBalance]) : kBalanceCentre;
        if (!m || !m[kMidiSendBalance]) std::snprintf(out, size, "Off");
        else if (v < kBalanceCentre) std::snprintf(out, size, "L%02i", kBalanceCentre - v);
        else if (v > kBalanceCentre) std::snprintf(out, size, "R%02i", v - kBalanceCentre);
        else std::snprintf(out, size, "CTR");
        break;
    }
    case InsEExtStepper::Bank:
        if (m && m[kMidiSendBank]) std::snprintf(out, size, "%04i", ins->GetMidiBank());
        else std::snprintf(out, size, " Off");
        break;
    case InsEExtStepper::Transpose: {
        const int t = m ? int(int8_t(m[kMidiTranspose])) : 0;
        // The sign comes from the format and the digits from abs, so -5 reads -005; zero gets a
        // space in place of the sign.
        if (t == 0) std::snprintf(out, size, " 000");
        else std::snprintf(out, size, t < 0 ? "-%03i" : "+%03i", std::abs(t));
        break;
    }
    }
}

void StepController(Instrument& ins, int e, int delta) {
    if (e < 0 || e >= kMidiControllerMapSize) return;
    Relaxed<uint8_t>& v = ins.GetMidiSettings()[kMidiControllerMap + e];
    if (delta > 0) {
        // None has to be tested first: its 255 is above the maximum, so the last branch would turn
        // it into 127 instead of 0.
        if (v == kMidiNoController) v = 0;
        else if (v < kMidiValueMax) v = uint8_t(v + 1);
        else v = kMidiValueMax;
    } else if (v != kMidiNoController) {
        // None follows below 0. A stored byte of 200 drops straight to 127, as 199 is held to the
        // maximum.
        v = v == 0 ? kMidiNoController : uint8_t(std::clamp(v - 1, 0, kMidiValueMax));
    }
}

void FormatController(const Instrument* ins, int e, char* out, size_t size) {
    // A missing instrument and an entry outside the map both read as none, so one test below
    // covers them.
    const uint8_t v = ins && e >= 0 && e < kMidiControllerMapSize ? ins->GetMidiSettings()[kMidiControllerMap + e].Load()
                                                                  : kMidiNoController;
    if (v == kMidiNoController) std::snprintf(out, size, "None");
    else std::snprintf(out, size, "%02X: %s", unsigned(v), ControllerName(v));
}

void StepRemap(Instrument& ins, int i, int delta) {
    // Held to the table before stepping: a stored 30 counts as 20, and a press down gives 19.
    const int v = std::clamp(int(ins.GetEffectMap(i)), 0, kEffectNames - 1);
    ins.SetEffectMap(i, uint32_t(std::clamp(v + (delta > 0 ? 1 : -1), 0, kEffectNames - 1)));
}

uint32_t RemappedEffect(const Instrument* ins, uint32_t number) {
    const uint32_t m = ins ? ins->GetEffectMap(int(number)) : number;
    // Also limits a number passed through without an instrument: 40 comes back as 0.
    return m < uint32_t(kEffectNames) ? m : 0;
}

void FormatRemap(const Instrument* ins, int i, char* out, size_t size) {
    if (!ins) {
        std::snprintf(out, size, "None");
        return;
    }
    const uint32_t v = ins->GetEffectMap(i);
    // Shows the number as stored but a name from the table, so a stored 30 reads "1E: XDelay".
    std::snprintf(out, size, "%02X: %s", unsigned(v), EffectName(v));
}

void StepTune(Instrument& ins, InsEExtSlider which, int delta) {
    Relaxed<int32_t>& v = TuneField(ins, which);
    v = std::clamp(v + (delta > 0 ? 1 : -1), kInstrumentTuneMin, kInstrumentTuneMax);
}

void SetTuneFromSlider(Instrument& ins, InsEExtSlider which, float fraction) {
    // The track is spread over 128 steps and shifted by 64: fraction 0 gives -64, 0.5 gives 0 and
    // 1 gives 64.
    TuneField(ins, which) =
        std::clamp((int(fraction * float(kTuneSliderSteps)) & 255) - 64, kInstrumentTuneMin, kInstrumentTuneMax);
}

int TuneValue(const Instrument& ins, InsEExtSlider which) {
    return which == InsEExtSlider::Transpose ? ins.m_nTranspose : ins.m_nFineTune;
}

void FormatTune(int value, char* out, size_t size) {
    // The sign is part of the format, so zero reads +00 and -5 reads -05.
    std::snprintf(out, size, value < 0 ? "         -%02i" : "         +%02i", std::abs(value));
}

// The key map and the sample are set up before SetInstrument, so the song never holds a half-built
// instrument.
Instrument* CreateOutputInstrument(Song& song, int slot) {
    auto* ins = new (std::nothrow) Instrument;
    if (!ins) return nullptr;
    ins->ResetKeyMap();
    auto* sample = new (std::nothrow) Sample;
    // A failed sample allocation is tolerated: the instrument is then placed without a sample.
    if (sample) {
        sample->SetVolume(kSampleVolumeMax);
        ins->AddSample(sample);
    }
    if (!song.SetInstrument(uint16_t(slot), ins)) return nullptr;
    return song.GetInstrument(slot);
}
