// Key-command dispatch and key repeat.
#include "app/editor/KeyDispatcher.h"

#include <array>

#include "app/config/GConfig.h"
#include "app/editor/EditorHost.h"
#include "app/editor/EditorPlayer.h"
#include "app/editor/GMain.h"
#include "app/input/Input.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/Song.h"

// Shared by the octave commands below and GuiLink::GetOctave. The commands move it in steps of 12
// between kOctaveOffsetMin and kOctaveOffsetMax.
int32_t m_nOctaveOffset = 0;

namespace {

// Relies on the letter keys being numbered in alphabetical order without gaps: N is kKeyA + 13 and
// Y is kKeyA + 24.
constexpr uint32_t kAnswerNo = kKeyA + ('N' - 'A');
constexpr uint32_t kAnswerYes = kKeyA + ('Y' - 'A');
constexpr uint32_t kKeyF8 = kKeyF1 + 7;

// The order commands are tried in (SelectNoInstrument is never dispatched).
constexpr int kChainLength = 209;
// Builds the list DispatchKey walks. Order matters: when two bindings fit the same key, the
// earlier one is tried first and the later one only runs if the first declines. The ranges must
// add up to exactly kChainLength, since the index is not checked and a shorter sum would leave
// zeros at the end that are tried as command 0. Command numbers must also fit in a uint8_t.
std::array<uint8_t, kChainLength> MakeChain() {
    std::array<uint8_t, kChainLength> chain{};
    int n = 0;
    auto range = [&](KeyCmd from, KeyCmd to) {
        for (int k = CommandNumber(from); k <= CommandNumber(to); ++k) chain[size_t(n++)] = uint8_t(k);
    };
    range(KeyCmd::PlaySong, KeyCmd::SelectInstrBlock4);
    range(KeyCmd::SelectInstrument1, KeyCmd::Solo);
    range(KeyCmd::SoloChannel, KeyCmd::SoloChannel);
    range(KeyCmd::PlaySongFromCurrentPosition, KeyCmd::PlayActualLine);
    range(KeyCmd::CursorUp, KeyCmd::HexDigitF);
    range(KeyCmd::JumpToPatternLine0, KeyCmd::MenuMainScreen);
    range(KeyCmd::MenuGame, KeyCmd::MenuSynth);
    range(KeyCmd::WriteCmndVolMacro0AtCursor, KeyCmd::SampleEditorCrop);
    range(KeyCmd::ScaleFadeVolInTrack, KeyCmd::ChangeInstrBank);
    return chain;
}
const std::array<uint8_t, kChainLength> kChain = MakeChain();

// The cursor commands match whatever modifiers are held, because RunCommand itself looks at Alt to
// turn a move into a block selection.
bool MatchesKeyAlone(int k) { return IsCommandIn(k, KeyCmd::CursorUp, KeyCmd::CursorRight); }
// DispatchKey skips this range unless the sample editor is visible, which leaves the keys free for
// later bindings.
bool IsSampleEditorCommand(int k) { return IsCommandIn(k, KeyCmd::SampleEditorRangeAll, KeyCmd::SampleEditorCrop); }

// The screens of the menu commands, from MenuAdvancedEdit on and from MenuMultiFX on.
constexpr ScreenId kMenuScreens[] = {ScreenId::AdvEdit, ScreenId::About,   ScreenId::Config,
                                        ScreenId::DiskOp,  ScreenId::Help,    ScreenId::InstrEd,
                                        ScreenId::InsEExt, ScreenId::Pattern, ScreenId::SampleEd};
// Indexed by the command number minus MenuMultiFX, so the entries must keep the order and number
// of the commands. The same holds for the table above, counted from MenuAdvancedEdit.
constexpr ScreenId kLaterMenuScreens[] = {ScreenId::MultiFx, ScreenId::InstrFlt, ScreenId::Mixer, ScreenId::ChanEd,
                                        ScreenId::SynthList};

}  // namespace

EditorKeyDispatcher::EditorKeyDispatcher(GMain& main, GConfig& config, GInput& input)
    : m_main(main), m_config(config), m_input(input) {}

// Tells whether a key press fits the binding of command k. The modifiers must agree exactly: a
// binding with only Ctrl does not fit Ctrl+Shift, and one without modifiers does not fit while Alt
// is held. A command with no binding never fits.
bool EditorKeyDispatcher::MatchCommand(uint32_t key, int k, bool checkModifiers) const {
    const KeyCommand* command = m_config.keyTable.Get(k);
    if (!command || command->key != key) return false;
    if (!checkModifiers) return true;
    // A modifier key is not its own modifier: the binding of a Ctrl, Shift or
    // Alt key does not look at that flag (X's test input presses the left
    // Control before the right one, so Right Ctrl arrives with ctrl set).
    const bool ctrlKey = key == kKeyLControl || key == kKeyRControl;
    const bool shiftKey = key == kKeyLShift || key == kKeyRShift;
    const bool altKey = key == kKeyLMenu || key == kKeyRMenu;
    return (ctrlKey || (command->ctrl != 0) == m_ctrl) && (altKey || (command->alt != 0) == m_alt) &&
           (shiftKey || (command->shift != 0) == m_shift);
}

// Gives the host a copy of the flags. Call it after each change, or the GUI goes on with old
// modifiers.
void EditorKeyDispatcher::ShareModifiers() {
    if (EditorHost* host = m_main.Host()) host->SetModifiers(m_ctrl, m_alt, m_shift);
}

// Drops the held modifiers without waiting for their releases. m_beginSelection needs no reset, as
// the next left Alt press finds m_alt false and sets it.
void EditorKeyDispatcher::ClearModifiers() {
    m_ctrl = m_alt = m_shift = false;
    ShareModifiers();
}

// Turns the first cursor move after Alt goes down into a request for a new selection and the later
// ones into requests to extend it. Holding Alt and pressing Down three times gives one begin and
// two extends. The requests are flags left in GMain.
void EditorKeyDispatcher::TrackBlockSelection(bool alt) {
    if (!alt) return;
    if (m_beginSelection) m_main.beginSelectionRequest = 1;
    else m_main.extendSelectionRequest = 1;
    m_beginSelection = false;
}

// The callback is fetched first and run last. With dialogOpen cleared before it runs, a callback
// that opens another question can set the flag again and keep it. Null is passed because no widget
// was clicked.
void EditorKeyDispatcher::AnswerQuestion(bool yes) {
    EditorHost* host = m_main.Host();
    WidgetCallback callback = host ? host->TakeAnswer(yes) : nullptr;
    m_main.dialogOpen = 0;
    if (callback) callback(nullptr);
}

// Sounds the cell at the player's current row on one track. The player must not be null, which
// RunCommand checks before calling. A missing pattern or cell or a muted track gives silence.
void EditorKeyDispatcher::PlayCellOnTrack(int track) {
    EditorPlayer* player = m_main.Player();
    Pattern* pattern = player->GetCurrentPattern();
    const PatternCell* cell = pattern ? pattern->GetCell(track, player->GetPlayPosRow()) : nullptr;
    if (!cell || player->IsTrackMuted(track)) return;
    const PatternCell value = ReadCell(cell);
    // Instrument 0 means the cell names none, and note values from kNoteEmpty upward are not
    // playable.
    if (value.instrument == 0 || value.note >= kNoteEmpty) return;
    // Cells count instruments from 1 and the player from 0, so instrument 5 is played as 4. The
    // check above keeps 0 from wrapping to 255.
    player->PlayNoteOnTrack(value.note, uint8_t(value.instrument - 1), track, 255);
}

// Follows the left Shift, Ctrl and Alt keys only. For other keys, the right-hand modifiers
// included, it returns without telling the host.
void EditorKeyDispatcher::TrackModifier(uint32_t key, bool pressed) {
    if (key == kKeyLShift) m_shift = pressed;
    else if (key == kKeyLControl) m_ctrl = pressed;
    else if (key == kKeyLMenu) {
        // Only a fresh press starts a new selection. A repeated press event while Alt is already
        // held must not, or the block would begin again in the middle of a selection.
        if (pressed && !m_alt) m_beginSelection = true;
        m_alt = pressed;
    } else {
        return;
    }
    ShareModifiers();
}

// Handles a release. NoteForKey is told about every released key, so the GUI can react to the end
// of a piano key, and -1 means the key is not one. The repeat counters are then cleared, except
// for a left modifier that plays no note.
void EditorKeyDispatcher::LetGo(uint32_t key) {
    EditorHost* host = m_main.Host();
    const int piano = host ? host->NoteForKey(int(key), false) : -1;
    const bool leftModifier = key == kKeyLShift || key == kKeyLControl || key == kKeyLMenu;
    if (piano != -1 || !leftModifier) m_input.ClearKeyCounters(int(key));
}

// Used while a text field, a question or the game has the keyboard. No command runs and no note
// starts, but modifiers are still followed and releases still clear counters, so nothing held from
// before is left stuck.
void EditorKeyDispatcher::KeyOutsideTheWalk(uint32_t key, bool pressed) {
    TrackModifier(key, pressed);
    if (!pressed) LetGo(key);
}

// Routes one key event. A text field comes first, then an open question, then the game, and only
// then the commands and piano keys. The flag real is false for presses made by PollKeyRepeat: they
// run commands like any other press but set no repeat counter.
void EditorKeyDispatcher::DispatchKey(uint32_t key, bool pressed, bool real) {
    EditorHost* host = m_main.Host();
    if (host && host->IsTextEditing()) return KeyOutsideTheWalk(key, pressed);

    if (m_main.dialogOpen && host && host->IsScreenVisible(ScreenId::Dialog)) {
        // One answer per key press: the release answers nothing.
        if (pressed && key == kAnswerNo) AnswerQuestion(false);
        else if (pressed && (key == kAnswerYes || key == kKeyReturn)) AnswerQuestion(true);
        else KeyOutsideTheWalk(key, pressed);
        // While the question is up, other keys are swallowed too and cannot reach a command behind
        // it.
        return;
    }
    // Done before the commands are tried, so that a question opened by this same key press is not
    // hidden again.
    if (host) host->HideScreen(ScreenId::Dialog);
    if (m_main.gameFrameDrawn) return KeyOutsideTheWalk(key, pressed);

    int handled = -1;
    if (pressed) {
        const bool sampleEditor = host && host->IsScreenVisible(ScreenId::SampleEd);
        for (const uint8_t k : kChain) {
            if (IsSampleEditorCommand(k) && !sampleEditor) continue;
            if (!MatchCommand(key, k, !MatchesKeyAlone(k))) continue;
            // A command that returns false has declined, and the walk goes on. Outside edit mode,
            // for example, DeleteNoteOrVolume gives way to a later command bound to the same key.
            if (RunCommand(k)) {
                handled = k;
                break;
            }
        }
    }

    // Reached by every release and by presses no command took. A left modifier bound to a command
    // that runs therefore does not set its flag when pressed.
    if (handled < 0) {
        TrackModifier(key, pressed);
        if (key == kKeyF8 && pressed && host) host->ToggleF8();
    } else if (real) {
        // Starts the delay before the first repeat. The slot is identified by key, modifiers and
        // command together, and PollKeyRepeat must ask with the same modifiers to find it.
        m_input.SetRepeatCounter(int(key), ModifierSet(), handled, uint32_t(m_config.TICKS_DELAY_KEYB));
    }

    if (!pressed) return LetGo(key);
    // Piano keys are looked up even when a command has already handled the press, so one key can
    // do both.
    const int piano = host ? host->NoteForKey(int(key), true) : -1;
    // The value from NoteForKey takes the command's place in the repeat slot.
    if (piano != -1 && real) m_input.SetRepeatCounter(int(key), ModifierSet(), piano, uint32_t(m_config.TICKS_DELAY_KEYB));
}

// Each call lowers the running counters by one. A counter set to 3 goes to 2, 1 and 0 on three
// calls, and the fourth dispatches the key. It then stays at 0, so the key is dispatched on every
// further call until its release clears the counter. The delay is thus measured in calls to this
// method.
void EditorKeyDispatcher::PollKeyRepeat() {
    const int modifiers = ModifierSet();
    EditorPlayer* player = m_main.Player();
    // Some commands repeat only while editing with the player stopped. This is worked out once,
    // before any repeated command can change either state.
    const bool editRepeats = m_main.IsEditMode() && player && !player->IsPlaying();
    // Every key and command in order, of which only the counting ones can
    // repeat; a repeat never arms a counter, so the list stays as taken.
    m_input.CountingRepeats(modifiers, &m_counting);
    for (const RepeatSlot& slot : m_counting) {
        const int key = slot.key, k = slot.command;
        // Slots can also hold values from the piano keys. Those at or above the command count are
        // not commands and are left alone.
        if (k >= kKeyCommandCount) continue;
        if (!m_config.IsRepeatCommand(k) && !(editRepeats && m_config.IsEditRepeatCommand(k))) continue;
        const uint32_t counter = m_input.GetRepeatCounter(key, modifiers, k);
        // Read again from the input instead of trusting the list, because a key dispatched earlier
        // in this loop may have changed the counters.
        if (counter == GInput::kIdle) continue;
        // Only the key is passed on, so the walk chooses the command afresh and the repeat follows
        // the present editor state.
        if (counter == 0) DispatchKey(uint32_t(key), true, false);
        else m_input.SetRepeatCounter(key, modifiers, k, counter - 1);
    }
}

// Carries out one command. True means the key is used up, even if nothing changed, and false lets
// DispatchKey try the next binding. Without a player every command declines. Single commands are
// handled in the switch, and the runs of consecutive commands after it, where the distance from
// the first one becomes the argument.
bool EditorKeyDispatcher::RunCommand(int k) {
    GMain& m = m_main;
    EditorPlayer* player = m.Player();
    EditorHost* host = m.Host();
    if (!player) return false;
    const bool edit = m.IsEditMode();
    const EditList list = m.GetActiveList();
    auto advanceWhenStopped = [&] {
        if (!player->IsPlaying()) m.AdvanceCursor(m.cursorAdd);
    };

    switch (KeyCmd(k)) {
    case KeyCmd::PlaySong: m.PlaySong(); return true;
    case KeyCmd::PlayPattern: m.PlayPattern(); return true;
    case KeyCmd::StopRec: m.StopOrToggleEdit(); return true;
    case KeyCmd::Jump16LinesUpwards: m.CursorUpBy(16); return true;
    case KeyCmd::Jump16LinesDownwards: m.CursorDownBy(16); return true;
    case KeyCmd::JumpToLine0: m.GotoRow(0); return true;
    case KeyCmd::JumpToLastLine: m.GotoRow(256); return true;
    case KeyCmd::JumpToNextTrack: m.NextChannel(); return true;
    case KeyCmd::JumpToPreviousTrack: m.PrevChannel(true); return true;
    case KeyCmd::DeleteNoteOrVolume: {
        if (!edit) return false;
        uint32_t row = 0;
        // The cursor column decides what is erased. In the columns after the volume nothing is
        // written, yet the cursor still advances and the key counts as handled.
        switch (m.GetCursorColumn()) {
        case 0: m.WriteNote(kNoteEmpty, false, &row, false); break;          // the note
        case 1: case 2: m.SetCellInstrument(0); break;                         // instrument digits
        case 3: case 4: m.SetCellVolume(kVolumeEmpty); break;                  // volume digits
        default: break;
        }
        advanceWhenStopped();
        return true;
    }
    case KeyCmd::InsertNote: if (!edit) return false; m.InsertNote(); return true;
    case KeyCmd::DeletePreviousNote: if (!edit) return false; m.DeletePreviousNote(); return true;
    case KeyCmd::CutTrack: m.CutTrack(); return true;
    case KeyCmd::CopyTrack: m.CopyTrack(); return true;
    case KeyCmd::PasteTrack: m.PasteTrack(); return true;
    case KeyCmd::CutPattern: m.CutPattern(); return true;
    case KeyCmd::CopyPattern: m.CopyPattern(); return true;
    case KeyCmd::PastePattern: m.PastePattern(); return true;
    case KeyCmd::CutBlock: m.CutBlock(); return true;
    case KeyCmd::CopyBlock: m.CopyBlock(); return true;
    case KeyCmd::PasteBlock: m.PasteBlock(); return true;
    case KeyCmd::SelectOctave1:
    case KeyCmd::SelectOctave2:
    case KeyCmd::SelectOctave3:
    case KeyCmd::SelectOctave4:
    case KeyCmd::SelectOctave5:
    case KeyCmd::SelectOctave6:
    case KeyCmd::SelectOctave7:
        // Each octave is 12 steps above the one before: SelectOctave3 gives kOctaveOffsetMin + 24.
        m_nOctaveOffset = kOctaveOffsetMin + 12 * (k - CommandNumber(KeyCmd::SelectOctave1));
        return true;
    case KeyCmd::IncreaseCursorAdd: m.IncCursorAdd(); return true;
    case KeyCmd::DecreaseCursorAdd: m.DecCursorAdd(); return true;
    case KeyCmd::NoteOff: {
        if (!edit) return false;
        uint32_t row = 0;
        m.WriteNote(kNoteOff, true, &row, false);
        advanceWhenStopped();
        return true;
    }
    // The row is reset after the position changes, so the new position starts at its top.
    case KeyCmd::IncreaseSongPosition: m.NextSongPosition(); player->SetPlayPosRow(0); return true;
    case KeyCmd::DecreaseSongPosition: m.PrevSongPosition(); player->SetPlayPosRow(0); return true;
    case KeyCmd::IncreasePatternNumber: m.NextPatternNumber(); return true;
    case KeyCmd::DecreasePatternNumber: m.PrevPatternNumber(); return true;
    case KeyCmd::SelectInstrBlock1:
    case KeyCmd::SelectInstrBlock2:
    case KeyCmd::SelectInstrBlock3:
    case KeyCmd::SelectInstrBlock4:
        // Clearing the low three bits keeps the current group of eight blocks. From block 13,
        // SelectInstrBlock2 gives 8 + 1 = 9. With the effect list active the key is used up
        // without a change.
        if (list == EditList::Instruments) m.SetInstrBlock((m.GetInstrBlock() & ~7u) + uint32_t(k - CommandNumber(KeyCmd::SelectInstrBlock1)));
        else if (list == EditList::Synths) m.SetSynthBlock((m.GetSynthBlock() & ~7u) + uint32_t(k - CommandNumber(KeyCmd::SelectInstrBlock1)));
        return true;
    case KeyCmd::SelectInstrument1:
    case KeyCmd::SelectInstrument2:
    case KeyCmd::SelectInstrument3:
    case KeyCmd::SelectInstrument4:
    case KeyCmd::SelectInstrument5:
    case KeyCmd::SelectInstrument6:
    case KeyCmd::SelectInstrument7:
    case KeyCmd::SelectInstrument8:
        {
        // Counted from SelectNoInstrument, which is entry 0, and not from SelectInstrument1.
        const uint32_t entry = uint32_t(k - CommandNumber(KeyCmd::SelectNoInstrument));
        if (list == EditList::Synths) m.SelectSynthInBlock(entry);
        else if (list == EditList::Effects) m.SelectEffectInBlock(entry);
        else m.SelectInstrInBlock(entry);
        return true;
    }
    // Deletes nothing itself: it opens a question, and only when the current slot is occupied. An
    // empty slot still uses up the key. Synths and instruments are looked up in the song with
    // their number less one, effects in the engine with the number as it is.
    case KeyCmd::DeleteInstrument: {
        Song* s = player->GetSong();
        bool occupied = false;
        DeleteQuestion which = DeleteQuestion::Instrument;
        if (list == EditList::Synths) {
            occupied = s && s->GetSynth(int(m.GetCurSynth()) - 1);
            which = DeleteQuestion::Synth;
        } else if (list == EditList::Effects) {
            occupied = player->GetEngine().GetEffect(m.GetCurEffect()) != nullptr;
            which = DeleteQuestion::Effect;
        } else {
            occupied = s && s->GetInstrument(int(m.GetCurInstrument()) - 1);
        }
        if (occupied && host) {
            // DispatchKey needs this flag as well as the visible dialog before it takes Y, N or
            // Return as an answer.
            m.dialogOpen = 1;
            host->OpenDeleteQuestion(which);
        }
        return true;
    }
    case KeyCmd::DeleteSample: {
        if (list != EditList::Instruments) return false;
        Song* s = player->GetSong();
        Instrument* instrument = s ? s->GetInstrument(int(m.GetCurInstrument()) - 1) : nullptr;
        // Declines when there is no such instrument or sample, so the key can still serve a later
        // binding. DeleteInstrument, in contrast, uses up the key in that case.
        if (!instrument || !instrument->GetSample(int(m.GetCurSample()))) return false;
        if (host) {
            m.dialogOpen = 1;
            host->OpenDeleteQuestion(DeleteQuestion::Sample);
        }
        return true;
    }
    case KeyCmd::SelectPreviousInstr: m.SelectPrevInList(); return true;
    case KeyCmd::SelectNextInstr: m.SelectNextInList(); return true;
    case KeyCmd::Solo: m.ToggleSolo(); return true;
    case KeyCmd::SoloChannel: m.ToggleSoloChannel(); return true;
    case KeyCmd::PlaySongFromCurrentPosition: m.PlaySongFromPosition(); return true;
    case KeyCmd::PlayActualNote:
        // Works in the note column only. Elsewhere it declines and leaves the key to the commands
        // after it, such as the hex digits.
        if (m.GetCursorColumn() != 0) return false;
        PlayCellOnTrack(m.cursorChannel);
        m.AdvanceCursor(m.cursorAdd);
        return true;
    case KeyCmd::PlayActualLine:
        for (int t = 0; t < kPatternTracks; ++t) PlayCellOnTrack(t);
        // Advances even while the song plays, unlike the commands that go through
        // advanceWhenStopped.
        m.AdvanceCursor(m.cursorAdd);
        return true;
    // The selection request comes before the move, so the flag is already set when GMain changes
    // the cursor.
    case KeyCmd::CursorUp: TrackBlockSelection(m_alt); m.CursorUpOrExtend(m_alt); return true;
    case KeyCmd::CursorDown: TrackBlockSelection(m_alt); m.CursorDownOrExtend(m_alt); return true;
    case KeyCmd::CursorLeft:
        TrackBlockSelection(m_alt);
        // With Alt a step covers a whole channel instead of one column.
        if (m_alt) m.PrevChannel(true);
        else m.CursorLeft();
        return true;
    case KeyCmd::CursorRight:
        TrackBlockSelection(m_alt);
        if (m_alt) m.NextChannel();
        else m.CursorRight();
        return true;
    case KeyCmd::JumpToPatternLine0:
    case KeyCmd::JumpToPatternLine16:
    case KeyCmd::JumpToPatternLine32:
    case KeyCmd::JumpToPatternLine48:
        // The distance from the first command is multiplied by 16: JumpToPatternLine48 is three
        // further on and goes to row 48.
        m.GotoRow(16 * (k - CommandNumber(KeyCmd::JumpToPatternLine0))); return true;
    case KeyCmd::DeleteNoteVolInsAndEffect:
        if (!edit) return false;
        {
            uint32_t row = 0;
            m.WriteNote(kNoteEmpty, false, &row, false);
        }
        // Instrument, effect and parameter are emptied with 0, but the volume has its own empty
        // value, kVolumeEmpty.
        m.SetCellInstrument(0);
        m.SetCellVolume(kVolumeEmpty);
        m.SetCellEffect(0);
        m.SetCellEffectParam(0);
        m.AdvanceCursor(m.cursorAdd);
        return true;
    case KeyCmd::DeleteVolumeAndEffect:
        if (!edit) return false;
        m.SetCellVolume(kVolumeEmpty);
        m.SetCellEffect(0);
        m.SetCellEffectParam(0);
        m.AdvanceCursor(m.cursorAdd);
        return true;
    case KeyCmd::DeleteEffect:
        if (!edit) return false;
        m.SetCellEffect(0);
        m.SetCellEffectParam(0);
        m.AdvanceCursor(m.cursorAdd);
        return true;
    case KeyCmd::InsertLine: if (!edit) return false; m.InsertLineAllTracks(); return true;
    case KeyCmd::DeletePreviousLine: if (!edit) return false; m.DeleteLineAllTracks(); return true;
    case KeyCmd::RecordPattern: m.RecordPattern(); return true;
    case KeyCmd::MenuMainScreen:
        if (host) {
            host->OpenScreen(ScreenId::Pattern);
            host->OpenScreen(ScreenId::Transport);
        }
        return true;
    case KeyCmd::MenuGame: if (host) host->OpenScreen(ScreenId::FunGame); return true;
    case KeyCmd::MenuVisual: if (host) host->OpenScreen(ScreenId::FunVis); return true;
    case KeyCmd::MenuSongInfo: if (host) host->OpenScreen(ScreenId::SongInfo); return true;
    case KeyCmd::MenuZap: if (host) host->OpenZapDialog(); return true;
    case KeyCmd::SampleEditorShowRange:
    case KeyCmd::SampleEditorZoomOut:
    case KeyCmd::ScaleFadeVolInTrack:
    case KeyCmd::ScaleFadeVolInPattern:
    case KeyCmd::ScaleFadeVolInBlock:
        return true;
    case KeyCmd::SampleEditorRangeAll: if (host) host->SampleEdit(SampleEditOp::SelectAll); return true;
    case KeyCmd::SampleEditorCut: if (host) host->SampleEdit(SampleEditOp::Cut); return true;
    case KeyCmd::SampleEditorCopy: if (host) host->SampleEdit(SampleEditOp::Copy); return true;
    case KeyCmd::SampleEditorPaste: if (host) host->SampleEdit(SampleEditOp::Paste); return true;
    case KeyCmd::SampleEditorCrop: if (host) host->SampleEdit(SampleEditOp::Crop); return true;
    // The limit is tested before the step, so the offset does not pass it as long as it sits a
    // whole number of octaves away. At the limit the key is still used up.
    case KeyCmd::OctaveDown: if (m_nOctaveOffset > kOctaveOffsetMin) m_nOctaveOffset -= 12; return true;
    case KeyCmd::OctaveUp: if (m_nOctaveOffset < kOctaveOffsetMax) m_nOctaveOffset += 12; return true;
    case KeyCmd::PlayPatternFromCurrentPos: m.PlayPatternFromPosition(); return true;
    case KeyCmd::SelectInstrBlock5:
    case KeyCmd::SelectInstrBlock6:
    case KeyCmd::SelectInstrBlock7:
    case KeyCmd::SelectInstrBlock8:
        // Adding 4 continues the numbering of the first four blocks: from block 9,
        // SelectInstrBlock6 gives 8 + 5 = 13.
        m.SetInstrBlock((m.GetInstrBlock() & ~7u) + uint32_t(k - CommandNumber(KeyCmd::SelectInstrBlock5) + 4)); return true;
    // Flips between the two groups of eight and keeps the place inside the group: 3 becomes 11,
    // and 11 becomes 3 again.
    case KeyCmd::ChangeInstrBank: m.SetInstrBlock(m.GetInstrBlock() ^ 8u); return true;
    default: break;
    }
    // The result is inverted: when EnterHexDigit returns true the command counts as declined and
    // the walk continues.
    if (IsCommandIn(k, KeyCmd::HexDigit0, KeyCmd::HexDigitF)) return !m.EnterHexDigit(k - CommandNumber(KeyCmd::HexDigit0));
    if (IsCommandIn(k, KeyCmd::JumpToTrack0, KeyCmd::JumpToTrack15)) {
        m.GotoChannel(k - CommandNumber(KeyCmd::JumpToTrack0));
        return true;
    }
    if (IsCommandIn(k, KeyCmd::MenuAdvancedEdit, KeyCmd::MenuSampleEd)) {
        if (host) host->OpenScreen(kMenuScreens[k - CommandNumber(KeyCmd::MenuAdvancedEdit)]);
        return true;
    }
    if (IsCommandIn(k, KeyCmd::MenuMultiFX, KeyCmd::MenuSynth)) {
        if (host) host->OpenScreen(kLaterMenuScreens[k - CommandNumber(KeyCmd::MenuMultiFX)]);
        return true;
    }
    if (IsCommandIn(k, KeyCmd::WriteCmndVolMacro0AtCursor, KeyCmd::WriteCmndVolMacro9AtCursor)) {
        if (!edit) return false;
        m.WriteMacro(k - CommandNumber(KeyCmd::WriteCmndVolMacro0AtCursor));
        return true;
    }
    // Reading a macro is allowed outside edit mode, while writing one above is not.
    if (IsCommandIn(k, KeyCmd::ReadCmndVolMacro0AtCursor, KeyCmd::ReadCmndVolMacro9AtCursor)) {
        m.ReadMacro(k - CommandNumber(KeyCmd::ReadCmndVolMacro0AtCursor));
        return true;
    }
    if (IsCommandIn(k, KeyCmd::TransposeInstrumentTrackDown, KeyCmd::TransposeBlockUp)) {
        static constexpr TransposeScope kScopes[3] = {TransposeScope::Track, TransposeScope::Pattern,
                                                      TransposeScope::Block};
        // The commands come in down and up pairs, and the six pairs run twice through track,
        // pattern and block. A distance of 9 gives index 4 and step 1: scope Pattern, with the
        // second argument false because 4 is not below 3.
        const int index = (k - CommandNumber(KeyCmd::TransposeInstrumentTrackDown)) / 2;            // 0..5
        const int step = (k - CommandNumber(KeyCmd::TransposeInstrumentTrackDown)) % 2 == 0 ? -1 : 1;
        m.Transpose(kScopes[index % 3], index < 3, step);
        return true;
    }
    // A number that no case or range covers is declined, so the walk carries on.
    return false;
}
