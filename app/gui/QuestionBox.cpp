#include "app/gui/QuestionBox.h"

#include "app/gui/ScreenManager.h"
#include "app/gui/SkinBitmaps.h"
#include "app/shell/AppGlobals.h"
#include "app/video/Font.h"
#include "app/video/Video.h"

const char* const kQuitQuestion = "           Gotta go??";
const char* const kDeleteInstrumentQuestion = "     Delete Instrument??";
const char* const kDeleteSynthQuestion = "     Delete Synth??";
const char* const kDeleteEffectQuestion = "     Delete FX??";
const char* const kDeleteSampleQuestion = "        Delete sample??";

namespace {
GuiEditor* Editor() { return m_pScreenManager ? m_pScreenManager->Editor() : nullptr; }
}  // namespace

DialogState& GetDialogState() {
    static DialogState state;
    return state;
}

int ToggleDialog(WidgetParams*) {
    if (m_pScreenManager) m_pScreenManager->ToggleScreen(ScreenId::Dialog);
    return 0;
}

void OpenQuestion(const char* text, WidgetCallback yes) {
    if (GuiEditor* e = Editor()) e->SetDialogOpen(true);
    DialogState& d = GetDialogState();
    d.dialogKind = kDialogQuestion;
    d.dialogBitmap = 25;
    d.dialogPressedBitmap = 26;
    d.yesCallback = yes;
    d.noCallback = ToggleDialog;
    d.questionText = text;
    ToggleDialog();
}

int AskQuit(WidgetParams*) {
    OpenQuestion(kQuitQuestion, ConfirmQuit);
    return 1;
}

void AnswerQuestionByKey(bool yes) {
    DialogState& d = GetDialogState();
    WidgetCallback cb = yes ? d.yesCallback : d.noCallback;
    // The slots are cleared first, so the answer may open the next question.
    d.yesCallback = d.noCallback = d.zapCallback = nullptr;
    if (GuiEditor* e = Editor()) e->SetDialogOpen(false);
    if (cb) cb(nullptr);
}

int ConfirmQuit(WidgetParams*) {
    if (GuiEditor* e = Editor()) e->SetQuit();
    return 0;
}

namespace {
// A delete question's yes: the editor's request, then the box closes.
int Confirm(void (GuiEditor::*request)(), int result) {
    if (GuiEditor* e = Editor()) (e->*request)();
    ToggleDialog();
    return result;
}
}  // namespace

int ConfirmDeleteInstrument(WidgetParams*) { return Confirm(&GuiEditor::RequestDeleteInstrument, 1); }
int ConfirmDeleteSample(WidgetParams*) { return Confirm(&GuiEditor::RequestDeleteSample, 1); }
int ConfirmDeleteSynth(WidgetParams*) { return Confirm(&GuiEditor::DeleteCurrentSynth, 0); }
int ConfirmDeleteEffect(WidgetParams*) { return Confirm(&GuiEditor::DeleteCurrentEffect, 0); }

void DrawDialogBackground() {
    if (!m_pVideo) return;
    const DialogState& d = GetDialogState();
    if (d.dialogKind == kDialogSave)
        m_pVideo->DrawSurface(kSaveDialogX, kSaveDialogY, int(GetSkinBitmap(64, false)));
    else
        m_pVideo->DrawSurface(kDialogX, kDialogY, int(GetSkinBitmap(d.dialogBitmap, false)));
}

void UpdateDialog() {
    const DialogState& d = GetDialogState();
    if (d.dialogKind != kDialogQuestion) return;
    const int x = kDialogX, y = kDialogY;
    if (d.questionText) GetFont(FontId::Std).DrawText(x + 4, y + 28, d.questionText);
    static WidgetParams yes, no;
    yes.flags = no.flags = kEventRelease;
    const int pressed = int(GetSkinBitmap(d.dialogPressedBitmap, false));
    GWidgets& w = Widgets();
    w.AddTextRegion(x + 48, y + 61, 7, " Yes ", d.yesCallback, 0, &yes, x, y, pressed);
    w.AddTextRegion(x + 145, y + 61, 7, " No  ", d.noCallback, 0, &no, x, y, pressed);
}
