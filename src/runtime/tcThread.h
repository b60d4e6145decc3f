#pragma once
// Named worker thread. A subclass supplies run(); the owner starts it, asks it to stop, waits
// for exited() and then deletes it. Destroying a running thread is a last resort (see
// ~tcThread).

#include "tcMutex.h"
#include "tcSyncRegistry.h"

#include <atomic>
#include <pthread.h>
#include <string>

// Priorities in the scale the peers' code uses; mapped best effort to the Linux nice value
// of the thread (raising needs privileges and silently stays at normal without them).
enum teThreadPriority {
    TC_PRIORITY_IDLE = -15,
    TC_PRIORITY_LOWEST = -2,
    TC_PRIORITY_BELOW_NORMAL = -1,
    TC_PRIORITY_NORMAL = 0,
    TC_PRIORITY_ABOVE_NORMAL = 1,
    TC_PRIORITY_HIGHEST = 2,
    TC_PRIORITY_TIME_CRITICAL = 15,
};

class tcThread : public tcSyncObject {
public:
    // How long the destructor waits for a running thread that it had to cancel.
    static constexpr int FORCED_JOIN_MS = 2000;

    tcThread(const char* name, int priority = TC_PRIORITY_NORMAL, size_t stack_size = 0);
    ~tcThread() override;

    // 0 on success or when already running; -1 when the thread cannot be created.
    virtual int start();
    // Asks run() to return by setting the stop-request flag; does not wait.
    virtual void stop();

    // Owner side. running() turns true in start() and false when run() has returned;
    // exited() is true before the first start and once run() has returned.
    bool running() const { return m_running.load(std::memory_order_acquire); }
    bool exited() const { return m_exited.load(std::memory_order_acquire); }
    bool stop_requested() const { return m_stop_request.load(std::memory_order_acquire); }
    bool terminated() const { return m_terminated.load(); }
    const std::string& name() const { return m_name; }
    int priority() const { return m_priority; }

    std::string name_text() const override { return m_name; }
    std::string state_text() const override;

protected:
    // The thread body; return when stop_requested() turns true.
    virtual void run() = 0;

private:
    static void* entry(void* arg);
    void apply_priority();

    std::string m_name;
    int m_priority;
    size_t m_stack_size;
    pthread_t m_handle{};
    bool m_have_handle = false;
    std::atomic<long> m_thread_id{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_exited{true};
    std::atomic<bool> m_terminate_requested{false};
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_stop_request{false};
    tcMutex m_lock;
};
