// The transport pieces together over real sockets against the scripted processor: the TCP
// client feeds the receive parser, frames go out through the frame sender, and meter
// messages arrive by TCP and UDP. LinkClient wires them the way the processor interface does.

#include "tcCmndRecvState.h"
#include "tcFrameSender.h"
#include "tcMeterRecv.h"
#include "tcScriptedPeer.h"
#include "tcTcp.h"

#include "n8test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using tcIddApGui::tsGenericMsg;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr uint16_t ID_OPEN_IFACE = 0x0003;
constexpr uint16_t ID_VERSION_REQ = 0x0001;
constexpr uint16_t ID_PING = 0x0015;
constexpr uint16_t ID_METERS_REQ = 0x1101;
constexpr uint16_t ID_METERS = 0x1102;
constexpr uint16_t ID_METERS_ACK = 0x1103;

class LinkClient : public tcTcpClient {
public:
    LinkClient(uint16_t port, tcMeterRecv* meters, uint32_t activity_ms = 10000)
        : tcTcpClient("COPROC Iface", "127.0.0.1", port, activity_ms), m_meters(meters),
          m_parser([this](int conn, const tsGenericMsg& msg) { dispatch(conn, msg); }),
          m_sender(*this) {
        // Short waits keep the reconnect tests fast.
        tsTiming t;
        t.connect_pause_ms = 20;
        t.rx_wait_ms = 20;
        t.send_retry_wait_ms = 1;
        t.stop_poll_ms = 1;
        set_timing(t);
    }
    // The client must stop while this object is still whole. Its callbacks use the parser, the
    // sender and the mutex, which are destroyed before the base class destructor runs.
    ~LinkClient() override { stop(); }

    tcFrameSender& sender() { return m_sender; }

    bool wait_frames(size_t n, int timeout_ms = 5000) {
        return wait_for([&] { return m_frames.size() >= n; }, timeout_ms);
    }
    bool wait_reasons(size_t n) {
        return wait_for([&] { return m_reasons.size() >= n; });
    }
    bool wait_connects(int n) {
        return wait_for([&] { return m_connects >= n; });
    }
    // Returns a copy made under the lock, so a test can go through it while more frames arrive.
    std::vector<Bytes> frames() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    std::vector<std::string> reasons() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reasons;
    }
    int connects() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_connects;
    }

protected:
    int tcp_connect_func(tsTcpConn* conn) override {
        // Clears any partial frame of the previous connection before the first new byte is fed.
        m_parser.reset(conn->index);
        if (m_meters)
            m_meters->set_processor_address(conn->peer_addr);
        // The message is zeroed and the name starts after the 6-byte head, so a zero follows it
        // inside the 40 bytes sent.
        tsGenericMsg m{};
        std::memcpy(m.bytes + 6, "solvanen8", 9);
        m_sender.send_frame(ID_OPEN_IFACE, m, 40);
        // The same buffer is reused, but a length of 6 sends the head only, so the name does not
        // go out again.
        m_sender.send_frame(ID_VERSION_REQ, m, 6);
        // Counted last, so a test that has seen the connect can rely on the meter address being
        // set.
        note([&] { ++m_connects; });
        return 0;
    }
    void tcp_disconn_func(tsTcpConn* conn, const char* reason) override {
        m_parser.reset(conn->index);
        // An address of 0 makes the receiver refuse datagrams while there is no processor. This
        // happens before the reason is noted, so a test woken by the reason already sees it.
        if (m_meters)
            m_meters->set_processor_address(0);
        note([&] { m_reasons.emplace_back(reason); });
    }
    int tcp_rx_func(tsTcpConn*, const uint8_t* data, int length) override {
        // TCP keeps no frame boundaries: one call may complete no frame, one or several, and
        // dispatch runs for each inside this call.
        m_parser.feed(data, size_t(length));
        return 0;
    }

private:
    // pred runs under m_mutex.
    template <class Pred>
    bool wait_for(Pred pred, int timeout_ms = 5000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms), pred);
    }
    void dispatch(int, const tsGenericMsg& msg) {
        if (msg.msg_id() == ID_METERS && m_meters) {
            tsGenericMsg ack{};
            m_sender.send_frame(ID_METERS_ACK, ack, 6); // the ack goes out first
            // The meter message starts at byte 8 of the frame, so those 8 bytes are taken off the
            // length as well.
            m_meters->accept(msg.bytes + 8, msg.length() - 8);
        }
        // Noted after accept, so once wait_frames returns, the meter data is ready to take.
        note([&] { m_frames.emplace_back(msg.bytes, msg.bytes + msg.length()); });
    }
    template <class F>
    void note(F f) {
        {
            // The lock is released before the notify, so a woken waiter does not block on it
            // straight away.
            std::lock_guard<std::mutex> lock(m_mutex);
            f();
        }
        m_cond.notify_all();
    }

    // Not owned and may be null. When set, it must outlive the client, whose callbacks use it
    // until stop() returns.
    tcMeterRecv* m_meters;
    tcIddApGui::tcCmndRecvState m_parser;
    tcFrameSender m_sender;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<Bytes> m_frames;
    std::vector<std::string> m_reasons;
    int m_connects = 0;
};

tcMeterRecv::tsConfig loopback_meters() {
    tcMeterRecv::tsConfig c;
    c.first_port = 0; // the system picks a free port
    c.port_count = 1;
    c.bind_addr = 0x7F000001;
    return c;
}

} // namespace

TEST(tcLinkTransport, IdentifiesOnConnectAndReceivesTheAnswersInOrder) {
    tcScriptedPeer peer;
    // The script is set before the client starts, so the first request can't slip past it. Both
    // answers hang on the version request, the second frame the client sends.
    peer.set_script([](tcScriptedPeer& p, const tsGenericMsg& msg) {
        if (msg.msg_id() == ID_VERSION_REQ) {
            p.send_frame(ID_PING);
            p.send_frame(0x0002, Bytes(110, 0x42));
        }
    });
    LinkClient client(peer.port(), nullptr);
    ASSERT_EQ(client.start(TC_PRIORITY_ABOVE_NORMAL), 0);
    ASSERT_TRUE(peer.wait_frames(2));
    const auto sent = peer.frames();
    EXPECT_EQ(sent[0].id, ID_OPEN_IFACE);
    ASSERT_EQ(sent[0].bytes.size(), 40u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].bytes.data()) + 6), "solvanen8");
    EXPECT_EQ(sent[1].id, ID_VERSION_REQ);

    ASSERT_TRUE(client.wait_frames(2));
    const auto got = client.frames();
    EXPECT_EQ(got[0], tcScriptedPeer::frame(ID_PING));
    EXPECT_EQ(got[1], tcScriptedPeer::frame(0x0002, Bytes(110, 0x42)));

    // The longest frame goes out whole; a longer one is refused before the socket.
    tsGenericMsg big{};
    // 6 + 2042 = 2048 bytes fill the longest frame, and the next length, 2049, is already refused.
    std::memset(big.bytes + 6, 0x33, 2042);
    EXPECT_EQ(client.sender().send_frame(0x4000, big, 2048), tcFrameSender::SEND_OK);
    EXPECT_EQ(client.sender().send_generic(big, 2049), tcFrameSender::SEND_BAD_LENGTH);
    ASSERT_TRUE(peer.wait_frames(3));
    EXPECT_EQ(peer.frames()[2].bytes.size(), 2048u);
}

TEST(tcLinkTransport, AFloodOfFramesAndNoiseArrivesCompleteAndInOrder) {
    tcScriptedPeer peer;
    LinkClient client(peer.port(), nullptr);
    ASSERT_EQ(client.start(TC_PRIORITY_NORMAL), 0);
    ASSERT_TRUE(client.wait_connects(1));

    // A fixed seed gives the same stream on each run.
    std::mt19937 rng(5);
    Bytes stream;
    std::vector<Bytes> expected;
    for (int i = 0; i < 3000; ++i) {
        Bytes payload(rng() % 300);
        for (auto& b : payload)
            b = uint8_t(rng());
        // Each frame has its own id, from 0x6800 to 0x73B7, so a lost or swapped frame shows. None
        // of them is ID_METERS, so dispatch only records them.
        expected.push_back(tcScriptedPeer::frame(uint16_t(0x6800 + i), payload));
        stream.insert(stream.end(), expected.back().begin(), expected.back().end());
        if (i % 7 == 0) // noise without sync bytes between frames
            stream.insert(stream.end(), {0x00, 0x11, 0x5A});
    }
    // The whole stream goes out in one call, so the client receives it in pieces that take no
    // account of frame borders.
    ASSERT_TRUE(peer.send_raw(stream));
    ASSERT_TRUE(client.wait_frames(expected.size(), 20000));
    EXPECT_EQ(client.frames(), expected);
    // The noise must be skipped without costing the connection.
    EXPECT_TRUE(client.reasons().empty());
}

TEST(tcLinkTransport, APeerThatStopsMidFrameTimesOutAndTheNextConnectionStartsClean) {
    tcScriptedPeer peer;
    LinkClient client(peer.port(), nullptr, 80);
    ASSERT_EQ(client.start(TC_PRIORITY_NORMAL), 0);
    ASSERT_TRUE(peer.wait_connections(1));
    const Bytes settings = tcScriptedPeer::frame(0x4000, Bytes(500, 0x21));
    // Fewer bytes than the 500-byte payload alone, so the parser is left holding an unfinished
    // frame.
    ASSERT_TRUE(peer.send_raw(settings.data(), 200)); // then silence
    ASSERT_TRUE(client.wait_reasons(1));
    EXPECT_EQ(client.reasons()[0], "Activity Timeout Expired");
    EXPECT_TRUE(client.frames().empty());

    // After the reconnect a whole frame must not be glued to the stale partial one.
    ASSERT_TRUE(peer.wait_connections(2));
    // The peer can see the connection before the client's connect callback has reset the parser,
    // so the test waits for both sides.
    ASSERT_TRUE(client.wait_connects(2));
    ASSERT_TRUE(peer.send_frame(ID_PING));
    ASSERT_TRUE(client.wait_frames(1));
    EXPECT_EQ(client.frames()[0], tcScriptedPeer::frame(ID_PING));
}

TEST(tcLinkTransport, MetersByTcpAreAckedFirstAndByUdpOnlyFromTheConnectedProcessor) {
    tcMeterRecv::tsConfig config = loopback_meters();
    // Declared before the client, so it is destroyed after it.
    tcMeterRecv meters(config);
    ASSERT_NE(meters.port(), 0);
    tcScriptedPeer peer;
    LinkClient client(peer.port(), &meters);
    EXPECT_EQ(meters.processor_address(), 0u);
    ASSERT_EQ(client.start(TC_PRIORITY_NORMAL), 0);
    ASSERT_TRUE(client.wait_connects(1));
    EXPECT_EQ(meters.processor_address(), 0x7F000001u);

    // The meters request carries the new counter value in a u16.
    tsGenericMsg req{};
    // The counter goes in right after the head, which makes the frame 8 bytes long. The first
    // request is number 1, and the check on byte 6 shows that the low byte comes first.
    req.put_u16(6, meters.next_request());
    ASSERT_EQ(client.sender().send_frame(ID_METERS_REQ, req, 8), tcFrameSender::SEND_OK);
    ASSERT_TRUE(peer.wait_frame_id(ID_METERS_REQ));
    EXPECT_EQ(peer.frames().back().bytes[6], 1);

    // Tag 1 matches the open request. The last argument differs from the UDP message below, so the
    // two can be told apart.
    const Bytes by_tcp = tcScriptedPeer::meter_msg(1, 1168, 3);
    ASSERT_TRUE(peer.send_meters_tcp(by_tcp));
    ASSERT_TRUE(peer.wait_frame_id(ID_METERS_ACK));
    ASSERT_TRUE(client.wait_frames(1));
    Bytes out(tcMeterRecv::MSG_SIZE);
    ASSERT_EQ(meters.take(out.data()), 0);
    EXPECT_EQ(out, by_tcp);

    const Bytes by_udp = tcScriptedPeer::meter_msg(1, 1168, 4);
    ASSERT_TRUE(tcScriptedPeer::send_meter_udp(meters.port(), by_udp));
    // The datagram arrives independently of the TCP link, so the test polls take until it returns
    // 0.
    ASSERT_TRUE(n8test::wait_until([&] { return meters.take(out.data()) == 0; }));
    EXPECT_EQ(out, by_udp);

    // Once the processor is gone, its datagrams are not taken any more. (No server address:
    // the client stays disconnected.)
    client.set_server("", peer.port());
    ASSERT_TRUE(client.wait_reasons(1));
    EXPECT_EQ(client.reasons()[0], "Server Change");
    EXPECT_EQ(meters.processor_address(), 0u);
    // Read before sending, so the refused datagram must raise the count by exactly one.
    const uint64_t dropped = meters.dropped_count();
    ASSERT_TRUE(tcScriptedPeer::send_meter_udp(meters.port(), by_udp));
    ASSERT_TRUE(n8test::wait_until([&] { return meters.dropped_count() == dropped + 1; }));
}
