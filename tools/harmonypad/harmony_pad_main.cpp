// HarmonyPad [--script <actions>]: the notes of nine chords for a chosen root.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Bar.H>

#include "platform/dialog/DialogRun.h"
#include "platform/dialog/MessageBox.h"
#include "tools/harmonypad/HarmonyPadModel.h"

namespace {

using harmony::kChordCount;
using harmony::kRootCount;

// Ties the FLTK widgets to the model: a root button or a scripted action selects a root, then Show
// copies the new captions to the labels.
class HarmonyPadWindow {
public:
    HarmonyPadWindow() {
        // An FLTK window becomes the current group when constructed, so the widgets made before
        // end() become its children and are deleted with it.
        m_window = new Fl_Double_Window(520, 400, "Quick HarmonyPad");
        auto* menu = new Fl_Menu_Bar(0, 0, 520, 26);
        menu->add("File/Save", 0, [](Fl_Widget*, void*) {
            plat::ShowMessageBox(harmony::kSaveTitle, harmony::kSaveText, plat::BoxButtons::Ok, plat::BoxIcon::Warning);
        });
        menu->add("File/Quit", 0, [](Fl_Widget*, void* d) { static_cast<HarmonyPadWindow*>(d)->m_window->hide(); },
                  this);
        auto* title = new Fl_Box(12, 34, 496, 36, "HarmonyPad");
        title->labelfont(FL_HELVETICA_BOLD);
        title->labelsize(24);
        title->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        for (int i = 0; i < kRootCount; ++i) {
            // For a one-letter name, index 1 is the terminating zero, so the test stays within the
            // string.
            const bool sharp = harmony::kRootNames[i][1] == '#';
            auto* b = new Fl_Button(12 + i * 41, 78, 38, 34, harmony::kRootNames[i]);
            if (sharp) {
                b->color(FL_BLACK);
                b->labelcolor(FL_WHITE);
            }
            // The callback keeps this address, so the slot is a member rather than a local, and
            // the window object must not be moved or copied.
            m_slots[i] = {this, i + 1};
            b->callback([](Fl_Widget*, void* d) {
                auto* slot = static_cast<Slot*>(d);
                slot->self->m_model.SelectRoot(slot->root);
                slot->self->Show();
            }, &m_slots[i]);
        }
        for (int i = 0; i < kChordCount; ++i) {
            m_labels[i] = new Fl_Box(24, 124 + i * 26, 484, 24);
            m_labels[i]->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
            m_labels[i]->labelfont(FL_COURIER);
            m_labels[i]->labelsize(15);
        }
        auto* line = new Fl_Box(12, 364, 496, 2);
        line->box(FL_FLAT_BOX);
        line->color(FL_DARK3);
        auto* about = new Fl_Box(12, 370, 300, 24, "A companion of the Rivuved tracker");
        about->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        about->labelsize(11);
        auto* readme = new Fl_Box(312, 370, 196, 24, "See README.md");
        readme->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
        readme->labelsize(11);
        m_window->end();
        // Must follow the label loop, since Show writes through every entry of m_labels.
        Show();
    }

    ~HarmonyPadWindow() { delete m_window; }

    int Run(int argc, char** argv) {
        plat::DialogActions actions;
        for (int i = 0; i < kRootCount; ++i)
            actions[harmony::kRootNames[i]] = [this, i] {
                m_model.SelectRoot(i + 1);
                Show();
            };
        return plat::RunDialog(*m_window, argc, argv, actions);
    }

private:
    struct Slot {
        HarmonyPadWindow* self = nullptr;
        int root = 0;
    };

    // FLTK's label() stores the pointer and not the text, so the strings must live in m_captions.
    // Replacing them can invalidate the old pointers, which is why all the labels are set again
    // straight away.
    void Show() {
        m_captions = m_model.Captions();
        for (int i = 0; i < kChordCount; ++i) m_labels[i]->label(m_captions[size_t(i)].c_str());
        m_window->redraw();
    }

    Fl_Double_Window* m_window = nullptr;
    Fl_Box* m_labels[kChordCount] = {};
    Slot m_slots[kRootCount];
    harmony::HarmonyPadModel m_model;
    std::array<std::string, kChordCount> m_captions;
};

}  // namespace

int main(int argc, char** argv) {
    HarmonyPadWindow window;
    return window.Run(argc, argv);
}
