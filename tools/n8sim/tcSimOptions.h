#pragma once
// Settings of one simulator run: what the command line sets and what tests set directly
// (every rate and time-out, so that a test runs in milliseconds, not seconds).

#include <cstdint>
#include <string>
#include <vector>

struct tsSimOptions {
    // ---- service ----
    uint16_t port = 55907;             // TCP port; 0 picks a free one (tests)
    std::string bind = "127.0.0.1";    // IPv4 address to listen on
    int max_clients = 8;               // connections served at once; more are closed at once
    std::string product = "solvanen8"; // our product text; other names get "incorrect device"
    bool has_access_password = false;
    std::string access_password; // refuse access until the request carries its CRC-32

    // ---- meters ----
    uint16_t meter_port = 60001; // UDP port on the client's host
    int meter_rate = 20;         // meter messages per second per client; 0 sends none
    // Meters go as frames on the connection instead of UDP datagrams: for every client, or
    // for the clients at these addresses (IPv4, host order). Without either, a client whose
    // host answers that nothing listens on the meter port gets them that way too.
    bool meters_over_tcp = false;
    std::vector<uint32_t> meters_over_tcp_clients;
    bool meters_over_tcp_for(uint32_t client_addr) const;
    uint32_t seed = 0x4E38; // programme generator seed; equal seeds give equal streams
    // A steady test tone instead of the programme: every level and peak bar reads this many
    // dBFS, every gain-reduction byte the same number of dB, the temperature 40.0 C.
    bool meter_test = false;
    int meter_test_db = -12;
    // Dead air: the outputs in silence_outputs (tcSimProgramme::teSilent bits) fall silent
    // silence_after_s seconds into the meter stream, for silence_for_s seconds (< 0: for
    // good). silence_after_s < 0: never.
    double silence_after_s = -1;
    double silence_for_s = -1;
    unsigned silence_outputs = 7; // the FM, HD and analog outputs
    // The temperature the meter messages report instead of the simulated one, and the
    // processor's over-temperature flag.
    bool temperature_set = false;
    float temperature_c = 40.0f;
    bool temperature_alarm = false;

    // ---- the front-panel GUIs on the GUI-to-GUI multicast group ----
    bool gui_peers = true;         // play them at all
    std::string nic = "127.0.0.1"; // IPv4 address of the card the group is joined on
    uint16_t g2g_port = 52002;     // the group's UDP port (tests use their own)
    bool netconfig_notice = false; // answer a GUI's hello with a network-change notice
    int rds_edit_ms = 0;           // a panel makes an RDS edit of its own this often; 0: never
    bool rec_refuse = false;       // refuse every receiver-recording request

    // ---- Corvonet-IP devices answering the locator ----
    bool locator = false; // play them at all
    uint16_t locator_port = 55555;
    std::string locator_script;   // "rename=NAME,remove": announcements after the first query
    int locator_step_ms = 500;    // pause before each script step
    bool locator_garbage = false; // pack noise, a bad header and two messages into an answer

    // ---- timing ----
    int ping_ms = 4000;           // the client closes after 10 s of silence, so speak well before
    int report_wait_ms = 250;     // longest wait for the version request before the reports
    int flash_ms = 6000;          // length of the flash-writing phase after the last block
    int flash_steps = 4;          // progress messages during that phase
    int meter_ack_wait_ms = 2000; // meters frames over TCP: longest wait for an ack

    // ---- faults for tests ----
    int drop_after = -1;         // close each connection after this many frames sent
    bool silent = false;         // accept and read, never send anything
    bool versions_only = false;  // answer version requests, ignore everything else
    int stall_mid_frame = -1;    // send this many frames whole, then half of the next, then stop
    bool firmware_fail = false;  // end every upgrade with status 3
    int firmware_fail_block = 0; // refuse this block of every upgrade with status 3 (0: none)
    int reboot_ms = 3000;        // after an upgrade: away this long, then back with its version
    bool test_tone = false;      // start with the test tone ("FM TEST ") on air
    // The co-processor's MAC address, six bytes; all zero: one made from the port. Another
    // box behind the same address and port.
    uint8_t mac[6] = {};
    // A processor that floods: the reply of one kind sent burst_count times in a row, where
    // one is normal (incorrect device or access refused for the open-interface request,
    // netinfo among the reports).
    enum teBurst { BURST_NONE, BURST_INCORRECT, BURST_REFUSED, BURST_NETINFO };
    int burst_kind = BURST_NONE;
    int burst_count = 0;

    bool verbose = false; // print every frame in and out
    bool quiet = false;   // print errors only (tests)
};

// Parses "02:4E:38:53:00:01" (six hex pairs, ':' or '-' between them); false when it is not.
bool sim_parse_mac(const std::string& text, uint8_t mac[6]);

// Parses the command line. 0: run; 1: help was asked for (the caller prints it); -1: an
// error, described in *error.
int sim_parse_options(int argc, const char* const* argv, tsSimOptions* options, std::string* error);

// The --help text, listing every option with its default.
std::string sim_help_text();
