/*
 * Runs a program's main window in the FLTK loop and can drive it from a timer: RunScript polls
 * until the window shows, then calls the action named by each step. The Script lives on
 * RunDialog's stack and the timer holds a pointer to it, so the timer is removed before RunDialog
 * returns.
 */
#include "platform/dialog/DialogRun.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace plat {

namespace {

constexpr double kScriptPollSeconds = 0.05;
constexpr int kScriptShowTries = 200;  // ten seconds

struct Script {
    Fl_Window* window = nullptr;
    const DialogActions* actions = nullptr;
    std::vector<std::string> steps;
    int tries = 0;
    int exitCode = 0;
};

std::vector<std::string> SplitActions(const char* text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(item);
    return out;
}

void RunScript(void* data) {
    Script& s = *static_cast<Script*>(data);
    if (!s.window->shown() || !s.window->visible()) {
        if (++s.tries < kScriptShowTries) {
            Fl::repeat_timeout(kScriptPollSeconds, RunScript, data);
        } else {
            std::fprintf(stderr, "script: the window did not show\n");
            s.exitCode = 1;
            // Fl::run ends once no window is shown, and RunDialog then returns exitCode.
            s.window->hide();
        }
        return;
    }
    std::printf("shown: %s\n", s.window->label() ? s.window->label() : "");
    // Flushed so that a reader on a pipe sees the line before the actions start.
    std::fflush(stdout);
    for (const std::string& step : s.steps) {
        if (step == "close") {
            // Runs the window's own close callback, which may keep it open; the remaining steps
            // run either way.
            s.window->do_callback();
            continue;
        }
        auto it = s.actions->find(step);
        if (it == s.actions->end()) {
            std::fprintf(stderr, "script: unknown action \"%s\"\n", step.c_str());
            s.exitCode = 1;
            s.window->hide();
            return;
        }
        it->second();
    }
}

}  // namespace

int RunDialog(Fl_Window& window, int argc, char** argv, const DialogActions& actions) {
    Script script;
    script.window = &window;
    script.actions = &actions;
    // A trailing --script without a value is ignored, and of several the last one counts.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--script") == 0) script.steps = SplitActions(argv[i + 1]);
    window.show();
    if (!script.steps.empty()) Fl::add_timeout(kScriptPollSeconds, RunScript, &script);
    const int code = Fl::run();
    Fl::remove_timeout(RunScript, &script);
    return script.exitCode != 0 ? script.exitCode : code;
}

void RunModal(Fl_Window& dialog) {
    // Modality takes effect when the window is shown, so it is set first.
    dialog.set_modal();
    dialog.show();
    while (dialog.shown()) Fl::wait();
}

}  // namespace plat
