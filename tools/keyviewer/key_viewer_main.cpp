// KeyViewer [--script <actions>]: the bindings of keyb.cfg in the current folder
// in two lists that scroll together, exported as HTML on request.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Scrollbar.H>

#include <algorithm>
#include <functional>

#include "platform/dialog/Banner.h"
#include "platform/dialog/DialogRun.h"
#include "platform/dialog/MessageBox.h"
#include "platform/dialog/OpenLink.h"
#include "tools/keyviewer/KeyViewerModel.h"

namespace {

using keyviewer::ExportChoice;
using keyviewer::ScrollAction;

constexpr const char* kReadme = "README.md";
constexpr const char* kBannerTip = "Rivuved";

// A list whose keyboard and wheel scrolling is handed to its owner.
class StepList : public Fl_Hold_Browser {
public:
    using Stepper = std::function<bool(ScrollAction)>;
    using Moved = std::function<void(StepList&)>;

    StepList(int x, int y, int w, int h) : Fl_Hold_Browser(x, y, w, h) {
        // With no format character, a name beginning with @ is shown as it is.
        format_char(0);
        textsize(12);
        when(FL_WHEN_CHANGED);
        // Every move of the scroll bar (drag, click, its own keys) reaches the owner.
        scrollbar.callback([](Fl_Widget* bar, void*) {
            // This callback replaces the browser's own, so it has to move the list itself; the
            // bar's value is a pixel offset.
            auto* list = static_cast<StepList*>(bar->parent());
            list->position(int(static_cast<Fl_Scrollbar*>(bar)->value()));
            if (list->moved) list->moved(*list);
        });
    }
    Stepper stepper;
    Moved moved;

    // The scroll position in lines (the first line shown, from 0). The lines all
    // have one height; the toolkit's own top line lags until the next redraw.
    int FirstLine() { return position() / LineHeight(); }
    void SetFirstLine(int line) { position(std::max(0, line) * LineHeight()); }

    // An empty list has no line to measure and falls back on the toolkit's increment; the minimum
    // of 1 keeps FirstLine from dividing by zero.
    int LineHeight() {
        void* first = item_first();
        return std::max(1, first ? item_height(first) : incr_height());
    }

    int handle(int event) override {
        if (stepper && event == FL_KEYBOARD) {
            // These keys are consumed even when the owner refuses the step; otherwise the browser
            // would move its own selection and the two lists would part.
            switch (Fl::event_key()) {
            case FL_Up: stepper(ScrollAction::LineUp);
                return 1;
            case FL_Down: stepper(ScrollAction::LineDown);
                return 1;
            case FL_Page_Up: stepper(ScrollAction::PageUp);
                return 1;
            case FL_Page_Down: stepper(ScrollAction::PageDown);
                return 1;
            default: break;
            }
        }
        // A wheel event is one line whatever its distance; negative means up. Purely sideways
        // movement goes to the browser.
        if (stepper && event == FL_MOUSEWHEEL && Fl::event_dy() != 0) {
            stepper(Fl::event_dy() < 0 ? ScrollAction::LineUp : ScrollAction::LineDown);
            return 1;
        }
        return Fl_Hold_Browser::handle(event);
    }
};

class KeyViewerWindow {
public:
    // Widgets join whichever group is open when they are created, so the two end calls decide what
    // belongs to the frame and what to the window. The lists are wired before Load fills them.
    KeyViewerWindow() {
        m_window = new Fl_Double_Window(494, 335, "Orvel Keyboard Viewer");
        auto* banner = new plat::Banner(12, 12, 470, 56, "Rivuved Key Viewer", plat::FileUrl(kReadme));
        banner->tooltip(kBannerTip);
        auto* frame = new Fl_Group(12, 78, 470, 200);
        frame->box(FL_ENGRAVED_FRAME);
        m_commands = new StepList(18, 90, 324, 182);
        m_commands->has_scrollbar(Fl_Browser_::BOTH_ALWAYS);
        m_commands->tooltip("Key command");
        m_keys = new StepList(348, 90, 128, 182);
        m_keys->has_scrollbar(Fl_Browser_::BOTH_ALWAYS);  // the same lines in view as the commands
        m_keys->tooltip("Keys");
        frame->end();
        auto* about = new Fl_Button(12, 296, 90, 28, "&About...");
        about->tooltip("Info about this utility");
        about->callback([](Fl_Widget*, void*) { ShowAbout(); });
        auto* html = new Fl_Button(192, 296, 110, 28, "&Make HTML...");
        html->tooltip("Makes a HTML file with all this info");
        // The callback is a plain function pointer and cannot capture, so the object travels as
        // the user data.
        html->callback([](Fl_Widget*, void* d) { static_cast<KeyViewerWindow*>(d)->Export(AskExport()); }, this);
        auto* exitButton = new Fl_Return_Button(402, 296, 80, 28, "&Exit");
        exitButton->tooltip("Exits from this utility");
        exitButton->callback([](Fl_Widget* w, void*) { w->window()->hide(); });
        m_window->end();

        for (StepList* list : {m_commands, m_keys}) {
            // Both lists call the same Step, so a key pressed in either moves both. The captured
            // pointer means this object must stay at its address while the window exists.
            list->stepper = [this](ScrollAction a) { return Step(a); };
            list->callback([](Fl_Widget* w, void* d) {
                auto* self = static_cast<KeyViewerWindow*>(d);
                // Browser lines count from 1 and 0 means none, so an empty selection becomes -1
                // and clears both lists.
                self->SelectBoth(static_cast<Fl_Hold_Browser*>(w)->value() - 1);
            }, this);
        }
        for (StepList* list : {m_commands, m_keys}) {
            // A scroll bar was dragged: both lists show and select its first line.
            list->moved = [this](StepList& moved) {
                // ThumbTrack ignores the position argument, hence 0. Moving the lists from code
                // does not run the scroll bar's callback, so Apply does not lead back here.
                Apply(keyviewer::StepLists(ScrollAction::ThumbTrack, 0, moved.FirstLine()));
            };
        }
        Load();
    }

    // The window deletes its child widgets, so the two lists must not be deleted separately.
    ~KeyViewerWindow() { delete m_window; }

    int Run(int argc, char** argv) {
        return plat::RunDialog(*m_window, argc, argv,
                               {{"single-html", [this] { Export(ExportChoice::SingleHtml); }},
                                {"javascript-html", [this] { Export(ExportChoice::Javascript); }}});
    }

private:
    void Load() {
        if (!keyviewer::LoadKeyFile(".", &m_rows)) {
            plat::ShowMessageBox("Error", keyviewer::kCantOpen, plat::BoxButtons::Ok, plat::BoxIcon::Error);
            return;
        }
        // Adding to both lists in one pass keeps line n of each on the same row; scrolling and
        // selecting them together rely on that.
        for (const keyviewer::Row& r : m_rows) {
            m_commands->add(r.command.c_str());
            m_keys->add(r.keys.c_str());
        }
        SelectBoth(0);
    }

    void SelectBoth(int index) {
        for (StepList* list : {m_commands, m_keys}) {
            if (index >= 0 && index < list->size()) list->select(index + 1);
            else list->deselect();
        }
    }

    bool Step(ScrollAction action) {
        // The command list's position serves for both, whichever list got the key, because Apply
        // sets them to the same line.
        const keyviewer::ListStep s = keyviewer::StepLists(action, m_commands->FirstLine());
        if (!s.acts) return false;
        Apply(s);
        return true;
    }

    void Apply(const keyviewer::ListStep& s) {
        // Selecting may scroll a list to bring the line into view, so the scroll position has to
        // be set afterwards or the page steps would not hold it.
        SelectBoth(s.select);
        for (StepList* list : {m_commands, m_keys}) list->SetFirstLine(s.scroll);
    }

    void Export(ExportChoice choice) {
        switch (keyviewer::WriteExport(".", choice, m_rows)) {
        case keyviewer::ExportResult::Done:
            plat::ShowMessageBox("Notification", "Done!", plat::BoxButtons::Ok, plat::BoxIcon::Information);
            break;
        case keyviewer::ExportResult::CantOpen:
            plat::ShowMessageBox("Error", keyviewer::kCantOpen, plat::BoxButtons::Ok, plat::BoxIcon::Error);
            break;
        case keyviewer::ExportResult::Cancelled: break;
        }
    }

    static ExportChoice AskExport() {
        Fl_Double_Window dialog(280, 110, "Make HTML...");
        Fl_Group options(10, 24, 170, 76, "Options");
        options.box(FL_ENGRAVED_FRAME);
        options.align(FL_ALIGN_TOP_LEFT);
        Fl_Round_Button single(18, 32, 150, 26, "Single HTML");
        single.type(FL_RADIO_BUTTON);
        single.value(1);
        Fl_Round_Button script(18, 64, 150, 26, "Javascript-based");
        script.type(FL_RADIO_BUTTON);
        // Closing the group here leaves the two radio buttons inside it, where choosing one clears
        // the other, and puts OK and Cancel directly in the dialog.
        options.end();
        // Stays Cancel unless OK is pressed, so closing the window by other means also cancels.
        ExportChoice choice = ExportChoice::Cancel;
        // A callback gets one pointer, so both addresses are bundled. They point at locals, which
        // live until this function returns, after the dialog is done.
        struct Answer {
            ExportChoice* choice;
            Fl_Round_Button* single;
        } answer{&choice, &single};
        Fl_Return_Button ok(190, 28, 80, 28, "&OK");
        ok.callback([](Fl_Widget* w, void* d) {
            auto* a = static_cast<Answer*>(d);
            *a->choice = a->single->value() ? ExportChoice::SingleHtml : ExportChoice::Javascript;
            w->window()->hide();
        }, &answer);
        Fl_Button cancel(190, 66, 80, 28, "&Cancel");
        cancel.callback([](Fl_Widget* w, void*) { w->window()->hide(); });
        dialog.end();
        plat::RunModal(dialog);
        return choice;
    }

    static void ShowAbout() {
        Fl_Double_Window dialog(381, 164, "About...");
        plat::Banner picture(18, 12, 345, 46, "Rivuved Key Viewer", plat::FileUrl(kReadme));
        picture.tooltip(kBannerTip);
        Fl_Box text(18, 64, 345, 56,
                    "Lists the key bindings of keyb.cfg in this folder\n"
                    "and writes them as a web page.");
        // Without the inside flag a left-aligned label would be drawn beside the box.
        text.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
        text.labelfont(FL_HELVETICA);
        text.labelsize(13);
        Fl_Return_Button ok(283, 126, 80, 28, "&OK");
        ok.callback([](Fl_Widget* w, void*) { w->window()->hide(); });
        Fl_Button www(18, 126, 80, 28, "www");
        www.tooltip("Opens the tracker's README");
        www.callback([](Fl_Widget*, void*) { plat::OpenLinkOrSay(plat::FileUrl(kReadme)); });
        dialog.end();
        plat::RunModal(dialog);
    }

    Fl_Double_Window* m_window = nullptr;
    StepList* m_commands = nullptr;
    StepList* m_keys = nullptr;
    std::vector<keyviewer::Row> m_rows;
};

}  // namespace

int main(int argc, char** argv) {
    KeyViewerWindow window;
    return window.Run(argc, argv);
}
