// Edit commands: cells, notes, digits, macros, rows, transport, channels,
// the order list, the instrument/synth/effect lists and plug-in parameters.
#include <algorithm>

#include "app/config/GConfig.h"
#include "app/config/SettingsFiles.h"
#include "app/editor/EditorPlayer.h"
#include "app/editor/GMain.h"
#include "app/editor/KeyDispatcher.h"
#include "engine/mixer/SndEngine.h"
#include "engine/model/Instrument.h"
#include "engine/model/Sample.h"
#include "engine/model/SharedValue.h"
#include "engine/model/Song.h"
#include "engine/plugins/MultiFx.h"
#include "engine/plugins/Synth.h"

namespace {

// Highest number SelectNextInList reaches in the instrument and synth lists; numbers there start
// at 1.
constexpr int kListMax = 128;
constexpr int kEffectListMax = 10;  // every effect slot
constexpr int kParamRowsShown = 12;
constexpr float kParamStep = 0.001f;

// Edits a local copy of the cell and writes it back whole, so fields that change leaves alone keep
// their values. A null cell is accepted, which lets callers pass the result of GetCell straight
// in.
template <typename F>
void ChangeCell(PatternCell* cell, F change) {
    if (!cell) return;
    PatternCell value = ReadCell(cell);
    change(value);
    WriteCell(cell, value);
}

}  // namespace

// --- the pattern under the cursor ---

void GMain::EnsureCurrentPattern() {
    Song* s = m_player->GetSong();
    if (!s) return;
    Pattern* pattern = nullptr;
    int32_t row = 0, number = 0, listPos = 0;
    // Called for the pattern number; the pattern it returns is replaced by the next line.
    m_player->GetCurrentPlayPos(&pattern, &row, &number, &listPos);
    pattern = m_player->GetCurrentPattern();
    // If the song's own slot holds the pattern the player is on, it is a real one and can be
    // edited as it is.
    if (pattern && s->GetPattern(number) == pattern) return;
    // The player handed out its shared empty pattern: make the real one.
    Pattern* made = new Pattern();
    if (!s->SetPattern(number, made)) return;
    // curPattern follows when it was null or pointed at the pattern just replaced; if it shows
    // some other pattern it stays there. The paste methods read it right after this call.
    if (curPattern == pattern || !curPattern) curPattern = made;
}

PatternCell* GMain::CursorCell() {
    // Must come before the pattern is fetched, since it may put a new one in place. The cell is
    // then found by the pending channel and the player's row, so an edit follows a cursor move
    // made just before it.
    EnsureCurrentPattern();
    Pattern* pattern = m_player->GetCurrentPattern();
    return pattern ? pattern->GetCell(cursorChannelNext, m_player->GetPlayPosRow()) : nullptr;
}

void GMain::ThenAdvance() {
    // During playback the player moves the row, and an extra step would skip rows. When stopped, a
    // cursorAdd of 0 keeps the cursor in place.
    if (!m_player->IsPlaying()) AdvanceCursor(cursorAdd);
}

void GMain::SetCellInstrument(uint8_t v) {
    ChangeCell(CursorCell(), [v](PatternCell& c) { c.instrument = v; });
}

void GMain::SetCellVolume(uint16_t v, uint32_t channel, int32_t row) {
    EnsureCurrentPattern();
    Pattern* pattern = m_player->GetCurrentPattern();
    if (!pattern) return;
    // A channel of 0xFFFFFFFF and a row of -1 stand for the cursor's own position. PlayNote passes
    // both explicitly, because its note may have gone to a record channel.
    const int ch = channel == 0xFFFFFFFFu ? cursorChannelNext : int(channel);
    const int r = row == -1 ? m_player->GetPlayPosRow() : row;
    ChangeCell(pattern->GetCell(ch, r), [v](PatternCell& c) { c.volume = v; });
}

void GMain::SetCellEffect(uint8_t v) {
    ChangeCell(CursorCell(), [v](PatternCell& c) { c.effect = v; });
}

void GMain::SetCellEffectParam(uint8_t v) {
    ChangeCell(CursorCell(), [v](PatternCell& c) { c.param = v; });
}

// --- notes ---

int GMain::WriteNote(int note, bool allowMultichannel, uint32_t* rowOut, bool fromMidi) {
    EnsureCurrentPattern();
    int channel = cursorChannelNext;
    bool usedRecordChannel = false;
    if (allowMultichannel) {
        // The target may have been muted or unmarked since the last note, so it is checked again
        // before use.
        RefreshRecordChannel();
        const bool multichannel =
            m_config && m_config->HasFlag(fromMidi ? GConfig::MULTICHANNEL_RECORD : GConfig::MULTICHANNEL_EDIT);
        if (multichannel && recordChannel != -1) {
            channel = recordChannel;
            usedRecordChannel = true;
        }
    }
    const int row = m_player->GetPlayPosRow();
    // Hands back the row that is used for the write below, so a caller adding velocity hits the
    // same cell even if playback has moved on.
    if (rowOut) *rowOut = uint32_t(row);
    Pattern* pattern = m_player->GetCurrentPattern();
    // Values from kNoteEmpty up are not pitches, so they are stored with instrument 0.
    const uint8_t instrument = note >= kNoteEmpty ? 0 : uint8_t(curInstrumentNext);
    ChangeCell(pattern ? pattern->GetCell(channel, row) : nullptr, [&](PatternCell& c) {
        c.note = uint8_t(note);
        c.instrument = instrument;
    });
    // Advances after the write, and only if the record target was used. Three notes played
    // together with channels 2, 5 and 9 marked therefore land on one channel each.
    if (usedRecordChannel) AdvanceRecordChannel();
    return channel;
}

void GMain::PlayNote(int note, bool absolute, int velocity, uint16_t* noteTrack) {
    int n = note + (absolute ? 0 : m_nOctaveOffset);
    // The clamp also makes n a valid index, so a noteTrack table needs kNoteMax + 1 entries. An
    // absolute note skips the octave offset.
    n = std::clamp(n, 0, int(kNoteMax));
    // A note still held from an earlier press is released first; its track number is about to be
    // overwritten, and nothing could stop it through the table afterwards.
    if (noteTrack && noteTrack[n] != kNoPreviewTrack) m_player->NoteOff(noteTrack[n], 0);
    const int track = m_player->PlayNote(uint8_t(n), uint8_t(curInstrument - 1), uint8_t(velocity));
    if (noteTrack) noteTrack[n] = track < 0 ? kNoPreviewTrack : uint16_t(track);
    // The note is heard in either mode, but it goes into the pattern only in edit mode.
    if (!IsEditMode()) return;
    uint32_t row = 0;
    // The absolute flag doubles as fromMidi here, so it chooses between the record and the edit
    // setting for multichannel writing.
    const int channel = WriteNote(n, true, &row, absolute);
    if (absolute && m_config && m_config->HasFlag(GConfig::RECORD_VELOCITY))
        SetCellVolume(uint16_t(velocity), uint32_t(channel), int32_t(row));
    ThenAdvance();
}

// --- digits and macros ---

bool GMain::EnterHexDigit(int digit) {
    // True is returned for the note column alone, where nothing is written; the other paths return
    // false, whether or not they changed the cell.
    if (cursorColumn == 0) return true;
    if (!IsEditMode()) return false;
    const int d = digit & 0x0F;
    switch (cursorColumn) {
    // Replaces the high digit and keeps the low one: 0x25 with digit 7 gives 5 + 112 = 117, or
    // 0x75. Digit 9 would give 149 and is held at 128.
    case 1: SetCellInstrument(uint8_t(std::min((cellInstrument & 0x0F) + 16 * d, 128))); break;
    case 2: SetCellInstrument(uint8_t(std::min((cellInstrument & 0xF0) + d, 128))); break;
    case 3:
        // A volume above kVolumeMax has no digits to keep, so the low digit starts at 0. Otherwise
        // 0x35 with digit 4 becomes 64 + 5 = 0x45. Digits above 8 leave the volume alone, yet the
        // cursor still advances.
        if (d <= 7) SetCellVolume(uint16_t(cellVolume <= kVolumeMax ? 16 * d + (cellVolume & 0x0F) : 16 * d));
        else if (d == 8) SetCellVolume(kVolumeMax);
        break;
    case 4:
        // A volume of exactly kVolumeMax matches neither branch and stays as it is. Above it the
        // digit alone becomes the new volume.
        if (cellVolume < kVolumeMax) SetCellVolume(uint16_t((cellVolume & 0xF0) + d));
        else if (cellVolume > kVolumeMax) SetCellVolume(uint16_t(d));
        break;
    case 5: SetCellEffect(uint8_t(d)); break;
    case 6: SetCellEffectParam(uint8_t((cellParam & 0x0F) + 16 * d)); break;
    case 7: SetCellEffectParam(uint8_t((cellParam & 0xF0) + d)); break;
    default: return false;
    }
    ThenAdvance();
    return false;
}

void GMain::WriteMacro(int k) {
    const CommandMacro* macro = env.GetMacro(k);
    if (!macro) return;
    // In the volume columns a macro stands for its volume, elsewhere for its effect and parameter.
    // ReadMacro makes the same split, so a macro is stored and replayed by the same columns.
    if (cursorColumn == 3 || cursorColumn == 4) {
        SetCellVolume(macro->volume);
    } else {
        SetCellEffect(uint8_t(macro->effect));
        SetCellEffectParam(uint8_t(macro->parameter));
    }
    // The setters look up the cursor cell afresh on each call, so the cursor may move only after
    // the last of them.
    ThenAdvance();
}

void GMain::ReadMacro(int k) {
    CommandMacro* macro = env.GetMacro(k);
    if (!macro) return;
    if (cursorColumn == 3 || cursorColumn == 4) {
        macro->volume = cellVolume;
    } else {
        macro->effect = cellEffect;
        macro->parameter = cellParam;
    }
    // The presets are saved with every macro taken from a cell, not at some later point.
    SaveEnvPresets(env);
}

// --- rows ---

void GMain::ShiftTrackDown(PatternTrack* track, int row) {
    if (!track) return;
    const int rows = track->GetNumRows();
    if (row < 0 || row >= rows) return;
    // Runs from the last row upwards so that each cell is read before it is overwritten. Inserting
    // at row 1 of A B C D gives A, empty, B, C, and D is dropped.
    for (int r = rows - 1; r > row; --r) WriteCell(track->GetCell(r), ReadCell(track->GetCell(r - 1)));
    WriteCell(track->GetCell(row), PatternCell());
}

void GMain::RemoveTrackCell(PatternTrack* track, int row) {
    if (!track) return;
    const int rows = track->GetNumRows();
    if (row < 0 || row >= rows) return;
    // Runs downwards for the same reason: removing row 1 of A B C D gives A C D, and the last row
    // is then emptied because it would hold D twice.
    for (int r = row; r < rows - 1; ++r) WriteCell(track->GetCell(r), ReadCell(track->GetCell(r + 1)));
    WriteCell(track->GetCell(rows - 1), PatternCell());
}

void GMain::InsertNote() {
    if (Pattern* pattern = m_player->GetCurrentPattern())
        ShiftTrackDown(pattern->GetTrack(cursorChannelNext), m_player->GetPlayPosRow());
    // Moves exactly one row, whatever cursorAdd says and also during playback, unlike ThenAdvance.
    AdvanceCursor(1);
}

void GMain::InsertLineAllTracks() {
    if (Pattern* pattern = m_player->GetCurrentPattern()) {
        // Covers all tracks of the pattern, not just the song's channels, so hidden tracks stay in
        // step with the visible ones.
        for (int t = 0; t < kPatternTracks; ++t) ShiftTrackDown(pattern->GetTrack(t), m_player->GetPlayPosRow());
    }
    AdvanceCursor(1);
}

void GMain::DeletePreviousNote() {
    if (Pattern* pattern = m_player->GetCurrentPattern()) {
        const int row = m_player->GetPlayPosRow();
        // Removes the cell above the cursor. From row 5, row 4 goes, the rest moves up, and the
        // cursor then steps to row 4 and stays on the same note. On row 0 the first cell is
        // removed and the cursor wraps to the last row.
        RemoveTrackCell(pattern->GetTrack(cursorChannelNext), row > 0 ? row - 1 : 0);
    }
    RowUpWrapping();
}

void GMain::DeleteLineAllTracks() {
    if (Pattern* pattern = m_player->GetCurrentPattern()) {
        // Removes the cursor's own row, where DeletePreviousNote takes the one above it.
        for (int t = 0; t < kPatternTracks; ++t) RemoveTrackCell(pattern->GetTrack(t), m_player->GetPlayPosRow());
    }
    RowUpWrapping();
}

// --- transport ---

void GMain::PlaySong() {
    editModeNext = 0;
    // As used by these commands, PostPlay takes 0 for the song and 1 for the pattern, and 2 and 3
    // for the same two from the current position.
    m_player->PostPlay(0);
}

void GMain::PlaySongFromPosition() {
    editModeNext = 0;
    m_player->PostPlay(2);
}

void GMain::RecordSong() {
    editModeNext = 1;
    m_player->PostPlay(0);
}

void GMain::PlayPattern() {
    editModeNext = 0;
    m_player->PostPlay(1);
}

void GMain::PlayPatternFromPosition() {
    editModeNext = 0;
    m_player->PostPlay(3);
}

void GMain::RecordPattern() {
    editModeNext = 1;
    m_player->PostPlay(1);
}

void GMain::StopOrLeaveRecord() {
    // Does nothing when already stopped, so edit mode survives; StopOrToggleEdit is the command
    // that switches it in that state.
    if (!m_player->IsPlaying()) return;
    m_player->PostStop(0, 1);
    editModeNext = 0;
}

void GMain::StopOrToggleEdit() {
    if (m_player->IsPlaying()) {
        m_player->PostStop(0, 0);
        editModeNext = 0;
    } else {
        m_player->PostStop(0, 1);
        editModeNext = !editModeNext;
    }
}

// --- channels ---

void GMain::AddChannels() {
    Song* s = m_player->GetSong();
    // Channels come in pairs: 62 grows to 64, and a song that already has kPatternTracks channels
    // is left alone.
    if (s && s->GetNumChannels() < kPatternTracks) s->SetNumChannels(s->GetNumChannels() + 2);
}

void GMain::RemoveChannels() {
    Song* s = m_player->GetSong();
    if (!s || s->GetNumChannels() <= 1) return;
    const int old = s->GetNumChannels();
    s->SetNumChannels(old - 2);
    if (old < 66) {
        // Releases every track past the new count, so a note on a removed channel does not go on
        // sounding. Going from 10 channels to 8 releases tracks 8 and up.
        for (int t = std::max(0, old - 2); t < kPatternTracks; ++t) m_player->ReleaseTrack(t);
    }
    // Done after the count has changed, as the cursor or the view may still be on a channel that
    // is gone.
    ClampViewToChannels(s->GetNumChannels());
}

// --- order list and song position ---

void GMain::InsertOrderEntry() {
    Song* s = m_player->GetSong();
    if (!s) return;
    const int length = int(s->GetPatternPosLength());
    if (length < 255) s->SetPatternPosLength(uint32_t(length + 1));
    // Copies from the end backwards so that no entry is overwritten before it has moved. The
    // current entry ends up doubled: inserting at index 1 of 3 7 9 gives 3 7 7 9.
    for (int i = length - 1; i >= int(curOrderIndex); --i)
        s->SetPatternPosIndex(uint16_t(i + 1), uint8_t(s->GetPatternPosIndex(i)));
}

void GMain::DeleteOrderEntry() {
    const uint32_t length = m_player->GetPatternPosLength();
    // The order list keeps at least one entry.
    if (length < 2) return;
    m_player->SetPatternPosLength(length - 1);
    for (uint32_t i = curOrderIndex; i < length - 1; ++i)
        m_player->SetPatternPosIndex(int32_t(i), uint8_t(m_player->GetPatternPosIndex(int32_t(i + 1))));
}

void GMain::JumpToSongPosition(int n) {
    m_player->SetPatternListPos(n);
    m_player->JumpToPatternListPos(n);
}

void GMain::SetSongPosition(int n) { m_player->JumpToPatternListPos(n); }
void GMain::NextSongPosition() { m_player->NextPatternListPos(); }
void GMain::PrevSongPosition() { m_player->PrevPatternListPos(); }
void GMain::NextPatternNumber() { m_player->NextPattern(); }
void GMain::PrevPatternNumber() { m_player->PrevPattern(); }

// --- lists ---

void GMain::SelectInList(EditList list, int number) {
    // Splits a number that starts at 1 into a block of eight and an entry of 1 to 8: 8 is block 0,
    // entry 8, and 17 is block 2, entry 1. The number must be at least 1, since 0 would wrap in
    // the unsigned division.
    const uint32_t block = uint32_t(number - 1) / 8;
    const uint32_t entry = uint32_t(number) - 8 * block;
    switch (list) {
    case EditList::Synths:
        // The block is set before the entry because the entry counts within the chosen block.
        SetSynthBlock(block);
        SelectSynthInBlock(entry);
        break;
    case EditList::Effects:
        SetEffectBlock(block);
        SelectEffectInBlock(entry);
        break;
    default:
        SetInstrBlock(block);
        SelectInstrInBlock(entry);
        break;
    }
}

void GMain::SelectPrevInList() {
    const EditList list = GetActiveList();
    const int current = int(list == EditList::Synths ? curSynth : list == EditList::Effects ? curEffect : curInstrument);
    SelectInList(list, std::max(current - 1, 1));
}

void GMain::SelectNextInList() {
    const EditList list = GetActiveList();
    const int current = int(list == EditList::Synths ? curSynth : list == EditList::Effects ? curEffect : curInstrument);
    // Stops at the end of the list instead of wrapping: at 10 for effects and at 128 for the other
    // lists.
    SelectInList(list, std::max(std::min(current + 1, list == EditList::Effects ? kEffectListMax : kListMax), 1));
}

// --- plug-in parameters ---

MultiFx* GMain::CurrentEffect() const {
    // List numbers start at 1 and engine slots at 0, hence the subtraction; CurrentSynth does the
    // same.
    return m_player ? m_player->GetEngine().GetEffect(int(curEffect) - 1) : nullptr;
}

Synth* GMain::CurrentSynth() const {
    Song* s = m_player ? m_player->GetSong() : nullptr;
    return s ? s->GetSynth(int(curSynth) - 1) : nullptr;
}

namespace {

// One parameter of an effect or a synth nudged by delta, held within 0..1.
template <typename Plugin>
void StepParam(Plugin* plugin, int i, float delta) {
    if (plugin) plugin->SetParameter(i, std::clamp(plugin->GetParameter(i) + delta, 0.0f, 1.0f));
}

template <typename Plugin>
float ReadParam(Plugin* plugin, int i) {
    // A missing plug-in reads as 0, so callers need no check of their own.
    return plugin ? std::clamp(plugin->GetParameter(i), 0.0f, 1.0f) : 0.0f;
}

// The parameter list shows kParamRowsShown rows.
template <typename Plugin>
void ScrollParams(Plugin* plugin, int32_t* scroll, bool down) {
    if (!plugin) return;
    // The last scroll position still fills all rows: 30 parameters allow scrolling to 18. With 12
    // or fewer the limit is 0 and the list does not move.
    if (down && *scroll < std::max(kParamRowsShown, int(plugin->GetNumParams())) - kParamRowsShown) ++*scroll;
    else if (!down && *scroll >= 1) --*scroll;
}

}  // namespace

void GMain::IncEffectParam(int i) { StepParam(CurrentEffect(), i, kParamStep); }
void GMain::DecEffectParam(int i) { StepParam(CurrentEffect(), i, -kParamStep); }
void GMain::IncSynthParam(int i) { StepParam(CurrentSynth(), i, kParamStep); }
void GMain::DecSynthParam(int i) { StepParam(CurrentSynth(), i, -kParamStep); }

void GMain::SetEffectParam(int i, float v) {
    if (MultiFx* fx = CurrentEffect()) fx->SetParameter(i, v);
}

void GMain::SetSynthParam(int i, float v) {
    if (Synth* synth = CurrentSynth()) synth->SetParameter(i, v);
}

float GMain::GetEffectParam(int i) const { return ReadParam(CurrentEffect(), i); }
float GMain::GetSynthParam(int i) const { return ReadParam(CurrentSynth(), i); }
void GMain::ScrollEffectParamsDown() { ScrollParams(CurrentEffect(), &effectParamScrollNext, true); }
void GMain::ScrollSynthParamsDown() { ScrollParams(CurrentSynth(), &synthParamScrollNext, true); }
void GMain::ScrollEffectParamsUp() { ScrollParams(CurrentEffect(), &effectParamScrollNext, false); }
void GMain::ScrollSynthParamsUp() { ScrollParams(CurrentSynth(), &synthParamScrollNext, false); }

// --- advanced edit ---

namespace {

// Tracks and rows of one pattern that a scope visits.
struct CellSpan {
    // All four bounds are inclusive, so a whole pattern ends at its row count minus one.
    int c0, c1, r0, r1;
};

// Each cell of the span in place, a track's rows at a time. The visitor loads
// and stores only the fields it reads and changes, since the render thread may
// read the cells meanwhile.
template <typename F>
void VisitSpan(Pattern& pattern, const CellSpan& span, F visit) {
    for (int c = span.c0; c <= span.c1; ++c) {
        // Looks up the two end cells and walks the pointers between them, which relies on a
        // track's cells lying next to each other in memory. If either end is missing, the whole
        // track is skipped.
        PatternCell* first = pattern.GetCell(c, span.r0);
        PatternCell* last = pattern.GetCell(c, span.r1);
        if (!first || !last) continue;
        for (PatternCell* cell = first; cell <= last; ++cell) visit(*cell);
    }
}

}  // namespace

bool GMain::BlockSpan(const Pattern& pattern, int* c0, int* c1, int* r0, int* r1) const {
    if (!selectionActive) return false;
    *c0 = std::max(0, std::min(selStartChannel, selEndChannel));
    *c1 = std::min(kPatternTracks - 1, std::max(selStartChannel, selEndChannel));
    *r0 = std::max(0, std::min(selStartRow, selEndRow));
    *r1 = std::min(int(pattern.GetNumRows()) - 1, std::max(selStartRow, selEndRow));
    // False when the selection lies wholly below a shorter pattern: rows 40 to 50 in a 32-row
    // pattern give r0 = 40 and r1 = 31. Callers must not use the bounds after a false result.
    return *r0 < int(pattern.GetNumRows()) && *r0 <= *r1;
}

template <typename F>
void GMain::ForEachCell(TransposeScope scope, F visit) {
    // The pattern and song ranges cover the song's channels, not the hidden tracks past them.
    const int lastTrack = std::clamp(SongChannels(), 1, kPatternTracks) - 1;
    if (scope == TransposeScope::Song) {
        Song* s = m_player->GetSong();
        if (!s) return;
        // Each pattern has its own row count, so the span is built anew for each one; empty slots
        // are passed over.
        for (int i = 0; i < kSongPatterns; ++i)
            if (Pattern* p = s->GetPattern(i)) VisitSpan(*p, {0, lastTrack, 0, p->GetNumRows() - 1}, visit);
        return;
    }
    Pattern* pattern = m_player->GetCurrentPattern();
    if (!pattern) return;
    // Starts as the whole pattern. Track scope narrows the channels to the cursor's, block scope
    // replaces all four bounds, and pattern scope uses it unchanged.
    CellSpan span{0, lastTrack, 0, pattern->GetNumRows() - 1};
    if (scope == TransposeScope::Track) span.c0 = span.c1 = cursorChannel;
    else if (scope == TransposeScope::Block && !BlockSpan(*pattern, &span.c0, &span.c1, &span.r0, &span.r1)) return;
    VisitSpan(*pattern, span, visit);
}

void GMain::Transpose(TransposeScope scope, bool onlyCurrentInstrument, int step) {
    const uint32_t instrument = curInstrument;
    ForEachCell(scope, [&](PatternCell& cell) {
        const uint8_t note = LoadShared(cell.note);
        if (note >= kNoteEmpty) return;
        if (onlyCurrentInstrument && LoadShared(cell.instrument) != instrument) return;
        // Each note is clamped by itself, so a chord pushed against the limit loses its intervals:
        // kNoteMax - 1 and kNoteMax moved up by 2 both become kNoteMax, and moving down again does
        // not part them.
        const uint8_t moved = uint8_t(std::clamp(int(note) + step, 0, int(kNoteMax)));
        if (moved != note) StoreShared(cell.note, moved);
    });
}

void GMain::RemapInstrument(TransposeScope scope) {
    const uint32_t from = sourceInstrument, to = curInstrument;
    // Changes the numbers stored in the cells; the instruments themselves stay in their slots.
    ForEachCell(scope, [&](PatternCell& cell) {
        if (LoadShared(cell.instrument) == from) StoreShared(cell.instrument, uint8_t(to));
    });
}

void GMain::InterpolateBlockEffect() {
    Pattern* pattern = m_player->GetCurrentPattern();
    int c0 = 0, c1 = 0, first = 0, last = 0;
    if (!pattern || !BlockSpan(*pattern, &c0, &c1, &first, &last)) return;
    constexpr int kShortestRamp = 3;
    const int span = last - first;
    // A ramp needs at least 4 rows, with two between its ends. The test also keeps a one-row block
    // from dividing by zero below.
    if (span < kShortestRamp) return;
    for (int c = c0; c <= c1; ++c) {
        // Both ends are read before the loop, which rewrites them along with the rows between.
        const PatternCell head = ReadCell(pattern->GetCell(c, first));
        const int a = head.param, b = ReadCell(pattern->GetCell(c, last)).param;
        for (int j = first; j <= last; ++j) {
            ChangeCell(pattern->GetCell(c, j), [&](PatternCell& cell) {
                // The first row's effect is copied to all rows, while the parameter runs evenly
                // between the end values. From 0 to 64 over rows 0 to 4 it gives 0, 16, 32, 48 and
                // 64; fractions are cut towards the start value.
                cell.effect = head.effect;
                cell.param = uint8_t(a + (b - a) * (j - first) / span);
            });
        }
    }
}

namespace {
// Slot of a 1-based instrument number, -1 for none.
int SlotOf(uint32_t number) { return number >= 1 && number <= uint32_t(kSongInstruments) ? int(number) - 1 : -1; }
}  // namespace

void GMain::CopyInstrument() {
    Song* s = m_player->GetSong();
    const int from = SlotOf(sourceInstrument), to = SlotOf(curInstrument);
    Instrument* source = s && from >= 0 ? s->GetInstrument(from) : nullptr;
    if (!source || to < 0 || from == to) return;
    // Cloned before the audio stops, which keeps the interruption short, and a failed clone leaves
    // the song and the sound untouched.
    Instrument* copy = source->Clone();
    if (!copy) return;
    StopAudio(true);
    s->SetInstrument(uint16_t(to), copy);
    StartAudio();
}

void GMain::ExchangeInstruments() {
    Song* s = m_player->GetSong();
    const int a = SlotOf(sourceInstrument), b = SlotOf(curInstrument);
    if (!s || a < 0 || b < 0 || a == b) return;
    // One of the two slots may be empty, and the exchange then simply moves the instrument across.
    if (!s->GetInstrument(a) && !s->GetInstrument(b)) return;
    StopAudio(true);
    s->SwapInstruments(uint16_t(a), uint16_t(b));
    StartAudio();
}

void GMain::DeleteInstrument() {
    Song* s = m_player->GetSong();
    const int slot = SlotOf(curInstrument);
    // An empty slot returns here, so the audio is not interrupted for nothing.
    if (!s || slot < 0 || !s->GetInstrument(slot)) return;
    StopAudio(true);
    s->SetInstrument(uint16_t(slot), nullptr);
    StartAudio();
}

void GMain::CopySample() {
    Song* s = m_player->GetSong();
    const int from = SlotOf(sourceInstrument), to = SlotOf(curInstrument);
    Instrument* source = s && from >= 0 ? s->GetInstrument(from) : nullptr;
    if (!source || to < 0) return;
    Instrument* target = s->GetInstrument(to);
    if (!target) {
        // Into the empty slot before the audio stops: nothing plays from it yet.
        target = new Instrument();
        // The key map and a first sample are set up before the song receives the instrument, so it
        // is complete once it sits in the slot.
        target->ResetKeyMap();
        target->SetSample(0, new Sample(), true);
        s->SetInstrument(uint16_t(to), target);
    }
    const Sample* sample = source->GetSample(int(sourceSample));
    // Copying within one instrument is allowed as long as the two sample slots differ.
    if (!sample || (source == target && sourceSample == curSample)) return;
    Sample* copy = sample->Clone();
    if (!copy) return;
    StopAudio(true);
    // SetSample hands back the sample it replaced, which is deleted here. That has to happen while
    // the audio is stopped, as a playing note could still be reading it.
    delete target->SetSample(int(curSample), copy, true);
    StartAudio();
}

void GMain::ExchangeSamples() {
    Song* s = m_player->GetSong();
    const int a = SlotOf(sourceInstrument), b = SlotOf(curInstrument);
    if (!s || a < 0 || b < 0 || (a == b && sourceSample == curSample)) return;
    // Both instruments must exist here, whereas ExchangeInstruments accepts one empty slot and
    // CopySample creates a missing target.
    if (!s->GetInstrument(a) || !s->GetInstrument(b)) return;
    StopAudio(true);
    s->SwapSamples(uint16_t(a), uint16_t(sourceSample), uint16_t(b), uint16_t(curSample));
    StartAudio();
}

void GMain::DeleteSample() {
    Song* s = m_player->GetSong();
    const int slot = SlotOf(curInstrument);
    Instrument* target = s && slot >= 0 ? s->GetInstrument(slot) : nullptr;
    // Without a sample in the slot there is nothing to remove, and playback goes on undisturbed.
    if (!target || !target->GetSample(int(curSample))) return;
    StopAudio(true);
    delete target->SetSample(int(curSample), nullptr, true);
    StartAudio();
}
