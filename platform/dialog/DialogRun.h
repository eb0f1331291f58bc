#pragma once
// The main loop of the dialog programs. For tests a program can be given
// "--script <action>[,<action>...]": once its window is on screen it prints
// "shown: <title>" and runs the named actions in order; "close" closes the
// window as the window manager's close button would.
#include <functional>
#include <map>
#include <string>

class Fl_Window;

namespace plat {

using DialogActions = std::map<std::string, std::function<void()>>;

// Shows window and runs until every window is closed; the program's exit code.
int RunDialog(Fl_Window& window, int argc, char** argv, const DialogActions& actions = {});

// Shows a sub-dialog as a modal window and runs until it is hidden.
void RunModal(Fl_Window& dialog);

}  // namespace plat
