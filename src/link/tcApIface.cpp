/*
 * Runs the client side of the processor connection. Received bytes pass from tcp_rx_func() through
 * m_parser to dispatch(), whose handlers first update the host's records and then notify through
 * notes, signals or installed handlers; outgoing messages are built as frames and leave through
 * send_generic(). Flags and borrowed pointers are atomics and m_mutex guards the handlers and the
 * version record, because the receive thread and other threads share them. Installed handlers are
 * copied under the lock and called after it is released. Each new connection resets the parser and
 * the once-per-connection flags.
 */
#include "tcApIface.h"

#include "tcGlobals.h"
#include "tcLinkHealth.h"
#include "tcLiveSettings.h"
#include "tcLiveSettingsDirty.h"
#include "tcLogText.h"
#include "tcMeterRecv.h"
#include "tcPrintHooks.h"
#include "tcSettings.h"
#include "tcTick.h"

#include <cstdio>
#include <cstring>

namespace msgs = tcApMessages;
using tcIddApGui::tsGenericMsg;

namespace {

constexpr const char* SRC = "tcApIface";

// The build stamp the GUI id carries.
constexpr const char* BUILD_DATE = __DATE__;
// Both stamps are taken when this source is compiled, so they can differ from those of
// n8_build_date() and n8_build_time(), which belong to another source.
constexpr const char* BUILD_TIME = __TIME__;

} // namespace

// The parser, the sender and the notes hold lambdas that capture this, so their callbacks must not
// run once the object is gone; the destructor stops the client first for that reason.
tcApIface::tcApIface(tcApIfaceHost& host, const char* server, uint16_t port, void* user,
                     tfConnState state_callback, QObject* parent)
    : QObject(parent), tcTcpClient(NAME, server, port, ACTIVITY_TIMEOUT_MS), m_host(host),
      m_user(user), m_conn_state(state_callback),
      m_parser([this](int conn, const tsGenericMsg& msg) { dispatch(conn, msg); }),
      m_sender(*this, 0, [this] { return m_host.shutting_down(); }),
      m_wrong_device_note([this](const tsWrongDevice& w) {
          // The sentence is for display, while the product goes out alone for receivers that need
          // just the name.
          emit sig_openiface_error(QString::fromLatin1(w.sentence));
          emit sig_wrong_device(QString::fromLatin1(w.product));
      }),
      m_access_note([this](const int& state) {
          // One note carries both outcomes, so a grant and a refusal take the same path. A grant
          // raises two signals, the acceptance first.
          if (state == msgs::ACCESS_GRANTED) {
              emit sig_connect_accepted();
              emit sig_coproc_conn(true);
          } else if (state == msgs::ACCESS_REFUSED) {
              emit sig_connect_rejected();
          }
      }),
      m_version_note([this] { emit sig_recv_version(); }),
      m_summary_note([this] { emit sig_summary_changed(); }),
      m_crc_note([this] { emit sig_crc_check(); }),
      m_sgmap_note([this](const std::pair<int, int>& v) {
          emit sig_sgmap_version_update(v.first, v.second);
      }),
      m_netinfo_note([this] { emit sig_netinfo_changed(); }),
      m_rds_pkts_note([this](const quint32& value) { emit sig_send_rds_pkts(value); }) {}

tcApIface::~tcApIface() {
    // The receive thread may be inside a handler until it has stopped.
    stop();
    // tcp_disconn_func() does nothing while shutting down, so the disconnected state is published
    // here.
    m_connected.store(false);
    m_host.coproc_connected(false);
    emit sig_coproc_connect(false);
    m_host.clear_preset_summaries();
    if (tcMeterRecv* meters = m_meters.load())
        meters->set_processor_address(0);
}

// ---- hand-offs ----

void tcApIface::set_software_ack_handler(tfSoftwareAck handler) {
    // A message being handled may already have copied the old handler and can still call it after
    // this returns, so what the old handler uses must stay alive until then.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_software_ack = std::move(handler);
}

void tcApIface::set_events_handlers(tfEventsEmpty empty, tfEventEntry entry) {
    // Both are replaced under one lock, so process_events() cannot pair a new handler with an old
    // one.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events_empty = std::move(empty);
    m_event_entry = std::move(entry);
}

// The receiver is borrowed and must exist for as long as it is set. Null is allowed: the places
// that use it test the pointer and skip the meter steps.
void tcApIface::set_meter_receiver(tcMeterRecv* meters) {
    m_meters.store(meters);
}

void tcApIface::set_values_reported_handler(tfValuesReported handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values_reported = std::move(handler);
}

void tcApIface::answered() {
    // exchange() returns the previous value, so just the first answer after a connect emits the
    // signal, even if two threads arrive together.
    if (!m_answered.exchange(true))
        emit sig_processor_answered();
}

void tcApIface::report_values(const tsGenericMsg& msg, int ofs, int count, bool global) {
    tfValuesReported handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        handler = m_values_reported;
    }
    // Messages without entries are not reported, so the handler can count on at least one id.
    if (!handler || count <= 0)
        return;
    std::vector<uint16_t> ids;
    // Entries are 8 bytes apart and begin with the id: with ofs 40 and count 3 the ids are read at
    // 40, 48 and 56.
    ids.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        ids.push_back(msg.get_u16(ofs + 8 * i));
    // The lock is free by now, so the handler may itself call methods that take m_mutex; holding
    // it here would deadlock.
    handler(ids, global);
}

// Returns a copy made under the lock, so a reader never sees a record that process_version_reply()
// has half written.
msgs::tsVersionInfo tcApIface::version_info() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_version;
}

// The values are merely stored. The normal one is applied before the next connect and the other
// when an incorrect device announces itself, so the timeout of a running connection does not
// change here.
void tcApIface::set_activity_timeouts(uint32_t normal_ms, uint32_t incorrect_device_ms) {
    m_timeout_ms.store(normal_ms);
    m_incorrect_timeout_ms.store(incorrect_device_ms);
}

void tcApIface::conn_state(int state) {
    if (m_conn_state)
        m_conn_state(m_user, state);
}

// ---- connection ----

void tcApIface::pre_connect_hook() {
    // Goes back to the normal timeout, as process_open_iface() may have switched to the
    // incorrect-device one during the last connection.
    set_activity_timeout(m_timeout_ms.load());
    conn_state(CONN_TRYING);
}

int tcApIface::tcp_connect_func(tsTcpConn* conn) {
    if (shutting_down())
        return 0;
    // Summaries of the previous connection may no longer match the processor's presets.
    m_host.clear_preset_summaries();
    m_connected.store(true);
    // Rearms the two once-per-connection flags, so the first answer is signalled and the first
    // network information is logged again.
    m_answered.store(false);
    m_connect_logged.store(false);
    if (tcLinkHealth* h = m_health.load())
        h->tcp_connected();
    m_host.coproc_connected(true);
    emit sig_coproc_connect(true);
    m_log_rate.print(LOG_CONNECT, PRINT_INFO, SRC, tc_tick_ms(),
                     "tcApIface::tcp_connect_func  conn=%d", conn->index);
    // Part of a frame may be left from the last connection; joined to the new stream it would
    // spoil the first message.
    m_parser.reset(conn->index);
    // The address of this connection's peer is given to the meter receiver as the processor's; it
    // goes back to 0 on disconnect.
    if (tcMeterRecv* meters = m_meters.load())
        meters->set_processor_address(conn->peer_addr);
    // The interface is opened before anything is asked of the processor; the version request
    // follows.
    send_open_iface(msgs::PRODUCT_NAME);
    conn_state(CONN_UP);
    // Every connection refreshes the version record.
    send_version_request();
    return 0;
}

// Undoes the steps of tcp_connect_func(). During shutdown it leaves them to the destructor.
void tcApIface::tcp_disconn_func(tsTcpConn* conn, const char* reason) {
    if (shutting_down())
        return;
    m_connected.store(false);
    if (tcLinkHealth* h = m_health.load())
        h->tcp_disconnected(reason);
    m_host.coproc_connected(false);
    emit sig_coproc_connect(false);
    m_host.clear_preset_summaries();
    m_log_rate.print(LOG_DISCONNECT, PRINT_INFO, SRC, tc_tick_ms(),
                     "tcApIface::tcp_disconn_func  conn=%d  reason=%s", conn->index, reason);
    // What a flood on this connection held back is told now, not at the next flood.
    m_log_rate.flush_print(PRINT_INFO, SRC, tc_tick_ms(), true);
    if (tcMeterRecv* meters = m_meters.load())
        meters->set_processor_address(0);
    // Comes after the flags, the host and the meter address are updated, so the callback finds
    // them in the disconnected state.
    conn_state(CONN_LOST);
    m_parser.reset(conn->index);
}

int tcApIface::tcp_rx_func(tsTcpConn*, const uint8_t* data, int length) {
    if (tcLinkHealth* h = m_health.load())
        h->bytes_in(length);
    // TCP keeps no message boundaries, so the data may end in the middle of a frame; the parser
    // keeps its own state between calls and hands messages to dispatch().
    m_parser.feed(data, size_t(length));
    return 0;
}

// ---- dispatch ----

void tcApIface::dispatch(int, const tsGenericMsg& msg) {
    // Records of the host are not touched once shutdown has begun.
    if (shutting_down())
        return;
    // Counted before the message is sorted, so ignored and unknown ones also show that the link is
    // alive.
    if (tcLinkHealth* h = m_health.load())
        h->frame_in();
    switch (msg.msg_id()) {
    // Named here so that they do not fall into the default branch and get logged as unknown.
    case msgs::MSG_NONE:
    case msgs::MSG_PING:
    case msgs::MSG_IGNORED_6800:
        break;
    case msgs::MSG_OPEN_IFACE:
        process_open_iface(msg);
        break;
    case msgs::MSG_ACCESS:
        process_access_reply(msg);
        break;
    case msgs::MSG_VERSION_REPLY:
        process_version_reply(msg);
        break;
    case msgs::MSG_GLOBALS:
        process_globals(msg);
        break;
    case msgs::MSG_SETTINGS:
        process_settings(msg);
        break;
    case msgs::MSG_SETTINGS_INFO:
        process_settings_info(msg);
        break;
    case msgs::MSG_PSET:
        process_pset(msg);
        break;
    case msgs::MSG_PSET_SUM:
        process_pset_sum(msg);
        break;
    case msgs::MSG_PSET_RENAME:
        process_pset_rename(msg);
        break;
    case msgs::MSG_PSET_DELETE:
        process_pset_delete(msg);
        break;
    case msgs::MSG_PSET_LOCK:
        process_pset_lock(msg);
        break;
    case msgs::MSG_SGMAP_VERSION:
        process_sgmap_version_msg(msg);
        break;
    case msgs::MSG_METERS:
        process_meters(msg);
        break;
    case msgs::MSG_SOFTWARE_ACK:
        process_software_ack_msg(msg);
        break;
    case msgs::MSG_EVENTS:
        process_events(msg);
        break;
    case msgs::MSG_NETINFO:
        process_netinfo(msg);
        break;
    case msgs::MSG_RDS_PKTS:
        process_rds_pkts(msg);
        break;
    default:
        // process_other() is offered the message first; the warning appears when it declines.
        if (!process_other(msg))
            m_log_rate.print(LOG_UNKNOWN_MSG, PRINT_WARN, SRC, tc_tick_ms(),
                             "RX UNKNOWN MSGID: %04X\n", msg.msg_id());
        break;
    }
}

// ---- handlers ----

void tcApIface::process_open_iface(const tsGenericMsg& msg) {
    // The processor text is at most 32 characters: the byte at +38 ends it.
    const msgs::tsProductText product = msgs::parse_product_text(msg);
    // Give the processor time to close; the check repeats on the next connect.
    set_activity_timeout(m_incorrect_timeout_ms.load());
    // The text is the processor's: escaped, so that it can neither steer a terminal nor
    // forge lines of the log or the box.
    const std::string text = tcLogText::escaped(product.text, sizeof product.text);
    tsWrongDevice w;
    // snprintf() cuts to the buffer and always terminates it, which matters because escaping can
    // make the text longer than the one received.
    std::snprintf(w.sentence, sizeof w.sentence,
                  "Error connected to incorrect audio processor device, %s", text.c_str());
    std::snprintf(w.product, sizeof w.product, "%s", text.c_str());
    // The sentence is passed as an argument and not as the format, so a percent sign in the
    // device's text is printed as it is.
    m_log_rate.print(LOG_INCORRECT_DEVICE, PRINT_ERROR, SRC, tc_tick_ms(), "%s", w.sentence);
    m_wrong_device_note.set(w);
}

// Raises no signal itself: the state goes to m_access_note, whose callback turns it into accepted
// or rejected.
void tcApIface::process_access_reply(const tsGenericMsg& msg) {
    const int state = msgs::parse_access_reply(msg);
    // Other states carry no meaning for the application.
    if (state == msgs::ACCESS_GRANTED || state == msgs::ACCESS_REFUSED)
        m_access_note.set(state);
}

void tcApIface::process_version_reply(const tsGenericMsg& msg) {
    // Parsed into a local first, so the lock is held for the copy alone.
    const msgs::tsVersionInfo v = msgs::parse_version_reply(msg);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_version = v;
    }
    // Ends the round trip that send_version_request() started.
    if (tcLinkHealth* h = m_health.load())
        h->probe_answered(tc_tick_ms());
    answered();
    // Requested after m_version is stored, so a listener that then calls version_info() gets this
    // reply and not the one before.
    m_version_note.request();
}

void tcApIface::process_globals(const tsGenericMsg& msg) {
    GLOBALS* g = m_host.globals_record();
    // Without a record the message is dropped and does not count as an answer.
    if (!g)
        return;
    const msgs::tsGlobalsMsg m = msgs::parse_globals(msg);
    // Marked as coming from the processor, like the settings below, so that the values are not
    // sent back.
    msgs::apply_entries(msg, msgs::GLOBALS_ENTRIES_OFS, m.entries, *g, SRC_PROCESSOR);
    answered();
    // The ids are reported once the values are in the record, so a handler that looks them up
    // reads the new ones.
    report_values(msg, msgs::GLOBALS_ENTRIES_OFS, m.entries, true);
}

void tcApIface::process_settings(const tsGenericMsg& msg) {
    m_log_rate.print(LOG_SETTINGS, PRINT_DEBUG, SRC, tc_tick_ms(), "RX MSGID: %04X  settings\n",
                     msg.msg_id());
    const msgs::tsSettingsMsg m = msgs::parse_settings(msg);
    // Settings of another channel are ignored; the application keeps the live record of channel 0.
    if (m.channel != 0)
        return;
    tcLiveSettings* live = m_host.live_settings();
    SETTINGS* rec = live ? live->settings(0) : nullptr;
    if (!rec)
        return;
    // Source 3: the screens refresh, nothing goes back to the processor.
    msgs::apply_entries(msg, msgs::SETTINGS_ENTRIES_OFS, m.entries, *rec, SRC_PROCESSOR);
    answered();
    report_values(msg, msgs::SETTINGS_ENTRIES_OFS, m.entries, false);
}

void tcApIface::process_settings_info(const tsGenericMsg& msg) {
    m_log_rate.print(LOG_SETTINGS_INFO, PRINT_DEBUG, SRC, tc_tick_ms(),
                     "RX MSGID: %04X  settings info\n", msg.msg_id());
    const msgs::tsSettingsInfoMsg m = msgs::parse_settings_info(msg);
    // Counts as an answer before the summary is examined, so an unchanged summary is enough to
    // show that the processor responds.
    answered();
    tcLiveSettings* live = m_host.live_settings();
    if (!live || live->set_summary(m.channel, m.summary) != 0)
        return; // another channel, or the summary we already hold
    // Reached for a changed summary only. The host learns the new map flag before the GUI is
    // notified of it.
    m_crc_note.request();
    m_host.sgmap_version_update(m.channel, m.summary.map_flag);
    m_sgmap_note.set({m.channel, m.summary.map_flag});
}

void tcApIface::process_pset(const tsGenericMsg& msg) {
    m_log_rate.print(LOG_PSET, PRINT_DEBUG, SRC, tc_tick_ms(), "RX MSGID: %04X  pset\n",
                     msg.msg_id());
    const msgs::tsPsetMsg m = msgs::parse_pset(msg);
    tcPresetWaits* waits = m_waits.load();
    // The slot is tested before it is used to look up a record; a message that arrives when no
    // waits object is set has no taker.
    if (m.slot >= msgs::NUM_SLOTS || !waits)
        return;
    tcSettings* rec = waits->grab_record(m.slot);
    if (!rec)
        return; // nobody asked for this slot
    // The target is the record of whoever waits for this slot and not the live settings, hence the
    // quiet source.
    msgs::apply_entries(msg, msgs::PSET_ENTRIES_OFS, m.entries, *rec, SRC_QUIET);
    // Blocks count from 1, so with 3 blocks the first two just add entries and the third completes
    // the grab. Completion rests on the last block's number, which works because TCP delivers the
    // blocks in order.
    if (m.block == m.blocks)
        waits->grab_complete(m.slot);
}

void tcApIface::process_pset_sum(const tsGenericMsg& msg) {
    m_log_rate.print(LOG_PSET_SUM, PRINT_DEBUG, SRC, tc_tick_ms(), "RX MSGID: %04X  pset sum\n",
                     msg.msg_id());
    const int n = msgs::parse_pset_sum_count(msg);
    tcPresetWaits* waits = m_waits.load();
    for (int i = 0; i < n; ++i) {
        tsPresetSummary s;
        const int slot = msgs::pset_sum_at(msg, i, &s);
        // Skips one bad slot number without losing the entries after it.
        if (slot >= msgs::NUM_SLOTS)
            continue;
        // Stored before the waiter is told, so that it finds the new summary when it looks.
        m_host.set_preset_summary(slot, s);
        if (waits)
            waits->summary_arrived(slot);
    }
    // Requested once for the message, however many slots it carried.
    m_summary_note.request();
}

void tcApIface::process_pset_rename(const tsGenericMsg& msg) {
    m_log_rate.print(LOG_PSET_RENAME, PRINT_DEBUG, SRC, tc_tick_ms(),
                     "RX MSGID: %04X  pset rename\n", msg.msg_id());
    const msgs::tsPsetRenameMsg m = msgs::parse_pset_rename(msg);
    if (m.slot >= msgs::NUM_SLOTS)
        return;
    // The name is changed in place through the host, which leaves the slot's other summary fields
    // as they are.
    m_host.update_preset_summary(
        m.slot, [&m](tsPresetSummary& s) { std::memcpy(s.name, m.name, sizeof s.name); });
}

void tcApIface::process_pset_delete(const tsGenericMsg& msg) {
    m_log_rate.print(LOG_PSET_DELETE, PRINT_DEBUG, SRC, tc_tick_ms(),
                     "RX MSGID: %04X  pset delete\n", msg.msg_id());
    const msgs::tsPsetDeleteMsg m = msgs::parse_pset_delete(msg);
    // The sum is formed as int so that a large first and number cannot wrap round. First 5 and
    // number 3 clear slots 5, 6 and 7; a range reaching past NUM_SLOTS is cut there.
    const int end = int(m.first) + int(m.number);
    for (int slot = m.first; slot < end && slot < msgs::NUM_SLOTS; ++slot)
        m_host.update_preset_summary(slot, [](tsPresetSummary& s) { s.clear_slot(); });
}

void tcApIface::process_pset_lock(const tsGenericMsg& msg) {
    const msgs::tsPsetLockMsg m = msgs::parse_pset_lock(msg);
    if (m.slot >= msgs::NUM_SLOTS)
        return;
    // Takes over the lock state as sent and leaves the name and the rest of the summary alone.
    m_host.update_preset_summary(m.slot, [&m](tsPresetSummary& s) { s.lock = m.state; });
}

void tcApIface::process_sgmap_version_msg(const tsGenericMsg& msg) {
    const uint16_t version = msgs::parse_sgmap_version(msg);
    m_log_rate.print(LOG_SGMAP_VERSION, PRINT_INFO, SRC, tc_tick_ms(),
                     "RX  SGMAP_VERSION_MSG  %04X", version);
    // The version is kept for channel 0, the channel that process_settings() also uses.
    if (tcLiveSettings* live = m_host.live_settings())
        live->store_map_version(0, version);
}

void tcApIface::process_meters(const tsGenericMsg& msg) {
    // The ack goes out first so that the processor keeps streaming.
    send_meters_ack();
    // With no meter receiver set the payload is dropped, though the ack has been sent all the
    // same.
    int length = 0;
    const uint8_t* payload = msgs::meters_payload(msg, &length);
    if (tcMeterRecv* meters = m_meters.load())
        meters->accept(payload, length);
}

void tcApIface::process_software_ack_msg(const tsGenericMsg& msg) {
    const msgs::tsSoftwareAckMsg m = msgs::parse_software_ack(msg);
    m_log_rate.print(LOG_SOFTWARE_ACK, PRINT_INFO, SRC, tc_tick_ms(),
                     "RX Software Ack block %d of %d, status %d, msg %s", m.block, m.count,
                     m.status, tcLogText::escaped(m.text, sizeof m.text).c_str());
    tfSoftwareAck handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        handler = m_software_ack;
    }
    // The handler gets the text as received; the escaping above applies to the log line. The text
    // lives in a local, so a handler that needs it later must copy it.
    if (handler)
        handler(m.block, m.count, m.status, m.text);
}

void tcApIface::process_events(const tsGenericMsg& msg) {
    const msgs::tsEventsMsg m = msgs::parse_events(msg);
    tfEventsEmpty empty;
    tfEventEntry entry;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        empty = m_events_empty;
        entry = m_event_entry;
    }
    // A single block that claims no entries is how an empty log is reported; it goes to its own
    // handler because the entry handler would never be called.
    if (m.block == 1 && m.blocks == 1 && m.claimed == 0) {
        if (empty)
            empty();
        return;
    }
    if (!entry)
        return;
    // The two flags mark the ends of the whole log and not of a block: with 2 blocks of 3 entries,
    // "first" is set for entry 0 of block 1 and "last" for entry 2 of block 2.
    for (int i = 0; i < m.entries; ++i)
        entry(msgs::event_at(msg, i), m.block == 1 && i == 0,
              m.block == m.blocks && i == m.entries - 1);
}

void tcApIface::process_netinfo(const tsGenericMsg& msg) {
    uint8_t mac[6];
    msgs::parse_netinfo(msg, mac);
    m_host.set_coproc_mac(mac);
    // Announced after the host holds the MAC, so a listener can read it at once.
    note_netinfo();
    // Network information may arrive repeatedly on one connection, but the event log gets a single
    // line for it; tcp_connect_func() rearms the flag.
    if (!m_connect_logged.exchange(true))
        m_host.add_event_log("Connect to CoProcessor");
}

void tcApIface::process_rds_pkts(const tsGenericMsg& msg) {
    // Passes the value to the note, whose callback emits the signal.
    m_rds_pkts_note.set(msgs::parse_rds_pkts(msg));
}

// ---- senders ----

int tcApIface::send_generic(const tsGenericMsg& msg, int length) {
    const int r = m_sender.send_generic(msg, length);
    // A result of 0 alone is not taken as proof that the frame left, so the connection is tested
    // too before the frame is counted.
    if (r == 0 && is_connected()) {
        if (tcLinkHealth* h = m_health.load())
            h->frame_out(length);
    }
    return r;
}

// The builder fills msg and returns its length while the arguments are evaluated. This works
// because msg is passed by reference, and the other one-frame senders rely on it too.
int tcApIface::send_open_iface(const char* product) {
    tsGenericMsg msg;
    return send_generic(msg, msgs::build_open_iface(msg, product));
}

int tcApIface::send_version_request() {
    tsGenericMsg msg;
    const int r = send_generic(msg, msgs::build_version_request(msg));
    // The reply times the round trip.
    if (r == 0 && is_connected()) {
        if (tcLinkHealth* h = m_health.load())
            h->probe_sent(tc_tick_ms());
    }
    return r;
}

// The result says whether the request was sent; the processor's decision arrives later in
// process_access_reply().
int tcApIface::send_access_request(uint32_t password) {
    tsGenericMsg msg;
    return send_generic(msg, msgs::build_access_request(msg, password));
}

int tcApIface::send_ping() {
    tsGenericMsg msg;
    return send_generic(msg, msgs::build_ping(msg));
}

int tcApIface::send_gui_id() {
    msgs::tsGuiIdent id;
    m_host.local_mac(id.mac);
    // Copies at most one byte less than the field holds, so the last byte keeps the value that
    // tsGuiIdent gave it.
    std::strncpy(id.build_date, BUILD_DATE, sizeof id.build_date - 1);
    std::strncpy(id.build_time, BUILD_TIME, sizeof id.build_time - 1);
    id.process_id = m_host.process_id();
    tsGenericMsg msg;
    return send_generic(msg, msgs::build_gui_id(msg, id));
}

int tcApIface::send_meters_request(uint16_t counter) {
    tsGenericMsg msg;
    return send_generic(msg, msgs::build_meters_request(msg, counter));
}

// Called by process_meters() for each meter message, thus from within dispatch().
int tcApIface::send_meters_ack() {
    tsGenericMsg msg;
    return send_generic(msg, msgs::build_meters_ack(msg));
}

int tcApIface::send_clock_set(const msgs::tsClockSet& clock) {
    tsGenericMsg msg;
    return send_generic(msg, msgs::build_clock_set(msg, clock));
}

int tcApIface::send_events_request() {
    tsGenericMsg msg;
    return send_generic(msg, msgs::build_events_request(msg));
}

// Sends the frames a builder hands out one at a time. Returns how many were sent, or the first
// failure code: if the second of three frames fails, the result is its code and not 1.
int tcApIface::send_batch(const std::function<int(tsGenericMsg&, const msgs::tfFrameOut&)>& build) {
    if (shutting_down())
        return tcFrameSender::SEND_SHUTTING_DOWN;
    int sent = 0;
    int failure = 0;
    // One buffer serves all frames, so each is sent inside the callback before the builder goes on
    // to the next.
    tsGenericMsg msg;
    build(msg, [&](tsGenericMsg& frame, int length) {
        // After a failure the connection is gone; the rest would be dropped anyway.
        if (failure != 0)
            return;
        const int r = send_generic(frame, length);
        if (r != 0)
            failure = r;
        else
            ++sent;
    });
    return failure != 0 ? failure : sent;
}

// Splitting the entries into frames is left to the builder; the result follows the rule of
// send_batch(), a count or a failure code.
int tcApIface::send_events(const std::vector<msgs::tsEventEntry>& entries) {
    return send_batch([&](tsGenericMsg& msg, const msgs::tfFrameOut& out) {
        return msgs::build_events_frames(msg, entries, out);
    });
}

int tcApIface::send_pset_request(uint8_t slot) {
    tsGenericMsg msg;
    return send_generic(msg, msgs::build_pset_request(msg, slot));
}

// Sends the whole record as a series of frames, so a positive result is a number of frames and not
// of parameters.
int tcApIface::send_pset(uint8_t slot, const tcSettings& rec) {
    return send_batch([&](tsGenericMsg& msg, const msgs::tfFrameOut& out) {
        return msgs::build_pset_frames(msg, rec, slot, out);
    });
}

int tcApIface::send_pset_sum(uint8_t slot) {
    // Tested before the host is asked for the summary, as the slot selects an entry there.
    if (slot >= msgs::NUM_SLOTS)
        return -1;
    msgs::tsSlotSummary item;
    item.slot = slot;
    item.summary = m_host.preset_summary(slot);
    tsGenericMsg msg;
    return send_generic(msg, msgs::build_pset_sum(msg, &item, 1));
}

int tcApIface::send_pset_rename(uint8_t slot, const char* name) {
    tsGenericMsg msg;
    return send_generic(msg, msgs::build_pset_rename(msg, slot, name));
}

int tcApIface::send_pset_delete(uint16_t first, uint16_t number) {
    tsGenericMsg msg;
    return send_generic(msg, msgs::build_pset_delete(msg, first, number));
}

int tcApIface::send_pset_lock(uint8_t slot, uint8_t state) {
    tsGenericMsg msg;
    return send_generic(msg, msgs::build_pset_lock(msg, slot, state));
}

int tcApIface::send_pset_take(uint16_t slot, uint16_t channel) {
    GLOBALS* g = m_host.globals_record();
    // A missing globals record counts as not following, so the take then uses TAKE_MODE_ALL.
    const bool follow = g && g->int_value(GPARAM_FOLLOW_FLAGS) != 0;
    tsGenericMsg msg;
    return send_generic(
        msg, msgs::build_pset_take(msg, follow ? msgs::TAKE_MODE_FOLLOW : msgs::TAKE_MODE_ALL, slot,
                                   channel));
}

int tcApIface::send_settings() {
    // This and the record checks come before take_all(), because that call clears the marks;
    // giving up after it would lose the edits they stand for.
    if (shutting_down())
        return tcFrameSender::SEND_SHUTTING_DOWN;
    tcLiveSettings* live = m_host.live_settings();
    tcLiveSettingsDirty* dirty = m_host.map_settings_dirty();
    const SETTINGS* rec = live ? live->settings(0) : nullptr;
    if (!rec || !dirty)
        return -1;
    // The walk clears the bytes first; values are read afterwards, so an edit racing the walk
    // is either sent now with its new value or marked again for the next walk.
    const std::vector<uint16_t> ids = dirty->take_all(0);
    // Nothing has changed, which is a success with no frames sent.
    if (ids.empty())
        return 0;
    return send_batch([&](tsGenericMsg& msg, const msgs::tfFrameOut& out) {
        return msgs::build_settings_frames(msg, *rec, ids, 0, out);
    });
}

int tcApIface::send_globals(bool all_globals) {
    if (shutting_down())
        return tcFrameSender::SEND_SHUTTING_DOWN;
    const GLOBALS* g = m_host.globals_record();
    if (!g)
        return -1;
    std::vector<uint16_t> ids;
    // The full set takes its ids from the parameter table and leaves the dirty marks untouched, so
    // changed values are sent again by the next partial call.
    if (all_globals) {
        for (const PARAM_DEF& row : g->table())
            ids.push_back(row.id);
    } else {
        tcLiveSettingsDirty* dirty = m_host.map_globals_dirty();
        if (!dirty)
            return -1;
        // As in send_settings(), the marks are taken before the values are read, so an edit made
        // meanwhile is not missed.
        ids = dirty->take_all(0);
    }
    if (ids.empty())
        return 0;
    return send_batch([&](tsGenericMsg& msg, const msgs::tfFrameOut& out) {
        return msgs::build_globals_frames(msg, *g, ids, out);
    });
}

int tcApIface::send_settings_info(uint8_t channel, const tsPresetSummary& summary) {
    tsGenericMsg msg;
    return send_generic(msg, msgs::build_settings_info(msg, channel, summary));
}

int tcApIface::send_sgmap_version_msg(uint16_t version) {
    // Logged directly and not through m_log_rate, so no line is held back.
    tc_printf(PRINT_INFO, SRC, "TX  SGMAP_VERSION_MSG  %04X", version);
    tsGenericMsg msg;
    return send_generic(msg, msgs::build_sgmap_version(msg, version));
}

int tcApIface::send_software_block(uint16_t block, uint16_t blocks, const uint8_t* data,
                                   int length) {
    tsGenericMsg msg;
    // A negative total means the builder refused the block; it must not reach send_generic() as a
    // length.
    const int total = msgs::build_software_block(msg, block, blocks, data, length);
    if (total < 0)
        return -1;
    return send_generic(msg, total);
}
