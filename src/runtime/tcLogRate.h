#pragma once
// Rate limit for log lines that a peer can trigger at will (one per received frame or
// datagram): per kind of line, the first few of an interval are printed, the rest only
// counted, and the next line after the interval is preceded by one summary line
// "... repeated N times". A flood then costs a few lines per kind and interval however fast
// it comes, so the log cannot fill a disk.
//
//   tcLogRate rate(KIND_COUNT);
//   rate.print(KIND_UNKNOWN, PRINT_WARN, SRC, tc_tick_ms(), "RX UNKNOWN MSGID: %04X", id);
//
// Thread contract: every call is safe from any thread; a held-back line costs one lock and no
// formatting or allocation.

#include "tcPrintHooks.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class tcLogRate {
public:
    static constexpr int DEFAULT_BURST = 5;
    static constexpr uint32_t DEFAULT_INTERVAL_MS = 10000;
    // Length kept of the last printed line of a kind, for its summary line.
    static constexpr int SUMMARY_TEXT = 100;

    explicit tcLogRate(int kinds, int burst = DEFAULT_BURST,
                       uint32_t interval_ms = DEFAULT_INTERVAL_MS);

    // Decides for one line of a kind at now_ms: true when it may be printed. *repeated is the
    // number of lines of the kind held back in the interval that has just ended (0 when none
    // or when that interval has not ended): the caller reports it before its own line.
    // Kinds outside the range are always admitted.
    bool admit(int kind, uint32_t now_ms, uint64_t* repeated);

    // admit(), then the summary line (when due) and the line through the print hooks.
    void print(int kind, tePrintFlags flags, const char* source, uint32_t now_ms, const char* fmt,
               ...) __attribute__((format(printf, 6, 7)));

    // Reports the lines held back in intervals that have ended by now_ms (and, with all set,
    // in those still running): report(kind, count) for each kind with any. For a timer, or
    // before the owner goes.
    void flush(uint32_t now_ms, bool all, const std::function<void(int, uint64_t)>& report);
    // flush() through the print hooks, with the summary lines print() would write.
    void flush_print(tePrintFlags flags, const char* source, uint32_t now_ms, bool all);

    // Lines of a kind held back so far in its running interval.
    uint64_t held(int kind) const;

private:
    struct tsKind {
        bool started = false;
        uint32_t window_start = 0;
        int printed = 0;
        uint64_t held = 0;
        char last[SUMMARY_TEXT] = {};
    };
    void summary(tePrintFlags flags, const char* source, const char* last, uint64_t count) const;

    const int m_burst;
    const uint32_t m_interval_ms;
    mutable std::mutex m_mutex;
    std::vector<tsKind> m_kinds;
};
