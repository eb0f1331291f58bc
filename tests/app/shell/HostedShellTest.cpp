// The shell inside a plug-in host: no opening curtain, leaving only puts the
// window away, and an internal error stops the tracker but not the process.
// Each case runs the host's side of the loop in a child process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/editor/GMain.h"
#include "app/gui/ScreenManager.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "app/shell/Backup.h"
#include "app/shell/Window.h"
#include "engine/drivers/OutputDriver.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "platform/fault/FaultGuard.h"
#include "tests/app/shell/ShellRig.h"

namespace {

using rivtest::ChildResult;
using rivtest::TempDir;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

int g_frames = 0;

// What a plug-in's GUI thread does: start hosted, then run the loop's steps.
int RunHosted(void (*hook)(), int steps) {
    SetExitPause(0);
    SetHostedMode(true);
    SetFrameHook(hook);
    m_pWindow = CreateWindowObject();
    m_pWindow->Create(nullptr, 1, DispatchWindowMessage, kWindowTitle, nullptr, nullptr, false);
    m_nCmdShow = 1;
    m_bAppActive = 1;
    if (InitApplication(nullptr) != 0) return 10;
    std::fprintf(stderr, "curtain %d\n", int(m_pScreenManager->openingCurtain));
    for (int i = 0; i < steps; ++i) {
        WindowMessage msg;
        while (PeekWindowMessage(&msg)) DispatchMessageToWindow(msg);
        RunMainLoopStep();
    }
    AudioTimer* timer = m_pSndPlayer ? m_pSndPlayer->GetEngine().GetTimer() : nullptr;
    std::fprintf(stderr, "after the steps: halted %d quit %d tracker %d sound %d\n", int(IsShellHalted()),
                 m_pMain ? int(m_pMain->quit) : -1, m_pMain != nullptr, timer && timer->IsRunning());
    if (!IsShellHalted()) ShutdownApplication(false);
    return 0;
}

void AskToLeave() {
    if (++g_frames == 3) m_pMain->quit = 1;
}

TEST(HostedShell, LeavingKeepsTheTrackerRunning) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    const ChildResult r = rivtest::RunChild(dir.path(), {}, [] { return RunHosted(AskToLeave, 8); });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "curtain 0")) << r.err;
    EXPECT_TRUE(Contains(r.err, "after the steps: halted 0 quit 0 tracker 1 sound 1")) << r.err;
}

// The sanitizers would report the fault themselves: the guard is to take it.
__attribute__((no_sanitize("undefined", "address"))) void FaultInAFrame() {
    if (++g_frames == 3) {
        m_pSndPlayer->GetSong()->SetBpm(166);
        *static_cast<volatile int*>(nullptr) = 1;
    }
}

TEST(HostedShell, AFaultSavesTheBackupAndHaltsWithoutEndingTheProcess) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    const ChildResult r = rivtest::RunChild(dir.path(), {{"RIV_FAULT_GUARD", "1"}}, [] {
        plat::SetFaultGuardEnabled(true);
        return RunHosted(FaultInAFrame, 8);
    });
    EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "Internal error, backup.ovm saved")) << r.err;
    EXPECT_TRUE(Contains(r.err, "after the steps: halted 1")) << r.err;
    EXPECT_TRUE(Contains(r.err, "sound 0")) << r.err;
    EXPECT_TRUE(rivtest::Exists(dir.file("backup.ovm")));
}

}  // namespace
