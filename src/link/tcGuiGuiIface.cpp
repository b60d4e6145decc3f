/*
 * Exchanges small typed messages between GUIs over UDP multicast. The send functions pack a
 * message and end in send_msg(), which adds the header with group, sender and type. Incoming
 * datagrams pass through process_datagram(), which filters them and notes the peer, to dispatch(),
 * which unpacks them and emits signals. m_lock guards the two MACs and m_peer_lock the peer list,
 * while flags and counters are atomic because the receive thread and other threads share them.
 */
#include "tcGuiGuiIface.h"

#include "tcTick.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace iddGuiGui;

namespace {
bool all_zero(const uint8_t* mac) {
    return std::all_of(mac, mac + MAC_LEN, [](uint8_t b) { return b == 0; });
}

// Qt can queue a signal to another thread only if its argument types are registered, and
// dispatch() emits from the receive thread. The static initialiser runs once, however many objects
// are built.
void register_types() {
    static const bool done = [] {
        qRegisterMetaType<tcMsgRDSSetting>("iddGuiGui::tcMsgRDSSetting");
        qRegisterMetaType<tcMsgRDSDataSetSetting>("iddGuiGui::tcMsgRDSDataSetSetting");
        qRegisterMetaType<tcMsgRDSUDPSetting>("iddGuiGui::tcMsgRDSUDPSetting");
        qRegisterMetaType<tcMsgRadioRecNak>("iddGuiGui::tcMsgRadioRecNak");
        qRegisterMetaType<tcMsgRadioRecAck>("iddGuiGui::tcMsgRadioRecAck");
        qRegisterMetaType<tcMsgRadioRecData>("iddGuiGui::tcMsgRadioRecData");
        qRegisterMetaType<tcMsgHDSynchImage>("iddGuiGui::tcMsgHDSynchImage");
        qRegisterMetaType<tcMsgHDSynchStats>("iddGuiGui::tcMsgHDSynchStats");
        return true;
    }();
    (void)done;
}
} // namespace

tcGuiGuiIface::tcGuiGuiIface(QObject* parent, bool verbose)
    : QObject(parent), tcUdpMcast("Gui Gui Iface", verbose) {
    register_types();
    m_nag_timer.setInterval(NAG_PERIOD_MS);
    connect(&m_nag_timer, &QTimer::timeout, this, &tcGuiGuiIface::slot_netconfig_nag);
    // Without an event loop (tools, benchmarks) nobody could be reminded anyway.
    if (QCoreApplication::instance())
        m_nag_timer.start();
}

tcGuiGuiIface::~tcGuiGuiIface() {
    // Raised first, so that a send begun from now on returns 0 before it reaches transmit(). The
    // thread has to end here and not in the base class's destructor, because this class's members
    // are gone by then.
    m_shutting_down.store(true);
    // The receive thread may be inside a handler until it has stopped.
    stop_thread();
    close();
}

int tcGuiGuiIface::open_channel(uint32_t iface_addr, uint16_t port) {
    return open(iface_addr, GROUP_ADDR, port, TC_PRIORITY_NORMAL);
}

void tcGuiGuiIface::set_identity(const uint8_t mac[MAC_LEN], uint32_t pid) {
    tcMutexLocker guard(m_lock);
    std::memcpy(m_own_mac, mac, MAC_LEN);
    // Only the low 16 bits are kept: process 70000 becomes 4464. Sending and recognising our own
    // datagrams use this same shortened value, so they agree.
    m_own_pid.store(uint16_t(pid & 0xFFFF));
}

void tcGuiGuiIface::set_group_mac(const uint8_t mac[MAC_LEN]) {
    {
        tcMutexLocker guard(m_lock);
        // Setting the same MAC again sends no hello, so callers may repeat the call freely.
        if (std::memcmp(m_group_mac, mac, MAC_LEN) == 0)
            return;
        std::memcpy(m_group_mac, mac, MAC_LEN);
    }
    // Sent after the copy, so the hello's header already carries the new group. The block above
    // has released m_lock, which send_msg() takes itself.
    send_msg(MSG_HELLO, std::vector<uint8_t>());
}

std::array<uint8_t, MAC_LEN> tcGuiGuiIface::group_mac() {
    tcMutexLocker guard(m_lock);
    // Hands out a copy, so the caller needs no lock to read it.
    std::array<uint8_t, MAC_LEN> out{};
    std::memcpy(out.data(), m_group_mac, MAC_LEN);
    return out;
}

int tcGuiGuiIface::send_msg(uint16_t type, const std::vector<uint8_t>& payload) {
    // Being offline or closing is not an error: nothing is sent and no counter moves.
    if (!m_online.load() || m_shutting_down.load())
        return 0;
    if (payload.size() > size_t(MAX_PAYLOAD)) {
        // The peers read at most one 2000-byte buffer: they would drop the rest as bad.
        m_refused_sends.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    tsHeader h;
    {
        // Both MACs are copied under one lock, which is released before transmit() so that a slow
        // send holds up nobody who needs them.
        tcMutexLocker guard(m_lock);
        std::memcpy(h.group_mac, m_group_mac, MAC_LEN);
        std::memcpy(h.sender_mac, m_own_mac, MAC_LEN);
    }
    h.sender_pid = m_own_pid.load();
    h.type = type;
    // The limit checked above keeps the size within the 16-bit field.
    h.payload_length = uint16_t(payload.size());
    uint8_t datagram[MAX_DATAGRAM];
    h.to_wire(datagram);
    if (!payload.empty())
        std::memcpy(datagram + HEADER_SIZE, payload.data(), payload.size());
    const int rc = transmit(datagram, HEADER_SIZE + int(payload.size()));
    // Failures are folded into 0, so callers see either a positive count or nothing sent.
    return rc > 0 ? rc : 0;
}

int tcGuiGuiIface::send_msg(uint16_t type, tcMsgBaseClass& msg) {
    std::vector<uint8_t> payload;
    msg.pack(payload);
    return send_msg(type, payload);
}

int tcGuiGuiIface::send_rds_setting(tcMsgRDSSetting& msg) {
    return send_msg(MSG_RDS_SETTING, msg);
}

int tcGuiGuiIface::send_rds_dataset_setting(uint16_t dsn, tcMsgRDSDataSetSetting& msg) {
    // Overwrites whatever number the caller's message held. dispatch() drops this type when the
    // number is absent.
    msg.dsn.set(dsn);
    return send_msg(MSG_RDS_DATASET_SETTING, msg);
}

int tcGuiGuiIface::send_rds_active_dataset(uint16_t dsn) {
    // Borrows the data set message but fills in only its number, the one field dispatch() reads
    // for this type.
    tcMsgRDSDataSetSetting msg;
    msg.dsn.set(dsn);
    return send_msg(MSG_RDS_ACTIVE_DATASET, msg);
}

int tcGuiGuiIface::send_rds_udp_setting(uint16_t unit, tcMsgRDSUDPSetting& msg) {
    // Stamped here because dispatch() ignores a UDP setting without its unit.
    msg.unit.set(unit);
    return send_msg(MSG_RDS_UDP_SETTING, msg);
}

int tcGuiGuiIface::send_log_event(const QString& text) {
    tcMsgLogEvent msg;
    msg.flags.set(0);
    msg.text.set(text.toStdString());
    return send_msg(MSG_LOG_EVENT, msg);
}

int tcGuiGuiIface::send_log_clear() {
    return send_msg(MSG_LOG_CLEAR, std::vector<uint8_t>());
}

int tcGuiGuiIface::send_log_request() {
    tcMsgLogRequest msg;
    msg.request.set(0);
    return send_msg(MSG_LOG_REQUEST, msg);
}

int tcGuiGuiIface::send_radio_rec_start(uint32_t pid, uint32_t address, uint16_t number,
                                        uint16_t seconds) {
    // The pid, address and number set here are also the fields that dispatch() requires in every
    // recording reply before it emits a signal.
    tcMsgRadioRecStart msg;
    msg.pid.set(pid);
    msg.address.set(address);
    msg.number.set(number);
    msg.seconds.set(seconds);
    return send_msg(MSG_RADIO_REC_START, msg);
}

void tcGuiGuiIface::mcast_rx_func(const uint8_t* data, int length, uint32_t from_addr) {
    process_datagram(data, length, from_addr);
}

// Runs on the receive thread, as do the signals emitted further down. While online, each datagram
// adds to exactly one of the bad, filtered and accepted counters.
void tcGuiGuiIface::process_datagram(const uint8_t* data, int length, uint32_t from_addr) {
    if (!m_online.load())
        return;
    tsHeader h;
    // The header must parse before its length field is compared. The length must match exactly, so
    // a truncated datagram and one with trailing bytes both count as bad.
    if (!h.from_wire(data, length) || int(h.payload_length) != length - HEADER_SIZE) {
        m_bad.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    bool ours = false;
    {
        // One lock covers both comparisons, so the group and our own identity cannot change
        // halfway through a copy.
        tcMutexLocker guard(m_lock);
        // No processor yet, or another processor's GUIs: not our conversation.
        if (all_zero(m_group_mac) || std::memcmp(h.group_mac, m_group_mac, MAC_LEN) != 0) {
            m_filtered.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        ours =
            h.sender_pid == m_own_pid.load() && std::memcmp(h.sender_mac, m_own_mac, MAC_LEN) == 0;
    }
    // Multicast can loop our own datagrams back. MAC and process id are compared together, since
    // two GUIs on one machine may share the MAC. Leaving here also keeps us out of our own peer
    // list.
    if (ours) {
        m_filtered.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    m_accepted.fetch_add(1, std::memory_order_relaxed);
    note_peer(h, from_addr);
    dispatch(h.type, data + HEADER_SIZE, length - HEADER_SIZE);
}

void tcGuiGuiIface::note_peer(const tsHeader& h, uint32_t from_addr) {
    const uint32_t now = tc_tick_ms();
    tcMutexLocker guard(m_peer_lock);
    for (tsGuiGuiPeer& p : m_peers) {
        // A peer is known by MAC and process id, not by address, so one that changes its address
        // keeps its entry and its count.
        if (p.pid == h.sender_pid && std::memcmp(p.mac.data(), h.sender_mac, MAC_LEN) == 0) {
            p.last_heard = now;
            p.address = from_addr;
            ++p.datagrams;
            return;
        }
    }
    if (int(m_peers.size()) >= MAX_PEERS) {
        // Forget the one heard longest ago.
        auto oldest = std::max_element(
            m_peers.begin(), m_peers.end(), [now](const tsGuiGuiPeer& a, const tsGuiGuiPeer& b) {
                // Ages are compared, not raw ticks: a 32-bit millisecond count starts again from
                // zero after about 49.7 days, and a larger tick then no longer means a later one.
                return tc_tick_elapsed(a.last_heard, now) < tc_tick_elapsed(b.last_heard, now);
            });
        // Makes room for the newcomer, so the list never grows past MAX_PEERS. A forgotten peer
        // that speaks again starts over with a count of 1.
        m_peers.erase(oldest);
    }
    tsGuiGuiPeer p;
    std::memcpy(p.mac.data(), h.sender_mac, MAC_LEN);
    p.pid = h.sender_pid;
    p.address = from_addr;
    p.last_heard = now;
    p.datagrams = 1;
    m_peers.push_back(p);
}

// Each case unpacks into a local message and looks at the present flags before it emits. A message
// that lacks a required field is dropped silently, although it was already counted as accepted.
// handlers_off() is asked case by case because the network configuration notice is taken
// regardless of it.
void tcGuiGuiIface::dispatch(uint16_t type, const uint8_t* payload, int length) {
    switch (type) {
    case MSG_RDS_SETTING: {
        if (handlers_off())
            return;
        tcMsgRDSSetting msg;
        msg.unpack(payload, length);
        // The country is one setting: apply it only when all of its parts came.
        if (!(msg.CC.present && msg.ECC.present && msg.country.present)) {
            msg.CC.clear();
            msg.ECC.clear();
            msg.country.clear();
        }
        // No field is required here: if only CC came, all three country parts are cleared and the
        // other fields still go out.
        emit sig_rds_setting(msg);
        return;
    }
    case MSG_RDS_DATASET_SETTING: {
        if (handlers_off())
            return;
        tcMsgRDSDataSetSetting msg;
        msg.unpack(payload, length);
        if (msg.dsn.present)
            emit sig_rds_dataset_setting(msg);
        return;
    }
    case MSG_RDS_ACTIVE_DATASET: {
        if (handlers_off())
            return;
        tcMsgRDSDataSetSetting msg;
        msg.unpack(payload, length);
        if (msg.dsn.present)
            emit sig_rds_active_dataset(int(msg.dsn.value));
        return;
    }
    case MSG_RDS_UDP_SETTING: {
        if (handlers_off())
            return;
        tcMsgRDSUDPSetting msg;
        msg.unpack(payload, length);
        // The second argument is -1 when the message names no format, so a slot need not check the
        // flag itself.
        if (msg.unit.present)
            emit sig_rds_udp_setting(
                msg, msg.format.present ? tcMsgRDSUDPSetting::format_index(msg.format.value) : -1);
        return;
    }
    case MSG_NET_CONFIG: {
        tcMsgNetConfig msg;
        msg.unpack(payload, length);
        // Shown by the next timer tick on the owner's thread; several notices, one reminder.
        m_nag_countdown.store(0);
        // Raised after the countdown is cleared, so a tick that sees the flag does not find an old
        // countdown. Notices that arrive before that tick merge into this one flag.
        m_nag_pending.store(true);
        return;
    }
    case MSG_LOG_REPLY: {
        if (handlers_off())
            return;
        tcMsgLogReply msg;
        msg.unpack(payload, length);
        // All five fields are needed, because the signal passes plain values and a slot could not
        // tell a missing one from an empty one.
        if (msg.request.present && msg.flags.present && msg.date.present && msg.time.present &&
            msg.text.present)
            emit sig_log_reply(msg.flags.value, QString::fromStdString(msg.date.value),
                               QString::fromStdString(msg.time.value),
                               QString::fromStdString(msg.text.value));
        return;
    }
    case MSG_RADIO_REC_NAK: {
        if (handlers_off())
            return;
        tcMsgRadioRecNak msg;
        msg.unpack(payload, length);
        if (!(msg.pid.present && msg.address.present && msg.number.present))
            return;
        // The reason is the one optional field, and filling it in lets slots show it without a
        // check.
        if (!msg.reason.present)
            msg.reason.set("Unknown Error");
        emit sig_radio_rec_nak(msg);
        return;
    }
    case MSG_RADIO_REC_ACK: {
        if (handlers_off())
            return;
        tcMsgRadioRecAck msg;
        msg.unpack(payload, length);
        if (msg.pid.present && msg.address.present && msg.number.present &&
            msg.sample_rate.present && msg.samples.present)
            emit sig_radio_rec_ack(msg);
        return;
    }
    case MSG_RADIO_REC_DATA: {
        if (handlers_off())
            return;
        tcMsgRadioRecData msg;
        msg.unpack(payload, length);
        // Both channels must be there, so a slot never gets a block with only one of them.
        if (msg.pid.present && msg.address.present && msg.number.present && msg.first.present &&
            msg.count.present && msg.left.present && msg.right.present)
            emit sig_radio_rec_data(msg);
        return;
    }
    case MSG_HDSYNCH_IMAGE: {
        if (handlers_off())
            return;
        tcMsgHDSynchImage msg;
        msg.unpack(payload, length);
        // Blocks are passed on singly as they arrive; nothing is collected or put in order here.
        if (msg.id.present && msg.block.present && msg.blocks.present && msg.block_len.present &&
            msg.data.present)
            emit sig_hdsynch_image(msg);
        return;
    }
    case MSG_HDSYNCH_STATS: {
        if (handlers_off())
            return;
        tcMsgHDSynchStats msg;
        msg.unpack(payload, length);
        if (msg.v85.present && msg.v86.present && msg.v87.present && msg.v88.present &&
            msg.v89.present)
            emit sig_hdsynch_stats(msg);
        return;
    }
    default:
        // Hello, the requests other GUIs answer (512-514, 770), the screen-saver notices and
        // anything unknown.
        return;
    }
}

void tcGuiGuiIface::slot_netconfig_nag() {
    if (!m_nag_pending.load())
        return;
    // With a countdown of 2, the first tick leaves 1 and returns, and the second reaches 0 and
    // shows the reminder. A countdown of 0 shows it at once.
    if (m_nag_countdown.load() > 0) {
        m_nag_countdown.fetch_sub(1);
        if (m_nag_countdown.load() > 0)
            return;
    }
    // Cleared before the signal, so a notice that arrives while a slot is still running raises a
    // fresh reminder on a later tick.
    m_nag_pending.store(false);
    m_nag_countdown.store(0);
    emit sig_netconfig_reminder(QString::fromLatin1(REMINDER_TITLE),
                                QString::fromLatin1(REMINDER_TEXT));
}

// The counters are read one after another while traffic goes on, so the figures may be slightly
// out of step with each other.
tsGuiGuiHealth tcGuiGuiIface::health() const {
    tsGuiGuiHealth h;
    h.open = is_open();
    h.datagrams_in = received_count();
    h.datagrams_out = sent_count();
    // Oversized messages never reach the socket, so the refusals are added here to show up as send
    // errors.
    h.send_errors = send_errors() + m_refused_sends.load(std::memory_order_relaxed);
    h.receive_errors = receive_errors();
    h.bad = m_bad.load(std::memory_order_relaxed);
    h.filtered = m_filtered.load(std::memory_order_relaxed);
    h.accepted = m_accepted.load(std::memory_order_relaxed);
    return h;
}

std::vector<tsLinkPeerSeen> tcGuiGuiIface::peers_heard() const {
    std::vector<tsLinkPeerSeen> out;
    // peers() returns a copy, so no lock is held while the text is built.
    for (const tsGuiGuiPeer& p : peers()) {
        char name[80];
        std::snprintf(name, sizeof name, "%u.%u.%u.%u (process %u, %llu datagrams)",
                      unsigned(p.address >> 24), unsigned((p.address >> 16) & 0xFF),
                      unsigned((p.address >> 8) & 0xFF), unsigned(p.address & 0xFF),
                      unsigned(p.pid), static_cast<unsigned long long>(p.datagrams));
        out.push_back({name, p.age_ms});
    }
    return out;
}

std::string tcGuiGuiIface::channel_figures() const {
    const tsGuiGuiHealth h = health();
    if (!h.open)
        return "not open";
    // Five counts of 20 digits and the words between them come to 135 characters, which fits.
    char text[160];
    std::snprintf(text, sizeof text, "%llu in, %llu out, %llu bad, %llu filtered, %llu errors",
                  static_cast<unsigned long long>(h.datagrams_in),
                  static_cast<unsigned long long>(h.datagrams_out),
                  static_cast<unsigned long long>(h.bad),
                  static_cast<unsigned long long>(h.filtered),
                  static_cast<unsigned long long>(h.send_errors + h.receive_errors));
    return text;
}

std::vector<tsGuiGuiPeer> tcGuiGuiIface::peers() const {
    const uint32_t now = tc_tick_ms();
    tcMutexLocker guard(m_peer_lock);
    // Ages are worked out in the copy only. The stored entries keep last_heard, from which each
    // call computes a current age.
    std::vector<tsGuiGuiPeer> out = m_peers;
    for (tsGuiGuiPeer& p : out)
        p.age_ms = tc_tick_elapsed(p.last_heard, now);
    return out;
}
