// The information screens in a running editor: what they show, where the
// mouse reaches them, and what their buttons change.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <SDL.h>

#include "ScreensRig.h"
#include "app/config/GConfig.h"
#include "app/gui/EditorScreens.h"
#include "app/gui/ScreenManager.h"
#include "app/shell/AppGlobals.h"
#include "engine/core/PackWriter.h"
#include "engine/drivers/CpuMeter.h"
#include "engine/drivers/MidiInDevice.h"
#include "engine/mixer/SndEngine.h"
#include "layouts/AboutLayout.h"
#include "layouts/ConfigLayout.h"
#include "layouts/FunGameLayout.h"
#include "layouts/HelpLayout.h"
#include "layouts/SongInfoLayout.h"
#include "screens/info/AboutScreen.h"
#include "screens/info/ConfigScreen.h"
#include "screens/info/FunScreens.h"
#include "screens/info/HelpScreens.h"
#include "screens/panels/BusLevels.h"
#include "tests/engine/frame/EngineFakes.h"

namespace rivtest {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Adds to the rig a data archive that each test can fill, helpers to open screens and press layout
// regions, a known signal on the master output, and searches over the recorded texts.
class InfoScreens : public ScreensRig {
protected:
    void TearDown() override {
        // m_pack is destroyed with the fixture, after TearDown. The global pointer goes back to
        // the rig's archive first, so that nothing reaches a freed pack later. The test leaves the
        // pointer alone if UseData was not called.
        if (m_pDataPack == m_pack.get()) m_pDataPack = s_data;
        ScreensRig::TearDown();
    }
    // The data archive with the given entries in place of the rig's.
    void UseData(const std::vector<std::pair<std::string, std::string>>& entries) {
        PackWriter w;
        // An ASSERT in a helper leaves just the helper, not the test that called it. The failure
        // is still recorded.
        for (const auto& e : entries) ASSERT_TRUE(w.Add(e.first, Bytes(e.second)));
        ASSERT_TRUE(w.Save(m_dir.file("data.dat")));
        m_pack = std::make_unique<PackFile>(m_dir.file("data.dat").c_str());
        ASSERT_TRUE(m_pack->IsOpen());
        // A second call replaces m_pack and destroys the earlier one, so the global pointer has to
        // be set again each time.
        m_pDataPack = m_pack.get();
    }
    void Open(ScreenId id) {
        // This is a toggle: calling Open on a visible screen would close it.
        manager->ToggleScreen(id);
        Frame();
        Frame();
    }
    // A rendered block whose master output holds (left, right) in every frame:
    // effect slot 0 at volume 1 sounds a constant tail, panned between the two.
    void PlayOnMaster(float left, float right) {
        auto* fx = new enginefake::FakeEffect(true, true);
        // One constant signal makes both sides: the tail carries the sum and the pan splits it.
        // For (32000, 32000) the sum is 64000 and the pan 0.5, for (1234, 0) the pan is 0 and all
        // of it goes left. Silence takes the centre, since right / sum would divide by zero.
        const float sum = left + right;
        fx->tail = sum / 32768.0f;
        fx->m_fVolume = 1.0f;
        fx->m_fPan = sum != 0.0f ? right / sum : 0.5f;
        sndPlayer->GetEngine().SetEffect(0, fx);
        Render(kRenderMaxFrames);
    }
    // Matches a whole drawn text, not a part of it. Use TextStarting where the end of the line
    // varies.
    bool Shows(const std::string& text) const {
        for (const DrawnText& t : texts)
            if (t.text == text) return true;
        return false;
    }
    // The pointer goes into texts, so read it before further frames change that list. It is null
    // if nothing matches.
    const DrawnText* TextStarting(const std::string& prefix) const {
        for (const DrawnText& t : texts)
            if (t.text.compare(0, prefix.size(), prefix) == 0) return &t;
        return nullptr;
    }
    void ClickRegion(const LayoutRegion& r) { Click(r.x + r.w / 2, r.y + r.h / 2); }
    // A press held for several frames (stepping buttons act on press and repeat).
    void Press(const LayoutRegion& r) {
        // A frame has to run while the button is down, or the screen would never see the press.
        // The second frame lets it see the release, so the next Press starts afresh.
        Mouse(r.x + r.w / 2, r.y + r.h / 2, true, false);
        Frame();
        Mouse(r.x + r.w / 2, r.y + r.h / 2, false, false);
        Frame();
    }

    TempDir m_dir;
    std::unique_ptr<PackFile> m_pack;
};

std::string NumberedLines(const char* what, int n) {
    std::string text;
    // Each line ends in CR LF, the last one too, because the help screen leaves out a final line
    // that has no CR.
    for (int i = 0; i < n; ++i) text += std::string(what) + " " + std::to_string(i) + "\r\n";
    return text;
}

TEST_F(InfoScreens, HelpShowsEachPageAndItsButtonsSwitchThem) {
    // The leading > and < are markers in the text file: the headings are expected on the screen
    // without them.
    UseData({{"data\\effects.txt", ">Effects\r\n" + NumberedLines("effect", 40)},
             {"data\\bugs.txt", "<Known bugs\r\nnone today\r\n"},
             {"data\\faqs.txt", "Why?\r\nBecause."}});
    Start();
    Open(ScreenId::Help);
    ASSERT_TRUE(manager->IsVisible(ScreenId::Help));
    const auto heading = TextsOf(FontId::Bigger);
    ASSERT_FALSE(heading.empty());
    EXPECT_EQ(heading[0].text, "Effects");
    EXPECT_EQ(heading[0].x, 170);
    EXPECT_EQ(heading[0].y, 5);
    EXPECT_TRUE(Shows("effect 0"));

    ClickRegion(RegionAt(kHelpLayout, HelpRegion::BugsToggle));
    Frame();
    EXPECT_TRUE(Shows("Known bugs"));
    EXPECT_TRUE(Shows("none today"));
    ClickRegion(RegionAt(kHelpLayout, HelpRegion::FaqsToggle));
    Frame();
    EXPECT_TRUE(Shows("Why?"));
    EXPECT_FALSE(Shows("Because."));  // a last line without CR is not drawn
    Shot("help_faqs");
}

TEST_F(InfoScreens, HelpScrollStopsAtTheLastPage) {
    UseData({{"data\\effects.txt", NumberedLines("line", 30)}, {"data\\bugs.txt", ""}, {"data\\faqs.txt", ""}});
    Start();
    Open(ScreenId::Help);
    for (int i = 0; i < 40; ++i) HelpScrollDown(*manager);
    Frame();
    auto* help = dynamic_cast<GTextScreen*>(manager->Screen(ScreenId::Help));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->firstLine, 15);
    EXPECT_EQ(TextsAt(5).at(0).text, "line 15");
    for (int i = 0; i < 40; ++i) HelpScrollUp(*manager);
    EXPECT_EQ(help->firstLine, 0);
    ClickRegion(RegionAt(kHelpLayout, HelpRegion::ScrollDown));
    // At least one step is asked for rather than exactly one, so the test doesn't depend on how
    // often the button acts during a click.
    EXPECT_GE(help->firstLine, 1);
}

TEST_F(InfoScreens, AMissingHelpEntryLeavesTheScreenEmptyAndIsTriedAgain) {
    // The FAQ entry is absent. The two pages that do exist must not be shown either: the help text
    // appears once all three entries can be read.
    UseData({{"data\\effects.txt", "one\r\n"}, {"data\\bugs.txt", "two\r\n"}});
    Start();
    Open(ScreenId::Help);
    EXPECT_FALSE(Shows("one"));
    EXPECT_TRUE(HasRegion(782, 4, 798, 20));  // the buttons are still there
    // The archive is exchanged while the screen stays open, so the text can appear only if the
    // screen tries to load again by itself.
    UseData({{"data\\effects.txt", "one\r\n"}, {"data\\bugs.txt", "two\r\n"}, {"data\\faqs.txt", "three\r\n"}});
    Frame();
    Frame();
    EXPECT_TRUE(Shows("one"));
}

TEST_F(InfoScreens, SongInfoShowsTitleCountsAndWrappedComments) {
    Start();
    CurrentSong().SetTitle("A title far longer than the field it is drawn in, cut");
    // The 60 letters are longer than a line and wrap into 51 and 9. With the second line that
    // makes three rows, 14 pixels apart, at 21, 35 and 49.
    const std::string comments = std::string(60, 'c') + "\rsecond\r";
    // The song is given a heap buffer with room for the terminating zero, and the test doesn't
    // free it afterwards.
    char* stored = new char[comments.size() + 1];
    std::memcpy(stored, comments.c_str(), comments.size() + 1);
    CurrentSong().SetComments(stored);
    Open(ScreenId::SongInfo);
    const auto title = TextsAt(30);
    ASSERT_FALSE(title.empty());
    EXPECT_EQ(title[0].x, 80);
    EXPECT_LE(title[0].text.size(), 32u);
    EXPECT_EQ(TextsAt(140).at(0).text, "  0");  // instruments of an empty song
    EXPECT_EQ(TextsAt(196).at(0).text, "  0");
    EXPECT_EQ(TextsAt(21).at(0).text, std::string(51, 'c'));
    EXPECT_EQ(TextsAt(35).at(0).text, std::string(9, 'c'));
    EXPECT_EQ(TextsAt(49).at(0).text, "second");
    // Wrapping must happen on the way to the screen. Line breaks written into the stored comments
    // would end up in the song itself.
    EXPECT_EQ(std::string(CurrentSong().GetComments()), comments);  // unchanged
    Shot("song_info");
}

TEST_F(InfoScreens, SongInfoWithoutCommentsHasAOneStepBarAndIdleArrows) {
    Start();
    Open(ScreenId::SongInfo);
    auto* info = dynamic_cast<GTextScreen*>(manager->Screen(ScreenId::SongInfo));
    ASSERT_NE(info, nullptr);
    // With no lines there is nowhere to scroll: down must not pass the end and up must not go
    // below 0.
    SongInfoScrollDown(*manager);
    SongInfoScrollUp(*manager);
    EXPECT_EQ(info->firstLine, 0);
    EXPECT_EQ(info->lineCount, 0);
    EXPECT_TRUE(HasRegion(782, 35, 798, 229));
    EXPECT_TRUE(TextsAt(21).empty());
}

TEST_F(InfoScreens, AboutWithoutItsTablesShowsABlankTunnelAndRuns) {
    Start();  // the rig's archive has neither table
    Open(ScreenId::About);
    auto* about = dynamic_cast<GAboutTunnelScreen*>(manager->Screen(ScreenId::About));
    ASSERT_NE(about, nullptr);
    for (uint32_t p : about->Picture()) ASSERT_EQ(p, 0u);
    // The scroller draws each of its characters as a text of its own, so the number of texts in
    // this font equals the number of glyphs.
    EXPECT_EQ(TextsOf(FontId::Bigger).size(), size_t(kScrollerChars));
    const LayoutRegion& exit = RegionAt(kAboutLayout, AboutRegion::Exit);
    EXPECT_TRUE(HasRegion(exit.x, exit.y, exit.x + exit.w, exit.y + exit.h));
    ClickRegion(exit);
    EXPECT_FALSE(manager->IsVisible(ScreenId::About));
}

TEST_F(InfoScreens, AboutTunnelReadsAShortTableWithoutReadingPastIt) {
    std::string table(30, '\0');
    table[0] = 2;  // pixel 0: column 2 -> texel 1
    // Texels are 4 bytes wide, so these 8 bytes are two texels, and bytes 4 and 5 begin texel 1.
    std::string texture(8, '\0');
    texture[4] = 'R';
    texture[5] = 'G';
    UseData({{"data\\abouttable.raw", table}, {"data\\abouttexture.raw", texture}});
    TunnelTables t;
    // Short data is reported as false, yet the part that was there is kept. Entry 30 is the first
    // byte beyond the 30 given and must still be zero.
    EXPECT_FALSE(ReadTunnelTables(m_pDataPack, &t));
    EXPECT_EQ(t.table[0], 2);
    EXPECT_EQ(t.table[30], 0);
    uint32_t texel = 0;
    // Copying the bytes, rather than writing a number, keeps the expected value right for either
    // byte order.
    std::memcpy(&texel, "RG\0\0", 4);
    EXPECT_EQ(t.texture[1], texel);
}

TEST_F(InfoScreens, AboutBarsFollowTheMasterOutput) {
    Start();
    Open(ScreenId::About);
    auto* about = dynamic_cast<GAboutTunnelScreen*>(manager->Screen(ScreenId::About));
    ASSERT_NE(about, nullptr);
    // The bars read the master bus as the instrument list panel meters it.
    EXPECT_EQ(BusLevels().Left(0), 0.0f);
    PlayOnMaster(32000.0f, 32000.0f);
    Frame();
    EXPECT_GT(BusLevels().Left(0), 450.0f);
    WaveBar bars[kWaveBars];
    LayOutWaveBars(0, BusLevels().Left(0), BusLevels().Right(0), bars);
    // The last bar asks for more than 18 / 19 of full scale, about 474 of 500, so this is a
    // stricter demand than the 450 above.
    EXPECT_GT(bars[kWaveBars - 1].fillRows, 0) << "a loud master fills the last bar";
    PlayOnMaster(0.0f, 0.0f);
    // The meters fall gradually, so the silent block needs many frames before the last bar is
    // empty.
    Frames(90);
    LayOutWaveBars(0, BusLevels().Left(0), BusLevels().Right(0), bars);
    for (const WaveBar& b : bars) EXPECT_EQ(b.fillRows, 0) << "the bars empty when nothing plays";
}

TEST_F(InfoScreens, CpuScanShowsTheEnginesMeter) {
    Start();
    Open(ScreenId::CpuScan);
    // An engine without a meter gives the screen nothing to list, so the test is skipped instead
    // of failing.
    if (!sndPlayer->GetEngine().GetCpuMeter()) GTEST_SKIP() << "the engine made no meter";
    const DrawnText* precalcs = TextStarting("PRECALCS");
    ASSERT_NE(precalcs, nullptr);
    EXPECT_EQ(precalcs->x, 20);
    EXPECT_EQ(precalcs->y, 30);
    EXPECT_NE(TextStarting("Aprox MHZ"), nullptr);
    EXPECT_NE(TextStarting("TOTAL"), nullptr);
}

// A visual that fills its picture with one value, or returns none.
class TestVisual : public VisualFX {
public:
    int Init() override { return 0; }
    void Release() override {}
    uint32_t* Render(int, const float* wave) override {
        // Reads index 511, so the caller has to pass at least 512 samples.
        lastWave = wave[511];
        ++renders;
        return returnNone ? nullptr : picture;
    }
    void Reserved(int) override {}
    uint32_t picture[kVisualWidth * kVisualHeight];
    bool returnNone = false;
    float lastWave = 0;
    int renders = 0;
};

TEST_F(InfoScreens, VisualScreenShowsThePictureInTheHeadersByteOrder) {
    Start();
    auto visual = std::make_unique<TestVisual>();
    for (uint32_t& p : visual->picture) p = 0x00302010u;  // bytes 10 20 30 00
    // The program gets a plain pointer while the test keeps ownership, so it must be cleared
    // before visual goes out of scope.
    main->visualFx = visual.get();
    PlayOnMaster(1234.0f, 0.0f);
    Open(ScreenId::FunVis);
    auto* screen = dynamic_cast<GFunVisHostScreen*>(manager->Screen(ScreenId::FunVis));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->ShowedPicture());
    // The wave arrives in sample units: it is neither scaled to 1 nor halved by averaging with the
    // silent right side.
    EXPECT_EQ(visual->lastWave, 1234.0f);
    EXPECT_EQ(Back(100, 100), Packed(Bgr{0x10, 0x20, 0x30}));  // blue, green, red
    visual->pixelOrder = kPixelOrderRgbx;
    Frame();
    EXPECT_EQ(Back(100, 100), Packed(Bgr{0x30, 0x20, 0x10}));
    Shot("visual");
    // 7 is neither of the two orders used here. The screen must refuse the picture rather than
    // guess its colours.
    visual->pixelOrder = 7;
    Frame();
    EXPECT_FALSE(screen->ShowedPicture());
    // The valid order is restored first, so the missing picture is the sole reason for the next
    // refusal.
    visual->pixelOrder = kPixelOrderBgrx;
    visual->returnNone = true;
    Frame();
    EXPECT_FALSE(screen->ShowedPicture());
    // The flag alone would not show that the earlier picture is gone from the back buffer, so a
    // pixel is checked too.
    EXPECT_NE(Back(100, 100), Packed(Bgr{0x10, 0x20, 0x30}));
    main->visualFx = nullptr;
    Frame();
    EXPECT_FALSE(screen->ShowedPicture());
}

TEST_F(InfoScreens, VisualLoadOpensTheDiskOpInTheVisualsKind) {
    Start();
    Open(ScreenId::FunVis);
    VisualLoadButton();
    EXPECT_TRUE(manager->IsVisible(ScreenId::DiskOp));
}

// Counts the calls it receives, so the tests can tell whether a button or a frame reached the
// game. Its picture is all zeros.
class TestGame : public GamePlugin {
public:
    int Init() override { return 0; }
    void Release() override {}
    uint32_t* Frame(GameInput*) override {
        ++frames;
        return picture;
    }
    void Reset() override { ++resets; }
    uint32_t picture[kGameWidth * kGameHeight] = {};
    int frames = 0, resets = 0;
};

TEST_F(InfoScreens, KeyCommandsAreOffOnlyWhileTheGameScreenIsOpen) {
    Start();
    Open(ScreenId::FunGame);
    EXPECT_EQ(main->gameFrameDrawn, 1);
    manager->ToggleScreen(ScreenId::FunGame);
    Frame();
    EXPECT_EQ(main->gameFrameDrawn, 0);  // cleared at the frame's start, not set again
}

TEST_F(InfoScreens, CtrlCOpensTheConfigurationOnlyOnceTheGameScreenIsClosed) {
    Start();
    // Control goes down before C and comes up after it, with a frame in between so that the
    // program sees both keys held.
    auto ctrlC = [this] {
        Key(SDL_SCANCODE_LCTRL, true);
        Key(SDL_SCANCODE_C, true);
        Frame();
        Key(SDL_SCANCODE_C, false);
        Key(SDL_SCANCODE_LCTRL, false);
        Frame();
    };
    Open(ScreenId::FunGame);
    ctrlC();
    EXPECT_FALSE(manager->IsVisible(ScreenId::Config));
    EXPECT_TRUE(manager->IsVisible(ScreenId::FunGame));
    manager->ToggleScreen(ScreenId::FunGame);
    // gameFrameDrawn is cleared at the start of a frame, so one frame has to pass after closing
    // before key commands work again.
    Frame();
    ctrlC();
    EXPECT_TRUE(manager->IsVisible(ScreenId::Config));
}

TEST_F(InfoScreens, GameButtonsActOnlyWithAGameLoaded) {
    Start();
    Open(ScreenId::FunGame);
    // Both handlers are called with no game set. They must cope with that and leave gameRunning at
    // 0.
    GameResetButton();
    GamePlayButton();
    EXPECT_EQ(main->gameRunning, 0u);
    TestGame game;
    // The game lives on this test's stack, so the pointer is set back to null before the test
    // returns.
    main->game = &game;
    Frame();
    EXPECT_GT(game.frames, 0);
    const LayoutRegion& reset = RegionAt(kFunGameLayout, FunGameRegion::Reset);
    ClickRegion(reset);
    EXPECT_EQ(game.resets, 1);
    ClickRegion(RegionAt(kFunGameLayout, FunGameRegion::Play));
    EXPECT_EQ(main->gameRunning, 1u);
    // The same button starts and stops: a second click takes gameRunning from 1 back to 0.
    ClickRegion(RegionAt(kFunGameLayout, FunGameRegion::Play));
    EXPECT_EQ(main->gameRunning, 0u);
    main->game = nullptr;
    Frame();
}

TEST_F(InfoScreens, ConfigStepsChangeTheProgramAtOnce) {
    Start();
    Open(ScreenId::Config);
    ASSERT_TRUE(manager->IsVisible(ScreenId::Config));
    config->TICKS_PER_SEC_KEYB = 20;
    Press(RegionAt(kConfigLayout, ConfigRegion::KeyRateUp));
    EXPECT_EQ(config->TICKS_PER_SEC_KEYB, 21);
    // A full step would pass the top, so the volume ends at exactly 1. The player and the stored
    // setting must both follow.
    sndPlayer->SetOutputVolume(0.995f);
    Press(RegionAt(kConfigLayout, ConfigRegion::AmplificationUp));
    EXPECT_FLOAT_EQ(sndPlayer->GetOutputVolume(), 1.0f);
    EXPECT_FLOAT_EQ(config->AMPLIFICATION, 1.0f);
    // 0 counts as Auto, and the step before Auto is 32. The change is held until ProcessPending
    // runs, which is why that call comes before the press and again before the check.
    main->SetPatternChannels(0);
    main->ProcessPending();
    Press(RegionAt(kConfigLayout, ConfigRegion::ChannelsPrevious));
    main->ProcessPending();
    EXPECT_EQ(main->GetPatternChannels(), 32u);
    // The configuration stores the position in the list 4, 8, 16, 24, 32, Auto, not the count, so
    // 32 is saved as 4.
    EXPECT_EQ(config->PATTERN_CHANNELS, 4);
    const uint32_t flags = config->flags;
    ClickRegion(RegionAt(kConfigLayout, ConfigRegion::RecordVelocity));
    // The exclusive or leaves the bits that changed, so equality also proves that no other flag
    // was touched.
    EXPECT_EQ(config->flags ^ flags, uint32_t(GConfig::RECORD_VELOCITY));
    ClickRegion(RegionAt(kConfigLayout, ConfigRegion::NumberHex));
    EXPECT_EQ(config->PATTERN_NUM_MODE, 1);
    Frame();
    EXPECT_TRUE(Shows("Auto") || Shows("32"));
    Shot("config");
}

// A MIDI input whose queue the test fills.
class QueuedMidiIn : public MidiInDevice {
public:
    int32_t Open(int32_t) override { return 0; }
    const char* GetName() override { return nullptr; }
    // Each call takes one message off the count and returns false once it is empty, so a caller
    // that drains the queue comes to an end.
    bool PopEvent(uint32_t* message) override {
        if (queued == 0) return false;
        --queued;
        *message = 0x7F3C90u;
        return true;
    }
    uint32_t GetLastEventTime() override { return 0; }
    int queued = 0;
};

TEST_F(InfoScreens, SwitchingTheMidiInputDropsWhatTheNewDeviceQueued) {
    Start();
    auto* device = new QueuedMidiIn();
    device->queued = 5;
    // The device sits in slot 1 while slot 0 is selected, so one press of the up button switches
    // to it. Its five waiting messages must be taken off then, or they would be heard as if just
    // played.
    sndPlayer->GetEngine().SetMidiInDevice(1, device);
    main->midiInDeviceNext = 0;
    Open(ScreenId::Config);
    Press(RegionAt(kConfigLayout, ConfigRegion::MidiInUp));
    EXPECT_EQ(main->midiInDeviceNext, 1u);
    EXPECT_EQ(device->queued, 0);
    Frame();
    EXPECT_NE(TextStarting("1: "), nullptr);  // a device without a name shows its number
}

TEST_F(InfoScreens, SaveWritesBothFilesAlsoWhenNothingChanged) {
    Start();
    TempDir start;
    // The start folder is a global. A copy is kept and put back at the end, and in between the
    // files go to a temporary folder instead of the rig's own.
    const std::string kept = GetStartDir();
    m_szStartDir = start.path();
    EXPECT_EQ(SaveConfigButton(), 0);
    EXPECT_TRUE(std::ifstream(start.file("Orvel.cfg")).good());
    EXPECT_TRUE(std::ifstream(start.file("Keyb.cfg")).good());
    m_szStartDir = kept;
}

TEST_F(InfoScreens, ASaveThatCannotWriteSaysSo) {
    Start();
    setenv("RIV_NO_MESSAGE_BOX", "1", 1);
    const std::string kept = GetStartDir();
    // The folder doesn't exist, so the files cannot be created and the save has to fail.
    m_szStartDir = m_dir.file("no such folder");
    // Capturing begins just before the call, so the text examined comes from the save. The message
    // must name the file that failed, and the return value must not be 0.
    testing::internal::CaptureStderr();
    EXPECT_NE(SaveConfigButton(), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Orvel.cfg"), std::string::npos);
    m_szStartDir = kept;
}

}  // namespace
}  // namespace rivtest
