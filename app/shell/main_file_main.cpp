// Rivuved: the music tracker.
#include <string>

#include "app/gui/ScreenRegistry.h"
#include "app/shell/Application.h"
#include "screens/ScreenFactory.h"
#include "script/app/ScriptCommandLine.h"

int main(int argc, char** argv) {
    // Tested first: a script run returns its own result and does not reach WinMain.
    if (IsScriptCommandLine(argc, argv)) return RunScriptCommandLine(argc, argv);
    std::string commandLine;
    // Starts at 1 to skip the program name; arguments x and y become "x y".
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    SetEditorScreenFactory(CreateBuiltScreen);
    return WinMain(nullptr, nullptr, commandLine.c_str(), 1);
}
