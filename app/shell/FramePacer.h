#pragma once
// The pace of the frames of a tracker on which nothing moves. A frame
// (update, mouse tick, drawing, the WAIT_TIME sleep) whose picture equals the
// one before changed nothing; after kQuietFrames such frames in a row, with
// nothing playing or held, the next frame waits until a window event or a
// MIDI message comes (both end the window event wait) or the clock's second
// turns. A frame on the clock's turn that changes the picture is followed by
// one more at once: when that one changes it too, the frames keep the
// WAIT_TIME pace again. So a change that nothing announces shows within a
// second.
#include <cstdint>

// What may bring a frame, as seen before it runs.
struct FrameSignals {
    uint64_t windowEvents = 0;  // events the window queue has delivered
    uint32_t midiStamp = 0;     // time of the last MIDI-in message
    int64_t second = 0;         // the clock's second
    // Playing, a key or mouse button held, text being typed, a plug-in
    // editor open: frames keep the WAIT_TIME pace.
    bool busy = false;
};

class FramePacer {
public:
    static constexpr int kQuietFrames = 30;
    // The longest wait between two looks at the signals.
    static constexpr uint32_t kMaxWaitMs = 100;

    // Whether a frame should run now; *resuming is set for the first frame
    // after an idle wait (its tick clocks skip the wait).
    bool FrameDue(const FrameSignals& signals, bool* resuming) const;
    // How long to wait for a window event before looking again, when no
    // frame is due; msToNextSecond: until the clock's second turns.
    static int WaitMs(uint32_t msToNextSecond);
    // After a frame that ran with signals: whether its picture changed.
    void FrameRan(const FrameSignals& signals, bool changed);
    bool IsIdle() const { return m_quiet >= kQuietFrames; }

private:
    bool Woken(const FrameSignals& signals) const;

    int m_quiet = 0;            // frames in a row that changed nothing
    bool m_probing = false;     // the last frame came on the clock and changed the picture
    FrameSignals m_last;
};
