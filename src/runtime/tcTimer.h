#pragma once
// Millisecond deadline timer on the program tick base. It raises no event: its owner polls
// expired(), e.g. from a periodic Qt timer.

#include "tcSyncRegistry.h"

#include <atomic>
#include <cstdint>

class tcTimer : public tcSyncObject {
public:
    static constexpr uint32_t MAX_PERIOD_MS = 86400000; // 24 hours

    tcTimer() : tcSyncObject(SYNC_TIMER) {}
    ~tcTimer() override = default;

    // Starts (or restarts) with period_ms, clamped to 24 hours.
    void start(uint32_t period_ms);
    // True once the deadline is reached. remaining_ms (optional) gets the time left, 0 when
    // expired or stopped. A stopped timer never expires.
    bool expired(uint32_t* remaining_ms = nullptr) const;
    void stop() { m_enabled.store(false); }
    bool enabled() const { return m_enabled.load(); }
    uint32_t period() const { return m_period.load(); }

    std::string name_text() const override { return "Timer-" + number_text(); }
    std::string state_text() const override;

private:
    std::atomic<bool> m_enabled{false};
    std::atomic<uint32_t> m_period{0};
    std::atomic<uint32_t> m_deadline{0};
};
