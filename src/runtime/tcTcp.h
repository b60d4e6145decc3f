#pragma once
// A TCP client connection kept alive on its own receive thread.
//
// tcTcp holds the connection table, the close queue, sending and the receive thread;
// tcTcpClient adds the server address and the receive loop that connects, reads and follows
// server changes. A derived class (the processor interface) supplies the callbacks:
//   tcp_connect_func  - receive thread, lock released; may send. Its result is not used.
//   tcp_disconn_func  - receive thread, lock released; gets one of the reason texts below.
//   tcp_rx_func       - receive thread, lock released; one received chunk (at most 2048
//                       bytes, with a 0 byte after it); non-zero closes the connection.
// send(), request_disconnect(), set_server() and close_all() may be called from any thread;
// everything that ends a connection is carried out by the receive thread, so the callbacks
// never run on the caller's thread and never race with tcp_rx_func.
//
// A derived class that overrides a callback must call stop() first in its own destructor:
// the receive thread may be inside a callback until then.

#include "tcMutex.h"
#include "tcThread.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Disconnect reasons, passed verbatim to tcp_disconn_func. The "%s" ones carry
// tc_socket_error_text().
#define TC_TCP_REASON_RECONNECT "Reconnect"
#define TC_TCP_REASON_SERVER_CHANGE "Server Change"
#define TC_TCP_REASON_SERVER_CLOSED "Server Closed"
#define TC_TCP_REASON_RECEIVE_FAILED "Receive Failed - %s"
#define TC_TCP_REASON_RX_CLOSE "Derived Class Closed After RX Data Processing"
#define TC_TCP_REASON_ACTIVITY "Activity Timeout Expired"
#define TC_TCP_REASON_SEND_ERROR "Send Failed Socket Error - %s"
#define TC_TCP_REASON_SEND_RETRIES "Send Failed Too Many Retries"

// "<code> - \"<system message>\"", or "<code> - \"Unknown error 0x<hex>\"" when the system
// has no message for the code.
std::string tc_socket_error_text(int code);

// Dotted IPv4 text to a host-order address; 0 for anything that is not one.
uint32_t tc_ipv4_from_text(const char* text);
// Host-order address to dotted text.
std::string tc_ipv4_text(uint32_t addr);

class tcTcp {
public:
    // One connection record. Callbacks get a pointer to it; it stays valid for the life of
    // the tcTcp object, but its fields belong to the receive thread and the lock.
    struct tsTcpConn {
        bool in_use = false;
        int index = 0;               // position in the table, "conn" in the callbacks
        uint32_t last_activity = 0;  // tick of the last connect or received chunk
        uint32_t longest_gap_ms = 0; // largest interval between two activities
        uint64_t bytes_sent = 0;
        uint64_t bytes_received = 0;
        uint32_t messages_sent = 0; // completed sends
        uint32_t stalled_sends = 0; // send attempts that moved no data
        uint32_t connect_count = 0; // successful connects of this object so far
        int sock = -1;
        uint32_t peer_addr = 0; // server IPv4, host order
    };

    // Every wait of the connection. The defaults are the documented ones; tests shorten them.
    struct tsTiming {
        int connect_pause_ms = 1000; // pause before each attempt but a start's first
        int connect_wait_ms = 5000;  // longest wait for a connection attempt
        int rx_wait_ms = 3000;       // longest receive pass
        int send_retry_wait_ms = 20; // pause after a send attempt that moved nothing
        int send_max_attempts = 250; // attempts before "Send Failed Too Many Retries"
        int stop_poll_ms = 10;       // how often stop() looks for the thread's end
    };

    static constexpr int RX_BUFFER_SIZE = 2048;
    static constexpr size_t THREAD_STACK_SIZE = 32768;

    tcTcp(const char* name, int conn_count, uint16_t port, uint32_t activity_timeout_ms);
    virtual ~tcTcp();
    tcTcp(const tcTcp&) = delete;
    tcTcp& operator=(const tcTcp&) = delete;

    // Creates and starts the receive thread; does nothing while it exists. 0 or -1.
    virtual int start(int priority);
    // 0 when sent (and 0 without sending before start()); -1 for a bad index, a connection
    // that is not up, or a failed send (which also ends the connection). Any thread; frames
    // of concurrent senders never interleave.
    virtual int send(int conn, const void* bytes, int length);
    // The port in use, or the pending one while a server change waits. Any thread.
    virtual uint16_t current_port();
    // Asks the receive thread to end the connection with this reason. Any thread.
    virtual void request_disconnect(int conn, const char* reason);
    // Ends every connection without callbacks and closes its socket. Carried out by the
    // receive thread while it runs, else at once. Any thread.
    virtual void close_all();
    // Stops the receive thread and waits for its end. Owner's thread; not from a callback.
    virtual void stop();

    // Activity time-out in ms, 0 = none. Any thread (the interface raises it from a handler).
    void set_activity_timeout(uint32_t ms) { m_activity_timeout_ms.store(ms); }
    uint32_t activity_timeout() const { return m_activity_timeout_ms.load(); }
    // Before start() only.
    void set_timing(const tsTiming& timing) { m_timing = timing; }
    const tsTiming& timing() const { return m_timing; }
    void set_nodelay(bool on) { m_nodelay = on; }
    bool nodelay() const { return m_nodelay; }
    // Socket buffer sizes in bytes; 0 leaves the system default. Before start() only.
    void set_socket_buffers(int rx_bytes, int tx_bytes) {
        m_rx_buf_size = rx_bytes;
        m_tx_buf_size = tx_bytes;
    }

    const std::string& name() const { return m_name; }
    bool started() const { return m_started.load(); }
    // A snapshot of a record under the lock. Any thread.
    tsTcpConn conn_snapshot(int conn);
    int conn_count() const { return int(m_conns.size()); }

protected:
    // The receive loop, run by the thread until stop_requested().
    virtual void rx_loop() = 0;
    // Hooks for the derived class; see the top of the file. pre_connect_hook runs on the
    // receive thread before every connection attempt.
    virtual void pre_connect_hook() {}
    virtual int tcp_connect_func(tsTcpConn* conn) {
        (void)conn;
        return 0;
    }
    virtual void tcp_disconn_func(tsTcpConn* conn, const char* reason) {
        (void)conn;
        (void)reason;
    }
    virtual int tcp_rx_func(tsTcpConn* conn, const uint8_t* data, int length) {
        (void)conn;
        (void)data;
        (void)length;
        return 0;
    }

    // Receive-thread helpers for rx_loop().
    bool stop_requested() const { return m_stop.load(); }
    // Ends an in-use connection: callback first (lock released), then queue its socket.
    void disconnect(int conn, const char* reason);
    // Connects to addr:port; the record index on success, -1 on failure.
    int connect_to(uint32_t addr, uint16_t port);
    // Shuts down and closes every queued socket.
    void drain_close_queue();
    // One receive pass on a connected record: waits at most rx_wait_ms for data.
    void receive_pass(int conn);
    // Waits up to ms or until woken by a request or stop; true when woken.
    bool pause_ms(int ms);
    // Carries out a close_all() that another thread asked for.
    void apply_pending_close_all();
    // Wakes the receive thread out of its current wait.
    void wake();
    void record_activity(tsTcpConn& c);
    void test_activity(tsTcpConn& c, int conn);

    tcMutex m_lock;  // guards the table, the close queue and the pending requests
    uint16_t m_port; // guarded by m_lock once started
    std::vector<tsTcpConn> m_conns;

    // A disconnect asked for by another thread, or by a failed send. The generation names the
    // connection it was meant for, so a late request cannot end the next connection.
    struct tsPendingDisconnect {
        bool pending = false;
        int conn = 0;
        uint32_t generation = 0; // 0 = whatever is connected now
        std::string reason;
    };
    tsPendingDisconnect m_pending_disconnect; // guarded by m_lock
    // Carries out m_pending_disconnect if set (receive thread).
    void apply_pending_disconnect();

private:
    class tcTcpThrd : public tcThread {
    public:
        tcTcpThrd(tcTcp& owner, const char* name, int priority)
            : tcThread(name, priority, THREAD_STACK_SIZE), m_owner(owner) {}

    protected:
        void run() override {
            m_owner.m_rx_thread_id.store(tc_thread_id());
            m_owner.rx_loop();
        }

    private:
        tcTcp& m_owner;
    };

    struct tsCloseEntry {
        int sock;
        bool shut_first;
        bool close;
    };

    // 0 when connected, else the error code; *sock_out is the socket to use or to close.
    int connect_socket(uint32_t addr, uint16_t port, int* sock_out);
    void queue_close(int sock);
    void clear_record(tsTcpConn& c, int index);
    void fail_send(int conn, uint32_t generation, const std::string& reason);
    void close_all_now();
    void drain_wake_pipe();

    std::string m_name;
    std::atomic<uint32_t> m_activity_timeout_ms;
    tsTiming m_timing;
    bool m_nodelay = true;
    int m_rx_buf_size = 0;
    int m_tx_buf_size = 0;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_close_all_pending{false};
    std::atomic<long> m_rx_thread_id{0};
    uint32_t m_connects = 0;                 // guarded by m_lock
    std::vector<uint32_t> m_generation;      // per record, guarded by m_lock
    std::vector<tsCloseEntry> m_close_queue; // guarded by m_lock
    // Held for the whole of one send so that frames never interleave, and by the close-queue
    // drain so that no socket is closed under a sender. Never taken inside m_lock.
    tcMutex m_send_lock;
    tcTcpThrd* m_thread = nullptr;
    int m_wake_pipe[2] = {-1, -1};
    uint8_t m_rx_buf[RX_BUFFER_SIZE + 1];
};

class tcTcpClient : public tcTcp {
public:
    // server: dotted IPv4 text (anything else counts as no server).
    tcTcpClient(const char* name, const char* server, uint16_t port, uint32_t activity_timeout_ms);
    ~tcTcpClient() override;

    // Before start(): takes effect at once. Afterwards: when the address or port differs,
    // prints the change and asks the receive thread to reconnect ("Server Change").
    virtual void set_server(const char* server, uint16_t port);
    uint16_t current_port() override;
    uint32_t server_addr();

protected:
    void rx_loop() override;

private:
    uint32_t m_server = 0; // guarded by m_lock once started
    struct tsServerChange {
        bool pending = false;
        uint32_t addr = 0;
        uint16_t port = 0;
    };
    tsServerChange m_change; // guarded by m_lock
};
