// Edit commands, cursor and view, block selection and the clipboards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "app/editor/KeyDispatcher.h"
#include "app/shell/AppLinks.h"
#include "engine/plugins/MultiFx.h"
#include "support/TestSupport.h"
#include "tests/app/editor/EditorRig.h"

using rivtest::EditorRig;

namespace {

// Calls the editor's commands directly, without the key dispatcher, and checks the pattern cells,
// cursor, view, selection and clipboards they leave behind. Tests set Next fields or the player's
// position, run Frame() where a command works from current values, call the command, then read the
// cells or the Next fields again. Edit mode is switched by EnterEditMode, which includes that
// frame. While the player is stopped, entering a note or digit moves the row on; while it plays,
// the row stays. Tests that change the global octave or start directory restore it.
void EnterEditMode(EditorRig& rig) {
    rig.main.ToggleEditMode();
    rig.Frame();
}

// An omitted volume is kVolumeEmpty, which means no volume entered and is different from volume 0.
PatternCell Note(uint8_t note, uint8_t instrument, uint16_t volume = kVolumeEmpty, uint8_t effect = 0,
                 uint8_t param = 0) {
    PatternCell c;
    c.note = note;
    c.instrument = instrument;
    c.volume = volume;
    c.effect = effect;
    c.param = param;
    return c;
}

}  // namespace

// Columns 1 and 2 are the two instrument digits, 3 and 4 the volume digits, 5 the effect, and 6
// and 7 the parameter digits. A digit replaces its own half and keeps the other: 6 in column 3
// turns 0x25 into 0x65. Instrument and volume are held to 128, so 9 over instrument 0x05 would be
// 0x95 = 149 and becomes 128. The effect column has one digit, which replaces the whole value.
TEST(EditCommands, HexDigitsPerColumn) {
    struct Case {
        int column;
        PatternCell before;
        int digit;
        uint8_t instrument;
        uint16_t volume;
        uint8_t effect, param;
    };
    // Volume has the special rows. An empty volume or a volume command has no digit to keep, so
    // the low column stores just the typed digit. In the high column, 8 gives exactly 128 and
    // larger digits are refused.
    const Case cases[] = {
        {1, Note(0, 0x05), 9, 128, kVolumeEmpty, 0, 0},      // 0x95 exceeds 128
        {1, Note(0, 0x05), 3, 0x35, kVolumeEmpty, 0, 0},
        {2, Note(0, 0x35), 0xC, 0x3C, kVolumeEmpty, 0, 0},
        {2, Note(0, 0x80), 1, 128, kVolumeEmpty, 0, 0},      // 0x81
        {3, Note(0, 0, 0x25), 6, 0, 0x65, 0, 0},
        {3, Note(0, 0, kVolumeEmpty), 4, 0, 0x40, 0, 0},      // empty volume: 16 d
        {3, Note(0, 0, 0x25), 8, 0, 128, 0, 0},
        {3, Note(0, 0, 0x25), 9, 0, 0x25, 0, 0},             // 9..15 keep it
        {4, Note(0, 0, 0x25), 0xA, 0, 0x2A, 0, 0},
        {4, Note(0, 0, 128), 3, 0, 128, 0, 0},                // exactly 128 stays
        {4, Note(0, 0, kVolumeEmpty), 3, 0, 3, 0, 0},
        {4, Note(0, 0, PatternCell::MakeVolumeCommand(2, 1)), 7, 0, 7, 0, 0},
        {5, Note(0, 0, kVolumeEmpty, 3, 0x44), 0xF, 0, kVolumeEmpty, 0xF, 0x44},
        {6, Note(0, 0, kVolumeEmpty, 3, 0x44), 0xB, 0, kVolumeEmpty, 3, 0xB4},
        {7, Note(0, 0, kVolumeEmpty, 3, 0x44), 0x1, 0, kVolumeEmpty, 3, 0x41},
    };
    for (const Case& c : cases) {
        EditorRig rig;
        rig.SetView(8);
        // The cell is filled before the frame inside EnterEditMode, because digits are built on
        // the value the cell had when the frame started.
        rig.Cell(2, 5) = c.before;
        rig.main.cursorChannelNext = 2;
        rig.main.cursorColumnNext = c.column;
        rig.player.row = 5;
        EnterEditMode(rig);
        // False means the digit was used up here; true would hand the key on to the piano keys.
        EXPECT_FALSE(rig.main.EnterHexDigit(c.digit)) << c.column;
        const PatternCell& after = rig.Cell(2, 5);
        EXPECT_EQ(after.instrument, c.instrument) << "column " << c.column << " digit " << c.digit;
        EXPECT_EQ(after.volume, c.volume) << "column " << c.column << " digit " << c.digit;
        EXPECT_EQ(after.effect, c.effect) << "column " << c.column;
        EXPECT_EQ(after.param, c.param) << "column " << c.column;
        EXPECT_EQ(rig.player.row, 6) << "stopped: the cursor moves on";
    }
}

// The return value depends on the column and not on edit mode: off the note column a digit is used
// up even when nothing is written, so it does not start a note by surprise.
TEST(EditCommands, HexDigitsNeedEditModeButNotOnTheNoteColumn) {
    EditorRig rig;
    EXPECT_TRUE(rig.main.EnterHexDigit(3));   // note column: falls through to the piano keys
    rig.main.cursorColumnNext = 5;
    rig.Frame();
    EXPECT_FALSE(rig.main.EnterHexDigit(3));
    EXPECT_EQ(rig.Cell(0, 0).effect, 0);
    EXPECT_EQ(rig.player.row, 0);
}

// Both digits go to the high half of the same parameter, because a playing song holds the row and
// the column does not move. Starting from 0 the result is 0x20, with nothing left of the first
// digit.
TEST(EditCommands, DigitsTypedTwiceInAFrameBuildOnTheFrameStartValue) {
    EditorRig rig;
    rig.main.cursorColumnNext = 6;
    rig.player.playing = true;    // no advance
    EnterEditMode(rig);
    rig.main.EnterHexDigit(1);
    rig.main.EnterHexDigit(2);
    EXPECT_EQ(rig.Cell(0, 0).param, 0x20);
}

// A relative note gets the octave offset added and an absolute one does not, then both are held to
// 0 to 95. So 80 + 24 = 104 is stored as 95, 5 - 48 as 0, and absolute 80 stays 80.
TEST(EditCommands, NotesEnterWithTheOctaveAndAreHeldWithinRange) {
    uint16_t tracks[128];
    // PlayNote looks in this array for a preview still running on the note, so unused entries must
    // hold the marker and not an arbitrary value.
    for (auto& t : tracks) t = kNoPreviewTrack;
    struct Case {
        int note, octave;
        bool absolute;
        uint8_t entered;
    };
    const Case cases[] = {
        {12, 24, false, 36}, {80, 24, false, 95}, {5, -48, false, 0}, {80, 24, true, 80}, {120, 0, true, 95},
    };
    for (const Case& c : cases) {
        EditorRig rig;
        EnterEditMode(rig);
        m_nOctaveOffset = c.octave;
        rig.main.PlayNote(c.note, c.absolute, 100, tracks);
        EXPECT_EQ(rig.Cell(0, 0).note, c.entered) << c.note << " " << c.octave;
        EXPECT_EQ(rig.Cell(0, 0).instrument, 1);
        EXPECT_EQ(rig.player.row, 1);
    }
    m_nOctaveOffset = 0;
}

// The array remembers which preview track a note was started on. The second press finds track 0
// there, stops it, starts the note again and leaves track 1 in the entry. Without the note off,
// the first preview would be left with no record of where it plays.
TEST(EditCommands, SamePianoKeyTwiceStopsTheFirstPreview) {
    EditorRig rig;
    uint16_t tracks[128];
    for (auto& t : tracks) t = kNoPreviewTrack;
    rig.main.PlayNote(30, false, 255, tracks);
    rig.main.PlayNote(30, false, 255, tracks);
    EXPECT_EQ(rig.player.Take(), "note 30 0 255, note off 0, note 30 0 255");
    EXPECT_EQ(tracks[30], 1);
    EXPECT_EQ(rig.Cell(0, 0).note, kNoteEmpty);   // not in edit mode: nothing written
}

// With the flag set, the velocity handed to PlayNote lands in the cell's volume, here 77.
TEST(EditCommands, MidiVelocityIsRecordedWhenAsked) {
    EditorRig rig;
    uint16_t tracks[128];
    for (auto& t : tracks) t = kNoPreviewTrack;
    rig.config.SetFlag(GConfig::RECORD_VELOCITY, true);
    EnterEditMode(rig);
    rig.main.PlayNote(40, true, 77, tracks);
    EXPECT_EQ(rig.Cell(0, 0).volume, 77);
}

TEST(EditCommands, NoteEntryWhilePlayingDoesNotMoveAndUsesTheNextInstrument) {
    EditorRig rig;
    EnterEditMode(rig);
    rig.player.playing = true;
    rig.player.row = 9;
    // No frame follows, so the current instrument is still the old one. WriteNote has to use the
    // Next value, or a note played right after choosing an instrument would get the previous one.
    rig.main.SelectInstrInBlock(4);   // this frame
    uint32_t row = 0;
    rig.main.WriteNote(20, false, &row, false);
    EXPECT_EQ(row, 9u);
    EXPECT_EQ(rig.Cell(0, 9).instrument, 4);
    rig.main.WriteNote(kNoteOff, false, &row, false);
    // A note off carries no instrument, so it overwrites the 4 written just before in the same
    // cell.
    EXPECT_EQ(rig.Cell(0, 9).instrument, 0);
    EXPECT_EQ(rig.player.row, 9);
}

// With multichannel edit on, successive notes take turns over the marked channels and pass by
// muted ones. Of 2, 5 and 9, channel 5 is muted, so the writes alternate between 9 and 2, and the
// cursor's channel 12 is not used.
TEST(EditCommands, MultichannelRoundRobinSkipsMutedChannels) {
    EditorRig rig;
    rig.config.SetFlag(GConfig::MULTICHANNEL_EDIT, true);
    rig.main.SetChannelRecordMark(2, true);
    rig.main.SetChannelRecordMark(5, true);
    rig.main.SetChannelRecordMark(9, true);
    rig.player.muted[5] = true;
    rig.main.cursorChannelNext = 12;
    std::vector<int> written;
    for (int i = 0; i < 5; ++i) {
        uint32_t row = 0;
        written.push_back(rig.main.WriteNote(10, true, &row, false));
    }
    EXPECT_EQ(written, (std::vector<int>{9, 2, 9, 2, 9}));

    // MIDI notes follow the other flag; without it they go to the cursor.
    uint32_t row = 0;
    // The last argument marks the note as MIDI, and multichannel entry for MIDI has a flag of its
    // own that is not set here.
    EXPECT_EQ(rig.main.WriteNote(10, true, &row, true), 12);

    for (int ch : {2, 5, 9}) rig.main.SetChannelRecordMark(ch, false);
    // With no channel marked the search gives -1, which must not be used as a channel; WriteNote
    // then goes back to the cursor.
    EXPECT_EQ(rig.main.GetNextRecordChannel(), -1);
    EXPECT_EQ(rig.main.WriteNote(10, true, &row, false), 12);
}

// Follows one track through the row commands. Each row of channel 1 starts with its own number as
// note, so any shift can be read from the values.
TEST(EditCommands, RowsInsertAndDelete) {
    EditorRig rig;
    for (int r = 0; r < 64; ++r) rig.Cell(1, r) = Note(uint8_t(r), 1);
    rig.Cell(4, 10) = Note(50, 2);
    rig.main.cursorChannelNext = 1;
    rig.player.row = 10;
    // Rows 10 to 62 move down by one, the new row 10 is empty and the old note 63 is lost, because
    // the pattern keeps its length.
    rig.main.InsertNote();
    EXPECT_TRUE(rig.Cell(1, 10).IsEmpty());
    EXPECT_EQ(rig.Cell(1, 11).note, 10);
    EXPECT_EQ(rig.Cell(1, 63).note, 62);
    EXPECT_EQ(rig.Cell(4, 10).note, 50);   // other tracks stay
    EXPECT_EQ(rig.player.row, 11);

    // Works on the row above the cursor: from row 11 it removes row 10, pulls the rest up and
    // leaves an empty row 63.
    rig.main.DeletePreviousNote();          // removes row 10, the empty one
    EXPECT_EQ(rig.Cell(1, 10).note, 10);
    EXPECT_TRUE(rig.Cell(1, 63).IsEmpty());
    EXPECT_EQ(rig.player.row, 10);

    // Unlike the call before, this removes the cursor's own row, on all tracks, and then steps up
    // to row 9. Note 50 on channel 4 goes with it.
    rig.main.DeleteLineAllTracks();         // row 10 of every track
    EXPECT_EQ(rig.Cell(1, 10).note, 11);
    EXPECT_TRUE(rig.Cell(4, 10).IsEmpty());
    EXPECT_EQ(rig.player.row, 9);

    rig.player.row = 63;
    rig.Cell(1, 63) = Note(7, 1);
    // On the last row there is nothing below to take the old cell, so it is dropped, and the
    // cursor wraps to row 0.
    rig.main.InsertLineAllTracks();
    EXPECT_TRUE(rig.Cell(1, 63).IsEmpty());
    EXPECT_EQ(rig.player.row, 0);

    rig.player.row = 0;
    rig.Cell(1, 0) = Note(1, 1);
    rig.Cell(1, 1) = Note(2, 1);
    // There is no row above row 0, so the cursor's own row is removed and the cursor wraps to the
    // last row.
    rig.main.DeletePreviousNote();          // at row 0 the row-0 cell goes
    EXPECT_EQ(rig.Cell(1, 0).note, 2);
    EXPECT_EQ(rig.player.row, 63);
}

// Inserting repeats the entry at the position and pushes the rest back: at index 1, {5, 7, 9}
// becomes {5, 7, 7, 9}. Deleting closes the gap, but a list of one entry keeps it, so a song does
// not end up with an empty order list.
TEST(EditCommands, OrderListInsertAndDelete) {
    struct Case {
        std::vector<uint8_t> list;
        uint32_t index;
        bool insert;
        std::vector<uint8_t> after;
    };
    const Case cases[] = {
        {{5, 7, 9}, 1, true, {5, 7, 7, 9}},
        {{5, 7, 9}, 0, true, {5, 5, 7, 9}},
        {{5, 7, 9}, 2, true, {5, 7, 9, 9}},
        {{5, 7, 9}, 1, false, {5, 9}},
        {{5, 7, 9}, 2, false, {5, 7}},
        {{5}, 0, false, {5}},
    };
    for (const Case& c : cases) {
        EditorRig rig;
        Song* s = rig.player.song;
        s->SetPatternPosLength(uint32_t(c.list.size()));
        for (size_t i = 0; i < c.list.size(); ++i) s->SetPatternPosIndex(uint16_t(i), c.list[i]);
        rig.player.listPos = int32_t(c.index);
        // The order commands work at the position the editor took over in the last frame, not at
        // the player's value directly.
        rig.Frame();
        if (c.insert) rig.main.InsertOrderEntry();
        else rig.main.DeleteOrderEntry();
        std::vector<uint8_t> got;
        for (uint32_t i = 0; i < s->GetPatternPosLength(); ++i) got.push_back(uint8_t(s->GetPatternPosIndex(int(i))));
        EXPECT_EQ(got, c.after) << (c.insert ? "insert at " : "delete at ") << c.index;
    }
}

// At 255 entries there is no room to grow. The insert still shifts the entries after the position,
// so index 254 now holds 253 and the old last value, 254, falls off.
TEST(EditCommands, FullOrderListKeepsItsLengthOnInsert) {
    EditorRig rig;
    Song* s = rig.player.song;
    s->SetPatternPosLength(255);
    for (int i = 0; i < 255; ++i) s->SetPatternPosIndex(uint16_t(i), uint8_t(i));
    rig.player.listPos = 3;
    rig.Frame();
    rig.main.InsertOrderEntry();
    EXPECT_EQ(s->GetPatternPosLength(), 255u);
    EXPECT_EQ(s->GetPatternPosIndex(3), 3);
    EXPECT_EQ(s->GetPatternPosIndex(4), 3);
    EXPECT_EQ(s->GetPatternPosIndex(254), 253);
}

// Two channels are added to the initial 16. Removing them releases everything from channel 16 up
// to 63, not just the two that went, and pulls a cursor left on channel 17 back to the last
// channel, 15.
TEST(EditCommands, ChannelsAddAndRemoveInPairs) {
    EditorRig rig;
    rig.main.AddChannels();
    EXPECT_EQ(rig.player.song->GetNumChannels(), 18);
    rig.main.cursorChannelNext = 17;
    rig.main.RemoveChannels();
    EXPECT_EQ(rig.player.song->GetNumChannels(), 16);
    EXPECT_EQ(rig.player.released.front(), 16);
    EXPECT_EQ(rig.player.released.back(), 63);
    EXPECT_EQ(rig.main.cursorChannelNext, 15);
}

// The first number in the play log is the mode: 0 song, 1 pattern, 2 song from the position, 3
// pattern from the position. Play commands switch edit mode off and record commands switch it on,
// whatever it was before.
TEST(EditCommands, TransportAndEditMode) {
    struct Case {
        void (GMain::*op)();
        bool playing;
        uint8_t editBefore;
        const char* log;
        uint8_t editAfter;
    };
    // The two stop commands agree while playing, in that both end with edit mode off. When stopped
    // they differ: leaving record does nothing at all, while the toggle sends another stop and
    // flips edit mode.
    const Case cases[] = {
        {&GMain::PlaySong, false, 1, "play 0", 0},
        {&GMain::PlaySongFromPosition, false, 1, "play 2", 0},
        {&GMain::RecordSong, false, 0, "play 0", 1},
        {&GMain::PlayPattern, false, 1, "play 1", 0},
        {&GMain::PlayPatternFromPosition, false, 1, "play 3", 0},
        {&GMain::RecordPattern, false, 0, "play 1", 1},
        {&GMain::StopOrLeaveRecord, true, 1, "stop 0 1", 0},
        {&GMain::StopOrLeaveRecord, false, 1, "", 1},
        {&GMain::StopOrToggleEdit, true, 1, "stop 0 0", 0},
        {&GMain::StopOrToggleEdit, false, 0, "stop 0 1", 1},
        {&GMain::StopOrToggleEdit, false, 1, "stop 0 1", 0},
    };
    for (const Case& c : cases) {
        EditorRig rig;
        rig.player.playing = c.playing;
        rig.main.editModeNext = c.editBefore;
        rig.player.Take();
        (rig.main.*c.op)();
        EXPECT_EQ(rig.player.Take(), c.log);
        EXPECT_EQ(rig.main.editModeNext, c.editAfter) << c.log;
    }
}

// A step is counted from the current entry, so two steps in one frame both lead from 1 to 2.
TEST(EditCommands, ListsStepFromTheFrameStartNumber) {
    EditorRig rig;
    rig.main.SelectNextInList();
    rig.main.SelectNextInList();
    rig.Frame();
    EXPECT_EQ(rig.main.GetCurInstrument(), 2u);
    // Blocks count from 0 and hold eight entries that count from 1, so this is 15 * 8 + 8 = 128,
    // the last instrument, and a further step stays there.
    rig.main.SetInstrBlock(15);
    rig.main.SelectInstrInBlock(8);
    rig.Frame();
    rig.main.SelectNextInList();
    rig.Frame();
    EXPECT_EQ(rig.main.GetCurInstrument(), 128u);

    // Showing the effects list makes it the active one, so the same step commands now move through
    // effects.
    rig.host.visible[ScreenId::MultiFx] = true;
    rig.main.SetEffectBlock(0);
    // Effect slots are read back counting from 0: entry 8 of block 0 is slot 7, and the next step
    // gives slot 8 in block 1.
    rig.main.SelectEffectInBlock(8);
    rig.Frame();
    rig.main.SelectNextInList();
    rig.Frame();
    EXPECT_EQ(rig.main.GetCurEffect(), 8);   // on into the second block
    EXPECT_EQ(rig.main.GetEffectBlock(), 1u);
    rig.main.SelectNextInList();
    rig.Frame();
    rig.main.SelectNextInList();
    rig.Frame();
    EXPECT_EQ(rig.main.GetCurEffect(), 9);   // the tenth slot is the last
    rig.main.SelectPrevInList();
    rig.Frame();
    EXPECT_EQ(rig.main.GetCurEffect(), 8);
}

// Shifts notes in one track or the whole pattern and holds them to 0 to 95, so 95 cannot go up nor
// 0 down. A note off is a marker and not a pitch, so it must not be shifted.
TEST(EditCommands, TransposeHoldsNotesWithinRange) {
    EditorRig rig;
    rig.Cell(0, 0) = Note(95, 1);
    rig.Cell(0, 1) = Note(0, 1);
    rig.Cell(0, 2) = Note(40, 2);
    rig.Cell(0, 3) = Note(kNoteOff, 1);
    rig.Cell(1, 0) = Note(50, 1);
    rig.Frame();
    rig.main.Transpose(TransposeScope::Track, false, +1);
    EXPECT_EQ(rig.Cell(0, 0).note, 95);
    EXPECT_EQ(rig.Cell(0, 1).note, 1);
    EXPECT_EQ(rig.Cell(0, 2).note, 41);
    EXPECT_EQ(rig.Cell(0, 3).note, kNoteOff);
    EXPECT_EQ(rig.Cell(1, 0).note, 50);
    // The flag limits the change to the current instrument, so 95 becomes 94 and 50 becomes 49,
    // while the 41 of instrument 2 stays.
    rig.main.Transpose(TransposeScope::Pattern, true, -1);   // instrument 1 only
    EXPECT_EQ(rig.Cell(0, 0).note, 94);
    EXPECT_EQ(rig.Cell(0, 2).note, 41);
    EXPECT_EQ(rig.Cell(1, 0).note, 49);
    rig.Cell(0, 1) = Note(0, 1);
    rig.main.Transpose(TransposeScope::Pattern, false, -1);
    EXPECT_EQ(rig.Cell(0, 1).note, 0);
}

// The wider the view, the fewer columns a channel shows: all eight at 8 channels, no volume
// columns at 16, note and instrument at 24, and the note alone at 32. The cursor must skip what is
// not shown, so in the 16 view right from column 2 goes to 5, and leaving a channel to the left
// lands on the last shown column.
TEST(Cursor, ColumnsByViewSize) {
    struct Case {
        int view, column;
        bool right;
        int channel, newColumn;
    };
    const Case cases[] = {
        {16, 2, true, 0, 5}, {16, 5, false, 0, 2}, {16, 7, true, 1, 0}, {8, 2, true, 0, 3},
        {8, 5, false, 0, 4}, {24, 2, true, 1, 0}, {24, 0, false, 15, 2}, {32, 0, true, 1, 0},
        {32, 0, false, 15, 0},
    };
    for (const Case& c : cases) {
        EditorRig rig;
        rig.main.SetVisibleChannelCount(c.view);
        rig.main.cursorColumnNext = c.column;
        if (c.right) rig.main.CursorRight();
        else rig.main.CursorLeft();
        EXPECT_EQ(rig.main.cursorChannelNext, c.channel) << c.view << " " << c.column;
        EXPECT_EQ(rig.main.cursorColumnNext, c.newColumn) << c.view << " " << c.column;
    }
}

// Twelve channels with eight in view put the first visible channel between 0 and 12 - 8 = 4. The
// cursor wraps at both ends, and the view follows so that it stays visible.
TEST(Cursor, ChannelsAndView) {
    EditorRig rig;
    rig.player.song->SetNumChannels(12);
    rig.SetView(8);
    rig.Frame();
    rig.main.cursorChannelNext = 11;
    rig.main.firstChannelNext = 4;
    rig.main.NextChannel();
    EXPECT_EQ(rig.main.cursorChannelNext, 0);
    EXPECT_EQ(rig.main.firstChannelNext, 0);

    rig.main.cursorChannelNext = 7;
    rig.main.NextChannel();   // last of the view: it scrolls by one
    EXPECT_EQ(rig.main.cursorChannelNext, 8);
    EXPECT_EQ(rig.main.firstChannelNext, 1);

    rig.main.cursorChannelNext = 4;
    rig.main.cursorColumnNext = 6;
    // With true, a cursor inside a channel first goes back to that channel's note column, and a
    // second call goes on to the previous channel. With false it changes the channel directly.
    rig.main.PrevChannel(true);
    EXPECT_EQ(rig.main.cursorChannelNext, 4);
    EXPECT_EQ(rig.main.cursorColumnNext, 0);
    rig.main.PrevChannel(true);
    EXPECT_EQ(rig.main.cursorChannelNext, 3);

    rig.main.cursorChannelNext = 0;
    rig.main.PrevChannel(false);
    EXPECT_EQ(rig.main.cursorChannelNext, 11);
    EXPECT_EQ(rig.main.firstChannelNext, 4);

    rig.main.GotoChannel(1);
    EXPECT_EQ(rig.main.firstChannelNext, 1);
    rig.main.firstChannelNext = 0;
    // The view scrolls no further than needed to show the channel as the last one: 10 - 8 + 1 = 3.
    rig.main.GotoChannel(10);
    EXPECT_EQ(rig.main.firstChannelNext, 3);

    rig.main.SetChannelScroll(40);
    EXPECT_EQ(rig.main.firstChannelNext, 4);
    rig.main.cursorChannelNext = 11;
    // The view now ends at channel 3 + 7 = 10, so a cursor on 11 would be out of sight and is
    // pulled along.
    rig.main.ScrollChannelsLeft();
    EXPECT_EQ(rig.main.firstChannelNext, 3);
    EXPECT_EQ(rig.main.cursorChannelNext, 10);
}

// Single steps wrap between rows 0 and 63, while larger jumps and a direct goto stop at the ends.
TEST(Cursor, RowsMoveWrapAndStop) {
    EditorRig rig;
    rig.main.GotoRow(80);
    EXPECT_EQ(rig.player.row, 63);
    rig.main.CursorDown();
    EXPECT_EQ(rig.player.row, 0);
    EXPECT_EQ(rig.main.GetCursorRow(), 0);
    rig.main.CursorUp();
    EXPECT_EQ(rig.player.row, 63);
    rig.main.CursorDownBy(16);
    EXPECT_EQ(rig.player.row, 63);
    rig.main.GotoRow(5);
    rig.main.CursorUpBy(16);
    EXPECT_EQ(rig.player.row, 0);
    rig.main.cursorAdd = 3;
    rig.main.AdvanceCursor(rig.main.cursorAdd);
    EXPECT_EQ(rig.player.row, 3);
}

// In this view the first channel starts at x = 15 and each is 95 wide. The last pixel of the
// eighth is 15 + 95 * 7 + 94 = 774, which gives 2 + 7 = 9, and points further right give the same
// channel.
TEST(Cursor, ChannelAtX) {
    EditorRig rig;
    rig.SetView(8);
    rig.main.firstChannelNext = 2;
    rig.Frame();
    // Left of the first channel the result is one below the view, which lets a drag scroll to the
    // left.
    EXPECT_EQ(rig.main.ChannelAtX(14), 1);
    EXPECT_EQ(rig.main.ChannelAtX(15), 2);
    EXPECT_EQ(rig.main.ChannelAtX(15 + 95 * 7 + 94), 9);
    EXPECT_EQ(rig.main.ChannelAtX(790), 9);
    // Not one of the view sizes with a layout, so channel 0 is returned.
    rig.main.visibleChannels = 12;
    EXPECT_EQ(rig.main.ChannelAtX(100), 0);
}

// Both points lie on the cursor's line, so start and end must be the player's row 20. The x
// positions fall in the first two channels of the starting view.
TEST(Cursor, DragOnTheCursorRowSelectsIt) {
    EditorRig rig;
    rig.player.row = 20;
    rig.Frame();
    rig.main.BeginBlockDrag(20, kCursorRowY);
    rig.main.DragBlock(70, kCursorRowY, false);
    rig.Frame();
    EXPECT_EQ(rig.main.selStartRow, 20);
    EXPECT_EQ(rig.main.selEndRow, 20);
    EXPECT_EQ(rig.main.selStartChannel, 0);
    EXPECT_EQ(rig.main.selEndChannel, 1);
    EXPECT_EQ(rig.main.selectionActive, 1);
}

// The start corner lies below and to the right of the end corner. Copying has to sort them:
// channels 2 to 5 make 4 and rows 3 to 10 make 8, and the clipboard's first cell is the upper left
// one, channel 2, row 3.
TEST(Clipboard, BlockWithReversedCornersPastesAtTheCursor) {
    EditorRig rig;
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 16; ++r) rig.Cell(c, r) = Note(uint8_t(c * 10 + r % 10), uint8_t(c + 1), 64, 1, uint8_t(r));
    rig.main.selectionActiveNext = 1;
    rig.main.selStartChannelNext = 5;
    rig.main.selStartRowNext = 10;
    rig.main.selEndChannelNext = 2;
    rig.main.selEndRowNext = 3;
    rig.Frame();
    rig.main.CopyBlock();
    EXPECT_EQ(rig.main.blockChannels, 4);
    EXPECT_EQ(rig.main.blockRows, 8);
    EXPECT_EQ(rig.main.blockClipboard.GetCell(0, 0)->instrument, 3);   // channel 2, row 3
    EXPECT_EQ(rig.main.blockClipboard.GetCell(0, 0)->param, 3);

    rig.main.cursorChannelNext = 10;
    rig.player.row = 30;
    // Paste takes its corner from the current cursor, so both the channel and the row have to be
    // taken over first.
    rig.Frame();
    rig.main.PasteBlock();
    EXPECT_EQ(rig.Cell(10, 30).instrument, 3);
    EXPECT_EQ(rig.Cell(10, 30).param, 3);
    // The far corner is 10 + 3 and 30 + 7, and holds channel 5, row 10 of the source. The two
    // empty cells after it show that nothing was written past the block.
    EXPECT_EQ(rig.Cell(13, 37).instrument, 6);
    EXPECT_EQ(rig.Cell(13, 37).param, 10);
    EXPECT_TRUE(rig.Cell(14, 30).IsEmpty());
    EXPECT_TRUE(rig.Cell(10, 38).IsEmpty());

    // The selection survives both the copy and the paste. The loop then checks all cells around
    // it, so clearing one row or channel too many would be seen.
    rig.main.CutBlock();
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 16; ++r)
            EXPECT_EQ(rig.Cell(c, r).IsEmpty(), c >= 2 && c <= 5 && r >= 3 && r <= 10) << c << "," << r;
}

// Of the 16 by 8 block pasted at channel 56, row 60, eight channels and four rows fit. The last
// cell written is the block's channel 7, row 3, hence instrument 8 and note 3.
TEST(Clipboard, PasteIsCutOffAtTheLastChannelAndThePatternEnd) {
    EditorRig rig;
    rig.main.blockChannels = 16;
    rig.main.blockRows = 8;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 8; ++j) *rig.main.blockClipboard.GetCell(i, j) = Note(uint8_t(j), uint8_t(i + 1));
    rig.player.song->SetNumChannels(64);
    rig.main.cursorChannelNext = 56;
    rig.SetView(8);
    rig.main.firstChannelNext = 56;
    rig.player.row = 60;
    rig.Frame();
    rig.main.PasteBlock();
    EXPECT_EQ(rig.Cell(56, 60).instrument, 1);
    EXPECT_EQ(rig.Cell(63, 63).instrument, 8);
    EXPECT_EQ(rig.Cell(63, 63).note, 3);
    EXPECT_TRUE(rig.Cell(55, 60).IsEmpty());

    // Beyond the song's channels the block is stored all the same.
    EditorRig narrow;
    // The limit is the pattern's own 64 channels and not the number the song uses. Channels 6 to 9
    // are written although the song plays 8, so the notes are there if channels are added later.
    narrow.player.song->SetNumChannels(8);
    narrow.main.blockChannels = 4;
    narrow.main.blockRows = 1;
    for (int i = 0; i < 4; ++i) *narrow.main.blockClipboard.GetCell(i, 0) = Note(1, uint8_t(i + 1));
    narrow.main.cursorChannelNext = 6;
    narrow.Frame();
    narrow.main.PasteBlock();
    EXPECT_EQ(narrow.Cell(6, 0).instrument, 1);
    EXPECT_EQ(narrow.Cell(9, 0).instrument, 4);
}

// Copying with no selection must leave the clipboard as it is. The paste at the end still finds
// the old note 9, which an empty copy would have destroyed.
TEST(Clipboard, WithoutASelectionCopyAndCutChangeNothing) {
    EditorRig rig;
    rig.Cell(0, 0) = Note(1, 1);
    rig.main.blockChannels = 1;
    rig.main.blockRows = 1;
    *rig.main.blockClipboard.GetCell(0, 0) = Note(9, 9);
    rig.main.CopyBlock();
    rig.main.CutBlock();
    EXPECT_EQ(rig.Cell(0, 0).note, 1);
    rig.main.cursorChannelNext = 3;
    rig.Frame();
    rig.main.PasteBlock();
    EXPECT_EQ(rig.Cell(3, 0).note, 9);
}

// Position 0 plays a pattern of 64 rows, position 1 one of 128 rows, and position 2 a pattern
// number that does not exist yet.
TEST(Clipboard, TrackAndPatternAcrossLengths) {
    EditorRig rig;
    Song* s = rig.player.song;
    Pattern* longer = new Pattern();
    longer->SetNumRows(128);
    for (int r = 0; r < 128; ++r) *longer->GetCell(2, r) = Note(5, 5);
    s->SetPattern(1, longer);
    s->SetPatternPosLength(3);
    s->SetPatternPosIndex(1, 1);
    s->SetPatternPosIndex(2, 7);   // no pattern 7 yet
    for (int r = 0; r < 64; ++r) rig.Cell(2, r) = Note(uint8_t(r), 1);

    rig.main.cursorChannelNext = 2;
    rig.Frame();
    rig.main.CopyTrack();
    rig.player.listPos = 1;
    rig.Frame();
    // The copied track is shorter than its target, so rows 64 to 127 are cleared and not left with
    // their old notes.
    rig.main.PasteTrack();
    EXPECT_EQ(longer->GetCell(2, 63)->note, 63);
    EXPECT_TRUE(longer->GetCell(2, 64)->IsEmpty());
    EXPECT_TRUE(longer->GetCell(2, 127)->IsEmpty());

    rig.player.listPos = 2;
    rig.Frame();
    rig.main.CutPattern();   // the shared empty pattern: nothing made, the copy is empty
    EXPECT_EQ(s->GetPattern(7), nullptr);
    EXPECT_TRUE(rig.main.patternClipboard.GetCell(2, 10)->IsEmpty());

    rig.player.listPos = 0;
    rig.Frame();
    rig.main.CopyPattern();
    rig.player.listPos = 2;
    rig.Frame();
    // Pasting is what creates the missing pattern, with the length of the copied one. It must not
    // write into the shared empty pattern, which would then show these notes wherever a pattern is
    // missing.
    rig.main.PastePattern();
    ASSERT_NE(s->GetPattern(7), nullptr);
    EXPECT_EQ(s->GetPattern(7)->GetNumRows(), 64);
    EXPECT_EQ(s->GetPattern(7)->GetCell(2, 10)->note, 10);
    EXPECT_TRUE(rig.player.empty.GetCell(2, 10)->IsEmpty());
}

namespace {

// The start directory pointed at a fresh folder for the test's lifetime.
struct StartDirInTemp {
    StartDirInTemp() : saved(m_szStartDir) {
        m_szStartDir = dir.path();
        InstallSettingsWriters(ProgramSettingsWriters());
    }
    // The destructor's body runs before the members are destroyed, so the global no longer names
    // the folder when dir goes away.
    ~StartDirInTemp() { m_szStartDir = saved; }
    rivtest::TempDir dir;
    std::string saved;
};

// Gives the size in bytes, or -1 if the file cannot be opened, so a missing file can be told from
// an empty one. Binary mode keeps the count exact.
long FileSize(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fclose(f);
    return n;
}

}  // namespace

TEST(EditCommands, MacrosWriteAndReadByColumn) {
    // Declared before the rig, so it is destroyed after it and the rig does not outlive the
    // temporary start directory.
    StartDirInTemp start;
    EditorRig rig;
    rig.SetView(8);
    rig.Cell(0, 0) = Note(10, 1, 0x30, 0x0C, 0x2F);
    // Keeps the row at 0, so the macro calls below all work on the same line and differ by channel
    // and column alone.
    rig.player.playing = true;
    rig.Frame();

    // The column decides which part of the cell is taken. The cell's volume 0x30 is not picked up
    // here, so the macro's volume is still 0.
    rig.main.ReadMacro(2);   // note column: effect and parameter
    EXPECT_EQ(rig.main.env.GetMacro(2)->effect, 0x0C);
    EXPECT_EQ(rig.main.env.GetMacro(2)->parameter, 0x2F);
    EXPECT_EQ(rig.main.env.GetMacro(2)->volume, 0);
    EXPECT_EQ(FileSize(start.dir.file("Env.cfg")), 1852);

    rig.main.cursorColumnNext = 3;
    rig.Frame();
    // Adds the volume and leaves the effect from the first read in place, so one macro can hold
    // both parts.
    rig.main.ReadMacro(2);   // volume column: the volume only
    EXPECT_EQ(rig.main.env.GetMacro(2)->volume, 0x30);
    EXPECT_EQ(rig.main.env.GetMacro(2)->effect, 0x0C);

    rig.main.cursorChannelNext = 1;
    rig.Frame();
    // Writing follows the same rule: from the volume column the effect stays 0, and from column 6
    // effect and parameter are written.
    rig.main.WriteMacro(2);
    EXPECT_EQ(rig.Cell(1, 0).volume, 0x30);
    EXPECT_EQ(rig.Cell(1, 0).effect, 0);
    rig.main.cursorColumnNext = 6;
    rig.Frame();
    rig.main.WriteMacro(2);
    EXPECT_EQ(rig.Cell(1, 0).effect, 0x0C);
    EXPECT_EQ(rig.Cell(1, 0).param, 0x2F);

    // The file comes back at the next start.
    GMain other;
    // The volume was learned in the second read, after the file's size was checked, so finding it
    // here shows that each of those reads saved the file.
    other.ReadEnvFile(start.dir.file("Env.cfg").c_str());
    EXPECT_EQ(other.env.GetMacro(2)->volume, 0x30);
    EXPECT_EQ(other.env.GetMacro(2)->parameter, 0x2F);
}

TEST(EditCommands, PluginParametersStepWithinRange) {
    // A stand-alone effect with 14 plain values. It does no range check of its own, so any limit
    // seen below comes from the editor.
    struct StepFx : MultiFx {
        bool Load(const char*) override { return true; }
        int32_t Init(int32_t, int32_t, int32_t, int32_t) override { return 0; }
        int32_t Unload() override { return 0; }
        const char* GetPath() override { return "p.so"; }
        int32_t GetNumParams() override { return 14; }
        void SetParameter(int32_t i, float v) override { values[i] = v; }
        float GetParameter(int32_t i) override { return values[i]; }
        float values[14] = {};
    };
    EditorRig rig;
    StepFx* fx = new StepFx();
    rig.player.engine.SetEffect(0, fx);
    fx->values[1] = 0.9995f;
    // 0.9995 is so close to the top that a step would pass it; the result is held to 1. Stepping
    // down from 0 is held in the same way, and so is a direct 1.5.
    rig.main.IncEffectParam(1);
    EXPECT_FLOAT_EQ(fx->values[1], 1.0f);
    rig.main.DecEffectParam(2);
    EXPECT_FLOAT_EQ(fx->values[2], 0.0f);
    rig.main.SetEffectParam(3, 1.5f);
    EXPECT_FLOAT_EQ(rig.main.GetEffectParam(3), 1.0f);
    // Five calls try to scroll further than possible; the offset stops at 14 - 12 = 2, where the
    // last parameter is in view, and on the way back at 0.
    for (int i = 0; i < 5; ++i) rig.main.ScrollEffectParamsDown();
    EXPECT_EQ(rig.main.effectParamScrollNext, 2);   // 14 parameters, 12 shown
    for (int i = 0; i < 5; ++i) rig.main.ScrollEffectParamsUp();
    EXPECT_EQ(rig.main.effectParamScrollNext, 0);
    EXPECT_FLOAT_EQ(rig.main.GetSynthParam(0), 0.0f);   // no synth in the slot
    // Takes the effect out of the engine while the rig is still whole.
    rig.player.engine.SetEffect(0, nullptr);
}

// Rows scroll on each call at the top or bottom edge, whereas channels would race past at that
// rate and so move once in ten calls.
TEST(Cursor, DragScrollsRowsAtTheEdgesAndChannelsEveryTenthCall) {
    EditorRig rig;
    rig.player.song->SetNumChannels(32);
    rig.SetView(8);
    rig.player.row = 20;
    rig.Frame();
    rig.main.BeginBlockDrag(20, kCursorRowY);
    rig.main.DragBlock(20, 0, true);   // the top line: one row up
    EXPECT_EQ(rig.player.row, 19);
    rig.main.DragBlock(20, 590, true);   // the bottom: one row down
    EXPECT_EQ(rig.player.row, 20);
    // The same bottom position with false does not move the row, so scrolling depends on the last
    // argument and not on the position alone.
    rig.main.DragBlock(20, 590, false);
    EXPECT_EQ(rig.player.row, 20);

    // Right of the view: the channel moves on once every ten calls.
    EditorRig side;
    side.player.song->SetNumChannels(32);
    side.SetView(8);
    side.Frame();
    side.main.BeginBlockDrag(20, kCursorRowY);
    std::vector<int> channels;
    for (int call = 0; call < 20; ++call) {
        // x = 790 lies to the right of the last channel, which ends at 774 in this view.
        side.main.DragBlock(790, kCursorRowY, true);
        side.Frame();
        channels.push_back(side.main.cursorChannel);
    }
    // The tenth call moves to channel 1 and the twentieth to channel 2. That leaves calls 1 to 9
    // on channel 0, calls 10 to 19 on channel 1, and the last call alone on channel 2.
    EXPECT_EQ(std::count(channels.begin(), channels.end(), 0), 9);
    EXPECT_EQ(std::count(channels.begin(), channels.end(), 1), 10);
    EXPECT_EQ(side.main.cursorChannel, 2);
}
