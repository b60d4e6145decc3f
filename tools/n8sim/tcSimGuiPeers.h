#pragma once
// The processor's two front-panel GUIs as they appear on the GUI-to-GUI multicast group: they
// keep the event log (seeded with a believable week), take new events and clears, answer a log
// request with one reply per entry (newest first), and, when asked to, answer a GUI's hello
// with a network-change notice. They speak only to GUIs of their own processor (the group MAC
// is the simulated co-processor's) and ignore their own datagrams.
//
// The left panel keeps the log and answers; the right one only listens, so that a request gets
// one copy of the log. Both keep the box's RDS settings and apply every RDS edit of another
// GUI; with RDS edits switched on the right panel edits data set 1 itself every few seconds
// (its radiotext and PS), so a second GUI shows on the app's RDS screen. The left panel also
// records the receiver: a request is acknowledged at once (48 kHz, the asked length) and the
// samples follow in order, a test tone of REC_LEFT_HZ on the left and REC_RIGHT_HZ on the
// right, faster than real time but paced so that loopback buffers keep up; one recording at a
// time. With set_rec_refuse() every request is refused.
//
// Thread contract: start()/stop() on the owner's thread; the rest from any thread.

#include "iddGuiGui.h"
#include "tcMutex.h"
#include "tcUdpMcast.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The RDS settings are Qt types; their header stays out of here (it brings Qt's keywords).
class tcRDSSettings;
struct tsRDSBasic;
struct tsRDSDataSet;
struct tsRDSUdpRx;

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

    // An RDS edit of the right panel every period_ms (0: none); before start().
    void set_rds_edits(int period_ms) { m_rds_edit_ms = period_ms; }
    void set_rec_refuse(bool on) { m_rec_refuse = on; }

    static constexpr uint32_t REC_RATE = 48000;
    static constexpr int REC_LEFT_HZ = 1000;
    static constexpr int REC_RIGHT_HZ = 400;
    static constexpr int REC_BLOCK = 400; // samples per block (fits one datagram)
    // One sample of the test tone (0 left, 1 right).
    static int16_t rec_tone(int channel, uint32_t index);

    // Joins the group on the card with this IPv4 address (host order). 0 or -1.
    int start(uint32_t nic_addr, uint16_t port);
    void stop();
    bool joined() const { return is_open(); }

    // Copies of the panels' RDS settings.
    tsRDSBasic rds_basic() const;
    tsRDSDataSet rds_dataset(int dsn) const;
    tsRDSUdpRx rds_udp(int unit) const;
    int rds_edits_made() const;

    std::vector<tsSimLogEntry> log() const;
    size_t log_size() const;
    // The panel's MAC and process id as they appear in the headers.
    static void panel_identity(int panel, uint8_t mac[6], uint16_t* pid);

private:
    void mcast_rx_func(const uint8_t* data, int length, uint32_t from_addr) override;
    void handle(const iddGuiGui::tsHeader& h, const uint8_t* payload, int length);
    void send_from(int panel, uint16_t type, const std::vector<uint8_t>& payload);
    void apply_rds(uint16_t type, const uint8_t* payload, int length);
    void rds_edit_loop();
    void add_log(uint32_t flags, const std::string& text, time_t when);
    void start_recording(const iddGuiGui::tcMsgRadioRecStart& req);
    void record_loop(uint32_t pid, uint32_t address, uint16_t number, uint32_t total);
    bool wait_stopping(int ms);
    void seed_week(time_t now);

    uint8_t m_group[6];
    bool m_netconfig_notice;
    bool m_quiet;
    mutable tcMutex m_log_lock;
    std::deque<tsSimLogEntry> m_log; // guarded by m_log_lock, oldest first

    std::unique_ptr<tcRDSSettings> m_rds; // fields guarded by its lock
    int m_rds_edit_ms = 0;
    int m_rds_edits = 0; // guarded by m_rds's lock
    std::thread m_rds_thread;
    std::mutex m_stop_lock;
    std::condition_variable m_stop_cv;
    bool m_stopping = false; // guarded by m_stop_lock
    bool m_rec_refuse = false;
    std::thread m_rec_thread; // receive thread only (and stop())
    std::atomic<bool> m_rec_busy{false};
};
