/*
 * Stores button changes as a bare count, since they alternate: Set adds to it and Tick flips the
 * shown state once per change.
 */
#include "platform/input/MouseButton.h"

namespace plat {

void MouseButton::Set(bool down) {
    if (down == m_down) return;
    m_down = down;
    if (m_read && m_waiting == 0) {
        m_shown = down;
        m_read = false;
        return;
    }
    // Changes alternate, so dropping two keeps where they lead.
    if (++m_waiting > kMaxWaiting) m_waiting = uint16_t(m_waiting - 2);
}

void MouseButton::Tick() {
    // A change not yet read stays shown for this tick.
    if (m_read && m_waiting > 0) {
        m_shown = !m_shown;
        --m_waiting;
    }
    m_read = true;
}

void MouseButton::Settle() {
    m_shown = m_down;
    m_waiting = 0;
    m_read = true;
}

}  // namespace plat
