#pragma once
// The simulator's network side: a TCP listener serving several clients at once and a UDP
// socket for their meter messages, all on one service thread that also runs the processor's
// periodic work. Frames are cut with the application's own receive parser; output is queued
// per client and written as the socket takes it, so a slow client never holds up the others.
// The scripted faults (drop after N frames, silence, a stall in mid-frame) live here, between
// the processor and the wire.
//
// Thread contract: start(), stop() and the destructor on the owner's thread; port(),
// client_count(), accepted_count() and processor() from any thread.

#include "tcCmndRecvState.h"
#include "tcSimGuiPeers.h"
#include "tcSimLocator.h"
#include "tcSimOptions.h"
#include "tcSimProcessor.h"
#include "tcThread.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class tcSimServer : private tcSimProcessor::tcOutput {
public:
    // A client that stops reading is dropped once this much output waits for it.
    static constexpr size_t MAX_PENDING_OUTPUT = 4u << 20;

    explicit tcSimServer(const tsSimOptions& options);
    ~tcSimServer() override;
    tcSimServer(const tcSimServer&) = delete;
    tcSimServer& operator=(const tcSimServer&) = delete;

    // Binds the listener (and the meter socket) and starts the service thread: 0, or -1 with
    // the reason in error().
    int start();
    // Closes every connection and ends the thread. Idempotent.
    void stop();

    // The TCP port in use (the chosen one when the options asked for port 0).
    uint16_t port() const { return m_port.load(); }
    const std::string& error() const { return m_error; }
    tcSimProcessor& processor() { return m_processor; }
    // The front-panel GUIs on the multicast group; null when the options leave them out.
    tcSimGuiPeers* gui_peers() { return m_peers.get(); }
    // The Corvonet-IP devices; null when the options leave them out or the port was taken.
    tcSimLocator* locator() { return m_locator.get(); }
    int client_count() const { return m_client_count.load(); }
    uint64_t accepted_count() const { return m_accepted.load(); }
    // Bytes read from all clients so far.
    uint64_t bytes_received() const { return m_bytes_in.load(); }
    // --drop-after counted from now: the connection that sends the n-th frame from here on is
    // closed after it; meters frames are not counted. Any thread.
    void drop_after_more_frames(int n) { m_drop_countdown.store(n); }

private:
    struct tsClient {
        int id = 0;
        int fd = -1;
        uint32_t addr = 0; // host order
        uint16_t peer_port = 0;
        std::unique_ptr<tcIddApGui::tcCmndRecvState> parser;
        std::vector<uint8_t> out;
        size_t out_pos = 0;
        int frames_sent = 0;
        // Meter datagrams go through a socket connected to the client's meter port, so that
        // the host's "port unreachable" comes back as an error of the next send.
        int meter_fd = -1;
        bool stalled = false; // a fault cut a frame; nothing more is sent
        bool closing = false; // close once the queued output is written
        bool dead = false;    // close now, for the reason below
        const char* why = "";
    };

    class tcServiceThread : public tcThread {
    public:
        explicit tcServiceThread(tcSimServer& owner)
            : tcThread("n8sim", TC_PRIORITY_NORMAL, 0), m_owner(owner) {}

    protected:
        void run() override { m_owner.loop(); }

    private:
        tcSimServer& m_owner;
    };

    // tcOutput (service thread, processor lock held): queue only, never close here.
    void send_frame(int client, const tcIddApGui::tsGenericMsg& msg, int length) override;
    bool send_meter_datagram(int client, const uint8_t* msg, int length) override;
    void drop_client(int client) override;

    void loop();
    void accept_clients();
    void read_client(tsClient& c);
    void flush_client(tsClient& c);
    void close_client(int id, const char* why);
    void log(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));

    const tsSimOptions m_opt;
    tcSimProcessor m_processor;
    std::unique_ptr<tcSimGuiPeers> m_peers;
    std::unique_ptr<tcSimLocator> m_locator;
    std::string m_error;
    std::atomic<uint16_t> m_port{0};
    int m_listen = -1;
    int m_udp = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    tcServiceThread* m_thread = nullptr;
    std::atomic<int> m_client_count{0};
    std::atomic<uint64_t> m_accepted{0};
    std::atomic<uint64_t> m_bytes_in{0};
    std::atomic<int> m_drop_countdown{0};
    int m_next_id = 1;
    std::map<int, std::unique_ptr<tsClient>> m_clients; // service thread only
};
