// The instrument list panel: which list it shows, the hue of a colour drag,
// the meters and lamps, the pages of the two banks, rows made and named by
// the mouse, and song synths renamed from their rows through the host object.
#include <cstring>
#include <set>
#include <string>

#include "ScreensRig.h"
#include "app/config/GConfig.h"
#include "app/editor/EditorHost.h"
#include "app/gui/ScreenManager.h"
#include "app/gui/Widgets.h"
#include "app/shell/Window.h"
#include "engine/core/FileStream.h"
#include "engine/files/SongReader.h"
#include "engine/files/SongWriter.h"
#include "engine/import/Importers.h"
#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"
#include "layouts/InsListLayout.h"
#include "screens/panels/BusLevels.h"
#include "screens/panels/InsListPanel.h"
#include "tests/engine/mixer/MixerTestUtil.h"

namespace rivtest {
namespace {

// The screens shown and the disk-operation kind, as the editor asks them.
class ShownScreens : public EditorHost {
public:
    // Each table row writes these two fields directly. They feed IsScreenVisible and DiskOpKind,
    // while the other overrides do nothing or return a fixed value.
    std::set<ScreenId> shown;
    int kind = 1;
    bool IsScreenVisible(ScreenId s) override { return shown.count(s) != 0; }
    void HideScreen(ScreenId) override {}
    void OpenScreen(ScreenId) override {}
    int DiskOpKind() override { return kind; }
    bool IsTextEditing() override { return false; }
    void SetModifiers(bool, bool, bool) override {}
    void ToggleF8() override {}
    int NoteForKey(int, bool) override { return -1; }
    void SetQuestion(const char*, WidgetCallback) override {}
    void ToggleDialog() override {}
    void OpenDeleteQuestion(DeleteQuestion) override {}
    WidgetCallback TakeAnswer(bool) override { return nullptr; }
    void OpenZapDialog() override {}
    void SampleEdit(SampleEditOp) override {}
};

TEST(ActiveList, FollowsTheScreensShown) {
    struct Case {
        const char* name;
        std::set<ScreenId> shown;
        int kind;
        bool mixerSynths;
        // The list as a number: 0 for instruments, 1 for synths, 2 for effects.
        int expected;
    };
    // The rows also fix which screen wins. With disk kind 1 the open effect list is ignored and
    // the result is 0, but kind 5 names no list of its own, so the same two screens give 2.
    const Case cases[] = {
        {"nothing special: instruments", {}, 1, false, 0},
        {"disk op on instruments", {ScreenId::DiskOp, ScreenId::MultiFx}, 1, false, 0},
        {"disk op on samples", {ScreenId::DiskOp}, 2, false, 0},
        {"disk op on synths", {ScreenId::DiskOp}, 3, false, 1},
        {"disk op on effects", {ScreenId::DiskOp}, 4, false, 2},
        {"disk op on visuals leaves it to the effect list", {ScreenId::DiskOp, ScreenId::MultiFx}, 5, false, 2},
        {"mixer showing synths", {ScreenId::Mixer}, 1, true, 1},
        {"mixer showing instruments", {ScreenId::Mixer}, 1, false, 0},
        {"synth list", {ScreenId::SynthList}, 1, false, 1},
        {"effect list", {ScreenId::MultiFx}, 1, false, 2},
    };
    for (const Case& c : cases) {
        // Host and editor are new for each row, so no state carries over. The host is declared
        // first and so outlives the editor that holds a pointer to it.
        ShownScreens host;
        host.shown = c.shown;
        host.kind = c.kind;
        GMain main;
        // Only the host link is given, so the choice of list must come from the host's answers and
        // the mixer flag alone.
        main.SetLinks(nullptr, &host, nullptr);
        main.mixerShowsSynths = c.mixerSynths ? 1 : 0;
        EXPECT_EQ(int(main.GetActiveList()), c.expected) << c.name;
    }
}

TEST(HueToColour, SweepsTheWheel) {
    const struct {
        float h;
        // Quarter turns of the wheel. Hue 0 and hue 1 meet in the same colour, so a sweep ends
        // where it began.
        uint32_t rgb;
    } cases[] = {{0.0f, 0xFF5B00}, {0.25f, 0xAD00FF}, {0.5f, 0x00A3FF}, {0.75f, 0x51FF00}, {1.0f, 0xFF5B00}};
    for (const auto& c : cases) EXPECT_EQ(HueToColour(c.h), c.rgb) << c.h;
}

TEST(HueToColour, DragsStayOnTheWheel) {
    // A drag covers the wheel in 180 pixels: 90 gives hue 0.5. Distances outside that range are
    // clamped, so -40 counts as 0 and 5000 as 180, and the colour does not wrap round.
    EXPECT_EQ(RowDragColour(-40), HueToColour(0.0f));
    EXPECT_EQ(RowDragColour(90), HueToColour(0.5f));
    EXPECT_EQ(RowDragColour(180), HueToColour(1.0f));
    EXPECT_EQ(RowDragColour(5000), HueToColour(1.0f));
}

TEST(Meters, RiseAtOnceAndFallSlowly) {
    EXPECT_FLOAT_EQ(SmoothLevel(0.0f, 100.0f), 100.0f);
    // A fall covers a twentieth of the gap in one step: from 100 towards 0 it loses 5, and from
    // 100 towards 20 it loses 80 / 20 = 4.
    EXPECT_FLOAT_EQ(SmoothLevel(100.0f, 0.0f), 95.0f);
    EXPECT_FLOAT_EQ(SmoothLevel(100.0f, 20.0f), 96.0f);
    BusLevelTable t;
    t.Feed(3, 400.0f, 10.0f);
    // The first feed rose at once to 400 and 10. This silent one lets each side drop by a
    // twentieth, to 380 and 9.5, which shows that the table keeps left and right apart.
    t.Feed(3, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(t.Left(3), 380.0f);
    EXPECT_FLOAT_EQ(t.Right(3), 9.5f);
    // Nothing was fed to this index, and it reads as silence.
    EXPECT_FLOAT_EQ(t.Left(16), 0.0f);
}

TEST(Meters, EffectLevelOfAFullBlock) {
    std::vector<float> block(4096, 0.5f);
    // For a steady 0.5 the product comes to about 25.16. The tolerance allows for rounding over
    // the 4096 summed values.
    EXPECT_NEAR(EffectBlockLevel(mixtest::ShownOf(block).get(), 44100), 0.5f * 32768.0f * 50.0f * 3.07163e-5f, 1e-3);
    EXPECT_EQ(EffectBlockLevel(nullptr, 44100), 0.0f);
}

TEST(Lamps, StayLitFor150Ms) {
    EXPECT_TRUE(LampLit(1149, 1000));
    EXPECT_FALSE(LampLit(1151, 1000));
    // Only 100 ms separate the two arguments, which would count as lit by age alone. A stamp of 0
    // is taken to mean no event and overrides the age.
    EXPECT_FALSE(LampLit(100, 0)) << "never sent";
    // Unsigned subtraction gives the true age across the wrap: 16 ms up to zero plus 20 after it
    // makes 36, well under 150.
    EXPECT_TRUE(LampLit(20, 0xFFFFFFF0u)) << "across the clock's wrap";
}

class InsListRig : public ScreensRig {
protected:
    // The song holds the very object returned, so a test can watch the panel change it through
    // this pointer. The tests never delete it themselves.
    Instrument* Make(int slot, const char* name) {
        Instrument* ins = new Instrument();
        ins->SetName(name);
        CurrentSong().SetInstrument(uint16_t(slot), ins);
        return ins;
    }
};

TEST_F(InsListRig, BankOneBlockZeroShowsInstruments65To72) {
    Start();
    Make(64, "Lead");
    // A block is eight rows, so block 8 starts at slot 8 * 8 = 64, the slot just filled.
    main->SetInstrBlock(8);
    Frames(2);
    for (int k = 0; k < 8; ++k) {
        bool numbered = false;
        char want[4];
        // Rows are numbered from 1 in hex, so slot 64 shows 41 and the last row of the page shows
        // 48. Two digits and the terminator fit the four bytes.
        std::snprintf(want, sizeof want, "%02X", 0x41 + k);
        // The text is matched by place as well as content: rows are 15 pixels apart starting at 4,
        // and the number stands at x 524. The same digits drawn elsewhere do not count.
        for (const DrawnText& t : TextsAt(4 + 15 * k)) numbered = numbered || (t.x == 524 && t.text == want);
        EXPECT_TRUE(numbered) << want;
    }
    bool named = false;
    // rfind with position 0 is a test for a prefix, so anything drawn after the name on the row is
    // accepted.
    for (const DrawnText& t : TextsAt(4)) named = named || (t.x == 550 && t.text.rfind("Lead", 0) == 0);
    EXPECT_TRUE(named);
}

TEST_F(InsListRig, RightClickOnAnEmptyRowMakesTheInstrumentAndOpensItsName) {
    Start();
    ASSERT_EQ(CurrentSong().GetInstrument(2), nullptr);
    // Press and release each get a frame, because the panel sees the mouse only as it stands when
    // a frame runs. The height 4 + 30 + 3 = 37 falls in the third row, slot 2.
    Mouse(600, 4 + 15 * 2 + 3, false, true);
    Frame();
    Mouse(600, 4 + 15 * 2 + 3, false, false);
    Frame();
    Instrument* made = CurrentSong().GetInstrument(2);
    ASSERT_NE(made, nullptr);
    // A new instrument comes with its first sample and no second one.
    EXPECT_NE(made->GetSample(0), nullptr);
    EXPECT_EQ(made->GetSample(1), nullptr);
    // This compares pointers, not text: the entry edits the instrument's own name buffer in place.
    EXPECT_EQ(EditedText(), made->m_szName);
    // The current instrument counts from 1, so slot 2 is reported as 3.
    EXPECT_EQ(main->GetCurInstrument(), 3u);
    // The entry points into an instrument of the song, so it is ended before the rig is torn down.
    EndTextEdit();
}

TEST_F(InsListRig, MuteButtonsMuteTheInstrument) {
    Start();
    Instrument* ins = Make(0, "Bass");
    Frame();
    Click(519 + 212 + 4, 4 + 4);
    EXPECT_TRUE(ins->IsMuted());
    Click(519 + 212 + 4, 4 + 4);
    EXPECT_FALSE(ins->IsMuted());
}

TEST_F(InsListRig, SampleScrollStopsAtTheLastPage) {
    Start();
    // One click moves one step, so twenty of them reach the limit and then keep pushing against
    // it.
    for (int i = 0; i < 20; ++i) {
        Click(519 + 213 + 4, 190 + 4);
        // Applies the scroll the click asked for, so the next click starts from the new position
        // and instrListScroll is current at the end.
        main->ProcessPending();
    }
    EXPECT_EQ(main->instrListScroll, kSampleScrollMax);
}

// The sample list's "-" and "+": a left click steps once, on its release;
// the right button held repeats.
TEST_F(InsListRig, SampleScrollButtonsStepOnReleaseAndRepeatOnTheRight) {
    Start();
    g_rigClockStep = 20;  // held buttons repeat on the mouse clock
    const int x = 519 + 213 + 4, up = 131 + 4, down = 190 + 4;
    struct Step {
        const char* name;
        int y;
        bool left, right;
        int frames;
        uint32_t scroll;   // the scroll asked for afterwards
    };
    // The rows are one continuous mouse story, not separate cases: every step starts from the
    // button state and scroll the step before it left. Thirty frames are enough for a repeat, as
    // the right button shows below with the same count.
    const Step steps[] = {
        {"a left press held long does not step", down, true, false, 30, 0},
        {"its release steps once", down, false, false, 1, 1},
        {"a left click on \"-\" steps back", up, true, false, 1, 1},
        {"on its release", up, false, false, 1, 0},
    };
    for (const Step& s : steps) {
        Mouse(x, s.y, s.left, s.right);
        Frames(s.frames);
        EXPECT_EQ(main->instrListScrollNext, s.scroll) << s.name;
    }
    Mouse(x, down, false, true);
    Frames(30);
    // The steps above ended at scroll 0, so more than 2 takes at least three steps from one press.
    EXPECT_GT(main->instrListScrollNext, 2u) << "the right button held repeats";
    Mouse(x, down, false, false);
    Frame();
    // The clock step is a global, so it is put back to keep held buttons in later tests from
    // running on this pace.
    g_rigClockStep = 0;
}

// The Colors toggle is 16 rows high and answers down to its last row; the
// toggles down the edge share at most one pixel row with the next one, as do
// the last one and the synth lamp.
TEST_F(InsListRig, TheColorsToggleIsWholeAndOverlapsNothing) {
    // Listed from top to bottom, as each region is compared with the one after it. The synth lamp
    // only ends the last pair, so its own height is not checked.
    const InsListRegion column[] = {InsListRegion::Play,  InsListRegion::Rec,    InsListRegion::Solo,
                                    InsListRegion::SoloChannel, InsListRegion::Panic, InsListRegion::Colors,
                                    InsListRegion::WindowMode, InsListRegion::SynthLamp};
    for (size_t i = 0; i + 1 < std::size(column); ++i) {
        const LayoutRegion& r = RegionAt(kInsListLayout, column[i]);
        EXPECT_EQ(r.h, 16) << i;
        // A region of height 16 at y covers y to y + 15, so the next one may start on y + 15 at
        // the earliest.
        EXPECT_GE(RegionAt(kInsListLayout, column[i + 1]).y, r.y + r.h - 1) << i;
    }
    Start();
    const LayoutRegion& colors = RegionAt(kInsListLayout, InsListRegion::Colors);
    for (const int y : {colors.y + colors.h / 2, colors.y + colors.h - 1}) {
        // Read anew for each click, since the first click has already flipped the flag. After both
        // clicks it is back where it started.
        const bool before = config->HasFlag(GConfig::SHOW_INSTR_COLORS);
        Click(519 + colors.x + 8, y);
        EXPECT_NE(config->HasFlag(GConfig::SHOW_INSTR_COLORS), before) << y;
    }
}

TEST_F(InsListRig, LongTitlesAreClippedToTheirField) {
    Start();
    CurrentSong().SetTitle("a title much longer than twenty-eight characters");
    Frames(2);
    bool clipped = false;
    // The expected text is exactly the first 28 characters and is compared whole, so one character
    // more or less fails.
    for (const DrawnText& t : TextsAt(231)) clipped = clipped || t.text == std::string("a title much longer than twe");
    EXPECT_TRUE(clipped);
}

TEST_F(InsListRig, NamesTypedIntoTheRowsAndTitleAreSavedWithTheSong) {
    Start();
    Mouse(600, 7, false, true);
    Frame();
    Mouse(600, 7, false, false);
    Frame();
    ASSERT_NE(EditedText(), nullptr);
    // Writes straight into the buffer under edit and so bypasses the key handling. This test is
    // about where the name is stored, not about typing.
    std::strcpy(EditedText(), "Renamed lead");
    EndTextEdit();
    Mouse(600, 235, false, true);
    Frame();
    Mouse(600, 235, false, false);
    Frame();
    // Pointer equality again: the title field edits the song's own buffer, which is why the saved
    // file has the new title.
    ASSERT_EQ(EditedText(), CurrentSong().m_szTitle);
    std::strcpy(EditedText(), "Panel song");
    EndTextEdit();

    TempDir dir;
    const std::string path = dir.file("named.ovm");
    FileStream* out = FileOpen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(SongWriter().Save(out, &CurrentSong(), nullptr), 0);
    // Closed before the file is opened again, so the reader finds everything that was written.
    out->Close();
    delete out;
    FileStream* in = FileOpen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    bool unknown = false;
    LoadContext context;
    std::unique_ptr<Song> loaded(sndPlayer->LoadSong(in, &unknown, &context));
    delete in;
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(loaded->GetTitle(), "Panel song");
    ASSERT_NE(loaded->GetInstrument(0), nullptr);
    EXPECT_STREQ(loaded->GetInstrument(0)->GetName(), "Renamed lead");
}

TEST_F(InsListRig, RecFollowsTheEditorsModeHoweverItChanged) {
    Start();
    // A point of the Rec toggle's face beside its caption.
    auto recFace = [&] {
        int pitch = 0;
        uint8_t* px = video->LockBackBuffer(&pitch);
        uint32_t v = 0;
        // Reads four bytes per pixel at (753, 19), two pixels inside the toggle's corner and so
        // clear of the caption. If the lock gives no buffer, the value stays 0.
        if (px) std::memcpy(&v, px + (17 + 2) * pitch + (519 + 232 + 2) * 4, 4);
        video->UnlockBackBuffer();
        return v;
    };
    Frame();
    const uint32_t off = recFace();
    // The first change goes past the panel and the second goes through its button. The face must
    // follow the editor's mode in both cases, not just its own clicks.
    main->ToggleEditMode();  // as the key command does
    Frame();
    EXPECT_TRUE(main->IsEditMode());
    EXPECT_NE(recFace(), off);
    Click(519 + 232 + 8, 17 + 8);
    Frame();
    EXPECT_FALSE(main->IsEditMode());
    EXPECT_EQ(recFace(), off);
}

TEST_F(InsListRig, CtrlDragAlongARowSweepsItsColourUntilItLeavesTheRow) {
    Start();
    Instrument* ins = Make(0, "Pad");
    Instrument* other = Make(1, "Keys");
    const uint32_t otherColour = other->m_nColour;
    // Row 5 is selected first so that a selection made by the drag on row 0 or 1 would show at the
    // end.
    main->SelectInstrInBlock(5);
    main->ProcessPending();
    links->EditorHostLink()->SetModifiers(true, false, false);  // Ctrl held, as the key dispatcher shares it
    g_rigClockStep = 20;  // held buttons repeat on the mouse clock
    Frame();
    // 90 pixels along a 180 pixel sweep is hue 0.5. The sweep starts at x 550, where the names
    // start.
    Mouse(550 + 90, 8, true, false);
    Frames(30);  // past the held button's repeat delay
    EXPECT_EQ(ins->m_nColour, HueToColour(0.5f));
    Mouse(550 + 170, 8, true, false);
    Frames(30);  // past the held button's repeat delay
    EXPECT_EQ(ins->m_nColour, HueToColour(170.0f / 180.0f));
    // The button is still down, but the drag belongs to the row it began on. Leaving that row
    // freezes its colour at the last value, and the row now under the mouse must keep its own.
    Mouse(550 + 40, 8 + 15, true, false);  // onto the next row
    Frames(30);  // past the held button's repeat delay
    EXPECT_EQ(ins->m_nColour, HueToColour(170.0f / 180.0f));
    EXPECT_EQ(other->m_nColour, otherColour);
    Mouse(550 + 40, 8 + 15, false, false);
    Frame();
    g_rigClockStep = 0;
    // Ctrl is let go before the pending work runs, and a selection the drag had queued would come
    // through there and fail the last check.
    links->EditorHostLink()->SetModifiers(false, false, false);
    main->ProcessPending();
    EXPECT_EQ(main->GetCurInstrument(), 5u) << "a colour drag selects nothing";
}

// A synth that keeps the name it is given, as the hosted plug-ins do.
class NamedSynth : public Synth {
public:
    explicit NamedSynth(const char* name) : m_name(name) {}
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    // The pointer leads into m_name and may go stale at the next SetName, so ask again after a
    // rename.
    const char* GetName() override { return m_name.c_str(); }
    // Null is stored as an empty name, because assigning a null pointer to a std::string is
    // undefined.
    void SetName(const char* name) override { m_name = name ? name : ""; }

private:
    std::string m_name;
};

// An effect that keeps the name it is given.
class NamedEffect : public MultiFx {
public:
    explicit NamedEffect(const char* name) : m_name(name) {}
    bool Load(const char*) override { return true; }
    int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t Unload() override { return 0; }
    const char* GetPath() override { return "named.so"; }
    const char* GetName() override { return m_name.c_str(); }
    void SetName(const char* name) override { m_name = name ? name : ""; }

private:
    std::string m_name;
};

// The synth or effect list beside its plug-in screen; typing goes through the
// program's own window procedure, as the window's character messages do.
class HostedNameRows : public InsListRig {
protected:
    void SetUp() override {
        InsListRig::SetUp();
        // Installed after the base SetUp, which provides the links. Without the hooks, the
        // character messages sent by Type would not reach the editor.
        SetWindowProcHooks(links->WindowHooks());
    }
    void TearDown() override {
        // The order matters: a running entry, which a failed ASSERT can leave behind, ends while
        // its song still exists, then the hooks go, and only then the rig they came from.
        EndTextEdit();
        SetWindowProcHooks(nullptr);
        InsListRig::TearDown();
    }
    void ShowSynthList() { ShowList(ScreenId::SynthList); }
    void ShowList(ScreenId screen) {
        Start();
        manager->ToggleScreen(screen);
        Frames(2);
    }
    void RightClickRow(int row) {
        Mouse(600, 7 + 15 * row, false, true);
        Frame();
        Mouse(600, 7 + 15 * row, false, false);
        Frame();
    }
    void Type(const char* text) {
        // Sends one character message per byte, so a "\r" in the text acts as Enter. The cast
        // keeps bytes above 127 from turning negative.
        for (const char* c = text; *c; ++c) {
            WindowMessage m;
            m.id = WindowMsg::Char;
            m.character = uint8_t(*c);
            DispatchWindowMessage(m);
        }
    }
    // The name the list row shows, empty when none.
    std::string RowName(int row) const {
        // Takes the first text at the name column, x 550, on the row's line. It reads what the
        // last frame drew, so run a frame after a change.
        for (const DrawnText& t : TextsAt(4 + 15 * row))
            if (t.x == 550) return t.text;
        return "";
    }
};

TEST_F(HostedNameRows, TypingANameRenamesTheHostedSynthWhenEnterEndsItAndTheSongKeepsIt) {
#ifndef RIV_TEST_PLUGIN_DIR
    GTEST_SKIP() << "the plug-in host tests' synth is not part of this build";
#else
    Synth* synth = CreateSynthPlugin(RIV_TEST_PLUGIN_DIR "/vst_synth.so", 44100);
    ASSERT_NE(synth, nullptr);
    // Copied into a string, since the plug-in's own pointer need not survive the later rename.
    const std::string loadedName = synth->GetName();
    CurrentSong().SetSynth(1, synth);
    ShowSynthList();
    EXPECT_EQ(RowName(1), loadedName);
    RightClickRow(1);
    main->ProcessPending();
    EXPECT_EQ(main->GetCurSynth(), 2u);
    ASSERT_NE(EditedText(), nullptr);
    // Empties the entry so that the letters typed next are the whole name rather than an addition
    // to the loaded one.
    std::strcpy(EditedText(), "");
    Type("Pad tw");
    // Forces the blink phase in which the caret is drawn as an underscore within the text. It puts
    // a caret there for the final name check to prove it was stripped.
    g_rigNow |= 0x100;  // a frame that draws the caret into the text
    Frame();
    EXPECT_EQ(RowName(1), "Pad tw_") << "the row shows what is typed";
    EXPECT_EQ(synth->GetName(), loadedName) << "the host keeps its name while the entry runs";
    Type("o\r");  // the last letter and Enter before the next frame
    Frame();
    EXPECT_EQ(EditedText(), nullptr);
    EXPECT_STREQ(synth->GetName(), "Pad two") << "every letter, and never the caret";
    Frame();
    EXPECT_EQ(RowName(1), "Pad two");

    TempDir dir;
    const std::string path = dir.file("synth.ovm");
    FileStream* out = FileOpen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(SongWriter().Save(out, &CurrentSong(), nullptr), 0);
    out->Close();
    delete out;
    SongPluginSetup setup;
    // The reader is told where the plug-in lies so that it can create the synth again while
    // loading.
    setup.synthFolders = {RIV_TEST_PLUGIN_DIR};
    LoadContext context;
    FileStream* in = FileOpen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::unique_ptr<Song> loaded(SongReader(setup).Load(in, &context));
    delete in;
    ASSERT_TRUE(loaded);
    ASSERT_NE(loaded->GetSynth(1), nullptr);
    EXPECT_STREQ(loaded->GetSynth(1)->GetName(), "Pad two");
#endif
}

TEST_F(HostedNameRows, AnEmptySynthRowIsSelectedButNotNamed) {
    ShowSynthList();
    RightClickRow(3);
    main->ProcessPending();
    EXPECT_EQ(main->GetCurSynth(), 4u);
    EXPECT_EQ(EditedText(), nullptr);
    // Unlike an empty instrument row, which makes an instrument on a right click, an empty synth
    // row creates nothing.
    EXPECT_EQ(CurrentSong().GetSynth(3), nullptr);
}

TEST_F(HostedNameRows, TheNameGoesOnlyToTheSynthThatWasRenamed) {
    struct Case {
        const char* name;
        bool replaceSlot;       // the slot gets another synth while the entry runs
        bool renameOtherRow;    // a right click on another row ends the entry
        const char* inSlot;     // the name of the synth in slot 0 afterwards
    };
    const Case cases[] = {
        {"Enter", false, false, "Bass X"},
        {"another row's entry ends it", false, true, "Bass X"},
        {"the slot replaced meanwhile", true, false, "Lead"},
    };
    ShowSynthList();
    for (const Case& c : cases) {
        // Both slots are filled afresh for each case, because the case before may have renamed or
        // replaced what was in them.
        CurrentSong().SetSynth(0, new NamedSynth("Bass"));
        CurrentSong().SetSynth(1, new NamedSynth("Keys"));
        Frame();
        RightClickRow(0);
        ASSERT_NE(EditedText(), nullptr) << c.name;
        // The entry opens with the present name and typing appends to it, so "Bass" becomes "Bass
        // X".
        Type(" X");
        Frame();
        if (c.replaceSlot) {
            // The running entry belongs to the synth that was here before. When Enter comes, "Bass
            // X" must not land on the newcomer, which stays "Lead".
            CurrentSong().SetSynth(0, new NamedSynth("Lead"));
            Frame();  // the entry still runs over the new synth's row
        }
        if (c.renameOtherRow) {
            // Opening this entry ends the one on row 0 and delivers its name. The Enter below then
            // closes the new entry with "Keys" unchanged.
            RightClickRow(1);
            EXPECT_STREQ(EditedText(), "Keys") << c.name;
        }
        Type("\r");
        Frames(2);
        EXPECT_EQ(EditedText(), nullptr) << c.name;
        EXPECT_STREQ(CurrentSong().GetSynth(0)->GetName(), c.inSlot) << c.name;
        EXPECT_STREQ(CurrentSong().GetSynth(1)->GetName(), "Keys") << c.name;
    }
}

TEST_F(HostedNameRows, AnEffectRowIsRenamedTheSameWay) {
    auto* fx = new NamedEffect("Echo");
    // Effects are set in the engine, not in the song as synths are. Slot 2 is filled before the
    // list is first shown.
    sndPlayer->GetEngine().SetEffect(2, fx);
    ShowList(ScreenId::MultiFx);
    EXPECT_EQ(RowName(2), "Echo");
    RightClickRow(2);
    ASSERT_NE(EditedText(), nullptr);
    Type(" 2");
    g_rigNow |= 0x100;  // a frame that draws the caret into the text
    Frame();
    EXPECT_EQ(RowName(2), "Echo 2_");
    EXPECT_STREQ(fx->GetName(), "Echo");
    Type("\r");
    Frame();
    EXPECT_STREQ(fx->GetName(), "Echo 2");
    // The current effect counts from 0, so row 2 reads as 2, where synths and instruments report
    // the slot plus one.
    EXPECT_EQ(main->GetCurEffect(), 2);
}

// Every row of the effect list selects its slot, past the tenth slot too.
TEST_F(HostedNameRows, EffectRowsSelectOnEveryPage) {
    struct Case {
        const char* name;
        uint32_t block;
        int row;
        int slot;
    };
    // The slot is block * 8 + row, so block 1 gives 8 + 1 = 9 and 8 + 3 = 11. The last row shows
    // that a slot past the end is still selected, not clamped.
    const Case cases[] = {
        {"first page", 0, 2, 2},
        {"the last slot", 1, 1, 9},
        {"past the last slot", 1, 3, 11},
    };
    ShowList(ScreenId::MultiFx);
    for (const Case& c : cases) {
        main->SetEffectBlock(c.block);
        // Brings the new page into force before the click, which would otherwise land on a row of
        // the old page.
        main->ProcessPending();
        Frame();
        Click(600, 7 + 15 * c.row);
        main->ProcessPending();
        EXPECT_EQ(main->GetCurEffect(), c.slot) << c.name;
    }
}

}  // namespace
}  // namespace rivtest
