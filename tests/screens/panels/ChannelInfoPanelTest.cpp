// The channel information panel: the steppers at their ends, length and
// restart together, the pattern's rows doubled and halved (also while the
// engine renders), and the order list's lines.
#include "ScreensRig.h"
#include "app/gui/SkinBitmaps.h"
#include "engine/player/SndPlayer.h"
#include "screens/panels/ChannelInfoPanel.h"

namespace rivtest {
namespace {

// Fixture that applies the panel's actions directly instead of clicking its buttons. Act changes
// the song through main and the player, and the tests then read the song, the player or the
// pattern; the order list is checked by its drawn texts.
class ChannelInfoRig : public ScreensRig {
protected:
    // Pending changes are processed once, after all repeats. Several steps in one call therefore
    // act on the state as it stands between them, without a ProcessPending in between.
    void Act(InfoChanAction a, int times = 1) {
        for (int i = 0; i < times; ++i) ApplyInfoChanAction(*main, *sndPlayer, a);
        main->ProcessPending();
    }
    // Entries are written from position 0 and the length is then set to their count. Entries
    // beyond it keep their old numbers but lie outside the song.
    void SetOrder(std::initializer_list<int> numbers) {
        int i = 0;
        for (int n : numbers) CurrentSong().SetPatternPosIndex(i++, uint8_t(n));
        sndPlayer->SetPatternPosLength(uint32_t(numbers.size()));
    }
    // The texts of one line of the order list.
    std::vector<DrawnText> OrderLine(int y) const {
        // Both the position and the pattern number are drawn from x 4, the second padded with
        // leading spaces, so a filled line gives two texts in drawing order.
        std::vector<DrawnText> line;
        for (const DrawnText& t : TextsAt(y))
            if (t.x == 4) line.push_back(t);
        return line;
    }
};

struct StepperCase {
    const char* name;
    InfoChanAction action;
    int start;
    int expected;
};

TEST_F(ChannelInfoRig, BpmAndTempoStopAtTheirEnds) {
    Start();
    const StepperCase bpm[] = {
        {"BPM up to 255", InfoChanAction::BpmUp, 254, 255},
        {"BPM not past 255", InfoChanAction::BpmUp, 255, 255},
        {"BPM down to 32", InfoChanAction::BpmDown, 33, 32},
        {"BPM not below 32", InfoChanAction::BpmDown, 32, 32},
    };
    for (const StepperCase& c : bpm) {
        // Sets the start value through the player; the result is read from the song, so the check
        // also covers that both hold the same value.
        sndPlayer->SetBpm(uint16_t(c.start));
        Act(c.action);
        EXPECT_EQ(int(CurrentSong().GetBpm()), c.expected) << c.name;
    }
    const StepperCase tempo[] = {
        {"tempo up to 31", InfoChanAction::TempoUp, 30, 31},
        {"tempo not past 31", InfoChanAction::TempoUp, 31, 31},
        {"tempo down to 0", InfoChanAction::TempoDown, 1, 0},
        {"tempo not below 0", InfoChanAction::TempoDown, 0, 0},
    };
    for (const StepperCase& c : tempo) {
        sndPlayer->SetTempo(uint8_t(c.start));
        Act(c.action);
        EXPECT_EQ(int(CurrentSong().GetTempo()), c.expected) << c.name;
    }
}

TEST_F(ChannelInfoRig, CursorStepWrapsBothWays) {
    Start();
    // Unlike BPM and tempo, the step is a ring from 0 to 32: up from 32 gives 0, and down from 0
    // gives 32.
    main->cursorAdd = 32;
    Act(InfoChanAction::StepUp);
    EXPECT_EQ(main->cursorAdd, 0u);
    Act(InfoChanAction::StepDown);
    EXPECT_EQ(main->cursorAdd, 32u);
}

TEST_F(ChannelInfoRig, ShorteningTheSongPullsPositionAndRestartIn) {
    Start();
    SetOrder({0, 1, 2, 3});
    sndPlayer->SetPatternPosRestart(3);
    // The position is put on the last of four entries, 3, together with the restart. Removing that
    // entry must pull both back to 2.
    main->JumpToSongPosition(3);
    main->ProcessPending();
    Act(InfoChanAction::LengthDown);
    EXPECT_EQ(sndPlayer->GetPatternPosLength(), 3u);
    EXPECT_EQ(main->GetCurOrderIndex(), 2u);
    EXPECT_EQ(sndPlayer->GetPatternPosRestart(), 2u);
    Act(InfoChanAction::RestartUp);
    EXPECT_EQ(sndPlayer->GetPatternPosRestart(), 2u) << "restart stays below the length";
    // Five steps from length 3 are more than the song can lose: it stops at one entry, which
    // leaves 0 as the sole restart position.
    Act(InfoChanAction::LengthDown, 5);
    EXPECT_EQ(sndPlayer->GetPatternPosLength(), 1u);
    EXPECT_EQ(sndPlayer->GetPatternPosRestart(), 0u);
}

TEST_F(ChannelInfoRig, ExpandDoublesUpTo256Rows) {
    Start();
    Pattern* p = MakePattern(0, 128);
    main->ProcessPending();
    // Row r moves to 2r, so this note goes from 5 to 10. Row 5 itself is odd and must come out
    // empty, like the other rows in between.
    p->GetCell(3, 5)->note = 40;
    Act(InfoChanAction::Expand);
    ASSERT_EQ(p->GetNumRows(), 256);
    EXPECT_EQ(p->GetCell(3, 10)->note, 40);
    EXPECT_TRUE(p->GetCell(3, 11)->IsEmpty());
    EXPECT_TRUE(p->GetCell(3, 5)->IsEmpty());
    Pattern odd;
    // Doubling 129 rows would give 258, above the limit of 256, so the call must refuse and leave
    // the pattern as it was.
    odd.SetNumRows(129);
    EXPECT_FALSE(ExpandPatternRows(odd));
    EXPECT_EQ(odd.GetNumRows(), 129);
}

TEST_F(ChannelInfoRig, ShrinkKeepsEvenRowsAndTheCursorInside) {
    Start();
    Pattern* p = MakePattern(0, 64);
    main->ProcessPending();
    // Numbers the rows so that each survivor tells where it came from: new row r must hold 2r.
    for (int r = 0; r < 64; ++r) p->GetCell(0, r)->param = uint8_t(r);
    // The cursor is moved by way of the play position and follows once pending changes are
    // processed. Row 32 is the first that no longer exists after halving, so the cursor is held at
    // 31, not halved to 16.
    sndPlayer->SetPlayPosRow(32);
    main->ProcessPending();
    ASSERT_EQ(main->GetCursorRow(), 32);
    Act(InfoChanAction::Shrink);
    ASSERT_EQ(p->GetNumRows(), 32);
    for (int r = 0; r < 32; ++r) EXPECT_EQ(p->GetCell(0, r)->param, 2 * r) << r;
    EXPECT_EQ(main->GetCursorRow(), 31);
    Pattern one;
    one.SetNumRows(1);
    EXPECT_FALSE(ShrinkPatternRows(one));
}

TEST_F(ChannelInfoRig, RowButtonsStopAtOneAnd256) {
    Start();
    Pattern* p = MakePattern(0, 1);
    main->ProcessPending();
    Act(InfoChanAction::RowsDown);
    EXPECT_EQ(p->GetNumRows(), 1);
    p->SetNumRows(255);
    // The first step reaches 256 and the other two must have no effect.
    Act(InfoChanAction::RowsUp, 3);
    EXPECT_EQ(p->GetNumRows(), 256);
}

TEST_F(ChannelInfoRig, ResizingWhileTheEngineRendersIsHeldOut) {
    Start();
    Pattern* p = MakePattern(0, 64);
    main->ProcessPending();
    for (int r = 0; r < 64; ++r) p->GetCell(0, r)->note = 48;
    sndPlayer->SetAudioRunning(true);
    sndPlayer->PostPlay(1);
    for (int i = 0; i < 40; ++i) {
        // Even rounds double the rows and take one off, odd rounds halve them and add one, so the
        // size keeps changing in both directions while the song plays.
        Act(i % 2 ? InfoChanAction::Shrink : InfoChanAction::Expand);
        Act(i % 2 ? InfoChanAction::RowsUp : InfoChanAction::RowsDown);
    }
    // Rendering is stopped before the pattern is inspected, so the checks read it at rest. Track
    // 63 must have been resized along with the pattern's own row count.
    sndPlayer->SetAudioRunning(false);
    EXPECT_FALSE(sndPlayer->IsAudioRunning());
    p->Validate();
    EXPECT_EQ(p->GetTrack(63)->GetNumRows(), p->GetNumRows());
}

TEST_F(ChannelInfoRig, OrderLinesCentreTheCurrentEntry) {
    Start();
    // Pattern 5 stands at positions 0 and 2 and pattern 6 once, which gives one reused and one
    // single number to compare by colour.
    SetOrder({5, 6, 5});
    main->JumpToSongPosition(0);
    Frames(2);
    // Lines are 13 pixels apart and the current entry stands at y 32. At position 0 nothing
    // precedes it, so the lines at 6 and 19 stay empty and position 1 follows at 45.
    EXPECT_TRUE(OrderLine(6).empty());
    EXPECT_TRUE(OrderLine(19).empty());
    const auto middle = OrderLine(32);
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_EQ(middle[0].text, " 00");
    EXPECT_EQ(middle[1].text, "    05 ");
    EXPECT_EQ(middle[0].colour, GetSkinColours().fontColour2);
    EXPECT_EQ(middle[1].colour, GetSkinColours().fontColour2) << "pattern 5 stands twice";
    const auto next = OrderLine(45);
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[1].colour, GetSkinColours().fontColour3);
    EXPECT_TRUE(IsPatternReused(*sndPlayer, 5));
    EXPECT_FALSE(IsPatternReused(*sndPlayer, 6));
}

}  // namespace
}  // namespace rivtest
