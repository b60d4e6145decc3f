#pragma once
// What the processor interface's receive thread hands to the main window besides signals: the
// event list entries, firmware block acks and the ids of values the processor reported. Each
// goes through a queue of fixed size drained by one pending call on the window's thread, so a
// processor that floods any of them costs bounded memory; what does not fit is dropped,
// counted and logged at a limited rate.
//
// Thread contract: construct and destroy on the GUI thread (after the interface's receive
// thread has stopped); the feeding calls from any thread; the sinks run on the GUI thread.

#include "tcApMessages.h"
#include "tcCoalescedCall.h"
#include "tcLogRate.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class tcLinkHandoffs {
public:
    // A full event list is 1000 entries; a few lists may wait while the window is busy.
    static constexpr size_t EVENT_CAPACITY = 4096;
    // The firmware download waits for each ack before the next block: few are ever in flight.
    static constexpr size_t ACK_CAPACITY = 256;

    struct tsSinks {
        std::function<void()> events_empty;
        std::function<void(const tcApMessages::tsEventEntry&, bool first, bool last)> event;
        std::function<void(int block, int count, int status, const QByteArray& text)> ack;
        // Each id once per call, however often it was reported since the last one.
        std::function<void(const std::vector<uint16_t>& ids, bool global)> reported;
    };

    explicit tcLinkHandoffs(tsSinks sinks);
    ~tcLinkHandoffs();

    // ---- any thread ----
    void events_empty();
    void event(const tcApMessages::tsEventEntry& entry, bool first, bool last);
    void ack(int block, int count, int status, const char* text);
    void reported(const std::vector<uint16_t>& ids, bool global);

    // Items dropped so far because a queue was full.
    uint64_t dropped() const;
    // True while a drain of any kind waits in the event queue (tests).
    bool pending() const;

private:
    struct tsEventItem {
        tcApMessages::tsEventEntry entry{};
        bool first = false;
        bool last = false;
        bool empty = false; // the processor has no events
    };
    struct tsAckItem {
        int block = 0, count = 0, status = 0;
        QByteArray text;
    };
    enum teKind { KIND_EVENTS, KIND_ACKS, KIND_COUNT };
    void log_drops(teKind kind, uint64_t n);
    void deliver_reported();

    tsSinks m_sinks;
    tcLogRate m_drop_log{KIND_COUNT};
    std::unique_ptr<tcBoundedQueue<tsEventItem>> m_events;
    std::unique_ptr<tcBoundedQueue<tsAckItem>> m_acks;

    // Reported ids, each kept once: [0] presets, [1] globals.
    std::mutex m_reported_mutex;
    std::vector<uint16_t> m_reported[2];  // guarded by m_reported_mutex
    std::vector<uint8_t> m_reported_seen; // 2 x 65536 flags; guarded by m_reported_mutex
    std::unique_ptr<tcCoalescedCall> m_reported_note;
};
