/*
 * Limits repeated log lines per kind: a burst is printed in each interval, later lines are only
 * counted, and the count comes out as one summary. print() reports it when the next window opens,
 * flush() when no further line arrives. One mutex guards the state of the kinds and is released
 * before anything is printed or reported.
 */
#include "tcLogRate.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// A burst below 1 becomes 1, so each window lets at least one line through.
tcLogRate::tcLogRate(int kinds, int burst, uint32_t interval_ms)
    : m_burst(burst > 0 ? burst : 1), m_interval_ms(interval_ms),
      m_kinds(size_t(kinds > 0 ? kinds : 0)) {}

bool tcLogRate::admit(int kind, uint32_t now_ms, uint64_t* repeated) {
    if (repeated)
        *repeated = 0;
    // A kind outside the table is admitted without limit or counting.
    if (kind < 0 || size_t(kind) >= m_kinds.size())
        return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    tsKind& k = m_kinds[size_t(kind)];
    // Unsigned difference: right across the wrap of the millisecond tick.
    if (!k.started || now_ms - k.window_start >= m_interval_ms) {
        // With burst 2 and interval 1000, calls at 0, 10, 20 and 30 print two and hold two; a call
        // at 1000 opens a new window and gets 2 here.
        if (repeated)
            *repeated = k.held;
        k.started = true;
        k.window_start = now_ms;
        k.printed = 0;
        k.held = 0;
    }
    if (k.printed < m_burst) {
        ++k.printed;
        return true;
    }
    ++k.held;
    return false;
}

void tcLogRate::summary(tePrintFlags flags, const char* source, const char* last,
                        uint64_t count) const {
    // Rounds up to whole seconds: 1500 ms reads as 2 s.
    tc_printf(flags, source, "%s ... repeated %llu times in %u s", last,
              static_cast<unsigned long long>(count), unsigned((m_interval_ms + 999) / 1000));
}

void tcLogRate::print(int kind, tePrintFlags flags, const char* source, uint32_t now_ms,
                      const char* fmt, ...) {
    uint64_t repeated = 0;
    if (!admit(kind, now_ms, &repeated))
        return;
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    tc_strip_line_ends(text);
    char last[SUMMARY_TEXT] = {};
    if (kind >= 0 && size_t(kind) < m_kinds.size()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        tsKind& k = m_kinds[size_t(kind)];
        // Taken before the new text overwrites it, so the summary names the line printed before
        // the held ones.
        std::memcpy(last, k.last, sizeof last);
        // Cut on purpose: the summary names the line, it need not repeat all of it.
        const size_t n = std::min(std::strlen(text), sizeof k.last - 1);
        std::memcpy(k.last, text, n);
        k.last[n] = '\0';
    }
    if (repeated > 0)
        summary(flags, source, last, repeated);
    tc_printf(flags, source, "%s", text);
}

void tcLogRate::flush(uint32_t now_ms, bool all, const std::function<void(int, uint64_t)>& report) {
    std::vector<std::pair<int, uint64_t>> due;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < m_kinds.size(); ++i) {
            tsKind& k = m_kinds[i];
            // A flush clears the count but leaves the window running, so a spent burst stays spent
            // until the interval ends.
            if (k.held == 0 || (!all && now_ms - k.window_start < m_interval_ms))
                continue;
            due.emplace_back(int(i), k.held);
            k.held = 0;
        }
    }
    // Called after the lock is released, because the callback of flush_print() takes the same
    // mutex.
    for (const auto& d : due)
        report(d.first, d.second);
}

void tcLogRate::flush_print(tePrintFlags flags, const char* source, uint32_t now_ms, bool all) {
    flush(now_ms, all, [&](int kind, uint64_t count) {
        char last[SUMMARY_TEXT];
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::memcpy(last, m_kinds[size_t(kind)].last, sizeof last);
        }
        summary(flags, source, last, count);
    });
}

uint64_t tcLogRate::held(int kind) const {
    if (kind < 0 || size_t(kind) >= m_kinds.size())
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kinds[size_t(kind)].held;
}
