// The pattern editor drawn over a real editor state: layouts, line ranges,
// cell texts, the AUTO view size, the cursor walked through every layout,
// the block selection by mouse and the channel scroll bar.
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "ScreensRig.h"
#include "app/editor/PatternLayout.h"
#include "app/gui/SkinBitmaps.h"
#include "engine/model/Instrument.h"
#include "layouts/Backgrounds.h"
#include "layouts/ConfigLayout.h"
#include "screens/pattern/PatternRows.h"
#include "screens/pattern/PatternScreen.h"

namespace rivtest {
namespace {

constexpr int LineY(int line) { return kPatternTop + kPatternLineHeight * line; }
constexpr uint32_t kCursorBitmap = 82;  // the cursor picture

// Compares each layout value with a literal table. A zero offset together with a zero width marks
// a column the layout lacks: 16, 24 and 32 tracks have no volume column. The last case asks for a
// size that is no layout, 12, and expects the origin and track width of 16 tracks with everything
// else zero.
TEST(PatternLayoutTable, ThirteenValuesPerViewSize) {
    struct Case {
        int visible;
        // Filled by position, so the numbers in the cases follow the declaration order of
        // PatternLayoutValues; reordering its fields would shift them.
        PatternLayoutValues v;
    } const cases[] = {
        {4, {28, 186, 90, 102, 120, 127, 140, 152, 164, 84, 12, 8, 12}},
        {8, {16, 95, 38, 46, 55, 59, 67, 74, 82, 39, 8, 6, 8}},
        {16, {15, 48, 22, 26, 0, 0, 31, 35, 39, 21, 5, 0, 5}},
        {24, {14, 32, 21, 25, 0, 0, 31, 35, 39, 21, 5, 0, 5}},
        {32, {14, 24, 22, 26, 0, 0, 31, 35, 39, 21, 5, 0, 5}},
        {12, {15, 48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const PatternLayoutValues v = GetPatternLayout(c.visible);
        const int got[] = {v.originX, v.trackWidth, v.instrument1, v.instrument2, v.volume1, v.volume2, v.effect,
                           v.param1, v.param2, v.noteWidth, v.instrumentWidth, v.volumeWidth, v.effectWidth};
        const int want[] = {c.v.originX, c.v.trackWidth, c.v.instrument1, c.v.instrument2, c.v.volume1,
                            c.v.volume2, c.v.effect, c.v.param1, c.v.param2, c.v.noteWidth,
                            c.v.instrumentWidth, c.v.volumeWidth, c.v.effectWidth};
        // The 13 has to match the length of both arrays above. A field added to the layout is not
        // compared until it is listed in each of them and counted here.
        for (int i = 0; i < 13; ++i) EXPECT_EQ(got[i], want[i]) << c.visible << " value " << i;
    }
}

TEST(PatternLines, RangesAtTheEndsAndWithTheScrollBar) {
    struct Case {
        const char* name;
        int cursor, rows;
        bool scroll;
        int first, end;
    } const cases[] = {
        {"cursor on row 0", 0, 64, false, 13, 27},  {"cursor in the middle", 30, 64, false, 0, 27},
        {"scroll bar shown", 30, 64, true, 0, 26},  {"last row of 64", 63, 64, false, 0, 14},
        {"last row, scroll bar", 63, 64, true, 0, 14}, {"one-row pattern", 0, 1, false, 13, 14},
    };
    for (const Case& c : cases) {
        // Starting from -1, which no case expects, makes an output that was left unwritten show up
        // as a failure.
        int first = -1, end = -1;
        PatternLineRange(c.cursor, c.rows, c.scroll, &first, &end);
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(end, c.end) << c.name;
    }
}

// The volume is 16 bits wide because it holds more than a byte's level: 0x8015 in the cases below
// is a volume command with command 1 and value 5.
PatternCell Cell(uint8_t note, uint8_t instrument, uint16_t volume, uint8_t effect, uint8_t param) {
    PatternCell c;
    c.note = note;
    c.instrument = instrument;
    c.volume = volume;
    c.effect = effect;
    c.param = param;
    return c;
}

// The text is note (3 characters), instrument (2), volume (2), effect (1) and parameter (2), with
// the columns a layout lacks left out. Note 48 is 4 * 12 + 0 and reads C-4; note 127 is 10 * 12 +
// 7 and reads G-A, the octave being a hex digit. Effects run 0 to 9 and then letters, so 10 is A
// and 33 is X. Values out of range become $ signs, while instrument 0 becomes two spaces.
TEST(PatternCellText, EveryFieldInEveryLayout) {
    struct Case {
        const char* name;
        int visible;
        PatternCell cell;
        const char* text;
    } const cases[] = {
        {"empty cell, 4 tracks", 4, PatternCell(), "$$$  $$000"},
        {"empty cell, 16 tracks", 16, PatternCell(), "$$$  000"},
        {"empty cell, 24 tracks", 24, PatternCell(), "$$$  "},
        {"empty cell, 32 tracks", 32, PatternCell(), "$$$"},
        {"note with everything", 8, Cell(48, 0x1F, 64, 10, 0x3C), "C-41F40A3C"},
        {"note off", 4, Cell(kNoteOff, 0, kVolumeEmpty, 0, 0), "*+,  $$000"},
        {"volume 128", 4, Cell(0, 1, 128, 0, 0), "C-00180000"},
        {"volume byte above 128", 4, Cell(0, 1, 0x00C8, 0, 0), "C-001$$000"},
        {"volume command", 4, Cell(0, 1, PatternCell::MakeVolumeCommand(10, 3), 0, 0), "C-001A3000"},
        {"volume command 1, value 5", 4, Cell(0, 1, 0x8015, 0, 0), "C-00115000"},
        {"note past the table", 16, Cell(200, 2, 64, 1, 0x10), "$$$02110"},
        {"effect past the letters", 16, Cell(127, 2, 64, 40, 0x10), "G-A02$10"},
        {"last effect letter", 16, Cell(120, 2, 64, 33, 0xFF), "C-A02XFF"},
    };
    for (const Case& c : cases) {
        char text[kCellTextMax + 1] = {};
        const int n = FormatCell(c.visible, c.cell, text);
        // The string is built from the returned length, not up to a terminator, so a wrong count
        // fails and trailing spaces, as in the empty 24-track cell, are compared too.
        EXPECT_EQ(std::string(text, size_t(n)), c.text) << c.name;
    }
}

// Runs the screen in the rig and inspects two results of a frame: the recorded texts and the
// pixels of the back buffer. Tests change the song, the view or the input first and then run
// frames, since the state they check is brought up to date by those frames.
class PatternScreen : public ScreensRig {
protected:
    void SetUp() override {
        ScreensRig::SetUp();
        Start();
        pattern = MakePattern(0);
    }
    // A view size set by the configuration (not AUTO), for the next frames.
    void FixedView(int visible) {
        main->SetPatternChannels(uint32_t(visible));
        main->SetVisibleChannelCount(visible);
    }
    // Moves the player's position and not the editor's cursor directly, so the tests run frames
    // afterwards before they look at the screen.
    void CursorToRow(int row) { sndPlayer->SetPlayPosRow(row); }
    // Position and font must match exactly. The answer for no match is a visible word, so a
    // missing text cannot be mistaken for one made of spaces.
    std::string TextAt(int x, int y, FontId font) const {
        for (const DrawnText& t : texts)
            if (t.x == x && t.y == y && t.font == font) return t.text;
        return "<none>";
    }
    int SeparatorsDrawn() {
        const uint32_t colour = Packed(SkinColourOf(81));
        int n = 0;
        for (int x = 0; x < 800; ++x)
            if (Back(x, LineY(0) + 5) == colour && (x == 0 || Back(x - 1, LineY(0) + 5) != colour)) ++n;
        return n;
    }
    // Where the cursor picture is drawn on the cursor line: its leftmost x,
    // -1 when no pixel of it is there.
    int CursorX() {
        const uint32_t colour = Packed(SkinColourOf(kCursorBitmap));
        // Columns are the outer loop, so the first hit is the leftmost pixel whatever its height
        // within the cursor line.
        for (int x = 0; x < 800; ++x)
            for (int y = kCursorBarY; y < kCursorBarY + kPatternLineHeight; ++y)
                if (Back(x, y) == colour) return x;
        return -1;
    }
    Pattern* pattern = nullptr;
};

// The cast gives null when the manager holds a screen of another class under this id, or none.
TEST_F(PatternScreen, TheRealScreenIsInstalled) {
    EXPECT_NE(dynamic_cast<PatternEditorScreen*>(manager->Screen(ScreenId::Pattern)), nullptr);
}

// Positions come from the 16-track layout: the first note is at x 18 (origin 15 plus 3), the
// instrument 22 and the effect 31 to the right of it, and tracks are 48 apart. With four channels
// the closing row number is at 18 + 48 * 4 = 210, although the view has room for 16. Track headers
// count from 0, so the fourth one reads 3.
TEST_F(PatternScreen, CursorRowZeroLeavesTheUpperLinesEmpty) {
    CurrentSong().SetNumChannels(4);
    FixedView(16);
    Frames(2);
    EXPECT_TRUE(TextsAt(LineY(12)).empty());
    EXPECT_EQ(TextAt(0, LineY(13), FontId::Small), "00");
    EXPECT_EQ(TextAt(18, LineY(13), FontId::Small), "$$$");
    EXPECT_EQ(TextAt(18 + 22, LineY(13), FontId::Mini), "  ");
    EXPECT_EQ(TextAt(18 + 31, LineY(13), FontId::Mini), "000");
    EXPECT_EQ(TextAt(18 + 48 * 4, LineY(13), FontId::Small), "00") << "trailing row number";
    EXPECT_EQ(TextAt(31 + 48 * 3, kPatternTop + 1, FontId::Std), "3") << "track header";
    Shot("pattern_16");
}

// Row 100 tells the two modes apart: decimal keeps the last two digits, 00, and hexadecimal gives
// 64. It needs the 128-row pattern made here.
TEST_F(PatternScreen, RowNumbersInDecimalAndHexadecimal) {
    Pattern* big = MakePattern(0, 128);
    ASSERT_NE(big, nullptr);
    FixedView(8);
    CursorToRow(100);
    Frames(2);
    EXPECT_EQ(TextAt(0, kCursorBarY, FontId::StdBig), "00");
    main->patternNumberModeNext = 1;
    Frames(1);
    EXPECT_EQ(TextAt(0, kCursorBarY, FontId::StdBig), "64");
}

TEST_F(PatternScreen, RowNumberColoursMarkTheCursorAndEveryFourthRow) {
    FixedView(16);
    CursorToRow(6);
    Frames(2);
    const SkinColours& c = GetSkinColours();
    struct Case {
        int row;
        uint32_t colour;
    } const cases[] = {{4, c.fontColour2}, {5, c.fontColour3}, {6, c.fontColour2}, {7, c.fontColour3}, {8, c.fontColour2}};
    for (const Case& k : cases) {
        // Without this flag a row whose number was not drawn would pass, as the loop would compare
        // nothing. The x 0 filter keeps the leading number and skips the cell texts.
        bool found = false;
        for (const DrawnText& t : TextsAt(LineY(k.row - 6 + kCursorLine))) {
            if (t.x != 0) continue;
            found = true;
            EXPECT_EQ(t.colour, k.colour) << k.row;
        }
        EXPECT_TRUE(found) << k.row;
    }
}

// Cells number instruments from 1 and the song's slots from 0, so instrument 1 in the cell is the
// one put in slot 0. The note in track 1 names instrument 9, which the song lacks, and keeps the
// normal colour.
TEST_F(PatternScreen, InstrumentColoursWhenTheSettingIsOn) {
    auto* in = new Instrument();
    in->m_nColour = 0x102030;
    CurrentSong().SetInstrument(0, in);
    *pattern->GetCell(0, 0) = Cell(48, 1, 64, 0, 0);
    *pattern->GetCell(1, 0) = Cell(50, 9, 64, 0, 0);  // an instrument the song lacks
    FixedView(16);
    config->SetFlag(GConfig::SHOW_INSTR_COLORS, true);
    Frames(2);
    // The colour is stored as 0xRRGGBB, so 0x102030 splits into these three bytes.
    const uint32_t own = video->PackColour(0x10, 0x20, 0x30);
    for (const DrawnText& t : TextsAt(kCursorBarY)) {
        if (t.x == 18) {
            EXPECT_EQ(t.colour, own) << t.text;
        }
        if (t.x == 18 + 48) {
            EXPECT_EQ(t.colour, GetSkinColours().fontColour3) << t.text;
        }
    }
    config->SetFlag(GConfig::SHOW_INSTR_COLORS, false);
    Frames(1);
    for (const DrawnText& t : TextsAt(kCursorBarY)) {
        if (t.x == 18) {
            EXPECT_EQ(t.colour, GetSkinColours().fontColour3) << t.text;
        }
    }
}

// AUTO takes the smallest layout that holds the song's channels, here 16 for 10. The separators
// follow the channels and not the layout: one per channel and a closing one, 11.
TEST_F(PatternScreen, AutoShowsSixteenTracksForTenChannels) {
    CurrentSong().SetNumChannels(10);
    Frames(2);
    EXPECT_EQ(main->GetVisibleChannelCount(), 16);
    EXPECT_EQ(SeparatorsDrawn(), 11);
    EXPECT_FALSE(HasRegion(16, 584, 780, 600)) << "no scroll bar";
    EXPECT_TRUE(HasRegion(0, 248, 800, 600));
}

// Forty channels exceed the largest layout, so the view stays at 32 and the bar covers the rest.
// The first visible channel can be 0 to 40 - 32 = 8, which is nine steps.
TEST_F(PatternScreen, AutoShowsThirtyTwoTracksAndTheScrollBarForForty) {
    CurrentSong().SetNumChannels(40);
    CursorToRow(20);
    Frames(2);
    EXPECT_EQ(main->GetVisibleChannelCount(), 32);
    EXPECT_EQ(SeparatorsDrawn(), 33);
    EXPECT_TRUE(HasRegion(0, 248, 800, 585)) << "the area ends above the bar";
    EXPECT_TRUE(HasRegion(0, 584, 16, 592));
    EXPECT_TRUE(HasRegion(780, 584, 796, 592));
    EXPECT_TRUE(HasRegion(16, 584, 780, 600));
    EXPECT_FALSE(TextsAt(LineY(25)).empty());
    // With the cursor on row 20 this line would hold row 33 (20 + 26 - 13), so it is the bar that
    // keeps it empty.
    EXPECT_TRUE(TextsAt(LineY(26)).empty()) << "26 lines with the bar";
    // Steps 9: the slider's right end is first channel 8.
    Mouse(779, 590, true, false);
    Frames(3);
    Mouse(779, 590, false, false);
    Frames(2);
    EXPECT_EQ(main->GetFirstVisibleChannel(), 8);
    Shot("pattern_32_scroll");
}

struct CursorWalk {
    const char* name;
    int32_t setting;                            // PATTERN_CHANNELS at start (5 = AUTO)
    int channels;                               // the song's
    std::function<void()> change;               // what happens before the walk
    int view;                                   // the layout then shown
    std::vector<int> stops;                     // the cursor columns of a track, in order
};

// Walks the cursor through two tracks of each layout with the Right key and checks its channel,
// column and drawn position at each stop. Some cases change the song, the screen or the setting
// first, so that the cursor may be left on a column the new layout lacks; the walk then still has
// to begin at column 0 of channel 0.
TEST_F(PatternScreen, TheCursorIsDrawnAtEveryStopOfEveryLayout) {
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7};
    // Columns 3 and 4 are the two volume digits, which the 16-track layout does not have.
    const std::vector<int> noVolume = {0, 1, 2, 5, 6, 7};
    const std::vector<int> instrument = {0, 1, 2};
    const std::vector<int> note = {0};
    const CursorWalk cases[] = {
        {"4 tracks", 0, 4, nullptr, 4, all},
        {"8 tracks", 1, 8, nullptr, 8, all},
        {"16 tracks", 2, 10, nullptr, 16, noVolume},
        {"24 tracks", 3, 20, nullptr, 24, instrument},
        {"32 tracks", 4, 32, nullptr, 32, note},
        {"AUTO, 3 channels", 5, 3, nullptr, 4, all},
        {"AUTO, 8 channels", 5, 8, nullptr, 8, all},
        {"AUTO, the new song's 10 channels", 5, 10, nullptr, 16, noVolume},
        {"AUTO, 16 channels", 5, 16, nullptr, 16, noVolume},
        {"AUTO, 20 channels", 5, 20, nullptr, 24, instrument},
        {"AUTO, 40 channels", 5, 40, nullptr, 32, note},
        {"AUTO, a song grown past 24 channels under the cursor", 5, 20,
         [this] {
             // Column 2 exists with 24 tracks. The two frames let it take effect before the song
             // grows to 30 channels and the view turns to 32 tracks, where the note is the one
             // stop left.
             main->cursorColumnNext = 2;
             Frames(2);
             CurrentSong().SetNumChannels(30);
         },
         32, note},
        {"AUTO, a song shrunk to 8 channels", 5, 10,
         [this] { CurrentSong().SetNumChannels(8); }, 8, all},
        {"24 tracks after the effect column in the track editor", 3, 20,
         [this] {
             manager->OpenScreen(ScreenId::ChanEd);
             Frame();
             for (int i = 0; i < 3; ++i) {
                 Key(SDL_SCANCODE_RIGHT, true);
                 Key(SDL_SCANCODE_RIGHT, false);
                 Frame();
             }
             // Confirms that the cursor really is on a column the 24-track layout lacks before the
             // pattern screen is opened again.
             EXPECT_EQ(main->GetCursorColumn(), 5) << "the track editor's 8-track layout";
             manager->OpenScreen(ScreenId::Pattern);
         },
         24, instrument},
        {"AUTO picked on the configuration screen after 32 tracks", 4, 6,
         [this] {
             manager->OpenScreen(ScreenId::Config);
             Frame();
             // One click on Next takes the setting from 4 (32 tracks) to 5 (AUTO), and AUTO picks
             // 8 tracks for the song's 6 channels.
             const LayoutRegion& next = RegionAt(kConfigLayout, ConfigRegion::ChannelsNext);
             Click(next.x + next.w / 2, next.y + next.h / 2);
             manager->OpenScreen(ScreenId::Pattern);
         },
         8, all},
    };
    for (const CursorWalk& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentSong().SetNumChannels(c.channels);
        config->PATTERN_CHANNELS = c.setting;
        main->ApplyEngineSettings();
        Frame();
        // The cases share one running editor, so the cursor is put back on the first stop;
        // otherwise a case would start where the last walk ended.
        main->GotoChannel(0);
        main->cursorColumnNext = 0;
        Frames(2);
        if (c.change) c.change();
        Frames(2);
        // Stops the test here, since the list of stops fits just this layout and the checks below
        // would fail for the wrong reason.
        ASSERT_EQ(main->GetVisibleChannelCount(), c.view);
        // Two tracks' stops with the cursor key, pressed and let go between frames.
        const int n = int(c.stops.size());
        // CursorX also answers -1 when nothing is drawn, so a missing cursor fails the strict
        // comparison, even at the first stop.
        int lastX = -1;
        // The extra step past 2 * n checks the move out of the second track. With six stops, i =
        // 12 expects channel 2, column 0.
        for (int i = 0; i <= 2 * n; ++i) {
            const std::string stop = "stop " + std::to_string(i);
            EXPECT_EQ(main->GetCursorChannel(), i / n) << stop;
            EXPECT_EQ(main->GetCursorColumn(), c.stops[size_t(i % n)]) << stop;
            const int x = CursorX();
            EXPECT_GT(x, lastX) << stop << ": the cursor is drawn right of the last stop";
            lastX = x;
            Key(SDL_SCANCODE_RIGHT, true);
            Key(SDL_SCANCODE_RIGHT, false);
            Frame();
        }
    }
}

// The clicks land in the two arrow regions beside the slider, x 780 to 796 and x 0 to 16. The bar
// is there because 40 channels do not fit in 32 tracks.
TEST_F(PatternScreen, ArrowsScrollTheChannels) {
    CurrentSong().SetNumChannels(40);
    Frames(2);
    Click(785, 586);
    Frames(1);
    EXPECT_EQ(main->GetFirstVisibleChannel(), 1);
    Click(4, 586);
    Frames(1);
    EXPECT_EQ(main->GetFirstVisibleChannel(), 0);
}

// The text is still issued at its full position, x 32 being origin 28 plus 4, though its lower
// part lies beyond the frame.
TEST_F(PatternScreen, TheFourTrackLayoutsLastLineIsClippedAtTheFrame) {
    CurrentSong().SetNumChannels(4);
    FixedView(4);
    CursorToRow(20);
    Frames(2);
    EXPECT_EQ(TextAt(32, LineY(26), FontId::Bigger), "$$$") << "y 586 runs past row 599 and is clipped";
    Shot("pattern_4");
}

TEST_F(PatternScreen, DragSelectsInsideTheArea) {
    CurrentSong().SetNumChannels(16);
    FixedView(16);
    // With the cursor on row 13, which is also its line, line numbers and row numbers are the same
    // in this test.
    CursorToRow(13);
    Frames(2);
    // Track 1 (x 15 + 48 .. ), row 13 + 2 = line 15.
    Mouse(70, LineY(15) + 3, true, false);
    Frames(2);
    // x 170 is track (170 - 15) / 48 = 3, so the drag covers tracks 1 to 3 and rows 15 to 17.
    Mouse(170, LineY(17) + 3, true, false);
    Frames(2);
    Mouse(170, LineY(17) + 3, false, false);
    Frames(2);
    EXPECT_TRUE(main->selectionActive);
    EXPECT_EQ(main->selStartChannel, 1);
    EXPECT_EQ(main->selStartRow, 15);
    EXPECT_EQ(main->selEndChannel, 3);
    EXPECT_EQ(main->selEndRow, 17);
    int x1, y1, x2, y2;
    // The rectangle's right and bottom edges lie past the last selected track and row, hence 4 *
    // 48 and 18 * 13. Its y is measured from the top of the pattern area, so kPatternTop is added
    // before reading the pixel; its x is already a screen x.
    GetSelectionRect(CurrentPatternView(), &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 1 * 48 + 16);
    EXPECT_EQ(x2, 4 * 48 + 16);
    EXPECT_EQ(y1, 15 * 13);
    EXPECT_EQ(y2, 18 * 13);
    EXPECT_EQ(Back(x1 + 1, kPatternTop + y1 + 1), Packed(SkinColourOf(kBgPattern + 1))) << "the pressed picture";
    Shot("pattern_selection");
    // A right press ends it.
    Mouse(170, LineY(17) + 3, false, true);
    Frames(2);
    Mouse(170, LineY(17) + 3, false, false);
    Frames(1);
    EXPECT_FALSE(main->selectionActive);
}

// The drag starts inside the area and keeps its hold after the pointer has left it. The rows move
// while the button is held there, so the test runs several frames and asks just for a row beyond
// 20, not an exact one.
TEST_F(PatternScreen, DragBelowTheAreaScrollsTheRowsWhileStopped) {
    CurrentSong().SetNumChannels(40);
    CursorToRow(20);
    Frames(2);
    Mouse(100, 400, true, false);
    Frames(2);
    Mouse(100, 599, true, false);  // on the scroll bar, outside the area
    Frames(4);
    Mouse(100, 599, false, false);
    Frames(1);
    EXPECT_TRUE(main->selectionActive);
    EXPECT_GT(main->GetCursorRow(), 20) << "the rows scrolled under the held mouse";
}

TEST_F(PatternScreen, TheWheelScrollsThePatternWithTheRealScreen) {
    Frames(1);
    // A negative amount moves down the pattern: -3 takes the cursor from row 0 to row 3.
    manager->RunWheelAction(2, -3);
    Frames(1);
    EXPECT_EQ(main->GetCursorRow(), 3);
}

}  // namespace
}  // namespace rivtest
