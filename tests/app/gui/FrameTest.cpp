// Frames driven through the rig: start-up, drawing order, input and notices.
#include <SDL.h>

#include <cstring>

#include "GuiRig.h"
#include "app/gui/EditorScreens.h"
#include "app/gui/QuestionBox.h"
#include "app/gui/SkinBitmaps.h"
#include "app/gui/Widgets.h"
#include "app/video/Font.h"
#include "engine/model/Instrument.h"

namespace rivtest {
namespace {

// Logs its slots (with the widget mode and the font state) into a shared list.
class SpyScreen : public GScreen {
public:
    SpyScreen(int index, std::vector<std::string>* log) : m_index(index), m_log(log) {}
    void DrawBackground() override { m_log->push_back("bg " + std::to_string(m_index)); }
    void Update() override {
        const bool blit = Widgets().Mode() == 1;
        m_log->push_back("upd " + std::to_string(m_index) + (blit ? " blit" : " locked") +
                         (GetFont(FontId::Std).IsDisabled() ? " nofont" : " font"));
        // Mode 1 is the blit pass, so the region is registered in the locked pass alone. A test
        // can therefore tell from the region count whether the locked pass ran.
        if (!blit && region) Widgets().AddRegion(10, 10, 30, 30, region, nullptr, &params);
        // The text is copied while the frame is being drawn, which is how the caret test sees a
        // character that is gone again once DrawFrame returns. Both passes write here, so the
        // later one is what remains.
        if (seenText) *seenText = EditedText() ? EditedText() : "";
    }
    void DrawOverlay() override { m_log->push_back("ovl " + std::to_string(m_index)); }

    WidgetCallback region = nullptr;
    WidgetParams params;
    std::string* seenText = nullptr;

private:
    int m_index;
    std::vector<std::string>* m_log;
};

// The widget callback is a plain function with no state of its own, so clicks are counted in a
// global. Tests that use it set it to 0 first.
int g_spyClicks = 0;
int SpyClick(WidgetParams*) {
    ++g_spyClicks;
    return 1;
}

class Frames : public GuiRig {
protected:
    // Every screen replaced by a spy that keeps its visibility.
    void Spies() {
        // The spies write into editor.log, where entries such as ProcessPending land too, so one
        // comparison of that list shows how editor calls and drawing interleave.
        for (int i = 0; i < kScreenCount; ++i) manager->SetScreen(ScreenId(i), new SpyScreen(i, &editor.log));
    }
    // The cast is unchecked, so this is valid only after Spies() has replaced the screens.
    SpyScreen* Spy(ScreenId id) { return static_cast<SpyScreen*>(manager->Screen(id)); }
    uint32_t SkinPixel(uint32_t id) { return Packed(SkinColourOf(id)); }
};

TEST_F(Frames, GraphicsStartUpLoadsAndOpens) {
    editor.log.clear();
    g_rigClockStep = 400;
    manager->InitGraphics();
    EXPECT_NE(std::find(editor.log.begin(), editor.log.end(), "ApplyDisplaySettings hw dec"), editor.log.end());
    EXPECT_NE(std::find(editor.log.begin(), editor.log.end(), "ApplyEngineSettings"), editor.log.end());
    EXPECT_NE(std::find(editor.log.begin(), editor.log.end(), "SetMidiInDeviceNext 0"), editor.log.end());
    // Record numbers follow the order of loading, so 0, 1 and 2 prove that the loading picture,
    // its mask and the progress picture come before everything else.
    EXPECT_EQ(manager->loadingBitmap, 0);
    EXPECT_EQ(manager->loadingMaskBitmap, 1);
    EXPECT_EQ(manager->progressBitmap, 2);
    EXPECT_EQ(manager->mouseBitmap, -1);  // hardware cursor
    // A text edit may survive the start only if its cancellation is already pending; the next
    // Update then ends it.
    EXPECT_TRUE(manager->cancelTextEdit || EditedText() == nullptr);
    for (uint32_t id : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 13u, 14u}) EXPECT_NE(CachedSkinBitmap(id), 0u) << id;
    // Id 9 is not among the ten preloaded pictures, so with default settings it must stay out of
    // the cache until something asks for it.
    EXPECT_EQ(CachedSkinBitmap(9), 0u);
    EXPECT_EQ(manager->loadingSteps, 13);  // three start-up steps and ten preloaded pictures
    EXPECT_EQ(GetSkinColours().fontColour2, video->PackColour(31, 21, 11));
    EXPECT_EQ(GetSkinColours().selectionColour, video->PackColour(34, 24, 14));
    EXPECT_GE(visualSurface, 0);
    EXPECT_EQ(video->Record(visualSurface)->width, 320);
    EXPECT_EQ(video->Record(gameSurface)->height, 242);
    // The curtain has opened over the start screens: the next frame shows the pattern editor.
    manager->DrawFrame();
    EXPECT_EQ(Back(1, 249), SkinPixel(13));
    EXPECT_EQ(Back(344, 1), SkinPixel(3));

    // A restart keeps the editor's first-start work out.
    editor.log.clear();
    manager->InitGraphics();
    EXPECT_EQ(std::find(editor.log.begin(), editor.log.end(), "ApplyEngineSettings"), editor.log.end());
    EXPECT_EQ(manager->loadingBitmap, 0);  // numbering starts over
}

// Keys are 14 pixels apart. Black key positions are sampled at 17 + 14k: k = 2 gives 45 (after E)
// and k = 6 gives 101 (after B), where the panel's own colour must show through. The end, 792, is
// 8 + 56 * 14, which makes 56 white keys or eight octaves.
TEST_F(Frames, PianoKeyboardIsComposedIntoTheInstrumentPanel) {
    StartGraphics();
    const plat::Surface* panel = video->Record(int(GetSkinBitmap(11, false)))->surface.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetPixel(8, 264), SkinPixel(78));   // first white key
    EXPECT_EQ(panel->GetPixel(17, 264), SkinPixel(77));  // first black key
    EXPECT_EQ(panel->GetPixel(31, 264), SkinPixel(77));
    EXPECT_EQ(panel->GetPixel(45, 264), SkinPixel(11));  // no black key after E
    EXPECT_EQ(panel->GetPixel(59, 264), SkinPixel(77));
    EXPECT_EQ(panel->GetPixel(101, 264), SkinPixel(11)); // no black key after B
    EXPECT_EQ(panel->GetPixel(792, 264), SkinPixel(11)); // keys stop before x = 792
}

TEST_F(Frames, LoadingEveryPictureAtStartShowsAtMost78Blocks) {
    // The flag has to be set before the start, since the pictures are loaded during it.
    config->SetFlag(GConfig::LOADGFX_AT_INIT, true);
    StartGraphics();
    EXPECT_EQ(manager->loadingSteps, 78);
    for (uint32_t id : {9u, 47u, 100u, 120u, 258u, 388u}) EXPECT_NE(CachedSkinBitmap(id), 0u) << id;
    // The decimated channel-mute picture keeps every 18th column for id 100.
    EXPECT_EQ(video->Record(int(CachedSkinBitmap(100)))->width, 64 / 18);
    EXPECT_EQ(video->Record(int(CachedSkinBitmap(100)))->columnStep, 18);
}

TEST_F(Frames, DrawFrameOrderWithSpyScreens) {
    StartGraphics();
    Spies();
    EXPECT_EQ(manager->Screen(ScreenId::Config)->group, 1);  // a replaced screen keeps its slot's group
    EXPECT_EQ(manager->Screen(ScreenId::InsList)->group, 6);
    // Visibility survives SetScreen, so it is cleared by hand to leave exactly the four chosen
    // screens, the dialog (22) among them.
    for (int i = 0; i < kScreenCount; ++i) manager->screens[i]->visible = false;
    for (int i : {0, 2, 6, 22}) manager->screens[i]->visible = true;
    editor.log.clear();
    manager->DrawFrame();
    // Each phase runs over all visible screens before the next begins: backgrounds, blit pass,
    // locked pass, overlays. Update is therefore called twice per frame, and the font is disabled
    // in the first call, so text can appear only in the second.
    const std::vector<std::string> expect = {
        "ProcessPending",
        "bg 0", "bg 2", "bg 6", "bg 22",
        "upd 0 blit nofont", "upd 2 blit nofont", "upd 6 blit nofont", "upd 22 blit nofont",
        "upd 0 locked font", "upd 2 locked font", "upd 6 locked font", "upd 22 locked font",
        "ovl 0", "ovl 2", "ovl 6", "ovl 22",
    };
    EXPECT_EQ(editor.log, expect);
    // With the dialog visible only the dialog's two regions exist after the frame.
    EXPECT_EQ(Widgets().RegionCount(), 2);
    manager->Screen(ScreenId::Dialog)->visible = false;
    manager->DrawFrame();
    EXPECT_EQ(Widgets().RegionCount(), 1);  // the corner quit region
}

TEST_F(Frames, AFailedLockSkipsTheLockedPass) {
    StartGraphics();
    Spies();
    Spy(ScreenId::Pattern)->region = SpyClick;
    g_spyClicks = 0;
    // Set after the start, so that only the frame under test meets the failure. The counter
    // includes failed attempts, which is why one lock is still expected below.
    video->failLocks = true;
    video->locks = 0;
    editor.log.clear();
    manager->DrawFrame();
    EXPECT_EQ(video->locks, 1);  // the dialog is not shown and nothing is loading: one lock
    // Backgrounds and the blit pass still ran; the locked pass and the overlays did not.
    EXPECT_NE(std::find(editor.log.begin(), editor.log.end(), "upd 0 blit nofont"), editor.log.end());
    EXPECT_EQ(std::find(editor.log.begin(), editor.log.end(), "upd 0 locked font"), editor.log.end());
    EXPECT_EQ(std::find(editor.log.begin(), editor.log.end(), "ovl 0"), editor.log.end());
    // The spy has a callback ready, yet nothing is registered: regions belong to the locked pass.
    // Even the corner quit region is absent.
    EXPECT_EQ(Widgets().RegionCount(), 0);
    // So the next frame's mouse finds no region.
    Mouse(20, 20, true, false);
    manager->TickMouse();
    EXPECT_FALSE(Widgets().IsActive());
    // The dialog and the notices take a second lock.
    manager->Screen(ScreenId::Dialog)->visible = true;
    video->locks = 0;
    manager->DrawFrame();
    // Locks still fail here, so the count of 2 also shows that a failed first lock does not stop
    // the second attempt.
    EXPECT_EQ(video->locks, 2);
    video->failLocks = false;
}

TEST_F(Frames, MouseUsesThePreviousFramesRegions) {
    StartGraphics();
    Spies();
    Spy(ScreenId::Pattern)->region = SpyClick;
    // With the release flag, a press and release together count as one click, not two.
    Spy(ScreenId::Pattern)->params.flags = kEventRelease;
    g_spyClicks = 0;
    Frame();  // registers
    // The spy's region spans 10 to 30 on both axes, so (20, 20) lies inside it. The frame before
    // is needed because input is matched against regions registered by an earlier frame.
    Click(20, 20);
    EXPECT_EQ(g_spyClicks, 1);
    // While the dialog is shown, the screens' regions do not exist.
    manager->Screen(ScreenId::Dialog)->visible = true;
    // This frame rebuilds the region list with the dialog shown. Without it the click would still
    // be matched against the list that holds the spy's region.
    Frame();
    Click(20, 20);
    EXPECT_EQ(g_spyClicks, 1);
}

TEST_F(Frames, ExitRegionClosesTheScreen) {
    StartGraphics();
    manager->ToggleScreen(ScreenId::InstrEd);
    Frame();
    auto* screen = dynamic_cast<GLayoutScreen*>(manager->Screen(ScreenId::InstrEd));
    ASSERT_NE(screen, nullptr);
    const LayoutRegion* exit = screen->ExitRegion();
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(screen->originX, screen->Layout()->originX);
    EXPECT_EQ(screen->pressedBitmap, int32_t(GetSkinBitmap(12, false)));
    // Layout regions are relative to the screen's origin, while the mouse works in frame
    // coordinates, so the origin is added to reach the middle of the region.
    const int x = screen->originX + exit->x + exit->w / 2, y = screen->originY + exit->y + exit->h / 2;
    Mouse(x, y, true, false);
    Frame();
    // The press alone must not close the screen; that waits for the release below.
    EXPECT_TRUE(manager->IsVisible(ScreenId::InstrEd));
    Frame();  // held: the pressed look of the region comes from the pressed picture
    EXPECT_EQ(Back(x, y), SkinPixel(12));
    Mouse(x, y, false, false);
    Frame();
    EXPECT_FALSE(manager->IsVisible(ScreenId::InstrEd));
    EXPECT_TRUE(manager->IsVisible(ScreenId::Pattern));
}

TEST_F(Frames, EveryScreenDrawsItsLayout) {
    StartGraphics();
    int drawn = 0;
    for (int i = 0; i < kScreenCount; ++i) {
        auto* screen = dynamic_cast<GLayoutScreen*>(manager->screens[i]);
        if (!screen) continue;
        ASSERT_NE(screen->Layout(), nullptr) << i;
        for (int k = 0; k < kScreenCount; ++k) manager->screens[k]->visible = k == i;
        manager->DrawFrame();
        const ScreenLayout& l = *screen->Layout();
        EXPECT_EQ(screen->originX, l.originX) << i;
        EXPECT_EQ(screen->originY, l.originY) << i;
        // The pressed picture's id is the background's id plus one, a pairing that the skin's
        // numbering has to keep for each layout screen.
        EXPECT_EQ(screen->pressedBitmap, int32_t(GetSkinBitmap(screen->BackgroundId() + 1, false))) << i;
        EXPECT_EQ(Back(l.originX + 1, l.originY + 1), SkinPixel(screen->BackgroundId())) << i;
        const LayoutRegion* exit = screen->ExitRegion();
        if (exit) {
            // The order matters: the screen registers its exit region during its update, so it
            // takes index 0 and the quit region follows.
            ASSERT_EQ(Widgets().RegionCount(), 2) << i;  // Exit, then the corner quit region
            const int* r = Widgets().RegionRect(0);
            // RegionRect holds left, top, right and bottom, not a width and height, hence the sums
            // for the last two.
            EXPECT_EQ(r[0], l.originX + exit->x) << i;
            EXPECT_EQ(r[1], l.originY + exit->y) << i;
            EXPECT_EQ(r[2], l.originX + exit->x + exit->w) << i;
            EXPECT_EQ(r[3], l.originY + exit->y + exit->h) << i;
            // The region carries the screen's index, so one exit callback can tell which screen to
            // close.
            EXPECT_EQ(Widgets().RegionParams(0)->data0, uint32_t(i));
        } else {
            EXPECT_EQ(Widgets().RegionCount(), 1) << i;
        }
        ++drawn;
    }
    // Screens that fail the cast are skipped silently, so this count keeps the loop from passing
    // without having checked them.
    EXPECT_EQ(drawn, 22);  // all but the song position panel and the dialog
}

TEST_F(Frames, CornerReleaseAsksToQuit) {
    StartGraphics();
    Frame();
    Click(0, 0);
    EXPECT_TRUE(manager->IsVisible(ScreenId::Dialog));
    EXPECT_TRUE(editor.dialogOpen);
    EXPECT_STREQ(GetDialogState().questionText, kQuitQuestion);
    // The corner click only opens the question. Quitting hangs on the yes callback, so a stray
    // click there does not end the program.
    EXPECT_EQ(GetDialogState().yesCallback, ConfirmQuit);
}

// The rows share one clock, so each depends on those before it. At rate 100 a tick is 10 ms: 25 ms
// gives 2 ticks and leaves 5, and 5 more ms complete the next. The pause of 99977 ms is cut to 10
// ticks but keeps its remainder of 7. At rate 30, 7 + 3 = 10 ms is no tick, and 10 + 30 = 40 ms is
// one, leaving 7.
TEST(TickClock, ElapsedTimeBecomesTicks) {
    struct Step {
        uint32_t now;
        int32_t rate;
        int ticks;
        uint32_t remainder;
    } steps[] = {
        {0, 100, 0, 0},       {25, 100, 2, 5},  {30, 100, 1, 0},  // the remainder is carried
        {100007, 100, 10, 7},                                      // a long pause: at most 10
        {100010, 30, 0, 10},  {100040, 30, 1, 7},                  // 1000 / 30 = 33 ms a tick
    };
    TickClock c;
    for (const Step& s : steps) {
        EXPECT_EQ(c.Advance(s.now, s.rate), s.ticks) << s.now;
        EXPECT_EQ(c.remainder, s.remainder) << s.now;
        // The time moves on even when no tick is due. The unused milliseconds live in the
        // remainder alone, so they are not counted twice.
        EXPECT_EQ(c.lastTime, s.now);
    }
    TickClock slow;
    EXPECT_EQ(slow.Advance(999, 0), 0);  // rate 0 is one tick a second
    EXPECT_EQ(slow.Advance(1000, 0), 1);
    EXPECT_EQ(slow.remainder, 0u);
    TickClock fast;
    EXPECT_EQ(fast.Advance(7, 5000), 7);  // above 1000: one tick a millisecond
    TickClock wrap;
    wrap.lastTime = 0xFFFFFFF0u;
    // Unsigned subtraction gives 0x10 - 0xFFFFFFF0 = 32 ms, hence 3 ticks, where a signed
    // comparison of the two times would see the clock running backwards.
    EXPECT_EQ(wrap.Advance(0x10, 100), 3);  // the clock wrapping around
}

TEST_F(Frames, FramesTickTheClocksAndPollKeys) {
    StartGraphics();
    g_rigNow += 35;
    Key(SDL_SCANCODE_A, true);
    Frame();
    EXPECT_EQ(keys.log, (std::vector<std::string>{"Key 0 down"}));
    EXPECT_EQ(manager->LastKeyTicks(), 10);  // the first frame after the start catches up at most 10
    keys.polls = 0;
    // Clearing the carried milliseconds makes the next count exact: a leftover could turn the
    // three ticks expected from 35 ms into four.
    manager->keybClock.remainder = manager->mouseClock.remainder = 0;
    g_rigNow += 35;
    Key(SDL_SCANCODE_A, false);
    Frame();
    EXPECT_EQ(keys.log.back(), "Key 0 up");
    EXPECT_EQ(manager->LastKeyTicks(), 3);
    // The keys are polled once per tick, not once per frame.
    EXPECT_EQ(keys.polls, 3);
    EXPECT_EQ(manager->LastMouseTicks(), 3);
    EXPECT_EQ(input->EventCount(), 0);
}

// Exactly one modifier picks MOUSE[1], [2] or [3]; none, or two and more together, fall back to
// MOUSE[0]. The wheel is cut towards zero, so -2.7 makes two steps down and 0.9 makes none. What
// an action does depends on the visible screens: action 2 moves the cursor with screen 0 or 21
// shown and does nothing with only screen 5.
TEST_F(Frames, WheelBindingTable) {
    struct Case {
        const char* name;
        int binding;        // which MOUSE[] entry gets the action
        bool ctrl, alt, shift;
        int action;
        std::vector<int> visible;
        float wheel;
        std::vector<std::string> log;
    } cases[] = {
        {"plain, pattern row down", 0, false, false, false, 2, {0}, -2.7f, {"CursorDown", "CursorDown"}},
        {"plain, pattern row up", 0, false, false, false, 2, {21}, 1.0f, {"CursorUp"}},
        {"pattern row, no pattern", 0, false, false, false, 2, {5}, 1.0f, {}},
        {"ctrl: MOUSE[1]", 1, true, false, false, 3, {6}, -1.0f, {"SelectNextInList"}},
        {"alt: MOUSE[2]", 2, false, true, false, 3, {6}, 1.0f, {"SelectPrevInList"}},
        {"shift: MOUSE[3]", 3, false, false, true, 2, {0}, 1.0f, {"CursorUp"}},
        {"ctrl+shift: MOUSE[0]", 0, true, false, true, 2, {0}, 1.0f, {"CursorUp"}},
        {"ctrl+alt+shift: MOUSE[0]", 0, true, true, true, 2, {0}, -1.0f, {"CursorDown"}},
        {"action 0", 0, false, false, false, 0, {0, 6}, 3.0f, {}},
        {"a fraction of a step", 0, false, false, false, 2, {0}, 0.9f, {}},
    };
    for (const Case& c : cases) {
        // The other bindings are zeroed, so choosing the wrong MOUSE entry runs action 0 and
        // leaves the expected log lines missing.
        for (int& m : config->MOUSE) m = 0;
        config->MOUSE[c.binding] = c.action;
        manager->ctrlDown = c.ctrl;
        manager->altDown = c.alt;
        manager->shiftDown = c.shift;
        for (int i = 0; i < kScreenCount; ++i) manager->screens[i]->visible = false;
        for (int i : c.visible) manager->screens[i]->visible = true;
        editor.log.clear();
        // Anything left of the previous case's wheel movement is taken out first, or it would be
        // added to this one.
        input->TakeWheel();
        input->AddWheel(c.wheel);
        manager->Update();
        EXPECT_EQ(editor.log, c.log) << c.name;
    }
}

TEST_F(Frames, WheelScrollsTheListsOfTheTopScreens) {
    for (int& m : config->MOUSE) m = 1;
    auto* disk = dynamic_cast<GDiskOpScreen*>(manager->Screen(ScreenId::DiskOp));
    auto* help = dynamic_cast<GTextScreen*>(manager->Screen(ScreenId::Help));
    auto* info = dynamic_cast<GTextScreen*>(manager->Screen(ScreenId::SongInfo));
    ASSERT_TRUE(disk && help && info);
    disk->entryCount = 3;
    help->lineCount = 17;   // 15 lines shown: two to scroll
    info->lineCount = 14;   // 13 shown: one
    manager->Screen(ScreenId::DiskOp)->visible = true;
    manager->Screen(ScreenId::Help)->visible = true;
    manager->RunWheelAction(1, -5);  // the disk operations come first
    // A step of -5 is clamped. The disk list may scroll until its last entry is on top (3 - 1 =
    // 2), whereas the text screens stop when their last line is in view (17 - 15 = 2).
    EXPECT_EQ(disk->firstEntry, 2);
    EXPECT_EQ(help->firstLine, 0);
    manager->Screen(ScreenId::DiskOp)->visible = false;
    manager->RunWheelAction(1, -5);
    EXPECT_EQ(help->firstLine, 2);
    manager->RunWheelAction(1, 1);
    EXPECT_EQ(help->firstLine, 1);
    manager->Screen(ScreenId::Help)->visible = false;
    manager->Screen(ScreenId::SongInfo)->visible = true;
    manager->RunWheelAction(1, -3);
    EXPECT_EQ(info->firstLine, 1);
    manager->RunWheelAction(1, 9);
    EXPECT_EQ(info->firstLine, 0);
}

TEST_F(Frames, ReleaseGraphicsForgetsTheSkinBitmaps) {
    StartGraphics();
    ASSERT_NE(CachedSkinBitmap(13), 0u);
    manager->ReleaseGraphics(true);
    // The argument decides whether the skin bitmap cache survives: true keeps it, false empties
    // it.
    EXPECT_NE(CachedSkinBitmap(13), 0u);
    manager->ReleaseGraphics(false);
    EXPECT_EQ(CachedSkinBitmap(13), 0u);
    // The record can still be looked up after the release; only its surface is gone, so holders of
    // a record number must check the surface.
    EXPECT_EQ(video->Record(0)->surface, nullptr);
    EXPECT_EQ(input->Keyboard(), nullptr);
    // The next start loads everything again in the same order.
    StartGraphics();
    EXPECT_EQ(manager->loadingBitmap, 0);
    EXPECT_NE(CachedSkinBitmap(13), 0u);
}

// A message is packed with the status in the low byte, then the note, then the velocity: 0x403C90
// is status 0x90, note 0x3C = 60, velocity 0x40 = 64. The low half of the status is the channel,
// which does not affect the result. A note on with velocity 0 is a release by MIDI convention.
TEST_F(Frames, MidiInputMessageTable) {
    struct Case {
        const char* name;
        uint32_t message;
        int trackOf60;  // noteTrack[60] before the message (-1: none)
        std::vector<std::string> editor;
        std::vector<std::string> player;
    } cases[] = {
        {"note on", 0x403C90, -1, {"PlayNote 60 abs 64"}, {}},
        {"note on, other channel", 0x7F3C93, -1, {"PlayNote 60 abs 127"}, {}},
        {"note off", 0x003C80, 7, {}, {"NoteOff 7"}},
        {"note on velocity 0 releases", 0x003C90, 5, {}, {"NoteOff 5"}},
        {"note off of a note not playing", 0x003C80, -1, {}, {}},
        {"controller dropped", 0x4007B0, 7, {}, {}},
        {"pitch bend dropped", 0x4000E0, 7, {}, {}},
    };
    for (const Case& c : cases) {
        // noteTrack remembers which track plays a note, so a release can name the track. With
        // kNoTrack there is nothing to stop and the player gets no call.
        manager->noteTrack[60] = c.trackOf60 < 0 ? kNoTrack : uint16_t(c.trackOf60);
        editor.log.clear();
        player.log.clear();
        player.midi.queue.push_back(c.message);
        manager->Update();
        EXPECT_EQ(editor.log, c.editor) << c.name;
        EXPECT_EQ(player.log, c.player) << c.name;
        // Dropped messages must leave the queue as well, or they would block or repeat in later
        // frames.
        EXPECT_TRUE(player.midi.queue.empty()) << c.name;
    }
    // Note numbers above 95 release note 95.
    manager->noteTrack[95] = 9;
    player.log.clear();
    // The note byte is 0x7F = 127, beyond the 96 notes, so the release is clamped to slot 95.
    player.midi.queue.push_back(0x007F80);
    manager->Update();
    EXPECT_EQ(player.log, (std::vector<std::string>{"NoteOff 9"}));
    EXPECT_EQ(manager->noteTrack[95], kNoTrack);
    // Several messages in one frame, in order.
    editor.log.clear();
    player.midi.queue = {0x403090, 0x403190};
    manager->Update();
    EXPECT_EQ(editor.log, (std::vector<std::string>{"PlayNote 48 abs 64", "PlayNote 49 abs 64"}));
    // Another MIDI_IN index: the device is not read.
    config->MIDI_IN = 3;
    player.midi.queue.push_back(0x403C90);
    manager->Update();
    // The message stays queued, which shows the device was left alone and not read and discarded.
    EXPECT_EQ(player.midi.queue.size(), 1u);
}

TEST_F(Frames, PianoKeysPlayAndRelease) {
    const KeyCommand* lower = config->keyTable.Get(56);
    const KeyCommand* upperLast = config->keyTable.Get(93);
    ASSERT_TRUE(lower && upperLast);
    // A binding matches only if all three modifiers equal its own, so they are copied from the
    // table entry rather than assumed to be off.
    manager->ctrlDown = lower->ctrl;
    manager->altDown = lower->alt;
    manager->shiftDown = lower->shift;
    editor.octave = 12;
    editor.cursorColumn = 0;
    EXPECT_EQ(manager->NoteForKey(int(lower->key), true), 56);
    EXPECT_EQ(editor.log, (std::vector<std::string>{"PlayNote 48 rel 255"}));
    // The editor is given the note without the octave (48, relative), but the track is stored
    // under the sounding note, 48 + 12 = 60. The release must add the same octave to find it
    // again.
    EXPECT_EQ(manager->noteTrack[60], 7);
    EXPECT_EQ(manager->NoteForKey(int(lower->key), false), -1);
    EXPECT_EQ(player.log, (std::vector<std::string>{"NoteOff 7"}));
    EXPECT_EQ(manager->noteTrack[60], kNoTrack);
    // Off the note column a press only releases.
    editor.cursorColumn = 3;
    editor.log.clear();
    EXPECT_EQ(manager->NoteForKey(int(lower->key), true), -1);
    EXPECT_TRUE(editor.log.empty());
    // The upper table's last key plays 81 (80 is skipped), clamped to 95 with the octave.
    editor.cursorColumn = 0;
    editor.octave = 24;
    manager->ctrlDown = upperLast->ctrl;
    manager->altDown = upperLast->alt;
    manager->shiftDown = upperLast->shift;
    EXPECT_EQ(manager->NoteForKey(int(upperLast->key), true), 93);
    EXPECT_EQ(editor.log.back(), "PlayNote 81 rel 255");
    // 81 + 24 = 105 is clamped to 95. A track number of its own in that slot proves that the
    // release looks there.
    manager->noteTrack[95] = 4;
    player.log.clear();
    manager->NoteForKey(int(upperLast->key), false);
    EXPECT_EQ(player.log, (std::vector<std::string>{"NoteOff 4"}));
    // Another modifier state matches nothing.
    manager->ctrlDown = !upperLast->ctrl;
    EXPECT_EQ(manager->NoteForKey(int(upperLast->key), true), -1);
}

TEST_F(Frames, TextCaretBlinksInsideTheBuffer) {
    StartGraphics();
    Spies();
    std::string seen;
    Spy(ScreenId::Pattern)->seenText = &seen;
    // Two extra bytes: one for the caret after the longest text and one for the terminator.
    char text[kMaxEditChars + 2] = "abc";
    GWidgets::BeginTextEdit(nullptr, text);
    // Bit 0x100 of the clock switches the caret, so it is shown for 256 ms and hidden for 256 ms.
    g_rigNow |= 0x100;
    manager->DrawFrame();
    EXPECT_EQ(seen, "abc_");
    // The caret is in the buffer only during drawing. Afterwards the text must be as the user
    // typed it, or the underscore would become part of it.
    EXPECT_STREQ(text, "abc");
    g_rigNow &= ~0x100u;
    manager->DrawFrame();
    EXPECT_EQ(seen, "abc");
    // The longest text still has room for it.
    std::memset(text, 'x', kMaxEditChars);
    text[kMaxEditChars] = 0;
    g_rigNow |= 0x100;
    manager->DrawFrame();
    EXPECT_EQ(seen.size(), size_t(kMaxEditChars + 1));
    EXPECT_EQ(std::strlen(text), size_t(kMaxEditChars));
    // A text that fills the whole buffer gets none: nothing is written past its end.
    text[kMaxEditChars] = 'y';
    text[kMaxEditChars + 1] = 0;
    manager->DrawFrame();
    // The size equals the previous one, but this time all the characters are text. With a caret
    // added it would be one more.
    EXPECT_EQ(seen.size(), size_t(kMaxEditChars + 1));
    EXPECT_EQ(text[kMaxEditChars], 'y');
    // The graphics start ends text entry on the next input step.
    manager->cancelTextEdit = true;
    manager->Update();
    EXPECT_EQ(EditedText(), nullptr);
}

TEST_F(Frames, RecordMarkerLoadingNoticeAndSoftwareCursor) {
    // Must precede the start, because the mouse picture is loaded there only when the hardware
    // cursor is off.
    config->SetFlag(GConfig::HARDWARE_MOUSE, false);
    StartGraphics();
    ASSERT_GE(manager->mouseBitmap, 0);
    editor.editMode = true;
    editor.loadPending = true;
    Mouse(600, 500, false, false);
    Frame();
    EXPECT_EQ(Back(0, 0), SkinPixel(120));
    EXPECT_EQ(Back(1, 595), SkinPixel(120));
    EXPECT_EQ(Back(281, 281), SkinPixel(55));
    // The sample lies 5 right and 10 below the mouse position, inside a cursor drawn from that
    // position.
    EXPECT_EQ(Back(605, 510), Packed(DataColourOf("data\\mouse.tga")));
    // The cursor is cut at the frame's edge.
    Mouse(795, 590, false, false);
    Frame();
    EXPECT_EQ(Back(798, 598), Packed(DataColourOf("data\\mouse.tga")));
}

TEST_F(Frames, SkinReloadReusesSurfaceRecords) {
    StartGraphics();
    editor.editMode = true;
    Frame();
    // Pictures are loaded on demand, so these are fetched before counting. Otherwise a later first
    // load could be mistaken for a record leaked by the reload.
    GetSkinBitmap(17, false);
    GetSkinBitmap(100, false);
    const int32_t count = video->SurfaceCount();
    const uint32_t rec = CachedSkinBitmap(120);
    // Several reloads, so that a record lost each time would show as a growing count.
    for (int i = 0; i < 3; ++i) ReloadSkinBitmaps();
    EXPECT_EQ(video->SurfaceCount(), count);
    EXPECT_EQ(CachedSkinBitmap(120), rec);
    // The column step has to survive the reload, or the picture would come back at full width.
    EXPECT_EQ(video->Record(int(CachedSkinBitmap(100)))->columnStep, 18);
    EXPECT_TRUE(video->graphicsReloaded);
    Frame();
    EXPECT_FALSE(video->graphicsReloaded);
    EXPECT_EQ(Back(0, 0), SkinPixel(120));
}

TEST_F(Frames, SliderScrollBarAndKnobDrawing) {
    StartGraphics();
    GWidgets& w = Widgets();
    // Mode 1 is the blit pass. The widgets are called directly here, outside DrawFrame, so the
    // test has to choose the mode itself.
    w.SetMode(1);
    // A slider of one step with the automatic thumb, and fractions of empty counts.
    w.AddSlider(100, 100, 200, 108, 1, -5, 0, nullptr, 0, nullptr, -1, 0, 0, false);
    // This slider and the scroll bar have a count of 0 and no pixel check of their own; they are
    // here to show that an empty range can be drawn at all.
    w.AddSlider(100, 120, 200, 128, 0, -5, 0, nullptr, 0, nullptr, int(GetSkinBitmap(14, false)), 0, 248, true);
    w.AddScrollBar(300, 100, 310, 200, 0, 0, 0, nullptr, 0, nullptr, -1, 0, 0, 0xFFFFFFFFu);
    EXPECT_EQ(Back(100, 99), SkinPixel(190));  // the knob at the start, one pixel up
    w.AddKnob(400, 100, 10.0f, 10.0f, nullptr, nullptr, 0, 0);
    w.AddKnob(420, 100, 10.0f, 0.05f, nullptr, nullptr, 0, 1);
    w.AddKnob(440, 100, 0.0f, 0.5f, nullptr, nullptr, 0, 2);  // max 0 counts as 1
    // The last argument picks the colour set and value / max picks one of 64 pictures: 10 / 10
    // gives 63, 0.05 / 10 * 63 = 0.3 gives 0, and 0.5 / 1 * 63 = 31.5 gives 31.
    EXPECT_EQ(Back(401, 101), SkinPixel(kKnobSetRed + 63));
    EXPECT_EQ(Back(421, 101), SkinPixel(kKnobSetGreen));
    EXPECT_EQ(Back(441, 101), SkinPixel(kKnobSetBlue + 31));
    // A bar filled to the value from its picture.
    w.AddSlider(500, 300, 600, 308, 4, 5, 2, nullptr, 0, nullptr, int(GetSkinBitmap(14, false)), 500, 300, false);
    EXPECT_EQ(Back(501, 301), SkinPixel(14));
    // The mode is state shared by later widget calls, so it is put back.
    w.SetMode(0);
}

TEST_F(Frames, SoloMutesEveryOtherInstrument) {
    for (int i : {0, 1, 4}) player.song.SetInstrument(uint16_t(i), new Instrument());
    editor.curInstrument = 2;
    manager->DrawFrame();  // solo off, nothing changed since the start
    EXPECT_TRUE(player.log.empty());
    editor.solo = true;
    manager->DrawFrame();
    EXPECT_TRUE(player.song.GetInstrument(0)->IsMuted());
    // The editor's instrument number starts at 1 and the song's slots at 0, so instrument 2 is
    // slot 1, the one left audible. Empty slots 2 and 3 get no call.
    EXPECT_FALSE(player.song.GetInstrument(1)->IsMuted());
    EXPECT_TRUE(player.song.GetInstrument(4)->IsMuted());
    EXPECT_EQ(player.log, (std::vector<std::string>{"SetInstrumentMuted 0 on", "SetInstrumentMuted 1 off",
                                                    "SetInstrumentMuted 4 on"}));
    player.log.clear();
    manager->DrawFrame();
    // The mutes are sent only when solo or the current instrument changes, so an unchanged frame
    // costs the player nothing.
    EXPECT_TRUE(player.log.empty());
    editor.curInstrument = 5;
    manager->DrawFrame();
    EXPECT_FALSE(player.song.GetInstrument(4)->IsMuted());
    EXPECT_TRUE(player.song.GetInstrument(1)->IsMuted());
    player.log.clear();
    editor.solo = false;
    manager->DrawFrame();
    EXPECT_EQ(player.log, (std::vector<std::string>{"ClearInstrumentMutes"}));
    for (int i : {0, 1, 4}) EXPECT_FALSE(player.song.GetInstrument(i)->IsMuted());
    player.log.clear();
    editor.curInstrument = 1;  // off: only remembered
    manager->DrawFrame();
    EXPECT_TRUE(player.log.empty());
}

TEST_F(Frames, ExitAnimationFadesTheVolume) {
    StartGraphics();
    player.volume = 0.8f;
    g_rigClockStep = 20;
    manager->ExitAnimation();
    g_rigClockStep = 0;
    // The tolerance is 0.8 * 0.00125 * 40 = 0.04: the fade advances in clock steps, so it may stop
    // slightly short of silence.
    EXPECT_NEAR(player.volume, 0.0f, 0.8f * 0.00125f * 40);
}

}  // namespace
}  // namespace rivtest
