#include "platform/sync/Sync.h"

#include <chrono>

namespace plat {

void Event::Wait() {
    std::unique_lock<std::mutex> lk(m_mutex);
    m_cond.wait(lk, [this] { return m_signalled; });
    m_signalled = false;
}

bool Event::WaitFor(uint32_t ms) {
    std::unique_lock<std::mutex> lk(m_mutex);
    if (!m_cond.wait_for(lk, std::chrono::milliseconds(ms), [this] { return m_signalled; })) return false;
    m_signalled = false;
    return true;
}

void Event::Signal() {
    // Notify under the lock: a waiter may destroy the event as soon as Wait returns.
    std::lock_guard<std::mutex> lk(m_mutex);
    m_signalled = true;
    m_cond.notify_one();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_signalled = false;
}

}  // namespace plat
