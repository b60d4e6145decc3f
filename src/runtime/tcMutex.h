#pragma once
// Recursive lock that records its owner for diagnostics. Take it with tcMutexLocker.

#include "tcSyncRegistry.h"

#include <atomic>
#include <mutex>

class tcMutex : public tcSyncObject {
public:
    tcMutex() : tcSyncObject(SYNC_LOCK) {}
    ~tcMutex() override = default;

    void lock();
    bool try_lock();
    // Clears the recorded owner before the lock is released, so no reader sees a stale owner
    // after another thread has taken the lock.
    void unlock();

    // Thread id (as tc_thread_id()) of the owner, 0 when free. Any thread.
    long owner() const { return m_owner.load(std::memory_order_relaxed); }

    std::string state_text() const override;

private:
    std::recursive_mutex m_mutex;
    std::atomic<long> m_owner{0};
    int m_depth = 0; // guarded by m_mutex
};

// Scoped guard: locks on construction, unlocks on destruction.
class tcMutexLocker {
public:
    explicit tcMutexLocker(tcMutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~tcMutexLocker() { m_mutex.unlock(); }
    tcMutexLocker(const tcMutexLocker&) = delete;
    tcMutexLocker& operator=(const tcMutexLocker&) = delete;

private:
    tcMutex& m_mutex;
};

// Kernel thread id of the calling thread (never 0).
long tc_thread_id();
