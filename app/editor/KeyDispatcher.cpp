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

int32_t m_nOctaveOffset = 0;

namespace {

constexpr uint32_t kAnswerNo = kKeyA + ('N' - 'A');
constexpr uint32_t kAnswerYes = kKeyA + ('Y' - 'A');
constexpr uint32_t kKeyF8 = kKeyF1 + 7;

// The walk: 0-38, 40-52, 114, 53, 54, 55, 94-97, 98-113, 115-150, 201-209,
// 151-182, 183-189, 190-200 (39 is never dispatched).
constexpr int kChainLength = 209;
std::array<uint8_t, kChainLength> MakeChain() {
    std::array<uint8_t, kChainLength> chain{};
    int n = 0;
    auto range = [&](int from, int to) {
        for (int k = from; k <= to; ++k) chain[size_t(n++)] = uint8_t(k);
    };
    range(0, 38);
    range(40, 52);
    range(114, 114);
    range(53, 55);
    range(94, 113);
    range(115, 150);
    range(201, 209);
    range(151, 189);
    range(190, 200);
    return chain;
}
const std::array<uint8_t, kChainLength> kChain = MakeChain();

bool MatchesKeyAlone(int k) { return k >= 94 && k <= 97; }
bool IsSampleEditorCommand(int k) { return k >= 183 && k <= 189; }

constexpr ScreenId kOpenScreens141[] = {ScreenId::AdvEdit, ScreenId::About,   ScreenId::Config,
                                        ScreenId::DiskOp,  ScreenId::Help,    ScreenId::InstrEd,
                                        ScreenId::InsEExt, ScreenId::Pattern, ScreenId::SampleEd};
constexpr ScreenId kOpenScreens205[] = {ScreenId::MultiFx, ScreenId::InstrFlt, ScreenId::Mixer, ScreenId::ChanEd,
                                        ScreenId::SynthList};

}  // namespace

EditorKeyDispatcher::EditorKeyDispatcher(GMain& main, GConfig& config, GInput& input)
    : m_main(main), m_config(config), m_input(input) {}

bool EditorKeyDispatcher::MatchCommand(uint32_t key, int k, bool checkModifiers) const {
    const KeyCommand* command = m_config.keyTable.Get(k);
    if (!command || command->key != key) return false;
    if (!checkModifiers) return true;
    return (command->ctrl != 0) == m_ctrl && (command->alt != 0) == m_alt && (command->shift != 0) == m_shift;
}

void EditorKeyDispatcher::ShareModifiers() {
    if (EditorHost* host = m_main.Host()) host->SetModifiers(m_ctrl, m_alt, m_shift);
}

void EditorKeyDispatcher::ClearModifiers() {
    m_ctrl = m_alt = m_shift = false;
    ShareModifiers();
}

void EditorKeyDispatcher::TrackBlockSelection(bool alt) {
    if (!alt) return;
    if (m_beginSelection) m_main.beginSelectionRequest = 1;
    else m_main.extendSelectionRequest = 1;
    m_beginSelection = false;
}

void EditorKeyDispatcher::AnswerQuestion(bool yes) {
    EditorHost* host = m_main.Host();
    WidgetCallback callback = host ? host->TakeAnswer(yes) : nullptr;
    m_main.dialogOpen = 0;
    if (callback) callback(nullptr);
}

void EditorKeyDispatcher::PlayCellOnTrack(int track) {
    EditorPlayer* player = m_main.Player();
    Pattern* pattern = player->GetCurrentPattern();
    const PatternCell* cell = pattern ? pattern->GetCell(track, player->GetPlayPosRow()) : nullptr;
    if (!cell || player->IsTrackMuted(track)) return;
    const PatternCell value = ReadCell(cell);
    if (value.instrument == 0 || value.note >= kNoteEmpty) return;
    player->PlayNoteOnTrack(value.note, uint8_t(value.instrument - 1), track, 255);
}

void EditorKeyDispatcher::DispatchKey(uint32_t key, bool pressed, bool real) {
    EditorHost* host = m_main.Host();
    if (host && host->IsTextEditing()) return;

    if (m_main.dialogOpen && host && host->IsScreenVisible(ScreenId::Dialog)) {
        if (key == kAnswerNo) AnswerQuestion(false);
        else if (key == kAnswerYes || key == kKeyReturn) AnswerQuestion(true);
        return;
    }
    if (host) host->HideScreen(ScreenId::Dialog);
    if (m_main.gameFrameDrawn) return;

    int handled = -1;
    if (pressed) {
        const bool sampleEditor = host && host->IsScreenVisible(ScreenId::SampleEd);
        for (const uint8_t k : kChain) {
            if (IsSampleEditorCommand(k) && !sampleEditor) continue;
            if (!MatchCommand(key, k, !MatchesKeyAlone(k))) continue;
            if (RunCommand(k)) {
                handled = k;
                break;
            }
        }
    }

    if (handled < 0) {
        bool changed = true;
        if (key == kKeyLShift) m_shift = pressed;
        else if (key == kKeyLControl) m_ctrl = pressed;
        else if (key == kKeyLMenu) {
            if (pressed && !m_alt) m_beginSelection = true;
            m_alt = pressed;
        } else changed = false;
        if (changed) ShareModifiers();
        if (key == kKeyF8 && pressed && host) host->ToggleF8();
    } else if (real) {
        m_input.SetRepeatCounter(int(key), ModifierSet(), handled, uint32_t(m_config.TICKS_DELAY_KEYB));
    }

    const int piano = host ? host->NoteForKey(int(key), pressed) : -1;
    if (piano != -1 && real) {
        if (pressed) m_input.SetRepeatCounter(int(key), ModifierSet(), piano, uint32_t(m_config.TICKS_DELAY_KEYB));
        else m_input.ClearKeyCounters(int(key));
    }
    if (!pressed && key != kKeyLShift && key != kKeyLControl && key != kKeyLMenu) m_input.ClearKeyCounters(int(key));
}

void EditorKeyDispatcher::PollKeyRepeat() {
    const int modifiers = ModifierSet();
    EditorPlayer* player = m_main.Player();
    const bool editRepeats = m_main.IsEditMode() && player && !player->IsPlaying();
    for (int key = 0; key < GInput::kKeys; ++key) {
        for (int k = 0; k < kKeyCommandCount; ++k) {
            if (!m_config.IsRepeatCommand(k) && !(editRepeats && m_config.IsEditRepeatCommand(k))) continue;
            const uint32_t counter = m_input.GetRepeatCounter(key, modifiers, k);
            if (counter == GInput::kIdle) continue;
            if (counter == 0) DispatchKey(uint32_t(key), true, false);
            else m_input.SetRepeatCounter(key, modifiers, k, counter - 1);
        }
    }
}

bool EditorKeyDispatcher::RunCommand(int k) {
    GMain& m = m_main;
    EditorPlayer* player = m.Player();
    EditorHost* host = m.Host();
    if (!player) return false;
    const bool edit = m.IsEditMode();
    const int list = m.GetActiveList();
    auto advanceWhenStopped = [&] {
        if (!player->IsPlaying()) m.AdvanceCursor(m.cursorAdd);
    };

    switch (k) {
    case 0: m.PlaySong(); return true;
    case 1: m.PlayPattern(); return true;
    case 2: m.StopOrToggleEdit(); return true;
    case 3: m.CursorUpBy(16); return true;
    case 4: m.CursorDownBy(16); return true;
    case 5: m.GotoRow(0); return true;
    case 6: m.GotoRow(256); return true;
    case 7: m.NextChannel(); return true;
    case 8: m.PrevChannel(true); return true;
    case 9: {
        if (!edit) return false;
        uint32_t row = 0;
        switch (m.GetCursorColumn()) {
        case 0: m.WriteNote(kNoteEmpty, false, &row, false); break;
        case 1: case 2: m.SetCellInstrument(0); break;
        case 3: case 4: m.SetCellVolume(kVolumeEmpty); break;
        default: break;
        }
        advanceWhenStopped();
        return true;
    }
    case 10: if (!edit) return false; m.InsertNote(); return true;
    case 11: if (!edit) return false; m.DeletePreviousNote(); return true;
    case 12: m.CutTrack(); return true;
    case 13: m.CopyTrack(); return true;
    case 14: m.PasteTrack(); return true;
    case 15: m.CutPattern(); return true;
    case 16: m.CopyPattern(); return true;
    case 17: m.PastePattern(); return true;
    case 18: m.CutBlock(); return true;
    case 19: m.CopyBlock(); return true;
    case 20: m.PasteBlock(); return true;
    case 21: case 22: case 23: case 24: case 25: case 26: case 27:
        m_nOctaveOffset = kOctaveOffsetMin + 12 * (k - 21);
        return true;
    case 28: m.IncCursorAdd(); return true;
    case 29: m.DecCursorAdd(); return true;
    case 30: {
        if (!edit) return false;
        uint32_t row = 0;
        m.WriteNote(kNoteOff, true, &row, false);
        advanceWhenStopped();
        return true;
    }
    case 31: m.NextSongPosition(); player->SetPlayPosRow(0); return true;
    case 32: m.PrevSongPosition(); player->SetPlayPosRow(0); return true;
    case 33: m.NextPatternNumber(); return true;
    case 34: m.PrevPatternNumber(); return true;
    case 35: case 36: case 37: case 38:
        if (list == 0) m.SetInstrBlock((m.GetInstrBlock() & ~7u) + uint32_t(k - 35));
        else if (list == 1) m.SetSynthBlock((m.GetSynthBlock() & ~7u) + uint32_t(k - 35));
        return true;
    case 40: case 41: case 42: case 43: case 44: case 45: case 46: case 47: {
        const uint32_t entry = uint32_t(k - 39);
        if (list == 1) m.SelectSynthInBlock(entry);
        else if (list == 2) m.SelectEffectInBlock(entry);
        else m.SelectInstrInBlock(entry);
        return true;
    }
    case 48: {
        Song* s = player->GetSong();
        bool occupied = false;
        DeleteQuestion which = DeleteQuestion::Instrument;
        if (list == 1) {
            occupied = s && s->GetSynth(int(m.GetCurSynth()) - 1);
            which = DeleteQuestion::Synth;
        } else if (list == 2) {
            occupied = player->GetEngine().GetEffect(m.GetCurEffect()) != nullptr;
            which = DeleteQuestion::Effect;
        } else {
            occupied = s && s->GetInstrument(int(m.GetCurInstrument()) - 1);
        }
        if (occupied && host) {
            m.dialogOpen = 1;
            host->OpenDeleteQuestion(which);
        }
        return true;
    }
    case 49: {
        if (list != 0) return false;
        Song* s = player->GetSong();
        Instrument* instrument = s ? s->GetInstrument(int(m.GetCurInstrument()) - 1) : nullptr;
        if (!instrument || !instrument->GetSample(int(m.GetCurSample()))) return false;
        if (host) {
            m.dialogOpen = 1;
            host->OpenDeleteQuestion(DeleteQuestion::Sample);
        }
        return true;
    }
    case 50: m.SelectPrevInList(); return true;
    case 51: m.SelectNextInList(); return true;
    case 52: m.ToggleSolo(); return true;
    case 114: m.ToggleSoloChannel(); return true;
    case 53: m.PlaySongFromPosition(); return true;
    case 54:
        if (m.GetCursorColumn() != 0) return false;
        PlayCellOnTrack(m.cursorChannel);
        m.AdvanceCursor(m.cursorAdd);
        return true;
    case 55:
        for (int t = 0; t < kPatternTracks; ++t) PlayCellOnTrack(t);
        m.AdvanceCursor(m.cursorAdd);
        return true;
    case 94: TrackBlockSelection(m_alt); m.CursorUpOrExtend(m_alt); return true;
    case 95: TrackBlockSelection(m_alt); m.CursorDownOrExtend(m_alt); return true;
    case 96:
        TrackBlockSelection(m_alt);
        if (m_alt) m.PrevChannel(true);
        else m.CursorLeft();
        return true;
    case 97:
        TrackBlockSelection(m_alt);
        if (m_alt) m.NextChannel();
        else m.CursorRight();
        return true;
    case 115: case 116: case 117: case 118: m.GotoRow(16 * (k - 115)); return true;
    case 135:
        if (!edit) return false;
        {
            uint32_t row = 0;
            m.WriteNote(kNoteEmpty, false, &row, false);
        }
        m.SetCellInstrument(0);
        m.SetCellVolume(kVolumeEmpty);
        m.SetCellEffect(0);
        m.SetCellEffectParam(0);
        m.AdvanceCursor(m.cursorAdd);
        return true;
    case 136:
        if (!edit) return false;
        m.SetCellVolume(kVolumeEmpty);
        m.SetCellEffect(0);
        m.SetCellEffectParam(0);
        m.AdvanceCursor(m.cursorAdd);
        return true;
    case 137:
        if (!edit) return false;
        m.SetCellEffect(0);
        m.SetCellEffectParam(0);
        m.AdvanceCursor(m.cursorAdd);
        return true;
    case 138: if (!edit) return false; m.InsertLineAllTracks(); return true;
    case 139: if (!edit) return false; m.DeleteLineAllTracks(); return true;
    case 140: m.RecordPattern(); return true;
    case 150:
        if (host) {
            host->OpenScreen(ScreenId::Pattern);
            host->OpenScreen(ScreenId::Transport);
        }
        return true;
    case 201: if (host) host->OpenScreen(ScreenId::FunGame); return true;
    case 202: if (host) host->OpenScreen(ScreenId::FunVis); return true;
    case 203: if (host) host->OpenScreen(ScreenId::SongInfo); return true;
    case 204: if (host) host->OpenZapDialog(); return true;
    case 184: case 185: case 190: case 191: case 192: return true;
    case 183: if (host) host->SampleEdit(SampleEditOp::SelectAll); return true;
    case 186: if (host) host->SampleEdit(SampleEditOp::Cut); return true;
    case 187: if (host) host->SampleEdit(SampleEditOp::Copy); return true;
    case 188: if (host) host->SampleEdit(SampleEditOp::Paste); return true;
    case 189: if (host) host->SampleEdit(SampleEditOp::Crop); return true;
    case 193: if (m_nOctaveOffset > kOctaveOffsetMin) m_nOctaveOffset -= 12; return true;
    case 194: if (m_nOctaveOffset < kOctaveOffsetMax) m_nOctaveOffset += 12; return true;
    case 195: m.PlayPatternFromPosition(); return true;
    case 196: case 197: case 198: case 199: m.SetInstrBlock((m.GetInstrBlock() & ~7u) + uint32_t(k - 192)); return true;
    case 200: m.SetInstrBlock(m.GetInstrBlock() ^ 8u); return true;
    default: break;
    }
    if (k >= 98 && k <= 113) return !m.EnterHexDigit(k - 98);
    if (k >= 119 && k <= 134) {
        m.GotoChannel(k - 119);
        return true;
    }
    if (k >= 141 && k <= 149) {
        if (host) host->OpenScreen(kOpenScreens141[k - 141]);
        return true;
    }
    if (k >= 205 && k <= 209) {
        if (host) host->OpenScreen(kOpenScreens205[k - 205]);
        return true;
    }
    if (k >= 151 && k <= 160) {
        if (!edit) return false;
        m.WriteMacro(k - 151);
        return true;
    }
    if (k >= 161 && k <= 170) {
        m.ReadMacro(k - 161);
        return true;
    }
    if (k >= 171 && k <= 182) {
        static constexpr TransposeScope kScopes[3] = {TransposeScope::Track, TransposeScope::Pattern,
                                                      TransposeScope::Block};
        const int index = (k - 171) / 2;            // 0..5
        const int step = (k - 171) % 2 == 0 ? -1 : 1;
        m.Transpose(kScopes[index % 3], index < 3, step);
        return true;
    }
    return false;
}
