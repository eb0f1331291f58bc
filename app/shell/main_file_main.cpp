// Rivuved: the music tracker.
#include <string>

#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "screens/ScreenContext.h"
#include "script/app/ScriptCommandLine.h"
#include "toolkit/script/ScriptGUIRoot.h"

namespace {
ScreenContext ProgramScreenContext() {
    return {m_pMain, m_pSndPlayer, m_pVideo, m_pConfig, m_pScreenManager, m_pDataPack};
}
}  // namespace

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
    InstallEditorScreens(ProgramScreenContext);
    return WinMain(nullptr, nullptr, commandLine.c_str(), 1);
}
