/*
 * Carries three kinds of news from the feeding threads to the window's sinks. Events and acks are
 * copied into items and pushed to a bounded queue of their own, whose drain calls the matching
 * sink. Reported ids take another path: they are merged into two lists under a mutex, and one
 * coalesced call hands over whatever has gathered. A sink left unset is skipped.
 */
#include "tcLinkHandoffs.h"

#include "tcTick.h"

namespace {
constexpr const char* SRC = "tcLinkHandoffs";
// The number of values a uint16_t can take, so an id indexes its flag directly and cannot run past
// its side's half of the table.
constexpr size_t ID_SPACE = 65536;
} // namespace

tcLinkHandoffs::tcLinkHandoffs(tsSinks sinks)
    : m_sinks(std::move(sinks)), m_reported_seen(2 * ID_SPACE, 0) {
    m_events = std::make_unique<tcBoundedQueue<tsEventItem>>(
        EVENT_CAPACITY,
        [this](const tsEventItem& item) {
            // The "no events" notice travels in the same queue as the entries, so it takes its
            // turn among them.
            if (item.empty) {
                if (m_sinks.events_empty)
                    m_sinks.events_empty();
            } else if (m_sinks.event) {
                m_sinks.event(item.entry, item.first, item.last);
            }
        },
        [this](uint64_t n) { log_drops(KIND_EVENTS, n); });
    m_acks = std::make_unique<tcBoundedQueue<tsAckItem>>(
        ACK_CAPACITY,
        [this](const tsAckItem& a) {
            if (m_sinks.ack)
                m_sinks.ack(a.block, a.count, a.status, a.text);
        },
        [this](uint64_t n) { log_drops(KIND_ACKS, n); });
    m_reported_note = std::make_unique<tcCoalescedCall>([this] { deliver_reported(); });
}

tcLinkHandoffs::~tcLinkHandoffs() {
    // The pending calls go before the state they use.
    m_reported_note.reset();
    m_acks.reset();
    m_events.reset();
}

void tcLinkHandoffs::events_empty() {
    tsEventItem item;
    item.empty = true;
    m_events->push(item);
}

void tcLinkHandoffs::event(const tcApMessages::tsEventEntry& entry, bool first, bool last) {
    tsEventItem item;
    item.entry = entry;
    item.first = first;
    item.last = last;
    m_events->push(item);
}

void tcLinkHandoffs::ack(int block, int count, int status, const char* text) {
    tsAckItem a;
    a.block = block;
    a.count = count;
    a.status = status;
    // The text is copied here because the sink runs later, when the caller's buffer may be gone. A
    // null text becomes an empty one.
    a.text = QByteArray(text ? text : "");
    m_acks->push(std::move(a));
}

void tcLinkHandoffs::reported(const std::vector<uint16_t>& ids, bool global) {
    const size_t side = global ? 1 : 0;
    {
        std::lock_guard<std::mutex> lock(m_reported_mutex);
        for (uint16_t id : ids) {
            // Presets use the first 65536 flags and globals the second. Global ids 7, 7, 9 look at
            // flags 65543, 65543 and 65545, and the list gets 7 and 9.
            uint8_t& seen = m_reported_seen[side * ID_SPACE + id];
            if (!seen) {
                seen = 1;
                m_reported[side].push_back(id);
            }
        }
    }
    // Asked for after the lock is released, since deliver_reported() takes the same mutex.
    m_reported_note->request();
}

void tcLinkHandoffs::deliver_reported() {
    std::vector<uint16_t> ids[2];
    {
        std::lock_guard<std::mutex> lock(m_reported_mutex);
        for (size_t side = 0; side < 2; ++side) {
            // Swapping keeps the lock short, and clearing just the flags of the ids taken avoids a
            // pass over the whole table. An id reported after this block is listed again for the
            // next delivery.
            ids[side].swap(m_reported[side]);
            for (uint16_t id : ids[side])
                m_reported_seen[side * ID_SPACE + id] = 0;
        }
    }
    // From here on the mutex is free, so a sink may itself call reported() without deadlocking.
    if (!m_sinks.reported)
        return;
    for (size_t side = 0; side < 2; ++side) {
        if (!ids[side].empty())
            m_sinks.reported(ids[side], side == 1);
    }
}

uint64_t tcLinkHandoffs::dropped() const {
    // Reported ids have no part in this sum: their flags bound the lists, so none has to be
    // dropped.
    return m_events->dropped_total() + m_acks->dropped_total();
}

bool tcLinkHandoffs::pending() const {
    return m_events->call().pending() || m_acks->call().pending() || m_reported_note->pending();
}

void tcLinkHandoffs::log_drops(teKind kind, uint64_t n) {
    m_drop_log.print(kind, PRINT_WARN, SRC, tc_tick_ms(),
                     "%llu %s from the processor dropped: they came faster than the window "
                     "could take them",
                     static_cast<unsigned long long>(n),
                     kind == KIND_EVENTS ? "event list entries" : "firmware acks");
}
