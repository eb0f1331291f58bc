#pragma once
// The tracker started in a child process as its entry starts it, with the
// editor screens installed, and a hook called after every frame.
#include "app/shell/AppGlobals.h"
#include "screens/ScreenContext.h"
#include "tests/app/shell/ShellRig.h"

namespace rivtest {

inline ScreenContext ProgramContext() {
    return {m_pMain, m_pSndPlayer, m_pVideo, m_pConfig, m_pScreenManager, m_pDataPack};
}

inline int RunProgramWithHook(void (*hook)()) {
    InstallEditorScreens(ProgramContext);
    return RunWithHook(hook);
}

// The same in a child process started in dir.
inline ChildResult RunProgramIn(const TempDir& dir, void (*hook)()) {
    return RunChild(dir.path(), {}, [hook] { return RunProgramWithHook(hook); });
}

}  // namespace rivtest
