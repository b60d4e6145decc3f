#pragma once
// How well the link to the processor is doing: counters that the link threads bump as bytes,
// frames and meter messages pass, and the GUI thread's view of them - how long the processor
// has been silent, how old the newest meter message is, the last round trip. The main window
// turns these into the state it shows ("Online", "No reply", "Meters stalled") and the Link
// Status dialog lists them.
//
// Thread contract:
//   - The counting members (tcp_*, frame_*, bytes_*, meter_*, probe_*) may be called from any
//     thread; they only touch atomics and never block.
//   - snapshot() may be called from any thread; it never blocks a writer.
//   - watch(), silence_ms(), meter_age_ms(), connection_up() and the time arguments belong to
//     the GUI thread; times are milliseconds of the owner's clock (tests pass their own).

#include <atomic>
#include <cstdint>
#include <string>

class tcLinkHealth {
public:
    // Without a frame or a meter message for this long the processor counts as not replying.
    static constexpr uint32_t NO_REPLY_MS = 2000;
    // A meter message older than this counts as stalled.
    static constexpr uint32_t METER_STALE_MS = 1000;
    // After this much silence the processor is asked for its version, so that a processor that
    // merely has nothing to say proves it is alive.
    static constexpr uint32_t PROBE_AFTER_MS = 1000;
    static constexpr int REASON_LEN = 96;

    // Everything the counters hold at one moment.
    struct tsCounters {
        uint64_t bytes_in = 0, bytes_out = 0;   // TCP payload bytes, both directions
        uint64_t frames_in = 0, frames_out = 0; // whole frames, both directions
        uint32_t connects = 0;                  // TCP connections made since start
        uint32_t disconnects = 0;               // TCP connections lost since start
        uint64_t meters_udp = 0;                // meter messages accepted from datagrams
        uint64_t meters_tcp = 0;                // meter messages accepted from meters frames
        uint64_t dropped_tag = 0;               // datagrams answering an older request
        uint64_t dropped_sender = 0;            // datagrams from another address
        uint64_t dropped_other = 0;             // wrong size, magic or format version
        int32_t rtt_ms = -1;                    // last version request -> reply, -1 none yet
        std::string last_reason;                // why the last connection ended ("" none)
    };

    tcLinkHealth();

    // ---- counting (any thread) ----
    void tcp_connected();
    void tcp_disconnected(const char* reason);
    void bytes_in(int n) { m_bytes_in.fetch_add(uint64_t(n), std::memory_order_relaxed); }
    void frame_in() { m_frames_in.fetch_add(1, std::memory_order_relaxed); }
    void frame_out(int bytes) {
        m_frames_out.fetch_add(1, std::memory_order_relaxed);
        m_bytes_out.fetch_add(uint64_t(bytes), std::memory_order_relaxed);
    }
    void meter_accepted(bool via_tcp) {
        (via_tcp ? m_meters_tcp : m_meters_udp).fetch_add(1, std::memory_order_relaxed);
        m_last_path.store(via_tcp ? PATH_TCP : PATH_UDP, std::memory_order_relaxed);
    }
    // The path of the newest meter message accepted, PATH_NONE before the first.
    enum teMeterPath { PATH_NONE, PATH_UDP, PATH_TCP };
    int last_meter_path() const { return m_last_path.load(std::memory_order_relaxed); }
    enum teDrop { DROP_TAG, DROP_SENDER, DROP_OTHER };
    void meter_dropped(teDrop why);
    // A version request left at tick_ms (the receive thread's tick); the reply closes it.
    void probe_sent(uint32_t tick_ms) { m_probe_at.store(tick_ms | 1u); }
    void probe_answered(uint32_t tick_ms);

    tsCounters snapshot() const;
    uint64_t meters_total() const { return m_meters_udp.load() + m_meters_tcp.load(); }

    // ---- the GUI thread's view ----
    // A connection came up at now: silence counts from here.
    void connection_up(uint32_t now);
    // Meters were asked for at now: they count as stalled only METER_STALE_MS after it.
    void meters_requested(uint32_t now) {
        m_last_meter = now;
        m_meter_seen = true;
    }
    // Takes note of what arrived since the last call (call it often, e.g. every meter tick).
    void watch(uint32_t now);
    // Milliseconds since the last frame or meter message (or the connection's start).
    uint32_t silence_ms(uint32_t now) const { return now - m_last_activity; }
    // Milliseconds since the newest meter message; UINT32_MAX when none arrived on this link.
    uint32_t meter_age_ms(uint32_t now) const {
        return m_meter_seen ? now - m_last_meter : UINT32_MAX;
    }
    // Meter messages per second over the last whole second watched.
    double meter_rate() const { return m_meter_rate; }
    // Meter datagrams dropped during the last whole second watched.
    uint64_t recent_drops() const { return m_recent_drops; }
    // True once per silence: the caller sends a version request as a probe.
    bool probe_due(uint32_t now);

private:
    std::atomic<uint64_t> m_bytes_in{0}, m_bytes_out{0}, m_frames_in{0}, m_frames_out{0};
    std::atomic<uint32_t> m_connects{0}, m_disconnects{0};
    std::atomic<uint64_t> m_meters_udp{0}, m_meters_tcp{0};
    std::atomic<int> m_last_path{PATH_NONE};
    std::atomic<uint64_t> m_drop_tag{0}, m_drop_sender{0}, m_drop_other{0};
    std::atomic<uint32_t> m_probe_at{0}; // 0: none outstanding (bit 0 set while one is)
    std::atomic<int32_t> m_rtt{-1};
    // The last reason: two buffers; the writer fills the one not published and then flips
    // m_reason_seq (odd while writing), the reader retries when the sequence moved.
    char m_reason[2][REASON_LEN] = {};
    std::atomic<uint32_t> m_reason_seq{0};

    // GUI thread.
    uint64_t m_seen_frames = 0, m_seen_meters = 0, m_seen_drops = 0;
    uint32_t m_last_activity = 0, m_last_meter = 0;
    bool m_meter_seen = false;
    bool m_probed = false;
    uint32_t m_rate_start = 0;
    uint64_t m_rate_meters = 0, m_rate_drops = 0;
    double m_meter_rate = 0;
    uint64_t m_recent_drops = 0;
};
