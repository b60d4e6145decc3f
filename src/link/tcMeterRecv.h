#pragma once
// The meter stream receiver: takes meter messages from the processor, over UDP on its own
// high-priority thread or over TCP through the processor interface, keeps only those that
// answer the latest meters request, and holds the newest in a locked hand-over buffer that the
// GUI thread takes whole on its meter tick.
//
// Thread contract:
//   accept()        - any thread (the UDP receive thread and the TCP receive thread).
//   take()          - any thread; in the app the GUI thread on its 101 ms tick.
//   next_request(), set_processor_address() - any thread.
//   stop() and the destructor - the owner's thread.
// The notification callback runs on the accepting thread, after the lock is released.

#include "tcMutex.h"
#include "tcThread.h"

#include <atomic>
#include <cstdint>

class tcLinkHealth;

class tcMeterRecv {
public:
    // The port the processor sends its meter datagrams to; a receiver bound elsewhere gets
    // meters only if the processor chooses to send them on the connection.
    static constexpr uint16_t PROCESSOR_PORT = 60001;
    static constexpr int MSG_SIZE = 1168;      // a full message, also the hand-over size
    static constexpr int SHORT_MSG_SIZE = 644; // the other datagram size that is accepted
    static constexpr int FIXED_PART = 144;     // everything before the analysis block
    static constexpr int OFS_VERSION = 16;
    static constexpr int OFS_TAG = 17;
    static constexpr int OFS_ANALYSIS_LEN = 142;
    static constexpr uint8_t FORMAT_VERSION = 2;
    static constexpr int MAGIC_LEN = 16;
    static const char MAGIC[MAGIC_LEN + 1]; // "__N2_METER_MSG__", sent without terminator

    struct tsConfig {
        uint16_t first_port = 60001; // tried first, then the next ones; 0 = any free port
        int port_count = 10;         // ports to try; 0 opens no socket (TCP path only)
        uint32_t bind_addr = 0;      // host order; 0 = any local address
        int wait_ms = 1000;          // longest wait of one receive pass
    };

    using tfNotify = void (*)(void* user);

    // Opens the UDP socket (first free port of the range) and starts the receive thread.
    tcMeterRecv();
    explicit tcMeterRecv(const tsConfig& config, tfNotify notify = nullptr, void* user = nullptr);
    ~tcMeterRecv();
    tcMeterRecv(const tcMeterRecv&) = delete;
    tcMeterRecv& operator=(const tcMeterRecv&) = delete;

    // The bound UDP port, 0 when no port of the range could be bound.
    uint16_t port() const { return m_port; }

    // Counts one more meters request and returns the value to send in its u16. Messages are
    // accepted only when their tag equals the low 8 bits of the latest value.
    uint16_t next_request();
    uint16_t request_counter() const { return uint16_t(m_request.load()); }

    // The processor we are connected to (host order). UDP datagrams from any other address
    // are dropped; 0 (the start) drops them all. The TCP path is not affected.
    void set_processor_address(uint32_t addr) { m_processor_addr.store(addr); }
    uint32_t processor_address() const { return m_processor_addr.load(); }

    // Where accepted and dropped messages are counted (may be null; must outlive this object
    // or be reset first). Any thread.
    void set_health(tcLinkHealth* health) { m_health.store(health); }

    // A meter message from the TCP path (the payload at +8 of the meters frame); datagrams
    // come through accept_datagram(), which ends here too. Checks magic, version and tag; copies
    // the fixed part and as much of the analysis block as both the message and the hand-over buffer
    // hold. 0 when accepted, -1 when dropped.
    int accept(const uint8_t* msg, int length);
    // The UDP receive thread's filter before accept(): sender, size (1168 or 644), magic.
    int accept_datagram(const uint8_t* data, int length, uint32_t sender_addr);

    // Copies the newest message (MSG_SIZE bytes) to dest and clears it: 0; -1 when no new
    // message has arrived since the last take.
    int take(uint8_t* dest);

    // Ends the receive thread and closes the socket. Idempotent.
    void stop();

    uint64_t accepted_count() const { return m_accepted_total.load(); }
    uint64_t dropped_count() const { return m_dropped.load(); }

private:
    // The receive thread; high priority so that a busy GUI never delays the newest meters.
    class tcMeterThrd : public tcThread {
    public:
        explicit tcMeterThrd(tcMeterRecv& owner)
            : tcThread("tcMeterThrd", TC_PRIORITY_HIGHEST, 32768), m_owner(owner) {}

    protected:
        void run() override { m_owner.rx_loop(); }

    private:
        tcMeterRecv& m_owner;
    };

    void open_socket();
    void rx_loop();
    int accept_from(const uint8_t* msg, int length, bool via_tcp);
    void count_drop(int why);

    tsConfig m_config;
    tfNotify m_notify;
    void* m_user;
    int m_sock = -1;
    uint16_t m_port = 0;
    int m_wake_pipe[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<uint32_t> m_request{0};
    std::atomic<uint32_t> m_processor_addr{0};
    std::atomic<uint64_t> m_dropped{0};
    std::atomic<uint64_t> m_accepted_total{0};
    std::atomic<tcLinkHealth*> m_health{nullptr};
    tcMeterThrd* m_thread = nullptr;

    tcMutex m_lock; // guards the two below
    uint8_t m_handover[MSG_SIZE] = {};
    bool m_new = false;
};
