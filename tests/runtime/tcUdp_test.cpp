/*
 * Opens real UDP and multicast sockets on the loopback interface and checks what they send,
 * receive, count and print. Small subclasses forward each received datagram from the socket's own
 * thread into a mutex-guarded inbox, and the tests wait there with a deadline instead of sleeping.
 * A multicast open only starts the work: the thread reports the outcome later, so a test waits for
 * that report before it relies on the socket. Printed lines are captured through a global hook
 * into one shared list, which a test clears before it installs the hook.
 */
#include "tcPrintHooks.h"
#include "tcTcp.h"
#include "tcUdp.h"
#include "tcUdpMcast.h"

#include "n8test.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t LOOPBACK = 0x7F000001;
constexpr uint32_t GROUP = 0xEE262629; // 238.38.38.41
// TEST-NET-1: never an address of this machine.
constexpr uint32_t FOREIGN = 0xC0000201;

struct tsDatagram {
    std::vector<uint8_t> bytes;
    uint32_t from = 0;
};

// Collects datagrams; tests wait on the condition with a deadline.
class tcInbox {
public:
    // Runs on the receiving thread. The bytes are copied, so an item stays valid after the caller
    // reuses its buffer.
    void put(const uint8_t* data, int length, uint32_t from) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back({std::vector<uint8_t>(data, data + length), from});
        m_cond.notify_all();
    }
    // True once at least n items are held, at once if they already are; the predicate means an
    // arrival before the call is not missed. A test that needs an exact count must check items()
    // as well.
    bool wait_count(size_t n, int timeout_ms = 5000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                               [&] { return m_items.size() >= n; });
    }
    // Returns a copy made under the lock, so a test can inspect it while datagrams keep arriving.
    std::vector<tsDatagram> items() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<tsDatagram> m_items;
};

class tcTestUdp : public tcUdp {
public:
    explicit tcTestUdp(bool no_thread = false) : tcUdp("Test Udp", false, no_thread) {}
    // The thread has to end here: once this body returns, inbox is destroyed and then the
    // udp_rx_func override is gone, while the thread could still be calling it.
    ~tcTestUdp() override { stop_thread(); }
    tcInbox inbox;

protected:
    void udp_rx_func(const uint8_t* data, int length, uint32_t from, uint16_t) override {
        inbox.put(data, length, from);
    }
};

class tcTestMcast : public tcUdpMcast {
public:
    explicit tcTestMcast(bool verbose = false) : tcUdpMcast("Test Mcast", verbose) {
        // With a single bind attempt per set-up a failing one ends quickly, so several failures
        // fit into the deadline of wait_failures.
        set_bind_retry(1, 0);
    }
    ~tcTestMcast() override { stop_thread(); }
    tcInbox inbox;

    // Waits for the thread's first successful set-up, or for n failed ones.
    bool wait_opened(int timeout_ms = 3000) {
        // m_opened is never cleared again, so this also succeeds when the set-up finished before
        // the wait began.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                               [&] { return m_opened; });
    }
    bool wait_failures(int n, int timeout_ms = 5000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                               [&] { return m_failures >= n; });
    }

protected:
    void mcast_rx_func(const uint8_t* data, int length, uint32_t from) override {
        inbox.put(data, length, from);
    }
    // Called from the set-up thread; the flags change under the same mutex the waits use, so no
    // wake-up is lost between their check and their sleep.
    void mcast_setup_done(bool opened) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (opened)
            m_opened = true;
        else
            ++m_failures;
        m_cond.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_opened = false;
    int m_failures = 0;
};

// A UDP port that nothing on this host uses right now.
uint16_t free_udp_port() {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    // The zeroed sin_port makes bind let the kernel choose a port; getsockname then reads the
    // choice back. The socket is closed before returning so that the caller can bind the number
    // itself.
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(s);
    return ntohs(sa.sin_port);
}

std::vector<std::string> g_printed;
std::mutex g_printed_mutex;
// May run on whichever thread prints, hence the lock; the text is copied into the list.
void capture_hook(const char*, char* text) {
    std::lock_guard<std::mutex> lock(g_printed_mutex);
    g_printed.emplace_back(text);
}

} // namespace

TEST(tcUdp, AnyPortIsReadBackAndDatagramsArriveWithTheSender) {
    tcTestUdp rx;
    tcTestUdp tx(true);
    ASSERT_EQ(rx.open(LOOPBACK, 0, TC_PRIORITY_NORMAL), 0);
    ASSERT_EQ(tx.open(LOOPBACK, 0, TC_PRIORITY_NORMAL), 0);
    EXPECT_NE(rx.bound_port(), 0);
    EXPECT_NE(rx.bound_port(), tx.bound_port());

    // A zero-length datagram reaches nobody; the one after it does, and is the only one.
    EXPECT_EQ(tx.send(LOOPBACK, rx.bound_port(), "", 0), 0);
    EXPECT_EQ(tx.send(LOOPBACK, rx.bound_port(), "abc", 3), 3);
    // The empty datagram was sent first, so had it been delivered it would stand ahead of "abc"
    // and the size check below would see it.
    ASSERT_TRUE(rx.inbox.wait_count(1));
    const auto items = rx.inbox.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(std::string(items[0].bytes.begin(), items[0].bytes.end()), "abc");
    EXPECT_EQ(items[0].from, LOOPBACK);
    EXPECT_EQ(rx.received_count(), 1u);
    // The empty send counts as sent although it returned 0, while the receiver's count above
    // leaves it out.
    EXPECT_EQ(tx.sent_count(), 2u);
}

TEST(tcUdp, ForeignAddressFallsBackToAnyAfterEveryAttempt) {
    std::vector<std::string> printed;
    {
        std::lock_guard<std::mutex> lock(g_printed_mutex);
        g_printed.clear();
    }
    tc_print_hooks_install(capture_hook);
    tcUdp udp("Locator", true, true);
    udp.set_bind_retry(3, 0);
    EXPECT_EQ(udp.open(FOREIGN, 0, TC_PRIORITY_NORMAL), 0);
    // The hook is removed right after open, so the list holds just the lines that open printed.
    tc_print_hooks_install(nullptr);
    EXPECT_TRUE(udp.is_open());
    EXPECT_NE(udp.bound_port(), 0);
    {
        std::lock_guard<std::mutex> lock(g_printed_mutex);
        printed = g_printed;
    }
    // Three attempts print one line each, counting down 3, 2, 1, and the fallback adds the fourth.
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_NE(printed[0].find("3 attempts left"), std::string::npos);
    EXPECT_NE(printed[2].find("1 attempts left"), std::string::npos);
    EXPECT_NE(printed[3].find("trying INADDR_ANY"), std::string::npos);

    tcUdp strict("Strict", false, true);
    strict.set_bind_retry(1, 0);
    strict.set_fallback_any(false);
    // Without the fallback a failed bind is final: open returns an error, and a later send returns
    // 0.
    EXPECT_EQ(strict.open(FOREIGN, 0, TC_PRIORITY_NORMAL), -3);
    EXPECT_FALSE(strict.is_open());
    EXPECT_EQ(strict.send(LOOPBACK, 9, "x", 1), 0);
}

TEST(tcUdpMcast, GroupMembersHearEachOtherOnLoopback) {
    const uint16_t port = free_udp_port();
    tcTestMcast a;
    tcTestMcast b;
    // Both sockets bind the same port. A result of 0 says only that the thread was started, not
    // that the group was joined.
    ASSERT_EQ(a.open(LOOPBACK, GROUP, port, TC_PRIORITY_NORMAL), 0);
    ASSERT_EQ(b.open(LOOPBACK, GROUP, port, TC_PRIORITY_NORMAL), 0);
    if (!a.wait_opened() || !b.wait_opened())
        GTEST_SKIP() << "this kernel lets no socket join a multicast group on the loopback "
                        "interface (try: ip route add 224.0.0.0/4 dev lo)";

    ASSERT_EQ(a.send("hello", 5), 5);
    ASSERT_TRUE(b.inbox.wait_count(1));
    // Loop-back is on: the sender hears itself too.
    ASSERT_TRUE(a.inbox.wait_count(1));
    EXPECT_EQ(b.inbox.items()[0].bytes.size(), 5u);
    EXPECT_EQ(b.inbox.items()[0].from, LOOPBACK);

    // Receiving switched off: still read and counted, not handed on.
    b.set_receive_disabled(true);
    // a hearing its own datagram proves that it went out, but says nothing about b, whose progress
    // shows only in its count: "hello" plus these two makes 3.
    ASSERT_EQ(a.send("again", 5), 5);
    ASSERT_TRUE(a.inbox.wait_count(2));
    ASSERT_EQ(a.send("third", 5), 5);
    ASSERT_TRUE(a.inbox.wait_count(3));
    // b reads on its own thread: both must have been read there before receiving resumes.
    ASSERT_TRUE(n8test::wait_until([&] { return b.received_count() == 3u; }, 5000));
    b.set_receive_disabled(false);
    ASSERT_EQ(a.send("fourth", 6), 6);
    ASSERT_TRUE(b.inbox.wait_count(2));
    // Item 1 is the six-byte "fourth", so the two five-byte datagrams were dropped and not queued
    // for later.
    EXPECT_EQ(b.inbox.items()[1].bytes.size(), 6u);
    EXPECT_EQ(b.received_count(), 4u);
    EXPECT_EQ(a.sent_count(), 4u);

    // After close nothing is sent and the socket stays closed.
    b.close();
    EXPECT_FALSE(b.is_open());
    EXPECT_EQ(b.send("x", 1), 0);
}

TEST(tcUdpMcast, InvalidInterfaceNeverOpensAndKeepsTrying) {
    tcTestMcast m;
    // Opening succeeds even with an unusable interface, because the failure appears on the thread,
    // which then tries again.
    ASSERT_EQ(m.open(FOREIGN, GROUP, free_udp_port(), TC_PRIORITY_NORMAL), 0);
    EXPECT_TRUE(m.wait_failures(3));
    EXPECT_GE(m.setup_attempts(), 3u);
    EXPECT_FALSE(m.is_open());
    EXPECT_EQ(m.send("x", 1), 0);
}

TEST(tcUdpMcast, ClosingASocketThatIsNotOpenPrintsNothing) {
    {
        std::lock_guard<std::mutex> lock(g_printed_mutex);
        g_printed.clear();
    }
    tc_print_hooks_install(capture_hook);
    {
        // The inner scope makes the destructor run while the hook is still installed, so its
        // output would be caught too.
        tcUdpMcast m("Quiet", true);
        m.close();
    }
    tc_print_hooks_install(nullptr);
    std::lock_guard<std::mutex> lock(g_printed_mutex);
    EXPECT_TRUE(g_printed.empty());
}
