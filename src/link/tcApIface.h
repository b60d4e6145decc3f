#pragma once
// The application's single link to the processor's co-processor: a TCP client named
// "COPROC Iface" that identifies the application on every connect, cuts the byte stream into
// frames and runs one handler per received message, and builds every message the application
// sends. tcApIfaceN8 adds the product's GUI table handler.
//
// Thread contract:
//   - Handlers, tcp_*_func, the pre-connect hook and the connection-state callback run on the
//     receive thread. They write the settings model and the preset summary table through the
//     host (which locks), and reach windows only through the Qt signals below. A signal whose
//     news a later frame of the same kind supersedes (every one but sig_coproc_connect and
//     sig_processor_answered) is coalesced: it is emitted on the thread that built the
//     interface, at most one emit pending per kind, so a flooding processor cannot fill that
//     thread's event queue. sig_coproc_connect and sig_processor_answered come at most once a
//     connection and are emitted on the receive thread.
//   - Senders may be called from any thread (the GUI thread normally); each builds its frame in
//     its own buffer and the TCP layer sends whole frames. Nothing is sent while the host is
//     shutting down; a send while no connection is up is dropped by the TCP layer.
//   - The hand-off setters (software ack, events, preset waits, meter receiver) may be called
//     from any thread; a hook object must outlive its registration.
//   - dispatch() is public so that tools and fuzzers can drive the handlers without a socket;
//     in the application only the receive thread calls it.

#include "tcApIfaceHost.h"
#include "tcApMessages.h"
#include "tcCmndRecvState.h"
#include "tcCoalescedCall.h"
#include "tcFrameSender.h"
#include "tcLogRate.h"
#include "tcTcp.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class tcLinkHealth;
class tcMeterRecv;
class tcSettings;

// What the preset transfer code (grab and push waits) plugs into the interface. Every call runs
// on the receive thread.
class tcPresetWaits {
public:
    virtual ~tcPresetWaits() = default;
    // The record a grab waiting for slot fills (with source 0), or null when no grab waits for
    // that slot (the block is then dropped). The record stays alive as long as this object.
    virtual tcSettings* grab_record(int slot) = 0;
    // The last block of the grab of slot has been applied.
    virtual void grab_complete(int slot) = 0;
    // The processor reported the summary of slot; a push waiting for that slot is done.
    virtual void summary_arrived(int slot) = 0;
};

class tcApIface : public QObject, public tcTcpClient {
    Q_OBJECT

public:
    static constexpr uint16_t PORT = 55907;
    static constexpr uint32_t ACTIVITY_TIMEOUT_MS = 10000;
    // After an incorrect-device reply: the processor closes, or this expires.
    static constexpr uint32_t INCORRECT_DEVICE_TIMEOUT_MS = 45000;
    static constexpr const char* NAME = "COPROC Iface";

    // Values of the connection-state callback.
    enum teConnState : int { CONN_LOST = 0, CONN_UP = 1, CONN_TRYING = 2 };
    // (user data, state); runs on the receive thread.
    using tfConnState = void (*)(void* user, int state);

    using tfSoftwareAck = std::function<void(int block, int count, int status, const char* text)>;
    // The processor has no events (a single frame, block 1 of 1, count 0).
    using tfEventsEmpty = std::function<void()>;
    // One received event; first: first entry of block 1; last: last entry of the last block.
    using tfEventEntry =
        std::function<void(const tcApMessages::tsEventEntry& entry, bool first, bool last)>;

    // host outlives the interface; the thread starts with start(), normally at
    // TC_PRIORITY_ABOVE_NORMAL.
    tcApIface(tcApIfaceHost& host, const char* server, uint16_t port, void* user,
              tfConnState state_callback, QObject* parent = nullptr);
    // Stops the thread, then reports the link down (flag and sig_coproc_connect(false)) and
    // clears the preset summary table.
    ~tcApIface() override;

    tcApIfaceHost& host() const { return m_host; }

    // ---- hand-offs ----
    void set_software_ack_handler(tfSoftwareAck handler);
    void set_events_handlers(tfEventsEmpty empty, tfEventEntry entry);
    void set_preset_waits(tcPresetWaits* waits) { m_waits.store(waits); }
    // The meter receiver gets the payload of meters frames and the processor's address.
    void set_meter_receiver(tcMeterRecv* meters);
    // Where bytes, frames, connects and round trips are counted (may be null; must outlive
    // the interface).
    void set_link_health(tcLinkHealth* health) { m_health.store(health); }
    // Told (on the receive thread) the ids of the values each settings or globals frame from
    // the processor carried, after they were applied; global is true for globals frames.
    using tfValuesReported = std::function<void(const std::vector<uint16_t>& ids, bool global)>;
    void set_values_reported_handler(tfValuesReported handler);

    // The processor's last version reply (zero before the first).
    tcApMessages::tsVersionInfo version_info() const;
    // True while a TCP connection is up (not the access state).
    bool is_connected() const { return m_connected.load(); }

    // ---- senders: tcFrameSender results (0 sent, negative refused or failed) ----
    virtual int send_open_iface(const char* product);
    int send_version_request();
    int send_access_request(uint32_t password);
    int send_ping();
    int send_gui_id();
    // The processor answers on a path of its choosing: datagrams to the meter port or meters
    // frames on this connection.
    int send_meters_request(uint16_t counter);
    int send_meters_ack();
    int send_clock_set(const tcApMessages::tsClockSet& clock);
    int send_events_request();
    // The whole list in frames of 128; an empty list is one frame with count 0.
    int send_events(const std::vector<tcApMessages::tsEventEntry>& entries);
    int send_pset_request(uint8_t slot);
    // Every preset parameter of rec in blocks of 254 for slot.
    int send_pset(uint8_t slot, const tcSettings& rec);
    // The summary of slot from the preset summary table (count 1). -1 for a slot of 160 or more.
    int send_pset_sum(uint8_t slot);
    int send_pset_rename(uint8_t slot, const char* name);
    int send_pset_delete(uint16_t first, uint16_t number);
    int send_pset_lock(uint8_t slot, uint8_t state);
    // Recall: take mode 2 when the global "FOLLOW FLAGS" is non-zero, else 0.
    int send_pset_take(uint16_t slot, uint16_t channel = 0);
    // The dirty preset values (map dirty set, slot 0): each taken id is cleared and sent, 254
    // per frame. Returns the number of frames sent, or negative when a send failed.
    int send_settings();
    // The dirty globals (all_globals false) or every global (true), 255 per frame.
    int send_globals(bool all_globals = false);
    int send_settings_info(uint8_t channel, const tsPresetSummary& summary);
    int send_sgmap_version_msg(uint16_t version);
    // -1 (nothing sent) when the data is longer than 1024 bytes.
    int send_software_block(uint16_t block, uint16_t blocks, const uint8_t* data, int length);
    // A prepared frame; lengths above 2048 are refused.
    int send_generic(const tcIddApGui::tsGenericMsg& msg, int length);

    // Runs the handler of one complete frame (receive thread).
    virtual void dispatch(int conn, const tcIddApGui::tsGenericMsg& msg);

    // Test hooks: the activity time-outs used (normal, after an incorrect device).
    void set_activity_timeouts(uint32_t normal_ms, uint32_t incorrect_device_ms);

signals:
    void sig_coproc_connect(bool up);
    // The processor answered on this connection (its version reply or one of its reports):
    // once per connection.
    void sig_processor_answered();
    void sig_openiface_error(QString text);
    // The processor is another product: its own text (escaped), with sig_openiface_error.
    void sig_wrong_device(QString product);
    void sig_connect_accepted();
    void sig_connect_rejected();
    // The RDS controller's notice that access was granted.
    void sig_coproc_conn(bool up);
    void sig_recv_version();
    void sig_summary_changed();
    void sig_crc_check();
    void sig_sgmap_version_update(int channel, int version);
    void sig_netinfo_changed();
    void sig_send_rds_pkts(quint32 value);

protected:
    void pre_connect_hook() override;
    int tcp_connect_func(tsTcpConn* conn) override;
    void tcp_disconn_func(tsTcpConn* conn, const char* reason) override;
    int tcp_rx_func(tsTcpConn* conn, const uint8_t* data, int length) override;

    // One handler per received message.
    virtual void process_open_iface(const tcIddApGui::tsGenericMsg& msg);
    virtual void process_access_reply(const tcIddApGui::tsGenericMsg& msg);
    virtual void process_version_reply(const tcIddApGui::tsGenericMsg& msg);
    virtual void process_globals(const tcIddApGui::tsGenericMsg& msg);
    virtual void process_settings(const tcIddApGui::tsGenericMsg& msg);
    virtual void process_settings_info(const tcIddApGui::tsGenericMsg& msg);
    virtual void process_pset(const tcIddApGui::tsGenericMsg& msg);
    virtual void process_pset_sum(const tcIddApGui::tsGenericMsg& msg);
    virtual void process_pset_rename(const tcIddApGui::tsGenericMsg& msg);
    virtual void process_pset_delete(const tcIddApGui::tsGenericMsg& msg);
    virtual void process_pset_lock(const tcIddApGui::tsGenericMsg& msg);
    virtual void process_sgmap_version_msg(const tcIddApGui::tsGenericMsg& msg);
    virtual void process_meters(const tcIddApGui::tsGenericMsg& msg);
    virtual void process_software_ack_msg(const tcIddApGui::tsGenericMsg& msg);
    virtual void process_events(const tcIddApGui::tsGenericMsg& msg);
    virtual void process_netinfo(const tcIddApGui::tsGenericMsg& msg);
    virtual void process_rds_pkts(const tcIddApGui::tsGenericMsg& msg);
    // A message of an id the base does not know (a product's own): true when handled.
    virtual bool process_other(const tcIddApGui::tsGenericMsg& msg) {
        (void)msg;
        return false;
    }

    bool shutting_down() const { return m_host.shutting_down(); }
    void conn_state(int state);
    // Announces new network data or GUI table entries (coalesced sig_netinfo_changed).
    void note_netinfo() { m_netinfo_note.request(); }
    // Sends a value batch built by the codec; returns frames sent or the first failure.
    int send_batch(const std::function<int(tcIddApGui::tsGenericMsg&,
                                           const tcApMessages::tfFrameOut&)>& build);

private:
    tcApIfaceHost& m_host;
    void* m_user;
    tfConnState m_conn_state;
    tcIddApGui::tcCmndRecvState m_parser;
    tcFrameSender m_sender;
    std::atomic<bool> m_connected{false};
    std::atomic<uint32_t> m_timeout_ms{ACTIVITY_TIMEOUT_MS};
    std::atomic<uint32_t> m_incorrect_timeout_ms{INCORRECT_DEVICE_TIMEOUT_MS};
    std::atomic<tcPresetWaits*> m_waits{nullptr};
    std::atomic<tcMeterRecv*> m_meters{nullptr};
    std::atomic<tcLinkHealth*> m_health{nullptr};
    std::atomic<bool> m_answered{false};
    void answered();
    // Lines a processor can trigger with every frame; each kind has its own rate limit.
    enum teLogKind {
        LOG_CONNECT,
        LOG_DISCONNECT,
        LOG_INCORRECT_DEVICE,
        LOG_UNKNOWN_MSG,
        LOG_SETTINGS,
        LOG_SETTINGS_INFO,
        LOG_PSET,
        LOG_PSET_SUM,
        LOG_PSET_RENAME,
        LOG_PSET_DELETE,
        LOG_SGMAP_VERSION,
        LOG_SOFTWARE_ACK,
        LOG_KIND_COUNT
    };
    tcLogRate m_log_rate{LOG_KIND_COUNT};
    // "Connect to CoProcessor" goes into the event log once per connection, however often
    // the processor repeats its network data.
    std::atomic<bool> m_connect_logged{false};
    void report_values(const tcIddApGui::tsGenericMsg& msg, int ofs, int count, bool global);

    mutable std::mutex m_mutex; // guards the hand-off functions and the version record
    tfSoftwareAck m_software_ack;
    tfEventsEmpty m_events_empty;
    tfEventEntry m_event_entry;
    tfValuesReported m_values_reported;
    tcApMessages::tsVersionInfo m_version;

    // The coalesced signals (see the thread contract). Last members: they go first, before
    // anything their calls use.
    struct tsWrongDevice {
        char sentence[tcApMessages::PRODUCT_TEXT_LEN * 4 + 96] = {};
        char product[tcApMessages::PRODUCT_TEXT_LEN * 4 + 1] = {};
    };
    tcCoalescedValue<tsWrongDevice> m_wrong_device_note;
    tcCoalescedValue<int> m_access_note; // the newest access state
    tcCoalescedCall m_version_note;
    tcCoalescedCall m_summary_note;
    tcCoalescedCall m_crc_note;
    tcCoalescedValue<std::pair<int, int>> m_sgmap_note; // channel, version
    tcCoalescedCall m_netinfo_note;
    tcCoalescedValue<quint32> m_rds_pkts_note;
};
