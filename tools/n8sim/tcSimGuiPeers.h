#pragma once
// The processor's two front-panel GUIs as they appear on the GUI-to-GUI multicast group: they
// keep the event log (seeded with a believable week), take new events and clears, answer a log
// request with one reply per entry (newest first), and, when asked to, answer a GUI's hello
// with a network-change notice. They speak only to GUIs of their own processor (the group MAC
// is the simulated co-processor's) and ignore their own datagrams.
//
// The left panel keeps the log and answers; the right one only listens, so that a request gets
// one copy of the log. Later peers (RDS, recorder, HD sync) add their message types to
// handle().
//
// Thread contract: start()/stop() on the owner's thread; the rest from any thread.

#include "iddGuiGui.h"
#include "tcMutex.h"
#include "tcUdpMcast.h"

#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

struct tsSimLogEntry {
    uint32_t flags = 0;
    std::string date; // "2026-12-15"
    std::string time; // "14:03:22"
    std::string text;
};

class tcSimGuiPeers : private tcUdpMcast {
public:
    static constexpr size_t MAX_LOG = 1024;
    static constexpr int LEFT = 0;
    static constexpr int RIGHT = 1;

    // group_mac: the simulated co-processor's MAC. now: the clock the seeded week ends at.
    tcSimGuiPeers(const uint8_t group_mac[6], bool netconfig_notice, bool quiet,
                  time_t now = std::time(nullptr));
    ~tcSimGuiPeers() override;

    // Joins the group on the card with this IPv4 address (host order). 0 or -1.
    int start(uint32_t nic_addr, uint16_t port);
    void stop();
    bool joined() const { return is_open(); }

    std::vector<tsSimLogEntry> log() const;
    size_t log_size() const;
    // The panel's MAC and process id as they appear in the headers.
    static void panel_identity(int panel, uint8_t mac[6], uint16_t* pid);

private:
    void mcast_rx_func(const uint8_t* data, int length, uint32_t from_addr) override;
    void handle(const iddGuiGui::tsHeader& h, const uint8_t* payload, int length);
    void send_from(int panel, uint16_t type, const std::vector<uint8_t>& payload);
    void add_log(uint32_t flags, const std::string& text, time_t when);
    void seed_week(time_t now);

    uint8_t m_group[6];
    bool m_netconfig_notice;
    bool m_quiet;
    mutable tcMutex m_log_lock;
    std::deque<tsSimLogEntry> m_log; // guarded by m_log_lock, oldest first
};
