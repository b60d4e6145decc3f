/*
 * Exercises tcMeterRecv through both of its ways in: messages handed straight to accept(), and UDP
 * datagrams sent to a loopback port. What was accepted comes out through take(), which the taken()
 * helper turns into a vector that is empty when nothing new is there. Tests that expect a message
 * to be accepted call next_request() first, because the tag byte must match the low byte of the
 * current request counter. The datagram test waits on a semaphore posted by the receiver's
 * callback, or polls the drop counter, before it goes on, so its exact counts do not depend on
 * timing.
 */
#include "tcMeterRecv.h"
#include "tcScriptedPeer.h"
#include "tcSem.h"

#include "n8test.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using Bytes = std::vector<uint8_t>;

namespace {

// In host byte order, as tsConfig::bind_addr and set_processor_address() are given it here;
// bind_udp() converts it with htonl().
constexpr uint32_t LOOPBACK = 0x7F000001;

// A UDP socket bound to 127.0.0.1:port (0 = any free port); -1 when the port is taken.
int bind_udp(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Asks the kernel for the port, which is the only way to learn it after binding to port 0.
uint16_t bound_port(int fd) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
}

// A port p with p and p + 1 free on 127.0.0.1 (checked, then released).
uint16_t free_port_pair() {
    for (int tries = 0; tries < 50; ++tries) {
        // Socket a stays open while p + 1 is tried, so p is still held when the second bind gives
        // its answer.
        const int a = bind_udp(0);
        const uint16_t p = bound_port(a);
        // Port 65535 has no successor: p + 1 would wrap to 0, which means any free port and would
        // seem to succeed. It counts as a failed try instead.
        const int b = p < 65535 ? bind_udp(uint16_t(p + 1)) : -1;
        ::close(a);
        if (b >= 0) {
            ::close(b);
            return p;
        }
    }
    // No pair in 50 tries; callers assert that the result is not 0.
    return 0;
}

tcMeterRecv::tsConfig no_socket() {
    tcMeterRecv::tsConfig c;
    // With no port to try, the receiver is fed through accept() alone, so these tests need no
    // network.
    c.port_count = 0;
    return c;
}

tcMeterRecv::tsConfig loopback_from(uint16_t first_port, int count = 10) {
    tcMeterRecv::tsConfig c;
    c.first_port = first_port;
    c.port_count = count;
    c.bind_addr = LOOPBACK;
    return c;
}

// The user pointer is the tcSem given to the tcMeterRecv constructor. It must outlive the
// receiver, which is why the test declares the semaphore first.
void post_sem(void* user) {
    static_cast<tcSem*>(user)->post();
}

Bytes taken(tcMeterRecv& r) {
    // Sized for a full message even when a short one is expected: the result has MSG_SIZE bytes or
    // none, so callers compare only the part they sent.
    Bytes out(tcMeterRecv::MSG_SIZE);
    if (r.take(out.data()) != 0)
        out.clear();
    return out;
}

} // namespace

TEST(tcMeterRecv, DocumentedDefaults) {
    const tcMeterRecv::tsConfig c;
    EXPECT_EQ(c.first_port, 60001);
    EXPECT_EQ(c.port_count, 10);
    EXPECT_EQ(c.bind_addr, 0u);
    EXPECT_EQ(c.wait_ms, 1000);
}

TEST(tcMeterRecv, AcceptChecksMagicVersionTagAndFixedPart) {
    struct Case {
        const char* name;
        int size;
        int poke_at; // -1: none
        uint8_t poke;
        bool accepted;
    };
    const Case cases[] = {
        {"full message", 1168, -1, 0, true},
        {"short message", 644, -1, 0, true},
        {"fixed part only", 144, -1, 0, true},
        {"wrong magic", 1168, 3, 'x', false},
        {"format version 1", 1168, tcMeterRecv::OFS_VERSION, 1, false},
        {"tag of the previous request", 1168, tcMeterRecv::OFS_TAG, 0, false},
        {"shorter than the fixed part", 143, -1, 0, false},
    };
    for (const Case& c : cases) {
        // A new receiver for each row, so the counter is 1 again and a message left by an earlier
        // row cannot be mistaken for this one.
        tcMeterRecv r(no_socket());
        ASSERT_EQ(r.next_request(), 1);
        Bytes msg = tcScriptedPeer::meter_msg(1, c.size, 7);
        if (c.poke_at >= 0)
            msg[size_t(c.poke_at)] = c.poke;
        EXPECT_EQ(r.accept(msg.data(), int(msg.size())), c.accepted ? 0 : -1) << c.name;
        const Bytes got = taken(r);
        EXPECT_EQ(!got.empty(), c.accepted) << c.name;
        if (c.accepted) {
            // Compares msg.size() bytes only, as got is longer than msg for the short messages.
            EXPECT_TRUE(std::equal(msg.begin(), msg.end(), got.begin())) << c.name;
        }
    }
}

TEST(tcMeterRecv, RequestCounterWrapsToTheTagByte) {
    tcMeterRecv r(no_socket());
    uint16_t last = 0;
    // The 256th call returns 256, whose low byte is 0, so tag 1 is now stale and tag 0 is current.
    // One more request gives 257 and makes tag 1 current again.
    for (int i = 0; i < 256; ++i)
        last = r.next_request();
    EXPECT_EQ(last, 256);                                               // the u16 of the request
    EXPECT_EQ(r.accept(tcScriptedPeer::meter_msg(1).data(), 1168), -1); // previous stream
    EXPECT_EQ(r.accept(tcScriptedPeer::meter_msg(0).data(), 1168), 0);
    EXPECT_EQ(r.next_request(), 257);
    EXPECT_EQ(r.accept(tcScriptedPeer::meter_msg(0).data(), 1168), -1);
    EXPECT_EQ(r.accept(tcScriptedPeer::meter_msg(1).data(), 1168), 0);
}

TEST(tcMeterRecv, OnlyTheNewestMessageBetweenTwoTakesIsSeen) {
    tcMeterRecv r(no_socket());
    r.next_request();
    const Bytes first = tcScriptedPeer::meter_msg(1, 1168, 10);
    const Bytes second = tcScriptedPeer::meter_msg(1, 1168, 20);
    ASSERT_EQ(r.accept(first.data(), 1168), 0);
    ASSERT_EQ(r.accept(second.data(), 1168), 0);
    EXPECT_EQ(taken(r), second);
    // Taking a message uses it up: a second take with no accept between them finds nothing.
    EXPECT_TRUE(taken(r).empty());
}

TEST(tcMeterRecv, CopiesOnlyWhatArrivedAndNeverPastTheBuffer) {
    tcMeterRecv r(no_socket());
    r.next_request();
    const Bytes full = tcScriptedPeer::meter_msg(1, 1168, 1);
    ASSERT_EQ(r.accept(full.data(), 1168), 0);
    ASSERT_EQ(taken(r), full);

    // The bytes copied are the smaller of the message size and 144 plus the claimed analysis
    // length. A claim of 10 gives 154, while a claim of 1024 in a 644-byte message stops at 644.
    struct Case {
        const char* name;
        int size;
        int analysis_len;
        int copied; // bytes that must come from the new message
    };
    const Case cases[] = {
        {"claims more than a short message holds", 644, 1024, 644},
        {"claims 65535 in a full message", 1168, 0xFFFF, 1168},
        {"claims less than it carries", 1168, 10, 154},
        {"no analysis block", 644, 0, 144},
    };
    for (const Case& c : cases) {
        // Start from the known full message so that untouched bytes are recognisable.
        ASSERT_EQ(r.accept(full.data(), 1168), 0);
        // Seed 99 against seed 1 makes every patterned byte differ by 98 from the one in the full
        // message, so old and new bytes cannot be confused.
        Bytes msg = tcScriptedPeer::meter_msg(1, c.size, 99);
        msg[tcMeterRecv::OFS_ANALYSIS_LEN] = uint8_t(c.analysis_len);
        msg[tcMeterRecv::OFS_ANALYSIS_LEN + 1] = uint8_t(c.analysis_len >> 8);
        ASSERT_EQ(r.accept(msg.data(), c.size), 0) << c.name;
        const Bytes got = taken(r);
        ASSERT_EQ(got.size(), 1168u);
        EXPECT_TRUE(std::equal(msg.begin(), msg.begin() + c.copied, got.begin())) << c.name;
        // The receiver's buffer is not cleared between messages: past the copied part the bytes of
        // the earlier full message must still be there.
        EXPECT_TRUE(std::equal(full.begin() + c.copied, full.end(), got.begin() + c.copied))
            << c.name;
    }
}

TEST(tcMeterRecv, DatagramsOnlyFromTheProcessorAndOnlyOfTheTwoSizes) {
    const uint16_t first = free_port_pair();
    ASSERT_NE(first, 0);
    tcSem arrived;
    tcMeterRecv r(loopback_from(first), &post_sem, &arrived);
    ASSERT_NE(r.port(), 0);
    r.next_request();

    const Bytes good = tcScriptedPeer::meter_msg(1, 1168, 5);
    // Before we know the processor, nothing is accepted.
    ASSERT_TRUE(tcScriptedPeer::send_meter_udp(r.port(), good));
    // The drop must be counted before the address is set. Otherwise the receiver might read this
    // datagram only afterwards and accept it.
    ASSERT_TRUE(n8test::wait_until([&] { return r.dropped_count() == 1; }));
    r.set_processor_address(LOOPBACK);
    Bytes too_short = tcScriptedPeer::meter_msg(1, 1000);
    Bytes too_long = tcScriptedPeer::meter_msg(1, 1500); // would arrive cut to 1168
    ASSERT_TRUE(tcScriptedPeer::send_meter_udp(r.port(), too_short));
    ASSERT_TRUE(tcScriptedPeer::send_meter_udp(r.port(), too_long));
    // Right size and sender, but tag 0 while the current request is 1.
    ASSERT_TRUE(tcScriptedPeer::send_meter_udp(r.port(), tcScriptedPeer::meter_msg(0)));
    // The first acceptable datagram ends the wait; datagrams of one sender arrive in order.
    ASSERT_TRUE(tcScriptedPeer::send_meter_udp(r.port(), good));
    ASSERT_EQ(arrived.wait_ms(5000), 0);
    EXPECT_EQ(taken(r), good);
    EXPECT_EQ(r.accepted_count(), 1u);
    // One dropped before the address was known, then the short, the long and the stale one. The
    // good datagram was sent last, so all of them have been handled by now.
    EXPECT_EQ(r.dropped_count(), 4u);

    const Bytes short_msg = tcScriptedPeer::meter_msg(1, 644, 9);
    ASSERT_TRUE(tcScriptedPeer::send_meter_udp(r.port(), short_msg));
    ASSERT_EQ(arrived.wait_ms(5000), 0);
    EXPECT_TRUE(std::equal(short_msg.begin(), short_msg.end(), taken(r).begin()));

    // A processor at another address: our loopback sender is refused.
    r.set_processor_address(0x7F000002);
    ASSERT_TRUE(tcScriptedPeer::send_meter_udp(r.port(), good));
    // As above, the refusal has to be seen before the address is changed back.
    ASSERT_TRUE(n8test::wait_until([&] { return r.dropped_count() == 5; }));
    r.set_processor_address(LOOPBACK);
    const Bytes later = tcScriptedPeer::meter_msg(1, 1168, 77);
    ASSERT_TRUE(tcScriptedPeer::send_meter_udp(r.port(), later));
    ASSERT_EQ(arrived.wait_ms(5000), 0);
    EXPECT_EQ(taken(r), later);
    // The good, the short and the later message.
    EXPECT_EQ(r.accepted_count(), 3u);
    r.stop();
    // A repeated stop() must do no harm, and the destructor still runs after it.
    r.stop();
}

TEST(tcMeterRecv, FallsBackToTheNextPortAndWorksWithoutOne) {
    const uint16_t first = free_port_pair();
    ASSERT_NE(first, 0);
    const int taken_fd = bind_udp(first); // another program holds the first port
    ASSERT_GE(taken_fd, 0);
    {
        // The inner block destroys this receiver and so frees first + 1, which bind_udp() needs
        // just below.
        tcMeterRecv r(loopback_from(first));
        EXPECT_EQ(r.port(), first + 1);
    }
    const int second_fd = bind_udp(uint16_t(first + 1));
    ASSERT_GE(second_fd, 0);
    {
        // Two ports to try, both held by the sockets above, so port() reports 0.
        tcMeterRecv r(loopback_from(first, 2));
        EXPECT_EQ(r.port(), 0);
        // The TCP path still delivers.
        r.next_request();
        EXPECT_EQ(r.accept(tcScriptedPeer::meter_msg(1).data(), 1168), 0);
        EXPECT_FALSE(taken(r).empty());
    }
    ::close(taken_fd);
    ::close(second_fd);
}
