// Rivuved: the music tracker.
#include <string>

#include "app/gui/ScreenRegistry.h"
#include "app/shell/Application.h"
#include "screens/ScreenFactory.h"
#include "script/app/ScriptCommandLine.h"
#include "toolkit/script/ScriptGUIRoot.h"

int main(int argc, char** argv) {
    if (IsScriptCommandLine(argc, argv)) {
        // A script run gets the toolkit as its GUI root: its windows and the loop's wait.
        tk::ScriptGUISession gui(tk::CreateGLBackend());
        return RunScriptCommandLine(argc, argv, &gui.Root());
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    SetEditorScreenFactory(CreateBuiltScreen);
    return WinMain(nullptr, nullptr, commandLine.c_str(), 1);
}
