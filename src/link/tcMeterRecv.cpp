#include "tcMeterRecv.h"

#include "tcLinkHealth.h"
#include "tcMeterDecoder.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

const char tcMeterRecv::MAGIC[MAGIC_LEN + 1] = "__N2_METER_MSG__";

namespace {
// GCC expands a memcpy of a known or bounded size into "rep movsq", several times slower than
// the library's vector copy at 1168 bytes; keep the size opaque so the library does the copy.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((noipa))
#endif
void copy_bytes(void* dest, const void* src, size_t n) {
    std::memcpy(dest, src, n);
}
} // namespace

tcMeterRecv::tcMeterRecv() : tcMeterRecv(tsConfig{}) {}

tcMeterRecv::tcMeterRecv(const tsConfig& config, tfNotify notify, void* user)
    : m_config(config), m_notify(notify), m_user(user) {
    open_socket();
    if (m_sock < 0)
        return; // no UDP meters; the TCP path still works
    if (pipe2(m_wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        m_wake_pipe[0] = m_wake_pipe[1] = -1;
    m_thread = new tcMeterThrd(*this);
    if (m_thread->start() != 0) {
        delete m_thread;
        m_thread = nullptr;
    }
}

tcMeterRecv::~tcMeterRecv() {
    stop();
}

void tcMeterRecv::open_socket() {
    for (int i = 0; i < m_config.port_count; ++i) {
        const int port = int(m_config.first_port) + i;
        if (port > 65535)
            break;
        const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (sock < 0)
            continue;
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(uint16_t(port));
        sa.sin_addr.s_addr = htonl(m_config.bind_addr);
        if (::bind(sock, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) {
            // Read back: a first port of 0 lets the system choose.
            socklen_t len = sizeof sa;
            getsockname(sock, reinterpret_cast<sockaddr*>(&sa), &len);
            m_sock = sock;
            m_port = ntohs(sa.sin_port);
            return;
        }
        ::close(sock);
    }
}

void tcMeterRecv::stop() {
    m_stop.store(true);
    if (m_thread) {
        if (m_wake_pipe[1] >= 0) {
            const char byte = 1;
            ssize_t ignored = ::write(m_wake_pipe[1], &byte, 1);
            (void)ignored;
        }
        m_thread->stop();
        // The wake-up ends the loop's wait at once; the loop returns within microseconds.
        while (!m_thread->exited())
            usleep(1000);
        delete m_thread; // joins
        m_thread = nullptr;
    }
    if (m_sock >= 0)
        ::close(m_sock);
    m_sock = -1;
    for (int& fd : m_wake_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

uint16_t tcMeterRecv::next_request() {
    return uint16_t(m_request.fetch_add(1) + 1);
}

void tcMeterRecv::count_drop(int why) {
    m_dropped.fetch_add(1);
    if (tcLinkHealth* h = m_health.load())
        h->meter_dropped(tcLinkHealth::teDrop(why));
}

int tcMeterRecv::accept(const uint8_t* msg, int length) {
    return accept_from(msg, length, true);
}

int tcMeterRecv::accept_from(const uint8_t* msg, int length, bool via_tcp) {
    // Without the fixed part there is no analysis length to trust and no meters to show.
    if (!tcMeterDecoder::header_ok(msg, length)) {
        count_drop(tcLinkHealth::DROP_OTHER);
        return -1;
    }
    if (msg[OFS_TAG] != uint8_t(m_request.load())) {
        count_drop(tcLinkHealth::DROP_TAG);
        return -1;
    }
    const int analysis_len = msg[OFS_ANALYSIS_LEN] | (msg[OFS_ANALYSIS_LEN + 1] << 8);
    // Copy what arrived, never past the hand-over buffer; bytes behind keep what an earlier
    // message left there, as with any short message.
    const int n = std::min({FIXED_PART + analysis_len, length, MSG_SIZE});
    {
        tcMutexLocker guard(m_lock);
        copy_bytes(m_handover, msg, size_t(n));
        m_new = true;
    }
    m_accepted_total.fetch_add(1);
    if (tcLinkHealth* h = m_health.load())
        h->meter_accepted(via_tcp);
    if (m_notify)
        m_notify(m_user);
    return 0;
}

int tcMeterRecv::accept_datagram(const uint8_t* data, int length, uint32_t sender_addr) {
    const uint32_t processor = m_processor_addr.load();
    if (processor == 0 || sender_addr != processor) {
        count_drop(tcLinkHealth::DROP_SENDER);
        return -1;
    }
    if ((length != MSG_SIZE && length != SHORT_MSG_SIZE) || !data ||
        std::memcmp(data, MAGIC, MAGIC_LEN) != 0) {
        count_drop(tcLinkHealth::DROP_OTHER);
        return -1;
    }
    return accept_from(data, length, false);
}

int tcMeterRecv::take(uint8_t* dest) {
    tcMutexLocker guard(m_lock);
    if (!m_new)
        return -1;
    copy_bytes(dest, m_handover, MSG_SIZE);
    m_new = false;
    return 0;
}

void tcMeterRecv::rx_loop() {
    uint8_t buf[MSG_SIZE];
    while (!m_stop.load()) {
        pollfd fds[2] = {{m_sock, POLLIN, 0}, {m_wake_pipe[0], POLLIN, 0}};
        const int n = ::poll(fds, m_wake_pipe[0] >= 0 ? 2 : 1, m_config.wait_ms);
        if (m_stop.load())
            break;
        if (n <= 0 || fds[0].revents == 0)
            continue;
        // Read on any event, so that a pending socket error is consumed rather than
        // reported by every poll.
        sockaddr_in from{};
        iovec iov{buf, sizeof buf};
        msghdr mh{};
        mh.msg_name = &from;
        mh.msg_namelen = sizeof from;
        mh.msg_iov = &iov;
        mh.msg_iovlen = 1;
        const ssize_t got = ::recvmsg(m_sock, &mh, MSG_DONTWAIT);
        if (got <= 0 || m_stop.load())
            continue; // a receive error: wait again
        // A datagram larger than a message would arrive cut to 1168 bytes and pass the size
        // check; refuse it instead.
        if (mh.msg_flags & MSG_TRUNC) {
            count_drop(tcLinkHealth::DROP_OTHER);
            continue;
        }
        accept_datagram(buf, int(got), ntohl(from.sin_addr.s_addr));
    }
}
