#pragma once
// Multimedia-timer stand-ins: one-shot callbacks run one at a time on a timer
// thread, the millisecond clock, and a sleep.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace plat {

// A callback of a one-shot: the id it was armed as and the caller's pointer.
using TimerProc = void (*)(uint32_t id, void* user);

// One thread that runs one-shot callbacks serially, in order of their due time
// (callbacks due at the same moment run in the order they were armed). A
// callback may arm further one-shots (the usual way to re-arm itself) and may
// cancel any one-shot, its own included. The thread starts with the first Arm.
class TimerThread {
public:
    TimerThread() = default;
    ~TimerThread();  // Stop; must not run on the timer thread itself
    TimerThread(const TimerThread&) = delete;
    TimerThread& operator=(const TimerThread&) = delete;

    // Runs proc(id, user) once on the timer thread no earlier than delayMs from
    // now. Returns the one-shot's id (never 0), or 0 when proc is null or a
    // Stop made from a callback is still ending the thread. When idOut is given
    // the id is stored there before the callback can start (so a callback that
    // reads it never sees the previous value).
    uint32_t Arm(uint32_t delayMs, TimerProc proc, void* user, std::atomic<uint32_t>* idOut = nullptr);

    // Cancels a one-shot. True when it was still pending and will not run.
    // False for an unknown or finished id, and for one whose callback is
    // running; called from another thread, it then first waits until that
    // callback has returned. From inside the callback itself it returns at once.
    bool Cancel(uint32_t id);

    // Cancels every pending one-shot and ends the thread. Returns only when no
    // callback runs any more. Called from inside a callback, it cannot wait for
    // itself: it cancels, returns at once, and the thread ends when that
    // callback returns. A later Arm from outside starts a fresh thread.
    void Stop();

    // True on this timer's thread (that is, inside one of its callbacks).
    bool IsTimerThread() const;
    // One-shots armed and not yet started.
    size_t PendingCount() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Shot {
        uint32_t id;
        TimerProc proc;
        void* user;
    };
    using Key = std::pair<Clock::time_point, uint64_t>;  // (due, arming order)
    void Run();
    void JoinFinishedLocked(std::unique_lock<std::mutex>& lk);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;   // the worker: new shot or stop
    std::condition_variable m_idle;   // waiters: a callback has returned
    std::map<Key, Shot> m_queue;
    std::map<uint32_t, Key> m_index;  // pending shots by id
    std::thread m_thread;
    std::thread::id m_threadId;
    uint64_t m_seq = 0;
    uint32_t m_nextId = 1;
    uint32_t m_running = 0;  // id of the callback now running, 0 none
    bool m_stopping = false;
    bool m_exited = false;   // the worker has left its loop (joinable, finished)
};

// The process-wide timer thread, like the system's multimedia timer service.
// TimeSetEvent arms a one-shot on it; TimeKillEvent is TimerThread::Cancel.
uint32_t TimeSetEvent(uint32_t delayMs, TimerProc proc, void* user, std::atomic<uint32_t>* idOut = nullptr);
bool TimeKillEvent(uint32_t id);
TimerThread& SystemTimer();

// Timer resolution requests. Linux timers already have millisecond precision,
// so nothing changes; the requests are counted so callers' pairing can be
// checked. Begin/End fail (false) for a period of 0; End fails without a Begin.
bool TimeBeginPeriod(uint32_t ms);
bool TimeEndPeriod(uint32_t ms);
// Number of Begin requests not yet ended.
int TimePeriodRequests();

// Milliseconds of CLOCK_MONOTONIC as an unsigned 32-bit count (wraps after
// about 49.7 days; compare times by unsigned difference).
uint32_t TimeGetTime();

// Nanoseconds of CLOCK_MONOTONIC.
uint64_t MonotonicNs();

// Sleeps at least ms milliseconds (0 yields the processor).
void SleepMs(uint32_t ms);

}  // namespace plat
