#pragma once
// A scripted processor for tests: a TCP server on 127.0.0.1 that speaks real frames. It parses
// what the application sends with the same receive parser, records every frame, optionally
// answers through a script callback, and sends frames, raw bytes and meter messages (over TCP
// or as UDP datagrams to 127.0.0.1) when a test asks. One client at a time; a new connection
// replaces the old one. Every wait has a deadline.

#include "tcCmndRecvState.h"
#include "tcIddApGui.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class tcScriptedPeer {
public:
    struct tsFrame {
        uint16_t id;
        std::vector<uint8_t> bytes; // the whole frame, header included
    };
    // Runs on the peer's thread for every frame received; may call the send functions.
    using tfScript = std::function<void(tcScriptedPeer& peer, const tcIddApGui::tsGenericMsg&)>;

    tcScriptedPeer();
    ~tcScriptedPeer();
    tcScriptedPeer(const tcScriptedPeer&) = delete;
    tcScriptedPeer& operator=(const tcScriptedPeer&) = delete;

    uint16_t port() const { return m_port; }
    // Set before the client connects.
    void set_script(tfScript script);
    // Shrinks the receive buffer of the next accepted connection and stops reading it, to
    // make a peer that never drains.
    void set_deaf(bool deaf, int rcvbuf = 4096);

    // Waits until the n-th connection has been accepted.
    bool wait_connections(int n, int timeout_ms = 5000);
    int connections() const { return m_connections.load(); }
    // Waits until the current client has closed its end.
    bool wait_client_gone(int timeout_ms = 5000);

    // Builds a frame: header plus payload (payload offsets start at frame offset 6).
    static std::vector<uint8_t> frame(uint16_t id, const std::vector<uint8_t>& payload = {});
    bool send_frame(uint16_t id, const std::vector<uint8_t>& payload = {});
    bool send_raw(const std::vector<uint8_t>& bytes);
    bool send_raw(const void* bytes, size_t length);
    // Closes the current client gently (FIN) or abortively (RST).
    void close_client(bool abortive = false);

    // Frames received from the application so far.
    std::vector<tsFrame> frames();
    bool wait_frames(size_t n, int timeout_ms = 5000);
    bool wait_frame_id(uint16_t id, int timeout_ms = 5000);

    // A meter message of `size` bytes (1168 or 644 normally) answering request tag `tag`;
    // the analysis block is filled with a pattern that starts at `seed`.
    static std::vector<uint8_t> meter_msg(uint8_t tag, int size = 1168, uint8_t seed = 0);
    // Sends a meter message as a UDP datagram to 127.0.0.1:port.
    static bool send_meter_udp(uint16_t port, const std::vector<uint8_t>& msg);
    // Sends a meter message inside a meters frame (id 0x1102, message at +8).
    bool send_meters_tcp(const std::vector<uint8_t>& msg);

private:
    void loop();
    void on_frame(const tcIddApGui::tsGenericMsg& msg);

    int m_listen = -1;
    uint16_t m_port = 0;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_deaf{false};
    std::atomic<int> m_deaf_rcvbuf{4096};

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_client = -1;          // guarded by m_mutex
    bool m_client_gone = false; // guarded by m_mutex
    int m_close_request = 0;    // 1 gentle, 2 abortive; guarded by m_mutex
    std::vector<tsFrame> m_frames;
    tfScript m_script;
    // Held for a whole send, so frames from the script and the test never interleave, and by
    // the loop whenever it replaces or closes the client socket. Taken before m_mutex.
    std::mutex m_send_mutex;
    tcIddApGui::tcCmndRecvState m_parser;
};
