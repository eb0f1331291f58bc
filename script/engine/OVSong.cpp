/*
 * Lets scripts read and edit songs and their patterns through wrapper objects. A method typically
 * reads its arguments, asks the wrapper for the object behind it, warns if that is gone, checks
 * the ranges and then reads or changes the model. Pattern wrappers keep their song wrapper alive
 * by holding a reference. Changes to pattern or instrument slots and to row counts run under a
 * CurrentSongEdit, which pauses the audio if the player is using that song; a new BPM or tempo is
 * also passed to the player.
 */
#include <string>

#include "engine/model/Instrument.h"
#include "engine/model/Pattern.h"
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "script/core/ScriptLog.h"
#include "script/engine/EngineWrappers.h"

const NamedScriptTypeInfo kOVSongType("OVSong");
const NamedScriptTypeInfo kOVPatternType("OVPattern");

namespace {

constexpr int32_t kScriptBpmMin = int32_t(kSongMinBpm);
constexpr int32_t kScriptBpmMax = int32_t(kSongMaxBpm);
constexpr int32_t kScriptTempoMax = int32_t(kSongMaxTempo);
constexpr int32_t kSongLengthMax = 255;
// Positions count from 0, so this is the last one in a list of the maximum length 255.
constexpr int32_t kRestartMax = 254;
constexpr int32_t kNewSongChannels = 4;
constexpr int32_t kScriptEffectMax = 15;
constexpr uint8_t kScriptInstrMax = 128;
constexpr int32_t kParamMax = 255;

constexpr const char* kSongGone = "The song of this object no longer exists";
constexpr const char* kPatternGone = "The pattern of this object no longer exists";

struct SongClass : ScriptClass<SongClass, OVSong> {
    static constexpr const char* kName = "OVSong";
    static const ScriptMethod kMethods[];
};

struct PatternClass : ScriptClass<PatternClass, OVPattern> {
    static constexpr const char* kName = "OVPattern";
    static const ScriptMethod kMethods[];
};

// The arguments from arg on, joined without separator.
std::string JoinedArguments(lua_State* L, int arg) {
    std::string text;
    ScriptVM* vm = GetScriptVM(L);
    // Each further argument is appended as it comes: the arguments "My", " " and "Song" give "My
    // Song". With no arguments the text is empty.
    for (int i = arg; i <= vm->GetTop(); ++i) text += vm->CheckString(i);
    return text;
}

// A wrapper can outlive its song, so methods fetch the song through here on each call and leave it
// alone when this returns null.
Song* LiveSong(lua_State* L, OVSong* s) {
    Song* song = s->Get();
    if (!song) ScriptWarning(L, "%s", kSongGone);
    return song;
}

int NewSong(lua_State* L) {
    auto* song = new Song;
    // A new song starts with one order position and restart 0, which keeps the restart inside the
    // list. The wrapper owns it until a handover.
    song->SetNumChannels(kNewSongChannels);
    song->SetPatternPosLength(1);
    song->SetPatternPosRestart(0);
    return PushNewObject(L, new OVSong(song, true));
}

int GetTitle(lua_State* L, OVSong* s, int, int results) {
    if (Song* song = LiveSong(L, s)) PushResultCString(L, song->GetTitle(), results);
    return results;
}

int SetTitle(lua_State* L, OVSong* s, int arg, int results) {
    const std::string title = JoinedArguments(L, arg);
    if (Song* song = LiveSong(L, s)) song->SetTitle(title.c_str());
    return results;
}

int GetComments(lua_State* L, OVSong* s, int, int results) {
    if (Song* song = LiveSong(L, s)) PushResultCString(L, song->GetComments(), results);
    return results;
}

int SetComments(lua_State* L, OVSong* s, int arg, int results) {
    const std::string comments = JoinedArguments(L, arg);
    Song* song = LiveSong(L, s);
    if (!song) return results;
    // The song gets a heap copy because the local string ends with this call. The extra byte holds
    // the terminator: "abc" takes 4. A missing song returns earlier, before anything is allocated.
    char* copy = new char[comments.size() + 1];
    std::copy(comments.begin(), comments.end(), copy);
    copy[comments.size()] = '\0';
    song->SetComments(copy);
    return results;
}

int GetBPM(lua_State* L, OVSong* s, int, int results) {
    if (Song* song = LiveSong(L, s)) PushResultUInt(L, song->GetBpm(), results);
    return results;
}

int SetBPM(lua_State* L, OVSong* s, int arg, int results) {
    const int32_t bpm = GetArgInt(L, arg);
    Song* song = LiveSong(L, s);
    if (!song) return results;
    if (bpm < kScriptBpmMin || bpm > kScriptBpmMax) {
        ScriptWarning(L, "BPM parameter out of range");
        return results;
    }
    song->SetBpm(uint32_t(bpm));
    // The player has its own BPM setter, so the song it is using needs both calls for the change
    // to reach playback. SetTempo does the same.
    if (m_pSndPlayer && m_pSndPlayer->GetSong() == song) m_pSndPlayer->SetBpm(uint16_t(bpm));
    return results;
}

int GetTempo(lua_State* L, OVSong* s, int, int results) {
    if (Song* song = LiveSong(L, s)) PushResultUInt(L, song->GetTempo(), results);
    return results;
}

int SetTempo(lua_State* L, OVSong* s, int arg, int results) {
    const int32_t tempo = GetArgInt(L, arg);
    Song* song = LiveSong(L, s);
    if (!song) return results;
    // Unlike the BPM, the tempo has no lower limit above 0, so 0 is accepted.
    if (tempo < 0 || tempo > kScriptTempoMax) {
        ScriptWarning(L, "Tempo parameter out of range");
        return results;
    }
    song->SetTempo(uint32_t(tempo));
    if (m_pSndPlayer && m_pSndPlayer->GetSong() == song) m_pSndPlayer->SetTempo(uint8_t(tempo));
    return results;
}

int GetNumChannels(lua_State* L, OVSong* s, int, int results) {
    if (Song* song = LiveSong(L, s)) PushResultInt(L, song->GetNumChannels(), results);
    return results;
}

int SetNumChannels(lua_State* L, OVSong* s, int arg, int results) {
    int32_t n = GetArgInt(L, arg);
    Song* song = LiveSong(L, s);
    if (!song) return results;
    // Odd counts are rounded up to the next even one before the range check: 5 becomes 6, and -1
    // becomes 0 and is refused.
    if (n % 2 != 0 && n < kSongMaxChannels) n += 1;
    if (n < 1 || n > kSongMaxChannels) {
        ScriptWarning(L, "Channels parameter out of range");
        return results;
    }
    song->SetNumChannels(n);
    return results;
}

int GetPatternPosLenght(lua_State* L, OVSong* s, int, int results) {
    if (Song* song = LiveSong(L, s)) PushResultUInt(L, song->GetPatternPosLength(), results);
    return results;
}

int SetPatternPosLenght(lua_State* L, OVSong* s, int arg, int results) {
    const int32_t length = GetArgInt(L, arg);
    Song* song = LiveSong(L, s);
    if (!song) return results;
    if (length < 1 || length > kSongLengthMax) {
        ScriptWarning(L, "Lenght parameter out of range");
        return results;
    }
    song->SetPatternPosLength(uint32_t(length));
    // Keeps the restart position inside the list: cutting the length to 8 with a restart of 10
    // moves the restart to 7.
    if (song->GetPatternPosRestart() >= song->GetPatternPosLength()) song->SetPatternPosRestart(uint32_t(length - 1));
    return results;
}

// 0 when pos is a used order position, else the warning given.
bool CheckOrderPosition(lua_State* L, Song* song, int32_t pos) {
    // Returns true for a usable position. The first bound is the size of the order list, the
    // second the part in use: with a length of 4, position 3 passes and 4 gets the second warning.
    if (pos < 0 || pos >= kOrderListSize) {
        ScriptWarning(L, "Position parameter out of range");
        return false;
    }
    if (uint32_t(pos) >= song->GetPatternPosLength()) {
        ScriptWarning(L, "Position value is bigger than PatternPosLenght");
        return false;
    }
    return true;
}

int GetPatternPosIndex(lua_State* L, OVSong* s, int arg, int results) {
    const int32_t pos = GetArgInt(L, arg);
    Song* song = LiveSong(L, s);
    // A value is pushed in every case, so a script sees -1 after a warning, not a missing result.
    PushResultInt(L, song && CheckOrderPosition(L, song, pos) ? song->GetPatternPosIndex(pos) : -1, results);
    return results;
}

int SetPatternPosIndex(lua_State* L, OVSong* s, int arg, int results) {
    const int32_t pos = GetArgInt(L, arg);
    const int32_t pattern = GetArgInt(L, arg);
    Song* song = LiveSong(L, s);
    if (!song || !CheckOrderPosition(L, song, pos)) return results;
    // Checked before the value is narrowed to 8 bits. The slot itself may be empty, as GetPattern
    // fills it on demand.
    if (pattern < 0 || pattern >= kSongPatterns) {
        ScriptWarning(L, "Index parameter out of range");
        return results;
    }
    song->SetPatternPosIndex(uint16_t(pos), uint8_t(pattern));
    return results;
}

int GetPatternPosRestart(lua_State* L, OVSong* s, int, int results) {
    if (Song* song = LiveSong(L, s)) PushResultUInt(L, song->GetPatternPosRestart(), results);
    return results;
}

int SetPatternPosRestart(lua_State* L, OVSong* s, int arg, int results) {
    const int32_t pos = GetArgInt(L, arg);
    Song* song = LiveSong(L, s);
    if (!song) return results;
    if (pos < 0 || pos > kRestartMax) {
        ScriptWarning(L, "RestartPattern parameter out of range");
        return results;
    }
    if (uint32_t(pos) >= song->GetPatternPosLength()) {
        ScriptWarning(L, "RestartPattern value is bigger than PatternPosLenght");
        return results;
    }
    song->SetPatternPosRestart(uint32_t(pos));
    return results;
}

int GetPattern(lua_State* L, OVSong* s, int arg, int results) {
    const int32_t i = GetArgInt(L, arg);
    Song* song = LiveSong(L, s);
    if (!song) return results;
    if (i < 0 || i >= kSongPatterns) {
        ScriptWarning(L, "Index parameter out of range");
        return results;
    }
    // Asking for an empty slot changes the song: a default pattern is stored there first, so that
    // the script receives one it can edit.
    if (!song->GetPattern(i)) {
        auto* pattern = new Pattern;
        pattern->SetNumTracks(kPatternTracks);
        pattern->SetNumRows(kPatternDefaultRows);
        // The pattern is fully set up before the pause begins, so the audio stops just for the
        // slot change and resumes at the closing brace.
        CurrentSongEdit edit(song);
        song->SetPattern(i, pattern);
    }
    return results + PushNewObject(L, new OVPattern(s, i, song->GetPattern(i)));
}

bool CheckInstrumentSlot(lua_State* L, int32_t i) {
    if (i >= 0 && i < kSongInstruments) return true;
    ScriptWarning(L, "Index parameter out of range");
    return false;
}

int ExistInstrument(lua_State* L, OVSong* s, int arg, int results) {
    const int32_t i = GetArgInt(L, arg);
    Song* song = LiveSong(L, s);
    if (!song || !CheckInstrumentSlot(L, i)) return results;
    PushResultBool(L, song->GetInstrument(i) != nullptr, results);
    return results;
}

int GetInstrument(lua_State* L, OVSong* s, int arg, int results) {
    const int32_t i = GetArgInt(L, arg);
    Song* song = LiveSong(L, s);
    if (!song || !CheckInstrumentSlot(L, i)) return results;
    Instrument* instrument = song->GetInstrument(i);
    // Unlike GetPattern, an empty slot is not filled here; the script gets a warning and no
    // object.
    if (!instrument) {
        ScriptWarning(L, "This instrument does not exist");
        return results;
    }
    return results + PushNewObject(L, new OVInstrument(s, i, instrument));
}

int SetInstrument(lua_State* L, OVSong* s, int arg, int results) {
    const int32_t i = GetArgInt(L, arg);
    OVInstrument* wrapper = OVInstrument::Check(L, arg);
    Song* song = LiveSong(L, s);
    if (!song || !CheckInstrumentSlot(L, i)) return results;
    Instrument* instrument = wrapper->Get();
    if (!instrument) {
        ScriptWarning(L, "The instrument of this object no longer exists");
        return results;
    }
    // Putting an instrument back in its own slot ends here, before it could be cloned or the audio
    // paused.
    if (song->GetInstrument(i) == instrument) return results;
    // An instrument another container owns goes in as a copy.
    const bool moves = wrapper->Owns();
    // An owning wrapper gives its instrument to the song directly. Otherwise the song gets a
    // clone, so two containers never share one instrument through this call.
    Instrument* stored = moves ? instrument : instrument->Clone();
    {
        CurrentSongEdit edit(song);
        song->SetInstrument(uint16_t(i), stored);
    }
    // After a move the wrapper has to refer to slot i of this song. After a clone it keeps
    // pointing at its original.
    if (moves) wrapper->MovedTo(s, i);
    return results;
}

// ---- OVPattern ----

inline Pattern* LivePattern(lua_State* L, OVPattern* p) {
    Pattern* pattern = p->Get();
    if (!pattern) ScriptWarning(L, "%s", kPatternGone);
    return pattern;
}

int GetNumRows(lua_State* L, OVPattern* p, int, int results) {
    if (Pattern* pattern = LivePattern(L, p)) PushResultInt(L, pattern->GetNumRows(), results);
    return results;
}

int SetNumRows(lua_State* L, OVPattern* p, int arg, int results) {
    const int32_t rows = GetArgInt(L, arg);
    Pattern* pattern = LivePattern(L, p);
    if (!pattern) return results;
    if (rows < kPatternMinRows || rows > kPatternMaxRows) {
        ScriptWarning(L, "Rows parameter out of range");
        return results;
    }
    // The pause starts after the range check, so a refused value does not interrupt the sound, and
    // it lasts until this function returns.
    CurrentSongEdit edit(p->GetSong());
    pattern->SetNumRows(rows);
    return results;
}

// The cell at (channel, row) after the checks, else null with the warning given.
inline PatternCell* CheckedCell(lua_State* L, OVPattern* p, int32_t channel, int32_t row) {
    Pattern* pattern = LivePattern(L, p);
    if (!pattern) return nullptr;
    // The limit is the pattern's own track count, which is separate from the song's channel count.
    if (channel < 0 || channel >= pattern->GetNumTracks()) {
        ScriptWarning(L, "Channel parameter out of range");
        return nullptr;
    }
    if (row < 0 || row >= pattern->GetNumRows()) {
        ScriptWarning(L, "Row parameter out of range");
        return nullptr;
    }
    return pattern->GetCell(channel, row);
}

// SetCellField uses these values as indexes into kRanges, so both must keep the same order.
enum CellField { kFieldNote, kFieldInstr, kFieldVolume, kFieldEffect, kFieldParam };

// Reads the one field chosen by F. When the cell check fails, a stand-by value is still pushed
// after the warning: the empty volume, note off, or 0 for the others.
template <CellField F>
int GetCellField(lua_State* L, OVPattern* p, int arg, int results) {
    const int32_t channel = GetArgInt(L, arg);
    const int32_t row = GetArgInt(L, arg);
    const PatternCell* cell = CheckedCell(L, p, channel, row);
    int32_t value = 0;
    switch (F) {
        case kFieldNote: value = cell ? cell->note : kNoteOff; break;   // 129 after a warning
        case kFieldInstr: value = cell ? cell->instrument : 0; break;
        case kFieldVolume: value = cell && cell->volume <= kVolumeEmpty ? cell->volume : kVolumeEmpty; break;
        // An effect above 15 is outside what scripts can set and reads as 0; the cell keeps its
        // value, and the parameter is still returned.
        case kFieldEffect: value = cell && cell->effect <= kScriptEffectMax ? cell->effect : 0; break;
        case kFieldParam: value = cell ? cell->param : 0; break;
    }
    PushResultInt(L, value, results);
    return results;
}

// Arguments come as channel, row, value. A failed check leaves the cell untouched. The write does
// not pause the audio, unlike SetNumRows.
template <CellField F>
int SetCellField(lua_State* L, OVPattern* p, int arg, int results) {
    const int32_t channel = GetArgInt(L, arg);
    const int32_t row = GetArgInt(L, arg);
    const int32_t value = GetArgInt(L, arg);
    PatternCell* cell = CheckedCell(L, p, channel, row);
    if (!cell) return results;
    struct Range {
        int32_t max;
        const char* warning;
    };
    constexpr Range kRanges[] = {
        {kNoteOff, "Note parameter out of range"},
        {kScriptInstrMax, "Instr parameter out of range"},
        {kVolumeEmpty, "Volume parameter out of range"},
        {kScriptEffectMax, "Effect parameter out of range"},
        {kParamMax, "EffectParam parameter out of range"},
    };
    // The limits are inclusive, so instrument 128 passes and 129 does not. The check comes before
    // the narrowing casts, which would turn a parameter of 256 into 0.
    if (value < 0 || value > kRanges[F].max) {
        ScriptWarning(L, "%s", kRanges[F].warning);
        return results;
    }
    switch (F) {
        case kFieldNote: cell->note = uint8_t(value); break;
        case kFieldInstr: cell->instrument = uint8_t(value); break;
        case kFieldVolume: cell->volume = uint16_t(value); break;
        case kFieldEffect: cell->effect = uint8_t(value); break;
        case kFieldParam: cell->param = uint8_t(value); break;
    }
    return results;
}

// Scripts cannot construct a pattern; they get one from the song's GetPattern.
int NoPattern(lua_State*) { return 0; }

using S = SongClass;
// Scripts call methods by these strings, so the spelling Lenght is part of the interface and has
// to stay.
const ScriptMethod SongClass::kMethods[] = {
    {"Help", ScriptHelp<S>},
    {"GetType", ScriptGetType<S>},
    {"GetTitle", ScriptThunk<S, GetTitle>},
    {"SetTitle", ScriptThunk<S, SetTitle>},
    {"GetComments", ScriptThunk<S, GetComments>},
    {"SetComments", ScriptThunk<S, SetComments>},
    {"GetBPM", ScriptThunk<S, GetBPM>},
    {"SetBPM", ScriptThunk<S, SetBPM>},
    {"GetTempo", ScriptThunk<S, GetTempo>},
    {"SetTempo", ScriptThunk<S, SetTempo>},
    {"GetNumChannels", ScriptThunk<S, GetNumChannels>},
    {"SetNumChannels", ScriptThunk<S, SetNumChannels>},
    {"GetPatternPosLenght", ScriptThunk<S, GetPatternPosLenght>},
    {"SetPatternPosLenght", ScriptThunk<S, SetPatternPosLenght>},
    {"GetPatternPosIndex", ScriptThunk<S, GetPatternPosIndex>},
    {"SetPatternPosIndex", ScriptThunk<S, SetPatternPosIndex>},
    {"GetPatternPosRestart", ScriptThunk<S, GetPatternPosRestart>},
    {"SetPatternPosRestart", ScriptThunk<S, SetPatternPosRestart>},
    {"GetPattern", ScriptThunk<S, GetPattern>},
    {"ExistInstrument", ScriptThunk<S, ExistInstrument>},
    {"GetInstrument", ScriptThunk<S, GetInstrument>},
    {"SetInstrument", ScriptThunk<S, SetInstrument>},
    {nullptr, nullptr},
};

using P = PatternClass;
// The cell accessors are instances of two templates, so a new field needs a CellField value, a
// case in both switches and a row in kRanges.
const ScriptMethod PatternClass::kMethods[] = {
    {"Help", ScriptHelp<P>},
    {"GetType", ScriptGetType<P>},
    {"GetNumRows", ScriptThunk<P, GetNumRows>},
    {"SetNumRows", ScriptThunk<P, SetNumRows>},
    {"GetNote", ScriptThunk<P, GetCellField<kFieldNote>>},
    {"SetNote", ScriptThunk<P, SetCellField<kFieldNote>>},
    {"GetInstr", ScriptThunk<P, GetCellField<kFieldInstr>>},
    {"SetInstr", ScriptThunk<P, SetCellField<kFieldInstr>>},
    {"GetVolume", ScriptThunk<P, GetCellField<kFieldVolume>>},
    {"SetVolume", ScriptThunk<P, SetCellField<kFieldVolume>>},
    {"GetEffect", ScriptThunk<P, GetCellField<kFieldEffect>>},
    {"SetEffect", ScriptThunk<P, SetCellField<kFieldEffect>>},
    {"GetEffectParam", ScriptThunk<P, GetCellField<kFieldParam>>},
    {"SetEffectParam", ScriptThunk<P, SetCellField<kFieldParam>>},
    {nullptr, nullptr},
};

}  // namespace

OVSong::~OVSong() {
    // A song that was handed to the player or merely borrowed from it stays alive when the wrapper
    // goes.
    if (m_owns) delete m_song;
}

// Compares addresses without reading through m_song, so it works even if that song was deleted.
// Once the player has changed to another song, the result is null.
Song* OVSong::PlayerSong() const { return m_pSndPlayer && m_pSndPlayer->GetSong() == m_song ? m_song : nullptr; }

OVSong* OVSong::Check(lua_State* L, int n) { return SongClass::Check(L, n); }

OVPattern::OVPattern(OVSong* song, int slot, Pattern* pattern)
    : OVObject(&kOVPatternType), m_song(song), m_slot(slot), m_pattern(pattern) {
    // The reference is on the song's wrapper, not on the Song. A script can drop its song object
    // and go on using the pattern.
    m_song->AddRef();
}

OVPattern::~OVPattern() { m_song->Release(); }

OVPattern* OVPattern::Check(lua_State* L, int n) { return PatternClass::Check(L, n); }

CurrentSongEdit::CurrentSongEdit(const Song* song) {
    // Nothing is paused for a song the player is not using, or when the audio is not started, so
    // editing other songs leaves playback alone.
    if (!song || !m_pSndPlayer || !m_pSndPlayer->IsStarted() || m_pSndPlayer->GetSong() != song) return;
    m_pSndPlayer->SetAudioRunning(false);
    m_paused = true;
}

CurrentSongEdit::~CurrentSongEdit() {
    // Audio restarts only if this object stopped it. The global player is tested again because it
    // may have gone since the constructor ran.
    if (m_paused && m_pSndPlayer) m_pSndPlayer->SetAudioRunning(true);
}

const ScriptClassDef kOVSongClass{"OVSong", SongClass::kMethods, NewSong, ReleaseScriptObject};
const ScriptClassDef kOVPatternClass{"OVPattern", PatternClass::kMethods, NoPattern, ReleaseScriptObject};
