#pragma once
// A mouse button as a polling reader sees it. The window system's presses
// and releases come as events; the reader looks once per tick. Each change
// is kept until a tick has read it, so a click that begins and ends between
// two ticks reads as held in one tick and released in the next.
#include <cstdint>

namespace plat {

class MouseButton {
public:
    // Clicks a burst between two ticks keeps: every click a musician makes
    // while a frame takes long, up to this many.
    static constexpr uint16_t kMaxWaitingClicks = 64;

    // The button as the latest window event has it.
    void Set(bool down);
    // A tick is about to read: the change the last tick read gives way to the
    // next one waiting.
    void Tick();
    // What the tick reads.
    bool Down() const { return m_shown; }
    // Forgets the changes no tick has read (nothing read the mouse meanwhile).
    void Settle();

private:
    // Changes waiting beyond the one shown; an odd number of them at most, so
    // a longer burst ends in the window's state.
    static constexpr uint16_t kMaxWaiting = 2 * kMaxWaitingClicks - 1;

    bool m_down = false;    // the window's state
    bool m_shown = false;   // the tick's state
    bool m_read = true;     // a tick has read m_shown
    uint16_t m_waiting = 0; // changes after m_shown, alternating
};

}  // namespace plat
