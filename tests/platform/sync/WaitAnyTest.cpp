// Waiting on several events at once: the signalled one is taken, the others
// keep their signals, a timeout answers -1.
#include <gtest/gtest.h>

#include <thread>

#include "platform/sync/Sync.h"

namespace {

TEST(WaitAny, TakesTheSignalledEventOnly) {
    plat::Event a, b;
    plat::Event* both[] = {&a, &b};
    b.Signal();
    EXPECT_EQ(plat::WaitAny(both, 2), 1);
    // The wait above took b's signal, so a wait of 0 ms finds nothing left.
    EXPECT_EQ(plat::WaitAny(both, 2, 0), -1);
    a.Signal();
    b.Signal();
    // With both signalled the lower index is answered, and b must stay signalled for the check
    // below.
    EXPECT_EQ(plat::WaitAny(both, 2), 0);
    EXPECT_TRUE(b.WaitFor(0)) << "the other signal is kept";
}

TEST(WaitAny, WakesOnASignalFromAnotherThread) {
    plat::Event a, b;
    plat::Event* both[] = {&a, &b};
    std::thread signaller([&] { b.Signal(); });
    EXPECT_EQ(plat::WaitAny(both, 2), 1);
    signaller.join();
}

TEST(WaitAny, ManySignalsNoneLost) {
    plat::Event a, b;
    plat::Event* both[] = {&a, &b};
    constexpr int kRounds = 2000;
    plat::Event ack;
    std::thread signaller([&] {
        // The ack lets out one signal per round, so the order is known: round 0 signals b (index
        // 1), round 1 signals a (index 0).
        for (int i = 0; i < kRounds; ++i) {
            (i % 2 ? a : b).Signal();
            ack.Wait();
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(plat::WaitAny(both, 2), i % 2 ? 0 : 1);
        ack.Signal();
    }
    signaller.join();
}

}  // namespace
