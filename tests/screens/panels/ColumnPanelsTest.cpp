// The two button columns in a running frame: every button's action, the
// screen buttons lit while their screen is open, the spare row inert.
#include <functional>
#include <string>

#include "ScreensRig.h"
#include "app/gui/QuestionBox.h"
#include "layouts/OpLeftLayout.h"
#include "layouts/OpRightLayout.h"
#include "screens/panels/Panels.h"

namespace rivtest {
namespace {

// Clicks the buttons of the left and right columns in a running frame, then checks the screen
// manager, the player, the song and the drawn pixels. Centre turns a layout region into a frame
// point that clicks and pixel reads share, so a button is probed where it is pressed.
// ExpectToggles takes one screen button through opening and closing, and is fed from the two
// button tables. A click or a toggle shows its effect only once a frame has run, so the tests run
// a frame before they look.
class ColumnPanels : public ScreensRig {
protected:
    void SetUp() override {
        ScreensRig::SetUp();
        Start();
        MakePattern(0);
        // One frame is run here because ExpectToggles reads a button's pixel before it makes its
        // first click.
        Frames(1);
    }
    // Centre of a region of a column layout, in frame coordinates.
    static void Centre(const ScreenLayout& l, const LayoutRegion& r, int* x, int* y) {
        *x = l.originX + r.x + r.w / 2;
        *y = l.originY + r.y + r.h / 2;
    }
    // A button counts as lit when its centre pixel equals the skin colour one id after the
    // layout's background. The match is exact and reads the last drawn frame, so run a frame after
    // a state change before asking.
    bool Lit(const ScreenLayout& l, const LayoutRegion& r) {
        int x = 0, y = 0;
        Centre(l, r, &x, &y);
        return Back(x, y) == Packed(SkinColourOf(l.backgroundId + 1));
    }
    // Opens a screen from its button; when the column stays in view the button
    // is lit and a second press closes it again.
    void ExpectToggles(const ScreenLayout& l, const LayoutRegion& r, ScreenId column, ScreenId screen,
                       const std::string& name) {
        int x = 0, y = 0;
        Centre(l, r, &x, &y);
        // Starting unlit matters in the loops too: the screen opened for an earlier button must
        // not have left this one on.
        EXPECT_FALSE(Lit(l, r)) << name;
        Click(x, y);
        Frames(1);
        // A failed ASSERT returns from this helper only, so the calling loop still goes on to the
        // next button.
        ASSERT_TRUE(manager->IsVisible(screen)) << name;
        if (!manager->IsVisible(column)) {  // its group covers the column; its own Exit closes it
            // The button is out of view here, so a second click at the same point would not reach
            // it. The screen is closed through the manager to give the next button a clean start.
            manager->ToggleScreen(screen);
            Frames(1);
            return;
        }
        EXPECT_TRUE(Lit(l, r)) << name << " is lit while open";
        Click(x, y);
        Frames(1);
        EXPECT_FALSE(manager->IsVisible(screen)) << name;
        EXPECT_TRUE(manager->IsVisible(ScreenId::Pattern)) << name << ": the editor area comes back";
    }
    void ClickRegion(const ScreenLayout& l, const LayoutRegion& r) {
        int x = 0, y = 0;
        Centre(l, r, &x, &y);
        Click(x, y);
    }
};

TEST_F(ColumnPanels, EveryScreenButtonOpensAndClosesItsScreen) {
    int n = 0;
    const ColumnButton<OpLeftRegion>* left = TransportButtons(&n);
    int screens = 0;
    for (int i = 0; i < n; ++i) {
        // Entries without a screen have nothing to toggle. Skipping them before the increment also
        // keeps them out of the total checked at the end.
        if (!left[i].screen) continue;
        ++screens;
        ExpectToggles(kOpLeftLayout, RegionAt(kOpLeftLayout, left[i].region), ScreenId::Transport, *left[i].screen,
                      RegionAt(kOpLeftLayout, left[i].region).caption);
    }
    const ColumnButton<OpRightRegion>* right = MenuButtons(&n);
    for (int i = 0; i < n; ++i) {
        if (!right[i].screen) continue;
        ++screens;
        ExpectToggles(kOpRightLayout, RegionAt(kOpRightLayout, right[i].region), ScreenId::Menu, *right[i].screen,
                      RegionAt(kOpRightLayout, right[i].region).caption);
    }
    // The loops would pass without checking anything if the tables were empty or had lost entries,
    // so the total of 10 + 7 = 17 is pinned. It has to change when a screen button is added or
    // removed.
    EXPECT_EQ(screens, 17) << "ten screens on the left, seven on the right";
}

TEST_F(ColumnPanels, TheMixerButtonLightsAndHidesThePatternEditor) {
    const LayoutRegion& mixer = RegionAt(kOpLeftLayout, OpLeftRegion::Mixer);
    ClickRegion(kOpLeftLayout, mixer);
    Frames(1);
    EXPECT_TRUE(manager->IsVisible(ScreenId::Mixer));
    // The mixer takes the editor's place rather than lying over it, so one click must change both
    // screens' visibility.
    EXPECT_FALSE(manager->IsVisible(ScreenId::Pattern));
    EXPECT_TRUE(Lit(kOpLeftLayout, mixer));
    Shot("mixer_placeholder");
    ClickRegion(kOpLeftLayout, mixer);
    Frames(1);
    EXPECT_TRUE(manager->IsVisible(ScreenId::Pattern));
    EXPECT_FALSE(Lit(kOpLeftLayout, mixer));
}

TEST_F(ColumnPanels, CommandButtons) {
    struct Case {
        const char* name;
        const ScreenLayout& layout;
        const LayoutRegion& region;
        std::function<void()> check;
    };
    // The order of the rows matters, since they share one player and one song. Stop needs the Play
    // before it, Rec Song must turn on the edit mode that Play Pat found off, and -Ch expects 8
    // only because +Ch has just gone from 8 to 10.
    const Case cases[] = {
        {"Play", kOpRightLayout, RegionAt(kOpRightLayout, OpRightRegion::Play),
         [this] {
             this->EngineTick();
             EXPECT_TRUE(this->sndPlayer->IsPlaying());
             EXPECT_FALSE(this->sndPlayer->IsPatternMode());
         }},
        {"Stop", kOpRightLayout, RegionAt(kOpRightLayout, OpRightRegion::Stop),
         [this] {
             this->EngineTick();
             EXPECT_FALSE(this->sndPlayer->IsPlaying());
         }},
        {"Play Pat", kOpRightLayout, RegionAt(kOpRightLayout, OpRightRegion::PlayPattern),
         [this] {
             this->EngineTick();
             EXPECT_TRUE(this->sndPlayer->IsPlaying());
             EXPECT_TRUE(this->sndPlayer->IsPatternMode());
             EXPECT_FALSE(this->main->IsEditMode());
         }},
        {"Rec Song", kOpRightLayout, RegionAt(kOpRightLayout, OpRightRegion::RecordSong),
         [this] {
             this->EngineTick();
             EXPECT_TRUE(this->sndPlayer->IsPlaying());
             EXPECT_TRUE(this->main->IsEditMode());
         }},
        {"Stop leaves recording", kOpRightLayout, RegionAt(kOpRightLayout, OpRightRegion::Stop),
         [this] {
             this->EngineTick();
             EXPECT_FALSE(this->sndPlayer->IsPlaying());
         }},
        {"Rec Pat", kOpRightLayout, RegionAt(kOpRightLayout, OpRightRegion::RecordPattern),
         [this] {
             this->EngineTick();
             EXPECT_TRUE(this->sndPlayer->IsPatternMode());
             EXPECT_TRUE(this->main->IsEditMode());
         }},
        {"+Ch", kOpLeftLayout, RegionAt(kOpLeftLayout, OpLeftRegion::AddChannels),
         [this] { EXPECT_EQ(this->CurrentSong().GetNumChannels(), 10); }},
        {"-Ch", kOpLeftLayout, RegionAt(kOpLeftLayout, OpLeftRegion::RemoveChannels),
         [this] { EXPECT_EQ(this->CurrentSong().GetNumChannels(), 8); }},
        {"Quit", kOpRightLayout, RegionAt(kOpRightLayout, OpRightRegion::Quit),
         [this] {
             EXPECT_TRUE(this->manager->IsVisible(ScreenId::Dialog));
             EXPECT_STREQ(GetDialogState().questionText, "           Gotta go??");
             // The dialog is closed inside the check because the loop then expects the pattern
             // editor in view, and the next row has to click a column button.
             CloseDialog();
         }},
        {"Zap", kOpLeftLayout, RegionAt(kOpLeftLayout, OpLeftRegion::Zap),
         [this] {
             EXPECT_TRUE(this->manager->IsVisible(ScreenId::Dialog));
             EXPECT_EQ(GetDialogState().dialogKind, kDialogZap);
             CloseDialog();
         }},
    };
    // A fixed start for the channel rows: 8 becomes 10 with +Ch and 8 again with -Ch.
    CurrentSong().SetNumChannels(8);
    for (const Case& c : cases) {
        ClickRegion(c.layout, c.region);
        Frames(1);
        c.check();
        // This second frame lets a dialog closed by the check go away before the editor's
        // visibility is asked.
        Frames(1);
        EXPECT_TRUE(manager->IsVisible(ScreenId::Pattern)) << c.name;
    }
}

TEST_F(ColumnPanels, TheSpareRowAndAReleaseOutsideDoNothing) {
    const LayoutRegion& spare = RegionAt(kOpLeftLayout, OpLeftRegion::Spare);
    ClickRegion(kOpLeftLayout, spare);
    Frames(1);
    for (ScreenId id : {ScreenId::Pattern, ScreenId::Transport, ScreenId::Menu})
        EXPECT_TRUE(manager->IsVisible(id)) << SlotOf(id);
    EXPECT_FALSE(manager->IsVisible(ScreenId::Dialog));
    // Pressed on Mixer, released beside the column.
    int x = kOpLeftLayout.originX + RegionAt(kOpLeftLayout, OpLeftRegion::Mixer).x + 10;
    int y = ColumnRow(9) + 8;
    // The press gets a frame of its own so the button sees itself held. The release then comes 300
    // pixels away on both axes, and a button that acted on any release would open the mixer.
    Mouse(x, y, true, false);
    Frame();
    Mouse(x + 300, y + 300, false, false);
    Frames(2);
    EXPECT_FALSE(manager->IsVisible(ScreenId::Mixer));
}

TEST_F(ColumnPanels, RemovingChannelsStopsAtTwo) {
    // -Ch takes off two channels at a time, so from 2 an unguarded step would leave 0. The count
    // has to stay as it was.
    CurrentSong().SetNumChannels(2);
    ClickRegion(kOpLeftLayout, RegionAt(kOpLeftLayout, OpLeftRegion::RemoveChannels));
    Frames(1);
    EXPECT_EQ(CurrentSong().GetNumChannels(), 2);
}

}  // namespace
}  // namespace rivtest
