// The sequencer clock: ticks, row steps through the order list, silent seeks,
// and the per-tick envelopes and fade-outs of every channel.
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"

bool SndPlayer::Tick() { return TickForSeek(false); }

bool SndPlayer::TickForSeek(bool seek) {
    m_nTick = uint8_t(m_nTick + 1);
    m_engine.m_fSamplesPerTick = m_fSamplesPerTick;
    bool songEnd = false;
    if (m_pSong && (m_bPlaying || seek) && !m_bSongEnded) {
        ++m_nTickCount;
        const uint32_t tempo = m_pSong->GetTempo();
        if (tempo != 0) {
            if (int32_t(int8_t(m_nTick)) < int32_t(tempo)) {
                TickEffects(m_nTick);
                TickVolumeColumn();
            } else {
                m_nTick = 0;
                if (m_nPatternDelay != 0) {
                    --m_nPatternDelay;
                } else {
                    songEnd = AdvanceRow();
                    // A wrap of the order list is the song's own end, not a loop.
                    if (m_bStopAtRevisit && !seek && !songEnd && RowSeenBefore()) {
                        m_bRevisited = 1;
                        m_bSongEnded = 1;
                        return true;
                    }
                    if (m_bPlaying || seek) songEnd = ProcessRow(seek) || songEnd;
                    if (songEnd && m_bStopAtSongEnd) m_bSongEnded = 1;
                }
            }
        }
    }
    if (seek) return songEnd;
    PlayPendingNotes();
    TickEnvelopes(m_fTickTime);
    m_engine.UpdateAllChannels();
    return songEnd;
}

void SndPlayer::SeekTicks(int n) {
    ResetTracks();
    m_nRow = 0;
    m_nPatternListPos = 0;
    m_nCurrentPattern = m_pSong ? m_pSong->GetPatternPosIndex(0) : 0;
    m_nTickCount = 0;
    // Bounded by n: after a song end no tick is counted any more.
    for (int i = 0; i < n && m_nTickCount < uint32_t(n); ++i) TickForSeek(true);
}

bool SndPlayer::AdvanceRow() {
    if (!m_pSong) return false;
    m_pPattern = PatternOrEmpty(m_nCurrentPattern);
    bool songEnd = false;
    if (m_bLoopJump) {
        // The loop start may belong to an earlier, longer pattern.
        m_nRow = m_nLoopRow < m_pPattern->GetNumRows() ? m_nLoopRow : 0;
    }
    if (m_bBreak) {
        if (m_bPatternMode) {
            m_nRow = 0;
        } else {
            songEnd = NextListPosWrap();
            const int32_t rows = PatternOrEmpty(m_nCurrentPattern)->GetNumRows();
            m_nRow = m_nBreakRow < rows ? m_nBreakRow : 0;
        }
    } else if (!m_bLoopJump) {
        m_nRow = m_nRow + m_nRowInc;
        // ">=": a pattern that shrank under the cursor wraps too.
        if (m_nRow >= m_pPattern->GetNumRows()) {
            if (!m_bPatternMode) songEnd = NextListPosWrap();
            m_nRow = 0;
        }
    }
    if (m_bPosJump) {
        if (!m_bBreak) m_nRow = 0;
        const uint32_t length = m_pSong->GetPatternPosLength();
        const int32_t pos = (length > 0 && m_nJumpPos <= length - 1) ? m_nJumpPos : 0;
        m_nPatternListPos = pos;
        m_nCurrentPattern = m_pSong->GetPatternPosIndex(pos);
    }
    if (m_nRowInc == 0) m_nRowInc = 1;
    // The row now reached is read from the pattern now current.
    m_pPattern = PatternOrEmpty(m_nCurrentPattern);
    return songEnd;
}

bool SndPlayer::RowSeenBefore() {
    // What decides the rows that follow: the position, and the pattern loops in
    // progress (the row's own cells are fixed by the position).
    static_assert(kPlayerTracks == kPatternTracks, "the loop states are a pattern's tracks");
    return m_seenRows.Visit(m_nPatternListPos, m_nRow, m_aLoopCount, m_aLoopStart);
}

bool SndPlayer::NextListPosWrap() {
    if (!m_pSong) return false;
    const uint32_t length = m_pSong->GetPatternPosLength();
    int32_t pos = m_nPatternListPos + 1;
    bool wrapped = false;
    if (length == 0 || uint32_t(pos) > length - 1) {
        uint32_t restart = m_pSong->GetPatternPosRestart();
        pos = restart < length ? int32_t(restart) : 0;
        wrapped = true;
    }
    m_nPatternListPos = pos;
    m_nCurrentPattern = m_pSong->GetPatternPosIndex(pos);
    m_nRowInc = 0;
    return wrapped;
}

void SndPlayer::TickEnvelopes(float realTimeStep) {
    // Only sounding channels have envelopes to step; none lies past the scan ends,
    // and a step wakes no channel (a scan end that grows meanwhile adds idle ones).
    for (int i = 0, end = m_engine.GetTrackScanEnd(); i < end; ++i) {
        MixChannel* ch = m_engine.GetTrackChannel(i);
        if (ch && ch->m_bSounding) TickChannelEnvelopes(ch, realTimeStep);
    }
    for (int i = 0, end = m_engine.GetVirtualScanEnd(); i < end; ++i) {
        MixChannel* ch = m_engine.GetVirtualChannel(i);
        if (ch && ch->m_bSounding) TickChannelEnvelopes(ch, realTimeStep);
    }
}

void SndPlayer::TickChannelEnvelopes(MixChannel* ch, float realTimeStep) {
    if (!ch || !ch->m_bSounding) return;
    const bool released = ch->m_bKeyReleased != 0;
    if (ch->m_volumeEnv.active) SetChannelEnvelopeVolume(ch, ch->m_volumeEnv.Step(released, realTimeStep));
    for (int k = 0, voices = ch->m_nVoices < kMaxVoices ? ch->m_nVoices : kMaxVoices; k < voices; ++k) {
        EnvelopeState& pan = ch->m_panEnv[k];
        if (!pan.active) continue;
        int v = pan.Step(released, realTimeStep);
        m_engine.SetVoicePan(ch, EnvelopeState::PanFromValue(pan.basePan, v), k);
    }
    if (ch->m_cutoffEnv.active) ch->m_fCutoff = float(ch->m_cutoffEnv.Step(released, realTimeStep) * 100);
    if (ch->m_resonanceEnv.active)
        ch->m_fResonance = float(ch->m_resonanceEnv.Step(released, realTimeStep)) * 0.015625f;
    if (released) {
        SetChannelFade(ch);
        ch->m_nFade -= 2 * int32_t(ch->m_nFadeOut);
        if (ch->m_nFade <= 0) StopChannel(ch);
    }
}
