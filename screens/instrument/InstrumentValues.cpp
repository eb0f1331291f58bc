/*
 * Reads, steps, slides and formats the editor's four value rows and the relative note. A change
 * from a button or a slider first asks Held and then goes through Store, which clamps it to the
 * row's entry in kRanges and writes it to the sample or, for the fade-out, to the instrument. The
 * same table gives the slider its steps and knob position, so it must keep the order of
 * InstrEdRow.
 */
#include "screens/instrument/InstrumentValues.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/editor/NoteNames.h"
#include "engine/model/Instrument.h"

namespace {

struct RowRange {
    int min, max;
    int steps;   // slider steps; the knob shows value - min
};

constexpr RowRange kRanges[kInstrEdRows] = {
    {0, kSampleVolumeMax, kSampleVolumeMax},
    {0, 255, 255},
    {-128, 127, 255},
    {0, kFadeOutMax, kFadeOutMax},
};

constexpr uint8_t kPanCentre = 128;

// The synth flag holds the volume and finetune rows (and the relative note) still.
bool Held(InstrEdRow row, const Instrument& ins) {
    return ins.m_bHasSynth != 0 && (row == InstrEdRow::Volume || row == InstrEdRow::FineTune);
}

void Store(InstrEdRow row, Instrument& ins, Sample* sample, int value) {
    const RowRange& r = kRanges[size_t(row)];
    // Clamping comes before the narrowing casts below; without it a volume or panning of 256 would
    // wrap to 0.
    value = std::clamp(value, r.min, r.max);
    switch (row) {
    case InstrEdRow::Volume: if (sample) sample->SetVolume(uint8_t(value)); break;
    case InstrEdRow::Panning: if (sample) sample->SetPanning(uint8_t(value)); break;
    case InstrEdRow::FineTune: if (sample) sample->SetFineTune(int8_t(value)); break;
    case InstrEdRow::FadeOut: ins.SetFadeOut(uint16_t(value)); break;
    }
}

}  // namespace

int RowValue(InstrEdRow row, const Instrument& ins, const Sample* sample) {
    switch (row) {
    case InstrEdRow::Volume: return sample ? sample->GetVolume() : 0;
    case InstrEdRow::Panning: return sample ? sample->GetPanning() : kPanCentre;
    case InstrEdRow::FineTune: return sample ? sample->GetFineTune() : 0;
    case InstrEdRow::FadeOut: return ins.GetFadeOut();
    }
    return 0;
}

void StepRow(InstrEdRow row, Instrument& ins, Sample* sample, int delta) {
    if (Held(row, ins)) return;
    // Any delta that is not negative counts as +1, zero included. A sample row without a sample
    // computes a value that Store then drops.
    Store(row, ins, sample, RowValue(row, ins, sample) + (delta < 0 ? -1 : 1));
}

void SetRowFromSlider(InstrEdRow row, Instrument& ins, Sample* sample, float fraction) {
    if (Held(row, ins)) return;
    const RowRange& r = kRanges[size_t(row)];
    // The cast cuts toward zero: a finetune fraction of 0.5 gives 127.5 - 128 = -0.5 and so 0,
    // while 0 and 1 give the ends -128 and 127.
    Store(row, ins, sample, int(fraction * float(r.steps) + float(r.min)));
}

int RowSliderSteps(InstrEdRow row) { return kRanges[size_t(row)].steps; }

// Shifts the range to start at 0: finetune -128 sits at knob position 0 and finetune 0 at 128.
int RowSliderPosition(InstrEdRow row, int value) { return value - kRanges[size_t(row)].min; }

void FormatRow(InstrEdRow row, int value, char* out, size_t size) {
    switch (row) {
    case InstrEdRow::Volume:
    case InstrEdRow::Panning: std::snprintf(out, size, "          %02X", unsigned(value)); break;
    // The sign is part of the format and the digits come from the absolute value: -5 shows -005
    // and 0 shows +000.
    case InstrEdRow::FineTune: std::snprintf(out, size, value < 0 ? "        -%03i" : "        +%03i", std::abs(value)); break;
    case InstrEdRow::FadeOut: std::snprintf(out, size, "         %03X", unsigned(value)); break;
    }
}

int StepRelativeNote(int relative, RelativeStep step) {
    switch (step) {
    case RelativeStep::OctaveUp: relative += kOctave; break;
    case RelativeStep::OctaveDown: relative -= kOctave; break;
    case RelativeStep::HalftoneUp: relative += 1; break;
    case RelativeStep::HalftoneDown: relative -= 1; break;
    }
    // An octave step near an end lands on the end: 65 plus 12 is 77, which becomes 71.
    return std::clamp(relative, kRelativeNoteMin, kRelativeNoteMax);
}

void FormatRelativeNote(int relative, char* out, size_t size) {
    // Clamping before the base is added keeps the note within 0..119, so the cast to uint8_t
    // cannot wrap.
    const char* name = NoteName(uint8_t(std::clamp(relative, kRelativeNoteMin, kRelativeNoteMax) + kRelativeNoteBase));
    std::snprintf(out, size, "                        %.*s", kNoteNameChars, name);
}
