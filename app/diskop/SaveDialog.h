#pragma once
// The save dialog (dialog kind 3): format, Ogg samples, render bits, rate and
// separate files, and its Save and Cancel, drawn from the save layout. The
// choices are SaveChoices(); Save hands them to the save path.
#include <cstdint>

struct WidgetParams;

// The dialog's regions and text (both passes); installed as the question
// box's save-dialog drawer.
void DrawSaveDialog();

// The buttons (record data0: the value chosen).
int SaveFormatButton(WidgetParams* params);  // MIDI is refused
int OggFlagButton(WidgetParams* params);
int BitsButton(WidgetParams* params);        // 24 is refused
int SampleRateButton(WidgetParams* params);  // 1 up, 0 down the ladder
int StemsButton(WidgetParams* params);
// Save: the dialog closes, then the song's save name and the save (or the
// overwrite question).
int SaveDialogYes(WidgetParams* params = nullptr);

// The render rates the dialog steps through.
constexpr uint32_t kRenderRates[] = {8000, 11025, 22050, 44100, 48000, 96000, 192000};
// The next rate up (or down) the ladder; the ends and a rate not on it stay.
uint32_t StepRenderRate(uint32_t rate, bool up);
