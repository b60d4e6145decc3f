/*
 * Runs TCP connections whose sockets are received from and closed by one receive thread, while
 * other threads may send. Requests from outside are stored under m_lock, or in an atomic flag, and
 * a byte in the wake pipe makes the thread look at them. An ended connection has its socket queued
 * and its record cleared; drain_close_queue closes the socket later, when no send can still be
 * using it. Where both locks are needed, m_send_lock is taken before m_lock. tcTcpClient adds the
 * loop that connects, receives, reconnects and follows server changes.
 */
#include "tcTcp.h"

#include "tcPrintHooks.h"
#include "tcTick.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const char* const SOURCE = "tcTcp";

// Fills the "%s" of a reason text.
std::string format_reason(const char* fmt, const std::string& arg) {
    // Only the first "%s" is replaced, and arg goes in as plain text, so a percent sign inside it
    // has no effect.
    std::string text(fmt);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, arg);
    return text;
}

// Used for deadlines, because this clock does not jump when the system time is set.
int64_t monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
} // namespace

std::string tc_socket_error_text(int code) {
    // strerrordesc_np gives null for a code the system has no message for (strerror would
    // invent "Unknown error N" instead).
    const char* message = strerrordesc_np(code);
    std::string body;
    if (message) {
        body = message;
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
            body.pop_back();
    } else {
        char unknown[64];
        std::snprintf(unknown, sizeof unknown, "Unknown error 0x%0lX", (unsigned long)code);
        body = unknown;
    }
    return std::to_string(code) + " - \"" + body + "\"";
}

uint32_t tc_ipv4_from_text(const char* text) {
    if (!text)
        return 0;
    in_addr addr{};
    if (inet_pton(AF_INET, text, &addr) != 1)
        return 0;
    return ntohl(addr.s_addr);
}

std::string tc_ipv4_text(uint32_t addr) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = htonl(addr);
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// ---------------------------------------------------------------------------------------------
// tcTcp

tcTcp::tcTcp(const char* name, int conn_count, uint16_t port, uint32_t activity_timeout_ms)
    : m_port(port), m_name(name ? name : ""), m_activity_timeout_ms(activity_timeout_ms) {
    // At least one record must exist, since connect_to ends connection 0 when every record is
    // busy.
    if (conn_count < 1)
        conn_count = 1;
    m_conns.resize(size_t(conn_count));
    m_generation.assign(size_t(conn_count), 0);
    for (int i = 0; i < conn_count; ++i)
        clear_record(m_conns[size_t(i)], i);
    // The receive thread sleeps in poll(); a byte in this pipe wakes it for stop and requests.
    if (pipe2(m_wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        // Without the pipe, wake() does nothing and the waits poll the socket alone or just sleep,
        // so a stop or a request is noticed when the current wait ends.
        m_wake_pipe[0] = m_wake_pipe[1] = -1;
        tc_printf(PRINT_ERROR, SOURCE, "%s: no wake pipe: %s\n", m_name.c_str(),
                  tc_socket_error_text(errno).c_str());
    }
}

tcTcp::~tcTcp() {
    // The receive thread must have ended before the sockets and the pipe it polls are closed.
    stop();
    close_all_now();
    for (int& fd : m_wake_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

int tcTcp::start(int priority) {
    if (m_thread)
        return 0;
    m_stop.store(false);
    m_thread = new tcTcpThrd(*this, m_name.c_str(), priority);
    // Set before the thread runs, so that from its first moment set_server() queues changes
    // instead of writing the fields the loop reads. A failed start takes it back.
    m_started.store(true);
    if (m_thread->start() != 0) {
        delete m_thread;
        m_thread = nullptr;
        m_started.store(false);
        return -1;
    }
    return 0;
}

void tcTcp::stop() {
    if (!m_thread)
        return;
    // The flag is set before the wake-up, so the woken thread finds it. The loop below waits for
    // the thread to exit; called from the receive thread itself, it would wait for its own end.
    m_stop.store(true);
    m_thread->stop();
    wake();
    while (!m_thread->exited())
        usleep(useconds_t(m_timing.stop_poll_ms) * 1000u);
    delete m_thread;
    m_thread = nullptr;
}

void tcTcp::wake() {
    if (m_wake_pipe[1] < 0)
        return;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost.
    ssize_t ignored = ::write(m_wake_pipe[1], &byte, 1);
    (void)ignored;
}

void tcTcp::drain_wake_pipe() {
    char bytes[64];
    // Reads until the pipe is empty; this ends because the pipe is non-blocking and read() then
    // fails instead of waiting.
    while (m_wake_pipe[0] >= 0 && ::read(m_wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

// Sleeps for up to ms but returns true early when wake() is called. With no pipe, poll() gets zero
// descriptors and is a plain sleep.
bool tcTcp::pause_ms(int ms) {
    pollfd pfd{m_wake_pipe[0], POLLIN, 0};
    const int rc = ::poll(&pfd, m_wake_pipe[0] >= 0 ? 1 : 0, ms < 0 ? 0 : ms);
    if (rc > 0) {
        drain_wake_pipe();
        return true;
    }
    return false;
}

// Returns a copy taken under the lock, so the caller can read it while the connection changes. An
// index out of range gives a default record.
tcTcp::tsTcpConn tcTcp::conn_snapshot(int conn) {
    tcMutexLocker guard(m_lock);
    if (conn < 0 || conn >= int(m_conns.size()))
        return {};
    return m_conns[size_t(conn)];
}

uint16_t tcTcp::current_port() {
    tcMutexLocker guard(m_lock);
    return m_port;
}

void tcTcp::clear_record(tsTcpConn& c, int index) {
    c = tsTcpConn{};
    c.index = index;
    c.sock = -1;
}

// The caller holds m_lock. The gap is measured before last_activity moves, otherwise it would be 0
// each time.
void tcTcp::record_activity(tsTcpConn& c) {
    const uint32_t now = tc_tick_ms();
    const uint32_t gap = tc_tick_elapsed(c.last_activity, now);
    if (gap > c.longest_gap_ms)
        c.longest_gap_ms = gap;
    c.last_activity = now;
}

// Ends a connection that has been silent for longer than the timeout; 0 turns the check off. With
// a timeout of 5000 ms, a gap of 5000 is kept and one of 5001 ends it. The lock is released before
// disconnect(), because that runs a callback which must not be called under it.
void tcTcp::test_activity(tsTcpConn& c, int conn) {
    bool expired = false;
    {
        tcMutexLocker guard(m_lock);
        if (!c.in_use)
            return;
        const uint32_t gap = tc_tick_elapsed(c.last_activity, tc_tick_ms());
        const uint32_t timeout = m_activity_timeout_ms.load();
        if (timeout != 0 && gap > timeout)
            expired = true;
        else if (gap > c.longest_gap_ms)
            c.longest_gap_ms = gap;
    }
    if (expired)
        disconnect(conn, TC_TCP_REASON_ACTIVITY);
}

// The caller holds m_lock. A negative socket is ignored, so connect_to can pass on the result of a
// failed socket() call.
void tcTcp::queue_close(int sock) {
    if (sock >= 0)
        m_close_queue.push_back({sock, true, true});
}

void tcTcp::drain_close_queue() {
    {
        // Tested first without m_send_lock, so that an empty queue does not make the receive
        // thread wait behind a sender that is sleeping between retries.
        tcMutexLocker guard(m_lock);
        if (m_close_queue.empty())
            return;
    }
    // A sender that picked up one of these sockets before its record was cleared still holds
    // the send lock; wait for it so that no socket number is reused under a send.
    std::vector<tsCloseEntry> queue;
    {
        tcMutexLocker send_guard(m_send_lock);
        tcMutexLocker guard(m_lock);
        queue.swap(m_close_queue);
    }
    for (const tsCloseEntry& e : queue) {
        if (e.shut_first)
            ::shutdown(e.sock, SHUT_RDWR);
        if (e.close)
            ::close(e.sock);
    }
}

// Ends one connection in the calling thread. The callback runs without m_lock and while the record
// is still filled in, so it can read the peer and the counters; in_use is then tested again,
// because the record may have been cleared during the callback. The socket is only queued here and
// is closed by a later drain_close_queue().
void tcTcp::disconnect(int conn, const char* reason) {
    if (conn < 0 || conn >= int(m_conns.size()))
        return;
    tsTcpConn& c = m_conns[size_t(conn)];
    {
        tcMutexLocker guard(m_lock);
        if (!c.in_use)
            return;
    }
    tcp_disconn_func(&c, reason ? reason : "");
    tcMutexLocker guard(m_lock);
    if (!c.in_use)
        return; // a callback closed it meanwhile
    queue_close(c.sock);
    clear_record(c, conn);
    // No live connection has generation 0, so a send still running on the old one stops updating
    // the counters of this record.
    m_generation[size_t(conn)] = 0;
}

// Leaves the work to the receive thread. Generation 0 means whichever connection is in the record
// when the request is applied. There is one slot, so a newer request replaces one not yet applied.
void tcTcp::request_disconnect(int conn, const char* reason) {
    if (conn < 0 || conn >= int(m_conns.size()))
        return;
    {
        tcMutexLocker guard(m_lock);
        m_pending_disconnect.pending = true;
        m_pending_disconnect.conn = conn;
        m_pending_disconnect.generation = 0;
        m_pending_disconnect.reason = reason ? reason : "";
    }
    wake();
}

void tcTcp::fail_send(int conn, uint32_t generation, const std::string& reason) {
    {
        tcMutexLocker guard(m_lock);
        m_pending_disconnect.pending = true;
        m_pending_disconnect.conn = conn;
        // Ties the request to the connection that failed, so it is dropped if the record has been
        // reused by the time it is applied.
        m_pending_disconnect.generation = generation;
        m_pending_disconnect.reason = reason;
    }
    wake();
}

void tcTcp::apply_pending_disconnect() {
    tsPendingDisconnect request;
    {
        tcMutexLocker guard(m_lock);
        if (!m_pending_disconnect.pending)
            return;
        // The slot is emptied before the generation test, so an outdated request is discarded and
        // not tried again. request.conn can be used as an index because both request_disconnect()
        // and send() check its range.
        request = m_pending_disconnect;
        m_pending_disconnect = tsPendingDisconnect{};
        // A failed send of an earlier connection must not end the current one.
        if (request.generation != 0 && request.generation != m_generation[size_t(request.conn)])
            return;
    }
    disconnect(request.conn, request.reason.c_str());
}

// Called from another thread while the receive thread runs, this only leaves a request and returns
// before anything is closed. In the receive thread, or when none is running, it closes at once.
void tcTcp::close_all() {
    const bool thread_alive = m_thread && !m_thread->exited();
    if (thread_alive && tc_thread_id() != m_rx_thread_id.load()) {
        // Only the receive thread closes sockets while it runs; it may be waiting on one.
        m_close_all_pending.store(true);
        wake();
        return;
    }
    close_all_now();
}

void tcTcp::apply_pending_close_all() {
    // exchange() takes the request and clears it in one step, so one that arrives during the
    // closing is kept for the next pass.
    if (m_close_all_pending.exchange(false))
        close_all_now();
}

// Closes all connections without calling tcp_disconn_func. A pending disconnect is dropped as
// well, since it would otherwise hit the next connection in that record.
void tcTcp::close_all_now() {
    {
        tcMutexLocker guard(m_lock);
        for (size_t i = 0; i < m_conns.size(); ++i) {
            if (!m_conns[i].in_use)
                continue;
            queue_close(m_conns[i].sock);
            clear_record(m_conns[i], int(i));
            m_generation[i] = 0;
        }
        m_pending_disconnect = tsPendingDisconnect{};
    }
    drain_close_queue();
}

// Returns 0 or an errno value. The socket is handed out through sock_out even on failure, and the
// caller has to queue it for closing.
int tcTcp::connect_socket(uint32_t addr, uint16_t port, int* sock_out) {
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    *sock_out = sock;
    if (sock < 0)
        return errno;
    const int on = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // An abortive close: a dead peer must not keep the socket in a closing state.
    const linger lg{1, 0};
    setsockopt(sock, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    const int nodelay = m_nodelay ? 1 : 0;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &nodelay, sizeof nodelay);
    // Set before connect(), because TCP agrees on window scaling in the handshake. A size of 0 or
    // less keeps the system's default.
    if (m_rx_buf_size > 0)
        setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &m_rx_buf_size, sizeof m_rx_buf_size);
    if (m_tx_buf_size > 0)
        setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &m_tx_buf_size, sizeof m_tx_buf_size);
    // Non-blocking, so connect() returns at once and the wait below can be broken off by a stop.
    fcntl(sock, F_SETFL, fcntl(sock, F_GETFL, 0) | O_NONBLOCK);

    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(addr);
    int rc = ::connect(sock, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    if (rc != 0 && errno != EINPROGRESS && errno != EWOULDBLOCK)
        return errno;
    if (rc != 0) {
        // Wait for the outcome; a wake-up for anything but stop keeps waiting.
        const int64_t deadline = monotonic_ms() + m_timing.connect_wait_ms;
        for (;;) {
            // Worked out again on each turn so that wake-ups do not lengthen the wait: with 3000
            // ms allowed and a wake-up after 1000, the next poll() gets 2000.
            const int64_t left = deadline - monotonic_ms();
            if (left <= 0 || stop_requested())
                return ETIMEDOUT;
            pollfd fds[2] = {{sock, POLLOUT, 0}, {m_wake_pipe[0], POLLIN, 0}};
            const int n = ::poll(fds, m_wake_pipe[0] >= 0 ? 2 : 1, int(left));
            if (n < 0 && errno != EINTR)
                return errno;
            // Emptying the pipe loses no request, since the requests themselves are stored
            // elsewhere and read again by the loop after this call.
            if (n > 0 && (fds[1].revents & POLLIN))
                drain_wake_pipe();
            if (n > 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)))
                break;
        }
        int so_error = 0;
        socklen_t len = sizeof so_error;
        // The socket also becomes writable when the attempt fails, so only SO_ERROR tells a
        // connection from a refusal.
        getsockopt(sock, SOL_SOCKET, SO_ERROR, &so_error, &len);
        if (so_error != 0)
            return so_error;
    }
    return 0;
}

// Returns the index of the record filled, or -1. When every record is busy, connection 0 is ended
// to make room. The connection attempt runs without m_lock, so senders and readers are not held up
// by it.
int tcTcp::connect_to(uint32_t addr, uint16_t port) {
    {
        bool all_busy = true;
        {
            tcMutexLocker guard(m_lock);
            for (const tsTcpConn& c : m_conns)
                all_busy = all_busy && c.in_use;
        }
        if (all_busy)
            disconnect(0, TC_TCP_REASON_RECONNECT);
    }
    pre_connect_hook();

    int sock = -1;
    if (connect_socket(addr, port, &sock) != 0) {
        tc_printf(PRINT_WARN, SOURCE, "Connect Failed - %s - ip:%s\n", m_name.c_str(),
                  tc_ipv4_text(addr).c_str());
        tcMutexLocker guard(m_lock);
        queue_close(sock);
        return -1;
    }
    tcMutexLocker guard(m_lock);
    for (size_t i = 0; i < m_conns.size(); ++i) {
        tsTcpConn& c = m_conns[i];
        if (c.in_use)
            continue;
        clear_record(c, int(i));
        c.in_use = true;
        c.sock = sock;
        c.peer_addr = addr;
        c.last_activity = tc_tick_ms();
        c.connect_count = ++m_connects;
        // 0 is reserved for "no connection", so a counter that wraps to 0 is stored as 1.
        m_generation[i] = m_connects == 0 ? 1 : m_connects;
        return int(i);
    }
    queue_close(sock); // a callback took the last record meanwhile
    return -1;
}

// One wait and at most one read for a connection. The socket number is copied under the lock and
// polled without it. If the socket reports nothing, the activity timeout is checked instead.
void tcTcp::receive_pass(int conn) {
    tsTcpConn& c = m_conns[size_t(conn)];
    int sock;
    {
        tcMutexLocker guard(m_lock);
        if (!c.in_use)
            return;
        sock = c.sock;
    }
    pollfd fds[2] = {{sock, POLLIN, 0}, {m_wake_pipe[0], POLLIN, 0}};
    const int n = ::poll(fds, m_wake_pipe[0] >= 0 ? 2 : 1, m_timing.rx_wait_ms);
    if (stop_requested())
        return;
    if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        ssize_t got;
        int err;
        {
            // The read cannot block with MSG_DONTWAIT, so the lock is held only briefly. errno is
            // saved at once, before unlocking or later calls can change it.
            tcMutexLocker guard(m_lock);
            got = ::recv(sock, m_rx_buf, RX_BUFFER_SIZE, MSG_DONTWAIT);
            err = errno;
            if (got > 0) {
                c.bytes_received += uint64_t(got);
                record_activity(c);
            }
        }
        if (stop_requested())
            return;
        if (got > 0) {
            // Ends the data with a NUL for text handling; a full read puts it at index
            // RX_BUFFER_SIZE, so the buffer needs one byte more than that.
            m_rx_buf[got] = 0;
            if (tcp_rx_func(&c, m_rx_buf, int(got)) != 0)
                disconnect(conn, TC_TCP_REASON_RX_CLOSE);
        } else if (got == 0) {
            // A read of 0 bytes means that the peer has closed its side in an orderly way.
            disconnect(conn, TC_TCP_REASON_SERVER_CLOSED);
        } else if (err != EAGAIN && err != EWOULDBLOCK && err != EINTR) {
            disconnect(
                conn,
                format_reason(TC_TCP_REASON_RECEIVE_FAILED, tc_socket_error_text(err)).c_str());
        }
        // A wake-up byte left in the pipe here makes the next wait return at once, so it is not
        // lost.
        return;
    }
    if (n > 0 && (fds[1].revents & POLLIN))
        drain_wake_pipe();
    test_activity(c, conn);
}

// Sends the whole message or returns -1, retrying when the socket buffer is full. Before start()
// it returns 0 without sending. m_send_lock is held until the end, even while sleeping, so
// messages from several threads do not mix and the socket is not closed meanwhile. m_lock is taken
// only for short updates, so receiving goes on.
int tcTcp::send(int conn, const void* bytes, int length) {
    if (!m_started.load())
        return 0;
    if (conn < 0 || conn >= int(m_conns.size()) || length < 0 || (length > 0 && !bytes))
        return -1;
    std::string reason;
    uint32_t generation;
    {
        tcMutexLocker send_guard(m_send_lock);
        tsTcpConn& c = m_conns[size_t(conn)];
        int sock;
        {
            tcMutexLocker guard(m_lock);
            if (!c.in_use)
                return -1;
            generation = m_generation[size_t(conn)];
            // A connection that a failed send has already condemned takes no more data.
            if (m_pending_disconnect.pending && m_pending_disconnect.conn == conn &&
                m_pending_disconnect.generation == generation)
                return -1;
            sock = c.sock;
        }
        const auto* p = static_cast<const uint8_t*>(bytes);
        int left = length;
        int attempts = 0;
        for (;;) {
            if (left == 0) {
                tcMutexLocker guard(m_lock);
                // The record may have been cleared or reused during the send; counting only for
                // the same generation keeps the new connection's figures right.
                if (m_generation[size_t(conn)] == generation)
                    ++c.messages_sent;
                return 0;
            }
            // MSG_NOSIGNAL turns a broken connection into an error code; without it SIGPIPE could
            // end the process.
            const ssize_t n = ::send(sock, p, size_t(left), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                reason = format_reason(TC_TCP_REASON_SEND_ERROR, tc_socket_error_text(errno));
                break;
            }
            if (n > 0) {
                p += n;
                left -= int(n);
                {
                    tcMutexLocker guard(m_lock);
                    if (m_generation[size_t(conn)] == generation)
                        c.bytes_sent += uint64_t(n);
                }
                // Progress counts as one attempt, and only when it comes first; later progress
                // neither adds to the count nor resets it. With a limit of 3, a partial write
                // followed by two stalls gives up, as do three stalls from the start.
                if (attempts == 0)
                    attempts = 1;
            } else {
                ++attempts;
                {
                    tcMutexLocker guard(m_lock);
                    if (m_generation[size_t(conn)] == generation)
                        ++c.stalled_sends;
                }
            }
            if (left > 0 && attempts >= m_timing.send_max_attempts) {
                reason = TC_TCP_REASON_SEND_RETRIES;
                break;
            }
            if (n <= 0)
                usleep(useconds_t(m_timing.send_retry_wait_ms) * 1000u);
        }
    }
    // Called after m_send_lock is released. The connection itself is ended by the receive thread,
    // which also runs the disconnect callback.
    fail_send(conn, generation, reason);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// tcTcpClient

tcTcpClient::tcTcpClient(const char* name, const char* server, uint16_t port,
                         uint32_t activity_timeout_ms)
    : tcTcp(name, 1, port, activity_timeout_ms), m_server(tc_ipv4_from_text(server)) {}

tcTcpClient::~tcTcpClient() {
    // The receive loop uses members of this class, so the thread must end before they are
    // destroyed; the stop() in the base destructor would come too late.
    stop();
}

uint32_t tcTcpClient::server_addr() {
    tcMutexLocker guard(m_lock);
    // Reports a change as soon as it is requested, even before the receive thread has applied it.
    return m_change.pending ? m_change.addr : m_server;
}

uint16_t tcTcpClient::current_port() {
    tcMutexLocker guard(m_lock);
    return m_change.pending ? m_change.port : m_port;
}

// Before the start, the address is stored directly. After it, the change is left for rx_loop,
// which must end the old connection before it uses the new address. Null or an unreadable address
// becomes 0 and stops further connecting.
void tcTcpClient::set_server(const char* server, uint16_t port) {
    const uint32_t addr = tc_ipv4_from_text(server);
    tcMutexLocker guard(m_lock);
    if (!started()) {
        m_server = addr;
        m_port = port;
        return;
    }
    // Compared with the latest target, not only the one in use. If A is in use and B is pending,
    // asking for A again replaces B; rx_loop then finds no difference and keeps the connection.
    const uint32_t target = m_change.pending ? m_change.addr : m_server;
    const uint16_t target_port = m_change.pending ? m_change.port : m_port;
    if (addr == target && port == target_port)
        return;
    tc_printf(PRINT_INFO, "tcTcp", "Interface %s server change: %d.%d.%d.%d:%d\n", name().c_str(),
              int(addr >> 24), int((addr >> 16) & 0xFF), int((addr >> 8) & 0xFF), int(addr & 0xFF),
              int(port));
    m_change.pending = true;
    m_change.addr = addr;
    m_change.port = port;
    wake();
}

void tcTcpClient::rx_loop() {
    // The first attempt of a start (at start-up, or when on-line mode is turned on) goes out at
    // once; the pause comes between attempts, as the processor expects.
    bool first_attempt = true;
    while (!stop_requested()) {
        bool changed = false;
        {
            tcMutexLocker guard(m_lock);
            if (m_change.pending) {
                changed = m_change.addr != m_server || m_change.port != m_port;
                m_server = m_change.addr;
                m_port = m_change.port;
                m_change.pending = false;
            }
        }
        // Done before the pending disconnect, so that a failed send on the old server's connection
        // finds its generation gone and is dropped.
        if (changed)
            disconnect(0, TC_TCP_REASON_SERVER_CHANGE);
        apply_pending_disconnect();
        apply_pending_close_all();

        uint32_t server;
        uint16_t port;
        bool connected;
        {
            tcMutexLocker guard(m_lock);
            server = m_server;
            port = m_port;
            connected = m_conns[0].in_use;
        }
        // Drained before the server test: a connection ended by a change to "no server"
        // must still be closed towards its peer.
        drain_close_queue();
        if (server == 0) {
            // The wake-up from set_server() ends this pause early, so a newly given server is
            // tried without waiting it out.
            pause_ms(timing().connect_pause_ms);
            continue;
        }
        if (connected) {
            receive_pass(0);
            continue;
        }

        if (!first_attempt)
            pause_ms(timing().connect_pause_ms);
        if (stop_requested())
            break;
        {
            // A change that arrived during the pause is applied first.
            tcMutexLocker guard(m_lock);
            // server and port were copied before the pause and would be out of date, so the loop
            // starts again.
            if (m_change.pending)
                continue;
        }
        first_attempt = false;
        const int conn = connect_to(server, port);
        // Runs without m_lock and before the first receive_pass(), so the callback comes ahead of
        // any received data.
        if (conn >= 0 && !stop_requested())
            (void)tcp_connect_func(&m_conns[size_t(conn)]);
    }
    // Closes sockets queued in the last pass. A connection still open stays in its record until
    // close_all_now().
    drain_close_queue();
}
