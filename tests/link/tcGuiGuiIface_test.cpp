/*
 * Builds datagrams byte by byte and checks how the iddGuiGui messages are packed and unpacked and
 * how tcGuiGuiIface filters, counts and dispatches them. Most interface tests skip the network:
 * they pass bytes straight to process_datagram and read the signals with spies and the outcome
 * from the health counters. A datagram has to pass the online, format, group and own-sender checks
 * before its type decides which signal goes out. The last test sends through a real multicast
 * socket and so also covers the receive thread.
 */
#include "iddGuiGui.h"
#include "tcGuiGuiIface.h"

#include "n8test.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace iddGuiGui;

namespace {

const uint8_t kGroup[6] = {0x00, 0x1B, 0x44, 0x11, 0x3A, 0xB7};
const uint8_t kOwnMac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
const uint8_t kPeerMac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x02};
// Wider than 16 bits on purpose: the header carries only the low half, 0x2345, so the own-datagram
// check has to compare the truncated value.
constexpr uint32_t kOwnPid = 0x12345;

// The default sender is a peer, so a datagram built with the defaults passes both the group and
// the own-sender filter. The length field is taken from the payload; tests that need a wrong
// length patch the finished bytes.
std::vector<uint8_t> datagram(uint16_t type, const std::vector<uint8_t>& payload,
                              const uint8_t* group = kGroup, const uint8_t* sender = kPeerMac,
                              uint16_t pid = 77) {
    tsHeader h;
    std::memcpy(h.group_mac, group, 6);
    std::memcpy(h.sender_mac, sender, 6);
    h.sender_pid = pid;
    h.type = type;
    h.payload_length = uint16_t(payload.size());
    std::vector<uint8_t> out(HEADER_SIZE);
    h.to_wire(out.data());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// An element is a tag byte, a 16-bit length with the high byte first, then the value. For example
// element(15, {1}) gives 15, 0, 1, 1.
std::vector<uint8_t> element(uint8_t tag, const std::vector<uint8_t>& value) {
    std::vector<uint8_t> out = {tag, uint8_t(value.size() >> 8), uint8_t(value.size())};
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The terminating zero is part of the value on the wire. A string element without it is read as
// empty.
std::vector<uint8_t> str(const char* s) {
    std::vector<uint8_t> v(s, s + std::strlen(s));
    v.push_back(0);
    return v;
}

// The date is the one element that can be left out, which makes the reply incomplete and lets a
// test check that it raises no signal.
std::vector<uint8_t> log_reply(const char* text, bool with_date = true) {
    std::vector<uint8_t> p = cat({element(68, {0, 0, 0, 1}), element(64, {0, 0, 0, 0}),
                                  element(67, str("10:00:00")), element(65, str(text))});
    if (with_date)
        p = cat({p, element(66, str("2026-12-15"))});
    return p;
}

// An interface on line and attached to kGroup, with no socket.
class GuiGuiFixture : public ::testing::Test {
protected:
    GuiGuiFixture() : iface(nullptr, false) {
        iface.set_identity(kOwnMac, kOwnPid);
        iface.set_online(true);
        iface.set_group_mac(kGroup);
    }
    // Runs on the calling thread, so spies and counters can be read as soon as it returns.
    void feed(const std::vector<uint8_t>& d) { iface.process_datagram(d.data(), int(d.size())); }
    tcGuiGuiIface iface;
};

} // namespace

TEST(iddGuiGui, EveryKindRoundTripsInFieldOrder) {
    tcMsgRDSDataSetSetting ds;
    ds.dsn.set(252);
    ds.PI.set(0xC0DE);
    ds.PTY.set(10);
    ds.MUSP.set(true);
    ds.DPSR.set(7);
    ds.PS.set("STATION");
    std::vector<uint8_t> bytes;
    ds.pack(bytes);
    // Field order of the class, not the order the fields were set.
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 1);
    tcMsgRDSDataSetSetting back;
    back.unpack(bytes.data(), int(bytes.size()));
    EXPECT_EQ(back.dsn.value, 252);
    EXPECT_EQ(back.PI.value, 0xC0DE);
    EXPECT_EQ(back.PTY.value, 10);
    EXPECT_TRUE(back.MUSP.present && back.MUSP.value);
    EXPECT_EQ(back.DPSR.value, 7u);
    EXPECT_EQ(back.PS.value, "STATION");
    EXPECT_FALSE(back.RT.present);

    tcMsgRadioRecData rec;
    rec.left.set({1, 0xFFFF, 0x8000});
    // An array set to empty is still present and is packed with length 0. That is different from a
    // field that was never set, which is not packed at all.
    rec.right.set({});
    rec.pack(bytes);
    tcMsgRadioRecData rback;
    rback.unpack(bytes.data(), int(bytes.size()));
    EXPECT_EQ(rback.left.value, (std::vector<uint16_t>{1, 0xFFFF, 0x8000}));
    EXPECT_TRUE(rback.right.present);
    EXPECT_TRUE(rback.right.value.empty());

    tcMsgHDSynchImage img;
    img.data.set({9, 8, 7});
    // The same vector is reused for each message. The exact comparison below holds only because
    // pack replaces the old contents instead of appending to them.
    img.pack(bytes);
    EXPECT_EQ(bytes, element(84, {9, 8, 7}));

    // A bool is written as 0 or 1 whatever the caller holds.
    tcMsgRDSSetting rds;
    // Sets the two members directly instead of calling set(), so the packed byte depends on pack
    // alone.
    rds.enabled.value = true;
    rds.enabled.present = true;
    rds.pack(bytes);
    EXPECT_EQ(bytes, element(15, {1}));
}

// A number of the wrong length still counts as present but reads as 0, while an odd-length array
// stays absent. Code that uses these fields therefore can't take presence as proof that a good
// value arrived.
TEST(iddGuiGui, ReadingRulesForLengthsThatDoNotSuitTheKind) {
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        std::function<void(const tcMsgRadioRecData&)> check;
    };
    // tcMsgRadioRecData holds u32 (91, 48, 81), u16 (93, 83) and u16 arrays (94, 95).
    const Case cases[] = {
        {"u32 of 3 bytes is present with 0", element(91, {1, 2, 3}),
         [](const tcMsgRadioRecData& m) { EXPECT_TRUE(m.pid.present && m.pid.value == 0); }},
        {"u16 of 1 byte is present with 0", element(93, {5}),
         [](const tcMsgRadioRecData& m) { EXPECT_TRUE(m.number.present && m.number.value == 0); }},
        {"odd-length u16 array stays absent", element(94, {1, 2, 3}),
         [](const tcMsgRadioRecData& m) { EXPECT_FALSE(m.left.present); }},
        {"empty u16 array is present and empty", element(95, {}),
         [](const tcMsgRadioRecData& m) { EXPECT_TRUE(m.right.present && m.right.value.empty()); }},
        {"unknown tag is skipped", cat({element(200, {1, 2}), element(93, {0, 9})}),
         [](const tcMsgRadioRecData& m) { EXPECT_EQ(m.number.value, 9); }},
        {"truncated element ends the walk, earlier ones count",
         cat({element(93, {0, 4}), {91, 0, 9, 1, 2}}),
         [](const tcMsgRadioRecData& m) {
             // The second element announces 9 bytes but only 2 follow, so it is not applied, while
             // the number read before it keeps its value.
             EXPECT_EQ(m.number.value, 4);
             EXPECT_FALSE(m.pid.present);
         }},
        {"two bytes left is no element", cat({element(93, {0, 4}), {91, 0}}),
         [](const tcMsgRadioRecData& m) { EXPECT_TRUE(m.number.present && !m.pid.present); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tcMsgRadioRecData m;
        m.pid.set(55); // unpack starts from clear()
        // unpack returns true for all these payloads, the truncated ones included, so its result
        // does not reveal a cut message.
        EXPECT_TRUE(m.unpack(c.payload.data(), int(c.payload.size())));
        c.check(m);
    }

    tcMsgRDSSetting rds;
    // Each element here breaks or stretches one rule: a bool of two bytes, a bool of value 2, a
    // number of two bytes, a string without its zero, and a string of no bytes.
    const auto p = cat({element(15, {1, 0}), element(7, {2}), element(17, {3, 4}),
                        element(5, {'8', '8'}), element(19, {})});
    rds.unpack(p.data(), int(p.size()));
    EXPECT_TRUE(rds.enabled.present);
    EXPECT_FALSE(rds.enabled.value); // bool of length 2
    EXPECT_TRUE(rds.CLKT.value);     // any non-zero byte
    EXPECT_TRUE(rds.CC.present);
    EXPECT_EQ(rds.CC.value, 0); // u8 of length 2
    EXPECT_TRUE(rds.MF.present);
    EXPECT_EQ(rds.MF.value, ""); // no terminator
    EXPECT_TRUE(rds.country.present);
    EXPECT_EQ(rds.country.value, ""); // length 0
}

TEST_F(GuiGuiFixture, BadDatagramsAreCountedAndDropped) {
    QSignalSpy replies(&iface, &tcGuiGuiIface::sig_log_reply);
    const auto good = datagram(MSG_LOG_REPLY, log_reply("x"));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Cut just before index 31, the low byte of the payload length, so the header itself is
    // incomplete.
    cases.push_back({"31 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 31)});
    auto magic = good;
    magic[3] ^= 0x20;
    cases.push_back({"changed magic", magic});
    auto shorter = good;
    // The payload is 7 + 7 + 12 + 5 + 14 = 45 bytes, so one less or one more changes only this low
    // byte, with no borrow or carry. Both directions must fail: the stated length has to match
    // exactly.
    shorter[31] = uint8_t(shorter[31] - 1);
    cases.push_back({"payload length one less", shorter});
    auto longer = good;
    longer[31] = uint8_t(longer[31] + 1);
    cases.push_back({"payload length one more", longer});
    // An empty vector gives size 0 and a data pointer that may be null.
    cases.push_back({"empty", {}});
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        feed(cases[i].bytes);
        // The counter runs on across the cases, so each bad datagram must add exactly one.
        EXPECT_EQ(iface.health().bad, i + 1);
    }
    EXPECT_EQ(replies.count(), 0);
    // A good datagram after the bad ones shows that they left nothing behind that blocks
    // reception.
    feed(good);
    EXPECT_EQ(replies.count(), 1);
    EXPECT_EQ(iface.health().accepted, 1u);
}

TEST_F(GuiGuiFixture, GroupAndOwnDatagramFilters) {
    QSignalSpy replies(&iface, &tcGuiGuiIface::sig_log_reply);
    const uint8_t other[6] = {1, 2, 3, 4, 5, 6};
    feed(datagram(MSG_LOG_REPLY, log_reply("other processor"), other));
    // Both the MAC and the low 16 bits of the process id match our own, so this is our own
    // multicast coming back.
    feed(datagram(MSG_LOG_REPLY, log_reply("ours"), kGroup, kOwnMac, uint16_t(kOwnPid)));
    EXPECT_EQ(replies.count(), 0);
    // A datagram that is well formed but not for us counts as filtered, not as bad.
    EXPECT_EQ(iface.health().filtered, 2u);
    // Same MAC, another process (a second copy of the app on this PC): heard.
    feed(datagram(MSG_LOG_REPLY, log_reply("twin"), kGroup, kOwnMac, uint16_t(kOwnPid + 1)));
    EXPECT_EQ(replies.count(), 1);

    // Not attached to a processor: everything is dropped, even a zero group in the header.
    const uint8_t zero[6] = {};
    // A group of all zeros means "not attached". It must not act as an ordinary value to compare,
    // or the first datagram below would match it.
    iface.set_group_mac(zero);
    feed(datagram(MSG_LOG_REPLY, log_reply("zero"), zero));
    feed(datagram(MSG_LOG_REPLY, log_reply("group"), kGroup));
    EXPECT_EQ(replies.count(), 1);
    EXPECT_EQ(iface.health().filtered, 4u);

    // Only the twin was accepted, so it alone is listed. The senders of filtered datagrams are not
    // recorded, and detaching from the group does not clear the list.
    const auto peers = iface.peers();
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(peers[0].pid, uint16_t(kOwnPid + 1));
}

TEST_F(GuiGuiFixture, DispatchAppliesOnlyCompleteMessages) {
    QSignalSpy rds(&iface, &tcGuiGuiIface::sig_rds_setting);
    QSignalSpy ds(&iface, &tcGuiGuiIface::sig_rds_dataset_setting);
    QSignalSpy active(&iface, &tcGuiGuiIface::sig_rds_active_dataset);
    QSignalSpy replies(&iface, &tcGuiGuiIface::sig_log_reply);
    QSignalSpy nak(&iface, &tcGuiGuiIface::sig_radio_rec_nak);

    // Header only, known types: accepted, nothing changes.
    for (uint16_t type : {MSG_RDS_SETTING, MSG_RDS_DATASET_SETTING, MSG_RDS_ACTIVE_DATASET,
                          MSG_RDS_UDP_SETTING, MSG_HELLO, MSG_SCREEN_SAVER_SLEEP})
        feed(datagram(type, {}));
    // A known type with an empty payload is still a valid datagram, so all six count as accepted
    // even where no signal follows.
    EXPECT_EQ(iface.health().accepted, 6u);
    EXPECT_EQ(rds.count(), 1); // type 2 emits its (empty) set of fields
    EXPECT_EQ(ds.count() + active.count(), 0);

    // CC and ECC without the country name: the country is left alone, the rest applies.
    feed(datagram(MSG_RDS_SETTING, cat({element(15, {1}), element(17, {5}), element(18, {0xE0})})));
    // Index 0 holds the signal from the empty message above, so this one is at index 1.
    ASSERT_EQ(rds.count(), 2);
    const auto msg = rds.at(1).at(0).value<tcMsgRDSSetting>();
    EXPECT_TRUE(msg.enabled.present);
    // The three country fields are applied together or not at all. Without the name, the two codes
    // are cleared before the signal goes out, so a receiver never sees a half-changed country.
    EXPECT_FALSE(msg.CC.present || msg.ECC.present || msg.country.present);

    // Without the data set number in tag 1 there is nothing to apply the text to, so no signal is
    // raised.
    feed(datagram(MSG_RDS_DATASET_SETTING, element(3, str("NO DSN"))));
    EXPECT_EQ(ds.count(), 0);
    feed(datagram(MSG_RDS_ACTIVE_DATASET, element(1, {0, 3})));
    ASSERT_EQ(active.count(), 1);
    EXPECT_EQ(active.at(0).at(0).toInt(), 3);

    feed(datagram(MSG_LOG_REPLY, log_reply("no date", false)));
    EXPECT_EQ(replies.count(), 0);
    feed(datagram(MSG_LOG_REPLY, log_reply("Preset Take (007) \"N\"")));
    ASSERT_EQ(replies.count(), 1);
    EXPECT_EQ(replies.at(0).at(1).toString(), "2026-12-15");
    EXPECT_EQ(replies.at(0).at(3).toString(), "Preset Take (007) \"N\"");

    // No reason element is sent. The interface fills in a default text, so a receiver of the
    // signal has something to show.
    feed(datagram(MSG_RADIO_REC_NAK, cat({element(91, {0, 0, 0, 1}), element(48, {127, 0, 0, 1}),
                                          element(93, {0, 1})})));
    ASSERT_EQ(nak.count(), 1);
    EXPECT_EQ(nak.at(0).at(0).value<tcMsgRadioRecNak>().reason.value, "Unknown Error");

    // The requests other GUIs answer are not handled here.
    feed(datagram(MSG_LOG_EVENT, element(65, str("x"))));
    feed(datagram(MSG_LOG_REQUEST, element(68, {0, 0, 0, 0})));
    EXPECT_EQ(replies.count(), 1);
}

// Receiving a notice only marks a reminder as pending; the tick raises the signal. The first tick
// uses up the mark, so the second one finds nothing to do, however many notices came before.
TEST_F(GuiGuiFixture, NetworkNoticesBetweenTwoTicksGiveOneReminder) {
    QSignalSpy reminders(&iface, &tcGuiGuiIface::sig_netconfig_reminder);
    feed(datagram(MSG_NET_CONFIG, element(2, {10, 0, 0, 5})));
    feed(datagram(MSG_NET_CONFIG, {}));
    EXPECT_TRUE(iface.reminder_pending());
    EXPECT_EQ(reminders.count(), 0); // never from the receive side
    iface.slot_netconfig_nag();
    iface.slot_netconfig_nag();
    ASSERT_EQ(reminders.count(), 1);
    EXPECT_EQ(reminders.at(0).at(0).toString(), "Network Configuration");
    EXPECT_EQ(reminders.at(0).at(1).toString(),
              "You must reboot the Solvane N8 for the network changes to take effect.");
}

TEST_F(GuiGuiFixture, OffLineSendsNothingAndHearsNothing) {
    QSignalSpy replies(&iface, &tcGuiGuiIface::sig_log_reply);
    iface.set_online(false);
    // Returns 0 when nothing was sent, both here while off line and further down with no open
    // socket.
    EXPECT_EQ(iface.send_log_request(), 0);
    feed(datagram(MSG_LOG_REPLY, log_reply("x")));
    // Five bytes would count as bad on line. That bad stays 0 shows the online check comes before
    // any look at the bytes.
    feed(std::vector<uint8_t>(5, 0));
    EXPECT_EQ(replies.count(), 0);
    EXPECT_EQ(iface.health().bad, 0u);
    // On line but the socket is not open: still nothing.
    iface.set_online(true);
    EXPECT_EQ(iface.send_log_request(), 0);
}

TEST_F(GuiGuiFixture, AFloodOfDatagramsIsCountedWithoutHarm) {
    QSignalSpy replies(&iface, &tcGuiGuiIface::sig_log_reply);
    const auto good = datagram(MSG_LOG_REPLY, log_reply("x"));
    std::vector<uint8_t> junk(good);
    uint32_t seed = 1;
    for (int i = 0; i < 100000; ++i) {
        // Every fifth is good; the others are cut, or have a byte changed.
        if (i % 5 == 0) {
            feed(good);
            continue;
        }
        // Unsigned arithmetic wraps by definition, so the sequence is the same on each run and a
        // failure can be repeated.
        seed = seed * 1103515245u + 12345u;
        junk = good;
        // Odd rounds cut to at most one byte less than the full size. Even rounds XOR one header
        // byte with a value from 1 to 255, never 0, so that byte really changes.
        if (i % 2)
            junk.resize(seed % good.size());
        else
            junk[(seed >> 8) % HEADER_SIZE] ^= uint8_t(1 + (seed >> 16) % 255);
        feed(junk);
    }
    const auto h = iface.health();
    // At least 20000, not exactly: a changed byte in the sender's MAC or process id still leaves a
    // datagram that is accepted.
    EXPECT_GE(replies.count(), 20000);
    EXPECT_GE(h.accepted, 20000u);
    // Each datagram must land in exactly one of the three counters.
    EXPECT_EQ(h.bad + h.filtered + h.accepted, 100000u);
}

// Over a real socket on loopback: a flood of junk, then a good reply still gets through.
TEST(tcGuiGuiIfaceSocket, SurvivesAFloodOnTheGroup) {
    tcGuiGuiIface iface(nullptr, false);
    iface.set_identity(kOwnMac, kOwnPid);
    iface.set_online(true);
    iface.set_group_mac(kGroup);
    // Atomic because the slot below runs directly on the thread that emits the signal, while the
    // test thread reads the count.
    std::atomic<int> replies{0};
    QObject::connect(
        &iface, &tcGuiGuiIface::sig_log_reply, &iface,
        [&](quint32, const QString&, const QString&, const QString&) { ++replies; },
        Qt::DirectConnection);
    // A port of our own so that parallel tests never hear each other.
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    // The port stays 0, so bind picks a free one. getsockname then reads which one it was, and the
    // probe is closed to release it for the interface.
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(probe, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(probe);
    const uint16_t port = ntohs(sa.sin_port);
    iface.set_bind_retry(1, 0);
    ASSERT_EQ(iface.open_channel(INADDR_LOOPBACK, port), 0);
    // open_channel returns before the socket is ready, so the test waits for it. A system that
    // can't join the group on loopback skips the test instead of failing it.
    if (!n8test::wait_until([&] { return iface.is_open(); }, 3000))
        GTEST_SKIP() << "this kernel lets no socket join a multicast group on the loopback "
                        "interface (try: ip route add 224.0.0.0/4 dev lo)";

    const int tx = ::socket(AF_INET, SOCK_DGRAM, 0);
    in_addr lo{};
    lo.s_addr = htonl(INADDR_LOOPBACK);
    // Sends the multicast out through loopback. Without it the routing table picks the interface,
    // and the listener on loopback might hear nothing.
    setsockopt(tx, IPPROTO_IP, IP_MULTICAST_IF, &lo, sizeof lo);
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_addr.s_addr = htonl(GROUP_ADDR);
    group.sin_port = htons(port);
    const auto good = datagram(MSG_LOG_REPLY, log_reply("after the flood"));
    std::vector<uint8_t> junk(good.begin(), good.begin() + 31);
    for (int i = 0; i < 100000; ++i)
        ::sendto(tx, junk.data(), junk.size(), 0, reinterpret_cast<sockaddr*>(&group),
                 sizeof group);
    // The GUI thread was never involved; the channel still delivers.
    bool got = false;
    // UDP may drop the good datagram while the receive buffer is still full of junk, so it is sent
    // again, up to 20 times with 500 ms of waiting each.
    for (int attempt = 0; attempt < 20 && !got; ++attempt) {
        ::sendto(tx, good.data(), good.size(), 0, reinterpret_cast<sockaddr*>(&group),
                 sizeof group);
        got = n8test::wait_until([&] { return replies.load() > 0; }, 500);
    }
    ::close(tx);
    EXPECT_TRUE(got);
    // The thread is stopped before the counters are read, so the sum below is not taken in the
    // middle of a datagram.
    iface.stop_thread();
    const auto h = iface.health();
    // The kernel may drop part of the flood, so the exact number of bad datagrams can't be known.
    EXPECT_GT(h.bad, 0u);
    EXPECT_EQ(h.datagrams_in, h.bad + h.filtered + h.accepted);
}
