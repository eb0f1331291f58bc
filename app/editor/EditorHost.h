#pragma once
// What the editor state and the key dispatcher ask of the GUI side: the
// screen manager's visibility rules, the question box, the piano keys, and
// the services the editor screens provide. Start-up installs the GUI core's
// implementation; tests install their own.
#include <cstdint>

#include "app/gui/ScreenId.h"

struct WidgetParams;
using WidgetCallback = int (*)(WidgetParams*);

// Scopes of the advanced-edit transposes.
enum class TransposeScope : int { Track = 0, Pattern = 1, Block = 2 };

// The delete questions of the list keys.
enum class DeleteQuestion : int { Instrument = 0, Synth = 1, Effect = 2, Sample = 3 };

// The sample editor's key operations.
enum class SampleEditOp : int { SelectAll = 0, Cut = 1, Copy = 2, Paste = 3, Crop = 4 };

class EditorHost {
public:
    virtual ~EditorHost() = default;

    // Screens and their visibility rules.
    virtual bool IsScreenVisible(ScreenId screen) = 0;
    virtual void HideScreen(ScreenId screen) = 0;
    virtual void OpenScreen(ScreenId screen) = 0;
    // The disk-operation screen's kind 1..6.
    virtual int DiskOpKind() = 0;

    // Keyboard state the dispatcher shares with the screen manager.
    virtual bool IsTextEditing() = 0;
    virtual void SetModifiers(bool ctrl, bool alt, bool shift) = 0;
    virtual void ToggleF8() = 0;
    // The piano keys: the command used, or -1.
    virtual int NoteForKey(int key, bool pressed) = 0;

    // Question box. SetQuestion fills the question state (kind 1, the yes/no
    // pictures 25 and 26, the text, yes, and ToggleDialog as no) without
    // showing it; ToggleDialog shows the dialog screen when hidden and hides it
    // when shown.
    virtual void SetQuestion(const char* text, WidgetCallback yes) = 0;
    virtual void ToggleDialog() = 0;
    // Fills and shows one of the delete questions with its yes operation.
    virtual void OpenDeleteQuestion(DeleteQuestion which) = 0;
    // The answer's callback; the yes, no and third slots are emptied before it
    // is handed back, so the callback may set up the next question.
    virtual WidgetCallback TakeAnswer(bool yes) = 0;

    // Editor-screen services.
    virtual void OpenZapDialog() = 0;
    virtual void SampleEdit(SampleEditOp op) = 0;
};
