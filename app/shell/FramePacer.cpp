/*
 * Lets the main loop rest while nothing moves: FrameDue compares the current signals with those
 * FrameRan stored after the last frame, and the count FrameRan keeps decides whether FrameDue may
 * hold a frame back.
 */
#include "app/shell/FramePacer.h"

bool FramePacer::Woken(const FrameSignals& s) const {
    return s.busy || s.windowEvents != m_last.windowEvents || s.midiStamp != m_last.midiStamp;
}

bool FramePacer::FrameDue(const FrameSignals& s, bool* resuming) const {
    *resuming = false;
    if (!IsIdle() || m_probing) return true;
    if (Woken(s) || s.second != m_last.second) {
        *resuming = true;
        return true;
    }
    return false;
}

void FramePacer::FrameRan(const FrameSignals& s, bool changed) {
    const bool wasIdle = IsIdle();
    if (s.busy) {
        m_quiet = 0;
        m_probing = false;
    } else if (!changed) {
        if (m_quiet < kQuietFrames) ++m_quiet;
        m_probing = false;
    } else if (wasIdle && !Woken(s) && !m_probing) {
        // The clock's turn drew something: one more frame tells whether it moves on.
        m_probing = true;
    } else {
        m_quiet = 0;
        m_probing = false;
    }
    m_last = s;
}

int FramePacer::WaitMs(uint32_t msToNextSecond) {
    // The extra millisecond puts the next look just past the turn: 40 ms left gives 41, while 500
    // is cut to kMaxWaitMs.
    const uint32_t wait = msToNextSecond + 1;
    return int(wait < kMaxWaitMs ? wait : kMaxWaitMs);
}
