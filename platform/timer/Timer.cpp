/*
 * Runs one-shot callbacks on a worker thread and supplies the millisecond clock, the sleep and the
 * count of resolution requests. Arm files a shot in m_queue by due time and in m_index by id, and
 * Run takes the earliest, moves its id to m_running and calls it unlocked. One mutex guards this
 * state; m_wake rouses the worker, while m_idle tells Cancel and JoinFinishedLocked that a
 * callback or the worker has finished.
 */
#include "platform/timer/Timer.h"

#include <cerrno>
#include <ctime>
#include <sched.h>

namespace plat {

TimerThread::~TimerThread() {
    std::unique_lock<std::mutex> lk(m_mutex);
    m_stopping = true;
    m_queue.clear();
    m_index.clear();
    m_wake.notify_all();
    if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id()) {
        // Destroyed from its own callback (a process ending from the timer
        // thread): the thread cannot join itself.
        m_thread.detach();
        return;
    }
    JoinFinishedLocked(lk);
}

// Call with the lock held and never on the timer thread, which would wait for itself. Waiting on
// m_idle releases the lock so the worker can finish; m_idle also fires after each callback, hence
// the loop. Clearing m_stopping lets Arm start a new worker.
void TimerThread::JoinFinishedLocked(std::unique_lock<std::mutex>& lk) {
    while (m_thread.joinable()) {
        if (m_exited) {
            // The worker touches nothing after setting m_exited, so joining
            // under the lock cannot block on it.
            m_thread.join();
            m_exited = false;
            break;
        }
        m_idle.wait(lk);
    }
    m_stopping = false;
}

uint32_t TimerThread::Arm(uint32_t delayMs, TimerProc proc, void* user, std::atomic<uint32_t>* idOut) {
    if (!proc) return 0;
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(delayMs);
    std::unique_lock<std::mutex> lk(m_mutex);
    const bool onTimer = m_thread.joinable() && m_threadId == std::this_thread::get_id();
    if (m_stopping) {
        if (onTimer) return 0;
        JoinFinishedLocked(lk);
    }
    if (!m_thread.joinable()) {
        m_exited = false;
        m_thread = std::thread([this] { Run(); });
        m_threadId = m_thread.get_id();
    }
    uint32_t id = m_nextId;
    while (id == 0 || id == m_running || m_index.count(id)) ++id;  // skip 0 and ids in use after a wrap
    m_nextId = id + 1;
    // The sequence number keeps keys unique: two shots due at the same moment with numbers 5 and 6
    // run in that order.
    const Key key{due, m_seq++};
    m_queue.emplace(key, Shot{id, proc, user});
    m_index.emplace(id, key);
    if (idOut) idOut->store(id);
    // The worker may be sleeping towards a later shot, so it has to look at the front of the queue
    // again.
    m_wake.notify_all();
    return id;
}

bool TimerThread::Cancel(uint32_t id) {
    std::unique_lock<std::mutex> lk(m_mutex);
    auto it = m_index.find(id);
    if (it != m_index.end()) {
        m_queue.erase(it->second);
        m_index.erase(it);
        return true;
    }
    // The id left m_index when its callback started, so only m_running still shows it. The timer
    // thread must not wait here for its own callback.
    if (id != 0 && m_running == id && m_threadId != std::this_thread::get_id()) {
        m_idle.wait(lk, [&] { return m_running != id; });
    }
    return false;
}

void TimerThread::Stop() {
    std::unique_lock<std::mutex> lk(m_mutex);
    m_queue.clear();
    m_index.clear();
    if (!m_thread.joinable()) return;
    m_stopping = true;
    m_wake.notify_all();
    // The thread stays joinable after it ends; a later Arm or Stop from another thread, or the
    // destructor, joins it.
    if (m_threadId == std::this_thread::get_id()) return;  // ends after this callback returns
    JoinFinishedLocked(lk);
}

bool TimerThread::IsTimerThread() const {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_thread.joinable() && m_threadId == std::this_thread::get_id();
}

size_t TimerThread::PendingCount() const {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_queue.size();
}

void TimerThread::Run() {
    std::unique_lock<std::mutex> lk(m_mutex);
    while (!m_stopping) {
        if (m_queue.empty()) {
            m_wake.wait(lk);
            continue;
        }
        auto it = m_queue.begin();
        // After any wake-up the front is read afresh, since an earlier shot may have been armed or
        // this one cancelled.
        if (Clock::now() < it->first.first) {
            m_wake.wait_until(lk, it->first.first);
            continue;
        }
        // Copied because the entry is erased before the call. Erasing and setting m_running under
        // one lock lets Cancel find the shot either pending or running, with no gap between.
        const Shot shot = it->second;
        m_index.erase(shot.id);
        m_queue.erase(it);
        m_running = shot.id;
        // The callback may call Arm, Cancel or Stop, which take this same non-recursive mutex.
        lk.unlock();
        shot.proc(shot.id, shot.user);
        lk.lock();
        m_running = 0;
        m_idle.notify_all();
    }
    m_exited = true;
    m_idle.notify_all();
}

TimerThread& SystemTimer() {
    // Never destroyed: the process may end from inside a callback.
    static TimerThread* timer = new TimerThread;
    return *timer;
}

uint32_t TimeSetEvent(uint32_t delayMs, TimerProc proc, void* user, std::atomic<uint32_t>* idOut) {
    return SystemTimer().Arm(delayMs, proc, user, idOut);
}

bool TimeKillEvent(uint32_t id) { return SystemTimer().Cancel(id); }

namespace {
std::atomic<int> g_periodRequests{0};
}

bool TimeBeginPeriod(uint32_t ms) {
    if (ms == 0) return false;
    g_periodRequests.fetch_add(1);
    return true;
}

bool TimeEndPeriod(uint32_t ms) {
    if (ms == 0) return false;
    int n = g_periodRequests.load();
    while (n > 0) {
        // A failed exchange reloads n, so the loop retries with the current count and never takes
        // it below 0.
        if (g_periodRequests.compare_exchange_weak(n, n - 1)) return true;
    }
    return false;
}

int TimePeriodRequests() { return g_periodRequests.load(); }

uint32_t TimeGetTime() { return uint32_t(MonotonicNs() / 1000000u); }

uint64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

void SleepMs(uint32_t ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    // 1500 ms becomes 1 s and 500000000 ns, as tv_nsec must stay below one second. After a signal
    // interrupts the sleep, only the remainder is slept.
    timespec req{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    timespec rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

}  // namespace plat
