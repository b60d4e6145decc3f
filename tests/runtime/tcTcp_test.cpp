/*
 * Runs tcTcpClient against a real TCP peer on the loopback interface and checks what its receive
 * thread reports. Most tests start a RecordingClient, take its connection with accept_one, provoke
 * one event such as a close, a reset, silence or a stalled send, and then compare the recorded
 * disconnect reason. Callbacks write their results under a mutex and signal a condition variable,
 * on which the test thread waits with a deadline. The kernel can complete a connection before the
 * client's callback has run, so tests call wait_connects after accepting and before relying on the
 * connection. Settings are made before start().
 */
#include "tcLoopbackServer.h"
#include "tcPrintHooks.h"
#include "tcSem.h"
#include "tcTcp.h"

#include "n8test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <netinet/tcp.h>
#include <string>
#include <vector>

namespace {

// Short waits so that every state of the loop is reached in milliseconds; the documented
// defaults are checked separately.
tcTcp::tsTiming fast_timing() {
    // send_max_attempts is left at its default of 250, and the stalled-send test depends on that
    // number. With a 1 ms retry wait the limit is still reached quickly.
    tcTcp::tsTiming t;
    t.connect_pause_ms = 20;
    t.connect_wait_ms = 1000;
    t.rx_wait_ms = 20;
    t.send_retry_wait_ms = 1;
    t.stop_poll_ms = 1;
    return t;
}

// Records every callback; tests wait on its condition variable with a deadline.
class RecordingClient : public tcTcpClient {
public:
    // An activity_ms of 0 means a silent peer is never dropped, so only tests that pass a value
    // see the activity timeout.
    RecordingClient(uint16_t port, uint32_t activity_ms = 0)
        : tcTcpClient("Test Iface", "127.0.0.1", port, activity_ms) {
        // A test that needs other waits calls set_timing again before start(), which replaces
        // these.
        set_timing(fast_timing());
    }
    // The order matters. Clearing the flag keeps a later connect callback from blocking, the post
    // frees one that is already waiting, and only then can stop() end the thread. Stopping here
    // and not in the base destructor is needed because the callbacks use members of this class,
    // which are gone by the time the base destructor runs.
    ~RecordingClient() override {
        hold_in_connect.store(false);
        release_connect.post();
        stop();
    }

    // The predicate runs with m_mutex held, so it must read the fields directly. Calling reason(),
    // received() or another locking accessor inside it would lock the non-recursive mutex twice
    // and hang. The result is false if the predicate still fails at the deadline.
    template <class Pred>
    bool wait_for(Pred pred, int timeout_ms = 5000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return pred(); });
    }
    // The count is cumulative over reconnects, so waiting for 2 means one reconnect after the
    // first connection.
    bool wait_connects(int n) {
        return wait_for([&] { return connects >= n; });
    }
    bool wait_reasons(size_t n) {
        return wait_for([&] { return reasons.size() >= n; });
    }
    bool wait_rx(size_t n) {
        return wait_for([&] { return rx.size() >= n; });
    }
    // An index past the end gives an empty string, so a missing disconnect shows up as a failed
    // comparison and not as an invalid access.
    std::string reason(size_t i) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return i < reasons.size() ? reasons[i] : std::string();
    }
    size_t reason_count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return reasons.size();
    }
    int connect_count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return connects;
    }
    std::string received() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return rx;
    }

    // Guarded by m_mutex.
    int connects = 0;
    std::vector<std::string> reasons;
    std::string rx;
    // Starts true and is only ever ANDed, so one chunk without a terminator leaves it false for
    // the rest of the test.
    bool rx_terminated = true;
    // Copied from the connection record inside the disconnect callback, so the test sees the value
    // as it was when the connection ended, not after a reconnect.
    uint32_t stalled_at_disconnect = 0;
    // Thread id of the latest connect or disconnect callback; the receive callback does not update
    // it.
    long callback_thread = 0;

    // Settings for a test, fixed before start().
    int rx_result = 0;
    // While true, each connect callback parks the receive thread until release_connect is posted.
    // It is atomic because the test thread and the receive thread both use it.
    std::atomic<bool> hold_in_connect{false};
    tcSem release_connect;

protected:
    // The count goes up and waiters are notified before the optional hold, and the hold happens
    // outside the lock. A test can therefore see the connection through wait_connects while the
    // receive thread is still parked here.
    int tcp_connect_func(tsTcpConn* conn) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++connects;
            callback_thread = tc_thread_id();
            (void)conn;
        }
        m_cond.notify_all();
        if (hold_in_connect)
            release_connect.wait();
        return 0;
    }
    void tcp_disconn_func(tsTcpConn* conn, const char* text) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            reasons.emplace_back(text);
            stalled_at_disconnect = conn->stalled_sends;
            callback_thread = tc_thread_id();
        }
        m_cond.notify_all();
    }
    // Reads data[length], one byte past the chunk, because the client is expected to put a zero
    // there. Returning 0 keeps the connection; the test that sets rx_result to 1 expects it to be
    // closed.
    int tcp_rx_func(tsTcpConn* conn, const uint8_t* data, int length) override {
        (void)conn;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            rx.append(reinterpret_cast<const char*>(data), size_t(length));
            rx_terminated = rx_terminated && data[length] == 0;
        }
        m_cond.notify_all();
        return rx_result;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
};

// Collects printed texts while a test runs.
struct PrintCapture {
    // The hook is a plain function pointer with no context argument, so the mutex and the texts
    // have to be static. All instances share them, so only one capture can be in use at a time.
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& texts() {
        static std::vector<std::string> t;
        return t;
    }
    static void hook(const char*, char* text) {
        std::lock_guard<std::mutex> lock(mutex());
        texts().emplace_back(text);
    }
    // Old texts are cleared before the hook goes in, so output captured by an earlier test is not
    // counted.
    PrintCapture() {
        texts().clear();
        tc_print_hooks_install(&PrintCapture::hook);
    }
    // Tests declare the capture before the client. Destruction runs in reverse, so the client has
    // been stopped before the hook is removed.
    ~PrintCapture() { tc_print_hooks_install(nullptr); }
    // Compares the whole text, including the trailing newline that the printed lines carry.
    bool contains(const std::string& s) {
        std::lock_guard<std::mutex> lock(mutex());
        for (const auto& t : texts())
            if (t == s)
                return true;
        return false;
    }
    // Each match adds 1 through the bool result. A text shorter than the prefix compares unequal
    // and adds 0.
    size_t count_prefix(const std::string& prefix) {
        std::lock_guard<std::mutex> lock(mutex());
        size_t n = 0;
        for (const auto& t : texts())
            n += t.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
};

} // namespace

TEST(tcTcp, DocumentedTimingDefaults) {
    const tcTcp::tsTiming t;
    EXPECT_EQ(t.connect_pause_ms, 1000);
    EXPECT_EQ(t.connect_wait_ms, 5000);
    EXPECT_EQ(t.rx_wait_ms, 3000);
    EXPECT_EQ(t.send_retry_wait_ms, 20);
    EXPECT_EQ(t.send_max_attempts, 250);
    // This client is never started, so nothing has to listen on its port.
    tcTcpClient c("COPROC Iface", "127.0.0.1", 55907, 10000);
    EXPECT_TRUE(c.nodelay());
    EXPECT_EQ(c.activity_timeout(), 10000u);
    EXPECT_EQ(c.current_port(), 55907);
}

// The numbers are Linux errno values. An unknown error appears in decimal first and in hex inside
// the text: 4242 is 0x1092.
TEST(tcTcp, SocketErrorText) {
    EXPECT_EQ(tc_socket_error_text(ECONNREFUSED), "111 - \"Connection refused\"");
    EXPECT_EQ(tc_socket_error_text(ECONNRESET), "104 - \"Connection reset by peer\"");
    EXPECT_EQ(tc_socket_error_text(4242), "4242 - \"Unknown error 0x1092\"");
}

// Addresses are numbers with the first octet in the highest byte, so 0xC0A80A01 reads C0, A8, 0A,
// 01 and gives 192.168.10.1. Malformed text, an octet above 255 and a null pointer all give 0,
// which therefore stands for "no address".
TEST(tcTcp, AddressText) {
    EXPECT_EQ(tc_ipv4_from_text("127.0.0.1"), 0x7F000001u);
    EXPECT_EQ(tc_ipv4_from_text("10.1.2.300"), 0u);
    EXPECT_EQ(tc_ipv4_from_text("processor"), 0u);
    EXPECT_EQ(tc_ipv4_from_text(nullptr), 0u);
    EXPECT_EQ(tc_ipv4_text(0xC0A80A01u), "192.168.10.1");
}

TEST(tcTcp, SendBeforeStartIsDroppedQuietly) {
    tcLoopbackServer server;
    RecordingClient c(server.port());
    // Before start() a send reports success although the data is dropped. After start() without a
    // connection it returns -1, as the next test shows.
    EXPECT_EQ(c.send(0, "early", 5), 0);
    ASSERT_EQ(c.start(TC_PRIORITY_NORMAL), 0);
    const int fd = server.accept_one();
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(c.wait_connects(1));
    EXPECT_EQ(c.send(0, "late", 4), 0);
    // Had "early" been queued it would arrive first.
    EXPECT_EQ(tcLoopbackServer::read_exact(fd, 4), "late");
    // The dropped message is not counted either.
    EXPECT_EQ(c.conn_snapshot(0).messages_sent, 1u);
}

TEST(tcTcp, BadConnectionIndexOrNoConnectionRefusesSend) {
    tcLoopbackServer server;
    // The port number stays known after the listener closes, so the client has a valid target that
    // refuses it and never gets a connection.
    server.stop_listening();
    RecordingClient c(server.port());
    ASSERT_EQ(c.start(TC_PRIORITY_NORMAL), 0);
    EXPECT_EQ(c.send(1, "x", 1), -1);
    EXPECT_EQ(c.send(-1, "x", 1), -1);
    EXPECT_EQ(c.send(0, "x", 1), -1); // not connected
}

TEST(tcTcp, ConnectsWithNoDelayAndHandsEveryChunkToRx) {
    tcLoopbackServer server;
    RecordingClient c(server.port());
    ASSERT_EQ(c.start(TC_PRIORITY_ABOVE_NORMAL), 0);
    const int fd = server.accept_one();
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(c.wait_connects(1));

    const tcTcp::tsTcpConn rec = c.conn_snapshot(0);
    EXPECT_TRUE(rec.in_use);
    EXPECT_EQ(rec.peer_addr, 0x7F000001u);
    EXPECT_EQ(rec.connect_count, 1u);
    int nodelay = 0;
    socklen_t len = sizeof nodelay;
    // The client lives in the same process, so the descriptor in the snapshot can be queried
    // directly.
    ASSERT_EQ(getsockopt(rec.sock, IPPROTO_TCP, TCP_NODELAY, &nodelay, &len), 0);
    EXPECT_NE(nodelay, 0);

    // More than one receive buffer's worth arrives as several chunks, each terminated.
    std::string payload(5000, '\0');
    // The letters repeat every 26 bytes, so a lost or reordered chunk would normally change the
    // text and not only its length.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = char('a' + i % 26);
    ASSERT_TRUE(tcLoopbackServer::write_all(fd, payload));
    ASSERT_TRUE(c.wait_rx(payload.size()));
    EXPECT_EQ(c.received(), payload);
    EXPECT_TRUE(c.wait_for([&] { return c.rx_terminated; }));
    EXPECT_EQ(c.conn_snapshot(0).bytes_received, payload.size());
    // The predicate runs on the test thread, so a differing id shows that the connect callback ran
    // on another one.
    EXPECT_TRUE(c.wait_for([&] { return c.callback_thread != tc_thread_id(); }));
}

TEST(tcTcp, ServerClosedThenReconnects) {
    tcLoopbackServer server;
    RecordingClient c(server.port());
    ASSERT_EQ(c.start(TC_PRIORITY_NORMAL), 0);
    const int fd = server.accept_one();
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(c.wait_connects(1));
    // A gentle close sends FIN, which the client reads as end of stream and reports without an
    // error number.
    server.close_fd(fd);
    ASSERT_TRUE(c.wait_reasons(1));
    EXPECT_EQ(c.reason(0), "Server Closed");
    EXPECT_GE(server.accept_one(), 0);
    ASSERT_TRUE(c.wait_connects(2));
    EXPECT_EQ(c.conn_snapshot(0).connect_count, 2u);
}

TEST(tcTcp, FirstAttemptOfAStartGoesOutAtOnceAndLaterOnesWaitThePause) {
    // A pause far longer than the test's deadlines: only an attempt without it can connect.
    tcLoopbackServer server;
    RecordingClient c(server.port());
    tcTcp::tsTiming t = fast_timing();
    // Ten minutes, against deadlines of five seconds in the helpers.
    t.connect_pause_ms = 600000;
    c.set_timing(t);
    ASSERT_EQ(c.start(TC_PRIORITY_NORMAL), 0);
    const int fd = server.accept_one();
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(c.wait_connects(1));
    // After the peer closes, the next attempt waits for the pause; stop still ends it at once.
    server.close_fd(fd);
    ASSERT_TRUE(c.wait_reasons(1));
    EXPECT_EQ(c.reason(0), "Server Closed");
    c.stop();
    EXPECT_EQ(c.connect_count(), 1);
}

TEST(tcTcp, AbortiveCloseIsAReceiveFailureWithTheErrorText) {
    tcLoopbackServer server;
    RecordingClient c(server.port());
    ASSERT_EQ(c.start(TC_PRIORITY_NORMAL), 0);
    const int fd = server.accept_one();
    ASSERT_TRUE(c.wait_connects(1));
    // The abortive close sends a reset, so the client's read fails with ECONNRESET (104) instead
    // of seeing end of stream.
    server.close_fd(fd, true);
    ASSERT_TRUE(c.wait_reasons(1));
    EXPECT_EQ(c.reason(0), "Receive Failed - 104 - \"Connection reset by peer\"");
}

TEST(tcTcp, SilentPeerIsDroppedForActivityAndZeroNeverExpires) {
    tcLoopbackServer server;
    // With receive waits of 20 ms, 60 ms of silence spans about three passes.
    RecordingClient quiet(server.port(), 60);
    ASSERT_EQ(quiet.start(TC_PRIORITY_NORMAL), 0);
    ASSERT_GE(server.accept_one(), 0);
    ASSERT_TRUE(quiet.wait_reasons(1));
    EXPECT_EQ(quiet.reason(0), "Activity Timeout Expired");
    // The loop reconnects after each drop, so the client is stopped before the second half begins.
    quiet.stop();

    tcLoopbackServer other;
    RecordingClient patient(other.port(), 0);
    ASSERT_EQ(patient.start(TC_PRIORITY_NORMAL), 0);
    ASSERT_GE(other.accept_one(), 0);
    ASSERT_TRUE(patient.wait_connects(1));
    // Many receive passes without data: the gap grows, the connection stays.
    ASSERT_TRUE(n8test::wait_until([&] { return patient.conn_snapshot(0).longest_gap_ms > 150; }));
    EXPECT_TRUE(patient.conn_snapshot(0).in_use);
    EXPECT_EQ(patient.reason_count(), 0u);
}

TEST(tcTcp, RxCallbackAsksToClose) {
    tcLoopbackServer server;
    RecordingClient c(server.port());
    // A plain int that the receive thread reads without a lock, hence set before start().
    c.rx_result = 1;
    ASSERT_EQ(c.start(TC_PRIORITY_NORMAL), 0);
    const int fd = server.accept_one();
    ASSERT_TRUE(c.wait_connects(1));
    tcLoopbackServer::write_all(fd, "bye");
    ASSERT_TRUE(c.wait_reasons(1));
    EXPECT_EQ(c.reason(0), "Derived Class Closed After RX Data Processing");
    EXPECT_TRUE(tcLoopbackServer::wait_closed(fd));
}

TEST(tcTcp, RequestedDisconnectRunsOnTheReceiveThreadWithItsReason) {
    tcLoopbackServer server;
    RecordingClient c(server.port());
    ASSERT_EQ(c.start(TC_PRIORITY_NORMAL), 0);
    const int fd = server.accept_one();
    ASSERT_TRUE(c.wait_connects(1));
    c.request_disconnect(0, "Operator Went Offline");
    ASSERT_TRUE(c.wait_reasons(1));
    EXPECT_EQ(c.reason(0), "Operator Went Offline");
    EXPECT_TRUE(c.wait_for([&] { return c.callback_thread != tc_thread_id(); }));
    EXPECT_TRUE(tcLoopbackServer::wait_closed(fd));
}

TEST(tcTcp, CloseAllClosesWithoutCallbackAndTheLoopReconnects) {
    tcLoopbackServer server;
    RecordingClient c(server.port());
    ASSERT_EQ(c.start(TC_PRIORITY_NORMAL), 0);
    const int fd = server.accept_one();
    ASSERT_TRUE(c.wait_connects(1));
    c.close_all();
    EXPECT_TRUE(tcLoopbackServer::wait_closed(fd));
    EXPECT_GE(server.accept_one(), 0);
    ASSERT_TRUE(c.wait_connects(2));
    // Checked last, so that a stray disconnect callback has had the whole reconnect in which to
    // appear.
    EXPECT_EQ(c.reason_count(), 0u);
}

TEST(tcTcp, ServerChange) {
    tcLoopbackServer first;
    tcLoopbackServer second;
    PrintCapture prints;
    RecordingClient c(first.port());
    ASSERT_EQ(c.start(TC_PRIORITY_NORMAL), 0);
    ASSERT_GE(first.accept_one(), 0);
    ASSERT_TRUE(c.wait_connects(1));

    // The same address and port: nothing happens, nothing is printed.
    c.set_server("127.0.0.1", first.port());
    EXPECT_EQ(prints.count_prefix("Interface "), 0u);

    c.set_server("127.0.0.1", second.port());
    // Checked without waiting: the line must have been printed by the time set_server returns.
    EXPECT_TRUE(prints.contains(
        "Interface Test Iface server change: 127.0.0.1:" + std::to_string(second.port()) + "\n"));
    ASSERT_TRUE(c.wait_reasons(1));
    EXPECT_EQ(c.reason(0), "Server Change");
    const int fd = second.accept_one();
    EXPECT_GE(fd, 0);
    ASSERT_TRUE(c.wait_connects(2));
    EXPECT_EQ(c.current_port(), second.port());
    // One reason in total also confirms that naming the same server again caused no disconnect.
    EXPECT_EQ(c.reason_count(), 1u);

    // No server at all: the connection ends and its peer sees it closed.
    c.set_server("", second.port());
    ASSERT_TRUE(c.wait_reasons(2));
    EXPECT_EQ(c.reason(1), "Server Change");
    EXPECT_TRUE(tcLoopbackServer::wait_closed(fd));
}

TEST(tcTcp, NoServerOrRefusedConnectRetriesAndPrints) {
    PrintCapture prints;
    const uint16_t port = tc_unused_loopback_port();
    RecordingClient c(port);
    c.set_server("not an address", port); // before start: taken at once
    EXPECT_EQ(c.server_addr(), 0u);
    c.set_server("127.0.0.1", port);
    ASSERT_EQ(c.start(TC_PRIORITY_NORMAL), 0);
    // Refused attempts are no disconnects; each prints and the loop tries again.
    ASSERT_TRUE(n8test::wait_until([&] { return prints.count_prefix("Connect Failed - ") >= 2; }));
    EXPECT_TRUE(prints.contains("Connect Failed - Test Iface - ip:127.0.0.1\n"));
    EXPECT_EQ(c.reason_count(), 0u);
    EXPECT_EQ(c.connect_count(), 0);
}

TEST(tcTcp, StalledSendGivesUpAfterTheAttemptLimit) {
    tcLoopbackServer server(4096); // small window, never read
    RecordingClient c(server.port());
    // Small buffers on both sides fill after little data; with the usual sizes the sender would
    // need far longer to stall.
    c.set_socket_buffers(4096, 4096);
    ASSERT_EQ(c.start(TC_PRIORITY_NORMAL), 0);
    ASSERT_GE(server.accept_one(), 0);
    ASSERT_TRUE(c.wait_connects(1));

    const std::string block(2048, 'x');
    int sends = 0;
    // Sends until one is refused. The cap of 10000 blocks of 2048 bytes, about 20 MB, is far more
    // than the shrunken buffers can hold, so reaching it means that the stall was never detected.
    while (c.send(0, block.data(), int(block.size())) == 0 && sends < 10000)
        ++sends;
    ASSERT_LT(sends, 10000);
    // The failed send returns on this thread while the disconnect is recorded through the
    // callback, so it has to be waited for.
    ASSERT_TRUE(c.wait_reasons(1));
    EXPECT_EQ(c.reason(0), "Send Failed Too Many Retries");
    // One attempt may have moved data; the others stalled.
    EXPECT_GE(c.stalled_at_disconnect, 249u);
    // The condemned connection takes no more data.
    EXPECT_EQ(c.send(0, "x", 1), -1);
}

TEST(tcTcp, SendSocketErrorEndsTheConnectionOnTheReceiveThread) {
    tcLoopbackServer server;
    RecordingClient c(server.port());
    c.hold_in_connect = true; // the receive thread cannot notice the reset first
    ASSERT_EQ(c.start(TC_PRIORITY_NORMAL), 0);
    const int fd = server.accept_one();
    ASSERT_TRUE(c.wait_connects(1));
    server.close_fd(fd, true);

    bool failed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The reset arrives asynchronously and the first sends may still succeed, so the test repeats
    // them until one fails or five seconds have passed.
    while (!failed && std::chrono::steady_clock::now() < deadline)
        failed = c.send(0, "ping", 4) == -1;
    ASSERT_TRUE(failed);
    EXPECT_EQ(c.reason_count(), 0u); // carried out by the receive thread, not here
    // hold_in_connect stays true, so the callback of a following reconnect parks again; the
    // destructor releases it.
    c.release_connect.post();
    ASSERT_TRUE(c.wait_reasons(1));
    const std::string r = c.reason(0);
    // Either error is accepted, since a send after a reset can report the pending reset (104) or a
    // pipe that is already broken (32).
    EXPECT_TRUE(r == "Send Failed Socket Error - 104 - \"Connection reset by peer\"" ||
                r == "Send Failed Socket Error - 32 - \"Broken pipe\"")
        << r;
    EXPECT_TRUE(c.wait_for([&] { return c.callback_thread != tc_thread_id(); }));
}

TEST(tcTcp, StopEndsTheThreadWhileConnectedAndSendsAfterwardsAreRefused) {
    tcLoopbackServer server;
    RecordingClient c(server.port());
    c.set_timing([] {
        tcTcp::tsTiming t = fast_timing();
        t.rx_wait_ms = 20000; // stop must wake the pass, not sit it out
        return t;
    }());
    ASSERT_EQ(c.start(TC_PRIORITY_NORMAL), 0);
    const int fd = server.accept_one();
    ASSERT_TRUE(c.wait_connects(1));
    // Runs on a second thread so that the five-second limit can be checked. If it is missed, the
    // future's destructor still waits for stop() to return before the test ends.
    auto stopped = std::async(std::launch::async, [&] { c.stop(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    c.close_all();
    EXPECT_TRUE(tcLoopbackServer::wait_closed(fd));
    // After a stop a send is refused with -1, unlike one before the first start, which returns 0.
    EXPECT_EQ(c.send(0, "x", 1), -1);
}
