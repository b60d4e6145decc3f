/*
 * Moves IPv4 datagrams through one socket that the owner's thread opens and a receive thread
 * reads. open() prepares and binds a descriptor privately, then publishes it as m_sock under
 * m_lock; send() copies the descriptor under that lock and transmits after releasing it. rx_loop()
 * takes a new copy each round, sleeps in poll() on the socket and the wake pipe, and passes what
 * it reads to udp_rx_func(). close() leaves the thread idling for the next open(), whereas
 * stop_thread() ends it and leaves the socket as it is.
 */
#include "tcUdp.h"

#include "tcPrintHooks.h"
#include "tcTcp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const char* const SOURCE = "tcUdp";
// Also bounds how long a stop goes unnoticed in poll() when no wake pipe could be made.
constexpr int RX_WAIT_MS = 3000;
constexpr int IDLE_WAIT_MS = 100;
constexpr int STOP_POLL_MS = 10;

// Takes host order, as the class does throughout, and swaps to network order: port 5000 (0x1388)
// is stored as the bytes 13 88.
sockaddr_in make_addr(uint32_t addr, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(addr);
    sa.sin_port = htons(port);
    return sa;
}
} // namespace

tcUdp::tcUdp(const char* name, bool print, bool no_thread)
    : m_name(name ? name : ""), m_print(print), m_no_thread(no_thread) {}

// The thread must end before the members it uses are destroyed. close() resolves to this class's
// version here, since a derived part is already gone.
tcUdp::~tcUdp() {
    stop_thread();
    close();
}

void tcUdp::report(bool error, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    if (m_print)
        tc_vprintf(error ? PRINT_ERROR : PRINT_INFO, SOURCE, fmt, args);
    va_end(args);
}

// Clamped so that open() tries at least one bind: (0, -5) gives one attempt and no pause.
void tcUdp::set_bind_retry(int attempts, int wait_ms) {
    m_bind_attempts = attempts < 1 ? 1 : attempts;
    m_bind_retry_ms = wait_ms < 0 ? 0 : wait_ms;
}

// The caller holds m_lock. Setting m_sock to -1 keeps a second call from closing a number the
// system may have given to another file.
void tcUdp::close_locked() {
    m_open.store(false);
    if (m_sock >= 0) {
        ::shutdown(m_sock, SHUT_RDWR);
        ::close(m_sock);
    }
    m_sock = -1;
}

void tcUdp::close() {
    {
        tcMutexLocker guard(m_lock);
        close_locked();
    }
    // Woken after the lock is released, so the receive thread can take it at once and see that its
    // descriptor is stale.
    wake();
}

int tcUdp::open(uint32_t local_addr, uint16_t port, int priority) {
    {
        tcMutexLocker guard(m_lock);
        close_locked();
    }
    m_port.store(port);
    // Keeps the first nonzero port for the object's lifetime; a later open() on another port
    // changes m_port only.
    if (m_first_port.load() == 0)
        m_first_port.store(port);
    // The binds (with their pauses) run without the lock: a sender elsewhere is told "not
    // open" at once instead of waiting out the retries.

    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        report(true, "tcUdp - %s - Invalid Socket\n", m_name.c_str());
        return -2;
    }
    const int on = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &m_rx_buf_size, sizeof m_rx_buf_size);
    setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &m_tx_buf_size, sizeof m_tx_buf_size);
    setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    m_device_tied.store(false);
    if (!m_device.empty()) {
        if (setsockopt(sock, SOL_SOCKET, SO_BINDTODEVICE, m_device.c_str(),
                       socklen_t(m_device.size() + 1)) == 0)
            m_device_tied.store(true);
        else
            report(true, "tcUdp - %s - WARNING: cannot tie the socket to interface %s - %s\n",
                   m_name.c_str(), m_device.c_str(), tc_socket_error_text(errno).c_str());
    }

    bool bound = false;
    const std::string addr_text = tc_ipv4_text(local_addr);
    // left includes the current try: 3 attempts with 1000 ms report 3, 2, 1 and pause 2 s in all,
    // as no pause follows the last.
    for (int left = m_bind_attempts; left > 0 && !bound; --left) {
        const sockaddr_in sa = make_addr(local_addr, port);
        if (::bind(sock, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) {
            bound = true;
            break;
        }
        report(true,
               "tcUdp - %s - Socket bind failed, error %d attempting to bind to IP %s, retrying, "
               "%d attempts left.\n",
               m_name.c_str(), errno, addr_text.c_str(), left);
        if (left > 1 && m_bind_retry_ms > 0)
            usleep(useconds_t(m_bind_retry_ms) * 1000u);
    }
    if (!bound && m_fallback_any) {
        report(true,
               "tcUdp - %s - WARNING: Bind to address %s failed, last attempt, trying "
               "INADDR_ANY!\n",
               m_name.c_str(), addr_text.c_str());
        const sockaddr_in sa = make_addr(INADDR_ANY, port);
        bound = ::bind(sock, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
    }
    if (!bound) {
        report(true, "Error: UDP Socket bind - %s\n", tc_socket_error_text(errno).c_str());
        ::close(sock);
        return -3;
    }
    // Asking the system yields the port it picked when port is 0.
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (getsockname(sock, reinterpret_cast<sockaddr*>(&local), &len) == 0)
        m_bound_port.store(ntohs(local.sin_port));
    else
        m_bound_port.store(port);

    tcMutexLocker guard(m_lock);
    m_sock = sock;

    // A thread from an earlier open() is kept and finds the new m_sock itself, so priority counts
    // only when a thread is created. If the start fails the socket can still send, and the next
    // open() tries the thread again.
    if (!m_no_thread && !m_thread) {
        m_stop.store(false);
        m_thread = new tcRxThrd(*this, m_name.c_str(), priority);
        if (m_thread->start() != 0) {
            delete m_thread;
            m_thread = nullptr;
        }
    }
    // A thread started above needs m_lock before it looks, so it sees m_sock and m_open together.
    // The wake-up ends the idle pause of a kept thread.
    m_open.store(true);
    wake();
    return 0;
}

int tcUdp::send(uint32_t addr, uint16_t port, const void* bytes, int length) {
    int sock;
    {
        tcMutexLocker guard(m_lock);
        if (!m_open.load() || m_sock < 0)
            return 0;
        sock = m_sock;
    }
    const sockaddr_in sa = make_addr(addr, port);
    const ssize_t rc = ::sendto(sock, bytes, size_t(length < 0 ? 0 : length), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    if (rc == length) {
        m_sent.fetch_add(1, std::memory_order_relaxed);
        return int(rc);
    }
    // Saved first, because the text conversion and printing below may overwrite errno.
    const int err = errno;
    const std::string to = tc_ipv4_text(addr);
    if (m_print)
        tc_printf(PRINT_ERROR, SOURCE,
                  "tcUdp - %s - Error Writing on UDP socket %d - %s:%d, Error Code: %d.\n",
                  m_name.c_str(), sock, to.c_str(), port, err);
    else
        std::printf("tcUdp - %s - Error Writing on UDP socket %d - %s:%d, Error Code: %d\n",
                    m_name.c_str(), sock, to.c_str(), port, err);
    m_send_errors.fetch_add(1, std::memory_order_relaxed);
    return int(rc);
}

// m_stop is set before the wake-up, so the woken thread finds it on its next test. Called from the
// callback, this would wait forever for its own thread.
void tcUdp::stop_thread() {
    if (!m_thread)
        return;
    m_stop.store(true);
    m_thread->stop();
    wake();
    while (!m_thread->exited())
        usleep(useconds_t(STOP_POLL_MS) * 1000u);
    delete m_thread;
    m_thread = nullptr;
}

void tcUdp::rx_loop() {
    while (!m_stop.load()) {
        int sock;
        {
            tcMutexLocker guard(m_lock);
            sock = m_open.load() ? m_sock : -1;
        }
        if (sock < 0) {
            pause_ms(IDLE_WAIT_MS);
            continue;
        }
        // Wait with the lock released; the wake pipe ends the wait early for close and stop.
        pollfd pfds[2] = {{sock, POLLIN, 0}, {m_wake.fd(), POLLIN, 0}};
        const int rc = ::poll(pfds, m_wake.fd() >= 0 ? 2 : 1, RX_WAIT_MS);
        if (rc <= 0)
            continue;
        // A zero wait only empties the pipe; a byte left there would make every later poll()
        // return at once.
        if (pfds[1].revents & POLLIN)
            pause_ms(0);
        // POLLERR goes on to recvfrom(), which fetches and clears the pending error; skipped, it
        // would end each poll() immediately.
        if (!(pfds[0].revents & (POLLIN | POLLERR)))
            continue;
        int length = -1;
        int err = 0;
        sockaddr_in from{};
        {
            tcMutexLocker guard(m_lock);
            // Closed (or reopened) while waiting: that socket is gone.
            if (!m_open.load() || m_sock != sock)
                continue;
            // MSG_DONTWAIT matters because poll() may announce a datagram that is then discarded,
            // and a blocking read would hold m_lock against send() and close().
            socklen_t from_len = sizeof from;
            const ssize_t n = ::recvfrom(sock, m_rx_buf, sizeof m_rx_buf, MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &from_len);
            length = int(n);
            err = errno;
        }
        if (length < 0) {
            if (err == EAGAIN || err == EWOULDBLOCK || err == EINTR)
                continue;
            m_rx_errors.fetch_add(1, std::memory_order_relaxed);
            if (m_print)
                tc_printf(PRINT_ERROR, SOURCE,
                          "tcUdp - %s - Error Reading on UDP socket %d - port:%d, Error Code: "
                          "%d.\n",
                          m_name.c_str(), sock, m_bound_port.load(), err);
            else
                std::printf("tcUdp - %s - Error Reading on UDP socket %d - %d, Error Code: %d.\n",
                            m_name.c_str(), sock, m_bound_port.load(), err);
            // A socket error that repeats must not spin the thread.
            pause_ms(IDLE_WAIT_MS);
            continue;
        }
        // Empty datagrams are dropped uncounted, and longer ones arrive cut to RX_BUFFER_SIZE. The
        // next read reuses m_rx_buf, so a callback must copy what it wants to keep.
        if (length > 0 && m_open.load()) {
            m_received.fetch_add(1, std::memory_order_relaxed);
            udp_rx_func(m_rx_buf, length, ntohl(from.sin_addr.s_addr), ntohs(from.sin_port));
        }
    }
}
