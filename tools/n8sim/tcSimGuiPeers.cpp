#include "tcSimGuiPeers.h"

#include "tcPrintHooks.h"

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
}

tcSimGuiPeers::~tcSimGuiPeers() {
    stop();
}

int tcSimGuiPeers::start(uint32_t nic_addr, uint16_t port) {
    return open(nic_addr, GROUP_ADDR, port, TC_PRIORITY_NORMAL);
}

void tcSimGuiPeers::stop() {
    stop_thread();
    close();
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
    default:
        return;
    }
}
