// Key-command dispatch: keys with modifiers against the operation run, the
// question box, modifier tracking and key repeat.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/editor/KeyDispatcher.h"
#include "app/input/Input.h"
#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"
#include "tests/app/editor/EditorRig.h"

using rivtest::EditorRig;

namespace {

// Sends key codes through the dispatcher against a rig whose player and GUI side keep text logs,
// then checks what was logged, which editor state changed and how held keys repeat. A key goes in
// through DispatchKey, and its effect shows in the player's log, the host's log or the editor's
// Next fields, which State() prints and Changes() compares. Frame() turns Next values into current
// ones, so tests that depend on current values run it first. PollKeyRepeat() is one repeat tick
// and looks at the counters of the modifier set held at that moment. The octave offset is a global
// shared between tests, so the tests that change it put it back to 0.
struct KeyRig : EditorRig {
    KeyRig() : keys(main, config, input) {}

    // Holds the left modifiers named in mods ("C", "A", "S"), sends the key, lets go.
    void Press(const char* mods, uint32_t key, bool pressed = true) {
        // The modifiers go down before the key and come up after it, so the dispatcher meets the
        // key under exactly that set: Press("CA", kKeyF1 + 1) sends left Ctrl, left Alt and F2,
        // then lets go of the two modifiers. With pressed false the modifiers are still pressed
        // and let go; the flag changes the key's own event alone.
        Hold(mods, true);
        keys.DispatchKey(key, pressed, true);
        Hold(mods, false);
    }
    // Leaves the modifiers in the given state, so a test can send several keys or ticks under one
    // set and let go later with down false.
    void Hold(const char* mods, bool down) {
        // Modifier keys reach the piano keys too and add lines to the host's log. The length taken
        // here lets the end of Hold cut those lines off again, so a test sees the log of the key
        // it sent and not that of the modifiers around it.
        const size_t logged = host.log.size();
        for (const char* m = mods; *m; ++m) {
            // A letter other than C or A counts as left Shift, so a typo in mods is not reported.
            const uint32_t key = *m == 'C' ? kKeyLControl : *m == 'A' ? kKeyLMenu : kKeyLShift;
            keys.DispatchKey(key, down, true);
        }
        // Cuts from the end, which keeps whatever the key itself logged between the two Hold calls
        // of Press.
        host.log.resize(logged);
    }
    // What the editor shows that a command may change.
    std::string State() {
        char text[256];
        // Names and values alternate, parted by single spaces, and no name contains a space,
        // because Changes() pairs the words by position. A field added here has to follow that
        // pattern and fit in text, since snprintf cuts off what does not. Next fields are printed
        // because commands write them at once, without waiting for a frame.
        std::snprintf(text, sizeof text,
                      "row %d ch %d col %d first %d oct %d add %u block %u synthblock %u entry %u edit %u solo %u "
                      "solochan %u dialog %u rowsUp %d rowsDown %d",
                      player.row, main.cursorChannelNext, main.cursorColumnNext, main.firstChannelNext,
                      m_nOctaveOffset, main.cursorAdd, main.instrBlockNext, main.synthBlockNext,
                      main.curInstrumentNext, main.editModeNext, main.soloNext, main.soloChannelNext,
                      main.dialogOpen, main.rowsUpQueued, main.rowsDownQueued);
        return text;
    }

    // A pattern of 256 rows, so page moves have room.
    void BigPattern() {
        // The rig's own pattern ends at row 63, where a jump of 16 lines stops. The repeat tests
        // step 16, 32, 48, 64 and would be held at 63 without the longer pattern.
        Pattern* big = new Pattern();
        big->SetNumRows(256);
        player.song->SetPattern(0, big);
    }

    // Declared before keys because members are constructed in declaration order and keys receives
    // input in its constructor; in the other order it would be handed an object not yet
    // constructed.
    GInput input;
    EditorKeyDispatcher keys;
};

// The differences between two State() texts, as "name old->new".
std::string Changes(const std::string& before, const std::string& after) {
    std::vector<std::string> a, b;
    auto split = [](const std::string& s, std::vector<std::string>& out) {
        size_t i = 0;
        while (i < s.size()) {
            size_t j = s.find(' ', i);
            // The last word has no space after it, so it runs to the end of the text; i then
            // passes the size and ends the loop.
            if (j == std::string::npos) j = s.size();
            out.push_back(s.substr(i, j - i));
            i = j + 1;
        }
    };
    split(before, a);
    split(after, b);
    std::string out;
    // Even positions hold names and odd ones values. "row 0 ch 0" against "row 16 ch 0" compares
    // positions 1 and 3 and gives "row 0->16". The bounds check on both lists drops a name whose
    // value was cut off.
    for (size_t i = 0; i + 1 < a.size() && i + 1 < b.size(); i += 2) {
        if (a[i + 1] != b[i + 1]) out += (out.empty() ? "" : ", ") + a[i] + " " + a[i + 1] + "->" + b[i + 1];
    }
    return out;
}

}  // namespace

// Runs each table row on a fresh rig and compares three results: the player's log, the host's log
// and the state changes. An empty expectation is a check as well, that nothing was logged or
// changed, so a key that runs a second command by mistake fails its row.
TEST(KeyDispatch, KeysAgainstTheOperationRun) {
    struct Case {
        const char* mods;
        uint32_t key;
        bool pressed;
        // Turned on before the logs are cleared and the state is read, so switching edit mode does
        // not itself show up in the expected columns.
        bool editMode;
        const char* player;    // the player's log
        const char* host;      // the GUI side's log, piano keys left out
        const char* changes;   // editor state changes
    };
    // The rig starts with 16 channels, 64 rows, octave offset 0 and list entry 1. That explains
    // Shift+Tab going from channel 0 to 15, End reaching row 63 and Shift+Down taking the entry
    // from 1 to 2. The direct octave keys give -48 plus 12 for each key after F1, so F7 gives -48
    // + 6 * 12 = 24 and F4 gives -12.
    const Case cases[] = {
        {"", kKeyRControl, true, false, "play 0", "", ""},                        // Play Song
        {"C", kKeyRMenu, true, false, "play 1", "", ""},                           // Play Pattern (AltGr)
        {"", kKeyRMenu, true, false, "", "", ""},                                  // without Ctrl: nothing
        {"", kKeyRControl, false, false, "", "", ""},                              // a release runs nothing
        {"C", kKeyRControl, true, false, "play 0", "", ""},                       // X's test input: left Ctrl first
        {"A", kKeyRControl, true, false, "", "", ""},                              // Alt still counts
        {"S", kKeyRShift, true, false, "play 1", "", "edit 0->1"},                // Record Pattern after the left Shift
        {"", kKeySpace, true, false, "stop 0 1", "", "edit 0->1"},                 // Stop/Rec
        {"", kKeyNext, true, false, "", "", "row 0->16"},
        {"", kKeyEnd, true, false, "", "", "row 0->63"},
        {"", kKeyTab, true, false, "", "", "ch 0->1"},
        {"S", kKeyTab, true, false, "", "", "ch 0->15"},                           // previous track
        {"", kKeyRShift, true, false, "play 1", "", "edit 0->1"},                 // Record Pattern
        {"", kKeyF1, true, false, "", "", "oct 0->-48"},
        {"", kKeyF1 + 6, true, false, "", "", "oct 0->24"},
        {"C", kKeyF1 + 1, true, false, "", "", ""},                                // Ctrl+F2: no command
        {"CA", kKeyF1 + 1, true, false, "", "", "oct 0->12"},                      // Octave Up
        {"", kKeyGrave, true, false, "", "", "add 1->2"},
        {"S", kKeyGrave, true, false, "", "", "add 1->0"},
        {"", kKeyNumLock, true, false, "", "", ""},                                // instrument block 1 (0)
        {"", kKeyNumLock + 2, true, false, "", "", "block 0->2"},
        {"S", kKeyNumLock + 3, true, false, "", "", "block 0->7"},
        {"", kKeyNumpadEnter, true, false, "", "", "block 0->8"},                  // bank switch
        {"", kKeyNumpad1 + 2, true, false, "", "", "entry 1->3"},
        {"S", kKeyDown, true, false, "", "", "entry 1->2"},
        {"S", kKeyA + 18, true, false, "", "", "solo 0->1"},
        {"CS", kKeyA + 18, true, false, "", "", "solochan 0->1"},
        {"C", kKeyReturn, true, false, "play 2", "", ""},
        {"A", kKeyReturn, true, false, "play 3", "", ""},
        {"", kKeyDown, true, false, "", "", "row 0->1"},
        {"A", kKeyDown, true, false, "", "", "rowsDown 0->1"},                     // Alt: queued, selects
        {"A", kKeyLeft, true, false, "", "", "ch 0->15"},                          // Alt+Left: previous channel
        {"", kKeyRight, true, false, "", "", "col 0->1"},
        {"", kKeyF1 + 9, true, false, "", "", "row 0->16"},
        {"", kKeyF1 + 11, true, false, "", "", "row 0->48"},
        {"A", kKeyA + 16, true, false, "", "", ""},                                // track 0
        {"C", kKeyA + 0, true, false, "", "open 18", ""},
        {"C", kKeyA + 23, true, false, "", "open 0, open 1", ""},
        {"C", kKeyA + 25, true, false, "", "zap", ""},
        {"C", kKeyA + 9, true, false, "", "open 23", ""},
        {"A", kKeyA + 23, true, false, "", "", ""},                                // sample editor hidden
        {"", kKeyDelete, true, false, "", "", ""},                                 // needs edit mode
        {"", kKeyDelete, true, true, "", "", "row 0->1"},
        {"", kKeyCapital, true, true, "", "", "row 0->1"},                         // Note Off
        {"", kKeyInsert, true, true, "", "", "row 0->1"},
        {"S", kKeyDelete, true, true, "", "", "row 0->1"},
        {"", kKeyF1 + 3, true, true, "", "", "oct 0->-12"},
        {"CA", kKeyF1, true, false, "", "", "oct 0->-12"},                        // Octave Down from 0
    };
    for (const Case& c : cases) {
        KeyRig rig;
        // The offset is a global that outlives the rig; without this reset an octave row would
        // leak its value into the next row's "oct 0->" expectation.
        m_nOctaveOffset = 0;
        if (c.editMode) {
            rig.main.ToggleEditMode();
            // Edit mode is switched in the Next field first, and the commands that need it see it
            // after a frame.
            rig.Frame();
        }
        // Both logs are emptied after the setup, so what they hold later comes from the key under
        // test.
        rig.player.Take();
        rig.host.Take();
        const std::string before = rig.State();
        rig.Press(c.mods, c.key, c.pressed);
        std::string hostLog;
        // rfind with start 0 can match at the very beginning alone, so it is a prefix test. Piano
        // lines are left out because keys are passed on to the piano keys in addition to running a
        // command, which would put such a line in nearly all rows.
        for (const std::string& line : rig.host.log)
            if (line.rfind("piano", 0) != 0) hostLog += (hostLog.empty() ? "" : ", ") + line;
        const std::string label = std::string(c.mods) + "+" + std::to_string(c.key) + (c.pressed ? " down" : " up");
        EXPECT_EQ(rig.player.Take(), c.player) << label;
        EXPECT_EQ(hostLog, c.host) << label;
        EXPECT_EQ(Changes(before, rig.State()), c.changes) << label;
    }
    m_nOctaveOffset = 0;
}

// The same Alt+X does nothing in the table above, where the sample editor is hidden. Here the
// visible flag is set directly, without going through a command that opens the screen.
TEST(KeyDispatch, SampleEditorKeysOnlyWhileItIsShown) {
    KeyRig rig;
    rig.host.visible[ScreenId::SampleEd] = true;
    rig.Press("A", kKeyA + 23);
    rig.Press("A", kKeyA + 2);
    rig.Press("A", kKeyA + 25);   // Zoom Out: consumed, does nothing
    std::string log;
    for (const std::string& line : rig.host.log)
        if (line.rfind("piano", 0) != 0) log += (log.empty() ? "" : ", ") + line;
    EXPECT_EQ(log, "sample edit 1, sample edit 2");
    // Alt with a letter can also jump to a track, so the unchanged channel shows that none of the
    // three keys went on to such a command.
    EXPECT_EQ(rig.main.cursorChannelNext, 0);
}

// On the note column a digit belongs to the piano keys, so it plays and arms a repeat counter even
// in edit mode. On the effect column the same key writes a hex digit instead.
TEST(KeyDispatch, DigitOnTheNoteColumnGoesToThePianoKeys) {
    KeyRig rig;
    rig.main.ToggleEditMode();
    rig.Frame();
    // The command number the host reports for a piano key. The counter is then looked up by key,
    // modifier set 0 and this number, so all three have to match.
    rig.host.pianoCommand = 70;
    rig.Press("", kKey0 + 3);
    EXPECT_EQ(rig.host.Take(), "piano 29 down");
    EXPECT_EQ(rig.input.GetRepeatCounter(kKey0 + 3, 0, 70), uint32_t(rig.config.TICKS_DELAY_KEYB));
    rig.Press("", kKey0 + 3, false);
    // Letting go has to put the counter back to idle, otherwise later polls would go on repeating
    // a key that is up.
    EXPECT_EQ(rig.input.GetRepeatCounter(kKey0 + 3, 0, 70), GInput::kIdle);

    rig.main.cursorColumnNext = 5;
    rig.main.SetVisibleChannelCount(8);
    // Makes column 5 the current one; until then the editor still takes the cursor to be on the
    // note column and the digit would go to the piano keys again.
    rig.Frame();
    rig.Press("", kKey0 + 3);
    EXPECT_EQ(rig.Cell(0, 0).effect, 3);
}

// Right-hand modifier keys are bound to commands of their own, so they must not count as
// modifiers. The host's ctrl, alt and shift flags have to follow the dispatcher's set in both
// directions.
TEST(KeyDispatch, OnlyTheLeftModifiersCount) {
    KeyRig rig;
    rig.keys.DispatchKey(kKeyRShift, true, true);   // Record Pattern, not Shift
    EXPECT_FALSE(rig.keys.IsShiftDown());
    rig.keys.DispatchKey(kKeyLShift, true, true);
    EXPECT_TRUE(rig.keys.IsShiftDown());
    EXPECT_TRUE(rig.host.shift);
    rig.keys.DispatchKey(kKeyLControl, true, true);
    rig.keys.DispatchKey(kKeyLMenu, true, true);
    // The set is a bit mask in which Shift is 2, and all three together give 1 + 2 + 4 = 7.
    EXPECT_EQ(rig.keys.ModifierSet(), 7);
    // No release event arrives here for the three held keys, so clearing has to reset the
    // dispatcher's set and the host's flags by itself.
    rig.keys.ClearModifiers();   // focus lost
    EXPECT_EQ(rig.keys.ModifierSet(), 0);
    EXPECT_FALSE(rig.host.ctrl || rig.host.alt || rig.host.shift);
    rig.keys.DispatchKey(kKeyF1 + 7, true, true);
    EXPECT_TRUE(rig.host.f8);
}

// With Alt held, cursor keys queue row moves and selection requests that Frame() carries out. Rows
// go from 10 to 11 in the first frame and, with two keys in the second, to 13.
TEST(KeyDispatch, AltCursorKeysStartThenExtendASelection) {
    KeyRig rig;
    rig.player.row = 10;
    rig.Frame();
    // Hold is used instead of Press so that Alt stays down across the frames.
    rig.Hold("A", true);
    rig.keys.DispatchKey(kKeyDown, true, true);
    EXPECT_EQ(rig.main.beginSelectionRequest, 1);
    rig.Frame();
    EXPECT_EQ(rig.main.selStartRow, 10);
    EXPECT_EQ(rig.player.row, 11);
    rig.keys.DispatchKey(kKeyDown, true, true);
    rig.keys.DispatchKey(kKeyDown, true, true);
    // Two keys within one frame leave a single request, while both of their moves are still
    // counted.
    EXPECT_EQ(rig.main.extendSelectionRequest, 1);
    rig.Frame();
    EXPECT_EQ(rig.player.row, 13);
    // One more frame makes the extended end row current, so the selection can be read from the
    // plain fields.
    rig.Frame();
    EXPECT_EQ(rig.main.selStartRow, 10);
    EXPECT_EQ(rig.main.selEndRow, 11);   // extended at the frame's cursor row, before the moves
    EXPECT_EQ(rig.main.selectionActive, 1);
    rig.Hold("A", false);
}

// While the question is open, a key press reaches neither the commands nor the piano keys unless
// it is an answer, but releases still go through so that a note cannot hang.
TEST(KeyDispatch, QuestionBoxTakesOnlyYesNoAndReturn) {
    KeyRig rig;
    Instrument* instrument = new Instrument();
    // List numbers count from 1 and instrument slots from 0, so the rig's starting entry 1 is slot
    // 0. Without an instrument there, no question would be asked.
    rig.player.song->SetInstrument(0, instrument);
    rig.Press("", kKeyDecimal);   // Delete Instrument
    EXPECT_EQ(rig.host.Take(), "ask delete 0, piano 38 down");
    EXPECT_EQ(rig.main.dialogOpen, 1u);
    EXPECT_TRUE(rig.host.visible[ScreenId::Dialog]);

    rig.player.Take();
    rig.Press("", kKeyRControl);   // Play Song: ignored
    EXPECT_EQ(rig.host.Take(), "");
    rig.Press("", kKeyA + 13, false);   // a release answers nothing (it lets go of its piano note)
    EXPECT_EQ(rig.host.Take(), "piano 13 up");
    EXPECT_EQ(rig.main.dialogOpen, 1u);
    rig.Press("", kKeyA + 13);   // N
    // Covers both presses since the player's log was emptied: neither the ignored Play Song nor
    // the answer may start anything.
    EXPECT_EQ(rig.player.Take(), "");
    EXPECT_EQ(rig.host.Take(), "answer no");
    EXPECT_EQ(rig.main.dialogOpen, 0u);
    EXPECT_FALSE(rig.host.visible[ScreenId::Dialog]);
}

// The load asks its own question first and then shows the two messages in the order they were
// added. Each answer's callback opens the next box while the previous answer is still being
// handled, so tidying up after the callback must not close the new box or wipe its slots.
TEST(KeyDispatch, AnsweredCallbackMayOpenTheNextQuestion) {
    KeyRig rig;
    rig.main.loadContext.AddMessage("first");
    rig.main.loadContext.AddMessage("second");
    rig.main.SetPendingSong(new Song(), "s.ovm", true);
    rig.Frame();
    EXPECT_EQ(rig.host.question, "  NEW Chunks Found!!");
    rig.Press("", kKeyA + 24);   // Y
    EXPECT_EQ(rig.host.question, "first");
    EXPECT_EQ(rig.main.dialogOpen, 1u);
    ASSERT_NE(rig.host.yes, nullptr);   // the slot the callback filled is kept
    rig.Press("", kKeyReturn);
    EXPECT_EQ(rig.host.question, "second");
    rig.Press("", kKeyReturn);
    EXPECT_FALSE(rig.host.visible[ScreenId::Dialog]);
    EXPECT_EQ(rig.main.dialogOpen, 0u);
}

// Deleting checks that the entry exists before it asks. The piano line appears in both cases, so
// it says nothing about whether a question was opened; the "ask" line and dialogOpen do.
TEST(KeyDispatch, DeleteKeysAskOnlyWhenTheEntryExists) {
    KeyRig rig;
    rig.Press("", kKeyDecimal);
    EXPECT_EQ(rig.host.Take(), "piano 38 down");   // nothing there: handled, no question
    EXPECT_EQ(rig.main.dialogOpen, 0u);

    Instrument* instrument = new Instrument();
    // Shift with the same key asks about the sample, which needs an instrument in the current slot
    // that has a sample in it.
    instrument->SetSample(0, new Sample(), true);
    rig.player.song->SetInstrument(0, instrument);
    rig.Press("S", kKeyDecimal);
    EXPECT_EQ(rig.host.Take(), "ask delete 3, piano 38 down");
}

TEST(KeyDispatch, GameScreenAndTextFieldsTakeTheKeyboard) {
    KeyRig rig;
    rig.player.Take();
    rig.host.textEditing = true;
    rig.Press("", kKeyRControl);
    // Cleared before the game screen is set, so that each of the two has to block the key on its
    // own. The single check at the end covers both presses.
    rig.host.textEditing = false;
    rig.main.gameFrameDrawn = 1;
    rig.Press("", kKeyRControl);
    EXPECT_EQ(rig.player.Take(), "");
}

TEST(KeyDispatch, AKeyLetGoWhileTheKeyboardIsTakenIsLetGo) {
    // Held before a dialog, a text field or the game screen took the keyboard
    // and let go while it held it: when the keyboard is free again, no
    // modifier counts as held, no counter repeats the key and its piano note
    // was let go.
    struct Key {
        const char* name;
        uint32_t key;
    } const keys[] = {
        {"left Ctrl", kKeyLControl}, {"left Shift", kKeyLShift}, {"left Alt", kKeyLMenu},
        {"right Ctrl (Play Song)", kKeyRControl}, {"right Shift (Record Pattern)", kKeyRShift},
        {"right Alt", kKeyRMenu}, {"cursor down", kKeyDown}, {"a piano key", kKey0 + 3},
    };
    // Each taker sets the flags directly and can undo them, which isolates the effect of the
    // keyboard being taken from the commands that would normally open these screens. The lambdas
    // capture nothing, so they convert to plain function pointers.
    struct Taker {
        const char* name;
        void (*take)(KeyRig&, bool);
    } const takers[] = {
        {"question box",
         [](KeyRig& r, bool on) {
             r.main.dialogOpen = on ? 1 : 0;
             r.host.visible[ScreenId::Dialog] = on;
         }},
        {"text field", [](KeyRig& r, bool on) { r.host.textEditing = on; }},
        {"game screen", [](KeyRig& r, bool on) { r.main.gameFrameDrawn = on ? 1 : 0; }},
    };
    for (const Taker& t : takers) {
        for (const Key& k : keys) {
            SCOPED_TRACE(std::string(k.name) + " let go in the " + t.name);
            KeyRig rig;
            // The digit needs a piano command for its press to arm a counter; for the other keys
            // the piano side reports -1.
            rig.host.pianoCommand = k.key == kKey0 + 3 ? 70 : -1;
            rig.keys.DispatchKey(k.key, true, true);
            t.take(rig, true);
            // Drops the lines of the press, so the text taken after the release holds the release
            // alone.
            rig.host.Take();
            // The taker is still active at this point. The release has to clear the modifier, the
            // counter and the note even though the same key's press would be refused now.
            rig.keys.DispatchKey(k.key, false, true);
            const std::string released = rig.host.Take();
            t.take(rig, false);
            EXPECT_EQ(rig.keys.ModifierSet(), 0);
            EXPECT_FALSE(rig.host.ctrl || rig.host.alt || rig.host.shift);
            EXPECT_FALSE(rig.input.AnyRepeatCounting());
            EXPECT_NE(released.find("piano " + std::to_string(k.key) + " up"), std::string::npos) << released;
        }
    }
}

// The press moves at once and arms the counter with 7. Seven polls then pass without a move, the
// eighth moves to row 2, and the ninth and tenth to rows 3 and 4.
TEST(KeyRepeat, FiresOnThePressOnTheEighthTickThenEveryTick) {
    KeyRig rig;
    ASSERT_EQ(rig.config.TICKS_DELAY_KEYB, 7);
    rig.player.row = 0;
    rig.keys.DispatchKey(kKeyDown, true, true);
    // The first element is the row after the press, so the index in the list equals the number of
    // polls made.
    std::vector<int> rows{rig.player.row};
    for (int tick = 1; tick <= 10; ++tick) {
        rig.keys.PollKeyRepeat();
        rows.push_back(rig.player.row);
    }
    EXPECT_EQ(rows, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4}));
    rig.keys.DispatchKey(kKeyDown, false, true);
    // One poll after the release is enough to show that it stopped, because the counter was
    // already past its delay and would have moved on this tick.
    rig.keys.PollKeyRepeat();
    EXPECT_EQ(rig.player.row, 4);
}

TEST(KeyRepeat, HeldKeysRepeatTheSameInEveryModifierSet) {
    // "Jump 16 lines downwards" bound to a free key under each modifier set:
    // held, it moves on the press, waits TICKS_DELAY_KEYB ticks, then moves
    // every tick; the same key under the other sets does nothing.
    struct Case {
        const char* mods;
        uint8_t ctrl, alt, shift;
    };
    const Case cases[] = {
        {"", 0, 0, 0},   {"C", 1, 0, 0},  {"S", 0, 0, 1},  {"CS", 1, 0, 1},
        {"A", 0, 1, 0},  {"CA", 1, 1, 0}, {"SA", 0, 1, 1}, {"CSA", 1, 1, 1},
    };
    // The first value is the press, the next seven are the delay, and the last three are polls 8
    // to 10, each 16 rows further. Reaching 64 is why the rig needs the longer pattern.
    const std::vector<int> wanted{16, 16, 16, 16, 16, 16, 16, 16, 32, 48, 64};
    for (const Case& c : cases) {
        KeyRig rig;
        rig.BigPattern();
        // The binding is changed in place in the rig's own table, after the dispatcher was built.
        // The dispatcher has to look at that same configuration for the new key to work.
        KeyCommand* k = rig.config.keyTable.Get(int(KeyCmd::Jump16LinesDownwards));
        k->key = kKeyApostrophe;
        k->ctrl = c.ctrl;
        k->alt = c.alt;
        k->shift = c.shift;
        // A command whose repeat flag is off would fail the row comparison for a reason unrelated
        // to modifiers, so this is settled first.
        ASSERT_TRUE(k->repeat);
        rig.Hold(c.mods, true);
        rig.keys.DispatchKey(kKeyApostrophe, true, true);
        std::vector<int> rows{rig.player.row};
        for (int tick = 1; tick <= 10; ++tick) {
            rig.keys.PollKeyRepeat();
            rows.push_back(rig.player.row);
        }
        EXPECT_EQ(rows, wanted) << "held with \"" << c.mods << "\"";
        // Let go of the modifiers: the key's counter under them is not polled.
        rig.Hold(c.mods, false);
        // With no modifiers in the case nothing was let go, so polling here would rightly repeat
        // and move past row 64.
        if (*c.mods) {
            for (int tick = 0; tick < 5; ++tick) rig.keys.PollKeyRepeat();
            EXPECT_EQ(rig.player.row, 64) << c.mods;
            // Puts the original set back so that the polls after the key's release look at the
            // counter that was running; under another set they would pass without proving that it
            // stopped.
            rig.Hold(c.mods, true);
        }
        rig.keys.DispatchKey(kKeyApostrophe, false, true);
        EXPECT_FALSE(rig.input.AnyRepeatCounting()) << c.mods << ": the release stops every counter";
        rig.keys.PollKeyRepeat();
        EXPECT_EQ(rig.player.row, 64) << c.mods;
        rig.Hold(c.mods, false);
    }
}

TEST(KeyRepeat, TwoKeysHeldRepeatInKeyOrder) {
    // Down (key 61) and Page Down (key 73) held: each tick runs the lower
    // key's command first, as a walk over every key would.
    KeyRig rig;
    rig.BigPattern();
    // Page Down goes first on purpose, so that the order of the counters found below cannot come
    // from the order of pressing. The two presses give 16 + 1 = 17.
    rig.keys.DispatchKey(kKeyNext, true, true);
    rig.keys.DispatchKey(kKeyDown, true, true);
    EXPECT_EQ(rig.player.row, 17);
    std::vector<uint32_t> counting;
    std::vector<RepeatSlot> slots;
    rig.input.CountingRepeats(0, &slots);
    for (const RepeatSlot& s : slots) counting.push_back(s.key);
    EXPECT_EQ(counting, (std::vector<uint32_t>{kKeyDown, kKeyNext}));
    // The eighth tick is the first on which the counters fire, and both do so once: 17 + 1 + 16 =
    // 34. After Down is let go, the next tick adds 16 from Page Down alone and gives 50.
    for (int tick = 1; tick <= 8; ++tick) rig.keys.PollKeyRepeat();
    EXPECT_EQ(rig.player.row, 17 + 1 + 16);
    rig.keys.DispatchKey(kKeyDown, false, true);
    rig.keys.PollKeyRepeat();
    EXPECT_EQ(rig.player.row, 34 + 16);
}

TEST(KeyRepeat, PageDownRepeatsSixteenLines) {
    KeyRig rig;
    rig.BigPattern();
    rig.keys.DispatchKey(kKeyNext, true, true);
    EXPECT_EQ(rig.player.row, 16);
    // Seven ticks use up the delay without a move, and from then on each further tick adds a whole
    // page.
    for (int tick = 1; tick <= 7; ++tick) rig.keys.PollKeyRepeat();
    EXPECT_EQ(rig.player.row, 16);
    rig.keys.PollKeyRepeat();
    EXPECT_EQ(rig.player.row, 32);
    rig.keys.PollKeyRepeat();
    EXPECT_EQ(rig.player.row, 48);
}

// A held digit on the effect column repeats its entry when edit mode is on and the player is
// stopped. Both other combinations must leave the row alone.
TEST(KeyRepeat, EditRepeatsOnlyInEditModeWhileStopped) {
    struct Case {
        bool edit, playing;
        int moves;
    };
    for (const Case c : {Case{true, false, 3}, Case{false, false, 0}, Case{true, true, 0}}) {
        KeyRig rig;
        rig.main.SetVisibleChannelCount(8);
        rig.main.cursorColumnNext = 5;
        if (c.edit) rig.main.ToggleEditMode();
        rig.Frame();
        rig.player.playing = c.playing;
        rig.keys.DispatchKey(kKey0 + 1, true, true);
        // Read after the press, so the press's own step is not counted. Ten ticks minus the delay
        // of seven leave three moves.
        const int start = rig.player.row;
        for (int tick = 0; tick < 10; ++tick) rig.keys.PollKeyRepeat();
        EXPECT_EQ(rig.player.row - start, c.moves) << c.edit << c.playing;
    }
}

// The counter belongs to the modifier set it was armed under. Once Shift is up the polls look at
// another set, so Tab neither goes on to previous tracks nor changes over to next ones.
TEST(KeyRepeat, RepeatFollowsTheModifiersHeldNow) {
    KeyRig rig;
    rig.Hold("S", true);
    rig.keys.DispatchKey(kKeyTab, true, true);   // previous track, armed under Shift
    rig.Hold("S", false);
    EXPECT_EQ(rig.main.cursorChannelNext, 15);
    for (int tick = 0; tick < 10; ++tick) rig.keys.PollKeyRepeat();
    EXPECT_EQ(rig.main.cursorChannelNext, 15);   // Shift let go: that counter is not polled
    // Still the full delay of 7 after ten polls: the counter is left as it was rather than counted
    // down unseen.
    EXPECT_EQ(rig.input.GetRepeatCounter(kKeyTab, 2, 8), 7u);
}

// The offset runs from -48 to 24 in steps of 12, and a step past either end is dropped. F1 alone
// sets the lowest octave directly, while with Ctrl and Alt it steps down by one.
TEST(KeyDispatch, OctaveKeysStayWithinTheirRange) {
    struct Case {
        int32_t start;
        const char* mods;
        uint32_t key;
        int32_t after;
    };
    const Case cases[] = {
        {-48, "CA", kKeyF1, -48},      // down at the bottom: nothing
        {24, "CA", kKeyF1 + 1, 24},    // up at the top: nothing
        {-12, "CA", kKeyF1 + 1, 0},
        {12, "", kKeyF1, -48},         // octave 1 directly
    };
    for (const Case& c : cases) {
        KeyRig rig;
        m_nOctaveOffset = c.start;
        rig.Press(c.mods, c.key);
        EXPECT_EQ(m_nOctaveOffset, c.after) << c.start << " " << c.mods << c.key;
    }
    m_nOctaveOffset = 0;
}

// A list key acts on the instruments (0), synths (1) or effects (2), depending on which screens
// are shown. The last rows fix the precedence: disk operations decide first, and synths win over
// effects when both lists are visible.
TEST(KeyDispatch, ListKeysFollowTheActiveList) {
    struct Case {
        std::vector<ScreenId> shown;
        int diskOpKind;
        bool mixerSynths;
        int list;
    };
    const Case cases[] = {
        {{}, 1, false, 0},
        {{ScreenId::SynthList}, 1, false, 1},
        {{ScreenId::MultiFx}, 1, false, 2},
        {{ScreenId::Mixer}, 1, true, 1},
        {{ScreenId::Mixer}, 1, false, 0},
        {{ScreenId::DiskOp}, 3, false, 1},
        {{ScreenId::DiskOp}, 4, false, 2},
        {{ScreenId::DiskOp}, 2, false, 0},
        // The disk operations' kind comes before the lists below them.
        {{ScreenId::DiskOp, ScreenId::MultiFx}, 3, false, 1},
        {{ScreenId::DiskOp, ScreenId::SynthList}, 4, false, 2},
        {{ScreenId::MultiFx, ScreenId::SynthList}, 1, false, 1},
    };
    for (const Case& c : cases) {
        KeyRig rig;
        for (ScreenId id : c.shown) rig.host.visible[id] = true;
        rig.host.diskOpKind = c.diskOpKind;
        rig.main.mixerShowsSynths = c.mixerSynths ? 1 : 0;
        EXPECT_EQ(int(rig.main.GetActiveList()), c.list) << (c.shown.empty() ? -1 : SlotOf(c.shown.front())) << " kind " << c.diskOpKind;
        // The digit on the numpad picks that entry of the active list. The other two lists are
        // checked to remain on entry 1, so a key that changed more than one list would fail.
        rig.Press("", kKeyNumpad1 + 4);   // entry 5 of the active list
        EXPECT_EQ(rig.main.curInstrumentNext, c.list == 0 ? 5u : 1u) << (c.shown.empty() ? -1 : SlotOf(c.shown.front())) << " kind " << c.diskOpKind;
        EXPECT_EQ(rig.main.curSynthNext, c.list == 1 ? 5u : 1u) << (c.shown.empty() ? -1 : SlotOf(c.shown.front())) << " kind " << c.diskOpKind;
        EXPECT_EQ(rig.main.curEffectNext, c.list == 2 ? 5u : 1u) << (c.shown.empty() ? -1 : SlotOf(c.shown.front())) << " kind " << c.diskOpKind;
    }
}
