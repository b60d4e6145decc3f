/*
 * Wraps a recursive mutex and notes the holder's kernel thread id, which other threads can read
 * without taking the lock.
 */
#include "tcMutex.h"

#include <sys/syscall.h>
#include <unistd.h>

long tc_thread_id() {
    // Cached per thread, so the system call is made once in each thread.
    thread_local const long id = long(syscall(SYS_gettid));
    return id;
}

void tcMutex::lock() {
    m_mutex.lock();
    ++m_depth;
    m_owner.store(tc_thread_id(), std::memory_order_relaxed);
}

bool tcMutex::try_lock() {
    if (!m_mutex.try_lock())
        return false;
    ++m_depth;
    m_owner.store(tc_thread_id(), std::memory_order_relaxed);
    return true;
}

void tcMutex::unlock() {
    // A recursive lock stays owned until its outermost unlock.
    if (--m_depth == 0)
        m_owner.store(0, std::memory_order_relaxed);
    m_mutex.unlock();
}

std::string tcMutex::state_text() const {
    return "owner: " + std::to_string(owner());
}
