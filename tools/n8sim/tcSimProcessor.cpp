/*
 * Simulates a broadcast processor at the far end of a GUI connection. The owner feeds connects,
 * frames and ticks in. A client moves from open interface, through a login if a password is set,
 * to the granted state; it then receives the full set of reports and may change settings, presets,
 * events, clock and software. Changes to the shared state are passed on to the granted clients,
 * while tick drives pings, flashing, scheduled takes and meters. Entry points take m_lock and set
 * m_now where time matters, and the helpers below them rely on both.
 */
#include "tcSimProcessor.h"

#include "tcCrc32.h"
#include "tcFirmwareImage.h"
#include "tcMeterRecv.h"
#include "tcParamTable.h"
#include "tcPrintHooks.h"
#include "tcTick.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

using namespace tcApMessages;
using tcIddApGui::tsGenericMsg;

namespace {

constexpr const char* LOG_SOURCE = "n8sim";
// The global "Analysis": which analysis view the meter messages carry data for.
constexpr uint16_t GPARAM_ANALYSIS = 0x0205;

// True once now has reached deadline (tick counts wrap, so compare the difference).
bool due(uint32_t now, uint32_t deadline) {
    // The signed difference holds across the wrap as long as the two times are less than 2^31 ms
    // (about 24 days) apart. With deadline 0xFFFFFFFB and now 5 the difference is 10, so it is
    // due, where a plain now >= deadline would say no.
    return int32_t(now - deadline) >= 0;
}
// Milliseconds left, clamped to 0 once the deadline has passed, so that tick never returns a
// negative wait.
int until(uint32_t now, uint32_t deadline) {
    return std::max(0, int(int32_t(deadline - now)));
}

std::vector<uint16_t> all_ids(const tcParamTable& table) {
    std::vector<uint16_t> ids;
    ids.reserve(table.count());
    for (const PARAM_DEF& row : table)
        ids.push_back(row.id);
    return ids;
}

// Event entries in the processor's layout: the time word, then the preset number, the flag
// byte (bit 7: no preset) and the RDS data set in the second word.
enum : uint8_t {
    // Bit n is day n of struct tm's tm_wday (Sunday 0), which lets run_events test a day with one
    // shift.
    SUN = 0x01,
    MON = 0x02,
    TUE = 0x04,
    WED = 0x08,
    THU = 0x10,
    FRI = 0x20,
    SAT = 0x40,
};
constexpr uint8_t WEEKDAYS = MON | TUE | WED | THU | FRI;
// The flag sits in bits 16 to 23 of the second word, so in place it reads 0x00800000, the mask
// run_events tests.
constexpr uint32_t NO_PRESET = 0x80;

// Kind 1, a weekly entry: days from bit 8, hour from 15, minute from 20, second from 26. Weekdays
// (0x3E) at 05:30:00 give 0x3E00 + 0x28000 + 0x1E00000 + 1 = 0x01E2BE01. Arguments other than days
// are not masked, so an hour above 31 would spill into the minutes. run_events decodes the same
// positions, and both must change together.
tsEventEntry week_event(uint8_t days, int h, int m, int s, int preset, int rds) {
    tsEventEntry e;
    e.a = 1u | (uint32_t(days & 0x7F) << 8) | (uint32_t(h) << 15) | (uint32_t(m) << 20) |
          (uint32_t(s) << 26);
    // A negative preset sets the flag and leaves the slot bits at 0. Preset -1 with data set 5
    // gives 0x05800000; the flag has to be tested before the slot is read, or this would look like
    // slot 0.
    e.b = (preset < 0 ? (NO_PRESET << 16) : uint32_t(preset)) | (uint32_t(rds) << 24);
    return e;
}

// Kind 2, a yearly date: month from bit 5, day from 9, hour from 14, minute from 19, second from
// 25. The time fields sit one bit lower than in a weekly entry. 24 December at 18:00:00 gives
// 0x180 + 0x3000 + 0x48000 + 2 = 0x4B182.
tsEventEntry date_event(int month, int day, int h, int m, int s, int preset, int rds) {
    tsEventEntry e;
    e.a = 2u | (uint32_t(month) << 5) | (uint32_t(day) << 9) | (uint32_t(h) << 14) |
          (uint32_t(m) << 19) | (uint32_t(s) << 25);
    e.b = (preset < 0 ? (NO_PRESET << 16) : uint32_t(preset)) | (uint32_t(rds) << 24);
    return e;
}

// Looks a factory preset up by its exact name and returns its slot, which equals its place in the
// list. A name that is not found gives slot 0, so renaming a factory preset means changing the
// schedule below too.
int factory_slot(const char* name) {
    const std::vector<tsFactoryPresetInfo>& list = sim_factory_preset_list();
    for (size_t i = 0; i < list.size(); i++) {
        if (std::strcmp(list[i].name, name) == 0)
            return int(i);
    }
    return 0;
}

// A station's schedule: the morning show, daytime, evenings, overnight, two holidays.
std::vector<tsEventEntry> factory_events() {
    // Names are turned into slot numbers once, here. A later rename or store in one of these slots
    // does not move the event: it takes whatever the slot holds when it fires. The day mask 0x7F
    // means every day of the week.
    return {
        week_event(WEEKDAYS, 5, 30, 0, factory_slot("Morning Drive"), 1),
        week_event(WEEKDAYS, 10, 0, 0, factory_slot("Hot AC"), 0),
        week_event(SAT | SUN, 20, 0, 0, factory_slot("Jazz Natural"), 2),
        week_event(0x7F, 1, 0, 0, factory_slot("Overnight Automation"), 0),
        date_event(12, 24, 18, 0, 0, factory_slot("Classical Wide"), 3),
        date_event(7, 4, 12, 0, 0, -1, 5),
    };
}

// A clearly local MAC (bit 1 of the first byte), unique per port so that two simulators on one
// machine differ.
void make_mac(uint8_t mac[6], uint16_t port) {
    // The port goes in high byte first: port 8000 (0x1F40) ends the address in 1F 40.
    const uint8_t m[6] = {0x02, 0x4E, 0x38, 0x53, uint8_t(port >> 8), uint8_t(port)};
    std::memcpy(mac, m, 6);
}

// The two front-panel GUIs of the processor.
tsGuiClient front_panel(int kind) {
    tsGuiClient c;
    const uint8_t mac[6] = {0x02, 0x4E, 0x38, 0x47, 0x55, uint8_t(0x10 + kind)};
    std::memcpy(c.mac, mac, 6);
    // 169.254.38.11 and .12, the panels' link-local addresses inside the box, written in
    // network byte order as the processor copies its address records.
    const uint8_t ip[4] = {169, 254, 38, uint8_t(11 + kind)};
    // The first octet lands in the lowest byte, the same layout send_gui_table produces for remote
    // clients.
    c.ipv4 = uint32_t(ip[0]) | (uint32_t(ip[1]) << 8) | (uint32_t(ip[2]) << 16) |
             (uint32_t(ip[3]) << 24);
    c.version_major = 3;
    c.version_minor = 4;
    c.version_build = uint16_t(12 + kind);
    std::snprintf(c.text1, sizeof c.text1, "%s", "Mar 14 2024");
    std::snprintf(c.text2, sizeof c.text2, "%s", kind == 0 ? "10:22:05" : "10:24:51");
    c.client_type = 1; // front panel
    c.flag_a = 1;
    c.process_id = uint32_t(1201 + kind);
    return c;
}

} // namespace

// Builds the whole state before the first client can connect: globals, MAC, slots, running
// settings, events and clock. Slot 0 is loaded into m_live and its summary into m_current
// together, since the reports present the two as a pair. live_changed comes last because it
// derives the meter shape from the loaded m_live.
tcSimProcessor::tcSimProcessor(const tsSimOptions& options, tcOutput* output)
    : m_opt(options), m_out(output), m_programme(options.seed) {
    // The access password is the processing control password (global 0x0400); a client that
    // changes or clears the globals changes what the next login needs.
    if (m_opt.has_access_password)
        m_globals.set(GLOBAL_PROC_PSWD,
                      tcCrc32::calc(m_opt.access_password.data(), m_opt.access_password.size()),
                      SRC_QUIET);
    // An all-zero MAC in the options counts as not given, and one is made from the port instead.
    if (std::any_of(m_opt.mac, m_opt.mac + 6, [](uint8_t b) { return b != 0; }))
        std::memcpy(m_mac, m_opt.mac, 6);
    else
        make_mac(m_mac, m_opt.port);
    m_slots = sim_factory_slots();
    // The box starts on the first factory preset.
    sim_load_values(m_live, m_slots[0].values);
    m_current = m_slots[0].summary;
    m_events = factory_events();
    if (m_opt.test_tone)
        m_globals.set_bool(0x0204, true, SRC_QUIET); // "FM TEST "
    m_programme.set_silence(m_opt.silence_after_s, m_opt.silence_for_s, m_opt.silence_outputs);

    // The clock starts at the host's local time; a clock set moves it.
    const time_t t = std::time(nullptr);
    struct tm local {};
    localtime_r(&t, &local);
    // timegm reads the local calendar fields as if they were UTC. The clock is therefore
    // wall-clock time counted in seconds, and gmtime_r gives the same fields back later with no
    // zone or daylight shift applied.
    m_clock.base_s = int64_t(timegm(&local));
    // The time base uses tc_tick_ms, and clock_seconds later subtracts it from the now_ms that
    // callers pass in. Those values must come from the same tick counter, or the clock would jump.
    m_clock.base_tick = tc_tick_ms();
    // The zone as the processor reports it: signed hours x 100 + minutes.
    const long off_min = local.tm_gmtoff / 60;
    // Division and remainder both truncate towards zero, so the sign carries through: -210 minutes
    // gives -3 * 100 - 30 = -330, which is UTC - 3:30.
    m_clock.time_zone = int32_t(off_min / 60 * 100 + off_min % 60);
    m_events_ran_s = m_clock.base_s;
    live_changed();
}

tcSimProcessor::~tcSimProcessor() = default;

void tcSimProcessor::log(const char* fmt, ...) const {
    if (m_opt.quiet)
        return;
    va_list args;
    va_start(args, fmt);
    tc_vprintf(PRINT_INFO, LOG_SOURCE, fmt, args);
    va_end(args);
}

// Per-frame detail: needs verbose, and quiet overrides it just as it silences log.
void tcSimProcessor::trace(const char* fmt, ...) const {
    if (!m_opt.verbose || m_opt.quiet)
        return;
    va_list args;
    va_start(args, fmt);
    tc_vprintf(PRINT_DEBUG, LOG_SOURCE, fmt, args);
    va_end(args);
}

// ---------------------------------------------------------------- connections

void tcSimProcessor::client_connected(int client, uint32_t peer_addr, uint32_t now_ms) {
    tcMutexLocker hold(m_lock);
    m_now = now_ms;
    // Creates the session on first use. Only these few fields are set, so an id may be used again
    // only after client_gone has erased the old session; otherwise its state, tag and
    // half-received blocks would carry over.
    tsSession& s = m_sessions[client];
    s.id = client;
    s.addr = peer_addr;
    s.next_ping = now_ms + uint32_t(m_opt.ping_ms);
    s.tcp_meters = m_opt.meters_over_tcp_for(peer_addr);
}

void tcSimProcessor::client_gone(int client) {
    tcMutexLocker hold(m_lock);
    const auto it = m_sessions.find(client);
    if (it == m_sessions.end())
        return;
    // Read before the erase, which destroys the session. The table is sent after it, so that the
    // departed client is no longer listed.
    const bool listed = it->second.has_gui_id;
    m_sessions.erase(it);
    if (listed)
        send_gui_table(nullptr); // the others see it leave the GUI table
}

void tcSimProcessor::frame_received(int client, const tsGenericMsg& msg, uint32_t now_ms) {
    tcMutexLocker hold(m_lock);
    m_now = now_ms;
    const auto it = m_sessions.find(client);
    if (it == m_sessions.end())
        return;
    tsSession& s = it->second;
    const uint16_t id = msg.msg_id();
    const char* name = msg_name(id);
    // Counted before any state check, so frames_received and ids_received include frames that are
    // then ignored.
    m_received[id]++;
    if (id != MSG_METERS_ACK)
        trace("client %d: RX %04X %s (%d bytes)", client, id, name ? name : "unknown",
              msg.length());

    // A processor that only tells its version: never identified, never reports or pings.
    if (m_opt.versions_only) {
        if (id == MSG_VERSION_REQUEST)
            send_version(s);
        return;
    }
    // Identification comes first; a refused client may only log in; a client of another
    // product gets nothing more.
    switch (id) {
    case MSG_OPEN_IFACE:
        on_open_iface(s, msg);
        return;
    case MSG_VERSION_REQUEST:
        if (s.state != ST_WRONG_DEVICE)
            send_version(s);
        return;
    case MSG_PING:
        return;
    case MSG_ACCESS:
        if (s.state == ST_WAIT_ACCESS || s.state == ST_GRANTED)
            on_access(s, msg);
        return;
    default:
        break;
    }
    if (s.state != ST_GRANTED) {
        trace("client %d: %04X ignored before access", client, id);
        return;
    }

    switch (id) {
    case MSG_SETTINGS:
        on_settings(s, msg);
        break;
    case MSG_GLOBALS:
        on_globals(s, msg);
        break;
    case MSG_SETTINGS_INFO:
        on_settings_info(s, msg);
        break;
    // Only the map flag of the running preset's summary changes. The other granted clients are
    // told; the sender gets no echo.
    case MSG_SGMAP_VERSION: {
        m_current.map_flag = parse_sgmap_version(msg);
        const int n = build_sgmap_version(m_msg, m_current.map_flag);
        send_granted(m_msg, n, s.id);
        break;
    }
    case MSG_PSET_REQUEST: {
        const uint8_t slot = parse_pset_request(msg);
        if (slot >= NUM_SLOTS)
            break;
        // m_scratch is shared by several handlers, so each loads it right before use and nothing
        // may be expected to stay in it. The slot's valid flag is not looked at: an empty slot
        // answers with the values it holds.
        sim_load_values(m_scratch, m_slots[slot].values);
        build_pset_frames(m_msg, m_scratch, slot, [&](tsGenericMsg& m, int n) { send(s, m, n); });
        break;
    }
    case MSG_PSET:
        on_pset(s, msg);
        break;
    case MSG_PSET_SUM:
        on_pset_sum(s, msg);
        break;
    case MSG_PSET_RENAME:
        on_pset_rename(s, msg);
        break;
    case MSG_PSET_DELETE:
        on_pset_delete(s, msg);
        break;
    case MSG_PSET_LOCK:
        on_pset_lock(s, msg);
        break;
    case MSG_PSET_TAKE:
        on_pset_take(s, msg);
        break;
    case MSG_METERS_REQUEST:
        // A new request restarts the stream with the new tag, on the path already chosen.
        s.tag = uint8_t(parse_meters_request(msg));
        s.metering = true;
        s.ack_wait = false;
        break;
    case MSG_METERS_ACK:
        s.ack_wait = false;
        break;
    case MSG_EVENTS_REQUEST:
        build_events_frames(m_msg, m_events, [&](tsGenericMsg& m, int n) { send(s, m, n); });
        break;
    case MSG_EVENTS:
        on_events(s, msg);
        break;
    case MSG_CLOCK_SET:
        on_clock_set(msg);
        break;
    case MSG_GUI_ID:
        s.gui = parse_gui_id(msg);
        // From now on send_gui_table lists this client. The new table goes to every granted
        // client, the sender included.
        s.has_gui_id = true;
        send_gui_table(nullptr);
        break;
    case MSG_SOFTWARE_BLOCK:
        on_software_block(s, msg);
        break;
    default:
        trace("client %d: %04X not handled", client, id);
        break;
    }
}

// Decides the session's state by elimination: forced bursts first, then the product, then the
// password, and only what passes all of them is granted. A client that is already granted skips
// the refusal steps, so opening the interface again just makes a new set of reports due.
void tcSimProcessor::on_open_iface(tsSession& s, const tsGenericMsg& msg) {
    const tsProductText product = parse_product_text(msg);
    const int burst = m_opt.burst_count;
    if (m_opt.burst_kind == tsSimOptions::BURST_INCORRECT) {
        log("client %d: answered with %d incorrect-device replies as asked", s.id, burst);
        s.state = ST_WRONG_DEVICE;
        s.metering = false;
        const int n = build_incorrect_device(m_msg, m_opt.product.c_str());
        for (int i = 0; i < burst; ++i)
            send(s, m_msg, n);
        return;
    }
    if (m_opt.burst_kind == tsSimOptions::BURST_REFUSED && s.state != ST_GRANTED) {
        log("client %d: answered with %d refusals as asked", s.id, burst);
        s.state = ST_WAIT_ACCESS;
        const int n = build_access_reply(m_msg, ACCESS_REFUSED);
        for (int i = 0; i < burst; ++i)
            send(s, m_msg, n);
        return;
    }
    // The product text must match exactly. ST_WRONG_DEVICE is not final: a new open interface with
    // the right product is judged afresh.
    if (m_opt.product != product.text) {
        log("client %d: asked for \"%s\", this is \"%s\": incorrect device", s.id, product.text,
            m_opt.product.c_str());
        s.state = ST_WRONG_DEVICE;
        s.metering = false;
        const int n = build_incorrect_device(m_msg, m_opt.product.c_str());
        send(s, m_msg, n);
        return;
    }
    if (login_required() && s.state != ST_GRANTED) {
        log("client %d: identified; access refused until the password is given", s.id);
        s.state = ST_WAIT_ACCESS;
        const int n = build_access_reply(m_msg, ACCESS_REFUSED);
        send(s, m_msg, n);
        return;
    }
    // Granted by saying nothing. The reports wait for the version request, which the
    // application sends right behind open interface, so that the version reply comes first.
    log("client %d: identified", s.id);
    s.state = ST_GRANTED;
    // Two paths can send the reports: send_version when the client asks for the version, or tick
    // once reports_at has passed for a client that never asks. send_reports clears the flag, so
    // whichever comes first sends them and the other does nothing.
    s.reports_due = true;
    s.reports_at = m_now + uint32_t(m_opt.report_wait_ms);
}

// A stored password of 0 means none is set. Either password alone is enough to require a login.
bool tcSimProcessor::login_required() const {
    return m_globals.int_value(GLOBAL_PROC_PSWD) != 0 || m_globals.int_value(GLOBAL_OUTP_PSWD) != 0;
}

bool tcSimProcessor::login_accepts(uint32_t password) const {
    if (!login_required())
        return true;
    const uint32_t proc = m_globals.int_value(GLOBAL_PROC_PSWD);
    const uint32_t outp = m_globals.int_value(GLOBAL_OUTP_PSWD);
    // Each comparison needs its stored password to be set. Without that, a client sending 0 would
    // match the unset one: with proc = 0 and outp = 0x1234, only 0x1234 is accepted.
    return (proc != 0 && password == proc) || (outp != 0 && password == outp);
}

void tcSimProcessor::on_access(tsSession& s, const tsGenericMsg& msg) {
    const uint32_t password = parse_access_request(msg);
    const bool ok = login_accepts(password);
    const int n = build_access_reply(m_msg, ok ? ACCESS_GRANTED : ACCESS_REFUSED);
    send(s, m_msg, n);
    if (!ok) {
        log("client %d: wrong access password", s.id);
        return;
    }
    // A login on a connection already granted is only answered. The reports go out once, on the
    // change to granted, and directly here, because open interface left none due when it refused.
    if (s.state != ST_GRANTED) {
        log("client %d: access granted", s.id);
        s.state = ST_GRANTED;
        send_reports(s);
    }
}

// ---------------------------------------------------------------- values

void tcSimProcessor::on_settings(tsSession& s, const tsGenericMsg& msg) {
    const tsSettingsMsg m = parse_settings(msg);
    if (m.channel != 0)
        return;
    std::vector<uint16_t> changed;
    for (int i = 0; i < m.entries; i++) {
        const tsValueEntry e = read_value_entry(msg, SETTINGS_ENTRIES_OFS + VALUE_ENTRY_LEN * i);
        if (apply_entry(m_live, e, SRC_PROCESSOR) > 0)
            changed.push_back(e.id);
    }
    if (changed.empty())
        return;
    build_settings_frames(m_msg, m_live, changed, 0,
                          [&](tsGenericMsg& f, int n) { send_granted(f, n, s.id); });
    live_changed();
}

// Same pattern as on_settings, for the globals. A password changed here takes effect at the next
// login; sessions already granted stay granted.
void tcSimProcessor::on_globals(tsSession& s, const tsGenericMsg& msg) {
    const tsGlobalsMsg m = parse_globals(msg);
    std::vector<uint16_t> changed;
    for (int i = 0; i < m.entries; i++) {
        const tsValueEntry e = read_value_entry(msg, GLOBALS_ENTRIES_OFS + VALUE_ENTRY_LEN * i);
        if (apply_entry(m_globals, e, SRC_PROCESSOR) > 0)
            changed.push_back(e.id);
    }
    if (changed.empty())
        return;
    for (uint16_t id : changed) {
        // Never the values: they are the passwords on the wire.
        if (id == GLOBAL_PROC_PSWD || id == GLOBAL_OUTP_PSWD)
            log("client %d: %s control password %s", s.id,
                id == GLOBAL_PROC_PSWD ? "processing" : "output",
                m_globals.int_value(id) ? "changed" : "cleared");
    }
    build_globals_frames(m_msg, m_globals, changed,
                         [&](tsGenericMsg& f, int n) { send_granted(f, n, s.id); });
}

void tcSimProcessor::on_settings_info(tsSession& s, const tsGenericMsg& msg) {
    // The client tells which preset its settings came from (after a save or a file take). The
    // running preset changed, so every client hears it, the reporter too: reports the
    // processor sent before this one (a store, a rename) still named the old preset.
    const tsSettingsInfoMsg m = parse_settings_info(msg);
    if (m.channel != 0)
        return;
    m_current = m.summary;
    trace("client %d: running preset \"%.40s\"", s.id, m_current.name);
    send_settings_info(nullptr);
}

// To be called after any change to m_live, so that the simulated meters follow the new settings.
void tcSimProcessor::live_changed() {
    m_programme.set_shape(sim_meter_shape(m_live));
}

// ---------------------------------------------------------------- presets

bool tcSimProcessor::slot_protected(int slot) const {
    // An empty slot counts as unprotected whatever its lock field holds. The caller must have
    // checked the slot range.
    const tsPresetSummary& s = m_slots[size_t(slot)].summary;
    return s.valid && s.lock != tsPresetSummary::UNLOCKED;
}

// Collects a preset's values block by block in a record owned by the session; nothing reaches the
// slot until on_pset_sum arrives. Block 1 starts over with a fresh record, dropping any unfinished
// one, and the entries are laid over it, so a parameter the client leaves out keeps the fresh
// record's value.
void tcSimProcessor::on_pset(tsSession& s, const tsGenericMsg& msg) {
    const tsPsetMsg m = parse_pset(msg);
    if (m.slot >= NUM_SLOTS)
        return;
    if (m.block == 1) {
        s.pset_rec = std::make_unique<tcSettings>();
        s.pset_slot = m.slot;
        s.pset_blocks = m.blocks;
        s.pset_next = 1;
    }
    // Blocks must come in strict order, for one slot and with one total. A repeated or skipped
    // block drops the whole store, and later blocks keep failing here, because pset_rec is empty,
    // until a block 1 arrives.
    if (!s.pset_rec || m.slot != s.pset_slot || m.block != s.pset_next ||
        m.blocks != s.pset_blocks || m.blocks == 0) {
        log("client %d: pset block %d of %d for slot %d out of order; store dropped", s.id, m.block,
            m.blocks, m.slot);
        s.pset_rec.reset();
        s.pset_slot = -1;
        return;
    }
    apply_entries(msg, PSET_ENTRIES_OFS, m.entries, *s.pset_rec, SRC_QUIET);
    // Ends one past the total: after 3 of 3 blocks it is 4, and 4 > 3 is how on_pset_sum knows the
    // set is complete.
    s.pset_next++;
}

void tcSimProcessor::on_pset_sum(tsSession& s, const tsGenericMsg& msg) {
    const int count = parse_pset_sum_count(msg);
    for (int i = 0; i < count; i++) {
        tsPresetSummary in;
        const uint8_t slot = pset_sum_at(msg, i, &in);
        if (slot >= NUM_SLOTS)
            continue;
        // The values come from the pset blocks just sent for this slot, when all arrived;
        // a summary alone changes the summary only.
        const bool staged = s.pset_rec && s.pset_slot == slot && s.pset_next > s.pset_blocks;
        // Ownership moves out of the session, so one set of blocks serves one summary. An
        // incomplete set for the same slot is thrown away just below; blocks staged for another
        // slot stay.
        std::unique_ptr<tcSettings> rec = staged ? std::move(s.pset_rec) : nullptr;
        if (s.pset_slot == slot) {
            s.pset_rec.reset();
            s.pset_slot = -1;
        }
        tsSimSlot& dst = m_slots[slot];
        // A store goes in whatever the slot's lock: locks guard a slot against the user's
        // save, rename and delete, which clients check; a factory package install stores
        // over factory presets and locks the slot afterwards.
        if (!in.valid) {
            // Only the summary is cleared. The old values remain in the slot but are not reported,
            // as send_reports lists valid slots only.
            dst.summary.clear_slot();
        } else {
            if (rec)
                dst.values = sim_values_of(*rec);
            dst.summary = in;
            dst.summary.valid = 1;
            dst.summary.fourth_crc = 0;
            dst.summary.fourth_count = 0;
            // The processor's own CRCs of what it stored, whatever the client computed.
            sim_load_values(m_scratch, dst.values);
            // Runs after the new values are in place, because the CRCs are computed from them. For
            // a summary-only store they come from the values the slot already had.
            sim_fill_crcs(&dst.summary, m_scratch);
        }
        log("client %d: slot %03d stored \"%.40s\"%s", s.id, slot + 1, dst.summary.name,
            rec ? "" : " (summary only)");
        // Sent to every granted client, the sender too, since the stored CRCs may differ from the
        // ones it sent.
        send_pset_sums(nullptr, {slot});
        send_settings_info(nullptr);
    }
}

void tcSimProcessor::on_pset_rename(tsSession& s, const tsGenericMsg& msg) {
    const tsPsetRenameMsg m = parse_pset_rename(msg);
    if (m.slot >= NUM_SLOTS)
        return;
    // A refusal is answered with the slot's real summary, to the sender alone, so that a client
    // which already shows the new name can put the old one back.
    if (slot_protected(m.slot)) {
        send_pset_sums(&s, {m.slot});
        return;
    }
    std::memcpy(m_slots[m.slot].summary.name, m.name, NAME_LEN);
    send_granted(msg, LEN_PSET_RENAME, s.id);
    send_settings_info(nullptr);
}

// Clears a range of slots but steps over the protected ones. Each cleared slot is announced by its
// own message with a count of 1; passing the original range on would tell the other clients that
// the protected slots had gone as well.
void tcSimProcessor::on_pset_delete(tsSession& s, const tsGenericMsg& msg) {
    const tsPsetDeleteMsg m = parse_pset_delete(msg);
    std::vector<int> refused;
    bool any = false;
    // Added as int, so the sum of two narrow fields cannot wrap, and cut at the last slot: first
    // 158 with number 10 gives 160, which clears 158 and 159.
    const int end = std::min(int(m.first) + int(m.number), NUM_SLOTS);
    for (int slot = m.first; slot < end; slot++) {
        if (slot_protected(slot)) {
            refused.push_back(slot);
            continue;
        }
        m_slots[size_t(slot)].summary.clear_slot();
        const int n = build_pset_delete(m_msg, uint16_t(slot), 1);
        send_granted(m_msg, n, s.id);
        any = true;
    }
    if (!refused.empty())
        send_pset_sums(&s, refused);
    if (any)
        send_settings_info(nullptr);
}

void tcSimProcessor::on_pset_lock(tsSession& s, const tsGenericMsg& msg) {
    const tsPsetLockMsg m = parse_pset_lock(msg);
    if (m.slot >= NUM_SLOTS)
        return;
    tsPresetSummary& sum = m_slots[m.slot].summary;
    // A lock belongs to a stored preset, so an empty slot is refused, as is a state above the
    // highest one known. The sender gets the unchanged summary back.
    if (!sum.valid || m.state > tsPresetSummary::FACTORY_LOCKED) {
        send_pset_sums(&s, {m.slot});
        return;
    }
    sum.lock = m.state;
    send_granted(msg, LEN_PSET_LOCK, s.id);
    send_settings_info(nullptr);
}

void tcSimProcessor::on_pset_take(tsSession& s, const tsGenericMsg& msg) {
    const tsPsetTakeMsg m = parse_pset_take(msg);
    if (m.channel != 0 || m.slot >= NUM_SLOTS || !m_slots[m.slot].summary.valid)
        return;
    char by[32];
    std::snprintf(by, sizeof by, "client %d", s.id);
    take_slot(m.slot, m.mode == TAKE_MODE_FOLLOW, by);
}

// Makes a slot the running preset, for a client's take and for a scheduled event alike. The caller
// must have checked that the slot is in range and valid. The slot's values go through m_scratch,
// so the slot itself is not touched by what follow mode holds back.
void tcSimProcessor::take_slot(int slot_no, bool follow, const char* by) {
    const tsSimSlot& slot = m_slots[size_t(slot_no)];
    sim_load_values(m_scratch, slot.values);
    // Follow mode holds the I/O groups named in "FOLLOW FLAGS" at their running values.
    const uint32_t mask = m_globals.int_value(GPARAM_FOLLOW_FLAGS);
    tcSettings::copy(&m_live, &m_scratch, follow ? COPY_FOLLOW : COPY_ALL, mask);
    m_current = slot.summary;
    // The CRCs are recomputed from m_live after the copy. With follow groups held, the running
    // values can differ from the stored ones, and the slot's own CRCs would then describe settings
    // that are not running.
    sim_fill_crcs(&m_current, m_live);
    log("%s: took slot %03d \"%.40s\"%s", by, slot_no + 1, slot.summary.name,
        follow ? " (follow groups held)" : "");
    // Every granted client gets the complete settings, the one that asked included: a take message
    // names only a slot, so the client does not have the resulting values.
    send_all_settings(nullptr);
    send_settings_info(nullptr);
    live_changed();
}

// ---------------------------------------------------------------- events and clock

void tcSimProcessor::on_events(tsSession& s, const tsGenericMsg& msg) {
    const tsEventsMsg m = parse_events(msg);
    if (m.block == 1) {
        s.events_in.clear();
        s.events_blocks = m.blocks;
        s.events_next = 1;
    }
    // events_next is 0 when no transfer is running, so a stray later block is dropped until a
    // block 1 sets it again.
    if (s.events_next == 0 || m.block != s.events_next || m.blocks != s.events_blocks ||
        m.blocks == 0) {
        log("client %d: events block %d of %d out of order; list dropped", s.id, m.block, m.blocks);
        s.events_next = 0;
        return;
    }
    // Entries beyond MAX_EVENTS are left out without an error; the blocks are still counted, so
    // the transfer completes.
    for (int i = 0; i < m.entries && int(s.events_in.size()) < MAX_EVENTS; i++)
        s.events_in.push_back(event_at(msg, i));
    s.events_next++;
    if (m.block < m.blocks)
        return;
    m_events.swap(s.events_in);
    s.events_in.clear();
    s.events_next = 0;
    log("client %d: event list replaced (%zu events)", s.id, m_events.size());
    build_events_frames(m_msg, m_events, [&](tsGenericMsg& f, int n) { send_granted(f, n, s.id); });
}

void tcSimProcessor::on_clock_set(const tsGenericMsg& msg) {
    const tsClockSet c = parse_clock_set(msg);
    // The zone is signed hours x 100 + minutes, from UTC - 12:00 to UTC + 14:00.
    const int32_t zm = c.time_zone < 0 ? -c.time_zone : c.time_zone;
    // The zone's last two digits are minutes, so its range alone is not enough: 530 is UTC + 5:30
    // and passes, while 575 lies within the range but has 75 minutes and is refused. zm drops the
    // sign so that negative zones get the same test.
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31 || c.hour > 23 || c.minute > 59 ||
        c.second > 59 || c.time_zone < -1200 || c.time_zone > 1400 || zm % 100 > 59) {
        log("clock set %04d-%02d-%02d %02d:%02d:%02d zone %d refused", c.year, c.month, c.day,
            c.hour, c.minute, c.second, int(c.time_zone));
        return;
    }
    struct tm t {};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    m_clock.base_s = int64_t(timegm(&t));
    // m_now was set by frame_received for this frame, so the new time counts from the moment the
    // message came in.
    m_clock.base_tick = m_now;
    m_clock.synced = c.sync_mode != 0;
    m_clock.sync_value = c.sync_value;
    m_clock.time_zone = c.time_zone;
    // Events run from the new time on; the seconds skipped or repeated by the jump do not.
    m_events_ran_s = m_clock.base_s;
    log("clock set to %04d-%02d-%02d %02d:%02d:%02d (%s)", c.year, c.month, c.day, c.hour, c.minute,
        c.second, m_clock.synced ? "synchronised" : "manual");
}

int64_t tcSimProcessor::clock_seconds(uint32_t now) const {
    // Whole seconds only: 1999 ms after the base the clock is still at base + 1.
    return m_clock.base_s + int64_t(tc_tick_elapsed(m_clock.base_tick, now) / 1000);
}

// Tests each clock second since the last run exactly once, so an event is neither missed between
// two ticks nor fired twice. With the mark at 100 and the clock at 103 it checks 101, 102 and 103;
// after a stall, with the clock at 300, it checks 241 to 300. Starting after the mark also means
// that the very second a clock set names is not run.
void tcSimProcessor::run_events(uint32_t now) {
    const int64_t t_now = clock_seconds(now);
    // At most a minute is caught up after a stall; a clock set moves the mark itself.
    int64_t t = std::max(m_events_ran_s, t_now - 60);
    for (++t; t <= t_now; ++t) {
        const time_t tt = time_t(t);
        struct tm f {};
        gmtime_r(&tt, &f);
        for (size_t i = 0; i < m_events.size(); ++i) {
            const uint32_t a = m_events[i].a, b = m_events[i].b;
            // This local hides the due() helper inside the loop. An entry of a kind other than 1
            // or 2 leaves it false and never fires.
            bool due = false;
            if ((a & 7) == 1)
                due = (a >> (8 + f.tm_wday)) & 1 && int((a >> 15) & 0x1F) == f.tm_hour &&
                      int((a >> 20) & 0x3F) == f.tm_min && int((a >> 26) & 0x3F) == f.tm_sec;
            else if ((a & 7) == 2)
                due = int((a >> 5) & 0x0F) == f.tm_mon + 1 && int((a >> 9) & 0x1F) == f.tm_mday &&
                      int((a >> 14) & 0x1F) == f.tm_hour && int((a >> 19) & 0x3F) == f.tm_min &&
                      int((a >> 25) & 0x3F) == f.tm_sec;
            if (!due)
                continue;
            // Counts each firing, including events that only carry an RDS data set and those whose
            // slot turns out to be empty.
            m_events_fired++;
            const int dsn = int(b >> 24);
            const int slot = int(b & 0xFFFF);
            if (dsn)
                log("event %zu: RDS data set %d", i + 1, dsn);
            // A scheduled take holds the follow groups like a take at the panel would.
            if (!(b & 0x00800000) && slot < NUM_SLOTS && m_slots[size_t(slot)].summary.valid)
                take_slot(slot, true, "scheduled event");
            else if (!(b & 0x00800000))
                log("event %zu: slot %03d holds no preset", i + 1, slot + 1);
        }
    }
    // The max keeps the mark from moving backwards, which would make seconds already handled run
    // again.
    m_events_ran_s = std::max(m_events_ran_s, t_now);
}

int tcSimProcessor::events_fired() const {
    tcMutexLocker hold(m_lock);
    return m_events_fired;
}

tsSimClockFields tcSimProcessor::clock_now(uint32_t now) const {
    const time_t t = time_t(clock_seconds(now));
    struct tm f {};
    gmtime_r(&t, &f);
    tsSimClockFields c;
    c.year = f.tm_year + 1900;
    c.month = f.tm_mon + 1;
    c.day = f.tm_mday;
    c.hour = f.tm_hour;
    c.minute = f.tm_min;
    c.second = f.tm_sec;
    c.synced = m_clock.synced;
    c.sync_value = m_clock.sync_value;
    c.time_zone = int16_t(m_clock.time_zone);
    return c;
}

// ---------------------------------------------------------------- firmware

void tcSimProcessor::on_software_block(tsSession& s, const tsGenericMsg& msg) {
    const tsSoftwareBlockMsg b = parse_software_block(msg);
    if (s.flashing) {
        send_software_ack(s, b.block, b.blocks, 3, "Busy writing flash");
        return;
    }
    if (b.block == 1) {
        s.fw_blocks = b.blocks;
        s.fw_next = 1;
        s.fw_bytes = 0;
        s.fw_crc = 0;
        s.fw_image.clear();
        log("client %d: firmware upgrade, %d blocks", s.id, b.blocks);
    }
    char text[64];
    // The last test compares the length the block claims with the bytes that arrived. It must come
    // before the CRC and the insert below, which read b.length bytes from b.data.
    if (s.fw_next == 0 || b.block != s.fw_next || b.blocks != s.fw_blocks || b.blocks == 0 ||
        b.length == 0 || msg.length() < 12 + b.length) {
        std::snprintf(text, sizeof text, "Block %u of %u out of sequence", b.block, b.blocks);
        s.fw_next = 0; // only a new block 1 starts again
        send_software_ack(s, b.block, b.blocks, 3, text);
        return;
    }
    if (m_opt.firmware_fail_block > 0 && b.block == m_opt.firmware_fail_block) {
        std::snprintf(text, sizeof text, "Flash buffer error at block %u", b.block);
        log("client %d: firmware block %u refused (as asked)", s.id, b.block);
        s.fw_next = 0;
        send_software_ack(s, b.block, b.blocks, 3, text);
        return;
    }
    // Each call continues from the previous result, so after the last block this is the CRC-32 of
    // the whole image, as the final message shows.
    s.fw_crc = tcCrc32::calc(b.data, b.length, s.fw_crc);
    s.fw_bytes += b.length;
    s.fw_image.insert(s.fw_image.end(), b.data, b.data + b.length);
    s.fw_next++;
    std::snprintf(text, sizeof text, "Block %u of %u received", b.block, b.blocks);
    // The last block is acknowledged as received before the image is judged, so a bad image gets
    // two answers: status 0 for the block, then status 3.
    send_software_ack(s, b.block, b.blocks, 0, text);
    if (b.block == b.blocks) {
        // A processor writes only an image it recognises, whole and undamaged.
        tsFirmwareHeader h;
        const QByteArray image(reinterpret_cast<const char*>(s.fw_image.data()),
                               int(s.fw_image.size()));
        const tsFirmwareHeader::teResult rc = tsFirmwareHeader::parse(image, &h);
        s.fw_image.clear();
        s.fw_next = 0;
        if (rc != tsFirmwareHeader::IMAGE_OK) {
            std::snprintf(text, sizeof text, "%s",
                          rc == tsFirmwareHeader::IMAGE_BAD_CRC ? "Image CRC mismatch"
                                                                : "Not a SolvaneN8 image");
            log("client %d: firmware image refused: %s", s.id, text);
            send_software_ack(s, b.block, b.blocks, 3, text);
            return;
        }
        m_next_software = m_software;
        int major = 0, minor = 0, build = 0;
        if (std::sscanf(h.apver.trimmed().toLatin1().constData(), "%d.%d.%d", &major, &minor,
                        &build) == 3) {
            m_next_software.major = uint16_t(major);
            m_next_software.minor = uint16_t(minor);
            m_next_software.build = uint16_t(build);
        }
        if (h.dspver != QLatin1String("???"))
            m_next_software.dsp = "DSP: " + h.dspver.trimmed().toStdString();
        if (h.mcsver != QLatin1String("???"))
            m_next_software.fpga = "FPGA: " + h.mcsver.trimmed().toStdString();
        if (h.build != QLatin1String("???"))
            m_next_software.built = "Built: " + h.build.trimmed().toStdString();
        // The flash-writing phase reports its progress, then the end.
        s.flashing = true;
        s.flash_step = 0;
        // One interval for each progress step and one more for the end: 6000 ms with 5 steps gives
        // 1000 ms each.
        s.flash_at = m_now + uint32_t(m_opt.flash_ms / (m_opt.flash_steps + 1));
    }
}

// One stage of the flashing phase, called by tick each time flash_at is reached. With 5 steps the
// texts are "Erasing flash", then 25, 50, 75 and 100%, and the sixth call ends the phase with
// success or the requested failure. All these acks carry the block total as block number too.
void tcSimProcessor::flash_step(tsSession& s) {
    const uint16_t n = uint16_t(s.fw_blocks);
    char text[96];
    if (s.flash_step < m_opt.flash_steps) {
        s.flash_step++;
        if (s.flash_step == 1)
            std::snprintf(text, sizeof text, "Erasing flash");
        else
            std::snprintf(text, sizeof text, "Writing flash %d%%",
                          100 * (s.flash_step - 1) / std::max(1, m_opt.flash_steps - 1));
        send_software_ack(s, n, n, 2, text);
        // Counted from m_now, not from the missed deadline, so the steps keep their spacing after
        // a stall.
        s.flash_at = m_now + uint32_t(m_opt.flash_ms / (m_opt.flash_steps + 1));
        return;
    }
    s.flashing = false;
    s.fw_next = 0;
    if (m_opt.firmware_fail) {
        std::snprintf(text, sizeof text, "Flash verify failed at 0x%06X", s.fw_bytes / 2);
        log("client %d: firmware upgrade failed (as asked)", s.id);
        send_software_ack(s, n, n, 3, text);
        return;
    }
    std::snprintf(text, sizeof text, "Upgrade complete: %u bytes in %u blocks, CRC-32 %08X",
                  s.fw_bytes, unsigned(n), s.fw_crc);
    log("client %d: %s", s.id, text);
    send_software_ack(s, n, n, 1, text);
    // The new software runs after a restart: the last words go out, then every link drops.
    m_upgrades++;
    m_drop_due = true;
    // The 200 ms leave time for the final ack to go out before tick calls restart.
    m_drop_at = m_now + 200;
}

// Drops every connection, not just the one that sent the image, and cancels flashing on the
// others. client_gone erases from the map walked here, so drop_client must not reach it before the
// loop has ended.
void tcSimProcessor::restart(uint32_t now) {
    m_drop_due = false;
    log("restarting with the new software (away %d ms)", m_opt.reboot_ms);
    for (auto& [id, s] : m_sessions) {
        s.flashing = false;
        s.fw_next = 0;
        m_out->drop_client(id);
    }
    m_software = m_next_software;
    m_away = true;
    m_back_at = now + uint32_t(m_opt.reboot_ms);
}

bool tcSimProcessor::rebooting() const {
    tcMutexLocker hold(m_lock);
    // Measured against m_now, the time of the last tick, frame or connect, and not against the
    // current time.
    return m_away && int32_t(m_back_at - m_now) > 0;
}

int tcSimProcessor::upgrades() const {
    tcMutexLocker hold(m_lock);
    return m_upgrades;
}

// Status values as used here: 0 block received, 1 upgrade complete, 2 flashing progress, 3 refused
// or failed.
void tcSimProcessor::send_software_ack(tsSession& s, uint16_t block, uint16_t count,
                                       uint16_t status, const char* text) {
    const int n = build_software_ack(m_msg, block, count, status, text);
    send(s, m_msg, n);
}

// ---------------------------------------------------------------- senders

void tcSimProcessor::send(tsSession& s, const tsGenericMsg& msg, int length) {
    if (msg.msg_id() != MSG_METERS) // twenty a second would drown everything else
        trace("client %d: TX %04X %s (%d bytes)", s.id, msg.msg_id(),
              msg_name(msg.msg_id()) ? msg_name(msg.msg_id()) : "", length);
    // Every frame sent puts the next ping off, so pings go out only on a connection that has been
    // quiet for ping_ms. Meter datagrams do not pass through here and therefore do not delay them.
    s.next_ping = m_now + uint32_t(m_opt.ping_ms);
    m_out->send_frame(s.id, msg, length);
}

// Sends one built frame to each granted session except the given id; callers pass -1 to leave
// nobody out. m_msg is the common build buffer, so a frame has to be sent before the next one is
// built.
void tcSimProcessor::send_granted(const tsGenericMsg& msg, int length, int except) {
    for (auto& [id, s] : m_sessions) {
        if (id != except && s.state == ST_GRANTED)
            send(s, msg, length);
    }
}

void tcSimProcessor::send_version(tsSession& s) {
    tsVersionInfo v;
    v.major = m_software.major;
    v.minor = m_software.minor;
    v.build = m_software.build;
    // The texts carry their kind as a prefix, as the System screen reads them.
    std::snprintf(v.text[0], sizeof v.text[0], "%s", m_software.built.c_str());
    std::snprintf(v.text[1], sizeof v.text[1], "%s", m_software.dsp.c_str());
    std::snprintf(v.text[2], sizeof v.text[2], "%s", m_software.fpga.c_str());
    v.boot_u32 = 0x00A3F2;
    v.boot_major = 1;
    v.boot_minor = 4;
    v.boot_u16 = 0x1B2C;
    const int n = build_version_reply(m_msg, v);
    send(s, m_msg, n);
    // The reply has already gone out, so the first reports follow it. A version request with no
    // reports due gets the reply alone.
    if (s.reports_due)
        send_reports(s);
}

void tcSimProcessor::send_reports(tsSession& s) {
    // Cleared first, so that the reports go out once for each grant.
    s.reports_due = false;
    int n = build_netinfo(m_msg, m_mac);
    const int netinfos = m_opt.burst_kind == tsSimOptions::BURST_NETINFO ? m_opt.burst_count : 1;
    for (int i = 0; i < netinfos; ++i)
        send(s, m_msg, n);
    send_gui_table(&s);
    send_settings_info(&s);
    send_all_settings(&s);
    build_globals_frames(m_msg, m_globals, all_ids(tcParamTable::globals()),
                         [&](tsGenericMsg& f, int len) { send(s, f, len); });
    // Only slots in use are reported. If there are none, send_pset_sums sends nothing.
    std::vector<int> used;
    for (int slot = 0; slot < NUM_SLOTS; slot++) {
        if (m_slots[size_t(slot)].summary.valid)
            used.push_back(slot);
    }
    send_pset_sums(&s, used);
}

void tcSimProcessor::send_gui_table(tsSession* only) {
    std::vector<tsGuiTableRecord> records(GUI_TABLE_RECORDS);
    records[0].kind = 0;
    records[0].client = front_panel(0);
    records[1].kind = 1;
    records[1].client = front_panel(1);
    // The two panels always hold records 0 and 1. Remote clients fill the rest in the order of the
    // session map, and those that no longer fit are left out.
    size_t next = 2;
    // Remote copies that identified themselves, as the processor lists every GUI client.
    for (const auto& [id, s] : m_sessions) {
        if (!s.has_gui_id || next >= records.size())
            continue;
        tsGuiTableRecord& r = records[next++];
        r.kind = 2;
        std::memcpy(r.client.mac, s.gui.mac, 6);
        // Reverses the byte order, so that the first octet ends up in the lowest byte: 0x01020304
        // becomes 0x04030201.
        r.client.ipv4 = ((s.addr >> 24) & 0xFF) | ((s.addr >> 8) & 0xFF00) |
                        ((s.addr << 8) & 0xFF0000) | (s.addr << 24);
        r.client.version_major = s.gui.version_major;
        r.client.version_minor = s.gui.version_minor;
        r.client.version_build = s.gui.version_build;
        // One byte less than the field is copied, so the last byte of the text keeps its initial
        // value.
        std::memcpy(r.client.text1, s.gui.build_date, sizeof r.client.text1 - 1);
        std::memcpy(r.client.text2, s.gui.build_time, sizeof r.client.text2 - 1);
        r.client.client_type = s.gui.client_type;
        r.client.process_id = s.gui.process_id;
    }
    const int n = build_gui_table(m_msg, records.data(), int(records.size()));
    if (only)
        send(*only, m_msg, n);
    else
        send_granted(m_msg, n, -1);
}

void tcSimProcessor::send_all_settings(tsSession* only) {
    build_settings_frames(m_msg, m_live, all_ids(tcParamTable::presets()), 0,
                          [&](tsGenericMsg& f, int n) {
                              if (only)
                                  send(*only, f, n);
                              else
                                  send_granted(f, n, -1);
                          });
}

void tcSimProcessor::send_settings_info(tsSession* only, int except) {
    const int n = build_settings_info(m_msg, 0, m_current);
    if (only)
        send(*only, m_msg, n);
    else
        send_granted(m_msg, n, except);
}

// Splits the list into messages of at most PSET_SUM_MAX summaries. If that were 8, twenty slots
// would go out as 8, 8 and 4; an empty list sends nothing.
void tcSimProcessor::send_pset_sums(tsSession* only, const std::vector<int>& slots) {
    for (size_t first = 0; first < slots.size(); first += PSET_SUM_MAX) {
        tsSlotSummary items[PSET_SUM_MAX];
        const size_t count = std::min(slots.size() - first, size_t(PSET_SUM_MAX));
        for (size_t i = 0; i < count; i++) {
            items[i].slot = uint8_t(slots[first + i]);
            items[i].summary = m_slots[size_t(slots[first + i])].summary;
        }
        const int n = build_pset_sum(m_msg, items, int(count));
        if (only)
            send(*only, m_msg, n);
        else
            send_granted(m_msg, n, -1);
    }
}

// ---------------------------------------------------------------- periodic work

int tcSimProcessor::tick(uint32_t now_ms) {
    tcMutexLocker hold(m_lock);
    m_now = now_ms;
    int wait = 1000;
    for (auto& [id, s] : m_sessions) {
        if (s.reports_due) {
            if (due(now_ms, s.reports_at))
                send_reports(s);
            else
                wait = std::min(wait, until(now_ms, s.reports_at));
        }
        if (s.state == ST_GRANTED || s.state == ST_WAIT_ACCESS) {
            // Clients waiting for the password are pinged as well. Reports sent just above have
            // already moved next_ping, so no ping follows them at once; the wait is computed
            // afterwards because sending moves it too.
            if (due(now_ms, s.next_ping)) {
                const int n = build_ping(m_msg);
                send(s, m_msg, n);
            }
            wait = std::min(wait, until(now_ms, s.next_ping));
        }
        // Each step sets a new flash_at, so this normally runs once per tick. When flash_ms is too
        // short to divide among the steps the interval is 0, and all stages run in one go until
        // flashing is cleared.
        while (s.flashing && due(now_ms, s.flash_at))
            flash_step(s);
        if (s.flashing)
            wait = std::min(wait, until(now_ms, s.flash_at));
    }
    if (m_drop_due) {
        // Comes after the session loop, so restart does not drop clients while that loop is still
        // using their sessions.
        if (due(now_ms, m_drop_at))
            restart(now_ms);
        else
            wait = std::min(wait, until(now_ms, m_drop_at));
    }
    if (m_away && due(now_ms, m_back_at)) {
        m_away = false;
        log("back after the restart");
    }
    run_events(now_ms);
    send_meters(now_ms);
    if (m_meter_clock)
        wait = std::min(wait, until(now_ms, m_next_meter));
    return wait;
}

// Builds one meter message per period and gives the same levels to each metering client; only the
// tag differs. With nobody metering, the meter clock stops, and the next request starts it from
// the current time.
void tcSimProcessor::send_meters(uint32_t now) {
    bool anyone = false;
    for (const auto& [id, s] : m_sessions)
        anyone = anyone || (s.metering && s.state == ST_GRANTED);
    if (!anyone || m_opt.meter_rate <= 0) {
        m_meter_clock = false;
        return;
    }
    // Whole milliseconds: 20 a second gives 50 ms, 30 gives 33. The max keeps a rate above 1000
    // from giving a period of 0.
    const uint32_t period = uint32_t(std::max(1, 1000 / m_opt.meter_rate));
    if (!m_meter_clock) {
        m_meter_clock = true;
        m_next_meter = now;
    }
    if (!due(now, m_next_meter))
        return;
    // One message per period; after a stall, carry on from now rather than catch up.
    m_next_meter += period;
    // Short delays are made up one message per tick; from five periods on, the backlog is skipped.
    // With a 50 ms period and a message due at 1000, now = 1100 leaves 1050 as the next time,
    // while now = 1250 moves it to 1300.
    if (due(now, m_next_meter + 4 * period))
        m_next_meter = now + period;
    // The programme moves on by one nominal period per message built, so periods skipped after a
    // stall do not advance it.
    m_programme.advance(period / 1000.0);
    const int view = int(m_globals.int_value(GPARAM_ANALYSIS));
    const int length = m_programme.build(m_meter_msg, 0, view, clock_now(now));
    if (m_opt.meter_test) {
        tcSimProgramme::write_test_level(m_meter_msg, m_opt.meter_test_db);
        // Written after the test level, so that a configured silence still shows on top of the
        // fixed reading.
        m_programme.write_silence(m_meter_msg);
    }
    if (m_opt.temperature_set)
        tcSimProgramme::write_temperature(m_meter_msg, m_opt.temperature_c);
    if (m_opt.temperature_alarm)
        tcSimProgramme::write_temperature_alarm(m_meter_msg, true);
    for (auto& [id, s] : m_sessions) {
        if (!s.metering || s.state != ST_GRANTED)
            continue;
        // The buffer is shared by all clients, so the tag has to be set for each one right before
        // its send.
        m_meter_msg[tcMeterRecv::OFS_TAG] = s.tag;
        if (!s.tcp_meters) {
            // A datagram that goes out ends this client's turn. On failure the same message falls
            // through to the connection, so the client does not miss a frame by the change of
            // path.
            if (m_out->send_meter_datagram(id, m_meter_msg, length))
                continue;
            // Its host says nothing listens on the meter port: the connection carries them.
            s.tcp_meters = true;
            log("client %d: its meter port is closed; meters go over the connection", id);
        }
        // Over TCP the next frame waits for the ack of the last, so a slow client is never
        // flooded; a lost ack costs one wait.
        if (s.ack_wait && !due(now, s.meters_sent_at + uint32_t(m_opt.meter_ack_wait_ms)))
            continue;
        const int n = build_meters(m_msg, m_meter_msg, length);
        send(s, m_msg, n);
        s.ack_wait = true;
        s.meters_sent_at = now;
    }
}

// ---------------------------------------------------------------- inspection

tsPresetSummary tcSimProcessor::slot_summary(int slot) const {
    tcMutexLocker hold(m_lock);
    if (slot < 0 || slot >= NUM_SLOTS) {
        tsPresetSummary empty;
        empty.clear_slot();
        return empty;
    }
    return m_slots[size_t(slot)].summary;
}

std::vector<tsValueEntry> tcSimProcessor::slot_entries(int slot) const {
    tcMutexLocker hold(m_lock);
    std::vector<tsValueEntry> out;
    if (slot < 0 || slot >= NUM_SLOTS)
        return out;
    // A local record, since this const method leaves the shared m_scratch alone. Parameters that
    // entry_from_record cannot supply are left out of the result.
    tcSettings rec;
    sim_load_values(rec, m_slots[size_t(slot)].values);
    for (const PARAM_DEF& row : rec.table()) {
        tsValueEntry e;
        if (entry_from_record(rec, row.id, &e))
            out.push_back(e);
    }
    return out;
}

int tcSimProcessor::frames_received(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    const auto it = m_received.find(id);
    return it == m_received.end() ? 0 : it->second;
}

std::vector<uint16_t> tcSimProcessor::ids_received() const {
    tcMutexLocker hold(m_lock);
    std::vector<uint16_t> ids;
    for (const auto& [id, count] : m_received)
        ids.push_back(id);
    return ids;
}

// Counts the sessions that have asked for meters on the given path, whether or not they are
// granted at this moment.
int tcSimProcessor::meter_streams(bool over_tcp) const {
    tcMutexLocker hold(m_lock);
    int n = 0;
    for (const auto& [id, s] : m_sessions)
        n += s.metering && s.tcp_meters == over_tcp;
    return n;
}

tsPresetSummary tcSimProcessor::current_summary() const {
    tcMutexLocker hold(m_lock);
    return m_current;
}

tsValueEntry tcSimProcessor::live_entry(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    tsValueEntry e;
    entry_from_record(m_live, id, &e);
    return e;
}

tsValueEntry tcSimProcessor::global_entry(uint16_t id) const {
    tcMutexLocker hold(m_lock);
    tsValueEntry e;
    entry_from_record(m_globals, id, &e);
    return e;
}

std::vector<tsEventEntry> tcSimProcessor::events() const {
    tcMutexLocker hold(m_lock);
    return m_events;
}

tsSimClockFields tcSimProcessor::clock_fields() const {
    tcMutexLocker hold(m_lock);
    // Uses the current tick and not m_now, so the fields are right even between two ticks.
    return clock_now(tc_tick_ms());
}

int tcSimProcessor::granted_sessions() const {
    tcMutexLocker hold(m_lock);
    int n = 0;
    for (const auto& [id, s] : m_sessions)
        n += s.state == ST_GRANTED;
    return n;
}
