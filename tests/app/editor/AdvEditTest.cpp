// Advanced edit on the editor state: transposition clamps, the instrument
// remap over each range, the block's parameter ramp, and the instrument and
// sample copies, exchanges and deletes, each inside one audio stop.
#include <gtest/gtest.h>

#include <string>

#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"
#include "tests/app/editor/EditorRig.h"

using rivtest::EditorRig;

namespace {

// The rig's player logs its audio calls as text. Comparing the whole log proves that there was
// exactly one stop and that the audio came back on after it.
constexpr const char* kBracket = "audio off, stop 1 1, audio on";

// With the default arguments a cell carries only a note and an instrument, with effect and
// parameter 0.
PatternCell Cell(uint8_t note, uint8_t instrument, uint8_t effect = 0, uint8_t param = 0) {
    PatternCell c;
    c.note = note;
    c.instrument = instrument;
    c.effect = effect;
    c.param = param;
    return c;
}

// The editor takes the "Next" values over during a frame, so without rig.Frame() an operation
// would still see the old selection. The rows may be given in either order.
void SelectBlock(EditorRig& rig, int c0, int r0, int c1, int r1) {
    rig.main.selectionActiveNext = 1;
    rig.main.selStartChannelNext = c0;
    rig.main.selStartRowNext = r0;
    rig.main.selEndChannelNext = c1;
    rig.main.selEndRowNext = r1;
    rig.Frame();
}

// Instrument numbers count from 1, and 0 means none: number 1 is song slot 0.
void SetInstruments(EditorRig& rig, uint32_t source, uint32_t current) {
    rig.main.sourceInstrumentNext = source;
    rig.main.curInstrumentNext = current;
    rig.Frame();
}

// The tests hand the new object to the song and do not delete it themselves.
Instrument* NamedInstrument(const char* name) {
    auto* ins = new Instrument();
    ins->SetName(name);
    return ins;
}

Sample* NamedSample(const char* name) {
    auto* s = new Sample();
    s->SetName(name);
    return s;
}

// A null slot reads as "(empty)", so one text comparison covers both filled and empty slots.
std::string NameOf(const Instrument* ins) { return ins ? ins->GetName() : "(empty)"; }
std::string NameOf(const Sample* s) { return s ? s->GetName() : "(empty)"; }

}  // namespace

TEST(AdvancedEdit, TranspositionHoldsNotesWithinTheNoteRange) {
    struct Case {
        const char* name;
        uint8_t note;
        int step;
        uint8_t expected;
    };
    // 90 + 12 = 102 is held at kNoteMax. 5 - 12 = -7 is held at 0, where plain 8-bit arithmetic
    // would wrap to 249. Note-off and empty are codes and not pitches, so they must pass through
    // unshifted.
    const Case cases[] = {
        {"12up on 90 stops at B-7", 90, +12, kNoteMax},
        {"12dn on 5 stops at C-0", 5, -12, 0},
        {"up", 40, +1, 41},
        {"note-off stays", kNoteOff, +12, kNoteOff},
        {"empty stays", kNoteEmpty, -1, kNoteEmpty},
    };
    for (const Case& c : cases) {
        EditorRig rig;
        rig.Cell(3, 7) = Cell(c.note, 1);
        // The second argument is the instrument test; false shifts notes whatever their
        // instrument.
        rig.main.Transpose(TransposeScope::Song, false, c.step);
        EXPECT_EQ(rig.Cell(3, 7).note, c.expected) << c.name;
    }
}

TEST(AdvancedEdit, SongScopeReachesEveryPatternAndTheInstrumentTestCompares) {
    EditorRig rig;
    auto* second = new Pattern();
    // Slot 9 is not the pattern being edited, so a change there shows that the whole song was
    // visited.
    rig.player.song->SetPattern(9, second);
    second->GetCell(0, 0)[0] = Cell(20, 0);
    second->GetCell(1, 0)[0] = Cell(20, 2);
    rig.Cell(0, 0) = Cell(30, 0);
    // The test compares for equality, and 0 is compared like any other number. The cell with
    // instrument 0 goes from 20 to 21, while the one with instrument 2 stays at 20.
    SetInstruments(rig, 1, 0);  // no current instrument: only cells without one
    rig.main.Transpose(TransposeScope::Song, true, +1);
    EXPECT_EQ(second->GetCell(0, 0)->note, 21);
    EXPECT_EQ(second->GetCell(1, 0)->note, 20);
    EXPECT_EQ(rig.Cell(0, 0).note, 31);
}

TEST(AdvancedEdit, RemapOverEachRange) {
    struct Case {
        TransposeScope scope;
        // Each flag tells whether one of the four probe cells below must change from instrument 3
        // to 7.
        bool cursorTrack, otherTrack, otherPattern, outsideBlock;
    };
    const Case cases[] = {
        {TransposeScope::Track, true, false, false, true},
        {TransposeScope::Pattern, true, true, false, true},
        {TransposeScope::Song, true, true, true, true},
        {TransposeScope::Block, true, false, false, false},
    };
    for (const Case& c : cases) {
        EditorRig rig;
        auto* other = new Pattern();
        rig.player.song->SetPattern(5, other);
        other->GetCell(0, 0)[0] = Cell(10, 3);
        rig.Cell(0, 2) = Cell(10, 3, 1, 0x40);   // cursor track, inside the block
        rig.Cell(0, 40) = Cell(10, 3);           // cursor track, outside the block
        rig.Cell(6, 2) = Cell(10, 3);            // another track
        rig.Cell(0, 3) = Cell(10, 4);            // another instrument stays
        // The block covers channels 0 to 1 and rows 0 to 8, which leaves out row 40 and track 6.
        SelectBlock(rig, 0, 0, 1, 8);
        // The remap replaces the source number 3 with the current number 7.
        SetInstruments(rig, 3, 7);
        rig.main.RemapInstrument(c.scope);
        const int scope = int(c.scope);
        EXPECT_EQ(rig.Cell(0, 2).instrument, c.cursorTrack ? 7 : 3) << scope;
        // Only the instrument may change; the rest of the cell has to survive.
        EXPECT_EQ(rig.Cell(0, 2).param, 0x40) << scope;
        EXPECT_EQ(rig.Cell(6, 2).instrument, c.otherTrack ? 7 : 3) << scope;
        EXPECT_EQ(other->GetCell(0, 0)->instrument, c.otherPattern ? 7 : 3) << scope;
        EXPECT_EQ(rig.Cell(0, 40).instrument, c.outsideBlock ? 7 : 3) << scope;
        EXPECT_EQ(rig.Cell(0, 3).instrument, 4) << scope;
    }
}

TEST(AdvancedEdit, InterpolationRampsTheFirstRowsEffectAcrossTheBlock) {
    EditorRig rig;
    rig.Cell(2, 8) = Cell(30, 1, 0x0A, 0x10);
    // The 0x05 and 0x99 in the middle of the block are there to be overwritten, while the note and
    // instrument must be kept.
    rig.Cell(2, 12) = Cell(31, 2, 0x05, 0x99);
    rig.Cell(2, 15) = Cell(32, 1, 0x0C, 0x80);
    // Selected from the bottom up, so the operation has to order the rows itself before it takes
    // row 8 as the first.
    SelectBlock(rig, 2, 15, 2, 8);
    rig.main.InterpolateBlockEffect();
    for (int j = 8; j <= 15; ++j) {
        // From 0x10 to 0x80 is 0x70 over seven steps, or 0x10 per row: row 8 gives 0x10, row 12
        // gives 0x50 and row 15 gives 0x80.
        EXPECT_EQ(rig.Cell(2, j).param, 0x10 * (j - 7)) << j;
        // The last row's own effect 0x0C is replaced as well; only its parameter counts, as the
        // end of the ramp.
        EXPECT_EQ(rig.Cell(2, j).effect, 0x0A) << j;
    }
    EXPECT_EQ(rig.Cell(2, 12).note, 31);
    EXPECT_EQ(rig.Cell(2, 12).instrument, 2);
}

TEST(AdvancedEdit, InterpolationDownwardsShortBlocksAndCutBlocks) {
    EditorRig rig;
    rig.Cell(0, 0) = Cell(kNoteEmpty, 0, 1, 0x80);
    rig.Cell(0, 2) = Cell(kNoteEmpty, 0, 1, 0x00);
    SelectBlock(rig, 0, 0, 0, 2);  // three rows: nothing
    rig.main.InterpolateBlockEffect();
    // A ramp from 0x80 to 0x00 would have written 0x40 here, so 0 shows that the short block was
    // skipped.
    EXPECT_EQ(rig.Cell(0, 1).param, 0);

    const int last = rig.CurrentPattern()->GetNumRows() - 1;
    rig.Cell(1, last - 4) = Cell(kNoteEmpty, 0, 2, 0x40);
    rig.Cell(1, last) = Cell(kNoteEmpty, 0, 2, 0x00);
    // The end value has to come from the last real row, with the ramp spread over the rows that
    // exist. 0x40 down to 0 in four steps is 0x10 per row, giving 0x30 one row in and 0x10 one row
    // before the end.
    SelectBlock(rig, 1, last - 4, 1, last + 20);  // cut at the pattern's last row
    rig.main.InterpolateBlockEffect();
    EXPECT_EQ(rig.Cell(1, last - 3).param, 0x30);
    EXPECT_EQ(rig.Cell(1, last - 1).param, 0x10);
    EXPECT_EQ(rig.Cell(1, last).param, 0x00);

    SelectBlock(rig, 0, last + 1, 0, last + 9);  // starts past the end
    // There is no row to check, so the test only requires that the call returns.
    rig.main.InterpolateBlockEffect();
}

TEST(AdvancedEdit, InstrumentOperationsRunInsideOneAudioStop) {
    struct Case {
        const char* name;
        void (GMain::*op)();
        uint32_t source, current;
        // These say which slots are filled before the operation; an unfilled slot stays null.
        bool sourceFull, currentFull;
        const char* expectSource;
        const char* expectCurrent;
        bool bracketed;
    };
    // The log must be empty when there is nothing to do: an empty source, the same number twice,
    // two empty slots or no current instrument. Exchanging with one empty slot still counts as
    // work, as it moves the instrument. Delete acts on the current slot and leaves the source
    // alone.
    const Case cases[] = {
        {"copy", &GMain::CopyInstrument, 1, 2, true, true, "src", "src", true},
        {"copy from empty", &GMain::CopyInstrument, 1, 2, false, true, "(empty)", "cur", false},
        {"copy onto itself", &GMain::CopyInstrument, 2, 2, true, true, "src", "cur", false},
        {"exchange", &GMain::ExchangeInstruments, 1, 2, true, true, "cur", "src", true},
        {"exchange with empty", &GMain::ExchangeInstruments, 1, 2, true, false, "(empty)", "src", true},
        {"exchange both empty", &GMain::ExchangeInstruments, 1, 2, false, false, "(empty)", "(empty)", false},
        {"exchange equal", &GMain::ExchangeInstruments, 2, 2, true, true, "src", "cur", false},
        {"delete", &GMain::DeleteInstrument, 1, 2, true, true, "src", "(empty)", true},
        {"delete empty", &GMain::DeleteInstrument, 1, 2, true, false, "src", "(empty)", false},
        {"no current instrument", &GMain::DeleteInstrument, 1, 0, true, true, "src", "cur", false},
    };
    for (const Case& c : cases) {
        EditorRig rig;
        Song& song = *rig.player.song;
        if (c.sourceFull) song.SetInstrument(0, NamedInstrument("src"));
        if (c.currentFull) song.SetInstrument(1, NamedInstrument("cur"));
        SetInstruments(rig, c.source, c.current);
        // Taking the log also empties it, so the next Take holds only the calls made by the
        // operation itself.
        rig.player.Take();
        (rig.main.*c.op)();
        EXPECT_EQ(rig.player.Take(), c.bracketed ? kBracket : "") << c.name;
        EXPECT_EQ(NameOf(song.GetInstrument(0)), c.expectSource) << c.name;
        EXPECT_EQ(NameOf(song.GetInstrument(1)), c.expectCurrent) << c.name;
    }
}

TEST(AdvancedEdit, SampleOperationsRunInsideOneAudioStop) {
    struct Case {
        const char* name;
        void (GMain::*op)();
        // Sample numbers count from 0, unlike instrument numbers.
        uint32_t sourceSample, currentSample;
        const char* expectSource;   // instrument 1, its sample 0
        const char* expectCurrent;  // instrument 2, the current sample
        bool bracketed;
    };
    const Case cases[] = {
        {"copy", &GMain::CopySample, 0, 3, "a", "a", true},
        {"copy an empty source", &GMain::CopySample, 5, 3, "a", "(empty)", false},
        {"exchange", &GMain::ExchangeSamples, 0, 1, "b", "a", true},
        {"delete", &GMain::DeleteSample, 0, 1, "a", "(empty)", true},
        {"delete empty", &GMain::DeleteSample, 0, 7, "a", "(empty)", false},
    };
    for (const Case& c : cases) {
        EditorRig rig;
        Song& song = *rig.player.song;
        song.SetInstrument(0, NamedInstrument("one"));
        song.SetInstrument(1, NamedInstrument("two"));
        // Sample "a" lies in slot 0 of the first instrument and "b" in slot 1 of the second, so
        // the exchange case crosses both instruments and slots.
        song.GetInstrument(0)->SetSample(0, NamedSample("a"), true);
        song.GetInstrument(1)->SetSample(1, NamedSample("b"), true);
        SetInstruments(rig, 1, 2);
        rig.main.sourceSampleNext = c.sourceSample;
        rig.main.curSampleNext = c.currentSample;
        // The sample choices also wait for a frame before the operations can see them.
        rig.Frame();
        rig.player.Take();
        (rig.main.*c.op)();
        EXPECT_EQ(rig.player.Take(), c.bracketed ? kBracket : "") << c.name;
        EXPECT_EQ(NameOf(song.GetInstrument(0)->GetSample(0)), c.expectSource) << c.name;
        // The slot checked follows the case: a copy lands in slot 3, while an exchange or delete
        // is seen in slot 1.
        EXPECT_EQ(NameOf(song.GetInstrument(1)->GetSample(int(c.currentSample))), c.expectCurrent) << c.name;
    }
}

TEST(AdvancedEdit, CopyingASampleIntoAnEmptySlotCreatesTheInstrumentFirst) {
    EditorRig rig;
    Song& song = *rig.player.song;
    song.SetInstrument(0, NamedInstrument("one"));
    song.GetInstrument(0)->SetSample(0, NamedSample("a"), true);
    // Number 9 is slot 8, which holds no instrument yet.
    SetInstruments(rig, 1, 9);
    rig.main.sourceSampleNext = 0;
    rig.main.curSampleNext = 2;
    rig.Frame();
    rig.player.Take();
    rig.main.CopySample();
    // Creating the instrument and copying the sample share a single stop, so the log shows one
    // bracket and not two.
    EXPECT_EQ(rig.player.Take(), kBracket);
    Instrument* made = song.GetInstrument(8);
    // An ASSERT, because the checks below dereference the pointer.
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->GetSample(0), nullptr) << "a new empty sample in slot 0";
    EXPECT_EQ(NameOf(made->GetSample(2)), "a");
    // Separate objects matter because deleting or editing one sample must not reach the other
    // instrument's.
    EXPECT_NE(made->GetSample(2), song.GetInstrument(0)->GetSample(0)) << "a copy, not the same object";
}
