#pragma once
// Note data of a song: cells, tracks (one column of cells) and patterns of 64 tracks.
#include <cstdint>

#include "engine/model/SharedValue.h"

constexpr int kPatternTracks = 64;     // every pattern is this wide
constexpr int kPatternMinRows = 1;
constexpr int kPatternMaxRows = 256;   // row numbers are stored in a byte on disk
constexpr int kPatternDefaultRows = 64;

constexpr uint8_t kNoteMax = 95;         // notes 0..95 = C-0..B-7
constexpr uint8_t kNoteEmpty = 128;
constexpr uint8_t kNoteOff = 129;
constexpr uint16_t kVolumeMax = 128;     // 0..128 set volume
constexpr uint16_t kVolumeEmpty = 129;
constexpr uint16_t kVolumeCommandBit = 0x8000;  // 0x8000 | command << 4 | parameter
constexpr uint8_t kEffectMax = 20;       // effects 0x00..0x14

// Six bytes, the same layout everywhere cells are copied.
struct PatternCell {
    uint8_t note = kNoteEmpty;
    uint8_t instrument = 0;   // 0 none, 1..128 = instrument slot + 1
    uint16_t volume = kVolumeEmpty;
    uint8_t effect = 0;
    uint8_t param = 0;

    void Clear() { *this = PatternCell(); }
    bool IsEmpty() const {
        return note == kNoteEmpty && instrument == 0 && volume == kVolumeEmpty && effect == 0 && param == 0;
    }
    bool HasVolumeCommand() const { return (volume & kVolumeCommandBit) != 0; }
    uint8_t GetVolumeCommand() const { return uint8_t((volume >> 4) & 0x7FF); }
    uint8_t GetVolumeParam() const { return uint8_t(volume & 0x0F); }
    static uint16_t MakeVolumeCommand(uint8_t command, uint8_t param) {
        return uint16_t(kVolumeCommandBit | (command & 0x7FF) << 4 | (param & 0x0F));
    }
};
static_assert(sizeof(PatternCell) == 6, "a pattern cell is six bytes");

// A cell that the editor changes while the sequencer reads it: each field is loaded
// and stored whole (old or new value, never a torn one).
inline PatternCell ReadCell(const PatternCell* cell) {
    PatternCell c;
    if (!cell) return c;
    c.note = LoadShared(cell->note);
    c.instrument = LoadShared(cell->instrument);
    c.volume = LoadShared(cell->volume);
    c.effect = LoadShared(cell->effect);
    c.param = LoadShared(cell->param);
    return c;
}
void WriteCell(PatternCell* cell, const PatternCell& value);

class PatternTrack {
public:
    PatternTrack() = default;
    ~PatternTrack();
    PatternTrack(const PatternTrack&) = delete;
    PatternTrack& operator=(const PatternTrack&) = delete;

    // n >= 1: n empty cells with the first min(old, n) kept. n < 1 changes nothing.
    // Returns false (nothing changed) when n is out of range or memory runs out.
    bool Resize(int n);
    void Clear();
    // Copies min(own rows, destination rows) cells; the destination keeps its row count.
    void CopyTo(PatternTrack* destination) const;

    int GetNumRows() const { return m_nNumRows; }
    // Null outside 0..rows-1.
    PatternCell* GetCell(int row) { return m_pCells && row >= 0 && row < m_nNumRows ? &m_pCells[row] : nullptr; }
    const PatternCell* GetCell(int row) const { return const_cast<PatternTrack*>(this)->GetCell(row); }

    PatternCell* m_pCells = nullptr;  // exactly m_nNumRows long
    int32_t m_nNumRows = 0;
};

class Pattern {
public:
    Pattern();   // 64 tracks of 64 empty rows
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // Always 64 tracks: the count passed is not used; all cells are discarded.
    void SetNumTracks(int count);
    // Resizes every track; n is held within 1..256 (below 1 nothing changes).
    void SetNumRows(int n);
    void Clear();
    // Track k into the destination's track k (row counts as PatternTrack::CopyTo).
    void CopyTo(Pattern* destination) const;
    // Repairs a pattern whose fields were written directly: 64 tracks, rows within
    // 1..256, every track exactly the pattern's row count.
    void Validate();

    int GetNumTracks() const { return m_nNumTracks; }
    int GetNumRows() const { return m_nNumRows; }
    // Null outside the pattern.
    PatternTrack* GetTrack(int track) {
        return m_pTracks && track >= 0 && track < m_nNumTracks ? &m_pTracks[track] : nullptr;
    }
    const PatternTrack* GetTrack(int track) const { return const_cast<Pattern*>(this)->GetTrack(track); }
    PatternCell* GetCell(int track, int row) {
        PatternTrack* t = GetTrack(track);
        return t ? t->GetCell(row) : nullptr;
    }
    const PatternCell* GetCell(int track, int row) const { return const_cast<Pattern*>(this)->GetCell(track, row); }

    PatternTrack* m_pTracks = nullptr;  // always 64 long
    int32_t m_nNumTracks = 0;
    int32_t m_nNumRows = 0;
};
