// The track editor: the column steps as one table, the effect number's
// stepper, the bars of the cells, the rows scrolled at the edges, and what
// the chosen effect number becomes for the current instrument.
#include "ScreensRig.h"
#include "app/gui/ScreenManager.h"
#include "engine/model/Instrument.h"
#include "layouts/ChanEdLayout.h"
#include "screens/pattern/TrackEditorScreen.h"

namespace rivtest {
namespace {

class TrackEditor : public ScreensRig {
protected:
    Pattern* Show(int rows = 64) {
        Start();
        Pattern* p = MakePattern(0, rows);
        // Lets main take what is pending before the screen opens, so its first frame already works
        // on the new pattern.
        main->ProcessPending();
        manager->ToggleScreen(ScreenId::ChanEd);
        Frames(2);
        return p;
    }
    // Returns a copy of the cell as it is now; call it again after a step to see the change.
    PatternCell At(Pattern* p, int row) const { return ReadCell(p->GetCell(main->GetCursorChannel(), row)); }
    // The panel's text at x 645 on line y, empty when none was drawn.
    std::string PanelLine(int y) const {
        for (const DrawnText& t : TextsAt(y))
            if (t.x == 645) return t.text;
        return "";
    }
};

TEST_F(TrackEditor, ColumnStepsWriteTheRowUnderTheMouse) {
    struct Case {
        const char* name;
        TrackColumn column;
        int dx, dy;
        bool right;
        int row;               // the row written, -1 for none
        uint16_t volume;
        uint8_t effect, param;
    };
    // The cursor on row 20: line 13 (dy 169..181) is row 20.
    const Case cases[] = {
        {"volume from dx", TrackColumn::Volume, 77, 13 * 13 + 2, false, 20, 77, 0x0C, 0x33},
        {"volume clamped", TrackColumn::Volume, 300, 14 * 13, false, 21, 128, 0x0C, 0x33},
        {"right clears the volume", TrackColumn::Volume, 40, 13 * 13, true, 20, kVolumeEmpty, 0x0C, 0x33},
        {"effect of the chosen number", TrackColumn::Effect, 99, 12 * 13, false, 19, 64, 0x05, 100},
        {"parameter clamped", TrackColumn::Effect, 400, 13 * 13, false, 20, 64, 0x05, 255},
        {"right clears effect and parameter", TrackColumn::Effect, 10, 13 * 13, true, 20, 64, 0, 0},
        {"past the last row", TrackColumn::Volume, 50, 57 * 13, false, -1, 0, 0, 0},
    };
    Pattern* p = Show();
    // Posted, not set at once: the frames that walk the cursor to row 20 in the first case also
    // take the new number before the first step.
    main->trackEditorValueNext = 5;
    for (const Case& c : cases) {
        // An earlier case may leave the cursor elsewhere, and the table's offsets hold only for
        // row 20. The bound of 64 tries ends the loop if the cursor stops moving; the assertion
        // below then reports it.
        for (int i = 0; i < 64 && main->GetCursorRow() != 20; ++i) {
            main->GetCursorRow() < 20 ? main->CursorDown() : main->CursorUp();
            Frame();
        }
        ASSERT_EQ(main->GetCursorRow(), 20) << c.name;
        PatternCell preset;
        preset.volume = 64;
        preset.effect = 0x0C;
        preset.param = 0x33;
        // Each row gets the same non-empty cell, so a write to a wrong row, or to a field that the
        // column should leave alone, shows up as a difference.
        for (int r = 0; r < 64; ++r) WriteCell(p->GetCell(main->GetCursorChannel(), r), preset);
        TrackColumnStep(*main, c.column, c.dx, c.dy, c.right);
        if (c.row < 0) {
            for (int r = 0; r < 64; ++r) EXPECT_EQ(At(p, r).volume, 64) << c.name << r;
            continue;
        }
        const PatternCell cell = At(p, c.row);
        EXPECT_EQ(cell.volume, c.volume) << c.name;
        EXPECT_EQ(cell.effect, c.effect) << c.name;
        EXPECT_EQ(cell.param, c.param) << c.name;
        EXPECT_EQ(At(p, c.row == 20 ? 22 : 20).volume, 64) << c.name << ": one row only";
    }
}

TEST_F(TrackEditor, HoldingAtTheEdgesScrollsUntilTheEndsAndNoFurther) {
    Show(16);
    for (int i = 0; i < 40; ++i) {
        TrackColumnStep(*main, TrackColumn::Volume, 10, 350, false);
        Frame();
    }
    EXPECT_EQ(main->GetCursorRow(), 15);
    for (int i = 0; i < 40; ++i) {
        TrackColumnStep(*main, TrackColumn::Volume, 10, 0, false);
        Frame();
    }
    EXPECT_EQ(main->GetCursorRow(), 0);
}

TEST_F(TrackEditor, TheEffectNumberStepsWithinZeroToFifteen) {
    EXPECT_EQ(StepTrackEffect(0, false), 0u);
    EXPECT_EQ(StepTrackEffect(15, true), 15u);
    EXPECT_EQ(StepTrackEffect(7, true), 8u);
    Show();
    const LayoutRegion& up = RegionAt(kChanEdLayout, ChanEdRegion::NumberUp);
    // Four pixels inside the region's corner, so the click does not fall on its edge.
    Click(kChanEdLayout.originX + up.x + 4, kChanEdLayout.originY + up.y + 4);
    Frame();
    EXPECT_EQ(main->trackEditorValue, 1u);
    bool shown = false;
    for (const DrawnText& t : TextsAt(248))
        if (t.x == 350 && t.text == "Effect 1") shown = true;
    EXPECT_TRUE(shown);
}

TEST_F(TrackEditor, PaintingWithTheMouseWritesTheCursorTrackAndUsesTheEightTrackLayout) {
    Pattern* p = Show();
    EXPECT_EQ(main->GetVisibleChannelCount(), 8);
    const LayoutRegion& vol = RegionAt(kChanEdLayout, ChanEdRegion::VolumeColumn);
    const int x = kChanEdLayout.originX + vol.x + 60, y = kChanEdLayout.originY + 13 * 13 + 4;
    Click(x, y);
    EXPECT_EQ(At(p, 0).volume, 60);
    // The last argument is the right button. It is held for one frame, so the clearing step runs,
    // and then released before the screen is closed.
    Mouse(x, y, false, true);
    Frame();
    Mouse(x, y, false, false);
    Frame();
    EXPECT_EQ(At(p, 0).volume, kVolumeEmpty);
    Shot("track-editor");
    manager->ToggleScreen(ScreenId::ChanEd);
    Frames(2);
    EXPECT_NE(main->GetVisibleChannelCount(), 8) << "the pattern editor's own view again";
}

TEST_F(TrackEditor, ThePanelShowsTheEffectAndControllerTheNumberBecomesForTheInstrument) {
    struct Case {
        const char* name;
        bool instrument;
        uint32_t number;
        uint32_t remap;       // written straight into the map entry, as a file might
        uint8_t controller;   // the controller map entry
        const char* effectLine;
        const char* controllerLine;
    };
    // Without an instrument the number names its own effect. With one, its map decides: 4 mapped
    // to 0xC shows the name of 0xC, and 33, beyond the names, falls back to the first one.
    // Controllers are printed in hex but unnamed ones carry the decimal number, so 0x66 becomes
    // "66: Control102". Trailing spaces belong to the names and are compared too.
    const Case cases[] = {
        {"no instrument", false, 3, 0, kMidiNoController, "PortToNote", "None"},
        {"the map as it starts", true, 0xA, 0xA, kMidiNoController, "Vol. Slide", "None"},
        {"remapped to another effect", true, 4, 0xC, 7, "Volume    ", "07: MainVolume"},
        {"remapped past the names", true, 2, 33, 0x4A, "Arpeggio  ", "4A: Brightness"},
        {"the highest number", true, 15, 0x14, 0x7F, "XDelay", "7F: PolyModOn"},
        {"a controller without a name", true, 0, 0, 0x66, "Arpeggio  ", "66: Control102"},
    };
    Show();
    // Instrument numbers count from 1 here and from 0 in the song, so 2 selects the entry that the
    // cases below fill at index 1.
    main->curInstrumentNext = 2;
    for (const Case& c : cases) {
        // Empties the slot so that no map entry from the previous case carries over, and so that
        // the case without an instrument finds none.
        CurrentSong().SetInstrument(1, nullptr);
        if (c.instrument) {
            auto* ins = new Instrument();
            ins->m_aEffectMap[c.number] = c.remap;
            ins->GetMidiSettings()[kMidiControllerMap + int(c.number)] = c.controller;
            CurrentSong().SetInstrument(1, ins);
        }
        main->trackEditorValueNext = c.number;
        Frames(2);
        EXPECT_EQ(PanelLine(308), c.effectLine) << c.name;
        EXPECT_EQ(PanelLine(324), c.controllerLine) << c.name;
    }
}

TEST_F(TrackEditor, OnlyRowsWithTheChosenEffectShowAnEffectBar) {
    Pattern* p = Show();
    main->trackEditorValueNext = 5;
    // Rows 1..4 on lines 14..17, below the cursor row: the chosen effect,
    // another effect with the same parameter, the chosen effect with
    // parameter 0, and an empty cell.
    const struct {
        uint8_t effect, param;
    } cells[] = {{5, 8}, {6, 8}, {5, 0}, {0, 0}};
    for (int r = 0; r < 4; ++r) {
        // The cell is read first and written back whole, which keeps its note and volume as they
        // were.
        PatternCell cell = ReadCell(p->GetCell(main->GetCursorChannel(), r + 1));
        cell.effect = cells[r].effect;
        cell.param = cells[r].param;
        WriteCell(p->GetCell(main->GetCursorChannel(), r + 1), cell);
    }
    Frames(2);
    const LayoutRegion& column = RegionAt(kChanEdLayout, ChanEdRegion::EffectColumn);
    // Inside a parameter-8 bar (10 pixels), past a parameter-0 one (2 pixels);
    // the rig skin's bar pictures are 16 pixels wide.
    const int x = kChanEdLayout.originX + column.x + 4;
    auto pixel = [&](int row) { return Back(x, kChanEdLayout.originY + 1 + 13 * (14 + row) + 6); };
    // A bar is the parameter plus two pixels wide. At offset 4 the bar for parameter 8 is hit, and
    // the one for parameter 0 already shows background.
    EXPECT_NE(pixel(0), pixel(1)) << "a bar for the chosen effect only";
    EXPECT_EQ(pixel(1), pixel(2)) << "parameter 0 draws a bar two pixels wide";
    EXPECT_EQ(pixel(1), pixel(3));
    Shot("track-editor-bars");
    EXPECT_EQ(ReadCell(p->GetCell(main->GetCursorChannel(), 2)).effect, 6) << "other effects stay in the cells";
}

}  // namespace
}  // namespace rivtest
