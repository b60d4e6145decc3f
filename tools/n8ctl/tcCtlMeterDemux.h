#pragma once
// One meter socket for many processors: every processor sends its meter datagrams to the same
// port on this host, so one socket takes them all and hands each to the receiver of the
// processor that sent it. Processors behind one address (a site router forwarding their
// ports) are told apart by the request tag: each asks for meters with a tag no other
// processor at its address uses.
//
// Thread contract: add(), remove(), request() and port() from any thread; the receive thread
// calls the receivers' accept_datagram(). A receiver is removed before it is destroyed.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class tcMeterRecv;

class tcCtlMeterDemux {
public:
    // Binds port (0: any free one) on bind_addr (host order, 0 any) and starts the thread.
    // port() is 0 when the port could not be bound; meters then come only on the connections.
    tcCtlMeterDemux(uint16_t port, uint32_t bind_addr);
    ~tcCtlMeterDemux();
    tcCtlMeterDemux(const tcCtlMeterDemux&) = delete;
    tcCtlMeterDemux& operator=(const tcCtlMeterDemux&) = delete;

    uint16_t port() const { return m_port; }
    void add(tcMeterRecv* meters);
    void remove(tcMeterRecv* meters);
    // The counter for the next meters request of meters: its tag (low 8 bits) differs from
    // the current tag of every other receiver at the same processor address.
    uint16_t request(tcMeterRecv* meters);
    // Datagrams that no receiver took.
    uint64_t unclaimed() const { return m_unclaimed.load(); }

    // The receive thread's dispatch of one datagram (public for tests).
    void dispatch(const uint8_t* data, int length, uint32_t sender);

private:
    void rx_loop();

    int m_sock = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_unclaimed{0};
    std::thread m_thread;
    std::mutex m_lock; // guards m_receivers
    std::vector<tcMeterRecv*> m_receivers;
};
