/*
 * Exchanges datagrams with one IPv4 multicast group and leaves all socket set-up to the receive
 * thread. open() stores the addresses, sets m_wanted and wakes rx_loop(), which runs
 * setup_socket() until m_open is set and then polls, reads and calls mcast_rx_func(). m_wanted
 * holds what the caller asked for, m_open what has been reached, so a 0 from open() does not yet
 * mean an open socket; is_open() or mcast_setup_done() tells. m_lock guards the descriptor between
 * the thread, send() and close().
 */
#include "tcUdpMcast.h"

#include "tcPrintHooks.h"
#include "tcTcp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const char* const SOURCE = "tcUdpMcast";
constexpr int RX_WAIT_MS = 1000;
constexpr int RETRY_MS = 100;
constexpr int STOP_POLL_MS = 1;
} // namespace

tcUdpMcast::tcUdpMcast(const char* name, bool verbose)
    : m_name(name ? name : ""), m_verbose(verbose) {}

// Thread first: it could otherwise still be using the members while they are destroyed.
tcUdpMcast::~tcUdpMcast() {
    stop_thread();
    close();
}

void tcUdpMcast::say(const char* fmt, ...) {
    if (!m_verbose)
        return;
    va_list args;
    va_start(args, fmt);
    tc_vprintf(PRINT_INFO, SOURCE, fmt, args);
    va_end(args);
}

void tcUdpMcast::set_bind_retry(int attempts, int wait_ms) {
    m_bind_attempts = attempts < 1 ? 1 : attempts;
    m_bind_retry_ms = wait_ms < 0 ? 0 : wait_ms;
}

// The caller holds m_lock. m_wanted is left alone, because open() uses this to replace a socket
// and only close() withdraws the request.
void tcUdpMcast::close_locked() {
    if (m_open.load() || m_sock >= 0) {
        if (m_open.load())
            say("Closing \"%s\"\n", m_name.c_str());
        m_open.store(false);
        if (m_sock >= 0) {
            ::shutdown(m_sock, SHUT_RDWR);
            ::close(m_sock);
        }
        m_sock = -1;
    }
}

void tcUdpMcast::close() {
    // Cleared before locking: setup_socket() tests it under the lock, so it cannot publish a
    // socket once close_locked() has run.
    m_wanted.store(false);
    {
        tcMutexLocker guard(m_lock);
        close_locked();
    }
    wake();
}

int tcUdpMcast::open(uint32_t iface_addr, uint32_t group_addr, uint16_t port, int priority) {
    {
        tcMutexLocker guard(m_lock);
        close_locked();
        m_iface.store(iface_addr);
        m_group.store(group_addr);
        m_port.store(port);
        // send() keeps addressing this port after a reopen: opened on 6000 and later on 6001, the
        // object listens on 6001 and still sends to 6000.
        if (m_first_port.load() == 0)
            m_first_port.store(port);
        // Set last, so that an idle thread cannot begin a set-up before the addresses are stored.
        m_wanted.store(true);
    }
    // The thread outlives close(), so a reopen only has to wake it, and priority counts only when
    // it is created.
    if (!m_thread) {
        m_stop.store(false);
        m_thread = new tcRxThrd(*this, m_name.c_str(), priority);
        if (m_thread->start() != 0) {
            delete m_thread;
            m_thread = nullptr;
            return -1;
        }
    }
    wake();
    return 0;
}

// Works on a local descriptor without m_lock, so the bind pauses hold up neither send() nor
// close(). Every failure path closes that descriptor, and rx_loop() starts over with a new one.
bool tcUdpMcast::setup_socket() {
    m_setups.fetch_add(1, std::memory_order_relaxed);
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        say("Invalid Socket\n");
        return false;
    }
    const int on = 1;
    const int off = 0;
    // With this option several programs on the host can bind the same group and port and each get
    // the group's datagrams.
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &m_rx_buf_size, sizeof m_rx_buf_size);
    setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &m_tx_buf_size, sizeof m_tx_buf_size);
    // Only the group this socket joins, not every group some other socket of the host joined.
    setsockopt(sock, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off);

    const uint32_t iface = m_iface.load();
    const uint32_t group = m_group.load();
    const uint16_t port = m_port.load();
    const std::string iface_text = tc_ipv4_text(iface);
    const std::string group_text = tc_ipv4_text(group);

    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(group);
    sa.sin_port = htons(port);
    bool bound = false;
    // The defaults could pause 9 times for 1 s, so a stop is tested before each try and its
    // wake-up ends the pause. A close() only shortens the current pause; the request is checked
    // after the binds.
    for (int left = m_bind_attempts; left > 0 && !m_stop.load(); --left) {
        if (::bind(sock, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) {
            bound = true;
            break;
        }
        say("%s Socket bind failed, error %d attempting to bind to IP %s, retrying, %d attempts "
            "left.\n",
            m_name.c_str(), errno, iface_text.c_str(), left);
        if (left > 1 && m_bind_retry_ms > 0)
            pause_ms(m_bind_retry_ms);
    }
    if (!bound) {
        say("%s Error: UDP Socket bind: %d", m_name.c_str(), errno);
        ::close(sock);
        return false;
    }

    // Without membership no group traffic would arrive, so a failed join, for example on an
    // address no interface has, fails the set-up. The option failures further down are only
    // reported.
    ip_mreq mreq{};
    mreq.imr_multiaddr.s_addr = htonl(group);
    mreq.imr_interface.s_addr = htonl(iface);
    if (setsockopt(sock, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) != 0) {
        say("%s (mcast: %s) Error: UDP group membership error\n", m_name.c_str(),
            group_text.c_str());
        ::close(sock);
        return false;
    }
    say("%s interface IP = %s\n", m_name.c_str(), iface_text.c_str());
    in_addr out{};
    out.s_addr = htonl(iface);
    if (setsockopt(sock, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out) != 0)
        say("Error: UDP setsockopt IP_MULTICAST_IF failed");
    // Each router takes one off, so 8 reaches past as many as 7 routers; the system default of 1
    // stays on the local network.
    const int ttl = TTL;
    if (setsockopt(sock, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0)
        say("Error: UDP setsockopt IP_MULTICAST_TTL failed");
    // The priority fills the top three bits of the byte: 5 << 5 = 160 (0xA0). Only 0..7 fit.
    const int tos = m_tos_priority << 5;
    if (setsockopt(sock, IPPROTO_IP, IP_TOS, &tos, sizeof tos) != 0)
        say("Error: UDP setsockopt TOS\n");
    // Decides whether listeners on this same host also receive what is sent here.
    const int loop = m_loopback ? 1 : 0;
    if (setsockopt(sock, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0)
        say("Error: UDP setsockopt IP_MULTICAST_LOOP.");

    tcMutexLocker guard(m_lock);
    // The binds may have taken seconds. Testing and publishing under one lock hold means a close()
    // or stop made meanwhile discards the socket.
    if (!m_wanted.load() || m_stop.load()) {
        ::close(sock);
        return false;
    }
    m_sock = sock;
    m_open.store(true);
    return true;
}

// Failures are only counted, with no text printed, and the caller sees the result.
int tcUdpMcast::send(const void* bytes, int length) {
    int sock;
    {
        tcMutexLocker guard(m_lock);
        if (!m_open.load() || m_sock < 0)
            return 0;
        sock = m_sock;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(m_group.load());
    sa.sin_port = htons(m_first_port.load());
    const ssize_t rc = ::sendto(sock, bytes, size_t(length < 0 ? 0 : length), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    if (rc == length)
        m_sent.fetch_add(1, std::memory_order_relaxed);
    else
        m_send_errors.fetch_add(1, std::memory_order_relaxed);
    return int(rc);
}

// Ends the thread only; an open socket stays open and can send until close().
void tcUdpMcast::stop_thread() {
    if (!m_thread)
        return;
    say("Shutting down thread \"%s\"\n", m_name.c_str());
    m_stop.store(true);
    m_thread->stop();
    wake();
    while (m_thread->running())
        usleep(useconds_t(STOP_POLL_MS) * 1000u);
    delete m_thread;
    m_thread = nullptr;
    say("Shut down thread \"%s\"\n", m_name.c_str());
}

void tcUdpMcast::rx_loop() {
    while (!m_stop.load()) {
        // Three states: closed and unwanted idles, closed and wanted tries a set-up, open goes on
        // to read.
        if (!m_open.load()) {
            if (!m_wanted.load()) {
                pause_ms(RETRY_MS);
                continue;
            }
            const bool opened = setup_socket();
            mcast_setup_done(opened);
            if (!opened)
                pause_ms(RETRY_MS);
            continue;
        }
        int sock;
        {
            tcMutexLocker guard(m_lock);
            sock = m_open.load() ? m_sock : -1;
        }
        if (sock < 0)
            continue;
        pollfd pfds[2] = {{sock, POLLIN, 0}, {m_wake.fd(), POLLIN, 0}};
        const int rc = ::poll(pfds, m_wake.fd() >= 0 ? 2 : 1, RX_WAIT_MS);
        // Empties the pipe, so that an old wake-up does not cut the next wait short.
        if (rc > 0 && (pfds[1].revents & POLLIN))
            pause_ms(0);
        if (rc <= 0) {
            pause_ms(RETRY_MS);
            continue;
        }
        if (!(pfds[0].revents & (POLLIN | POLLERR)))
            continue;
        int length = -1;
        int err = 0;
        sockaddr_in from{};
        {
            tcMutexLocker guard(m_lock);
            // A close() or reopen during the poll makes sock stale, and its number may already
            // belong to another file.
            if (!m_open.load() || m_sock != sock)
                continue;
            socklen_t from_len = sizeof from;
            length = int(::recvfrom(sock, m_rx_buf, sizeof m_rx_buf, MSG_DONTWAIT,
                                    reinterpret_cast<sockaddr*>(&from), &from_len));
            err = errno;
        }
        if (length < 0) {
            if (err == EAGAIN || err == EWOULDBLOCK || err == EINTR)
                continue;
            say("Error Reading on UDP socket %d - %d, Error Code: %d.\n", sock, m_port.load(), err);
            m_rx_errors.fetch_add(1, std::memory_order_relaxed);
            pause_ms(RETRY_MS);
            continue;
        }
        if (length > 0) {
            m_received.fetch_add(1, std::memory_order_relaxed);
            // Reading goes on while disabled, so old datagrams do not queue up and arrive late
            // once delivery is enabled again.
            if (!m_rx_disabled.load())
                mcast_rx_func(m_rx_buf, length, ntohl(from.sin_addr.s_addr));
        }
    }
}
