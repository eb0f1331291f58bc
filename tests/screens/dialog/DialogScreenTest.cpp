// The dialog over the running editor: the question box answered by keys and
// mouse, the clearing dialog's four operations on the real song, and the save
// dialog handing a save to the shell's save path.
#include <unistd.h>

#include <fstream>
#include <string>

#include "ScreensRig.h"
#include "app/diskop/DiskOp.h"
#include "app/diskop/SaveDialog.h"
#include "app/diskop/SaveNames.h"
#include "app/gui/QuestionBox.h"
#include "app/input/Input.h"
#include "engine/model/Instrument.h"
#include "layouts/DialogLayout.h"
#include "layouts/SaveLayout.h"
#include "layouts/ZapLayout.h"

namespace rivtest {
namespace {

// Drives the dialogs as a user would, with key presses and clicks at the centres of layout
// regions, and checks the effect on the song, the quit flag and the files on disk. A fixture
// starts the editor with one pattern, and its helpers run a frame after each input so the dialog
// can respond. Saving takes two steps: the dialog leaves a pending flag, and the test then plays
// the shell's part by calling ShellSaveStep. The first test stands apart and checks the table from
// format to save mode.
TEST(SaveFormats, FormatToTheWritersSaveMode) {
    // A mode of -1 means there is no writer: it is expected for MIDI and for numbers outside the
    // known formats.
    struct Case {
        int format, mode;
    } const cases[] = {
        {kFormatNative, 2}, {kFormatXm, 3}, {kFormatMod, 4}, {kFormatWavRender, 6}, {kFormatMidi, -1}, {7, -1}, {-1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(SaveModeForFormat(c.format), c.mode) << c.format;
}

// The dialog and the save choices are shared state that outlives a single test, so TearDown closes
// the one and puts the other back to defaults before the rig goes down. Otherwise a rate or format
// picked in one test would leak into the next.
class DialogScreen : public ScreensRig {
protected:
    void SetUp() override {
        ScreensRig::SetUp();
        Start();
        MakePattern(0);
        Frames(1);
    }
    void TearDown() override {
        CloseDialog();
        SaveChoices() = SaveDialogChoices();
        ScreensRig::TearDown();
    }
    void Press(uint32_t key) {
        manager->DispatchKey(key, true, true);
        manager->DispatchKey(key, false, true);
        Frames(1);
    }
    template <typename RegionName>
    void ClickIn(const ScreenLayout& l, RegionName name) {
        // Region positions are relative to the layout's origin, which has to be added to get
        // window coordinates.
        const LayoutRegion& r = RegionAt(l, name);
        Click(l.originX + r.x + r.w / 2, l.originY + r.y + r.h / 2);
        Frames(1);
    }
    // What the shell's frame step does after a frame that set the save pending.
    void ShellSaveStep() {
        // Clearing the flag after the save means that one confirmed dialog gives one save, and
        // that a later call does nothing unless a dialog sets it again.
        if (main->savePending) DiskOpSave();
        main->savePending = 0;
    }
    bool DialogShown() const { return manager->IsVisible(ScreenId::Dialog); }
};

// Letter codes run in alphabetical order, so Y is 24 after A and N is 13 after it.
constexpr uint32_t kKeyY = kKeyA + 24;
constexpr uint32_t kKeyN = kKeyA + 13;

TEST_F(DialogScreen, TheQuitQuestionAnswersYEnterAndN) {
    struct Case {
        const char* name;
        uint32_t key;
        bool quits;
    } const cases[] = {{"N", kKeyN, false}, {"Y", kKeyY, true}, {"Enter", kKeyReturn, true}};
    for (const Case& c : cases) {
        // Reset for each case, since a quit left over from an earlier answer would hide a key that
        // does nothing.
        main->quit = 0;
        AskQuit();
        Frames(1);
        ASSERT_TRUE(DialogShown()) << c.name;
        bool asked = false;
        for (const DrawnText& t : texts)
            if (t.text == "           Gotta go??") asked = true;
        EXPECT_TRUE(asked) << c.name;
        Press(c.key);
        EXPECT_EQ(main->quit != 0, c.quits) << c.name;
        // Each case must open its own box, even if the key before it failed to close one.
        CloseDialog();
        Frames(1);
    }
}

TEST_F(DialogScreen, OnlyTheDialogsRegionsExistWhileItIsOpen) {
    AskQuit();
    Frames(2);
    // Just the two answers are registered; the editor's own regions must be gone while the box is
    // up.
    EXPECT_EQ(Widgets().RegionCount(), 2);
    Click(500, 500);  // the pattern area under the box does not answer
    EXPECT_FALSE(main->selectionActive);
    ClickIn(kDialogLayout, DialogRegion::No);
    EXPECT_FALSE(DialogShown());
    EXPECT_FALSE(main->quit);
}

TEST_F(DialogScreen, ZapNewSong) {
    // Neither value matches what a new song has, 10 channels and an empty title, so both checks
    // below can fail.
    CurrentSong().SetNumChannels(30);
    CurrentSong().SetTitle("old");
    links->EditorHostLink()->OpenZapDialog();
    Frames(1);
    Shot("zap");
    ClickIn(kZapLayout, ZapRegion::Song);
    Frames(2);
    EXPECT_FALSE(DialogShown());
    // Fetched after the operation, so the checks look at the current song even if the object was
    // replaced.
    Song& s = CurrentSong();
    EXPECT_EQ(s.GetNumChannels(), 10);
    EXPECT_STREQ(s.GetTitle(), "");
    EXPECT_EQ(s.GetPatternPosLength(), 1u);
    ASSERT_NE(s.GetPattern(0), nullptr);
    EXPECT_EQ(s.GetPattern(0)->GetNumRows(), 64);
    EXPECT_STREQ(main->songFileName, "NEWsong");
}

TEST_F(DialogScreen, ZapClearPatternsLeavesOneOrderEntry) {
    Song& s = CurrentSong();
    MakePattern(3);
    s.SetPatternPosLength(4);
    // The second order entry plays pattern 3, so the clear has to remove a pattern in use beyond
    // the first and shorten the order list from 4 to 1.
    s.SetPatternPosIndex(1, 3);
    links->EditorHostLink()->OpenZapDialog();
    Frames(1);
    ClickIn(kZapLayout, ZapRegion::Patterns);
    Frames(1);
    EXPECT_EQ(s.GetPatternPosLength(), 1u);
    EXPECT_EQ(s.GetPatternPosIndex(0), 0);
    EXPECT_EQ(s.GetPattern(0), nullptr) << "no pattern object until it is edited";
    EXPECT_EQ(s.GetPattern(3), nullptr);
}

TEST_F(DialogScreen, ZapClearInstrumentsWhilePlayingKeepsTheSequencerRunning) {
    CurrentSong().SetInstrument(0, new Instrument());
    main->PlaySong();
    EngineTick();
    // Proves the song was playing before the clear; without it, the check at the end would say
    // little about the clear.
    ASSERT_TRUE(sndPlayer->IsPlaying());
    links->EditorHostLink()->OpenZapDialog();
    Frames(1);
    ClickIn(kZapLayout, ZapRegion::Instruments);
    // Runs the engine once more with the instrument gone, where a pointer kept to it would be
    // used.
    EngineTick();
    EXPECT_TRUE(sndPlayer->IsPlaying());
    EXPECT_EQ(CurrentSong().GetInstrument(0), nullptr);
}

TEST_F(DialogScreen, ZapCancelChangesNothing) {
    // 12 differs from the 10 channels of a new song, so a Cancel that wrongly started one would be
    // noticed.
    CurrentSong().SetNumChannels(12);
    CurrentSong().SetInstrument(0, new Instrument());
    links->EditorHostLink()->OpenZapDialog();
    Frames(1);
    ClickIn(kZapLayout, ZapRegion::Cancel);
    EXPECT_FALSE(DialogShown());
    EXPECT_EQ(CurrentSong().GetNumChannels(), 12);
    EXPECT_NE(CurrentSong().GetInstrument(0), nullptr);
}

TEST_F(DialogScreen, RateStepsStopAtTheLaddersEnds) {
    OpenSaveDialog();
    Frames(1);
    // Set directly to the top step, so the click upwards has nowhere to go; 8000 below does the
    // same for the bottom.
    SaveChoices().renderRate = 192000;
    ClickIn(kSaveLayout, SaveRegion::RateUp);
    EXPECT_EQ(SaveChoices().renderRate, 192000u);
    ClickIn(kSaveLayout, SaveRegion::RateDown);
    EXPECT_EQ(SaveChoices().renderRate, 96000u);
    SaveChoices().renderRate = 8000;
    ClickIn(kSaveLayout, SaveRegion::RateDown);
    EXPECT_EQ(SaveChoices().renderRate, 8000u);
    // The choices that cannot be taken are labels: no region answers there.
    for (SaveRegion refused : {SaveRegion::MidiToggle, SaveRegion::Bits24}) {
        const LayoutRegion& r = RegionAt(kSaveLayout, refused);
        const int left = kSaveLayout.originX + r.x, top = kSaveLayout.originY + r.y;
        // Looks for a region with exactly this rectangle. The clicks that follow confirm that
        // nothing else at that spot changes the choice.
        EXPECT_FALSE(HasRegion(left, top, left + r.w, top + r.h)) << r.caption;
    }
    ClickIn(kSaveLayout, SaveRegion::MidiToggle);
    ClickIn(kSaveLayout, SaveRegion::Bits24);
    EXPECT_EQ(SaveChoices().format, kFormatNative) << "MIDI is refused";
    EXPECT_EQ(SaveChoices().renderBits, 16u) << "24 bits are refused";
}

TEST_F(DialogScreen, SaveFromTheDialogWritesTheFileThenAsksBeforeOverwriting) {
    TempDir dir;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The song's file name has no directory, so the save lands in the working directory. The test
    // moves into a temporary one and returns at the end, so that later tests find their relative
    // paths unchanged.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::snprintf(main->songFileName, sizeof main->songFileName, "tune.ovm");
    // A title unlike the file name shows which of the two names the file. The .ovm ending is
    // replaced by that of the chosen format.
    CurrentSong().SetTitle("a title, not the file name");
    OpenSaveDialog();
    Frames(1);
    Shot("save_dialog");
    ClickIn(kSaveLayout, SaveRegion::XmToggle);
    EXPECT_EQ(SaveChoices().format, kFormatXm);
    ClickIn(kSaveLayout, SaveRegion::Save);
    EXPECT_FALSE(DialogShown());
    ShellSaveStep();
    EXPECT_TRUE(std::ifstream(dir.file("tune.xm")).good()) << "saved under the file-name field";
    // Again: the overwrite question; N keeps the file as it is, Y writes it.
    std::ofstream(dir.file("tune.xm"), std::ios::trunc) << "mark";
    OpenSaveDialog();
    Frames(1);
    // In the save dialog Y acts as Save. The XM choice is still set from the first round, so the
    // name is tune.xm again, and since that file exists the question appears instead of a save.
    Press(kKeyY);
    ASSERT_TRUE(DialogShown());
    EXPECT_STREQ(GetDialogState().questionText, "       Overwrite file??");
    Press(kKeyN);
    // After N nothing may be pending, so this step must leave the marker text in place.
    ShellSaveStep();
    std::string kept;
    std::ifstream(dir.file("tune.xm")) >> kept;
    EXPECT_EQ(kept, "mark");
    OpenSaveDialog();
    Frames(1);
    // Enter confirms the save dialog just as Y did, and the Y after it answers the overwrite
    // question.
    Press(kKeyReturn);
    Press(kKeyY);
    ShellSaveStep();
    std::ifstream written(dir.file("tune.xm"), std::ios::binary);
    // An XM file begins with these 17 characters. Had the marker survived, only its 4 characters
    // would be read and the comparison would fail.
    std::string head(17, '\0');
    written.read(head.data(), 17);
    EXPECT_EQ(head, "Extended Module: ");
    ASSERT_EQ(chdir(old), 0);
}

}  // namespace
}  // namespace rivtest
