#pragma once
// The GUI-to-GUI interface: this application's end of the multicast group that every GUI of
// one processor shares (RDS edits, the event log, receiver recordings, HD-sync pictures and
// network-change notices).
//
// Thread contract:
// - send_*(), set_group_mac() and the setters may be called from any thread; nothing is sent
//   while on-line mode is off.
// - Datagrams are read on the socket's receive thread. The signals of received messages are
//   emitted on that thread: connect with Qt::DirectConnection to run on it (the receiver
//   guards its own data), or with the default connection to have them queued to the
//   receiver's thread.
// - The network reminder is only recorded on the receive thread; slot_netconfig_nag() runs on
//   the owner's (GUI) thread once a second and emits sig_netconfig_reminder() there.
// - health() and peers() copy counters and the peer list without blocking the receive thread
//   for longer than one small copy; any thread.

#include "iddGuiGui.h"
#include "tcLinkPeers.h"
#include "tcUdpMcast.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// Link-health counters of the channel.
struct tsGuiGuiHealth {
    bool open = false;           // the socket is set up and joined
    uint64_t datagrams_in = 0;   // every datagram read from the socket
    uint64_t datagrams_out = 0;  // datagrams sent
    uint64_t send_errors = 0;    // sends that failed or were refused as too long
    uint64_t receive_errors = 0; // socket read errors
    uint64_t bad = 0;            // too short, wrong magic or wrong payload length
    uint64_t filtered = 0;       // another processor's group, no group yet, or our own
    uint64_t accepted = 0;       // passed every check and dispatched
};

// A GUI heard on the group (after the group and own-datagram checks).
struct tsGuiGuiPeer {
    std::array<uint8_t, iddGuiGui::MAC_LEN> mac{};
    uint16_t pid = 0;
    uint32_t address = 0;    // IPv4, host order
    uint32_t last_heard = 0; // tick (tc_tick_ms) of the newest datagram
    uint32_t age_ms = 0;     // at the moment of the copy
    uint64_t datagrams = 0;
};

class tcGuiGuiIface : public QObject, public tcUdpMcast, public tcLinkPeers {
    Q_OBJECT
public:
    static constexpr int NAG_PERIOD_MS = 1000;
    // The peer list keeps the most recently heard GUIs only.
    static constexpr int MAX_PEERS = 32;

    explicit tcGuiGuiIface(QObject* parent = nullptr, bool verbose = true);
    ~tcGuiGuiIface() override;

    // Opens on the interface address (host order) with the group and port of the channel.
    int open_channel(uint32_t iface_addr, uint16_t port = iddGuiGui::PORT);

    // This application's identity in the header: its MAC and process id.
    void set_identity(const uint8_t mac[iddGuiGui::MAC_LEN], uint32_t pid);
    // On-line mode: while off nothing is sent and every received datagram is ignored.
    void set_online(bool on) { m_online.store(on); }
    bool online() const { return m_online.load(); }
    // From the moment the application starts to close the message handlers do nothing.
    void set_shutting_down(bool on) { m_shutting_down.store(on); }

    // The co-processor MAC of the processor we are attached to (all zero: none). A change is
    // stored and announced with a hello.
    void set_group_mac(const uint8_t mac[iddGuiGui::MAC_LEN]);
    std::array<uint8_t, iddGuiGui::MAC_LEN> group_mac();

    // One message: bytes sent, or 0 when on-line mode is off, the socket is not open or the
    // payload cannot fit one datagram.
    int send_msg(uint16_t type, const std::vector<uint8_t>& payload);
    int send_msg(uint16_t type, iddGuiGui::tcMsgBaseClass& msg);

    // RDS edits; the message carries only the edited field(s), the index tag is added here.
    int send_rds_setting(iddGuiGui::tcMsgRDSSetting& msg);
    int send_rds_dataset_setting(uint16_t dsn, iddGuiGui::tcMsgRDSDataSetSetting& msg);
    int send_rds_active_dataset(uint16_t dsn);
    int send_rds_udp_setting(uint16_t unit, iddGuiGui::tcMsgRDSUDPSetting& msg);
    // Event log.
    int send_log_event(const QString& text);
    int send_log_clear();
    int send_log_request();
    // Receiver recorder.
    int send_radio_rec_start(uint32_t pid, uint32_t address, uint16_t number, uint16_t seconds);

    // The receive steps for one datagram (the socket's callback calls this; tests and the
    // fuzz target call it directly). from_addr is the sender's IPv4 (host order), 0 if unknown.
    void process_datagram(const uint8_t* data, int length, uint32_t from_addr = 0);

    tsGuiGuiHealth health() const;
    std::vector<tsGuiGuiPeer> peers() const;
    // What the link status view shows of the channel (tcLinkPeers).
    std::vector<tsLinkPeerSeen> peers_heard() const override;
    std::string channel_figures() const override;
    // True while a network reminder waits for the next timer tick.
    bool reminder_pending() const { return m_nag_pending.load(); }

    static constexpr const char* REMINDER_TITLE = "Network Configuration";
    static constexpr const char* REMINDER_TEXT =
        "You must reboot the Solvane N8 for the network changes to take effect.";

signals:
    // Type 2; country fields are present only when CC, ECC and the name all came.
    void sig_rds_setting(const iddGuiGui::tcMsgRDSSetting& msg);
    // Type 3 (dsn present).
    void sig_rds_dataset_setting(const iddGuiGui::tcMsgRDSDataSetSetting& msg);
    // Type 4.
    void sig_rds_active_dataset(int dsn);
    // Type 5 (unit present); format_index is -1 when the format field is absent or unknown.
    void sig_rds_udp_setting(const iddGuiGui::tcMsgRDSUDPSetting& msg, int format_index);
    // Type 515 with all five fields.
    void sig_log_reply(quint32 flags, const QString& date, const QString& time,
                       const QString& text);
    // Types 771 (reason "Unknown Error" filled in when absent), 772, 773.
    void sig_radio_rec_nak(const iddGuiGui::tcMsgRadioRecNak& msg);
    void sig_radio_rec_ack(const iddGuiGui::tcMsgRadioRecAck& msg);
    void sig_radio_rec_data(const iddGuiGui::tcMsgRadioRecData& msg);
    // Types 1024 and 1025 with all five fields.
    void sig_hdsynch_image(const iddGuiGui::tcMsgHDSynchImage& msg);
    void sig_hdsynch_stats(const iddGuiGui::tcMsgHDSynchStats& msg);
    // The reminder to reboot after another GUI changed the network settings (owner's thread).
    void sig_netconfig_reminder(const QString& title, const QString& text);

public slots:
    void slot_netconfig_nag();

protected:
    void mcast_rx_func(const uint8_t* data, int length, uint32_t from_addr) override;
    // Puts one whole datagram on the group; tests capture here.
    virtual int transmit(const uint8_t* bytes, int length) { return send(bytes, length); }

private:
    void dispatch(uint16_t type, const uint8_t* payload, int length);
    void note_peer(const iddGuiGui::tsHeader& h, uint32_t from_addr);
    bool handlers_off() const { return m_shutting_down.load(); }

    QTimer m_nag_timer;
    std::atomic<bool> m_online{false};
    std::atomic<bool> m_shutting_down{false};
    uint8_t m_own_mac[iddGuiGui::MAC_LEN] = {}; // set before open
    std::atomic<uint16_t> m_own_pid{0};
    uint8_t m_group_mac[iddGuiGui::MAC_LEN] = {}; // guarded by tcUdpMcast::m_lock

    std::atomic<bool> m_nag_pending{false};
    std::atomic<int> m_nag_countdown{0};

    std::atomic<uint64_t> m_bad{0};
    std::atomic<uint64_t> m_filtered{0};
    std::atomic<uint64_t> m_accepted{0};
    std::atomic<uint64_t> m_refused_sends{0};
    mutable tcMutex m_peer_lock;
    std::vector<tsGuiGuiPeer> m_peers; // guarded by m_peer_lock
};

// Message classes travel in queued signals too.
Q_DECLARE_METATYPE(iddGuiGui::tcMsgRDSSetting)
Q_DECLARE_METATYPE(iddGuiGui::tcMsgRDSDataSetSetting)
Q_DECLARE_METATYPE(iddGuiGui::tcMsgRDSUDPSetting)
Q_DECLARE_METATYPE(iddGuiGui::tcMsgRadioRecNak)
Q_DECLARE_METATYPE(iddGuiGui::tcMsgRadioRecAck)
Q_DECLARE_METATYPE(iddGuiGui::tcMsgRadioRecData)
Q_DECLARE_METATYPE(iddGuiGui::tcMsgHDSynchImage)
Q_DECLARE_METATYPE(iddGuiGui::tcMsgHDSynchStats)
