#pragma once
// The instrument editor's value rows and relative note: what each shows,
// where its buttons and slider stop, and which of them the instrument's
// synth flag holds still.
#include <cstddef>

#include "layouts/InstrEdLayout.h"

class Instrument;
class Sample;

constexpr int kRelativeNoteMin = -48;   // "C-0"
constexpr int kRelativeNoteMax = 71;    // "B-9"
constexpr int kRelativeNoteBase = 48;   // the note a relative note of 0 names
constexpr int kOctave = 12;

// The row's value (a sample row without a sample: volume 0, panning 80 hex, finetune 0).
int RowValue(InstrEdRow row, const Instrument& ins, const Sample* sample);
// "-" (delta -1) and "+" (+1), held at the row's ends.
void StepRow(InstrEdRow row, Instrument& ins, Sample* sample, int delta);
// The slider's x fraction 0..1 to the row's value.
void SetRowFromSlider(InstrEdRow row, Instrument& ins, Sample* sample, float fraction);
// The slider's step count and the knob's position for the row's value.
int RowSliderSteps(InstrEdRow row);
int RowSliderPosition(InstrEdRow row, int value);
// The row's text as the screen shows it.
void FormatRow(InstrEdRow row, int value, char* out, size_t size);

enum class RelativeStep : uint8_t { OctaveUp, OctaveDown, HalftoneUp, HalftoneDown };
int StepRelativeNote(int relative, RelativeStep step);
// The text of a relative note: the name of note 48 + relative.
void FormatRelativeNote(int relative, char* out, size_t size);
