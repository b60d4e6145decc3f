// Hand-offs to the owner's thread that a flood cannot grow: one pending call per kind, the
// newest value, a bounded queue that counts what it drops, nothing run after destruction.

#include "tcCoalescedCall.h"

#include "n8test.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(tcCoalescedCallTest, AFloodFromAnotherThreadIsOneCallAndLaterNewsIsNotLost) {
    int runs = 0;
    tcCoalescedCall call([&] { ++runs; });
    std::thread t([&] {
        for (int i = 0; i < 100000; ++i)
            call.request();
    });
    t.join();
    EXPECT_EQ(call.requests(), 100000u);
    EXPECT_EQ(call.queued(), 1u) << "every request after the first merges into the pending call";
    EXPECT_TRUE(call.pending());
    settle();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(call.pending());
    // News after the call ran asks for another.
    EXPECT_TRUE(call.request());
    settle();
    EXPECT_EQ(runs, 2);
}

TEST(tcCoalescedCallTest, ARequestWhileTheCallRunsQueuesTheNextOne) {
    int runs = 0;
    tcCoalescedCall* self = nullptr;
    tcCoalescedCall call([&] {
        if (++runs == 1)
            self->request(); // news that arrives during the call
    });
    self = &call;
    call.request();
    settle();
    EXPECT_EQ(runs, 2);
}

TEST(tcCoalescedCallTest, DestroyedWithACallPendingRunsNothing) {
    int runs = 0;
    {
        tcCoalescedCall call([&] { ++runs; });
        call.request();
    }
    settle();
    EXPECT_EQ(runs, 0);
}

TEST(tcCoalescedCallTest, ValueHandsOverOnlyTheNewest) {
    std::vector<int> seen;
    tcCoalescedValue<int> value([&](const int& v) { seen.push_back(v); });
    std::thread t([&] {
        for (int i = 1; i <= 50000; ++i)
            value.set(i);
    });
    t.join();
    EXPECT_EQ(value.call().queued(), 1u);
    settle();
    EXPECT_EQ(seen, std::vector<int>{50000});
}

TEST(tcCoalescedCallTest, BoundedQueueKeepsOrderAndCountsWhatItDrops) {
    struct tsCase {
        tcBoundedQueue<int>::teWhenFull when_full;
        std::vector<int> kept;
    };
    // Capacity 3, pushes 1..5 before the owner's thread drains.
    const tsCase cases[] = {{tcBoundedQueue<int>::DROP_NEWEST, {1, 2, 3}},
                            {tcBoundedQueue<int>::DROP_OLDEST, {3, 4, 5}}};
    for (const tsCase& c : cases) {
        std::vector<int> drained;
        std::vector<uint64_t> drops;
        tcBoundedQueue<int> q(
            3, [&](const int& v) { drained.push_back(v); }, [&](uint64_t n) { drops.push_back(n); },
            c.when_full);
        std::thread t([&] {
            for (int i = 1; i <= 5; ++i)
                q.push(i);
        });
        t.join();
        EXPECT_EQ(q.waiting(), 3u);
        EXPECT_EQ(q.call().queued(), 1u);
        settle();
        EXPECT_EQ(drained, c.kept);
        EXPECT_EQ(drops, std::vector<uint64_t>{2});
        EXPECT_EQ(q.dropped_total(), 2u);
        // Room again after the drain; the drop report is not repeated.
        drained.clear();
        EXPECT_TRUE(q.push(9));
        settle();
        EXPECT_EQ(drained, std::vector<int>{9});
        EXPECT_EQ(drops.size(), 1u);
    }
}

TEST(tcCoalescedCallTest, ClearedQueueDeliversNothing) {
    int drained = 0;
    tcBoundedQueue<int> q(8, [&](const int&) { ++drained; });
    q.push(1);
    q.push(2);
    q.clear();
    settle();
    EXPECT_EQ(drained, 0);
}
