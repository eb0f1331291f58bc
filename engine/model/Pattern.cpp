/*
 * Builds, resizes, clears, copies and repairs the cell grid of a pattern. Each track owns a
 * separate heap array of cells, and the row count is held both in the pattern and in each track,
 * so code that changes one has to bring the other along. Resizing allocates new arrays, moves over
 * the rows that still fit and frees the old ones, so cell pointers taken earlier are invalid
 * afterwards.
 */
#include "engine/model/Pattern.h"

#include <new>

#include "engine/model/SharedValue.h"

void WriteCell(PatternCell* cell, const PatternCell& value) {
    if (!cell) return;
    // The five stores are separate, so a concurrent reader may see the new note with the old
    // instrument.
    StoreShared(cell->note, value.note);
    StoreShared(cell->instrument, value.instrument);
    StoreShared(cell->volume, value.volume);
    StoreShared(cell->effect, value.effect);
    StoreShared(cell->param, value.param);
}

PatternTrack::~PatternTrack() { delete[] m_pCells; }

bool PatternTrack::Resize(int n) {
    if (n < kPatternMinRows || n > kPatternMaxRows) return false;
    PatternCell* cells = new (std::nothrow) PatternCell[n];
    if (!cells) return false;
    int keep = m_nNumRows < n ? m_nNumRows : n;
    // Without an array the stored count describes nothing, so no row is copied.
    if (!m_pCells) keep = 0;
    for (int r = 0; r < keep; ++r) cells[r] = m_pCells[r];
    delete[] m_pCells;
    m_pCells = cells;
    m_nNumRows = n;
    return true;
}

void PatternTrack::Clear() {
    if (!m_pCells) return;
    for (int r = 0; r < m_nNumRows; ++r) m_pCells[r].Clear();
}

void PatternTrack::CopyTo(PatternTrack* destination) const {
    if (!destination || destination == this || !m_pCells || !destination->m_pCells) return;
    // With 64 rows copied into 128, the destination's rows 64..127 keep their old content.
    int n = m_nNumRows < destination->m_nNumRows ? m_nNumRows : destination->m_nNumRows;
    for (int r = 0; r < n; ++r) destination->m_pCells[r] = m_pCells[r];
}

Pattern::Pattern() {
    // The row count is still 0 here, so the tracks get their cells only from SetNumRows.
    SetNumTracks(kPatternTracks);
    SetNumRows(kPatternDefaultRows);
}

Pattern::~Pattern() { delete[] m_pTracks; }

void Pattern::SetNumTracks(int /*count*/) {
    delete[] m_pTracks;
    m_pTracks = new PatternTrack[kPatternTracks];
    m_nNumTracks = kPatternTracks;
    if (m_nNumRows >= kPatternMinRows) {
        for (int t = 0; t < kPatternTracks; ++t) m_pTracks[t].Resize(m_nNumRows);
    }
}

void Pattern::SetNumRows(int n) {
    if (n < kPatternMinRows) return;
    if (n > kPatternMaxRows) n = kPatternMaxRows;
    // Allocate every track first so a failure leaves the pattern as it was.
    PatternCell* fresh[kPatternTracks] = {};
    for (int t = 0; t < m_nNumTracks; ++t) {
        fresh[t] = new (std::nothrow) PatternCell[n];
        if (!fresh[t]) {
            for (int k = 0; k < t; ++k) delete[] fresh[k];
            return;
        }
    }
    // Nothing can fail from here on, so all tracks change length together. Going from 64 to 128
    // rows keeps 64 and leaves 64 default empty cells.
    for (int t = 0; t < m_nNumTracks; ++t) {
        PatternTrack& track = m_pTracks[t];
        int keep = track.m_pCells ? (track.m_nNumRows < n ? track.m_nNumRows : n) : 0;
        for (int r = 0; r < keep; ++r) fresh[t][r] = track.m_pCells[r];
        delete[] track.m_pCells;
        track.m_pCells = fresh[t];
        track.m_nNumRows = n;
    }
    m_nNumRows = n;
}

void Pattern::Clear() {
    for (int t = 0; t < m_nNumTracks; ++t) m_pTracks[t].Clear();
}

void Pattern::CopyTo(Pattern* destination) const {
    if (!destination || destination == this) return;
    int n = m_nNumTracks < destination->m_nNumTracks ? m_nNumTracks : destination->m_nNumTracks;
    for (int t = 0; t < n; ++t) m_pTracks[t].CopyTo(&destination->m_pTracks[t]);
}

void Pattern::Validate() {
    int rows = m_nNumRows;
    if (rows < kPatternMinRows) rows = kPatternMinRows;
    if (rows > kPatternMaxRows) rows = kPatternMaxRows;
    if (!m_pTracks || m_nNumTracks != kPatternTracks) {
        // Must be set before SetNumTracks, which sizes the new tracks from it.
        m_nNumRows = rows;
        SetNumTracks(kPatternTracks);
        return;
    }
    for (int t = 0; t < kPatternTracks; ++t) {
        PatternTrack& track = m_pTracks[t];
        if (!track.m_pCells || track.m_nNumRows != rows) {
            // Keeps the count true to the missing array even if Resize fails.
            if (!track.m_pCells) track.m_nNumRows = 0;
            track.Resize(rows);
        }
    }
    m_nNumRows = rows;
}
