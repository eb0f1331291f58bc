#include "platform/timer/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using plat::TimerThread;

// A one-time signal whose Signal notifies under its lock, so the waiter may
// destroy it as soon as Wait returns.
class Signal {
public:
    void Set() {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_set = true;
        m_cond.notify_all();
    }
    bool WaitFor(uint32_t ms) {
        std::unique_lock<std::mutex> lk(m_mutex);
        return m_cond.wait_for(lk, std::chrono::milliseconds(ms), [this] { return m_set; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_set = false;
};
using SteadyClock = std::chrono::steady_clock;

// Records the order callbacks ran in and signals when the expected count is reached.
struct Recorder {
    std::mutex mutex;
    std::vector<int> order;
    size_t expected = 0;
    Signal done;
    std::atomic<int> concurrent{0};
    std::atomic<int> maxConcurrent{0};

    void Add(int tag) {
        int now = ++concurrent;
        int seen = maxConcurrent.load();
        while (now > seen && !maxConcurrent.compare_exchange_weak(seen, now)) {}
        bool last;
        {
            std::lock_guard<std::mutex> lk(mutex);
            order.push_back(tag);
            last = order.size() == expected;
        }
        --concurrent;
        if (last) done.Set();
    }
    std::vector<int> Order() {
        std::lock_guard<std::mutex> lk(mutex);
        return order;
    }
};

struct Tagged {
    Recorder* rec;
    int tag;
};

void RecordProc(uint32_t, void* user) {
    auto* t = static_cast<Tagged*>(user);
    t->rec->Add(t->tag);
}

TEST(TimerThread, RunsOneShotsByDueTimeThenArmingOrder) {
    Recorder rec;
    rec.expected = 6;
    // (delay, tag): 100 ms apart, so a slow machine cannot reorder the arming;
    // equal delays keep their arming order.
    const std::pair<uint32_t, int> shots[] = {{300, 4}, {100, 2}, {200, 3}, {100, 1}, {400, 5}};
    std::vector<Tagged> tags;
    tags.reserve(6);
    tags.push_back({&rec, 0});
    for (auto& s : shots) tags.push_back({&rec, s.second});
    TimerThread timer;  // declared last: joined before what its callbacks use goes away
    timer.Arm(0, RecordProc, &tags[0]);  // the thread is started before the timed shots
    for (size_t i = 0; i < 5; ++i) EXPECT_NE(timer.Arm(shots[i].first, RecordProc, &tags[i + 1]), 0u);
    ASSERT_TRUE(rec.done.WaitFor(10000));
    EXPECT_EQ(rec.Order(), (std::vector<int>{0, 2, 1, 3, 4, 5}));
    EXPECT_EQ(rec.maxConcurrent.load(), 1);
}

TEST(TimerThread, CallbacksNeverOverlapEvenWhenAllAreDue) {
    Recorder rec;
    rec.expected = 20;
    std::vector<Tagged> tags;
    for (int i = 0; i < 20; ++i) tags.push_back({&rec, i});
    TimerThread timer;
    for (auto& t : tags) timer.Arm(0, RecordProc, &t);
    ASSERT_TRUE(rec.done.WaitFor(5000));
    EXPECT_EQ(rec.maxConcurrent.load(), 1);
    std::vector<int> want;
    for (int i = 0; i < 20; ++i) want.push_back(i);
    EXPECT_EQ(rec.Order(), want);
}

// A self re-arming tick, as an audio timer uses it: each run arms the next.
struct Rearm {
    TimerThread* timer;
    uint32_t period;
    int remaining;
    std::vector<SteadyClock::time_point> started, armedAt;
    Signal done;
};

void RearmProc(uint32_t id, void* user) {
    auto* r = static_cast<Rearm*>(user);
    r->started.push_back(SteadyClock::now());
    EXPECT_FALSE(r->timer->Cancel(id));  // killing the one-shot that just fired is harmless
    if (--r->remaining > 0) {
        r->armedAt.push_back(SteadyClock::now());
        EXPECT_NE(r->timer->Arm(r->period, RearmProc, r), 0u);
    } else {
        r->done.Set();
    }
}

TEST(TimerThread, ReArmsFromInsideItsCallbackOnePeriodAfterArming) {
    Rearm r{nullptr, 5, 6, {}, {}, {}};
    TimerThread timer;
    r.timer = &timer;
    timer.Arm(5, RearmProc, &r);
    ASSERT_TRUE(r.done.WaitFor(5000));
    ASSERT_EQ(r.started.size(), 6u);
    for (size_t i = 0; i + 1 < r.started.size(); ++i) {
        EXPECT_GE(r.started[i + 1] - r.armedAt[i], std::chrono::milliseconds(5)) << "run " << i + 1;
    }
}

TEST(TimerThread, CancelPendingAndUnknown) {
    Recorder rec;
    Tagged a{&rec, 1}, b{&rec, 2};
    TimerThread timer;
    rec.expected = 1;
    // Neither is due before the checks below, however loaded the machine.
    uint32_t idA = timer.Arm(10000, RecordProc, &a);
    uint32_t idB = timer.Arm(300, RecordProc, &b);
    EXPECT_EQ(timer.PendingCount(), 2u);
    EXPECT_TRUE(timer.Cancel(idA));
    EXPECT_FALSE(timer.Cancel(idA));   // already cancelled
    EXPECT_FALSE(timer.Cancel(0));
    EXPECT_FALSE(timer.Cancel(idB + 1000));
    ASSERT_TRUE(rec.done.WaitFor(5000));
    EXPECT_FALSE(timer.Cancel(idB));   // finished
    EXPECT_EQ(rec.Order(), std::vector<int>{2});
    EXPECT_EQ(timer.PendingCount(), 0u);
    EXPECT_FALSE(timer.Arm(10, nullptr, nullptr));
}

// A long callback that lets the test know when it is inside.
struct Slow {
    Signal entered;
    std::atomic<bool> finished{false};
    uint32_t holdMs = 150;
};

void SlowProc(uint32_t, void* user) {
    auto* s = static_cast<Slow*>(user);
    s->entered.Set();
    plat::SleepMs(s->holdMs);
    s->finished = true;
}

TEST(TimerThread, StopWaitsForTheRunningCallbackAndDropsPendingOnes) {
    Slow slow;
    Recorder rec;
    Tagged later{&rec, 1};
    TimerThread timer;
    timer.Arm(0, SlowProc, &slow);
    timer.Arm(20, RecordProc, &later);
    ASSERT_TRUE(slow.entered.WaitFor(5000));
    timer.Stop();
    EXPECT_TRUE(slow.finished.load());
    EXPECT_EQ(timer.PendingCount(), 0u);
    plat::SleepMs(60);
    EXPECT_TRUE(rec.Order().empty());
    timer.Stop();  // a second Stop returns at once

    // The timer can be used again after a Stop.
    rec.expected = 1;
    EXPECT_NE(timer.Arm(1, RecordProc, &later), 0u);
    EXPECT_TRUE(rec.done.WaitFor(5000));
}

TEST(TimerThread, CancelFromAnotherThreadWaitsForThatCallback) {
    Slow slow;
    TimerThread timer;
    uint32_t id = timer.Arm(0, SlowProc, &slow);
    ASSERT_TRUE(slow.entered.WaitFor(5000));
    EXPECT_FALSE(timer.Cancel(id));
    EXPECT_TRUE(slow.finished.load());
}

TEST(TimerThread, StopOfATimerNeverArmedReturnsAtOnce) {
    TimerThread timer;
    timer.Stop();
    EXPECT_FALSE(timer.IsTimerThread());
}

// Kills from inside its own callback: Stop and Cancel must not wait for themselves.
struct SelfStop {
    TimerThread* timer = nullptr;
    Recorder* rec = nullptr;
    uint32_t otherId = 0;
    std::atomic<bool> onTimerThread{false};
    std::atomic<bool> armAfterStop{true};
    std::atomic<bool> cancelledOther{false};
    Signal done;
};

void SelfStopProc(uint32_t id, void* user) {
    auto* s = static_cast<SelfStop*>(user);
    s->onTimerThread = s->timer->IsTimerThread();
    s->cancelledOther = s->timer->Cancel(s->otherId);
    s->timer->Cancel(id);
    s->timer->Stop();
    s->armAfterStop = s->timer->Arm(1, SelfStopProc, s) != 0;
    s->done.Set();
}

TEST(TimerThread, StopAndCancelFromInsideTheCallbackReturnAtOnce) {
    Recorder rec;
    Tagged other{&rec, 7}, spare{&rec, 8};
    SelfStop s;
    TimerThread timer;
    s.timer = &timer;
    s.rec = &rec;
    s.otherId = timer.Arm(500, RecordProc, &other);
    timer.Arm(600, RecordProc, &spare);  // dropped by the Stop
    timer.Arm(5, SelfStopProc, &s);
    ASSERT_TRUE(s.done.WaitFor(5000));
    EXPECT_TRUE(s.onTimerThread.load());
    EXPECT_TRUE(s.cancelledOther.load());
    EXPECT_FALSE(s.armAfterStop.load());
    // From outside, the timer starts afresh.
    rec.expected = 1;
    EXPECT_NE(timer.Arm(1, RecordProc, &spare), 0u);
    ASSERT_TRUE(rec.done.WaitFor(5000));
    EXPECT_EQ(rec.Order(), std::vector<int>{8});
}

void SignalProc(uint32_t, void* user) { static_cast<Signal*>(user)->Set(); }

// A callback due at once that checks the id it was armed as was already stored.
struct IdCheck {
    std::atomic<uint32_t> stored{0};
    std::atomic<bool> matched{false};
    Signal done;
};

void IdCheckProc(uint32_t id, void* user) {
    auto* c = static_cast<IdCheck*>(user);
    c->matched = c->stored.load() == id;
    c->done.Set();
}

TEST(TimerThread, IdIsStoredBeforeTheCallbackCanStart) {
    for (int i = 0; i < 20; ++i) {
        IdCheck check;
        TimerThread timer;
        uint32_t id = timer.Arm(0, IdCheckProc, &check, &check.stored);
        ASSERT_TRUE(check.done.WaitFor(5000));
        EXPECT_TRUE(check.matched.load());
        EXPECT_EQ(check.stored.load(), id);
    }
}

TEST(SystemTimer, TimeSetEventRunsOnTheSharedTimerThread) {
    Signal fired;
    EXPECT_NE(plat::TimeSetEvent(2, SignalProc, &fired), 0u);
    EXPECT_TRUE(fired.WaitFor(5000));
    Signal never;
    uint32_t id = plat::TimeSetEvent(10000, SignalProc, &never);
    EXPECT_TRUE(plat::TimeKillEvent(id));
    EXPECT_FALSE(plat::TimeKillEvent(id));
    EXPECT_FALSE(plat::SystemTimer().IsTimerThread());
}

TEST(Clock, MillisecondClockFollowsSleeps) {
    uint32_t t0 = plat::TimeGetTime();
    plat::SleepMs(25);
    uint32_t t1 = plat::TimeGetTime();
    EXPECT_GE(uint32_t(t1 - t0), 25u);
    EXPECT_LT(uint32_t(t1 - t0), 5000u);
    plat::SleepMs(0);
    EXPECT_GE(uint32_t(plat::TimeGetTime() - t1), 0u);
}

TEST(Clock, PeriodRequestsArePaired) {
    int base = plat::TimePeriodRequests();
    EXPECT_FALSE(plat::TimeBeginPeriod(0));
    EXPECT_TRUE(plat::TimeBeginPeriod(1));
    EXPECT_TRUE(plat::TimeBeginPeriod(1));
    EXPECT_EQ(plat::TimePeriodRequests(), base + 2);
    EXPECT_TRUE(plat::TimeEndPeriod(1));
    EXPECT_EQ(plat::TimePeriodRequests(), base + 1);
    EXPECT_TRUE(plat::TimeEndPeriod(1));
    EXPECT_EQ(plat::TimePeriodRequests(), base);
    if (base == 0) {
        EXPECT_FALSE(plat::TimeEndPeriod(1));
    }
}

}  // namespace
