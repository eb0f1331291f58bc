/*
 * Declares one object that serves as both interfaces, so it can be handed to code that expects an
 * EditorHost and to code that expects a GuiEditor. It works on a GMain and a GScreenManager given
 * at construction and keeps almost no state of its own. The disk-operation kind is the exception.
 */
#pragma once
// The editor state and the GUI core joined: the screen manager, the question
// box and the text fields answer the editor's questions (EditorHost), and the
// editor state answers the frame's (GuiEditor).
#include "app/editor/EditorHost.h"
#include "app/gui/GuiLinks.h"

// Forward declarations are enough here because the class holds only references. The source file
// includes the full definitions.
class GMain;
class GScreenManager;

class GuiLink : public EditorHost, public GuiEditor {
public:
    GuiLink(GMain& main, GScreenManager& screens) : m_main(main), m_screens(screens) {}

    // The disk-operation screen's kind (1 songs, 2 instruments or samples ... 6 games).
    int diskOpKind = 1;

    // EditorHost
    bool IsScreenVisible(int screen) override;
    void HideScreen(int screen) override;
    void OpenScreen(int screen) override;
    // Answers from the public field, which no method of this class changes: it stays 1 until
    // outside code assigns it.
    int DiskOpKind() override { return diskOpKind; }
    bool IsTextEditing() override;
    void SetModifiers(bool ctrl, bool alt, bool shift) override;
    void ToggleF8() override;
    int NoteForKey(int key, bool pressed) override;
    void SetQuestion(const char* text, WidgetCallback yes) override;
    void ToggleDialog() override;
    void OpenDeleteQuestion(DeleteQuestion which) override;
    WidgetCallback TakeAnswer(bool yes) override;
    void OpenZapDialog() override {}
    void SampleEdit(SampleEditOp) override {}

    // GuiEditor
    void ProcessPending() override;
    bool IsEditMode() override;
    bool IsSolo() override;
    uint16_t GetCurInstrument() override;
    bool IsLoadPending() override;
    bool IsSavePending() override;
    const char* LoadFileName() override;
    const char* SaveFileName() override;
    bool IsDialogOpen() override;
    void SetDialogOpen(bool open) override;
    void SetQuit() override;
    void RequestDeleteInstrument() override;
    void RequestDeleteSample() override;
    void DeleteCurrentSynth() override;
    void DeleteCurrentEffect() override;
    void CursorDown() override;
    void CursorUp() override;
    void SelectNextInList() override;
    void SelectPrevInList() override;
    int GetCursorColumn() override;
    int GetOctave() override;
    bool MixerShowsSynths() override;
    void PlayNote(GScreenManager& manager, int note, bool absolute, int velocity) override;
    void ApplyDisplaySettings(bool softwareCursor, bool hexNumbers) override;
    void SetMidiInDeviceNext(int device) override;
    void ApplyEngineSettings() override;

private:
    // Neither object is owned. Both must outlive this one, and the reference members also rule out
    // assigning one GuiLink to another.
    GMain& m_main;
    GScreenManager& m_screens;
};
