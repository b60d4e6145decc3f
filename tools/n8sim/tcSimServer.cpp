/*
 * Drives the listener, the client sockets and the processor's periodic work from one poll loop.
 * start() opens the descriptors and the helpers, then the thread; a step that fails undoes the
 * earlier ones through stop(). Received bytes pass through a client's parser into m_processor,
 * whose replies come back through send_frame() into that client's queue for flush_client() to
 * write. Faults and socket errors only set flags on the client; loop() acts on them at the top of
 * its next round, so no client is destroyed while a callback still holds a reference to it.
 */
#include "tcSimServer.h"

#include "tcPrintHooks.h"
#include "tcTcp.h"
#include "tcTick.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using tcIddApGui::tsGenericMsg;

namespace {

bool set_nonblocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::string addr_text(uint32_t addr, uint16_t port) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u:%u", addr >> 24, (addr >> 16) & 0xFF,
                  (addr >> 8) & 0xFF, addr & 0xFF, port);
    return buf;
}

} // namespace

// The processor gets the member m_opt, not the argument; m_opt is declared before m_processor in
// the class and so is already built here.
tcSimServer::tcSimServer(const tsSimOptions& options) : m_opt(options), m_processor(m_opt, this) {}

tcSimServer::~tcSimServer() {
    stop();
}

void tcSimServer::log(const char* fmt, ...) const {
    if (m_opt.quiet)
        return;
    va_list args;
    va_start(args, fmt);
    tc_vprintf(PRINT_INFO, "n8sim", fmt, args);
    va_end(args);
}

int tcSimServer::start() {
    if (m_thread)
        return 0;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(m_opt.port);
    if (inet_pton(AF_INET, m_opt.bind.c_str(), &sa.sin_addr) != 1) {
        m_error = "not an IPv4 address: " + m_opt.bind;
        return -1;
    }
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (m_listen >= 0)
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The listener must not block, because accept_clients() calls accept4() until it fails and
    // would otherwise hang the service thread.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(m_listen, 16) != 0 || !set_nonblocking(m_listen)) {
        m_error = "cannot listen on " + m_opt.bind + ":" + std::to_string(m_opt.port) + ": " +
                  std::strerror(errno);
        stop();
        return -1;
    }
    // Reads the bound address back, which turns a requested port 0 into the real one. The same sa,
    // with its port cleared, later binds the meter socket.
    socklen_t len = sizeof sa;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
    m_port.store(ntohs(sa.sin_port));

    if (m_opt.gui_peers && !m_peers) {
        m_peers =
            std::make_unique<tcSimGuiPeers>(m_processor.mac(), m_opt.netconfig_notice, m_opt.quiet);
        m_peers->set_rds_edits(m_opt.rds_edit_ms);
        m_peers->set_rec_refuse(m_opt.rec_refuse);
        m_peers->start(tc_ipv4_from_text(m_opt.nic.c_str()), m_opt.g2g_port);
    }

    if (m_opt.locator && !m_locator) {
        m_locator =
            std::make_unique<tcSimLocator>(tc_ipv4_from_text(m_opt.bind.c_str()), m_processor.mac(),
                                           m_opt.locator_garbage, m_opt.quiet);
        if (!m_locator->set_script(m_opt.locator_script, m_opt.locator_step_ms)) {
            m_error = "--locator-script: steps are rename=NAME or remove, split by commas";
            stop();
            return -1;
        }
        if (m_locator->start(m_opt.locator_port) != 0) {
            m_error = "cannot open the locator port " + std::to_string(m_opt.locator_port);
            stop();
            return -1;
        }
    }

    // Meter datagrams leave from the listening address, so that the application, which takes
    // them only from the processor it is connected to, accepts them.
    m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sa.sin_port = 0;
    if (m_udp < 0 || ::bind(m_udp, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        !set_nonblocking(m_udp)) {
        m_error = std::string("cannot open the meter socket: ") + std::strerror(errno);
        stop();
        return -1;
    }
    if (pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        m_error = std::string("cannot create the wake pipe: ") + std::strerror(errno);
        stop();
        return -1;
    }
    // Cleared before the thread starts, since loop() tests it first; this is also what lets
    // start() work again after a stop().
    m_stop.store(false);
    m_thread = new tcServiceThread(*this);
    if (m_thread->start() != 0) {
        m_error = "cannot start the service thread";
        delete m_thread;
        m_thread = nullptr;
        stop();
        return -1;
    }
    return 0;
}

// Doubles as the cleanup of a start() that failed half way, so each part copes with never having
// been opened: descriptors are tested against -1 and the thread against null.
void tcSimServer::stop() {
    m_stop.store(true);
    m_peers.reset();
    m_locator.reset();
    if (m_thread) {
        // m_stop is already set when this byte arrives, so the loop wakes from poll(), sees the
        // flag and leaves.
        const char byte = 1;
        ssize_t ignored = ::write(m_wake[1], &byte, 1);
        (void)ignored;
        m_thread->stop();
        // The wake-up ends the loop's wait at once.
        while (!m_thread->exited())
            usleep(1000);
        delete m_thread; // joins
        m_thread = nullptr;
    }
    // The service thread has ended by now, so the owner's thread may touch m_clients.
    while (!m_clients.empty())
        close_client(m_clients.begin()->first, "simulator stopped");
    for (int* fd : {&m_listen, &m_udp, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void tcSimServer::loop() {
    std::vector<pollfd> fds;
    std::vector<int> ids;
    while (!m_stop.load()) {
        // The result is the poll timeout in milliseconds. Ticking before the flush lets frames
        // queued by the tick go out in this round instead of after the wait.
        const int wait = m_processor.tick(tc_tick_ms());

        // Write what is queued; close what is finished.
        std::vector<int> done;
        // The ids are collected first because close_client() erases from the map being walked. A
        // closing client waits until its queue is empty; a dead one goes at once, with output
        // unsent.
        for (auto& [id, c] : m_clients) {
            flush_client(*c);
            if (c->dead || (c->closing && c->out_pos == c->out.size()))
                done.push_back(id);
        }
        for (int id : done)
            close_client(id, m_clients[id]->dead ? m_clients[id]->why : "dropped as asked");

        fds.clear();
        ids.clear();
        fds.push_back({m_wake[0], POLLIN, 0});
        fds.push_back({m_listen, POLLIN, 0});
        for (auto& [id, c] : m_clients) {
            // POLLOUT is asked for only while output waits: an idle socket is nearly always
            // writable, and poll() would return at once in every round.
            const bool pending = c->out_pos < c->out.size();
            fds.push_back({c->fd, short(POLLIN | (pending ? POLLOUT : 0)), 0});
            ids.push_back(id);
        }
        if (::poll(fds.data(), nfds_t(fds.size()), wait) < 0 && errno != EINTR)
            break;
        if (fds[0].revents) {
            char buf[64];
            while (::read(m_wake[0], buf, sizeof buf) > 0) {
            }
        }
        if (m_stop.load())
            break;
        if (fds[1].revents & POLLIN)
            accept_clients();
        // Client i sits at fds[i + 2], behind the wake pipe and the listener. Clients accepted
        // just above are not in ids and get their first poll in the next round.
        for (size_t i = 0; i < ids.size(); i++) {
            const auto it = m_clients.find(ids[i]);
            if (it == m_clients.end())
                continue;
            tsClient& c = *it->second;
            const short ev = fds[i + 2].revents;
            // A hang-up or error also goes to read_client(), where recv() reports it and the
            // client is marked dead.
            if (ev & (POLLIN | POLLHUP | POLLERR))
                read_client(c);
            if ((ev & POLLOUT) && !c.dead)
                flush_client(c);
        }
    }
}

void tcSimServer::accept_clients() {
    for (;;) {
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        const int fd = ::accept4(m_listen, reinterpret_cast<sockaddr*>(&sa), &len,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        const uint32_t addr = ntohl(sa.sin_addr.s_addr);
        const uint16_t port = ntohs(sa.sin_port);
        // Counts refused connections too, so accepted_count() can exceed the number of clients
        // ever served.
        m_accepted.fetch_add(1);
        const bool away = m_processor.rebooting();
        if (int(m_clients.size()) >= m_opt.max_clients || m_opt.drop_after == 0 || away) {
            log("connection from %s closed at once (%s)", addr_text(addr, port).c_str(),
                away                    ? "restarting"
                : m_opt.drop_after == 0 ? "--drop-after 0"
                                        : "too many clients");
            ::close(fd);
            continue;
        }
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto c = std::make_unique<tsClient>();
        // Ids count up and are not taken from the descriptor, which the system reuses; a late call
        // with an old id finds no client rather than a newer one.
        c->id = m_next_id++;
        c->fd = fd;
        c->addr = addr;
        c->peer_port = port;
        const int id = c->id;
        c->parser = std::make_unique<tcIddApGui::tcCmndRecvState>(
            [this](int conn, const tsGenericMsg& msg) {
                m_processor.frame_received(conn, msg, tc_tick_ms());
            });
        c->parser->reset(id);
        // The client must be in the map before client_connected() runs, because send_frame() drops
        // frames for an id it cannot find.
        m_clients[id] = std::move(c);
        m_client_count.store(int(m_clients.size()));
        log("client %d connected from %s%s", id, addr_text(addr, port).c_str(),
            m_opt.silent ? " (silent)" : "");
        // A silent processor takes the connection and never starts a session.
        if (!m_opt.silent)
            m_processor.client_connected(id, addr, tc_tick_ms());
    }
}

void tcSimServer::read_client(tsClient& c) {
    uint8_t buf[4096];
    for (;;) {
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n > 0) {
            m_bytes_in.fetch_add(uint64_t(n));
            // A silent simulator still reads and counts the bytes but discards them, so the
            // client's sends do not back up.
            if (!m_opt.silent)
                c.parser->feed(buf, size_t(n));
            // feed() can reach send_frame() through the processor, and that marks the client dead
            // when its queue is over the limit.
            if (c.dead)
                return;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        c.dead = true;
        c.why = n == 0 ? "closed by the client" : "receive failed";
        return;
    }
}

// Writes until the queue is empty or the socket is full; out_pos marks how far it got.
// MSG_NOSIGNAL turns a broken connection into an error return instead of a SIGPIPE that would end
// the process.
void tcSimServer::flush_client(tsClient& c) {
    while (c.out_pos < c.out.size()) {
        const ssize_t n = ::send(c.fd, c.out.data() + c.out_pos, c.out.size() - c.out_pos,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c.out_pos += size_t(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            break;
        c.dead = true;
        c.why = "send failed";
        return;
    }
    // After a partial write the sent bytes are cut off only beyond 64 KiB, so that a slow client
    // does not cause the rest to be moved after each small send.
    if (c.out_pos == c.out.size()) {
        c.out.clear();
        c.out_pos = 0;
    } else if (c.out_pos > (64u << 10)) {
        c.out.erase(c.out.begin(), c.out.begin() + long(c.out_pos));
        c.out_pos = 0;
    }
}

void tcSimServer::close_client(int id, const char* why) {
    const auto it = m_clients.find(id);
    if (it == m_clients.end())
        return;
    // Taken out of the map before client_gone(), so output for this id during that call finds
    // nothing to write to. The local pointer keeps the client alive until its descriptors are
    // closed.
    std::unique_ptr<tsClient> c = std::move(it->second);
    m_clients.erase(it);
    m_client_count.store(int(m_clients.size()));
    if (!m_opt.silent)
        m_processor.client_gone(id);
    ::close(c->fd);
    if (c->meter_fd >= 0)
        ::close(c->meter_fd);
    log("client %d closed: %s", id, why);
}

void tcSimServer::send_frame(int client, const tsGenericMsg& msg, int length) {
    const auto it = m_clients.find(client);
    if (it == m_clients.end() || !tcIddApGui::valid_length(length))
        return;
    tsClient& c = *it->second;
    if (c.stalled || c.closing || c.dead)
        return;
    // With a value of 2, two frames go out whole and the third is cut: of 101 bytes, 50 are
    // queued.
    if (m_opt.stall_mid_frame >= 0 && c.frames_sent == m_opt.stall_mid_frame) {
        // Half a frame, then nothing: the client's parser waits in mid-frame for ever.
        c.out.insert(c.out.end(), msg.bytes, msg.bytes + length / 2);
        c.stalled = true;
        log("client %d: stalled in the middle of frame %d as asked", client, c.frames_sent + 1);
        return;
    }
    // Only unsent bytes count towards the limit, not the sent ones still at the front of the
    // buffer.
    if (c.out.size() - c.out_pos + size_t(length) > MAX_PENDING_OUTPUT) {
        c.dead = true;
        c.why = "the client does not read";
        return;
    }
    c.out.insert(c.out.end(), msg.bytes, msg.bytes + length);
    c.frames_sent++;
    if (m_opt.drop_after > 0 && c.frames_sent >= m_opt.drop_after)
        c.closing = true;
    // Meters run on their own clock: counting them would make the drop point a race.
    if (msg.msg_id() != tcApMessages::MSG_METERS && m_drop_countdown.load() > 0 &&
        m_drop_countdown.fetch_sub(1) == 1) {
        c.closing = true;
        log("client %d: dropped after the frames asked for", client);
    }
}

void tcSimServer::drop_client(int client) {
    const auto it = m_clients.find(client);
    if (it != m_clients.end())
        it->second->closing = true;
}

// Returns false only when the client's host refused an earlier datagram; a missing or closing
// client and a failed socket setup all report true.
bool tcSimServer::send_meter_datagram(int client, const uint8_t* msg, int length) {
    const auto it = m_clients.find(client);
    if (it == m_clients.end())
        return true;
    tsClient& c = *it->second;
    if (c.stalled || c.closing || c.dead)
        return true;
    if (c.meter_fd < 0) {
        // From the listening address, like the shared meter socket.
        sockaddr_in from{};
        socklen_t len = sizeof from;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(c.addr);
        to.sin_port = htons(m_opt.meter_port);
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return true;
        // Copies the address of m_udp but clears the port, so the system picks a free one for each
        // client.
        bool ok = ::getsockname(m_udp, reinterpret_cast<sockaddr*>(&from), &len) == 0;
        from.sin_port = 0;
        ok = ok && ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
             ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
        if (!ok) {
            ::close(fd);
            return true;
        }
        c.meter_fd = fd;
    }
    // A full socket buffer loses this message; the next one follows.
    if (::send(c.meter_fd, msg, size_t(length), MSG_DONTWAIT) < 0 && errno == ECONNREFUSED)
        return false;
    return true;
}
