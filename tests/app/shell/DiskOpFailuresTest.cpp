// The disk-op screen in a running program tells why a picked file did not
// load (the messages page one per key press: Y the next, N closes), and the
// mouse wheel scrolls its list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/diskop/DiskOp.h"
#include "app/editor/GMain.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/Widgets.h"
#include "app/input/Input.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/Application.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "engine/plugins/Synth.h"
#include "tests/app/shell/ShellRig.h"

namespace {

using rivtest::TempDir;

// Counts the frames of a running child program. Each hook adds 1 before it does anything else, so
// its first call sees frame 1, and every step compares for equality and so runs once. A second
// program run in the same process would need it set back to 0.
int g_frame = 0;

// Called on every frame with the same start, it acts on two of them: press at start, release at
// start + 2. Row 0 is "..", so row 1 gives y = 7 + 14 + 5 = 26 and row 2 gives 40.
void ClickRow(int start, int row) {
    const int y = 7 + 14 * row + 5;
    if (g_frame == start) m_pInput->SetMouseState(300, y, true, false);
    if (g_frame == start + 2) m_pInput->SetMouseState(300, y, false, false);
}

// Sends the press and the release within one frame, so no key is left held for the steps that
// follow.
void Key(int frame, uint32_t key) {
    if (g_frame != frame) return;
    m_pScreenManager->DispatchKey(key, true, true);
    m_pScreenManager->DispatchKey(key, false, true);
}

// Writes one line to stderr, the only way a result gets from the child to the test, which searches
// for that exact text. A hidden box counts as "(closed)" whatever text its state still holds.
void Report(int frame, const char* what) {
    if (g_frame != frame) return;
    const bool shown = m_pScreenManager->IsVisible(ScreenId::Dialog);
    const char* text = GetDialogState().questionText;
    std::fprintf(stderr, "%s: %s\n", what, shown && text ? text : "(closed)");
}

// Counted from A: Y is 24 letters after it and N is 13. This relies on the letter keys having
// consecutive codes.
constexpr uint32_t kKeyY = kKeyA + 24, kKeyN = kKeyA + 13;

// The three picks follow one timetable, 12 frames apart: press at 6, release at 8, report at 12,
// key at 13, report at 15, next press at 18. The gaps give the program frames in which to act on
// the input, so a step moved closer may report too early.
void PickBrokenFiles() {
    ++g_frame;
    if (g_frame == 3) {
        m_pScreenManager->OpenScreen(ScreenId::DiskOp);
        DiskOp().EnterFolder("mods");
    }
    ClickRow(6, 1);  // a_text.xm
    Report(12, "text");
    Key(13, kKeyY);
    Report(15, "text then Y");
    ClickRow(18, 2);  // b_empty.xm
    Report(24, "empty");
    Key(25, kKeyN);
    Report(27, "empty then N");
    ClickRow(30, 3);  // c_short.mod
    Report(36, "short");
    Key(37, kKeyY);
    Report(39, "short then Y");
    // A load with two messages: each key press shows one.
    if (g_frame == 44) {
        // Drops whatever earlier loads left, so that exactly two messages are waiting when the
        // song is handed over.
        m_pMain->loadContext.Clear();
        m_pMain->loadContext.AddMessage("first message");
        m_pMain->loadContext.AddMessage("second message");
        m_pMain->SetPendingSong(new Song(), "two.ovm", false);
    }
    Report(47, "two");
    // The first Y has to bring up the second message, and only the Y at frame 51 finds nothing
    // more to show and closes the box.
    Key(48, kKeyY);
    Report(50, "two then Y");
    Key(51, kKeyY);
    Report(53, "two then Y again");
    // Ends the program's loop, so that WinMain returns and the child can exit with code 0.
    if (g_frame == 55) m_pMain->quit = 1;
}

TEST(DiskOpFailures, APickThatDoesNotLoadSaysWhyOneMessagePerKeyPress) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    ASSERT_EQ(mkdir(dir.file("mods").c_str(), 0755), 0);
    const std::string text = "this is a text file, not a module";
    // The prefixes a_, b_ and c_ fix the sorted order, which puts the files on rows 1, 2 and 3
    // where the hook clicks.
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("mods/a_text.xm"), std::vector<uint8_t>(text.begin(), text.end())));
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("mods/b_empty.xm"), {}));
    std::vector<uint8_t> mod(1084, 0);  // a MOD header with its signature, and no pattern data after it
    // The song length of one position, stored after the 20-byte title and 31 sample headers of 30
    // bytes (20 + 930 = 950). That position names pattern 0, whose data would begin at byte 1084,
    // just where the file stops.
    mod[950] = 1;
    mod[1080] = 'M', mod[1081] = '.', mod[1082] = 'K', mod[1083] = '.';
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("mods/c_short.mod"), mod));
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {}, [] {
        SetExitPause(0);
        SetFrameHook(PickBrokenFiles);
        return WinMain(nullptr, nullptr, "", 1);
    });
    EXPECT_EQ(r.code, 0) << r.err;
    // The newline in the searched text pins the whole message, so extra words after it would fail
    // the test.
    EXPECT_NE(r.err.find("text: a_text.xm: not a song the player can load\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("text then Y: (closed)\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("empty: b_empty.xm: not a song the player can load\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("empty then N: (closed)\n"), std::string::npos) << r.err;
    // A module cut short loads, and says so.
    EXPECT_NE(r.err.find("short: MOD: the file ends early"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("short then Y: (closed)\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("two: first message\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("two then Y: second message\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("two then Y again: (closed)\n"), std::string::npos) << r.err;
}

// A plug-in picked in a kind's folder that does not load: the headline, the
// reason after Y, and whether the song and the current synth slot stayed.
struct FailingPick {
    DiskOpKind kind;
    std::string folder;
    // The list row to click, with ".." counted as row 0.
    int row;
    // Begins each line the hook reports, so the test can tell them apart.
    const char* what;
};
// A frame hook takes no arguments, so a test fills this in before it starts the child.
FailingPick g_pick{kDiskOpEffects, "", 0, ""};
// Noted before the pick and compared by address afterwards; neither pointer is followed.
const Song* g_songBefore = nullptr;
const Synth* g_slotBefore = nullptr;

// The current synth is numbered from 1 and the song's slots from 0, hence the - 1. The result is
// null when there is no song.
const Synth* CurrentSynthSlot() {
    const Song* song = m_pSndPlayer->GetSong();
    return song ? song->GetSynth(int(m_pMain->GetCurSynth()) - 1) : nullptr;
}

// Notes the song and slot first, then opens the list of the kind, enters the folder a frame later
// and clicks. The comparison comes at frame 13, while the headline is still up and before Y asks
// for the reason.
void PickFailingPlugin() {
    ++g_frame;
    if (g_frame == 3) {
        g_songBefore = m_pSndPlayer->GetSong();
        g_slotBefore = CurrentSynthSlot();
        rivtest::OpenDiskOpOn(g_pick.kind);
    }
    if (g_frame == 4) DiskOp().EnterFolder(g_pick.folder);
    ClickRow(7, g_pick.row);
    Report(13, g_pick.what);
    if (g_frame == 13)
        std::fprintf(stderr, "song %s, synth slot %s\n", m_pSndPlayer->GetSong() == g_songBefore ? "kept" : "changed",
                     CurrentSynthSlot() == g_slotBefore ? "kept" : "changed");
    Key(14, kKeyY);
    // The joined string lives until the end of this full statement, long enough for Report to
    // print it.
    Report(16, (std::string(g_pick.what) + " then Y").c_str());
    if (g_frame == 18) m_pMain->quit = 1;
}

TEST(DiskOpFailures, AnEffectThatDoesNotLoadSaysWhy) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    ASSERT_EQ(mkdir(dir.file("fx").c_str(), 0755), 0);
    const std::string text = "not a library";
    // Plain text under a library's extension: the effect list shows the file, but it cannot be
    // loaded as a library.
    ASSERT_TRUE(rivtest::WriteFileBytes(dir.file("fx/broken.so"), std::vector<uint8_t>(text.begin(), text.end())));
    g_pick = {kDiskOpEffects, "fx", 1, "effect"};  // .., broken.so
    const rivtest::ChildResult r =
        rivtest::RunChild(dir.path(), {}, [] { return rivtest::RunWithHook(PickFailingPlugin); });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("effect: broken.so: the effect did not load\n"), std::string::npos) << r.err;
    // The loader's reason comes next (its wording is the loader's).
    EXPECT_EQ(r.err.find("effect then Y: (closed)\n"), std::string::npos) << r.err;
    // Needed beside the check above, which would also pass if the second report had never been
    // printed.
    EXPECT_NE(r.err.find("effect then Y: "), std::string::npos) << r.err;
}

#ifdef RIV_PLUGEDITION
// Two shells in one process would share SDL's one event queue and video:
// the edition refuses to start inside the tracker, and the pick fails as any
// synth that does not load.
TEST(DiskOpFailures, TheEditionPickedAsASynthRefusesToStartInsideTheTracker) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    const std::string edition = RIV_PLUGEDITION;
    // Splits the library's path in two: "/out/x.so" gives the folder "/out" to enter and the name
    // "x.so" that the message must carry.
    const size_t slash = edition.find_last_of('/');
    // Row 2 holds only while the library's folder lists one entry between ".." and the library.
    g_pick = {kDiskOpSynths, edition.substr(0, slash), 2, "synth"};  // .., its data folder, the library
    const rivtest::ChildResult r =
        rivtest::RunChild(dir.path(), {}, [] { return rivtest::RunWithHook(PickFailingPlugin); });
    // Stops here if the child hung, since its output would then be cut off at an arbitrary step.
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string told[] = {
        "Orvel Rivuved VSTi: the tracker runs in this process",
        "synth: " + edition.substr(slash + 1) + ": the synth did not load\n",
        "synth then Y: the plug-in refused to start\n",
        "song kept, synth slot kept\n",
    };
    for (const std::string& line : told) EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
}
#endif

// A negative wheel amount moves down the list. From row 0, -3 gives position 3, then +1 gives 2;
// each position is read two frames after its wheel step.
void ScrollByWheel() {
    ++g_frame;
    if (g_frame == 3) {
        m_pScreenManager->OpenScreen(ScreenId::DiskOp);
        DiskOp().EnterFolder("many");
    }
    if (g_frame == 6) m_pInput->AddWheel(-3.0f);  // three notches down
    if (g_frame == 8) std::fprintf(stderr, "after down %u\n", DiskOp().position);
    if (g_frame == 9) m_pInput->AddWheel(1.0f);
    if (g_frame == 11) std::fprintf(stderr, "after up %u\n", DiskOp().position);
    if (g_frame == 12) m_pMain->quit = 1;
}

TEST(DiskOpFailures, TheWheelScrollsTheList) {
    TempDir dir;
    rivtest::LayOut(dir.path(), rivtest::kAll);
    ASSERT_EQ(mkdir(dir.file("many").c_str(), 0755), 0);
    // Thirty files and ".." make 31 rows, so the list has room to scroll. Their single byte does
    // not matter, as no file is picked.
    for (int i = 0; i < 30; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "many/song%02d.xm", i);
        ASSERT_TRUE(rivtest::WriteFileBytes(dir.file(name), {1}));
    }
    const rivtest::ChildResult r = rivtest::RunChild(dir.path(), {}, [] {
        SetExitPause(0);
        SetFrameHook(ScrollByWheel);
        return WinMain(nullptr, nullptr, "", 1);
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("after down 3\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("after up 2\n"), std::string::npos) << r.err;
}

}  // namespace
