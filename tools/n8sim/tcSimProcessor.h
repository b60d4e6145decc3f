#pragma once
// The simulated co-processor: what a Solvane N8 holds (the running preset values, the
// globals, 160 preset slots, the running preset's summary, the event list, the clock) and its
// side of the protocol with every connected client. No sockets: the server hands it frames
// and connection events and it answers through tcOutput.
//
// Per connection: open interface is answered (incorrect device for another product name, an
// access refusal while a password is set, else nothing), then the version reply, netinfo, the
// GUI table and the unsolicited reports (settings info, settings, globals, pset sum) follow.
// Edits are applied and forwarded to the other clients, never echoed to their sender; preset
// housekeeping that the processor refuses (a locked slot) is answered with the slot's summary
// so that the sender's table is right again.
//
// Thread contract: the server thread calls the connection functions and tick(); the
// inspection functions may be called from any thread. One lock guards everything; tcOutput is
// called with it held, so an output must not call back into the processor.

#include "tcApMessages.h"
#include "tcGlobals.h"
#include "tcMeterRecv.h"
#include "tcMutex.h"
#include "tcSettings.h"
#include "tcSimMeters.h"
#include "tcSimOptions.h"
#include "tcSimPresets.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class tcSimProcessor {
public:
    // Where the processor's output goes. Called on the server thread with the lock held.
    class tcOutput {
    public:
        virtual ~tcOutput() = default;
        virtual void send_frame(int client, const tcIddApGui::tsGenericMsg& msg, int length) = 0;
        // One meter message for the client's host (UDP to the meter port). False when the
        // host has said that nothing listens there; true when sent or lost unseen.
        virtual bool send_meter_datagram(int client, const uint8_t* msg, int length) = 0;
        // Closes a client's connection once what is queued for it has gone out.
        virtual void drop_client(int client) { (void)client; }
    };

    static constexpr int MAX_EVENTS = 1000; // what the application's scheduler holds
    static constexpr uint16_t GLOBAL_PROC_PSWD = 0x0400;
    static constexpr uint16_t GLOBAL_OUTP_PSWD = 0x0401;

    tcSimProcessor(const tsSimOptions& options, tcOutput* output);
    ~tcSimProcessor();
    tcSimProcessor(const tcSimProcessor&) = delete;
    tcSimProcessor& operator=(const tcSimProcessor&) = delete;

    // ---- server side (server thread) ----
    // peer_addr: the client's IPv4 address, host order.
    void client_connected(int client, uint32_t peer_addr, uint32_t now_ms);
    void client_gone(int client);
    void frame_received(int client, const tcIddApGui::tsGenericMsg& msg, uint32_t now_ms);
    // Reports that were waiting, pings, meters and the flash phase. Returns the milliseconds
    // until it next has something to do (at most 1000).
    int tick(uint32_t now_ms);

    // ---- inspection (any thread) ----
    tsPresetSummary slot_summary(int slot) const;
    // Values of a slot as the wire carries them (floats as float bits), in table order.
    std::vector<tcApMessages::tsValueEntry> slot_entries(int slot) const;
    tsPresetSummary current_summary() const;
    // Frames received with this id, over all connections; the ids received so far, ascending.
    int frames_received(uint16_t id) const;
    std::vector<uint16_t> ids_received() const;
    // Clients being sent meters as frames on their connection (true) or as datagrams.
    int meter_streams(bool over_tcp) const;
    // A live preset value or global as a value entry (float bits, integer or bool byte).
    tcApMessages::tsValueEntry live_entry(uint16_t id) const;
    tcApMessages::tsValueEntry global_entry(uint16_t id) const;
    std::vector<tcApMessages::tsEventEntry> events() const;
    tsSimClockFields clock_fields() const;
    // How many events the clock has run so far.
    int events_fired() const;
    // Connections that passed identification (and access, when a password is set).
    int granted_sessions() const;
    // Restarting after a firmware upgrade: no connection is taken until it is back.
    bool rebooting() const;
    // Upgrades completed since start (each followed by a restart).
    int upgrades() const;
    const uint8_t* mac() const { return m_mac; }

private:
    enum teState {
        ST_WAIT_OPEN,    // connected; waiting for open interface
        ST_WRONG_DEVICE, // answered "incorrect device"; says nothing more
        ST_WAIT_ACCESS,  // refused; waiting for an access request with the password
        ST_GRANTED,
    };

    struct tsSession {
        int id = 0;
        uint32_t addr = 0;
        teState state = ST_WAIT_OPEN;
        bool reports_due = false;
        uint32_t reports_at = 0;
        uint32_t next_ping = 0;
        // Meters.
        bool metering = false;
        bool tcp_meters = false; // meters go as frames on the connection, not as datagrams
        uint8_t tag = 0;
        bool ack_wait = false;
        uint32_t meters_sent_at = 0;
        // A preset being stored: pset blocks collect here until the pset sum.
        int pset_slot = -1;
        int pset_blocks = 0;
        int pset_next = 0;
        std::unique_ptr<tcSettings> pset_rec;
        // An event list being received.
        std::vector<tcApMessages::tsEventEntry> events_in;
        int events_blocks = 0;
        int events_next = 0; // 0: none in progress
        // Firmware upgrade.
        int fw_blocks = 0;
        int fw_next = 0; // 0: none in progress
        uint32_t fw_bytes = 0;
        uint32_t fw_crc = 0;
        std::vector<uint8_t> fw_image; // the blocks so far, for the header check
        bool flashing = false;
        int flash_step = 0;
        uint32_t flash_at = 0;
        // The client's own GUI id, listed in the GUI table.
        bool has_gui_id = false;
        tcApMessages::tsGuiIdent gui;
    };

    struct tsClock {
        int64_t base_s = 0;     // processor wall time at base_tick, seconds (as UTC fields)
        uint32_t base_tick = 0; // tc_tick_ms() when base_s was set
        bool synced = false;
        uint32_t sync_value = 0;
        int32_t time_zone = 0; // signed hours x 100 + minutes
    };

    // Message handlers (lock held).
    void on_open_iface(tsSession& s, const tcIddApGui::tsGenericMsg& msg);
    void on_access(tsSession& s, const tcIddApGui::tsGenericMsg& msg);
    void on_settings(tsSession& s, const tcIddApGui::tsGenericMsg& msg);
    void on_globals(tsSession& s, const tcIddApGui::tsGenericMsg& msg);
    void on_pset(tsSession& s, const tcIddApGui::tsGenericMsg& msg);
    void on_pset_sum(tsSession& s, const tcIddApGui::tsGenericMsg& msg);
    void on_pset_rename(tsSession& s, const tcIddApGui::tsGenericMsg& msg);
    void on_pset_delete(tsSession& s, const tcIddApGui::tsGenericMsg& msg);
    void on_pset_lock(tsSession& s, const tcIddApGui::tsGenericMsg& msg);
    void on_pset_take(tsSession& s, const tcIddApGui::tsGenericMsg& msg);
    void on_settings_info(tsSession& s, const tcIddApGui::tsGenericMsg& msg);
    void on_events(tsSession& s, const tcIddApGui::tsGenericMsg& msg);
    void on_clock_set(const tcIddApGui::tsGenericMsg& msg);
    void on_software_block(tsSession& s, const tcIddApGui::tsGenericMsg& msg);

    // Senders (lock held).
    void send(tsSession& s, const tcIddApGui::tsGenericMsg& msg, int length);
    // To every granted session except `except` (-1: all).
    void send_granted(const tcIddApGui::tsGenericMsg& msg, int length, int except);
    void send_reports(tsSession& s);
    void send_version(tsSession& s);
    void send_gui_table(tsSession* only);
    void send_all_settings(tsSession* only);
    void send_settings_info(tsSession* only, int except = -1);
    // pset sum of the given slots; to one session or (null) to every granted one.
    void send_pset_sums(tsSession* only, const std::vector<int>& slots);
    void send_software_ack(tsSession& s, uint16_t block, uint16_t count, uint16_t status,
                           const char* text);
    void send_meters(uint32_t now);
    void flash_step(tsSession& s);
    void restart(uint32_t now);

    // Helpers (lock held).
    // A login needs a password while either access password is set; either one opens it.
    bool login_required() const;
    bool login_accepts(uint32_t password) const;
    bool slot_protected(int slot) const;
    void live_changed();
    tsSimClockFields clock_now(uint32_t now) const;
    int64_t clock_seconds(uint32_t now) const;
    // Recalls what the events due in the clock's seconds since the last run ask for.
    void run_events(uint32_t now);
    void take_slot(int slot, bool follow, const char* by);
    void log(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    void trace(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));

    const tsSimOptions m_opt;
    tcOutput* m_out;
    uint8_t m_mac[6] = {};

    mutable tcMutex m_lock; // guards everything below
    uint32_t m_now = 0;
    std::map<int, tsSession> m_sessions;
    std::map<uint16_t, int> m_received; // frames received per id
    SETTINGS m_live;
    GLOBALS m_globals;
    tcSettings m_scratch; // converts slot values to and from wire values
    std::vector<tsSimSlot> m_slots;
    tsPresetSummary m_current;
    std::vector<tcApMessages::tsEventEntry> m_events;
    tsClock m_clock;
    // The software running: what the version reply says; an upgrade replaces it at restart.
    struct tsSoftware {
        uint16_t major = 3, minor = 1, build = 42;
        std::string built = "Built: Mar 14 2024 10:22:05";
        std::string dsp = "DSP: 5.07.118";
        std::string fpga = "FPGA: 2.11.4";
    };
    tsSoftware m_software;
    tsSoftware m_next_software; // what the image just flashed holds
    int m_upgrades = 0;
    // The restart: connections drop at m_drop_at, none are taken until m_back_at.
    bool m_drop_due = false;
    uint32_t m_drop_at = 0;
    bool m_away = false;
    uint32_t m_back_at = 0;
    int64_t m_events_ran_s = 0; // the last clock second whose events have run
    tcSimProgramme m_programme;
    bool m_meter_clock = false;
    uint32_t m_next_meter = 0;
    uint8_t m_meter_msg[tcMeterRecv::MSG_SIZE] = {};
    int m_events_fired = 0;
    tcIddApGui::tsGenericMsg m_msg{}; // the frame being built
};
