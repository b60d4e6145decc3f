#pragma once
// An IP multicast endpoint with its own receive thread (the GUI-to-GUI channel).
//
// open() only records the interface, group and port and starts the receive thread; the thread
// sets the socket up (bind with retries, join the group on the interface, outgoing interface,
// time-to-live, type of service, loop-back) and tries again every 100 ms until it succeeds or
// close() is called. Every datagram of more than 0 bytes goes to mcast_rx_func() on that
// thread with the lock released, so the callback may send. send() and close() may be called
// from any thread.
//
// The socket is bound to the group address and port and joined on the interface: on this
// platform a socket bound to the interface's own address never sees datagrams addressed to the
// group, and binding to the group keeps other groups' traffic on the same port out.
//
// A derived class that overrides mcast_rx_func must call stop_thread() first in its own
// destructor: the receive thread may be inside the callback until then.

#include "tcMutex.h"
#include "tcThread.h"
#include "tcWakePipe.h"

#include <atomic>
#include <cstdint>
#include <string>

class tcUdpMcast {
public:
    static constexpr int RX_BUFFER_SIZE = 2000;
    static constexpr int DEFAULT_SOCKET_BUFFER = 1048576;
    static constexpr int DEFAULT_BIND_ATTEMPTS = 10;
    static constexpr int DEFAULT_BIND_RETRY_MS = 1000;
    static constexpr int TTL = 8;
    static constexpr size_t THREAD_STACK_SIZE = 32768;

    // verbose: the socket's texts go through the print hooks; otherwise they are not printed.
    tcUdpMcast(const char* name, bool verbose);
    virtual ~tcUdpMcast();
    tcUdpMcast(const tcUdpMcast&) = delete;
    tcUdpMcast& operator=(const tcUdpMcast&) = delete;

    // Closes the socket; the receive thread stays idle until the next open(). Any thread.
    virtual void close();
    // Interface and group IPv4 addresses in host order. 0, or -1 when the thread cannot start.
    virtual int open(uint32_t iface_addr, uint32_t group_addr, uint16_t port, int priority);
    // To the group and the first port: bytes sent, 0 when not open, or the system's negative
    // result. Any thread.
    int send(const void* bytes, int length);
    // Stops the receive thread and waits for its end. Owner's thread; not from the callback.
    void stop_thread();

    // Before open().
    void set_bind_retry(int attempts, int wait_ms);
    void set_loopback(bool on) { m_loopback = on; }
    void set_tos_priority(int priority) { m_tos_priority = priority; }
    // Datagrams are still read and counted but not handed on. Any thread.
    void set_receive_disabled(bool off) { m_rx_disabled.store(off); }

    const std::string& name() const { return m_name; }
    bool is_open() const { return m_open.load(); }
    uint32_t iface_addr() const { return m_iface.load(); }
    uint32_t group_addr() const { return m_group.load(); }
    uint16_t port() const { return m_port.load(); }
    // Counters. Any thread, never blocks.
    uint64_t received_count() const { return m_received.load(std::memory_order_relaxed); }
    uint64_t receive_errors() const { return m_rx_errors.load(std::memory_order_relaxed); }
    uint64_t sent_count() const { return m_sent.load(std::memory_order_relaxed); }
    uint64_t send_errors() const { return m_send_errors.load(std::memory_order_relaxed); }
    // Socket set-ups tried so far (a socket that never opens keeps counting).
    uint64_t setup_attempts() const { return m_setups.load(std::memory_order_relaxed); }

protected:
    // One datagram (1..RX_BUFFER_SIZE bytes). Receive thread, lock released.
    virtual void mcast_rx_func(const uint8_t* data, int length, uint32_t from_addr) {
        (void)data;
        (void)length;
        (void)from_addr;
    }
    // After every attempt to set the socket up: opened or not. Receive thread.
    virtual void mcast_setup_done(bool opened) { (void)opened; }

    // Guards the socket state; a derived class may keep its own small state under it.
    tcMutex m_lock;

private:
    class tcRxThrd : public tcThread {
    public:
        tcRxThrd(tcUdpMcast& owner, const char* name, int priority)
            : tcThread(name, priority, THREAD_STACK_SIZE), m_owner(owner) {}

    protected:
        void run() override { m_owner.rx_loop(); }

    private:
        tcUdpMcast& m_owner;
    };

    void rx_loop();
    // One attempt to create, bind and join; true when the socket is open afterwards.
    bool setup_socket();
    void close_locked();
    void wake() { m_wake.wake(); }
    // Waits up to ms; true when woken.
    bool pause_ms(int ms) { return m_wake.pause_ms(ms); }
    void say(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    std::string m_name;
    bool m_verbose;
    int m_sock = -1; // guarded by m_lock
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_wanted{false}; // open() called and no close() since
    std::atomic<bool> m_stop{false};
    std::atomic<uint32_t> m_iface{0};
    std::atomic<uint32_t> m_group{0};
    std::atomic<uint16_t> m_port{0};
    std::atomic<uint16_t> m_first_port{0};
    int m_rx_buf_size = DEFAULT_SOCKET_BUFFER;
    int m_tx_buf_size = DEFAULT_SOCKET_BUFFER;
    int m_bind_attempts = DEFAULT_BIND_ATTEMPTS;
    int m_bind_retry_ms = DEFAULT_BIND_RETRY_MS;
    int m_tos_priority = 0;
    bool m_loopback = true;
    std::atomic<bool> m_rx_disabled{false};
    std::atomic<uint64_t> m_received{0};
    std::atomic<uint64_t> m_rx_errors{0};
    std::atomic<uint64_t> m_sent{0};
    std::atomic<uint64_t> m_send_errors{0};
    std::atomic<uint64_t> m_setups{0};
    tcRxThrd* m_thread = nullptr;
    tcWakePipe m_wake; // wakes the receive thread for close and stop
    uint8_t m_rx_buf[RX_BUFFER_SIZE];
};
