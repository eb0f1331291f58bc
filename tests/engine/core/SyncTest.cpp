/*
 * Checks the event and the lock made by their factory functions, and the edge rules of the
 * rectangle type. The threaded tests hand work between threads and join them before the last
 * check, so a lost signal shows as a hang and a lost update as a wrong count. The rectangle tests
 * use fixed numbers, with right and bottom edges counted as outside.
 */
#include "engine/core/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

TEST(SyncEvent, SignalBeforeWaitIsNotLost) {
    std::unique_ptr<SyncEvent> e(CreateSyncEvent());
    ASSERT_TRUE(e);
    e->Signal();
    e->Wait();  // returns at once
}

TEST(SyncEvent, AutoResetReleasesOneWaitPerSignal) {
    std::unique_ptr<SyncEvent> e(CreateSyncEvent());
    std::atomic<int> passed{0};
    std::thread t([&] {
        e->Wait();
        passed++;
        e->Wait();
        passed++;
    });
    // The second signal has to wait until the first is used up: an event that holds a flag and not
    // a count would merge two quick signals, and the thread would hang in its second Wait.
    e->Signal();
    while (passed.load() < 1) std::this_thread::yield();
    EXPECT_EQ(passed.load(), 1);
    e->Signal();
    t.join();
    EXPECT_EQ(passed.load(), 2);
}

TEST(SyncLock, IsRecursiveAndExclusive) {
    std::unique_ptr<SyncLock> l(CreateSyncLock());
    ASSERT_TRUE(l);
    l->Lock();
    // A lock that is not recursive would hang here. Both unlocks are needed, or the threads below
    // could never enter.
    l->Lock();
    l->Unlock();
    l->Unlock();
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            SyncLockGuard g(l.get());
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 20000);
}

TEST(Rect, ContainsTable) {
    struct Case {
        Rect r;
        Point p;
        bool in;
    } cases[] = {
        {{10, 20, 5, 4}, {10, 20}, true},
        {{10, 20, 5, 4}, {14, 23}, true},   // bottom-right pixel
        {{10, 20, 5, 4}, {15, 20}, false},  // right edge is outside
        {{10, 20, 5, 4}, {10, 24}, false},
        {{10, 20, 5, 4}, {9, 20}, false},
        {{10, 20, 0, 4}, {10, 20}, false},  // empty contains nothing
        {{-5, -5, 3, 3}, {-3, -3}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.r.Contains(c.p), c.in) << c.p.x << "," << c.p.y;
}

TEST(Rect, IntersectAndContainsRect) {
    // The overlap starts at x = max(0, 10) = 10, so its width is min(10, 15) - 10 = 0 and its
    // height min(10, 5) - 0 = 5.
    Rect a{0, 0, 10, 10}, b{10, 0, 5, 5}, out;
    a.Intersect(b, out);
    EXPECT_EQ(out.x, 10);
    EXPECT_EQ(out.w, 0) << "touching along an edge gives width 0";
    EXPECT_EQ(out.h, 5);
    Rect c{2, 3, 4, 4};
    EXPECT_EQ(&a.Intersect(c, out), &out);
    EXPECT_EQ(out.x, 2);
    EXPECT_EQ(out.y, 3);
    EXPECT_EQ(out.w, 4);
    EXPECT_EQ(out.h, 4);
    EXPECT_TRUE(a.ContainsRect(Rect{0, 0, 10, 10}));
    EXPECT_FALSE(a.ContainsRect(Rect{0, 0, 11, 10}));
    EXPECT_TRUE(a.ContainsRect(Rect{9, 9, 0, 0})) << "empty rectangle tests its corner only";
    EXPECT_FALSE(a.ContainsRect(Rect{10, 9, 0, 0}));
}
