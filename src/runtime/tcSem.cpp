/*
 * Signals between threads with a flag under a mutex and a condition variable: post sets it, and
 * the wait that finds it set clears it again, so one post lets one waiter through.
 */
#include "tcSem.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {
std::atomic<unsigned> g_sem_counter{0};
}

tcSem::tcSem() : tcSyncObject(SYNC_SEM) {
    char name[96];
    std::snprintf(name, sizeof name, "Sem_%8X_%8X%s", ++g_sem_counter, unsigned(getpid()),
                  "_{70B872C7-2BBF-4786-BE5B-B09FD456E6AF}");
    m_name = name;
}

int tcSem::wait() {
    std::unique_lock<std::mutex> guard(m_lock);
    // Counts calls begun, including those that later time out.
    ++m_waits;
    // The condition is tested before sleeping, so an earlier post() is taken at once, and a
    // spurious wake-up goes back to sleep.
    m_cond.wait(guard, [this] { return m_count > 0; });
    m_count = 0;
    return 0;
}

int tcSem::wait_ms(int timeout_ms) {
    std::unique_lock<std::mutex> guard(m_lock);
    ++m_waits;
    if (!m_cond.wait_for(guard, std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms),
                         [this] { return m_count > 0; }))
        return 1;
    m_count = 0;
    return 0;
}

void tcSem::post() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_count = 1;
    }
    m_cond.notify_one();
}

int tcSem::wait_count() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_waits;
}

std::string tcSem::state_text() const {
    return "wait_count: " + std::to_string(wait_count());
}
