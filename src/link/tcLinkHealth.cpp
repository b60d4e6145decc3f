/*
 * Counts link traffic in atomics and turns the totals into a time-based view for the GUI thread.
 * Traffic is counted without timestamps; watch() compares the totals with those it saw last and
 * stamps a change with its own now. Silence, meter age and probe_due() are therefore only as fresh
 * as the latest watch() call.
 */
#include "tcLinkHealth.h"

#include <cstring>

tcLinkHealth::tcLinkHealth() = default;

void tcLinkHealth::tcp_connected() {
    m_connects.fetch_add(1);
    // Forgets a request still open from the previous link, so that no round trip spans two
    // connections.
    m_probe_at.store(0);
}

void tcLinkHealth::tcp_disconnected(const char* reason) {
    m_disconnects.fetch_add(1);
    m_probe_at.store(0);
    // Disconnects come from the one receive thread, seconds apart: a single writer.
    const uint32_t seq = m_reason_seq.load(std::memory_order_relaxed);
    // Picks the buffer that is not published: at seq 0 readers use m_reason[0], so this fills
    // m_reason[1], which seq 2 then publishes.
    char* dest = m_reason[(seq / 2 + 1) & 1];
    m_reason_seq.store(seq + 1, std::memory_order_release);
    std::strncpy(dest, reason ? reason : "", REASON_LEN - 1);
    dest[REASON_LEN - 1] = 0;
    m_reason_seq.store(seq + 2, std::memory_order_release);
}

void tcLinkHealth::meter_dropped(teDrop why) {
    std::atomic<uint64_t>& c = why == DROP_TAG      ? m_drop_tag
                               : why == DROP_SENDER ? m_drop_sender
                                                    : m_drop_other;
    c.fetch_add(1, std::memory_order_relaxed);
}

void tcLinkHealth::probe_answered(uint32_t tick_ms) {
    // The exchange closes the request, so a second reply finds 0 and leaves m_rtt alone. Clearing
    // bit 0 can add 1 ms: sent at 1001 and answered at 1011 gives 11.
    const uint32_t at = m_probe_at.exchange(0);
    if (at != 0)
        m_rtt.store(int32_t(tick_ms - (at & ~1u)));
}

tcLinkHealth::tsCounters tcLinkHealth::snapshot() const {
    tsCounters c;
    c.bytes_in = m_bytes_in.load();
    c.bytes_out = m_bytes_out.load();
    c.frames_in = m_frames_in.load();
    c.frames_out = m_frames_out.load();
    c.connects = m_connects.load();
    c.disconnects = m_disconnects.load();
    c.meters_udp = m_meters_udp.load();
    c.meters_tcp = m_meters_tcp.load();
    c.dropped_tag = m_drop_tag.load();
    c.dropped_sender = m_drop_sender.load();
    c.dropped_other = m_drop_other.load();
    c.rtt_ms = m_rtt.load();
    // At most four tries, so a writer cannot hold up the caller; if all fail, last_reason stays
    // empty.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const uint32_t before = m_reason_seq.load(std::memory_order_acquire);
        if (before & 1)
            continue;
        char copy[REASON_LEN];
        std::memcpy(copy, m_reason[(before / 2) & 1], REASON_LEN);
        copy[REASON_LEN - 1] = 0;
        if (m_reason_seq.load(std::memory_order_acquire) == before) {
            c.last_reason = copy;
            break;
        }
    }
    return c;
}

void tcLinkHealth::connection_up(uint32_t now) {
    m_last_activity = now;
    m_probed = false;
    m_meter_seen = false;
    // Takes the current totals as the baseline, so that earlier traffic does not count as activity
    // on this link.
    m_seen_frames = m_frames_in.load();
    m_seen_meters = meters_total();
}

void tcLinkHealth::watch(uint32_t now) {
    const uint64_t frames = m_frames_in.load();
    const uint64_t meters = meters_total();
    if (frames != m_seen_frames || meters != m_seen_meters) {
        m_last_activity = now;
        m_probed = false;
    }
    if (meters != m_seen_meters) {
        m_last_meter = now;
        m_meter_seen = true;
    }
    m_seen_frames = frames;
    m_seen_meters = meters;
    const uint64_t drops = m_drop_tag.load() + m_drop_sender.load() + m_drop_other.load();
    // The rate is scaled by the real span: 25 meters in 1250 ms give 20.0. The first window
    // reaches back to clock zero, so it reports 0.0.
    if (now - m_rate_start >= 1000) {
        const uint32_t span = now - m_rate_start;
        m_meter_rate = m_rate_start == 0 && m_rate_meters == 0
                           ? 0.0
                           : double(meters - m_rate_meters) * 1000.0 / double(span);
        m_recent_drops = drops - m_rate_drops;
        m_rate_start = now;
        m_rate_meters = meters;
        m_rate_drops = drops;
    }
    m_seen_drops = drops;
}

bool tcLinkHealth::probe_due(uint32_t now) {
    if (m_probed || silence_ms(now) < PROBE_AFTER_MS)
        return false;
    // Stays set until watch() sees traffic or connection_up() runs.
    m_probed = true;
    return true;
}
