// The event-log client: what it sends for an event, a request and a clear (captured where the
// GUI-to-GUI interface puts datagrams on the group), the attribution suffix, and the local list
// that log replies fill.

#include "iddGuiGui.h"
#include "tcApLogger.h"
#include "tcGuiGuiIface.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <cstring>

using namespace iddGuiGui;

namespace {

// The tests look for this group address in outgoing headers and put it into the incoming ones.
const uint8_t kGroup[6] = {0x02, 0x4E, 0x38, 0x53, 0xDA, 0x63};
const uint8_t kOwn[6] = {0x02, 0, 0, 0, 0, 0x31};

// The header is already decoded, while the payload stays raw because its layout depends on the
// header's type.
struct tsSent {
    tsHeader header;
    std::vector<uint8_t> payload;
};

// Keeps every datagram instead of sending it.
class tcCaptureIface : public tcGuiGuiIface {
public:
    // The base class is complete when this body runs, so its calls already reach the transmit
    // below. Going online sends a hello. Without the final clear it would sit at index 0 and shift
    // every index the tests use.
    tcCaptureIface() : tcGuiGuiIface(nullptr, false) {
        set_identity(kOwn, 4711);
        set_online(true);
        set_group_mac(kGroup);
        sent.clear(); // the hello
    }
    std::vector<tsSent> sent;

protected:
    // Returning the full length reports a complete send. The checks are EXPECT, not ASSERT,
    // because ASSERT cannot be used in a function that returns a value.
    int transmit(const uint8_t* bytes, int length) override {
        tsSent s;
        EXPECT_TRUE(s.header.from_wire(bytes, length));
        s.payload.assign(bytes + HEADER_SIZE, bytes + length);
        sent.push_back(s);
        return length;
    }
};

// Besides returning the text, this checks that an event carries its flags field with the value 0.
// It does not look at the header type, so the caller must pass a log event.
std::string event_text(const tsSent& s) {
    tcMsgLogEvent m;
    m.unpack(s.payload.data(), int(s.payload.size()));
    EXPECT_TRUE(m.flags.present);
    EXPECT_EQ(m.flags.value, 0u);
    return m.text.value;
}

} // namespace

TEST(tcApLoggerClient, EventsCarryTheAttributionAndAreNotKeptLocally) {
    tcCaptureIface iface;
    tcApLoggerClient client(&iface);
    client.set_origin("mara", "10.1.2.3", "STUDIO-PC");
    // The last argument decides whether the attribution is appended. Quotes and brackets in the
    // text must arrive unchanged.
    client.add_event("Preset Take (007) \"N\"", true);
    client.add_event("Plain", false);
    ASSERT_EQ(iface.sent.size(), 2u);
    EXPECT_EQ(iface.sent[0].header.type, MSG_LOG_EVENT);
    EXPECT_EQ(std::memcmp(iface.sent[0].header.group_mac, kGroup, 6), 0);
    EXPECT_EQ(iface.sent[0].header.sender_pid, 4711);
    EXPECT_EQ(event_text(iface.sent[0]), "Preset Take (007) \"N\" by mara @ 10.1.2.3 (STUDIO-PC)");
    EXPECT_EQ(event_text(iface.sent[1]), "Plain");
    // Sending an event adds nothing to the client's own list. Entries get there through add_entry
    // or through log replies.
    EXPECT_EQ(client.count(), 0);

    client.request();
    ASSERT_EQ(iface.sent.size(), 3u);
    EXPECT_EQ(iface.sent[2].header.type, MSG_LOG_REQUEST);
    tcMsgLogRequest req;
    req.unpack(iface.sent[2].payload.data(), int(iface.sent[2].payload.size()));
    // The request is recognised by the presence of its field, so its value is not checked.
    EXPECT_TRUE(req.request.present);
}

TEST(tcApLoggerClient, ClearSendsTheNoticeEmptiesTheListAndReportsItself) {
    tcCaptureIface iface;
    tcApLoggerClient client(&iface);
    client.set_origin("mara", "10.1.2.3", "STUDIO-PC");
    QSignalSpy cleared(&client, &tcApLogger::sig_log_clear);
    // This fills the list without sending, which is why exactly two datagrams are expected after
    // the clear.
    client.add_entry(0, "2026-12-14", "09:00:00", "before");
    ASSERT_EQ(client.count(), 1);

    client.clear_all();
    EXPECT_EQ(client.count(), 0);
    EXPECT_EQ(cleared.count(), 1);
    // The clear goes first and the event naming the user second. In the other order, a receiver
    // that empties its log on the clear would lose the line saying who did it.
    ASSERT_EQ(iface.sent.size(), 2u);
    EXPECT_EQ(iface.sent[0].header.type, MSG_LOG_CLEAR);
    EXPECT_TRUE(iface.sent[0].payload.empty());
    EXPECT_EQ(event_text(iface.sent[1]), "Log Cleared by mara @ 10.1.2.3 (STUDIO-PC)");
    // No user known: the application stands in.
    client.set_origin(QString(), "10.1.2.3", "STUDIO-PC");
    // The suffix starts with its own space, because it is appended directly to the event text.
    EXPECT_EQ(client.attribution(), " by Remote App @ 10.1.2.3 (STUDIO-PC)");
}

TEST(tcApLoggerClient, RepliesFillTheListUpTo1024) {
    tcCaptureIface iface;
    tcApLoggerClient client(&iface);
    QSignalSpy events(&client, &tcApLogger::sig_log_event);
    // Replies arrive through the interface's receive steps.
    for (int i = 0; i < 1025; ++i) {
        tcMsgLogReply r;
        r.request.set(0);
        // The flags carry the loop index, so an entry can be traced to its reply by number as well
        // as by text.
        r.flags.set(uint32_t(i));
        r.date.set("2026-12-15");
        r.time.set("12:00:00");
        r.text.set("entry " + std::to_string(i));
        std::vector<uint8_t> payload;
        // Packing comes before the header is filled in, because the header states the payload's
        // length.
        r.pack(payload);
        tsHeader h;
        std::memcpy(h.group_mac, kGroup, 6);
        const uint8_t panel[6] = {0x02, 0x4E, 0x38, 0x47, 0x55, 0x10};
        // Address and process number differ from the client's own identity, as they would for a
        // real peer.
        std::memcpy(h.sender_mac, panel, 6);
        h.sender_pid = 1201;
        h.type = MSG_LOG_REPLY;
        h.payload_length = uint16_t(payload.size());
        // The buffer starts with exactly the header's size. to_wire fills that part, and the
        // payload is then appended behind it.
        std::vector<uint8_t> d(HEADER_SIZE);
        h.to_wire(d.data());
        d.insert(d.end(), payload.begin(), payload.end());
        iface.process_datagram(d.data(), int(d.size()));
    }
    // Announced once this thread runs its events: as many as the list keeps, the same ones.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // 1025 replies leave 1024 entries, and "entry 0" is the one dropped. It is not announced
    // either, so a view built from the signals matches the list.
    ASSERT_EQ(events.count(), 1024);
    EXPECT_EQ(events.first().at(3).toString(), "entry 1");
    EXPECT_EQ(events.last().at(3).toString(), "entry 1024");
    const auto entries = client.entries();
    ASSERT_EQ(entries.size(), 1024u);
    EXPECT_EQ(entries.front().text, "entry 1"); // the oldest went
    EXPECT_EQ(entries.back().text, "entry 1024");
    // The loop runs from 0 to 1024, so the last reply carried flags 1024.
    EXPECT_EQ(entries.back().flags, 1024u);

    client.clear_local();
    EXPECT_EQ(client.count(), 0);
}
