/*
 * Auto-reset events made of a mutex, a condition variable and a flag. A signal stays in
 * m_signalled until one wait clears it. WaitAny registers a Waiter of its own with each event in
 * its list, so one sleep covers them all; whichever waiter locks the event first takes the signal.
 */
#include "platform/sync/Sync.h"

#include <algorithm>
#include <chrono>

namespace plat {

struct Event::Waiter {
    std::mutex mutex;
    std::condition_variable cond;
    bool notified = false;
};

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
    // Lock order is event, then waiter. WaitAny releases its waiter's mutex before it locks an
    // event again, so the two cannot deadlock.
    for (Waiter* w : m_waiters) {
        std::lock_guard<std::mutex> wl(w->mutex);
        w->notified = true;
        w->cond.notify_one();
    }
}

void Event::Reset() {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_signalled = false;
}

bool Event::TryTake() {
    std::lock_guard<std::mutex> lk(m_mutex);
    if (!m_signalled) return false;
    m_signalled = false;
    return true;
}

int WaitAny(Event* const* events, int count, uint32_t ms) {
    Event::Waiter waiter;
    for (int i = 0; i < count; ++i) {
        std::lock_guard<std::mutex> lk(events[i]->m_mutex);
        events[i]->m_waiters.push_back(&waiter);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int found = -1;
    for (;;) {
        // The lowest index wins: with events 1 and 2 both set, this returns 1 and leaves 2
        // signalled.
        for (int i = 0; i < count && found < 0; ++i) {
            if (events[i]->TryTake()) found = i;
        }
        if (found >= 0) break;
        std::unique_lock<std::mutex> wl(waiter.mutex);
        if (ms == kWaitForever) {
            waiter.cond.wait(wl, [&] { return waiter.notified; });
        } else if (!waiter.cond.wait_until(wl, deadline, [&] { return waiter.notified; })) {
            break;
        }
        // Cleared before the next scan, so a Signal arriving during that scan sets it again and
        // the next wait returns at once.
        waiter.notified = false;
    }
    // Signal follows these pointers under the same lock, so they must go before waiter leaves the
    // stack.
    for (int i = 0; i < count; ++i) {
        std::lock_guard<std::mutex> lk(events[i]->m_mutex);
        auto& list = events[i]->m_waiters;
        list.erase(std::remove(list.begin(), list.end(), &waiter), list.end());
    }
    return found;
}

}  // namespace plat
