#pragma once
// Events, locks and threads: stand-ins for Win32 events and critical sections.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace plat {

class Event;
// Waits until one of the events is signalled and takes that signal; the index of
// the event, or -1 when ms passed first (kWaitForever: no limit). Without polling.
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;
int WaitAny(Event* const* events, int count, uint32_t ms = kWaitForever);

// Auto-reset event: Signal releases one waiter (or the next Wait); no wake-up is lost.
class Event {
public:
    void Wait();
    // Waits at most ms milliseconds; true when signalled.
    bool WaitFor(uint32_t ms);
    void Signal();
    void Reset();

private:
    friend int WaitAny(Event* const* events, int count, uint32_t ms);
    struct Waiter;
    // Takes the signal when set.
    bool TryTake();

    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_signalled = false;
    std::vector<Waiter*> m_waiters;   // WaitAny calls waiting on this event
};

// Recursive lock, like a critical section.
class Mutex {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

class MutexGuard {
public:
    explicit MutexGuard(Mutex& m) : m_m(m) { m_m.Lock(); }
    ~MutexGuard() { m_m.Unlock(); }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

private:
    Mutex& m_m;
};

}  // namespace plat
