// The disk-op screen inside a running program: the list of a folder, a row
// click that enters a folder, one that picks a file (a damaged module loads
// nothing, changes nothing and says so), and the skin kind; a second start
// in the same process begins in its own folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/Widgets.h"
#include "app/input/Input.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "app/video/Video.h"
#include "layouts/DiskOpLayout.h"
#include "engine/player/SndPlayer.h"
#include "tests/app/shell/ShellRig.h"

namespace {

using rivtest::TempDir;

// The frame number each step waits for. It carries over from one WinMain to the next in the same
// process, so the test with two starts resets it.
int g_frame = 0;
// Taken at frame 5, a frame before the click, to show by address that the failed pick left the
// song in place.
Song* g_songAtPick = nullptr;

// Joins the names in list order with commas and no blanks, for example "..,sub,A.mod,b.xm", so one
// text search checks content, order and filtering together.
std::string Rows() {
    std::string out;
    const DiskOpBrowser& b = DiskOp();
    for (size_t r = 0; r < b.EntryCount(); ++r) out += (r ? "," : "") + b.Entry(r)->name;
    return out;
}

// Presses (frame n) and releases (frame n + 2) the left button on list row.
void ClickRow(int start, int row) {
    // Row 2 gives y = 7 + 28 + 5 = 40. The button stays down for two frames.
    const int y = 7 + 14 * row + 5;
    if (g_frame == start) m_pInput->SetMouseState(300, y, true, false);
    if (g_frame == start + 2) m_pInput->SetMouseState(300, y, false, false);
}

// The steps are not written in the order they run; follow the frame numbers. The screen opens at
// 3, the song is noted at 5, the rows are printed and A.mod pressed at 6, the message is read at
// 10 and closed at 11, and sub is pressed at 12.
void BrowseFromTheScreen() {
    ++g_frame;
    if (g_frame == 3) {
        m_pScreenManager->OpenScreen(ScreenId::DiskOp);
        DiskOp().EnterFolder("mods");
    }
    if (g_frame == 10) rivtest::LingerForALook();
    // Stands before the click of the same frame, so the rows are those seen before any pick.
    if (g_frame == 6) std::fprintf(stderr, "shown %d rows %s\n", m_pScreenManager->IsVisible(ScreenId::DiskOp), Rows().c_str());
    ClickRow(6, 2);  // A.mod
    if (g_frame == 12) {
        std::fprintf(stderr, "picked %s song kept %d\n", DiskOp().pickedFile.c_str(),
                     m_pSndPlayer->GetSong() == g_songAtPick);
    }
    if (g_frame == 5) g_songAtPick = m_pSndPlayer->GetSong();
    // The damaged module says why it did not load; N closes the message.
    if (g_frame == 10) {
        const char* text = GetDialogState().questionText;
        std::fprintf(stderr, "told %d %s\n", m_pScreenManager->IsVisible(ScreenId::Dialog), text ? text : "");
    }
    // Closes the box a frame before the press on sub, so that click meets the list with no message
    // open.
    if (g_frame == 11) {
        m_pScreenManager->DispatchKey(kKeyA + 13, true, true);
        m_pScreenManager->DispatchKey(kKeyA + 13, false, true);
    }
    ClickRow(12, 1);  // sub
    if (g_frame == 18) std::fprintf(stderr, "entered %s rows %s\n", DiskOp().listedFolder.c_str(), Rows().c_str());
    // Switches the kind only after the line above has printed the subfolder's rows. The handler
    // takes the kind from a widget's data0, so the hook calls it with parameters of its own in
    // place of a button.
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
    // Not a song file by its extension, so it must be absent from the listed rows.
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("mods/notes.txt"), {1}));
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("mods/sub/deep.ovm"), {1}));
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {}, [] {
        SetExitPause(0);
        SetFrameHook(BrowseFromTheScreen);
        return WinMain(nullptr, nullptr, "", 1);
    });
    EXPECT_EQ(r.code, 0) << r.err;
    // Folders come before files, and A.mod before b.xm although b.xm was written first.
    EXPECT_NE(r.err.find("shown 1 rows ..,sub,A.mod,b.xm\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("picked A.mod song kept 1\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("told 1 A.mod: not a song the player can load\n"), std::string::npos) << r.err;
    // Only the tail of the folder is matched, because the temporary directory in front of it
    // differs from run to run.
    EXPECT_NE(r.err.find("/mods/sub rows ..,deep.ovm\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("skins rows Default.ovs\n"), std::string::npos) << r.err;
}

// The first start leaves the browser in another kind's subfolder with a save
// choice changed; the second reports what its browser begins with.
void LeaveTheBrowserElsewhere() {
    // The rows are printed before quitting to prove that the browser really had reached fx;
    // otherwise a clean second start would show nothing.
    ++g_frame;
    if (g_frame == 3) rivtest::OpenDiskOpOn(kDiskOpEffects);
    if (g_frame == 4) DiskOp().EnterFolder("fx");
    if (g_frame == 6) {
        std::fprintf(stderr, "first start rows %s\n", Rows().c_str());
        SaveChoices().separateFiles = 1;
        m_pMain->quit = 1;
    }
}

void ReportTheFreshBrowser() {
    ++g_frame;
    // Read at frame 2, before the next step chooses a kind and so overwrites the value being
    // checked.
    if (g_frame == 2)
        std::fprintf(stderr, "second start kind %d separate files %d\n", DiskOp().kind, SaveChoices().separateFiles);
    if (g_frame == 3) rivtest::OpenDiskOpOn(kDiskOpEffects);
    if (g_frame == 5) std::fprintf(stderr, "second start effect rows %s\n", Rows().c_str());
    if (g_frame == 6) m_pMain->quit = 1;
}

TEST(DiskOpScreen, ASecondStartInOneProcessBeginsInItsOwnFolder) {
    TempDir dir;
    // Both folders get a full layout, because each start needs its own program files in its
    // working folder.
    for (const char* start : {"first", "second"}) {
        ASSERT_EQ(mkdir(dir.file(start).c_str(), 0755), 0);
        rivtest::LayOut(dir.file(start), rivtest::kAll);
    }
    ASSERT_EQ(mkdir(dir.file("first/fx").c_str(), 0755), 0);
    // The names a.so and b.so each exist in one place only, so the rows tell which folder a start
    // is browsing.
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("first/fx/a.so"), {1}));
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("second/b.so"), {1}));
    const rivtest::ChildResult r = rivtest::RunChild(dir.file("first"), {}, [second = dir.file("second")] {
        SetExitPause(0);
        SetFrameHook(LeaveTheBrowserElsewhere);
        // Distinct exit codes: 1 for a failed first start and 2 for a failed change of folder, so
        // r.code tells the step that broke.
        if (WinMain(nullptr, nullptr, "", 1) != 0) return 1;
        // The browser left the process in first/fx.
        if (chdir(second.c_str()) != 0) return 2;
        // The first start left the counter at 6 or beyond. Without this the second hook, which
        // tests for frames 2 to 6, would miss its steps and never quit.
        g_frame = 0;
        SetFrameHook(ReportTheFreshBrowser);
        return WinMain(nullptr, nullptr, "", 1);
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("first start rows ..,a.so\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("second start kind 0 separate files 0\n"), std::string::npos) << r.err;
    // Has b.so but no a.so, which shows that the list comes from the second folder and not from
    // first/fx.
    EXPECT_NE(r.err.find("second start effect rows ..,Skins,b.so\n"), std::string::npos) << r.err;
}

// The scroll bar's thumb follows the list: a click at the foot of the bar
// scrolls to the end, and the thumb leaves the top of the bar for its foot.
uint32_t BarPixel(int y) {
    // Reads the picture at the middle of the bar's width. Without the expected video class or a
    // back buffer it gives 0 each time, so "redrawn" comes out 0 and the test fails rather than
    // passing unseen.
    auto* video = dynamic_cast<GVideoDDraw*>(m_pVideo);
    const LayoutRegion& bar = RegionAt(kDiskOpLayout, DiskOpRegion::ScrollBar);
    return video && video->BackBuffer() ? video->BackBuffer()->GetPixel(bar.x + bar.w / 2, y) : 0;
}

void ScrollByTheBar() {
    // Static, because the pixels taken at frame 6 have to last until the comparison at frame 14.
    static uint32_t topBefore, footBefore;
    ++g_frame;
    const LayoutRegion& bar = RegionAt(kDiskOpLayout, DiskOpRegion::ScrollBar);
    // Sample points 4 pixels inside each end: a bar at y 100 with height 200 gives 104 and 296.
    const int top = bar.y + 4, foot = bar.y + bar.h - 4;
    if (g_frame == 3) {
        m_pScreenManager->OpenScreen(ScreenId::DiskOp);
        DiskOp().EnterFolder("many");
    }
    if (g_frame == 6) {
        topBefore = BarPixel(top);
        footBefore = BarPixel(foot);
        std::fprintf(stderr, "first row %u\n", DiskOp().position);
    }
    // The last pixel line that still belongs to the bar; one further down would miss it.
    rivtest::ClickAt(g_frame, 8, bar.x + bar.w / 2, bar.y + bar.h - 1);
    // Both ends are compared, since a thumb that moves from top to foot changes the picture at
    // each of them.
    if (g_frame == 14) {
        std::fprintf(stderr, "at the end %d top redrawn %d foot redrawn %d\n",
                     int(DiskOp().position == DiskOp().maxPosition), int(BarPixel(top) != topBefore),
                     int(BarPixel(foot) != footBefore));
        m_pMain->quit = 1;
    }
}

TEST(DiskOpScreen, TheScrollBarThumbShowsTheListPosition) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    ASSERT_EQ(mkdir(dir.file("many").c_str(), 0755), 0);
    // The list must be too long to show at once. With a maxPosition of 0, position would equal it
    // before any scrolling.
    for (int i = 0; i < 40; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "many/tune%02d.xm", i);
        ASSERT_TRUE(rivtest::WriteFileBytes(dir.file(name), {1}));
    }
    const rivtest::ChildResult r =
        rivtest::RunChild(dir.path(), {}, [] { return rivtest::RunWithHook(ScrollByTheBar); });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("first row 0\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("at the end 1 top redrawn 1 foot redrawn 1\n"), std::string::npos) << r.err;
}

}  // namespace
