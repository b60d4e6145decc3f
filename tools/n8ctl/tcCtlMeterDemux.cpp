/*
 * One receive thread reads UDP datagrams from a single socket and passes them to registered
 * receivers, matched by sender address and then by tag byte. Those tags stay distinct only if
 * request counters are drawn through request(), which compares them across the list. List changes,
 * counter choice and delivery share one lock, so none of them overlap.
 */
#include "tcCtlMeterDemux.h"

#include "tcMeterRecv.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// On failure the object stays usable, with no socket, no thread and port() at 0; the destructor
// copes with that state.
tcCtlMeterDemux::tcCtlMeterDemux(uint16_t port, uint32_t bind_addr) {
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(bind_addr);
    socklen_t len = sizeof sa;
    // getsockname() overwrites sa with the bound address, so a request for port 0 yields the port
    // the system chose.
    if (::bind(sock, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        ::close(sock);
        return;
    }
    // Many processors at 20 messages a second each: room for a scheduling hiccup.
    const int buf = 4 << 20;
    ::setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &buf, sizeof buf);
    // Set before the thread starts, because rx_loop() reads m_sock without the lock.
    m_sock = sock;
    m_port = ntohs(sa.sin_port);
    m_thread = std::thread([this] { rx_loop(); });
}

tcCtlMeterDemux::~tcCtlMeterDemux() {
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    if (m_sock >= 0)
        ::close(m_sock);
}

void tcCtlMeterDemux::add(tcMeterRecv* meters) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_receivers.push_back(meters);
}

// Delivery runs under the same lock, so once this returns the receive thread no longer uses the
// receiver.
void tcCtlMeterDemux::remove(tcMeterRecv* meters) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_receivers.erase(std::remove(m_receivers.begin(), m_receivers.end(), meters),
                      m_receivers.end());
}

uint16_t tcCtlMeterDemux::request(tcMeterRecv* meters) {
    std::lock_guard<std::mutex> hold(m_lock);
    const uint32_t addr = meters->processor_address();
    std::vector<uint8_t> taken;
    for (const tcMeterRecv* r : m_receivers) {
        if (r != meters && addr != 0 && r->processor_address() == addr)
            taken.push_back(uint8_t(r->request_counter()));
    }
    // At most 256 processors share an address in a way that tags can tell apart.
    uint16_t counter = meters->next_request();
    // With tags 5 and 6 taken and counters 5, 6, 7 coming, 7 is returned. After 256 retries the
    // last counter is returned even if taken.
    for (int i = 0;
         i < 256 && std::find(taken.begin(), taken.end(), uint8_t(counter)) != taken.end(); ++i)
        counter = meters->next_request();
    return counter;
}

void tcCtlMeterDemux::dispatch(const uint8_t* data, int length, uint32_t sender) {
    std::lock_guard<std::mutex> hold(m_lock);
    tcMeterRecv* first = nullptr;
    for (tcMeterRecv* r : m_receivers) {
        if (r->processor_address() != sender)
            continue;
        if (!first)
            first = r;
        // The length test keeps a short datagram from being read past its end.
        if (length > tcMeterRecv::OFS_TAG &&
            data[tcMeterRecv::OFS_TAG] == uint8_t(r->request_counter())) {
            r->accept_datagram(data, length, sender);
            return;
        }
    }
    // Counted as dropped where it most likely belongs (an older request's stream).
    if (first)
        first->accept_datagram(data, length, sender);
    else
        m_unclaimed.fetch_add(1);
}

void tcCtlMeterDemux::rx_loop() {
    uint8_t buf[tcMeterRecv::MSG_SIZE];
    while (!m_stop.load()) {
        pollfd fd{m_sock, POLLIN, 0};
        // Timeouts and errors both lead back to the stop test, so an idle thread notices a stop
        // within about 100 ms.
        if (::poll(&fd, 1, 100) <= 0)
            continue;
        sockaddr_in from{};
        iovec iov{buf, sizeof buf};
        msghdr mh{};
        mh.msg_name = &from;
        mh.msg_namelen = sizeof from;
        mh.msg_iov = &iov;
        mh.msg_iovlen = 1;
        // Read every datagram waiting before polling again.
        for (;;) {
            const ssize_t got = ::recvmsg(m_sock, &mh, MSG_DONTWAIT);
            if (got <= 0 || m_stop.load())
                break;
            // Larger than a message: it would pass the size check cut to 1168 bytes.
            if (!(mh.msg_flags & MSG_TRUNC))
                dispatch(buf, int(got), ntohl(from.sin_addr.s_addr));
            // recvmsg() overwrites both fields, so they are restored before the next call.
            mh.msg_namelen = sizeof from;
            mh.msg_flags = 0;
        }
    }
}
