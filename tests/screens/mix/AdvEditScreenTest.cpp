// The advanced edit screen's buttons reach the editor's operations, and it
// shows the source and current instrument and sample numbers.
#include "ScreensRig.h"
#include "app/gui/ScreenManager.h"
#include "engine/model/Instrument.h"
#include "layouts/AdvEditLayout.h"

namespace rivtest {
namespace {

class AdvEditScreen : public ScreensRig {
protected:
    // The screen has to be shown and drawn before a click can reach its regions or its texts can
    // be looked up.
    void Show() {
        Start();
        manager->ToggleScreen(ScreenId::AdvEdit);
        Frames(2);
    }
    // Takes an index into the layout's region table and clicks the middle of that rectangle, so
    // the tests follow the layout if it moves.
    void Press(size_t region) {
        const LayoutRegion& r = kAdvEditLayout.regions[region];
        Click(r.x + r.w / 2, r.y + r.h / 2);
    }
    // Position and text must both match exactly; a number drawn one pixel off counts as missing.
    bool Drawn(int x, int y, const std::string& text) const {
        for (const DrawnText& t : TextsAt(y))
            if (t.x == x && t.text == text) return true;
        return false;
    }
};

TEST_F(AdvEditScreen, TheGridTransposesEachRangeAndNoteSet) {
    struct Case {
        TransposeRange range;
        TransposeSet set;
        TransposeStep step;
        int otherPatternNote, otherInstrumentNote;
    };
    // Both notes start at 40. An octave is 12, giving 52 or 28, and a single step gives 39. In the
    // last case neither moves: one note is in another pattern, the other belongs to instrument 2.
    const Case cases[] = {
        {TransposeRange::Song, TransposeSet::AllNotes, TransposeStep::OctaveUp, 52, 52},
        {TransposeRange::Song, TransposeSet::CurrentInstrument, TransposeStep::Down, 39, 40},
        {TransposeRange::Pattern, TransposeSet::AllNotes, TransposeStep::OctaveDown, 40, 28},
        {TransposeRange::Track, TransposeSet::CurrentInstrument, TransposeStep::Up, 40, 40},
    };
    Show();
    Pattern* current = MakePattern(0);
    Pattern* other = MakePattern(3);
    // The new number is written to the Next field and a frame must run before the presses use it
    // as the current instrument.
    main->curInstrumentNext = 1;
    Frame();
    for (const Case& c : cases) {
        // Both cells are rewritten for each case, otherwise the shifts of earlier cases would add
        // up.
        PatternCell note;
        note.note = 40;
        note.instrument = 1;
        WriteCell(other->GetCell(0, 0), note);
        note.instrument = 2;
        WriteCell(current->GetCell(5, 0), note);
        Press(TransposeRegion(c.range, c.set, c.step));
        EXPECT_EQ(ReadCell(other->GetCell(0, 0)).note, c.otherPatternNote) << int(c.range) << int(c.step);
        EXPECT_EQ(ReadCell(current->GetCell(5, 0)).note, c.otherInstrumentNote) << int(c.range) << int(c.step);
    }
}

TEST_F(AdvEditScreen, ShowsTheNumbersAndDeletesTheCurrentInstrument) {
    Show();
    // Slots count from 0 while the shown numbers count from 1, so slot 1 is instrument 02, the one
    // made current below.
    CurrentSong().SetInstrument(1, new Instrument());
    main->curInstrumentNext = 2;
    main->sourceInstrumentNext = 10;
    main->curSampleNext = 3;
    Frames(2);
    // Where the twelve blanks before the remap numbers would put them: 6 + 12 x 8.
    EXPECT_TRUE(Drawn(102, 130, "0A"));
    EXPECT_TRUE(Drawn(102, 148, "02"));
    // Numbers are shown as two hexadecimal digits, so source instrument 10 reads 0A.
    EXPECT_TRUE(Drawn(420, 6, "0A"));
    EXPECT_TRUE(Drawn(420, 20, "02"));
    EXPECT_TRUE(Drawn(480, 20, "03"));
    Press(size_t(AdvEditRegion::DeleteInstrument));
    EXPECT_EQ(CurrentSong().GetInstrument(1), nullptr);
}

}  // namespace
}  // namespace rivtest
