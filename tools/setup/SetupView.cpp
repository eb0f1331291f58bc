/*
 * Builds the setup tool's windows with FLTK and passes what the user does on to SetupModel. In the
 * main window a callback for a list, check box, depth button or the wait time changes the model
 * and then calls Refresh, which writes the model's state back into the widgets. The folder, mouse
 * and keyboard windows last for one run and edit the same model at once, with no cancel step; the
 * files are written only through Save. FLTK callbacks carry plain pointers here, so the objects
 * behind them must live as long as the widgets that use them.
 */
#include "tools/setup/SetupView.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Round_Button.H>
#include <SDL.h>

#include <set>
#include <string>

#include "platform/dialog/Banner.h"
#include "platform/dialog/FolderPicker.h"
#include "platform/dialog/MessageBox.h"
#include "platform/dialog/OpenLink.h"
#include "platform/fs/Fs.h"
#include "platform/timer/Timer.h"

namespace setup {

namespace {

constexpr const char* kTitle = "Orvel Rivuved Config beta 0.81";
constexpr const char* kReadme = "README.md";

// Run once per list, before it is filled. FL_WHEN_CHANGED makes the callback run as soon as the
// selected line changes.
void PrepareList(Fl_Hold_Browser* list) {
    // FLTK browsers read '@' at the start of a line as a format code; 0 turns that off.
    list->format_char(0);  // device names are shown as they are
    list->when(FL_WHEN_CHANGED);
}

void Fill(Fl_Hold_Browser* list, const std::vector<std::string>& items, int selected) {
    list->clear();
    for (const std::string& s : items) list->add(s.c_str());
    if (selected >= 0 && selected < int(items.size())) list->select(selected + 1);
}

// The X11 keysym ISO_Level3_Shift. SdlScancodeOf turns it into right Alt, and Dispatch compares
// with it to set FeedKey's altGr flag, which a plain FL_Alt_R does not set.
constexpr int kFlIsoLevel3Shift = 0xfe03;  // AltGr on X11 keyboards

// The SDL scan code of an FLTK key (SDL_SCANCODE_UNKNOWN for keys the tracker does not read).
int SdlScancodeOf(int key) {
    // Both sides number the letters in alphabetical order, so the offset carries over: 'c' is 2
    // past 'a' and gives SDL_SCANCODE_A + 2, which is SDL_SCANCODE_C.
    if (key >= 'a' && key <= 'z') return SDL_SCANCODE_A + (key - 'a');
    // SDL places 0 after 9, not before 1, so the range stops at '1'..'9' and zero has its own case
    // below. The keypad digits are split the same way.
    if (key >= '1' && key <= '9') return SDL_SCANCODE_1 + (key - '1');
    // FL_F + n is function key n: FL_F + 5 gives SDL_SCANCODE_F1 + 4, which is F5. Keys past F12
    // fall through to the switch and end as unknown.
    if (key >= FL_F + 1 && key <= FL_F + 12) return SDL_SCANCODE_F1 + (key - FL_F - 1);
    if (key >= FL_KP + '1' && key <= FL_KP + '9') return SDL_SCANCODE_KP_1 + (key - FL_KP - '1');
    switch (key) {
    case '0': return SDL_SCANCODE_0;
    case ' ': return SDL_SCANCODE_SPACE;
    case ',': return SDL_SCANCODE_COMMA;
    case '.': return SDL_SCANCODE_PERIOD;
    case '/': return SDL_SCANCODE_SLASH;
    case ';': return SDL_SCANCODE_SEMICOLON;
    case '\'': return SDL_SCANCODE_APOSTROPHE;
    case '[': return SDL_SCANCODE_LEFTBRACKET;
    case ']': return SDL_SCANCODE_RIGHTBRACKET;
    case '\\': return SDL_SCANCODE_BACKSLASH;
    case '-': return SDL_SCANCODE_MINUS;
    case '=': return SDL_SCANCODE_EQUALS;
    case '`': return SDL_SCANCODE_GRAVE;
    // The extra key beside left Shift on ISO keyboards, which is separate from the backslash key
    // above.
    case '<': return SDL_SCANCODE_NONUSBACKSLASH;
    case FL_Escape: return SDL_SCANCODE_ESCAPE;
    case FL_BackSpace: return SDL_SCANCODE_BACKSPACE;
    case FL_Tab: return SDL_SCANCODE_TAB;
    case FL_Enter: return SDL_SCANCODE_RETURN;
    case FL_Pause: return SDL_SCANCODE_PAUSE;
    case FL_Scroll_Lock: return SDL_SCANCODE_SCROLLLOCK;
    case FL_Print: return SDL_SCANCODE_PRINTSCREEN;
    case FL_Home: return SDL_SCANCODE_HOME;
    case FL_End: return SDL_SCANCODE_END;
    case FL_Left: return SDL_SCANCODE_LEFT;
    case FL_Up: return SDL_SCANCODE_UP;
    case FL_Right: return SDL_SCANCODE_RIGHT;
    case FL_Down: return SDL_SCANCODE_DOWN;
    case FL_Page_Up: return SDL_SCANCODE_PAGEUP;
    case FL_Page_Down: return SDL_SCANCODE_PAGEDOWN;
    case FL_Insert: return SDL_SCANCODE_INSERT;
    case FL_Delete: return SDL_SCANCODE_DELETE;
    case FL_Menu: return SDL_SCANCODE_APPLICATION;
    case FL_Num_Lock: return SDL_SCANCODE_NUMLOCKCLEAR;
    case FL_Caps_Lock: return SDL_SCANCODE_CAPSLOCK;
    case FL_Shift_L: return SDL_SCANCODE_LSHIFT;
    case FL_Shift_R: return SDL_SCANCODE_RSHIFT;
    case FL_Control_L: return SDL_SCANCODE_LCTRL;
    case FL_Control_R: return SDL_SCANCODE_RCTRL;
    case FL_Alt_L: return SDL_SCANCODE_LALT;
    case FL_Alt_R: return SDL_SCANCODE_RALT;
    // Shares a scan code with FL_Alt_R; only the altGr argument of FeedKey tells the two apart.
    case kFlIsoLevel3Shift: return SDL_SCANCODE_RALT;
    case FL_Meta_L: return SDL_SCANCODE_LGUI;
    case FL_Meta_R: return SDL_SCANCODE_RGUI;
    case FL_KP + '0': return SDL_SCANCODE_KP_0;
    case FL_KP + '/': return SDL_SCANCODE_KP_DIVIDE;
    case FL_KP + '*': return SDL_SCANCODE_KP_MULTIPLY;
    case FL_KP + '-': return SDL_SCANCODE_KP_MINUS;
    case FL_KP + '+': return SDL_SCANCODE_KP_PLUS;
    case FL_KP + '.': return SDL_SCANCODE_KP_PERIOD;
    case FL_KP_Enter: return SDL_SCANCODE_KP_ENTER;
    default: return SDL_SCANCODE_UNKNOWN;
    }
}

// The widgets are locals declared after the window, so they are destroyed before it and each
// leaves the window's child list first. Declaring one ahead of the window would make the window
// delete an object on the stack.
void ShowAbout() {
    Fl_Double_Window about(360, 190, "About SetupTool");
    plat::Banner banner(10, 10, 340, 50, "Rivuved SetupTool", plat::FileUrl(kReadme));
    banner.tooltip("Rivuved");
    Fl_Box text(10, 66, 340, 76,
                "Edits the sound output, display, folders, mouse wheel\n"
                "and key bindings of the tracker in this folder.\n"
                "\"Save\" writes Orvel.cfg and Keyb.cfg;\n"
                "closing the window keeps the files as they were.");
    text.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    text.labelsize(12);
    Fl_Button readme(10, 152, 110, 26, "Read me");
    readme.tooltip("Opens the tracker's README");
    readme.callback([](Fl_Widget*, void*) { plat::OpenLinkOrSay(plat::FileUrl(kReadme)); });
    Fl_Button ok(270, 152, 80, 26, "OK");
    // Hiding the window is what closes it; the other dialogs' OK buttons do the same, since their
    // changes are already in the model.
    ok.callback([](Fl_Widget* w, void*) { w->window()->hide(); });
    about.end();
    plat::RunModal(about);
}

// fields must hold kFolderButtonCount widgets in FolderButton order, because the loop index serves
// as both the array index and the enum value.
void ShowFolderTexts(const SetupModel& model, Fl_Output* const* fields) {
    for (int i = 0; i < kFolderButtonCount; ++i) fields[i]->value(model.FolderText(FolderButton(i)).c_str());
}

// Each button's callback gets the address of its own slot, which names the model, the folder and
// the shared field array. Slots and fields are locals, so they must stay in scope until RunModal
// returns.
void ShowFolders(SetupModel& model) {
    Fl_Double_Window dialog(470, 330, "Setup Directories");
    Fl_Output* fields[kFolderButtonCount] = {};
    struct Slot {
        SetupModel* model;
        FolderButton button;
        Fl_Output** fields;
    } slots[kFolderButtonCount];
    for (int i = 0; i < kFolderButtonCount; ++i) {
        // Rows are 34 pixels apart: the last one, i = 7, starts at 12 + 238 = 250 and ends at 276,
        // above the OK button at 292. A further row would need a taller window.
        const int y = 12 + i * 34;
        auto* b = new Fl_Button(10, y, 90, 26, kFolderButtonNames[i]);
        fields[i] = new Fl_Output(108, y, 352, 26);
        slots[i] = {&model, FolderButton(i), fields};
        // FolderText is empty for Skin and there is no setting to fill, so the row is shown greyed
        // out and gets no callback.
        if (FolderButton(i) == FolderButton::Skin) {
            b->deactivate();
            b->tooltip("The skin is chosen in the tracker's disk operations");
            continue;
        }
        b->callback(
            [](Fl_Widget*, void* data) {
                Slot& s = *static_cast<Slot*>(data);
                const std::string current = s.model->FolderText(s.button);
                const std::optional<std::string> picked =
                    plat::PickFolder("Select Directory", current.empty() ? plat::GetCurrentFolder() : current);
                // No folder was picked, so neither the model nor the fields change.
                if (!picked) return;
                switch (s.model->SetFolder(s.button, *picked)) {
                case FolderResult::TooLong:
                    plat::ShowMessageBox("ERROR", "The folder's path is too long (at most 1023 characters).",
                                         plat::BoxButtons::Ok, plat::BoxIcon::Error);
                    break;
                case FolderResult::Unquotable:
                    plat::ShowMessageBox("ERROR", "Orvel.cfg cannot hold a folder whose path has a double quote "
                                         "or a line break; pick another folder.",
                                         plat::BoxButtons::Ok, plat::BoxIcon::Error);
                    break;
                case FolderResult::Set:
                case FolderResult::NoSetting: break;
                }
                // Reads all the fields back from the model, also after an error message, so a
                // refused path is never shown as if it had been set.
                ShowFolderTexts(*s.model, s.fields);
            },
            &slots[i]);
    }
    ShowFolderTexts(model, fields);
    Fl_Button ok(380, 292, 80, 28, "OK");
    ok.callback([](Fl_Widget* w, void*) { w->window()->hide(); });
    dialog.end();
    plat::RunModal(dialog);
}

// Gives each wheel binding a choice whose entry numbers are the action values, so the choice's
// value goes to SetWheelAction unchanged. A pick takes effect in the model at once.
void ShowMouse(SetupModel& model) {
    Fl_Double_Window dialog(380, 200, "Mouse");
    struct Slot {
        SetupModel* model;
        int binding;
    } slots[GConfig::kMouseBindings];
    // Items made directly: added by text, the '/' of a name would open a submenu.
    static Fl_Menu_Item items[kWheelActionCount + 1] = {};
    for (int a = 0; a < kWheelActionCount; ++a) items[a].text = kWheelActionNames[a];
    for (int i = 0; i < GConfig::kMouseBindings; ++i) {
        auto* c = new Fl_Choice(110, 12 + i * 34, 260, 26, kWheelBindingNames[i]);
        c->menu(items);
        // An action outside the list is shown as the first entry. This only sets the display; the
        // model is written when the user picks an entry.
        c->value(model.WheelAction(i) >= 0 && model.WheelAction(i) < kWheelActionCount ? model.WheelAction(i) : 0);
        slots[i] = {&model, i};
        c->callback(
            [](Fl_Widget* w, void* data) {
                Slot& s = *static_cast<Slot*>(data);
                s.model->SetWheelAction(s.binding, static_cast<Fl_Choice*>(w)->value());
            },
            &slots[i]);
    }
    Fl_Button ok(290, 160, 80, 28, "OK");
    ok.callback([](Fl_Widget* w, void*) { w->window()->hide(); });
    dialog.end();
    plat::RunModal(dialog);
}

// The keyboard dialog; every key transition while it is open goes to the editor's reader.
class KeyboardDialog {
public:
    explicit KeyboardDialog(KeyCommandTable& table) : m_editor(table) {}

    // Builds the window, runs it with the key dispatch in place and undoes that before returning.
    // The widget pointers kept in members are valid only during this call, because the window is a
    // local and deletes its children.
    void Run() {
        Fl_Double_Window dialog(520, 380, "Keyboard Config");
        m_categories = new Fl_Hold_Browser(10, 30, 170, 290, "Category");
        m_categories->align(FL_ALIGN_TOP_LEFT);
        PrepareList(m_categories);
        for (int c = 0; c < KeyBindingEditor::kCategoryCount; ++c)
            m_categories->add(KeyBindingEditor::CategoryName(c).c_str());
        // Matches the editor, which starts in category 0. No callback runs for this, so
        // FillActions is called by hand once all the widgets exist.
        m_categories->select(1);
        m_categories->callback([](Fl_Widget* w, void* d) {
            auto* self = static_cast<KeyboardDialog*>(d);
            const int line = static_cast<Fl_Hold_Browser*>(w)->value();
            if (line > 0) self->m_editor.SelectCategory(line - 1);
            self->FillActions();
        }, this);
        m_actions = new Fl_Hold_Browser(190, 30, 320, 200, "Action");
        m_actions->align(FL_ALIGN_TOP_LEFT);
        PrepareList(m_actions);
        m_actions->callback([](Fl_Widget* w, void* d) {
            auto* self = static_cast<KeyboardDialog*>(d);
            // Lines count from 1, so no selected line reaches the editor as row -1, the value it
            // uses for no command.
            self->m_editor.SelectRow(static_cast<Fl_Hold_Browser*>(w)->value() - 1);
            self->ShowBinding();
        }, this);
        m_keys = new Fl_Output(240, 238, 270, 26, "Key/s");
        m_assign = new Fl_Button(190, 270, 110, 26, "Assign new");
        m_assign->callback([](Fl_Widget*, void* d) { static_cast<KeyboardDialog*>(d)->Assign(); }, this);
        auto* hint = new Fl_Box(304, 268, 206, 52,
                                "Press \"Assign new\" button. After it you have 2 seconds for press the keys shortcut.");
        hint->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
        hint->labelsize(11);
        auto* reset = new Fl_Button(10, 340, 120, 28, "Reset all Keys");
        reset->callback([](Fl_Widget*, void* d) {
            auto* self = static_cast<KeyboardDialog*>(d);
            self->m_editor.ResetAllKeys();
            self->FillActions();
        }, this);
        auto* ok = new Fl_Button(430, 340, 80, 28, "OK");
        ok->callback([](Fl_Widget* w, void*) { w->window()->hide(); });
        dialog.end();
        FillActions();

        // Set before the dispatch function is installed, since Dispatch finds the dialog through
        // it.
        s_current = this;
        Fl_Event_Dispatch previous = Fl::event_dispatch();
        Fl::event_dispatch(Dispatch);
        plat::RunModal(dialog);
        // Puts back the handler that was there before, so key events no longer pass through this
        // object.
        Fl::event_dispatch(previous);
        // The dialog can be closed by mouse while a capture is running. Without this the timer
        // would fire later and call CaptureDone on a destroyed object and deleted widgets.
        Fl::remove_timeout(CaptureDone, this);
        s_current = nullptr;
    }

private:
    // Rebuilds the action list after the category or the bindings change. The selected row comes
    // from the editor, and an empty category (row -1) selects nothing.
    void FillActions() {
        m_actions->clear();
        for (const KeyBindingEditor::Action& a : m_editor.Actions()) m_actions->add(a.name.c_str());
        if (m_editor.SelectedRow() >= 0) m_actions->select(m_editor.SelectedRow() + 1);
        ShowBinding();
    }

    void ShowBinding() { m_keys->value(m_editor.BindingText().c_str()); }

    // Starts a capture, unless one is already running or no command is selected. The button stays
    // off until CaptureDone, so one timer runs at a time.
    void Assign() {
        if (m_editor.IsCapturing() || m_editor.SelectedRow() < 0) return;
        m_editor.BeginCapture();
        m_keys->value("... press the keys now ...");
        m_assign->deactivate();
        // FLTK takes seconds: 2000 / 1000.0 is 2.0.
        Fl::add_timeout(KeyBindingEditor::kCaptureMs / 1000.0, CaptureDone, this);
    }

    // Timer callback at the end of the capture. FinishCapture's result is not needed: the binding
    // text is read again either way, which replaces the prompt with the new binding or the one
    // that was kept.
    static void CaptureDone(void* d) {
        auto* self = static_cast<KeyboardDialog*>(d);
        self->m_editor.FinishCapture();
        self->m_assign->activate();
        self->ShowBinding();
    }

    // Key transitions reach the reader without auto-repeat; while a capture runs
    // they are kept from the dialog's buttons.
    static int Dispatch(int event, Fl_Window* window) {
        KeyboardDialog* self = s_current;
        if (self && (event == FL_KEYDOWN || event == FL_KEYUP)) {
            const int key = Fl::event_key();
            const bool down = event == FL_KEYDOWN;
            // A held key sends further key-down events. Only the first finds the key absent from
            // m_held, so holding K and letting go feeds one press and one release. A key held
            // since before the capture must be released and pressed again to count.
            const bool repeat = down && self->m_held.count(key) != 0;
            if (down) self->m_held.insert(key);
            else self->m_held.erase(key);
            const int sc = SdlScancodeOf(key);
            if (!repeat && sc != SDL_SCANCODE_UNKNOWN)
                self->m_editor.FeedKey(sc, down, key == kFlIsoLevel3Shift, plat::TimeGetTime());
            // Returning 1 tells FLTK the event was used. Otherwise a Space or Escape meant for the
            // binding would press a button or close the dialog.
            if (self->m_editor.IsCapturing()) return 1;
        }
        return Fl::handle_(event, window);
    }

    // The dispatch hook is a plain function with no user data, so the running dialog is found
    // through this pointer. It allows one keyboard dialog at a time.
    static inline KeyboardDialog* s_current = nullptr;
    KeyBindingEditor m_editor;
    // FLTK key codes now down, including keys that have no scan code.
    std::set<int> m_held;
    Fl_Hold_Browser* m_categories = nullptr;
    Fl_Hold_Browser* m_actions = nullptr;
    Fl_Output* m_keys = nullptr;
    Fl_Button* m_assign = nullptr;
};

}  // namespace

// The main window's widgets and the callbacks' shared state. The pointers do not own anything: the
// window deletes its children, and ~SetupView deletes the window. It lives on the heap behind m_w,
// so the address given to callbacks stays the same.
struct SetupView::Widgets {
    SetupModel* model = nullptr;
    Fl_Double_Window* window = nullptr;
    Fl_Hold_Browser* mode = nullptr;
    Fl_Hold_Browser* device = nullptr;
    Fl_Hold_Browser* rate = nullptr;
    Fl_Check_Button* checks[4] = {};
    Fl_Round_Button* bits[3] = {};
    Fl_Input* wait = nullptr;
    Fl_Button* save = nullptr;
    plat::DialogActions buttons;  // what a script may press, by name
    // True while the wait-time callback runs; Refresh then leaves the field alone if its text
    // already matches.
    bool inWaitTime = false;

    // Writes the whole model state into the widgets. The check boxes follow DisplayCheck order and
    // the depth buttons FULLSCREEN_BITS 0..2, so neither array may be reordered alone.
    void Refresh() {
        std::vector<std::string> modes(std::begin(kModeNames), std::end(kModeNames));
        Fill(mode, modes, model->Mode());
        Fill(device, model->Devices(), model->Device());
        Fill(rate, model->Rates(), model->RateIndex());
        for (int i = 0; i < 4; ++i) checks[i]->value(model->IsChecked(DisplayCheck(i)) ? 1 : 0);
        for (int i = 0; i < 3; ++i) bits[i]->value(model->FullscreenBits() == i ? 1 : 0);
        // While the user types, the text is replaced only when the model reads it differently, so
        // that typing is not disturbed. Outside typing it is always set from the model.
        if (!inWaitTime || wait->value() != model->WaitTimeText()) wait->value(model->WaitTimeText().c_str());
    }

    // A line picked in one of the sound lists selects its entry, then all show again.
    template <void (SetupModel::*Select)(int)>
    static void OnPick(Fl_Widget* list, void* d) {
        auto& self = *static_cast<Widgets*>(d);
        const int line = static_cast<Fl_Hold_Browser*>(list)->value();
        if (line > 0) (self.model->*Select)(line - 1);
        self.Refresh();
    }

    // On failure the windows stay open with the settings still in memory. On success every open
    // window is hidden, which ends the FLTK loop and with it the program's dialog.
    void Save() {
        if (!model->Save()) {
            const std::string folder = model->Folder().empty() ? std::string(".") : model->Folder();
            plat::ShowMessageBox("ERROR",
                                 std::string("Can't save ") + kConfigFileName + " and " + kKeyFileName + " in " +
                                     folder + ". The settings stay open; try again or close without saving.",
                                 plat::BoxButtons::Ok, plat::BoxIcon::Error);
            return;
        }
        while (Fl::first_window()) Fl::first_window()->hide();
    }
};

// Widgets created between a group's constructor and its end() become its children, so the order of
// the new and end() calls decides the layout tree and who deletes what. Refresh comes last because
// it touches widgets from all the groups.
SetupView::SetupView(SetupModel& model) : m_w(std::make_unique<Widgets>()) {
    Widgets& w = *m_w;
    w.model = &model;
    w.window = new Fl_Double_Window(560, 420, kTitle);
    new plat::Banner(8, 8, 544, 50, "Rivuved Setup");

    auto* sound = new Fl_Group(8, 76, 544, 160, "Sound");
    sound->box(FL_ENGRAVED_FRAME);
    sound->align(FL_ALIGN_TOP_LEFT);
    w.mode = new Fl_Hold_Browser(16, 100, 236, 100, "Mode");
    w.device = new Fl_Hold_Browser(258, 100, 190, 100, "Device");
    w.rate = new Fl_Hold_Browser(454, 100, 90, 100, "Sample Rate");
    for (Fl_Hold_Browser* list : {w.mode, w.device, w.rate}) {
        list->align(FL_ALIGN_TOP_LEFT);
        list->textsize(12);
        PrepareList(list);
    }
    w.mode->callback(Widgets::OnPick<&SetupModel::SelectMode>, &w);
    w.device->callback(Widgets::OnPick<&SetupModel::SelectDevice>, &w);
    w.rate->callback(Widgets::OnPick<&SetupModel::SelectRate>, &w);
    auto* panel = new Fl_Button(16, 206, 150, 24, "ASIO Control Panel");
    panel->tooltip("The control panel of the JACK mode's driver");
    panel->callback([](Fl_Widget*, void* d) {
        auto& self = *static_cast<Widgets*>(d);
        switch (self.model->OpenControlPanel()) {
        case PanelResult::NotJackMode:
            plat::ShowMessageBox("ERROR", "ASIO Output Mode not selected", plat::BoxButtons::Ok, plat::BoxIcon::Error);
            break;
        case PanelResult::Failed:
            plat::ShowMessageBox("ERROR", "ASIO Control Panel can't be initialized", plat::BoxButtons::Ok,
                                 plat::BoxIcon::Error);
            break;
        case PanelResult::Opened: break;
        }
    }, &w);
    sound->end();

    auto* video = new Fl_Group(8, 254, 544, 110, "Video");
    video->box(FL_ENGRAVED_FRAME);
    video->align(FL_ALIGN_TOP_LEFT);
    static const char* const kCheckNames[4] = {"Force to Blit", "Hardware Mouse", "Full Screen", "Load Gfx when needed"};
    for (int i = 0; i < 4; ++i) {
        w.checks[i] = new Fl_Check_Button(16, 260 + i * 24, 170, 24, kCheckNames[i]);
        w.checks[i]->callback([](Fl_Widget* b, void* d) {
            auto& self = *static_cast<Widgets*>(d);
            for (int k = 0; k < 4; ++k)
                if (self.checks[k] == b) self.model->SetChecked(DisplayCheck(k), self.checks[k]->value() != 0);
            self.Refresh();
        }, &w);
    }
    // FLTK radio buttons switch each other off within one parent, so the depth buttons get a group
    // of their own.
    auto* depth = new Fl_Group(220, 260, 110, 96);
    static const char* const kBitNames[3] = {"16bit", "24bit", "32bit"};
    for (int i = 0; i < 3; ++i) {
        w.bits[i] = new Fl_Round_Button(224, 260 + i * 24, 100, 24, kBitNames[i]);
        w.bits[i]->type(FL_RADIO_BUTTON);
        w.bits[i]->callback([](Fl_Widget* b, void* d) {
            auto& self = *static_cast<Widgets*>(d);
            for (int k = 0; k < 3; ++k)
                if (self.bits[k] == b) self.model->SetFullscreenBits(k);
            self.Refresh();
        }, &w);
    }
    // The 24-bit button cannot be picked but keeps its place, so that index 2 still means 32bit.
    // It can still show as set if the configuration holds 1.
    w.bits[1]->deactivate();
    depth->end();
    w.wait = new Fl_Input(470, 262, 60, 24, "Wait Time");
    w.wait->when(FL_WHEN_CHANGED);
    w.wait->tooltip("Milliseconds the tracker rests after each frame (0..200)");
    w.wait->callback([](Fl_Widget* b, void* d) {
        auto& self = *static_cast<Widgets*>(d);
        if (self.inWaitTime) return;
        // Set around the model call and Refresh, so that Refresh knows the change came from this
        // field and a nested callback returns at once.
        self.inWaitTime = true;
        self.model->SetWaitTimeText(static_cast<Fl_Input*>(b)->value());
        self.Refresh();
        self.inWaitTime = false;
    }, &w);
    video->end();

    auto* keys = new Fl_Button(8, 378, 146, 30, "Keyboard Shortcuts");
    keys->callback([](Fl_Widget*, void* d) {
        auto& self = *static_cast<Widgets*>(d);
        // The editor works directly on the model's key table, so new bindings remain after the
        // dialog closes and reach the key file with the next Save.
        KeyboardDialog dialog(self.model->Config().keyTable);
        dialog.Run();
    }, &w);
    // do_callback runs the same code as a click, so a script and a user take the same path.
    w.buttons["keyboard"] = [keys] { keys->do_callback(); };
    auto* mouse = new Fl_Button(160, 378, 70, 30, "Mouse");
    mouse->callback([](Fl_Widget*, void* d) { ShowMouse(*static_cast<Widgets*>(d)->model); }, &w);
    w.buttons["mouse"] = [mouse] { mouse->do_callback(); };
    auto* folders = new Fl_Button(236, 378, 140, 30, "Setup Directories");
    folders->callback([](Fl_Widget*, void* d) {
        auto& self = *static_cast<Widgets*>(d);
        ShowFolders(*self.model);
    }, &w);
    w.buttons["folders"] = [folders] { folders->do_callback(); };
    auto* about = new Fl_Button(382, 378, 50, 30, "About");
    about->tooltip("About SetupTool");
    about->callback([](Fl_Widget*, void*) { ShowAbout(); });
    w.buttons["about"] = [about] { about->do_callback(); };
    auto* help = new Fl_Button(438, 378, 50, 30, "Help");
    help->deactivate();
    w.save = new Fl_Button(494, 378, 58, 30, "Save");
    w.save->tooltip("Writes Orvel.cfg and Keyb.cfg and ends");
    w.save->callback([](Fl_Widget*, void* d) { static_cast<Widgets*>(d)->Save(); }, &w);
    w.buttons["save"] = [&w] { w.Save(); };
    w.window->end();
    w.Refresh();
}

// Deleting the window also deletes every widget in it. This happens before m_w is released, so the
// callbacks' data outlives the widgets.
SetupView::~SetupView() { delete m_w->window; }

int SetupView::Run(int argc, char** argv) {
    return plat::RunDialog(*m_w->window, argc, argv, m_w->buttons);
}

}  // namespace setup
