/*
 * Supplies the built-in key bindings and owns the array of commands the program works with.
 * kDefaults is a compile-time table with one packed row per command; SetDefaults unpacks it into
 * m_pCommands, which the constructor allocates and the destructor frees. A command's number is at
 * once its row in kDefaults, its index in m_pCommands and the number in the key file, so the three
 * must agree. GConfig holds such a table, overwrites entries through Get when it reads the key
 * file, and saves them from there, while kDefaults itself stays constant.
 */
#include "app/config/KeyCommand.h"

#include <cstring>

namespace {

// Separate bits, so a row can ask for several modifiers at once: kCtrl|kShift is 3, which
// SetDefaults unpacks to ctrl 1, shift 1 and alt 0. The key file stores the three unpacked bytes
// and not this mask, so the bit values matter only inside this table.
enum : uint8_t { kCtrl = 1, kShift = 2, kAlt = 4 };
// Repeat behaviour of a row. kRepeat ends up in the field GConfig::IsRepeatCommand reports and
// kEditRepeat in the one IsEditRepeatCommand reports. The two are separate bits, but no row below
// sets both, and a row with 0 reports false for each of them.
enum : uint8_t { kRepeat = 1, kEditRepeat = 2 };

// One built-in binding in packed form. The rows below are filled by position, so the order of
// these members must stay as it is or every row has to change with it. Modifiers and repeat flags
// are masks here to keep the rows short; KeyCommand has a separate field for each of them.
struct DefaultBinding {
    // Serves only the compile-time order check; SetDefaults goes by the row's place and does not
    // copy it.
    KeyCmd command;
    // Display text, not an identifier: LowerC1 and UpperC1 are both called "C1". Code that looks
    // for a command has to use its number.
    const char* name;
    // Place in kGroupNames, 0 to 9 in the rows below. It becomes the category that
    // KeyCommandGroupName takes, so 4 is "Piano Down" and 6 is "Pattern Data".
    uint8_t group;
    // Key number without its modifiers. It does not single out a command: key 42 is SelectOctave3
    // alone, CutTrack with Shift, CutPattern with Ctrl and CutBlock with Alt. Even key and
    // modifiers together can occur twice, as key 26 without modifiers is both UpperDSharp2 and
    // HexDigit0, in different groups. Eight bits are enough for the defaults, while the key file
    // gives a key 32 bits.
    uint8_t key;
    // Any mix of kCtrl, kShift and kAlt; 0 means that none of them belongs to the binding.
    uint8_t modifiers;
    // kRepeat, kEditRepeat or 0. The key file stores both switches, so loading one can replace
    // what is given here.
    uint8_t flags;
};

// One entry per command, in command order (the number Keyb.cfg stores is the
// command's place here).
constexpr DefaultBinding kDefaults[kKeyCommandCount] = {
    {KeyCmd::PlaySong, "Play Song", 0, 57, 0, 0},
    {KeyCmd::PlayPattern, "Play Pattern", 0, 66, kCtrl, 0},
    {KeyCmd::StopRec, "Stop/Rec", 0, 65, 0, 0},
    {KeyCmd::Jump16LinesUpwards, "Jump 16 lines upwards", 1, 72, 0, kRepeat},
    {KeyCmd::Jump16LinesDownwards, "Jump 16 lines downwards", 1, 73, 0, kRepeat},
    {KeyCmd::JumpToLine0, "Jump to line 0", 1, 52, 0, kRepeat},
    {KeyCmd::JumpToLastLine, "Jump to last line", 1, 53, 0, kRepeat},
    {KeyCmd::JumpToNextTrack, "Jump to next track", 1, 62, 0, kRepeat},
    {KeyCmd::JumpToPreviousTrack, "Jump to previous track", 1, 62, kShift, kRepeat},
    {KeyCmd::DeleteNoteOrVolume, "Delete note or volume", 2, 68, 0, kRepeat},
    {KeyCmd::InsertNote, "Insert note", 2, 71, 0, kRepeat},
    {KeyCmd::DeletePreviousNote, "Delete previous note", 2, 70, 0, kRepeat},
    {KeyCmd::CutTrack, "Cut Track", 2, 42, kShift, 0},
    {KeyCmd::CopyTrack, "Copy Track", 2, 43, kShift, 0},
    {KeyCmd::PasteTrack, "Paste Track", 2, 44, kShift, 0},
    {KeyCmd::CutPattern, "Cut Pattern", 2, 42, kCtrl, 0},
    {KeyCmd::CopyPattern, "Copy Pattern", 2, 43, kCtrl, 0},
    {KeyCmd::PastePattern, "Paste Pattern", 2, 44, kCtrl, 0},
    {KeyCmd::CutBlock, "Cut Block", 2, 42, kAlt, 0},
    {KeyCmd::CopyBlock, "Copy Block", 2, 43, kAlt, 0},
    {KeyCmd::PasteBlock, "Paste Block", 2, 44, kAlt, 0},
    {KeyCmd::SelectOctave1, "Select octave 1", 0, 40, 0, 0},
    {KeyCmd::SelectOctave2, "Select octave 2", 0, 41, 0, 0},
    {KeyCmd::SelectOctave3, "Select octave 3", 0, 42, 0, 0},
    {KeyCmd::SelectOctave4, "Select octave 4", 0, 43, 0, 0},
    {KeyCmd::SelectOctave5, "Select octave 5", 0, 44, 0, 0},
    {KeyCmd::SelectOctave6, "Select octave 6", 0, 45, 0, 0},
    {KeyCmd::SelectOctave7, "Select octave 7", 0, 46, 0, 0},
    {KeyCmd::IncreaseCursorAdd, "Increase CursorAdd", 0, 39, 0, kRepeat},
    {KeyCmd::DecreaseCursorAdd, "Decrease CursorAdd", 0, 39, kShift, kRepeat},
    {KeyCmd::NoteOff, "Note Off", 0, 69, 0, kRepeat},
    {KeyCmd::IncreaseSongPosition, "Increase song position", 0, 63, kShift, kRepeat},
    {KeyCmd::DecreaseSongPosition, "Decrease song position", 0, 64, kShift, kRepeat},
    {KeyCmd::IncreasePatternNumber, "Increase pattern number", 0, 63, kCtrl, kRepeat},
    {KeyCmd::DecreasePatternNumber, "Decrease pattern number", 0, 64, kCtrl, kRepeat},
    {KeyCmd::SelectInstrBlock1, "Select Instr. Block 1", 3, 74, 0, 0},
    {KeyCmd::SelectInstrBlock2, "Select Instr. Block 2", 3, 75, 0, 0},
    {KeyCmd::SelectInstrBlock3, "Select Instr. Block 3", 3, 76, 0, 0},
    {KeyCmd::SelectInstrBlock4, "Select Instr. Block 4", 3, 77, 0, 0},
    {KeyCmd::SelectNoInstrument, "Select No Instrument", 3, 78, 0, 0},
    {KeyCmd::SelectInstrument1, "Select Instrument 1", 3, 79, 0, 0},
    {KeyCmd::SelectInstrument2, "Select Instrument 2", 3, 80, 0, 0},
    {KeyCmd::SelectInstrument3, "Select Instrument 3", 3, 81, 0, 0},
    {KeyCmd::SelectInstrument4, "Select Instrument 4", 3, 82, 0, 0},
    {KeyCmd::SelectInstrument5, "Select Instrument 5", 3, 83, 0, 0},
    {KeyCmd::SelectInstrument6, "Select Instrument 6", 3, 84, 0, 0},
    {KeyCmd::SelectInstrument7, "Select Instrument 7", 3, 85, 0, 0},
    {KeyCmd::SelectInstrument8, "Select Instrument 8", 3, 86, 0, 0},
    {KeyCmd::DeleteInstrument, "Delete Instrument", 3, 38, 0, 0},
    {KeyCmd::DeleteSample, "Delete Sample", 3, 38, kShift, 0},
    {KeyCmd::SelectPreviousInstr, "Select previous instr", 3, 60, kShift, kRepeat},
    {KeyCmd::SelectNextInstr, "Select next instr", 3, 61, kShift, kRepeat},
    {KeyCmd::Solo, "Solo", 0, 18, kShift, 0},
    {KeyCmd::PlaySongFromCurrentPosition, "Play Song from current position", 0, 37, kCtrl, 0},
    {KeyCmd::PlayActualNote, "Play actual note", 0, 30, kCtrl, 0},
    {KeyCmd::PlayActualLine, "Play actual line", 0, 30, kShift, 0},
    {KeyCmd::LowerC0, "C0", 4, 25, 0, kEditRepeat},
    {KeyCmd::LowerCSharp0, "C#0", 4, 18, 0, kEditRepeat},
    {KeyCmd::LowerD0, "D0", 4, 23, 0, kEditRepeat},
    {KeyCmd::LowerDSharp0, "D#0", 4, 3, 0, kEditRepeat},
    {KeyCmd::LowerE0, "E0", 4, 2, 0, kEditRepeat},
    {KeyCmd::LowerF0, "F0", 4, 21, 0, kEditRepeat},
    {KeyCmd::LowerFSharp0, "F#0", 4, 6, 0, kEditRepeat},
    {KeyCmd::LowerG0, "G0", 4, 1, 0, kEditRepeat},
    {KeyCmd::LowerGSharp0, "G#0", 4, 7, 0, kEditRepeat},
    {KeyCmd::LowerA0, "A0", 4, 13, 0, kEditRepeat},
    {KeyCmd::LowerASharp0, "A#0", 4, 9, 0, kEditRepeat},
    {KeyCmd::LowerB0, "B0", 4, 12, 0, kEditRepeat},
    {KeyCmd::LowerC1, "C1", 4, 36, 0, kEditRepeat},
    {KeyCmd::LowerCSharp1, "C#1", 4, 11, 0, kEditRepeat},
    {KeyCmd::LowerD1, "D1", 4, 88, 0, kEditRepeat},
    {KeyCmd::LowerDSharp1, "D#1", 4, 90, 0, kEditRepeat},
    {KeyCmd::LowerE1, "E1", 4, 89, 0, kEditRepeat},
    {KeyCmd::UpperC1, "C1", 5, 16, 0, kEditRepeat},
    {KeyCmd::UpperCSharp1, "C#1", 5, 28, 0, kEditRepeat},
    {KeyCmd::UpperD1, "D1", 5, 22, 0, kEditRepeat},
    {KeyCmd::UpperDSharp1, "D#1", 5, 29, 0, kEditRepeat},
    {KeyCmd::UpperE1, "E1", 5, 4, 0, kEditRepeat},
    {KeyCmd::UpperF1, "F1", 5, 17, 0, kEditRepeat},
    {KeyCmd::UpperFSharp1, "F#1", 5, 31, 0, kEditRepeat},
    {KeyCmd::UpperG1, "G1", 5, 19, 0, kEditRepeat},
    {KeyCmd::UpperGSharp1, "G#1", 5, 32, 0, kEditRepeat},
    {KeyCmd::UpperA1, "A1", 5, 24, 0, kEditRepeat},
    {KeyCmd::UpperASharp1, "A#1", 5, 33, 0, kEditRepeat},
    {KeyCmd::UpperB1, "B1", 5, 20, 0, kEditRepeat},
    {KeyCmd::UpperC2, "C2", 5, 8, 0, kEditRepeat},
    {KeyCmd::UpperCSharp2, "C#2", 5, 35, 0, kEditRepeat},
    {KeyCmd::UpperD2, "D2", 5, 14, 0, kEditRepeat},
    {KeyCmd::UpperDSharp2, "D#2", 5, 26, 0, kEditRepeat},
    {KeyCmd::UpperE2, "E2", 5, 15, 0, kEditRepeat},
    {KeyCmd::UpperF2, "F2", 5, 93, 0, kEditRepeat},
    {KeyCmd::UpperFSharp2, "F#2", 5, 96, 0, kEditRepeat},
    {KeyCmd::UpperG2, "G2", 5, 94, 0, kEditRepeat},
    {KeyCmd::UpperA2, "A2", 5, 37, 0, kEditRepeat},
    {KeyCmd::CursorUp, "Cursor Up", 1, 60, 0, kRepeat},
    {KeyCmd::CursorDown, "Cursor Down", 1, 61, 0, kRepeat},
    {KeyCmd::CursorLeft, "Cursor Left", 1, 64, 0, kRepeat},
    {KeyCmd::CursorRight, "Cursor Right", 1, 63, 0, kRepeat},
    {KeyCmd::HexDigit0, "0", 6, 26, 0, kEditRepeat},
    {KeyCmd::HexDigit1, "1", 6, 27, 0, kEditRepeat},
    {KeyCmd::HexDigit2, "2", 6, 28, 0, kEditRepeat},
    {KeyCmd::HexDigit3, "3", 6, 29, 0, kEditRepeat},
    {KeyCmd::HexDigit4, "4", 6, 30, 0, kEditRepeat},
    {KeyCmd::HexDigit5, "5", 6, 31, 0, kEditRepeat},
    {KeyCmd::HexDigit6, "6", 6, 32, 0, kEditRepeat},
    {KeyCmd::HexDigit7, "7", 6, 33, 0, kEditRepeat},
    {KeyCmd::HexDigit8, "8", 6, 34, 0, kEditRepeat},
    {KeyCmd::HexDigit9, "9", 6, 35, 0, kEditRepeat},
    {KeyCmd::HexDigitA, "A", 6, 0, 0, kEditRepeat},
    {KeyCmd::HexDigitB, "B", 6, 1, 0, kEditRepeat},
    {KeyCmd::HexDigitC, "C", 6, 2, 0, kEditRepeat},
    {KeyCmd::HexDigitD, "D", 6, 3, 0, kEditRepeat},
    {KeyCmd::HexDigitE, "E", 6, 4, 0, kEditRepeat},
    {KeyCmd::HexDigitF, "F", 6, 5, 0, kEditRepeat},
    {KeyCmd::SoloChannel, "Solo Channel", 0, 18, kCtrl|kShift, 0},
    {KeyCmd::JumpToPatternLine0, "Jump to pattern line 0", 1, 48, 0, 0},
    {KeyCmd::JumpToPatternLine16, "Jump to pattern line 16", 1, 49, 0, 0},
    {KeyCmd::JumpToPatternLine32, "Jump to pattern line 32", 1, 50, 0, 0},
    {KeyCmd::JumpToPatternLine48, "Jump to pattern line 48", 1, 51, 0, 0},
    {KeyCmd::JumpToTrack0, "Jump to track 0", 1, 16, kAlt, 0},
    {KeyCmd::JumpToTrack1, "Jump to track 1", 1, 22, kAlt, 0},
    {KeyCmd::JumpToTrack2, "Jump to track 2", 1, 4, kAlt, 0},
    {KeyCmd::JumpToTrack3, "Jump to track 3", 1, 17, kAlt, 0},
    {KeyCmd::JumpToTrack4, "Jump to track 4", 1, 19, kAlt, 0},
    {KeyCmd::JumpToTrack5, "Jump to track 5", 1, 24, kAlt, 0},
    {KeyCmd::JumpToTrack6, "Jump to track 6", 1, 20, kAlt, 0},
    {KeyCmd::JumpToTrack7, "Jump to track 7", 1, 8, kAlt, 0},
    {KeyCmd::JumpToTrack8, "Jump to track 8", 1, 0, kAlt, 0},
    {KeyCmd::JumpToTrack9, "Jump to track 9", 1, 18, kAlt, 0},
    {KeyCmd::JumpToTrack10, "Jump to track 10", 1, 3, kAlt, 0},
    {KeyCmd::JumpToTrack11, "Jump to track 11", 1, 5, kAlt, 0},
    {KeyCmd::JumpToTrack12, "Jump to track 12", 1, 6, kAlt, 0},
    {KeyCmd::JumpToTrack13, "Jump to track 13", 1, 7, kAlt, 0},
    {KeyCmd::JumpToTrack14, "Jump to track 14", 1, 9, kAlt, 0},
    {KeyCmd::JumpToTrack15, "Jump to track 15", 1, 10, kAlt, 0},
    {KeyCmd::DeleteNoteVolInsAndEffect, "Delete Note, Vol, Ins and Effect", 2, 68, kShift, kEditRepeat},
    {KeyCmd::DeleteVolumeAndEffect, "Delete Volume and Effect", 2, 68, kCtrl, kEditRepeat},
    {KeyCmd::DeleteEffect, "Delete Effect", 2, 68, kAlt, kEditRepeat},
    {KeyCmd::InsertLine, "Insert line", 2, 71, kShift, kEditRepeat},
    {KeyCmd::DeletePreviousLine, "Delete previous line", 2, 70, kShift, kEditRepeat},
    {KeyCmd::RecordPattern, "Record Pattern", 0, 55, 0, 0},
    {KeyCmd::MenuAdvancedEdit, "Menu Advanced edit", 7, 0, kCtrl, 0},
    {KeyCmd::MenuAbout, "Menu About", 7, 1, kCtrl, 0},
    {KeyCmd::MenuConfig, "Menu Config", 7, 2, kCtrl, 0},
    {KeyCmd::MenuDiskOp, "Menu Disk Op.", 7, 3, kCtrl, 0},
    {KeyCmd::MenuHelp, "Menu Help", 7, 7, kCtrl, 0},
    {KeyCmd::MenuInstrEd, "Menu Instr. Ed.", 7, 8, kCtrl, 0},
    {KeyCmd::MenuInstrEdExt, "Menu Instr. Ed. Ext.", 7, 12, kCtrl, 0},
    {KeyCmd::MenuPattern, "Menu Pattern", 7, 15, kCtrl, 0},
    {KeyCmd::MenuSampleEd, "Menu Sample Ed.", 7, 18, kCtrl, 0},
    {KeyCmd::MenuMainScreen, "Menu Main Screen", 7, 23, kCtrl, 0},
    {KeyCmd::WriteCmndVolMacro0AtCursor, "Write Cmnd/Vol Macro 0 at Cursor", 2, 26, kAlt, kEditRepeat},
    {KeyCmd::WriteCmndVolMacro1AtCursor, "Write Cmnd/Vol Macro 1 at Cursor", 2, 27, kAlt, kEditRepeat},
    {KeyCmd::WriteCmndVolMacro2AtCursor, "Write Cmnd/Vol Macro 2 at Cursor", 2, 28, kAlt, kEditRepeat},
    {KeyCmd::WriteCmndVolMacro3AtCursor, "Write Cmnd/Vol Macro 3 at Cursor", 2, 29, kAlt, kEditRepeat},
    {KeyCmd::WriteCmndVolMacro4AtCursor, "Write Cmnd/Vol Macro 4 at Cursor", 2, 30, kAlt, kEditRepeat},
    {KeyCmd::WriteCmndVolMacro5AtCursor, "Write Cmnd/Vol Macro 5 at Cursor", 2, 31, kAlt, kEditRepeat},
    {KeyCmd::WriteCmndVolMacro6AtCursor, "Write Cmnd/Vol Macro 6 at Cursor", 2, 32, kAlt, kEditRepeat},
    {KeyCmd::WriteCmndVolMacro7AtCursor, "Write Cmnd/Vol Macro 7 at Cursor", 2, 33, kAlt, kEditRepeat},
    {KeyCmd::WriteCmndVolMacro8AtCursor, "Write Cmnd/Vol Macro 8 at Cursor", 2, 34, kAlt, kEditRepeat},
    {KeyCmd::WriteCmndVolMacro9AtCursor, "Write Cmnd/Vol Macro 9 at Cursor", 2, 35, kAlt, kEditRepeat},
    {KeyCmd::ReadCmndVolMacro0AtCursor, "Read Cmnd/Vol Macro 0 at Cursor", 2, 26, kShift|kAlt, 0},
    {KeyCmd::ReadCmndVolMacro1AtCursor, "Read Cmnd/Vol Macro 1 at Cursor", 2, 27, kShift|kAlt, 0},
    {KeyCmd::ReadCmndVolMacro2AtCursor, "Read Cmnd/Vol Macro 2 at Cursor", 2, 28, kShift|kAlt, 0},
    {KeyCmd::ReadCmndVolMacro3AtCursor, "Read Cmnd/Vol Macro 3 at Cursor", 2, 29, kShift|kAlt, 0},
    {KeyCmd::ReadCmndVolMacro4AtCursor, "Read Cmnd/Vol Macro 4 at Cursor", 2, 30, kShift|kAlt, 0},
    {KeyCmd::ReadCmndVolMacro5AtCursor, "Read Cmnd/Vol Macro 5 at Cursor", 2, 31, kShift|kAlt, 0},
    {KeyCmd::ReadCmndVolMacro6AtCursor, "Read Cmnd/Vol Macro 6 at Cursor", 2, 32, kShift|kAlt, 0},
    {KeyCmd::ReadCmndVolMacro7AtCursor, "Read Cmnd/Vol Macro 7 at Cursor", 2, 33, kShift|kAlt, 0},
    {KeyCmd::ReadCmndVolMacro8AtCursor, "Read Cmnd/Vol Macro 8 at Cursor", 2, 34, kShift|kAlt, 0},
    {KeyCmd::ReadCmndVolMacro9AtCursor, "Read Cmnd/Vol Macro 9 at Cursor", 2, 35, kShift|kAlt, 0},
    {KeyCmd::TransposeInstrumentTrackDown, "Transpose Instrument Track Down", 8, 46, kShift, kRepeat},
    {KeyCmd::TransposeInstrumentTrackUp, "Transpose Instrument Track Up", 8, 47, kShift, kRepeat},
    {KeyCmd::TransposeInstrumentPatternDown, "Transpose Instrument Pattern Down", 8, 46, kCtrl, kRepeat},
    {KeyCmd::TransposeInstrumentPatternUp, "Transpose Instrument Pattern Up", 8, 47, kCtrl, kRepeat},
    {KeyCmd::TransposeInstrumentBlockDown, "Transpose Instrument Block Down", 8, 46, kAlt, kRepeat},
    {KeyCmd::TransposeInstrumentBlockUp, "Transpose Instrument Block Up", 8, 47, kAlt, kRepeat},
    {KeyCmd::TransposeTrackDown, "Transpose Track Down", 8, 40, kShift, kRepeat},
    {KeyCmd::TransposeTrackUp, "Transpose Track Up", 8, 41, kShift, kRepeat},
    {KeyCmd::TransposePatternDown, "Transpose Pattern Down", 8, 40, kCtrl, kRepeat},
    {KeyCmd::TransposePatternUp, "Transpose Pattern Up", 8, 41, kCtrl, kRepeat},
    {KeyCmd::TransposeBlockDown, "Transpose Block Down", 8, 40, kAlt, kRepeat},
    {KeyCmd::TransposeBlockUp, "Transpose Block Up", 8, 41, kAlt, kRepeat},
    {KeyCmd::SampleEditorRangeAll, "Sample Editor Range All", 9, 0, kAlt, 0},
    {KeyCmd::SampleEditorShowRange, "Sample Editor Show Range", 9, 18, kAlt, 0},
    {KeyCmd::SampleEditorZoomOut, "Sample Editor Zoom Out", 9, 25, kAlt, 0},
    {KeyCmd::SampleEditorCut, "Sample Editor Cut", 9, 23, kAlt, 0},
    {KeyCmd::SampleEditorCopy, "Sample Editor Copy", 9, 2, kAlt, 0},
    {KeyCmd::SampleEditorPaste, "Sample Editor Paste", 9, 21, kAlt, 0},
    {KeyCmd::SampleEditorCrop, "Sample Editor Crop", 9, 17, kAlt, 0},
    {KeyCmd::ScaleFadeVolInTrack, "Scale Fade Vol in Track", 0, 21, kShift, 0},
    {KeyCmd::ScaleFadeVolInPattern, "Scale Fade Vol in Pattern", 0, 21, kCtrl, 0},
    {KeyCmd::ScaleFadeVolInBlock, "Scale Fade Vol in Block", 0, 21, kAlt, 0},
    {KeyCmd::OctaveDown, "Octave Down", 0, 40, kCtrl|kAlt, 0},
    {KeyCmd::OctaveUp, "Octave Up", 0, 41, kCtrl|kAlt, 0},
    {KeyCmd::PlayPatternFromCurrentPos, "Play Pattern from current pos.", 0, 37, kAlt, 0},
    {KeyCmd::SelectInstrBlock5, "Select Instr. Block 5", 3, 74, kShift, 0},
    {KeyCmd::SelectInstrBlock6, "Select Instr. Block 6", 3, 75, kShift, 0},
    {KeyCmd::SelectInstrBlock7, "Select Instr. Block 7", 3, 76, kShift, 0},
    {KeyCmd::SelectInstrBlock8, "Select Instr. Block 8", 3, 77, kShift, 0},
    {KeyCmd::ChangeInstrBank, "Change Instr. Bank", 3, 98, 0, 0},
    {KeyCmd::MenuGame, "Menu Game", 7, 6, kCtrl, 0},
    {KeyCmd::MenuVisual, "Menu Visual", 7, 13, kCtrl, 0},
    {KeyCmd::MenuSongInfo, "Menu SongInfo", 7, 5, kCtrl, 0},
    {KeyCmd::MenuZap, "Menu Zap", 7, 25, kCtrl, 0},
    {KeyCmd::MenuMultiFX, "Menu MultiFX", 7, 4, kCtrl, 0},
    {KeyCmd::MenuInstrFilter, "Menu Instr. Filter", 7, 11, kCtrl, 0},
    {KeyCmd::MenuMixer, "Menu Mixer", 7, 17, kCtrl, 0},
    {KeyCmd::MenuTrackEditor, "Menu Track Editor", 7, 10, kCtrl, 0},
    {KeyCmd::MenuSynth, "Menu Synth", 7, 9, kCtrl, 0},
};

// Walks the table during compilation and compares each row's command with the row's index.
// SetDefaults copies by place alone, so if the rows of PlaySong and PlayPattern were swapped,
// command 0 would silently get the name and key of command 1; this check finds the first such row.
constexpr bool EveryRowInItsPlace() {
    for (int i = 0; i < kKeyCommandCount; ++i)
        if (CommandNumber(kDefaults[i].command) != i) return false;
    return true;
}
// Stops the build when a row is out of order, so there is no cost at run time. A new command needs
// its row at the place CommandNumber gives it. Moving existing commands to other numbers would
// pass this check if the rows moved too, but key files already saved would then bind their keys to
// the wrong commands.
static_assert(EveryRowInItsPlace(), "each command's row sits at its number");

// The place of a name is the group number used in kDefaults, so a new group belongs at the end;
// inserting one earlier would shift the names of all groups behind it.
constexpr const char* kGroupNames[] = {
    "Miscellaneus", "Cursor Moves", "Cut/Copy/Paste", "Instrument Select", "Piano Down",
    "Piano Up", "Pattern Data", "Menus", "Transpose", "Sample Editor",
};

}  // namespace

// Allocates one entry per command, a size that never changes afterwards, and fills it at once, so
// Get can be used as soon as the object exists. GConfig relies on this: its own constructor and
// SetDefaults do not touch the key table.
KeyCommandTable::KeyCommandTable() : m_pCommands(new KeyCommand[kKeyCommandCount]) {
    SetDefaults();
}

// The table is the only owner of the array, so pointers handed out by Get must not be deleted by
// callers and must not be used once the table is gone.
KeyCommandTable::~KeyCommandTable() {
    // The array form is required because the constructor used new[].
    delete[] m_pCommands;
}

// Puts every command back to its built-in binding, dropping anything loaded from a key file or
// changed through Get. The entries are overwritten in place and the array is not reallocated, so
// pointers obtained earlier stay valid and show the default values afterwards.
void KeyCommandTable::SetDefaults() {
    for (int i = 0; i < kKeyCommandCount; ++i) {
        const DefaultBinding& d = kDefaults[i];
        KeyCommand& c = m_pCommands[i];
        c.category = d.group;
        c.key = d.key;
        // The mask test gives 1, 2 or 4, so each result is reduced to 1 or 0. That way the fields
        // hold plain switches, and WriteKeyFile writes 1 for Alt rather than 4.
        c.ctrl = (d.modifiers & kCtrl) ? 1 : 0;
        c.shift = (d.modifiers & kShift) ? 1 : 0;
        c.alt = (d.modifiers & kAlt) ? 1 : 0;
        // Same reduction for the repeat bits: a row with kEditRepeat gives repeat 0 and editRepeat
        // 1.
        c.repeat = (d.flags & kRepeat) ? 1 : 0;
        c.editRepeat = (d.flags & kEditRepeat) ? 1 : 0;
        // strncpy adds no terminator when the text fills its whole limit. Clearing the buffer
        // first and leaving the last byte out of the copy guarantees a terminated name.
        std::memset(c.name, 0, sizeof c.name);
        // A name longer than the buffer allows is cut, not refused.
        std::strncpy(c.name, d.name, sizeof c.name - 1);
    }
}

// Gives direct access to the stored entry, so a change made through the pointer is what
// IsRepeatCommand sees and WriteKeyFile saves. Numbers below 0 or from kKeyCommandCount upwards
// give null; ReadKeyFile passes -1 on purpose to get that result for a record with an unknown
// number.
KeyCommand* KeyCommandTable::Get(int command) {
    return (command >= 0 && command < kKeyCommandCount) ? &m_pCommands[command] : nullptr;
}

// Read-only counterpart for const callers, with the same null rule. WriteKeyFile uses the result
// without a test because its loop stays within the valid numbers, while the repeat queries in
// GConfig take any number and check for null.
const KeyCommand* KeyCommandTable::Get(int command) const {
    return (command >= 0 && command < kKeyCommandCount) ? &m_pCommands[command] : nullptr;
}

// Gives the heading for a command's category. The result is never null: an unknown category gives
// an empty string, so callers can print it without a test. The text is a constant and must not be
// freed.
const char* KeyCommandGroupName(uint32_t category) {
    // The quotient is the number of names, 10, so it follows the table when a group is added:
    // category 9 gives "Sample Editor" and 10 gives the empty string. As the category is unsigned,
    // one comparison covers the whole range.
    return category < sizeof kGroupNames / sizeof kGroupNames[0] ? kGroupNames[category] : "";
}
