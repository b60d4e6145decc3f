/*
 * Checks the life cycle of tcThread, the ownership rules of tcMutex, the binary counting of tcSem
 * and the bookkeeping of tcSyncRegistry. The worker threads post a semaphore from run(), so a test
 * acts only once the thread is really running, and a normal end is awaited by polling exited().
 */
#include "tcMutex.h"
#include "tcSem.h"
#include "tcSyncRegistry.h"
#include "tcThread.h"

#include "n8test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

namespace {
// Counts runs and waits for stop; what most workers look like.
class CountingThread : public tcThread {
public:
    CountingThread() : tcThread("Counting") {}
    std::atomic<int> runs{0};
    tcSem started;

protected:
    // The count is raised before the post, so a test that has received the semaphore also sees the
    // new value.
    void run() override {
        ++runs;
        started.post();
        while (!stop_requested())
            usleep(1000);
    }
};

// Ignores stop requests; only cancellation ends it.
class StubbornThread : public tcThread {
public:
    StubbornThread() : tcThread("Stubborn") {}
    tcSem started;

protected:
    // Never looks at stop_requested(). usleep is a cancellation point, which is where a cancel can
    // take effect.
    void run() override {
        started.post();
        for (;;)
            usleep(1000);
    }
};
} // namespace

TEST(tcThread, NewObjectIsNotRunningAndHasExited) {
    CountingThread t;
    EXPECT_FALSE(t.running());
    EXPECT_TRUE(t.exited());
}

TEST(tcThread, SecondStartWhileRunningCreatesNoSecondThread) {
    CountingThread t;
    ASSERT_EQ(t.start(), 0);
    ASSERT_EQ(t.started.wait_ms(5000), 0);
    // Also returns 0, so the result alone does not show whether a thread was created; the run
    // count of 1 below does.
    EXPECT_EQ(t.start(), 0);
    EXPECT_TRUE(t.running());
    t.stop();
    ASSERT_TRUE(n8test::wait_until([&] { return t.exited(); }));
    EXPECT_EQ(t.runs.load(), 1);
    EXPECT_FALSE(t.running());

    // Once it has exited it can run again.
    ASSERT_EQ(t.start(), 0);
    ASSERT_EQ(t.started.wait_ms(5000), 0);
    t.stop();
    ASSERT_TRUE(n8test::wait_until([&] { return t.exited(); }));
    EXPECT_EQ(t.runs.load(), 2);
}

TEST(tcThread, DestroyingARunningThreadEndsItWithoutDeadlock) {
    auto* t = new StubbornThread;
    ASSERT_EQ(t->start(), 0);
    ASSERT_EQ(t->started.wait_ms(5000), 0);
    delete t; // must return: cancelled at its next sleep
    SUCCEED();
}

TEST(tcMutex, IsRecursiveAndClearsOwnerOnOutermostUnlock) {
    tcMutex m;
    EXPECT_EQ(m.owner(), 0);
    m.lock();
    m.lock();
    EXPECT_EQ(m.owner(), tc_thread_id());
    m.unlock();
    EXPECT_EQ(m.owner(), tc_thread_id());
    m.unlock();
    EXPECT_EQ(m.owner(), 0);

    // Another thread sees the lock free and takes it.
    bool other_got_it = false;
    // A separate thread is needed because the mutex is recursive and the owner could lock it again
    // anyway. The join makes the plain bool readable afterwards.
    std::thread([&] {
        other_got_it = m.try_lock();
        if (other_got_it)
            m.unlock();
    }).join();
    EXPECT_TRUE(other_got_it);
}

TEST(tcSem, CountsAtMostOneAndTimesOut) {
    tcSem s;
    // A wait returns 0 when it got the semaphore and 1 on time-out.
    EXPECT_EQ(s.wait_ms(0), 1);
    s.post();
    s.post(); // the second post is lost: binary semaphore
    EXPECT_EQ(s.wait_ms(0), 0);
    EXPECT_EQ(s.wait_ms(10), 1);

    std::thread poster([&] { s.post(); });
    EXPECT_EQ(s.wait(), 0);
    poster.join();
    EXPECT_NE(s.name_text().find("_{70B872C7-2BBF-4786-BE5B-B09FD456E6AF}"), std::string::npos);
}

TEST(tcSyncRegistry, TracksObjectsByKind) {
    // The counters cover the whole process, so the test compares differences and not absolute
    // values.
    const int locks_before = tcSyncRegistry::created(SYNC_LOCK);
    const int alive_before = tcSyncRegistry::alive();
    {
        tcMutex a, b;
        EXPECT_EQ(b.serial(), a.serial() + 1);
        EXPECT_EQ(tcSyncRegistry::created(SYNC_LOCK), locks_before + 2);
        EXPECT_EQ(tcSyncRegistry::alive(), alive_before + 2);
        EXPECT_TRUE(tcSyncRegistry::describe().join("\n").contains("owner: 0"));
    }
    EXPECT_EQ(tcSyncRegistry::alive(), alive_before);
}
