/*
 * Plays the processor's end of the link. One thread polls the listening socket, a wake pipe and
 * the current client, and feeds received bytes to the frame parser, whose callback records each
 * frame and then runs the script. Other threads do not close the client themselves: they leave a
 * request in m_close_request, write to the pipe and wait on m_cond. m_mutex guards the shared
 * state; m_send_mutex, taken before it, keeps the client socket open and frames whole during a
 * send. The wait functions sleep on m_cond, which is notified after connections, frames and
 * closes.
 */
#include "tcScriptedPeer.h"

#include "tcMeterRecv.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using tcIddApGui::tsGenericMsg;

// The parser calls this back from within feed(), so on_frame() and the script run on the thread of
// loop().
tcScriptedPeer::tcScriptedPeer()
    : m_parser([this](int, const tsGenericMsg& msg) { on_frame(msg); }) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(m_listen, 4);
    socklen_t len = sizeof sa;
    // The address was bound with port 0, so the kernel chose a free port; this reads back which
    // one.
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
    m_port = ntohs(sa.sin_port);
    // Non-blocking, so that loop() can read the pipe until it is empty without getting stuck.
    if (pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0)
        m_wake[0] = m_wake[1] = -1;
    // Started last, because the loop uses the listening socket and the pipe without a lock.
    m_thread = std::thread([this] { loop(); });
}

tcScriptedPeer::~tcScriptedPeer() {
    // Set before the wake byte is written, so the woken loop sees it at once and not after its
    // poll timeout. Once the thread is joined nobody else uses the sockets, and they are closed
    // without locks.
    m_stop.store(true);
    const char byte = 1;
    ssize_t ignored = ::write(m_wake[1], &byte, 1);
    (void)ignored;
    m_thread.join();
    if (m_client >= 0)
        ::close(m_client);
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void tcScriptedPeer::set_script(tfScript script) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script = std::move(script);
}

void tcScriptedPeer::set_deaf(bool deaf, int rcvbuf) {
    m_deaf_rcvbuf.store(rcvbuf);
    m_deaf.store(deaf);
    // Turning deafness off resumes reading but leaves the listener's buffer small.
    if (deaf && rcvbuf > 0) // accepted sockets inherit the listener's buffer size
        setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
}

void tcScriptedPeer::loop() {
    uint8_t buf[4096];
    while (!m_stop.load()) {
        int client;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A copy lets poll run without the lock. It stays valid because the client is only
            // closed or replaced on this thread, or after the join.
            client = m_client;
        }
        // A deaf peer asks for no events on the client, yet poll still reports errors and hangups
        // there.
        pollfd fds[3] = {{m_listen, POLLIN, 0},
                         {m_wake[0], POLLIN, 0},
                         {client, short(m_deaf.load() ? 0 : POLLIN), 0}};
        // A timeout or an interrupted poll just goes round again, which also rechecks m_stop at
        // least once a second.
        if (::poll(fds, client >= 0 ? 3 : 2, 1000) <= 0)
            continue;
        if (fds[1].revents & POLLIN) {
            while (::read(m_wake[0], buf, sizeof buf) > 0) {
            }
            // Closing here, on the thread that polls the socket, means no fd number is
            // reused under a poll or a read.
            std::lock_guard<std::mutex> send_lock(m_send_mutex);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_close_request != 0 && m_client >= 0) {
                if (m_close_request == 2) {
                    // Lingering switched on with a time of 0 makes close() send an RST instead of
                    // a FIN.
                    const linger lg{1, 0};
                    setsockopt(m_client, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
                }
                ::close(m_client);
                m_client = -1;
            }
            // Cleared even when there was no client to close, since close_client() waits for the
            // 0.
            m_close_request = 0;
            m_cond.notify_all();
            continue;
        }
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard<std::mutex> send_lock(m_send_mutex);
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_client >= 0)
                    ::close(m_client);
                m_client = fd;
                m_client_gone = false;
                // Drops a frame left half read by the old connection, which would otherwise
                // swallow the first bytes of the new one.
                m_parser.reset(0);
                m_connections.fetch_add(1);
                m_cond.notify_all();
            }
            continue;
        }
        if (client >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n > 0) {
                // No lock may be held here: on_frame() takes m_mutex, and a script that sends
                // takes m_send_mutex.
                m_parser.feed(buf, size_t(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                std::lock_guard<std::mutex> send_lock(m_send_mutex);
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_client == client) {
                    ::close(m_client);
                    m_client = -1;
                    // Set only when recv() reports the end or an error, not when close_client() or
                    // a newer connection closes the socket.
                    m_client_gone = true;
                    m_cond.notify_all();
                }
            }
        }
    }
}

void tcScriptedPeer::on_frame(const tsGenericMsg& msg) {
    // Copied under the lock and run outside it. Scripts may call send_frame() or close_client(),
    // which lock m_mutex themselves and would deadlock if it were still held.
    tfScript script;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(
            {msg.msg_id(), std::vector<uint8_t>(msg.bytes, msg.bytes + msg.length())});
        script = m_script;
    }
    m_cond.notify_all();
    if (script)
        script(*this, msg);
}

bool tcScriptedPeer::wait_connections(int n, int timeout_ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return m_connections.load() >= n; });
}

bool tcScriptedPeer::wait_client_gone(int timeout_ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return m_client_gone; });
}

std::vector<uint8_t> tcScriptedPeer::frame(uint16_t id, const std::vector<uint8_t>& payload) {
    // The length field counts the header too: id 0x1102 without payload gives A5 A5 06 00 02 11.
    // It has 16 bits, so the total must not exceed 65535.
    const size_t total = tcIddApGui::HEADER_LEN + payload.size();
    std::vector<uint8_t> out = {
        0xA5, 0xA5, uint8_t(total), uint8_t(total >> 8), uint8_t(id), uint8_t(id >> 8)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

bool tcScriptedPeer::send_frame(uint16_t id, const std::vector<uint8_t>& payload) {
    return send_raw(frame(id, payload));
}

bool tcScriptedPeer::send_raw(const std::vector<uint8_t>& bytes) {
    return send_raw(bytes.data(), bytes.size());
}

bool tcScriptedPeer::send_raw(const void* bytes, size_t length) {
    // The loop closes the socket only under the send lock, so it stays ours while we send.
    std::lock_guard<std::mutex> send_lock(m_send_mutex);
    int client;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        client = m_client;
    }
    if (client < 0)
        return false;
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
        // MSG_NOSIGNAL turns a closed connection into an error return; without it SIGPIPE would
        // end the test program. A send may take only part of the bytes, hence the loop.
        const ssize_t n = ::send(client, p, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        length -= size_t(n);
    }
    return true;
}

void tcScriptedPeer::close_client(bool abortive) {
    // Waiting for the loop from its own thread could only end at the deadline.
    if (std::this_thread::get_id() == m_thread.get_id()) {
        // From a script: the loop is ours, close at once.
        std::lock_guard<std::mutex> send_lock(m_send_mutex);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_client >= 0) {
            if (abortive) {
                const linger lg{1, 0};
                setsockopt(m_client, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
            }
            ::close(m_client);
            m_client = -1;
        }
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // The request is made under the lock, which the loop also needs to serve it. It is released
    // only inside wait_for, so the notification cannot be missed.
    m_close_request = abortive ? 2 : 1;
    const char byte = 1;
    ssize_t ignored = ::write(m_wake[1], &byte, 1);
    (void)ignored;
    m_cond.wait_for(lock, std::chrono::seconds(5), [&] { return m_close_request == 0; });
}

std::vector<tcScriptedPeer::tsFrame> tcScriptedPeer::frames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

bool tcScriptedPeer::wait_frames(size_t n, int timeout_ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return m_frames.size() >= n; });
}

bool tcScriptedPeer::wait_frame_id(uint16_t id, int timeout_ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        // Searches all frames recorded so far, so one that came before the call satisfies it at
        // once.
        for (const tsFrame& f : m_frames)
            if (f.id == id)
                return true;
        return false;
    });
}

std::vector<uint8_t> tcScriptedPeer::meter_msg(uint8_t tag, int size, uint8_t seed) {
    std::vector<uint8_t> m(size_t(size), 0);
    std::memcpy(m.data(), tcMeterRecv::MAGIC, tcMeterRecv::MAGIC_LEN);
    m[tcMeterRecv::OFS_VERSION] = tcMeterRecv::FORMAT_VERSION;
    m[tcMeterRecv::OFS_TAG] = tag;
    // Patterns depend on seed and offset and wrap at 256: with seed 7, byte 48 holds 55, byte 144
    // holds 7 and byte 145 holds 10. Bytes 18 to 47 stay zero.
    for (int i = 48; i < 142 && i < size; ++i)
        m[size_t(i)] = uint8_t(seed + i);
    const int analysis = size - tcMeterRecv::FIXED_PART;
    // A message shorter than the fixed part gets no length field, which may lie past its end.
    if (analysis >= 0) {
        m[tcMeterRecv::OFS_ANALYSIS_LEN] = uint8_t(analysis);
        m[tcMeterRecv::OFS_ANALYSIS_LEN + 1] = uint8_t(analysis >> 8);
        for (int i = 0; i < analysis; ++i)
            m[size_t(tcMeterRecv::FIXED_PART + i)] = uint8_t(seed + 3 * i);
    }
    return m;
}

bool tcScriptedPeer::send_meter_udp(uint16_t port, const std::vector<uint8_t>& msg) {
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const ssize_t n = ::sendto(sock, msg.data(), msg.size(), 0,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(sock);
    // True means the local stack took the whole datagram, not that a receiver got it.
    return n == ssize_t(msg.size());
}

bool tcScriptedPeer::send_meters_tcp(const std::vector<uint8_t>& msg) {
    std::vector<uint8_t> payload = {0, 0}; // +6 two bytes before the message at +8
    payload.insert(payload.end(), msg.begin(), msg.end());
    return send_frame(0x1102, payload);
}
