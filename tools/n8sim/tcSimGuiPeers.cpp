#include "tcSimGuiPeers.h"

#include "tcPrintHooks.h"
#include "tcRDSSettings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

using namespace iddGuiGui;

namespace {
const char* const SOURCE = "n8sim";

// What happened to this processor over the last week, oldest first: (days ago, hh, mm, ss,
// text). The attributions name the panels and a remote copy at the studio.
const struct {
    int days_ago, hh, mm, ss;
    const char* text;
} k_week[] = {
    {7, 6, 0, 2, "Power Up"},
    {7, 6, 0, 31, "Connect to CoProcessor by Front Panel L"},
    {7, 6, 0, 33, "Connect to CoProcessor by Front Panel R"},
    {7, 9, 14, 10, "Preset Take (012) \"Morning Drive\" by Front Panel L"},
    {6, 14, 2, 45, "Preset Save (031) \"Talk Clear\" by Front Panel L"},
    {6, 19, 0, 0, "Scheduled Preset Take (015) \"Evening Smooth\""},
    {5, 6, 0, 0, "Scheduled Preset Take (012) \"Morning Drive\""},
    {5, 10, 31, 7, "Connect to CoProcessor by Remote App @ 192.168.20.31 (STUDIO-B-PC)"},
    {5, 10, 33, 52, "Preset Take (044) \"Rock Loud\" by Remote App @ 192.168.20.31 (STUDIO-B-PC)"},
    {5, 10, 40, 19,
     "Preset Rename (044) \"Rock Loud\" to \"Rock Loud 2\" by Remote App @ 192.168.20.31 "
     "(STUDIO-B-PC)"},
    {4, 2, 13, 40, "Input Switched to Analog (Digital Input Lost)"},
    {4, 2, 13, 58, "Input Switched to Digital"},
    {3, 8, 5, 12, "RDS Data Set 3 Active by Front Panel R"},
    {3, 16, 47, 3,
     "Favorite Preset Take \"Sports Talk\" by Remote App @ 192.168.20.31 "
     "(STUDIO-B-PC)"},
    {2, 11, 20, 0, "Clock Set by Front Panel L"},
    {2, 11, 22, 41, "Preset Delete (077) \"Test Old\" by Front Panel L"},
    {1, 6, 0, 0, "Scheduled Preset Take (012) \"Morning Drive\""},
    {1, 17, 58, 26, "Preset Take (015) \"Evening Smooth\" by Front Panel L"},
    {0, 7, 45, 9, "Network Settings Changed by Front Panel L"},
};

bool all_zero(const uint8_t* mac) {
    for (int i = 0; i < MAC_LEN; ++i) {
        if (mac[i])
            return false;
    }
    return true;
}

std::vector<uint8_t> header_and(const tsHeader& h, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out(HEADER_SIZE);
    h.to_wire(out.data());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}
} // namespace

tcSimGuiPeers::tcSimGuiPeers(const uint8_t group_mac[6], bool netconfig_notice, bool quiet,
                             time_t now)
    : tcUdpMcast("n8sim GUI peers", !quiet), m_netconfig_notice(netconfig_notice), m_quiet(quiet) {
    std::memcpy(m_group, group_mac, 6);
    seed_week(now);
    // The box as it leaves the factory, with one data set filled in.
    m_rds = std::make_unique<tcRDSSettings>();
    m_rds->basic.enabled = true;
    m_rds->basic.level = 4.5f;
    m_rds->datasets[0].PI = 0x54A8;
    m_rds->datasets[0].PS = QStringLiteral("SOLVANE");
    m_rds->datasets[0].RT = QStringLiteral("Solvane N8 simulator");
}

tcSimGuiPeers::~tcSimGuiPeers() {
    stop();
}

int tcSimGuiPeers::start(uint32_t nic_addr, uint16_t port) {
    {
        std::lock_guard<std::mutex> guard(m_stop_lock);
        m_stopping = false;
    }
    const int rc = open(nic_addr, GROUP_ADDR, port, TC_PRIORITY_NORMAL);
    if (rc == 0 && m_rds_edit_ms > 0 && !m_rds_thread.joinable()) {
        m_rds_thread = std::thread([this] { rds_edit_loop(); });
    }
    return rc;
}

void tcSimGuiPeers::stop() {
    {
        std::lock_guard<std::mutex> guard(m_stop_lock);
        m_stopping = true;
    }
    m_stop_cv.notify_all();
    if (m_rds_thread.joinable())
        m_rds_thread.join();
    stop_thread();
    // The receive thread has ended, so no recording starts any more.
    if (m_rec_thread.joinable())
        m_rec_thread.join();
    close();
}

void tcSimGuiPeers::rds_edit_loop() {
    std::unique_lock<std::mutex> lock(m_stop_lock);
    while (!m_stop_cv.wait_for(lock, std::chrono::milliseconds(m_rds_edit_ms),
                               [this] { return m_stopping; })) {
        lock.unlock();
        int n;
        std::string rt;
        {
            tcMutexLocker guard(m_rds->lock());
            n = ++m_rds_edits;
            rt = "Front Panel R edit " + std::to_string(n);
            m_rds->datasets[0].RT = QString::fromStdString(rt);
            m_rds->datasets[0].TADV = (n & 1) != 0;
        }
        tcMsgRDSDataSetSetting msg;
        msg.dsn.set(0);
        msg.RT.set(rt);
        msg.TADV.set((n & 1) != 0);
        std::vector<uint8_t> p;
        msg.pack(p);
        send_from(RIGHT, MSG_RDS_DATASET_SETTING, p);
        if (!m_quiet)
            tc_printf(PRINT_INFO, SOURCE, "RDS: %s", rt.c_str());
        lock.lock();
    }
}

void tcSimGuiPeers::apply_rds(uint16_t type, const uint8_t* payload, int length) {
    tcMutexLocker guard(m_rds->lock());
    tsRDSBasic& b = m_rds->basic;
    auto text = [](const fString& f) { return QString::fromStdString(f.value); };
    switch (type) {
    case MSG_RDS_SETTING: {
        tcMsgRDSSetting m;
        m.unpack(payload, length);
        if (m.enabled.present)
            b.enabled = m.enabled.value;
        if (m.level.present)
            b.level = std::min(10.0f, float(m.level.value) / 10.0f);
        if (m.MF.present)
            b.MF = text(m.MF);
        if (m.CLKT.present)
            b.CLKT = m.CLKT.value;
        if (m.CC.present && m.ECC.present && m.country.present) {
            b.CC = m.CC.value & 0x0F;
            b.ECC = m.ECC.value;
            b.country = text(m.country);
        }
        if (m.uecp_site.present)
            b.uecp_site = text(m.uecp_site);
        if (m.uecp_enc.present)
            b.uecp_enc = text(m.uecp_enc);
        return;
    }
    case MSG_RDS_DATASET_SETTING: {
        tcMsgRDSDataSetSetting m;
        m.unpack(payload, length);
        if (!m.dsn.present || m.dsn.value >= tcRDSSettings::NUM_DATASETS)
            return;
        tsRDSDataSet& d = m_rds->datasets[m.dsn.value];
        if (m.PI.present)
            d.PI = m.PI.value;
        if (m.PTY.present && m.PTY.value <= tcRDSSettings::MAX_PTY)
            d.PTY = m.PTY.value;
        if (m.DPTY.present)
            d.DPTY = m.DPTY.value;
        if (m.TADV.present)
            d.TADV = m.TADV.value;
        if (m.TPRG.present)
            d.TPRG = m.TPRG.value;
        if (m.MUSP.present)
            d.MUSP = m.MUSP.value;
        if (m.STMN.present)
            d.STMN = m.STMN.value;
        if (m.COMP.present)
            d.COMP = m.COMP.value;
        if (m.PS.present)
            d.PS = text(m.PS);
        if (m.DPSR.present)
            d.DPSR = int(std::clamp<uint32_t>(m.DPSR.value, 4, 7));
        if (m.DPS.present)
            d.DPS = text(m.DPS).left(tcRDSSettings::DPS_MAX);
        if (m.RT.present)
            d.RT = text(m.RT).left(tcRDSSettings::RT_MAX);
        if (m.TRT.present)
            d.TRT = text(m.TRT).left(tcRDSSettings::TRT_MAX);
        if (m.AF.present)
            d.AF = text(m.AF);
        return;
    }
    case MSG_RDS_ACTIVE_DATASET: {
        tcMsgRDSDataSetSetting m;
        m.unpack(payload, length);
        if (m.dsn.present && m.dsn.value < tcRDSSettings::NUM_DATASETS)
            b.dataset = m.dsn.value;
        return;
    }
    case MSG_RDS_UDP_SETTING: {
        tcMsgRDSUDPSetting m;
        m.unpack(payload, length);
        if (!m.unit.present || m.unit.value >= tcRDSSettings::NUM_UDP_UNITS)
            return;
        tsRDSUdpRx& u = m_rds->udp[m.unit.value];
        if (m.enable.present)
            u.enable = m.enable.value;
        if (m.port.present)
            u.port = m.port.value;
        if (m.format.present && tcMsgRDSUDPSetting::format_index(m.format.value) >= 0)
            u.format = tcMsgRDSUDPSetting::format_index(m.format.value);
        return;
    }
    default:
        return;
    }
}

tsRDSBasic tcSimGuiPeers::rds_basic() const {
    tcMutexLocker guard(m_rds->lock());
    return m_rds->basic;
}

tsRDSDataSet tcSimGuiPeers::rds_dataset(int dsn) const {
    if (dsn < 0 || dsn >= tcRDSSettings::NUM_DATASETS)
        return tsRDSDataSet();
    tcMutexLocker guard(m_rds->lock());
    return m_rds->datasets[size_t(dsn)];
}

tsRDSUdpRx tcSimGuiPeers::rds_udp(int unit) const {
    if (unit < 0 || unit >= tcRDSSettings::NUM_UDP_UNITS)
        return tsRDSUdpRx();
    tcMutexLocker guard(m_rds->lock());
    return m_rds->udp[size_t(unit)];
}

int tcSimGuiPeers::rds_edits_made() const {
    tcMutexLocker guard(m_rds->lock());
    return m_rds_edits;
}

void tcSimGuiPeers::panel_identity(int panel, uint8_t mac[6], uint16_t* pid) {
    // The same identities the processor reports in its GUI table.
    const uint8_t m[6] = {0x02, 0x4E, 0x38, 0x47, 0x55, uint8_t(0x10 + panel)};
    std::memcpy(mac, m, 6);
    *pid = uint16_t(1201 + panel);
}

void tcSimGuiPeers::seed_week(time_t now) {
    struct tm today {};
    localtime_r(&now, &today);
    for (const auto& e : k_week) {
        struct tm t = today;
        t.tm_mday -= e.days_ago;
        t.tm_hour = e.hh;
        t.tm_min = e.mm;
        t.tm_sec = e.ss;
        t.tm_isdst = -1;
        time_t when = mktime(&t);
        // Today's entries never lie in the future.
        if (when > now)
            when = now - 60;
        add_log(0, e.text, when);
    }
}

void tcSimGuiPeers::add_log(uint32_t flags, const std::string& text, time_t when) {
    struct tm t {};
    localtime_r(&when, &t);
    char date[40];
    char time[40];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    tcMutexLocker guard(m_log_lock);
    m_log.push_back({flags, date, time, text});
    while (m_log.size() > MAX_LOG)
        m_log.pop_front();
}

std::vector<tsSimLogEntry> tcSimGuiPeers::log() const {
    tcMutexLocker guard(m_log_lock);
    return std::vector<tsSimLogEntry>(m_log.begin(), m_log.end());
}

size_t tcSimGuiPeers::log_size() const {
    tcMutexLocker guard(m_log_lock);
    return m_log.size();
}

void tcSimGuiPeers::send_from(int panel, uint16_t type, const std::vector<uint8_t>& payload) {
    tsHeader h;
    std::memcpy(h.group_mac, m_group, MAC_LEN);
    panel_identity(panel, h.sender_mac, &h.sender_pid);
    h.type = type;
    h.payload_length = uint16_t(payload.size());
    const std::vector<uint8_t> bytes = header_and(h, payload);
    send(bytes.data(), int(bytes.size()));
}

void tcSimGuiPeers::mcast_rx_func(const uint8_t* data, int length, uint32_t from_addr) {
    (void)from_addr;
    tsHeader h;
    if (!h.from_wire(data, length) || int(h.payload_length) != length - HEADER_SIZE)
        return;
    if (all_zero(h.group_mac) || std::memcmp(h.group_mac, m_group, MAC_LEN) != 0)
        return;
    for (int panel : {LEFT, RIGHT}) {
        uint8_t mac[6];
        uint16_t pid;
        panel_identity(panel, mac, &pid);
        if (pid == h.sender_pid && std::memcmp(mac, h.sender_mac, MAC_LEN) == 0)
            return; // our own, looped back
    }
    handle(h, data + HEADER_SIZE, length - HEADER_SIZE);
}

void tcSimGuiPeers::handle(const tsHeader& h, const uint8_t* payload, int length) {
    switch (h.type) {
    case MSG_HELLO:
        if (m_netconfig_notice) {
            // As if someone had just changed the box's network settings on a front panel.
            tcMsgNetConfig msg;
            const uint32_t addrs[5] = {0xC0A81464, 0xFFFFFF00, 0xC0A81401, 0xC0A81401, 0x08080808};
            for (int i = 0; i < 5; ++i)
                msg.addr[i].set(addrs[i]);
            std::vector<uint8_t> p;
            msg.pack(p);
            send_from(LEFT, MSG_NET_CONFIG, p);
        }
        return;
    case MSG_RDS_SETTING:
    case MSG_RDS_DATASET_SETTING:
    case MSG_RDS_ACTIVE_DATASET:
    case MSG_RDS_UDP_SETTING:
        apply_rds(h.type, payload, length);
        return;
    case MSG_LOG_EVENT: {
        tcMsgLogEvent msg;
        msg.unpack(payload, length);
        if (!msg.text.present)
            return;
        add_log(msg.flags.value, msg.text.value, std::time(nullptr));
        if (!m_quiet)
            tc_printf(PRINT_INFO, SOURCE, "event log: %s", msg.text.value.c_str());
        return;
    }
    case MSG_LOG_CLEAR: {
        tcMutexLocker guard(m_log_lock);
        m_log.clear();
        return;
    }
    case MSG_LOG_REQUEST: {
        tcMsgLogRequest req;
        req.unpack(payload, length);
        const std::vector<tsSimLogEntry> entries = log();
        std::vector<uint8_t> p;
        // Newest first: the top of the app's list is the latest event.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            tcMsgLogReply r;
            r.request.set(req.request.value);
            r.flags.set(it->flags);
            r.date.set(it->date);
            r.time.set(it->time);
            r.text.set(it->text);
            r.pack(p);
            send_from(LEFT, MSG_LOG_REPLY, p);
        }
        return;
    }
    case MSG_RADIO_REC_START: {
        tcMsgRadioRecStart req;
        req.unpack(payload, length);
        if (req.pid.present && req.address.present && req.number.present && req.seconds.present)
            start_recording(req);
        return;
    }
    default:
        return;
    }
}

int16_t tcSimGuiPeers::rec_tone(int channel, uint32_t index) {
    // Half of full scale; the phase from the sample index so that blocks join seamlessly.
    const int hz = channel == 0 ? REC_LEFT_HZ : REC_RIGHT_HZ;
    const uint64_t cycle = (uint64_t(index) * uint64_t(hz)) % REC_RATE;
    return int16_t(std::lround(16384.0 * std::sin(2.0 * M_PI * double(cycle) / REC_RATE)));
}

void tcSimGuiPeers::start_recording(const tcMsgRadioRecStart& req) {
    auto refuse = [&](const char* reason) {
        tcMsgRadioRecNak nak;
        nak.pid.set(req.pid.value);
        nak.address.set(req.address.value);
        nak.number.set(req.number.value);
        nak.reason.set(reason);
        std::vector<uint8_t> p;
        nak.pack(p);
        send_from(LEFT, MSG_RADIO_REC_NAK, p);
        if (!m_quiet)
            tc_printf(PRINT_INFO, SOURCE, "recording %u refused: %s", unsigned(req.number.value),
                      reason);
    };
    if (m_rec_refuse)
        return refuse("Off-air receiver not available");
    if (req.seconds.value < 1 || req.seconds.value > 600)
        return refuse("Illegal recording length");
    if (m_rec_busy.load())
        return refuse("Another recording is in progress");
    if (m_rec_thread.joinable())
        m_rec_thread.join(); // the last one has finished
    m_rec_busy.store(true);
    const uint32_t total = uint32_t(req.seconds.value) * REC_RATE;
    m_rec_thread = std::thread(
        [this, pid = req.pid.value, addr = req.address.value, n = req.number.value, total] {
            record_loop(pid, addr, n, total);
            m_rec_busy.store(false);
        });
}

bool tcSimGuiPeers::wait_stopping(int ms) {
    std::unique_lock<std::mutex> lock(m_stop_lock);
    return m_stop_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

void tcSimGuiPeers::record_loop(uint32_t pid, uint32_t address, uint16_t number, uint32_t total) {
    tcMsgRadioRecAck ack;
    ack.pid.set(pid);
    ack.address.set(address);
    ack.number.set(number);
    ack.sample_rate.set(REC_RATE);
    ack.samples.set(total);
    std::vector<uint8_t> p;
    ack.pack(p);
    send_from(LEFT, MSG_RADIO_REC_ACK, p);
    if (!m_quiet)
        tc_printf(PRINT_INFO, SOURCE, "recording %u: %u samples", unsigned(number),
                  unsigned(total));
    // 16 blocks every 10 ms: about 13 times real time, in bursts a socket buffer holds.
    constexpr int BURST = 16;
    int in_burst = 0;
    for (uint32_t first = 0; first < total; first += REC_BLOCK) {
        const uint32_t count = std::min<uint32_t>(REC_BLOCK, total - first);
        tcMsgRadioRecData d;
        d.pid.set(pid);
        d.address.set(address);
        d.number.set(number);
        d.first.set(first);
        d.count.set(uint16_t(count));
        std::vector<uint16_t> left(count), right(count);
        for (uint32_t i = 0; i < count; ++i) {
            left[i] = uint16_t(rec_tone(0, first + i));
            right[i] = uint16_t(rec_tone(1, first + i));
        }
        d.left.set(std::move(left));
        d.right.set(std::move(right));
        p.clear();
        d.pack(p);
        send_from(LEFT, MSG_RADIO_REC_DATA, p);
        if (++in_burst == BURST) {
            in_burst = 0;
            if (wait_stopping(10))
                return;
        }
    }
}
