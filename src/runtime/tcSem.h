#pragma once
// Binary semaphore: count 0 or 1, starts at 0. post() on a signalled semaphore is lost,
// as with a maximum count of 1.

#include "tcSyncRegistry.h"

#include <condition_variable>
#include <mutex>

class tcSem : public tcSyncObject {
public:
    tcSem();
    ~tcSem() override = default;

    // Blocks until signalled; returns 0 (the wait cannot fail on this platform).
    int wait();
    // Waits at most timeout_ms; returns 0 when signalled, 1 on time-out.
    int wait_ms(int timeout_ms);
    // Releases one count (the count never exceeds 1).
    void post();

    int wait_count() const;
    std::string name_text() const override { return m_name; }
    std::string state_text() const override;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_cond;
    int m_count = 0;
    int m_waits = 0;
    std::string m_name;
};
