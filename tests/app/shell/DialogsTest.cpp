// The dialogs in a running program, driven by mouse and keys: the quit
// question answered No with the mouse leaves no answer behind, and the
// clearing dialog (Ctrl+Z) shows its own picture and buttons.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/editor/GMain.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/Widgets.h"
#include "app/input/Input.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "layouts/DialogLayout.h"
#include "layouts/ZapLayout.h"
#include "tests/app/shell/ShellRig.h"

namespace {

using rivtest::TempDir;

int g_frame = 0;

// Presses the left button over a region of a dialog on frame start and lets go two frames later.
void Click(int start, const ScreenLayout& layout, const LayoutRegion& r) {
    // Aims at the middle of the region in window coordinates. With an origin of 100, a region at
    // 20 and a width of 40, x is 100 + 20 + 20 = 140.
    const int x = layout.originX + r.x + r.w / 2, y = layout.originY + r.y + r.h / 2;
    // Called in every frame but acts in two of them: Click(5, ...) presses at frame 5 and lets go
    // at 7, so the dialog sees the button held in between and the report waits until 9.
    if (g_frame == start) m_pInput->SetMouseState(x, y, true, false);
    if (g_frame == start + 2) m_pInput->SetMouseState(x, y, false, false);
}

void Key(int frame, uint32_t key, bool ctrl = false) {
    if (g_frame != frame) return;
    // Control goes down before the key and up after it, so the key is handled while the modifier
    // is held and no modifier stays on for later steps.
    if (ctrl) m_pScreenManager->DispatchKey(kKeyLControl, true, true);
    m_pScreenManager->DispatchKey(key, true, true);
    m_pScreenManager->DispatchKey(key, false, true);
    if (ctrl) m_pScreenManager->DispatchKey(kKeyLControl, false, true);
}

// The three answer digits stand for yes, no and zap in that order: 110 is a question with yes and
// no, 011 the clearing dialog, 000 no callback left.
void Report(const char* what) {
    const DialogState& d = GetDialogState();
    std::fprintf(stderr, "%s: shown %d kind %d picture %u answers %d%d%d quit %d\n", what,
                 m_pScreenManager->IsVisible(ScreenId::Dialog), int(d.dialogKind), unsigned(d.dialogBitmap),
                 d.yesCallback != nullptr, d.noCallback != nullptr, d.zapCallback != nullptr, int(m_pMain->quit));
}

void DriveTheDialogs() {
    ++g_frame;
    if (g_frame == 3) AskQuit();
    if (g_frame == 4) Report("quit asked");
    Click(5, kDialogLayout, RegionAt(kDialogLayout, DialogRegion::No));
    if (g_frame == 9) Report("answered no");
    Key(10, kKeyA + 25, true);  // Ctrl+Z
    if (g_frame == 12) Report("zap");
    if (g_frame == 12) rivtest::LingerForALook();
    // Return stands for yes, and the clearing dialog has no yes-callback. The dialog closes, and a
    // callback left from the quit question would show up as quit 1.
    Key(13, kKeyReturn);  // answers nothing: the quit question's yes is gone
    if (g_frame == 15) Report("zap after enter");
    Key(16, kKeyA + 25, true);
    if (g_frame == 18) Report("zap again");
    Click(19, kZapLayout, RegionAt(kZapLayout, ZapRegion::Cancel));
    if (g_frame == 23) Report("cancelled");
    // Set after the last report, so no report prints quit 1 unless a dialog asked for it.
    if (g_frame == 25) m_pMain->quit = 1;
}

TEST(Dialogs, ZapShowsItsOwnPictureAndANoAnswerLeavesNothingBehind) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {}, [] {
        // The pause and the hook must be set before WinMain, which returns only when the program
        // ends.
        SetExitPause(0);
        SetFrameHook(DriveTheDialogs);
        return WinMain(nullptr, nullptr, "", 1);
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("quit asked: shown 1 kind 1 picture 25 answers 110 quit 0\n"), std::string::npos) << r.err;
    // Closing hides the dialog and clears its callbacks but leaves kind and picture at their last
    // values, so these still read 1 and 25.
    EXPECT_NE(r.err.find("answered no: shown 0 kind 1 picture 25 answers 000 quit 0\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("zap: shown 1 kind 2 picture 48 answers 011 quit 0\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("zap after enter: shown 0 kind 2 picture 48 answers 000 quit 0\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("zap again: shown 1 kind 2 picture 48 answers 011 quit 0\n"), std::string::npos) << r.err;
    // Searches the whole output, so a quit set at any step before a report fails the test.
    EXPECT_EQ(r.err.find("quit 1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cancelled: shown 0 kind 2 picture 48 answers 000 quit 0\n"), std::string::npos) << r.err;
}

}  // namespace
