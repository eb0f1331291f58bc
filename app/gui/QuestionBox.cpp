/*
 * Runs one modal box from a single shared DialogState: a caller fills the state, the dialog screen
 * is toggled visible, and the frame's update draws the text and adds the button regions for the
 * current kind. A yes or no, by mouse or key, takes its callback out of the state before running
 * it. Closing goes through the same screen toggle, which also clears the answers and the editor's
 * open flag. Question text is broken to the box's width each time it is drawn.
 */
#include "app/gui/QuestionBox.h"

#include <algorithm>
#include <string>

#include "app/gui/Screen.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/SkinBitmaps.h"
#include "app/video/Font.h"
#include "app/video/Video.h"
#include "engine/core/ShortText.h"
#include "layouts/DialogLayout.h"
#include "layouts/SaveLayout.h"
#include "layouts/ZapLayout.h"

// The leading blanks do the centring, because drawing starts at the left margin; they survive only
// while the whole text fits one line.
const char* const kQuitQuestion = "           Gotta go??";
const char* const kDeleteInstrumentQuestion = "     Delete Instrument??";
const char* const kDeleteSynthQuestion = "     Delete Synth??";
const char* const kDeleteEffectQuestion = "     Delete FX??";
const char* const kDeleteSampleQuestion = "        Delete sample??";

namespace {
GuiEditor* Editor() {
    GScreenManager* const manager = Shell().Manager();
    return manager ? manager->Editor() : nullptr;
}
bool DialogShown() {
    GScreenManager* const manager = Shell().Manager();
    return manager && manager->IsVisible(ScreenId::Dialog);
}

// What a dialog leaves behind when it closes: no answer and no open flag, so
// the next dialog starts from its own callbacks only.
void ClearAnswers() {
    DialogState& d = GetDialogState();
    d.yesCallback = d.noCallback = d.zapCallback = nullptr;
    if (GuiEditor* e = Editor()) e->SetDialogOpen(false);
}

// The mouse answers the way the keys do: the callback is taken and the slots
// cleared before it runs.
int AnswerYesByMouse(WidgetParams*) {
    AnswerQuestionByKey(true);
    return 0;
}
int AnswerNoByMouse(WidgetParams*) {
    AnswerQuestionByKey(false);
    return 0;
}
int ZapAnswerByMouse(WidgetParams* p) {
    // Unlike yes and no, this callback stays in its slot and closing the box is left to it; with
    // none set, every button just closes the box.
    const WidgetCallback zap = GetDialogState().zapCallback;
    if (zap) return zap(p);
    CloseDialog();
    return 0;
}
}  // namespace

DialogState& GetDialogState() {
    static DialogState state;
    return state;
}

int ToggleDialog(WidgetParams*) {
    GScreenManager* const manager = Shell().Manager();
    if (!manager) return 0;
    // Read before the toggle, which changes the answer. Only closing clears: on opening, the
    // callbacks have just been set and must stay.
    const bool closing = DialogShown();
    manager->ToggleScreen(ScreenId::Dialog);
    if (closing) ClearAnswers();
    return 0;
}

void ShowDialog() {
    GScreenManager* const manager = Shell().Manager();
    if (manager && !DialogShown()) manager->ToggleScreen(ScreenId::Dialog);
}

void CloseDialog() {
    // Toggling a hidden box would show it, so in that case only the answers are cleared.
    if (DialogShown()) ToggleDialog();
    else ClearAnswers();
}

void SetQuestionState(const char* text, WidgetCallback yes) {
    DialogState& d = GetDialogState();
    d.dialogKind = kDialogQuestion;
    d.dialogBitmap = kBgDialog;
    d.dialogPressedBitmap = kBgDialog + 1;
    d.yesCallback = yes;
    d.noCallback = ToggleDialog;
    d.zapCallback = nullptr;
    d.questionText = text;
}

void OpenQuestion(const char* text, WidgetCallback yes) {
    if (GuiEditor* e = Editor()) e->SetDialogOpen(true);
    SetQuestionState(text, yes);
    // When the box is already shown this does nothing, and the new text and callbacks take over in
    // place.
    ShowDialog();
}

WidgetCallback TakeDialogAnswer(bool yes) {
    DialogState& d = GetDialogState();
    const WidgetCallback callback = yes ? d.yesCallback : d.noCallback;
    d.yesCallback = d.noCallback = d.zapCallback = nullptr;
    return callback;
}

int AskQuit(WidgetParams*) {
    OpenQuestion(kQuitQuestion, ConfirmQuit);
    return 1;
}

void AnswerQuestionByKey(bool yes) {
    const WidgetCallback cb = TakeDialogAnswer(yes);
    if (GuiEditor* e = Editor()) e->SetDialogOpen(false);
    // The callback runs last: one that opens another question sets the flag and the slots again,
    // and clearing after it would wipe them.
    if (cb) cb(nullptr);
}

int ConfirmQuit(WidgetParams*) {
    // Only passes the request on; unlike the delete answers, it does not toggle the box.
    if (GuiEditor* e = Editor()) e->SetQuit();
    return 0;
}

namespace {
// A delete question's yes: the editor's request, then the box closes.
int Confirm(void (GuiEditor::*request)(), int result) {
    if (GuiEditor* e = Editor()) (e->*request)();
    // This is a toggle, so it relies on the box being shown. It runs even without an editor, so
    // the box still closes.
    ToggleDialog();
    return result;
}
}  // namespace

int ConfirmDeleteInstrument(WidgetParams*) { return Confirm(&GuiEditor::RequestDeleteInstrument, 1); }
int ConfirmDeleteSample(WidgetParams*) { return Confirm(&GuiEditor::RequestDeleteSample, 1); }
int ConfirmDeleteSynth(WidgetParams*) { return Confirm(&GuiEditor::DeleteCurrentSynth, 0); }
int ConfirmDeleteEffect(WidgetParams*) { return Confirm(&GuiEditor::DeleteCurrentEffect, 0); }

void DrawDialogBackground() {
    GVideo* const video = Shell().Video();
    if (!video) return;
    const DialogState& d = GetDialogState();
    if (d.dialogKind == kDialogSave) {
        video->DrawSurface(kSaveLayout.originX, kSaveLayout.originY, int(GetSkinBitmap(kBgSave, false)));
        return;
    }
    video->DrawSurface(kDialogX, kDialogY, int(GetSkinBitmap(d.dialogBitmap, false)));
}

namespace {

DialogDrawer g_saveDrawer = nullptr;

// Lines of the text, the first at its top, the one-line text at (x + 4, y + 28).
constexpr int kQuestionTextX = 4, kOneLineY = 28, kFirstLineY = 21, kLineStep = 13;

size_t QuestionLineChars() {
    // Whole characters between the two margins, at the font's fixed advance: a width of 248 and an
    // advance of 8 would give 240 / 8 = 30.
    return size_t((kDialogLayout.width - 2 * kQuestionTextX) / FontSpecOf(FontId::Std).advance);
}

void DrawQuestionText(const char* text, int x, int y) {
    GFont& font = GetFont(FontId::Std);
    const std::vector<std::string> lines = QuestionLines(text);
    if (lines.size() == 1) {
        font.DrawText(x + kQuestionTextX, y + kOneLineY, lines[0].c_str());
        return;
    }
    // Two lines take the middle of the three places.
    int lineY = y + kFirstLineY + (lines.size() < kQuestionLines ? kLineStep / 2 : 0);
    // Three lines start at y + 21, 34 and 47; two start at y + 27 and 40, since 13 / 2 gives 6.
    for (const std::string& line : lines) {
        font.DrawText(x + kQuestionTextX, lineY, line.c_str());
        lineY += kLineStep;
    }
}

void UpdateQuestion(const DialogState& d) {
    const int x = kDialogX, y = kDialogY;
    if (d.questionText) DrawQuestionText(d.questionText, x, y);
    // The regions receive pointers to these records; being static, they stay valid after the
    // return.
    static WidgetParams yes, no;
    yes.flags = no.flags = kEventRelease;
    const int pressed = int(GetSkinBitmap(d.dialogPressedBitmap, false));
    AddRegionAt(x, y, RegionAt(kDialogLayout, DialogRegion::Yes), AnswerYesByMouse, &yes, pressed);
    AddRegionAt(x, y, RegionAt(kDialogLayout, DialogRegion::No), AnswerNoByMouse, &no, pressed);
}

void UpdateZap(const DialogState& d) {
    const int x = kZapLayout.originX, y = kZapLayout.originY;
    if (d.questionText) GetFont(FontId::Std).DrawText(x + 4, y + 28, d.questionText);
    static WidgetParams answers[kZapAnswerCount];
    // The order must match ZapAnswer, because the index becomes data0: i = 2 is the Instruments
    // button and kZapClearInstruments.
    static const ZapRegion kButtons[kZapAnswerCount] = {ZapRegion::Song, ZapRegion::Patterns, ZapRegion::Instruments,
                                                        ZapRegion::Effects, ZapRegion::Cancel};
    // AddRegionAt adds no region in this mode, so the work ends with the text.
    if (Widgets().Mode() == 1) return;
    const int pressed = int(GetSkinBitmap(d.dialogPressedBitmap, false));
    for (int i = 0; i < kZapAnswerCount; ++i) {
        WidgetParams& p = answers[i];
        p.data0 = uint32_t(i);
        p.flags = kEventRelease;
        AddRegionAt(x, y, RegionAt(kZapLayout, kButtons[i]), ZapAnswerByMouse, &p, pressed);
    }
}

}  // namespace

std::vector<std::string> QuestionLines(const char* text, bool* whole) {
    const std::string all = text ? text : "";
    const size_t perLine = QuestionLineChars();
    if (whole) *whole = true;
    // Returned untouched, blanks included; a null or empty text gives one empty line, so the
    // result always has at least one.
    if (all.size() <= perLine) return {all};
    std::vector<std::string> lines(1);
    bool shortened = false;
    // Words are taken one by one and joined again with single blanks, so leading blanks and wider
    // gaps are lost here.
    for (size_t at = all.find_first_not_of(' '); at != std::string::npos; at = all.find_first_not_of(' ', at)) {
        const size_t end = std::min(all.find(' ', at), all.size());
        const std::string word = ShortenInMiddle(all.substr(at, end - at), perLine);
        // A changed length is the sign that the word was shortened.
        shortened |= word.size() != end - at;
        at = end;
        std::string& line = lines.back();
        // The 1 is the joining blank: with 30 per line and 24 used, a word of 5 still fits (24 + 1
        // + 5), one of 6 does not.
        if (line.empty() || line.size() + 1 + word.size() <= perLine) {
            line += (line.empty() ? "" : " ") + word;
        } else if (lines.size() < kQuestionLines) {
            lines.push_back(word);
        } else {
            // No room left: the last line says there was more, after its last whole word.
            while (line.size() + 4 > perLine) {
                // Words are dropped from the end until four characters are free for the mark; a
                // line without a usable blank is cut to perLine - 4, which ends the loop. This
                // needs a perLine above 4.
                const size_t blank = line.rfind(' ');
                line.resize(blank == std::string::npos || blank == 0 ? perLine - 4 : blank);
            }
            line += " ...";
            shortened = true;
            break;
        }
    }
    if (whole) *whole = !shortened;
    return lines;
}

void SetSaveDialogDrawer(DialogDrawer drawer) { g_saveDrawer = drawer; }

DialogDrawer GetSaveDialogDrawer() { return g_saveDrawer; }

void UpdateDialog() {
    const DialogState& d = GetDialogState();
    switch (d.dialogKind) {
    case kDialogQuestion: UpdateQuestion(d); break;
    case kDialogZap: UpdateZap(d); break;
    case kDialogSave:
        // With no drawer installed, the save box gets no text or regions from here.
        if (g_saveDrawer) g_saveDrawer();
        break;
    default: break;
    }
}
