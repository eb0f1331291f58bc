/*
 * Passes calls between the editor state and the screen manager, for the most part as one-line
 * forwards. Calls about screens, modifiers and piano keys go to the screen manager, calls about
 * questions go to the shared DialogState, and the rest read or change GMain. A question takes two
 * steps: its text and callbacks are stored first, and TakeAnswer hands the chosen callback to the
 * caller later. Nothing here runs that callback.
 */
#include "app/editor/GuiLink.h"

#include "app/editor/GMain.h"
#include "app/editor/KeyDispatcher.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/Screen.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/Widgets.h"

bool GuiLink::IsScreenVisible(int screen) { return m_screens.IsVisible(screen); }

void GuiLink::HideScreen(int screen) {
    // Screen() can give null for a number, and hiding is then a no-op.
    if (GScreen* s = m_screens.Screen(screen)) s->visible = false;
}

void GuiLink::OpenScreen(int screen) { m_screens.OpenScreen(screen); }

bool GuiLink::IsTextEditing() { return EditedText() != nullptr; }

void GuiLink::SetModifiers(bool ctrl, bool alt, bool shift) {
    m_screens.ctrlDown = ctrl;
    m_screens.altDown = alt;
    m_screens.shiftDown = shift;
}

void GuiLink::ToggleF8() { m_screens.f8Toggle = !m_screens.f8Toggle; }

int GuiLink::NoteForKey(int key, bool pressed) { return m_screens.NoteForKey(key, pressed); }

// Only fills in the shared dialog state. GMain's dialogOpen is a separate flag that this leaves
// alone.
void GuiLink::SetQuestion(const char* text, WidgetCallback yes) {
    DialogState& d = GetDialogState();
    d.dialogKind = kDialogQuestion;
    d.dialogBitmap = 25;
    d.dialogPressedBitmap = 26;
    d.yesCallback = yes;
    // The leading :: is needed: inside this class the plain name finds the member function, which
    // is not a plain callback.
    d.noCallback = ::ToggleDialog;
    d.questionText = text;
}

void GuiLink::ToggleDialog() { ::ToggleDialog(); }

void GuiLink::OpenDeleteQuestion(DeleteQuestion which) {
    switch (which) {
    case DeleteQuestion::Instrument: OpenQuestion(kDeleteInstrumentQuestion, ConfirmDeleteInstrument); break;
    case DeleteQuestion::Synth: OpenQuestion(kDeleteSynthQuestion, ConfirmDeleteSynth); break;
    case DeleteQuestion::Effect: OpenQuestion(kDeleteEffectQuestion, ConfirmDeleteEffect); break;
    case DeleteQuestion::Sample: OpenQuestion(kDeleteSampleQuestion, ConfirmDeleteSample); break;
    }
}

WidgetCallback GuiLink::TakeAnswer(bool yes) {
    DialogState& d = GetDialogState();
    const WidgetCallback callback = yes ? d.yesCallback : d.noCallback;
    // Cleared before returning, so each answer is handed out once: a second call gives null until
    // a new question is set. The caller runs the callback afterwards, so a callback that sets up
    // another question does not get it wiped here.
    d.yesCallback = d.noCallback = d.zapCallback = nullptr;
    return callback;
}

void GuiLink::ProcessPending() { m_main.ProcessPending(true); }
bool GuiLink::IsEditMode() { return m_main.IsEditMode(); }
bool GuiLink::IsSolo() { return m_main.IsSolo(); }
uint16_t GuiLink::GetCurInstrument() { return uint16_t(m_main.GetCurInstrument()); }
bool GuiLink::IsLoadPending() { return m_main.loadPending != 0; }
bool GuiLink::IsSavePending() { return m_main.savePending != 0; }
const char* GuiLink::LoadFileName() { return m_main.songFileName; }
const char* GuiLink::SaveFileName() { return m_main.songFileName; }
bool GuiLink::IsDialogOpen() { return m_main.dialogOpen != 0; }
void GuiLink::SetDialogOpen(bool open) { m_main.dialogOpen = open ? 1 : 0; }
void GuiLink::SetQuit() { m_main.quit = 1; }
void GuiLink::RequestDeleteInstrument() { m_main.RequestDeleteInstrument(); }
void GuiLink::RequestDeleteSample() { m_main.RequestDeleteSample(); }
// The current synth counts from 1 and the pending slot from 0, so synth 3 is passed as 2. The
// effect number below is passed unchanged.
void GuiLink::DeleteCurrentSynth() { m_main.SetPendingSynth(int(m_main.GetCurSynth()) - 1, nullptr); }
void GuiLink::DeleteCurrentEffect() { m_main.SetPendingEffect(m_main.GetCurEffect(), nullptr); }
void GuiLink::CursorDown() { m_main.CursorDown(); }
void GuiLink::CursorUp() { m_main.CursorUp(); }
void GuiLink::SelectNextInList() { m_main.SelectNextInList(); }
void GuiLink::SelectPrevInList() { m_main.SelectPrevInList(); }
int GuiLink::GetCursorColumn() { return m_main.GetCursorColumn(); }
// A global despite its prefix, the same one the octave keys change, so a new octave shows here at
// once.
int GuiLink::GetOctave() { return m_nOctaveOffset; }
bool GuiLink::MixerShowsSynths() { return m_main.mixerShowsSynths != 0; }

void GuiLink::PlayNote(GScreenManager& manager, int note, bool absolute, int velocity) {
    m_main.PlayNote(note, absolute, velocity, manager.noteTrack);
}

void GuiLink::ApplyDisplaySettings(bool softwareCursor, bool hexNumbers) {
    m_main.softwareCursor = softwareCursor ? 1 : 0;
    m_main.patternNumberModeNext = hexNumbers ? 1 : 0;
}

void GuiLink::SetMidiInDeviceNext(int device) { m_main.midiInDeviceNext = uint32_t(device); }
void GuiLink::ApplyEngineSettings() { m_main.ApplyEngineSettings(); }
