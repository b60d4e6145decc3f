#pragma once
// One processor watched for monitoring (check and exporter): a connection kept up as the app
// keeps it (reconnects, "No reply" after two seconds of silence, a version request as a probe
// and for the round trip), its meters taken from the shared meter socket or from meters
// frames, and a snapshot of everything a monitor reports, published for other threads.
//
// Thread contract: built, ticked and destroyed on one thread with an event loop (the
// interface's signals arrive there); snapshot() from any thread, it only copies under a short
// lock and never waits for the processor.

#include "tcCtlHost.h"
#include "tcCtlOptions.h"
#include "tcLinkHealth.h"
#include "tcMeterDecoder.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class tcApIfaceN8;
class tcCtlMeterDemux;
class tcMeterRecv;

// One alarm rule's state: 0 ok, 1 warning, 2 critical.
struct tsCtlRuleState {
    QString rule; // "silence_fm", "temperature", ...
    int state = 0;
    double in_state_s = 0; // seconds since it entered the state
    QString text;          // what is wrong, empty when ok
};

// One output's silence: the current run and all runs since the start.
struct tsCtlSilence {
    QString output; // "fm", "hd", "input"
    double current_s = 0;
    double total_s = 0;
};

// What a monitor reports of one processor at one moment.
struct tsCtlSnapshot {
    QString processor; // the name from the host list, else the host as given
    QString address;   // "ADDRESS:PORT"
    bool up = false;   // online: the processor answers
    QString state;     // "Online", "Trying", "No reply", "Offline", "Access refused", ...
    double rtt_s = -1; // the last round trip, -1 before the first
    uint32_t reconnects = 0;
    bool has_preset = false;
    int slot = -1; // 0-based slot holding the running preset, -1 when none matches
    QString preset;
    bool modified = false;
    bool test_tone = false;
    uint64_t meters_total = 0; // meter messages taken since the start
    bool meters_fresh = false; // the newest reading is younger than the stale limit
    bool has_reading = false;
    tsMeterReading reading;  // the newest reading (has_reading)
    double meter_age_s = -1; // -1 when no meter message ever arrived on this connection
    std::vector<tsCtlRuleState> rules;
    std::vector<tsCtlSilence> silence;
};

class tcCtlWatched {
public:
    // entry: "ADDRESS[:PORT] [NAME]", a line of a host list.
    tcCtlWatched(const tsCtlOptions& options, const QString& entry, tcCtlMeterDemux* demux);
    ~tcCtlWatched();
    tcCtlWatched(const tcCtlWatched&) = delete;
    tcCtlWatched& operator=(const tcCtlWatched&) = delete;

    // Splits a host-list entry into the host ("ADDRESS[:PORT]") and the name after it.
    static void split_entry(const QString& entry, QString* host, QString* name);

    // Resolves the host and starts connecting; false (with why()) when the host is unusable.
    bool start();
    const QString& why() const { return m_why; }

    // Called every 100 ms or so: meters, link watch, probes, pings; then publishes.
    void tick(uint32_t now_ms);
    // Runs at the end of every tick, before the snapshot is published: the alarm rules add
    // their states to it.
    std::function<void(tcCtlWatched& self, uint32_t now_ms, tsCtlSnapshot& snapshot)> rules;

    // The newest reading taken by the last tick, when it took one.
    bool took_reading() const { return m_took; }
    const tsMeterReading& reading() const { return m_reading; }
    tsCtlSnapshot snapshot() const;
    // The snapshot being built (owner's thread), for the rules to add to before publishing.
    const tsCtlSnapshot& current() const { return m_now; }
    bool online() const { return m_online; }
    bool ever_online() const { return m_ever_online; }
    // The processor has refused us for good on this connection (access without a password
    // to try, or another product): waiting longer changes nothing.
    bool refused() const { return (m_refused && !m_pending) || !m_wrong_device.isEmpty(); }
    const tcCtlHost& host() const { return m_host; }

private:
    void on_connect(bool up);
    void on_accepted();
    void request_meters(uint32_t now_ms);
    void fill(uint32_t now_ms);

    const tsCtlOptions& m_opt;
    QString m_host_text, m_name, m_why;
    uint16_t m_port = 0;
    tcCtlMeterDemux* m_demux;
    tcCtlHost m_host;
    tcLinkHealth m_health;
    std::unique_ptr<tcMeterRecv> m_meters;
    std::unique_ptr<tcApIfaceN8> m_iface;

    // Owner's thread.
    bool m_tcp_up = false, m_answered = false, m_refused = false, m_pending = false;
    bool m_password_sent = false, m_no_reply = false, m_online = false, m_ever_online = false;
    QString m_wrong_device;
    uint32_t m_last_ping = 0, m_last_crc = 0, m_stalled_request = 0;
    bool m_modified = false;
    bool m_took = false;
    bool m_has_reading = false;
    uint32_t m_reading_at = 0;
    tsMeterReading m_reading;
    tsCtlSnapshot m_now;

    mutable std::mutex m_lock; // guards m_published
    tsCtlSnapshot m_published;
};
