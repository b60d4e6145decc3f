#pragma once
// A unicast/broadcast UDP endpoint with its own receive thread (the device locator's socket).
//
// open() binds with retries and falls back to any local address; the receive thread hands
// every datagram of more than 0 bytes to udp_rx_func() with the lock released, so the
// callback may send on the same socket. send() and close() may be called from any thread.
//
// A derived class that overrides udp_rx_func must call stop_thread() first in its own
// destructor: the receive thread may be inside the callback until then.

#include "tcMutex.h"
#include "tcThread.h"
#include "tcWakePipe.h"

#include <atomic>
#include <cstdint>
#include <string>

class tcUdp {
public:
    static constexpr int RX_BUFFER_SIZE = 2000;
    static constexpr int DEFAULT_SOCKET_BUFFER = 1048576;
    static constexpr int DEFAULT_BIND_ATTEMPTS = 10;
    static constexpr int DEFAULT_BIND_RETRY_MS = 1000;
    static constexpr size_t THREAD_STACK_SIZE = 32768;

    // print: messages go through the print hooks; without it the socket and bind messages are
    // not printed and send/receive errors go to standard output. no_thread: open() starts no
    // receive thread (a send-only socket).
    tcUdp(const char* name, bool print, bool no_thread);
    virtual ~tcUdp();
    tcUdp(const tcUdp&) = delete;
    tcUdp& operator=(const tcUdp&) = delete;

    // Binds to local_addr:port (host order; port 0 = any free port). 0, -2 no socket,
    // -3 bind failed. Owner's thread.
    virtual int open(uint32_t local_addr, uint16_t port, int priority);
    // Bytes sent, 0 when not open, or the system's negative result. Any thread.
    virtual int send(uint32_t addr, uint16_t port, const void* bytes, int length);
    // Any thread.
    virtual void close();
    // Stops the receive thread and waits for its end. Owner's thread; not from the callback.
    void stop_thread();

    // Before open(). Attempts of at least 1; the pause between failed binds.
    void set_bind_retry(int attempts, int wait_ms);
    void set_fallback_any(bool on) { m_fallback_any = on; }
    // Before open(). Ties the socket to the network interface of that name (empty: none), so
    // that what it sends leaves through that card only and it hears only that card's
    // segment. open() reports a failed tie and goes on untied; device_tied() tells.
    void set_device(const std::string& ifname) { m_device = ifname; }
    bool device_tied() const { return m_device_tied.load(); }
    bool device_wanted() const { return !m_device.empty(); }
    void set_socket_buffers(int rx_bytes, int tx_bytes) {
        m_rx_buf_size = rx_bytes;
        m_tx_buf_size = tx_bytes;
    }

    const std::string& name() const { return m_name; }
    bool is_open() const { return m_open.load(); }
    uint16_t bound_port() const { return m_bound_port.load(); }
    uint16_t first_port() const { return m_first_port.load(); }
    // Counters. Any thread, never blocks.
    uint64_t sent_count() const { return m_sent.load(std::memory_order_relaxed); }
    uint64_t send_errors() const { return m_send_errors.load(std::memory_order_relaxed); }
    uint64_t received_count() const { return m_received.load(std::memory_order_relaxed); }
    uint64_t receive_errors() const { return m_rx_errors.load(std::memory_order_relaxed); }

protected:
    // One datagram (1..RX_BUFFER_SIZE bytes) from from_addr:from_port (host order). Receive
    // thread, lock released.
    virtual void udp_rx_func(const uint8_t* data, int length, uint32_t from_addr,
                             uint16_t from_port) {
        (void)data;
        (void)length;
        (void)from_addr;
        (void)from_port;
    }

private:
    class tcRxThrd : public tcThread {
    public:
        tcRxThrd(tcUdp& owner, const char* name, int priority)
            : tcThread(name, priority, THREAD_STACK_SIZE), m_owner(owner) {}

    protected:
        void run() override { m_owner.rx_loop(); }

    private:
        tcUdp& m_owner;
    };

    void rx_loop();
    void close_locked();
    void wake() { m_wake.wake(); }
    // Waits up to ms; true when woken.
    bool pause_ms(int ms) { return m_wake.pause_ms(ms); }
    void report(bool error, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

    std::string m_name;
    bool m_print;
    bool m_no_thread;
    tcMutex m_lock;
    int m_sock = -1; // guarded by m_lock
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_stop{false};
    std::atomic<uint16_t> m_port{0};
    std::atomic<uint16_t> m_first_port{0};
    std::atomic<uint16_t> m_bound_port{0};
    int m_rx_buf_size = DEFAULT_SOCKET_BUFFER;
    int m_tx_buf_size = DEFAULT_SOCKET_BUFFER;
    int m_bind_attempts = DEFAULT_BIND_ATTEMPTS;
    int m_bind_retry_ms = DEFAULT_BIND_RETRY_MS;
    bool m_fallback_any = true;
    std::string m_device;
    std::atomic<bool> m_device_tied{false};
    std::atomic<uint64_t> m_sent{0};
    std::atomic<uint64_t> m_send_errors{0};
    std::atomic<uint64_t> m_received{0};
    std::atomic<uint64_t> m_rx_errors{0};
    tcRxThrd* m_thread = nullptr;
    tcWakePipe m_wake; // wakes the receive thread for close and stop
    uint8_t m_rx_buf[RX_BUFFER_SIZE];
};
