// The disk-op screen inside a running program: the list of a folder, a row
// click that enters a folder, one that picks a file (a damaged module loads
// nothing and changes nothing), and the skin kind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/Widgets.h"
#include "app/input/Input.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "app/video/Video.h"
#include "engine/player/SndPlayer.h"
#include "tests/app/shell/ShellRig.h"

namespace {

using rivtest::TempDir;

int g_frame = 0;
Song* g_songAtPick = nullptr;

std::string Rows() {
    std::string out;
    const DiskOpBrowser& b = DiskOp();
    for (size_t r = 0; r < b.EntryCount(); ++r) out += (r ? "," : "") + b.Entry(r)->name;
    return out;
}

// Presses (frame n) and releases (frame n + 2) the left button on list row.
void ClickRow(int start, int row) {
    const int y = 7 + 14 * row + 5;
    if (g_frame == start) m_pInput->SetMouseState(300, y, true, false);
    if (g_frame == start + 2) m_pInput->SetMouseState(300, y, false, false);
}

void BrowseFromTheScreen() {
    ++g_frame;
    if (g_frame == 3) {
        m_pScreenManager->OpenScreen(ScreenId::DiskOp);
        DiskOp().EnterFolder("mods");
    }
    // RIV_TEST_LINGER_MS keeps the listed screen up for a look at it.
    if (g_frame == 10 && std::getenv("RIV_TEST_LINGER_MS")) {
        const int ms = std::atoi(std::getenv("RIV_TEST_LINGER_MS"));
        for (int t = 0; t < ms; t += 20) {
            m_pScreenManager->Update();
            m_pScreenManager->DrawFrame();
            m_pVideo->Present();
            SDL_Delay(20);
        }
    }
    if (g_frame == 6) std::fprintf(stderr, "shown %d rows %s\n", m_pScreenManager->IsVisible(ScreenId::DiskOp), Rows().c_str());
    ClickRow(6, 2);  // A.mod
    if (g_frame == 12) {
        std::fprintf(stderr, "picked %s song kept %d\n", DiskOp().pickedFile.c_str(),
                     m_pSndPlayer->GetSong() == g_songAtPick);
    }
    if (g_frame == 5) g_songAtPick = m_pSndPlayer->GetSong();
    ClickRow(12, 1);  // sub
    if (g_frame == 18) std::fprintf(stderr, "entered %s rows %s\n", DiskOp().listedFolder.c_str(), Rows().c_str());
    if (g_frame == 18) {
        WidgetParams p;
        p.data0 = kDiskOpSkins;
        SetDiskOpKind(&p);
    }
    if (g_frame == 22) std::fprintf(stderr, "skins rows %s\n", Rows().c_str());
    if (g_frame == 24) m_pMain->quit = 1;
}

TEST(DiskOpScreen, ListsEntersFoldersAndPicksFilesByMouse) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    ASSERT_EQ(mkdir(dir.file("mods").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("mods/sub").c_str(), 0755), 0);
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("mods/b.xm"), {1, 2, 3}));
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("mods/A.mod"), {1, 2, 3, 4}));
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("mods/notes.txt"), {1}));
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("mods/sub/deep.ovm"), {1}));
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {}, [] {
        SetExitPause(0);
        SetFrameHook(BrowseFromTheScreen);
        return WinMain(nullptr, nullptr, "", 1);
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("shown 1 rows ..,sub,A.mod,b.xm\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("picked A.mod song kept 1\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/mods/sub rows ..,deep.ovm\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("skins rows Default.ovs\n"), std::string::npos) << r.err;
}

}  // namespace
