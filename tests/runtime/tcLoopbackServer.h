#pragma once
// A plain TCP server on 127.0.0.1 for tests: listens on a free port, accepts, reads and
// writes raw bytes, closes gently or abortively. Every wait has a deadline; nothing sleeps.

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

class tcLoopbackServer {
public:
    // rcvbuf > 0 shrinks the receive buffer of accepted sockets (to make a peer that stalls
    // a sender quickly).
    explicit tcLoopbackServer(int rcvbuf = 0) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (rcvbuf > 0)
            setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(m_listen, 8);
        socklen_t len = sizeof sa;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
        m_port = ntohs(sa.sin_port);
    }
    ~tcLoopbackServer() {
        for (int fd : m_accepted)
            if (fd >= 0)
                ::close(fd);
        if (m_listen >= 0)
            ::close(m_listen);
    }
    tcLoopbackServer(const tcLoopbackServer&) = delete;
    tcLoopbackServer& operator=(const tcLoopbackServer&) = delete;

    uint16_t port() const { return m_port; }

    // The next connection, or -1 when none arrives in time.
    int accept_one(int timeout_ms = 5000) {
        pollfd pfd{m_listen, POLLIN, 0};
        if (::poll(&pfd, 1, timeout_ms) <= 0)
            return -1;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            m_accepted.push_back(fd);
        return fd;
    }

    // Reads whatever arrives within timeout_ms (at most max bytes); "" on time-out or EOF.
    static std::string read_some(int fd, int timeout_ms = 5000, size_t max = 65536) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, timeout_ms) <= 0)
            return {};
        std::string buf(max, '\0');
        const ssize_t n = ::recv(fd, &buf[0], max, 0);
        buf.resize(n > 0 ? size_t(n) : 0);
        return buf;
    }

    // Reads exactly n bytes before the deadline; what arrived otherwise.
    static std::string read_exact(int fd, size_t n, int timeout_ms = 5000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        std::string out;
        while (out.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                break;
            const std::string part = read_some(fd, int(left), n - out.size());
            if (part.empty())
                break;
            out += part;
        }
        return out;
    }

    // True when the peer has closed (EOF or reset) before the deadline.
    static bool wait_closed(int fd, int timeout_ms = 5000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        char buf[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            pollfd pfd{fd, POLLIN, 0};
            if (left <= 0 || ::poll(&pfd, 1, int(left)) <= 0)
                return false;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return true;
        }
    }

    static bool write_all(int fd, const void* data, size_t n) {
        const auto* p = static_cast<const char*>(data);
        while (n > 0) {
            const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
            if (k < 0 && errno == EINTR)
                continue;
            if (k <= 0)
                return false;
            p += k;
            n -= size_t(k);
        }
        return true;
    }
    static bool write_all(int fd, const std::string& s) {
        return write_all(fd, s.data(), s.size());
    }

    // Closes gently (FIN) or abortively (RST).
    void close_fd(int fd, bool abortive = false) {
        if (abortive) {
            const linger lg{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
        }
        ::close(fd);
        for (int& a : m_accepted)
            if (a == fd)
                a = -1;
    }

    // Stops listening: later connection attempts are refused.
    void stop_listening() {
        if (m_listen >= 0)
            ::close(m_listen);
        m_listen = -1;
    }

private:
    int m_listen = -1;
    uint16_t m_port = 0;
    std::vector<int> m_accepted;
};

// A port on 127.0.0.1 that nothing listens on (bound, then released).
inline uint16_t tc_unused_loopback_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}
