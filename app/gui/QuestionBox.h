#pragma once
// The editor's one modal box: yes/no questions (kind 1), the clearing
// options (kind 2) and the save dialog (kind 3), drawn by the dialog screen.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/gui/Widgets.h"
#include "layouts/Backgrounds.h"

enum DialogKind : int32_t { kDialogQuestion = 1, kDialogZap = 2, kDialogSave = 3 };

struct DialogState {
    int32_t dialogKind = kDialogQuestion;
    const char* questionText = nullptr;
    uint32_t dialogBitmap = kBgDialog;
    uint32_t dialogPressedBitmap = kBgDialog + 1;
    WidgetCallback yesCallback = nullptr;
    WidgetCallback noCallback = nullptr;
    WidgetCallback zapCallback = nullptr;
};
DialogState& GetDialogState();

// The question texts.
extern const char* const kQuitQuestion;              // "           Gotta go??"
extern const char* const kDeleteInstrumentQuestion;  // "     Delete Instrument??"
extern const char* const kDeleteSynthQuestion;       // "     Delete Synth??"
extern const char* const kDeleteEffectQuestion;      // "     Delete FX??"
extern const char* const kDeleteSampleQuestion;      // "        Delete sample??"

// Shows the dialog screen when hidden, hides it when shown; 0. Hiding it
// clears the yes, no and Zap callbacks and the question-open flag.
int ToggleDialog(WidgetParams* = nullptr);
// Shows the dialog screen (nothing when it is shown already).
void ShowDialog();
// Hides the dialog screen and clears its answers.
void CloseDialog();
// Fills the question box's state: its picture, the text, the yes operation
// and no = ToggleDialog (the Zap answer cleared); shows nothing.
void SetQuestionState(const char* text, WidgetCallback yes);
// Sets the question state, marks the question open and shows the dialog.
void OpenQuestion(const char* text, WidgetCallback yes);
// The yes or no callback, taken: the three slots are cleared first, so the
// answer may open the next question.
WidgetCallback TakeDialogAnswer(bool yes);
// The quit question; 1.
int AskQuit(WidgetParams* = nullptr);
// The key answer (Y / Enter: yes, N: no): the callback runs without record,
// then the three callbacks and the question-open flag are cleared.
void AnswerQuestionByKey(bool yes);

// Yes operations of the questions.
int ConfirmQuit(WidgetParams* = nullptr);
int ConfirmDeleteInstrument(WidgetParams* = nullptr);
int ConfirmDeleteSample(WidgetParams* = nullptr);
int ConfirmDeleteSynth(WidgetParams* = nullptr);
int ConfirmDeleteEffect(WidgetParams* = nullptr);

// How a question's text lies in the box: a text that fits one line as it
// stands (blanks that centre it included), else broken at blanks into at most
// kQuestionLines lines. A word longer than a line (a path) keeps its start and
// end around "..."; a text that needs more lines ends its last one in "...".
constexpr size_t kQuestionLines = 3;
// whole (may be null) tells whether nothing was shortened or left out.
std::vector<std::string> QuestionLines(const char* text, bool* whole = nullptr);

// Where the question and clearing boxes lie.
constexpr int kDialogX = 280, kDialogY = 200;

// The Zap dialog's answers (the record's data0 of its buttons).
enum ZapAnswer : int { kZapNewSong, kZapClearPatterns, kZapClearInstruments, kZapClearEffects, kZapCancel };
constexpr int kZapAnswerCount = 5;

// The frame's side of the dialog screen: its background, and its regions and
// text (called in the blit pass and again in the locked pass).
void DrawDialogBackground();
void UpdateDialog();

// The save dialog's regions and text come from its owner (the disk operations).
using DialogDrawer = void (*)();
void SetSaveDialogDrawer(DialogDrawer drawer);
DialogDrawer GetSaveDialogDrawer();
