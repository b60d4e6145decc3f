#pragma once
// Test support for the simulator: a raw client that speaks frames to it over 127.0.0.1 with
// the application's own receive parser and message codec, and a fixture that runs a simulator
// in-process on a free port with test timings. Every wait has a deadline and returns as soon
// as its condition holds.

#include "tcApMessages.h"
#include "tcCmndRecvState.h"
#include "tcCrc32.h"
#include "tcSimServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class tcSimRawClient {
public:
    using tsGenericMsg = tcIddApGui::tsGenericMsg;

    explicit tcSimRawClient(uint16_t port)
        : m_parser([this](int, const tsGenericMsg& msg) { m_frames.push_back(msg); }) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        const int on = 1;
        if (m_fd >= 0)
            setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~tcSimRawClient() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    tcSimRawClient(const tcSimRawClient&) = delete;
    tcSimRawClient& operator=(const tcSimRawClient&) = delete;

    bool connected() const { return m_fd >= 0; }
    bool closed_by_peer() const { return m_closed; }

    void send(const tsGenericMsg& msg, int length) { send_bytes(msg.bytes, size_t(length)); }
    void send_bytes(const uint8_t* p, size_t n) {
        while (n > 0 && m_fd >= 0) {
            const ssize_t k = ::send(m_fd, p, n, MSG_NOSIGNAL);
            if (k <= 0)
                return;
            p += k;
            n -= size_t(k);
        }
    }
    // Builds one frame with a codec builder and sends it: send_built(build_ping).
    template <typename Build, typename... Args>
    void send_built(Build build, Args&&... args) {
        tsGenericMsg msg{};
        const int n = build(msg, std::forward<Args>(args)...);
        send(msg, n);
    }

    // Reads until pred() holds, the peer closes or timeout_ms passes; returns pred(). The
    // condition is looked at on every arrival and at least every 10 ms, so it may also watch
    // state that the simulator's thread changes.
    bool wait(const std::function<bool()>& pred, int timeout_ms = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!pred()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0 || m_fd < 0)
                return pred();
            if (m_closed) {
                // Nothing more will arrive; only the simulator's state can still change.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, int(std::min<long>(left, 10))) <= 0)
                continue;
            uint8_t buf[8192];
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n > 0)
                m_parser.feed(buf, size_t(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                m_closed = true;
        }
        return true;
    }
    bool wait_count(uint16_t id, size_t n, int timeout_ms = 5000) {
        return wait([&] { return count(id) >= n; }, timeout_ms);
    }
    bool wait_closed(int timeout_ms = 5000) {
        return wait([&] { return m_closed; }, timeout_ms);
    }
    // Everything the simulator sent before its answer to this version request has arrived
    // once the answer has: it handles a connection's frames in order.
    bool sync() {
        const size_t before = count(tcApMessages::MSG_VERSION_REPLY);
        send_built(tcApMessages::build_version_request);
        return wait_count(tcApMessages::MSG_VERSION_REPLY, before + 1);
    }
    // Open interface and version request, as the application starts every connection.
    void identify(const char* product = tcApMessages::PRODUCT_NAME) {
        send_built(tcApMessages::build_open_iface, product);
        send_built(tcApMessages::build_version_request);
    }
    // Identifies and waits for the last of the reports (the pset sums of the used slots).
    bool identify_and_wait(int used_slots) {
        identify();
        const size_t sums =
            size_t((used_slots + tcApMessages::PSET_SUM_MAX - 1) / tcApMessages::PSET_SUM_MAX);
        return wait_count(tcApMessages::MSG_PSET_SUM, sums);
    }

    const std::vector<tsGenericMsg>& frames() const { return m_frames; }
    size_t count(uint16_t id) const {
        size_t n = 0;
        for (const tsGenericMsg& m : m_frames)
            n += m.msg_id() == id;
        return n;
    }
    std::vector<const tsGenericMsg*> of(uint16_t id) const {
        std::vector<const tsGenericMsg*> out;
        for (const tsGenericMsg& m : m_frames) {
            if (m.msg_id() == id)
                out.push_back(&m);
        }
        return out;
    }
    const tsGenericMsg* last(uint16_t id) const {
        const auto all = of(id);
        return all.empty() ? nullptr : all.back();
    }
    void clear() { m_frames.clear(); }
    const tcIddApGui::tcCmndRecvState& parser() const { return m_parser; }

private:
    int m_fd = -1;
    bool m_closed = false;
    std::vector<tsGenericMsg> m_frames;
    tcIddApGui::tcCmndRecvState m_parser;
};

// Options for a test simulator: a free port, no console output, no pings or meters unless a
// test asks, an instant flash phase.
inline tsSimOptions sim_test_options() {
    tsSimOptions o;
    o.port = 0;
    o.quiet = true;
    o.ping_ms = 60000;
    o.meter_rate = 0;
    o.flash_ms = 0;
    o.flash_steps = 2;
    o.report_wait_ms = 5000; // the tests always send the version request
    return o;
}

// Runs one simulator for a test; tests change m_options before start().
class tcSimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        tcCrc32::build_tables();
        m_options = sim_test_options();
    }
    void TearDown() override {
        if (m_sim)
            m_sim->stop();
    }
    void start() {
        m_sim = std::make_unique<tcSimServer>(m_options);
        ASSERT_EQ(m_sim->start(), 0) << m_sim->error();
    }
    std::unique_ptr<tcSimRawClient> client() {
        auto c = std::make_unique<tcSimRawClient>(m_sim->port());
        EXPECT_TRUE(c->connected());
        return c;
    }
    // A client that is through identification and the reports.
    std::unique_ptr<tcSimRawClient> session() {
        auto c = client();
        EXPECT_TRUE(c->identify_and_wait(used_slots()));
        return c;
    }
    int used_slots() const {
        int n = 0;
        for (int s = 0; s < tsPresetSummary::NUM_SLOTS; s++)
            n += m_sim->processor().slot_summary(s).valid;
        return n;
    }
    tcSimProcessor& proc() { return m_sim->processor(); }

    tsSimOptions m_options;
    std::unique_ptr<tcSimServer> m_sim;
};
