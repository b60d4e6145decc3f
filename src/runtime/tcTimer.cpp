#include "tcTimer.h"

#include "tcTick.h"

void tcTimer::start(uint32_t period_ms) {
    if (period_ms > MAX_PERIOD_MS)
        period_ms = MAX_PERIOD_MS;
    m_period.store(period_ms);
    m_deadline.store(tc_tick_ms() + period_ms);
    m_enabled.store(true);
}

bool tcTimer::expired(uint32_t* remaining_ms) const {
    if (remaining_ms)
        *remaining_ms = 0;
    if (!m_enabled.load())
        return false;
    const uint32_t now = tc_tick_ms();
    const uint32_t remaining = m_deadline.load() - now;
    // Past the deadline the difference wraps to a huge unsigned value; no period is longer
    // than 24 hours, so anything above that means "passed".
    if (remaining == 0 || remaining > MAX_PERIOD_MS)
        return true;
    if (remaining_ms)
        *remaining_ms = remaining;
    return false;
}

std::string tcTimer::state_text() const {
    return "enabled: " + std::to_string(int(enabled())) +
           " value: " + std::to_string(int(m_deadline.load()));
}
