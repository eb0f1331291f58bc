#pragma once
// The key-command dispatcher: answers an open question box, matches a key
// event against the 210 key commands in their fixed order, runs the bound
// operation, keeps the left Ctrl/Alt/Shift state and arms the key-repeat
// counters; PollKeyRepeat turns held keys into repeated commands.
// Main thread only.
#include <cstdint>
#include <vector>

#include "app/gui/GuiLinks.h"
#include "app/input/Input.h"

class GConfig;
class GMain;

// Octave offset in semitones added to piano notes (-48..24 in steps of 12).
extern int32_t m_nOctaveOffset;
constexpr int32_t kOctaveOffsetMin = -48;
constexpr int32_t kOctaveOffsetMax = 24;

// A note's preview track when none is playing.
constexpr uint16_t kNoPreviewTrack = 256;

class EditorKeyDispatcher : public KeyDispatcher {
public:
    // The settings give the key table, repeat flags and repeat delay; the input
    // device holds the repeat counters. None is owned.
    EditorKeyDispatcher(GMain& main, GConfig& config, GInput& input);

    void DispatchKey(uint32_t key, bool pressed, bool real) override;
    void PollKeyRepeat() override;
    // Key command k bound to key, with the modifiers (when checked) as held.
    bool MatchCommand(uint32_t key, int k, bool checkModifiers) const;
    // Alt + cursor keys: posts the start or the extension of a block selection.
    void TrackBlockSelection(bool alt);
    // The window lost the focus: no modifier counts as held any more.
    void ClearModifiers();

    bool IsCtrlDown() const { return m_ctrl; }
    bool IsAltDown() const { return m_alt; }
    bool IsShiftDown() const { return m_shift; }
    // Ctrl 1 + Shift 2 + Alt 4.
    int ModifierSet() const { return (m_ctrl ? 1 : 0) | (m_shift ? 2 : 0) | (m_alt ? 4 : 0); }

private:
    // Runs command k if its condition holds; false when the walk goes on.
    bool RunCommand(int k);
    void AnswerQuestion(bool yes);
    void PlayCellOnTrack(int track);
    void ShareModifiers();
    // A left Ctrl, Shift or Alt key sets its flag (the right ones are ordinary keys).
    void TrackModifier(uint32_t key, bool pressed);
    // A key's release: its piano note ends and its repeat counters stop (a
    // left modifier keeps its counters unless it played a note).
    void LetGo(uint32_t key);
    // A key that reaches no command while a text field, a question box or the
    // game screen holds the keyboard: the modifiers still follow it, and its
    // release is still a release when the keyboard is free again.
    void KeyOutsideTheWalk(uint32_t key, bool pressed);

    GMain& m_main;
    GConfig& m_config;
    GInput& m_input;
    bool m_ctrl = false, m_alt = false, m_shift = false;
    bool m_beginSelection = false;   // raised each time Alt goes down
    std::vector<RepeatSlot> m_counting;  // the counters a repeat poll walks
};
