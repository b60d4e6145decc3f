// The locator's wire format: header, items, record crc, query, and the byte-wise parser.
#include "iddCvipLocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace IddCvipLocator;
using R = tsLocatorDevInfo;

namespace {

// Layout is tag, length, characters, zero, and the length counts the zero: "Kept" is stored with
// length 5. The length is one byte, so the text can have at most 254 characters.
std::vector<uint8_t> item_text(uint8_t tag, const std::string& t) {
    std::vector<uint8_t> v(t.size() + 3, 0);
    v[0] = tag;
    v[1] = uint8_t(t.size() + 1);
    std::copy(t.begin(), t.end(), v.begin() + 2);
    return v;
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Copies each payload out of the parser's callback, so a test can look at the messages after
// parse() has returned.
struct tsCollect : tcRxParser::tcSink {
    struct tsMsg {
        uint16_t type;
        std::vector<uint8_t> payload;
        uint32_t from;
    };
    std::vector<tsMsg> got;
    void on_message(const tsHeader& h, const uint8_t* p, int len, uint32_t from) override {
        got.push_back({h.type, std::vector<uint8_t>(p, p + len), from});
    }
};

R sample_record() {
    R r;
    const uint8_t mac[6] = {0x00, 0x1B, 0x7A, 0x01, 0x02, 0x03};
    r.set_mac(mac);
    r.set_addr(R::ADDR_IP, 0xC0A80A21u);
    r.set_addr(R::ADDR_NETMASK, 0xFFFFFF00u);
    r.set_text(R::TEXT_NAME, "Studio A");
    r.set_text(R::TEXT_VENDOR, "Brackmoore");
    r.set_reboot(true);
    r.add_detail("ModletID", "12", false);
    r.add_detail("Mode", "Live", true);
    r.set_text_writable(R::TEXT_NAME, true);
    return r;
}

} // namespace

TEST(IddCvipLocator, EmptyRecordCrcAndTheFortyByteQuery) {
    // The crc of an empty record is a fixed value, and a new record already carries it without any
    // setter being called. The same four bytes end the query below.
    EXPECT_EQ(R().compute_crc(), 0x6909ACB0u);
    EXPECT_EQ(R().crc, 0x6909ACB0u);

    const std::vector<uint8_t> q = build_query(0x1234);
    // The header stores its numbers low byte first, the items high byte first: payload length 28
    // is 1C 00, while port 0x1234 is 12 34. One item of 4 bytes and four of 6 make the 28, and
    // with the 12-byte header the query is 40 bytes long.
    const std::vector<uint8_t> want = {0xDE, 0xED, 0xDF, 0x16, 0x0C, 0x00,
                                       0x00, 0x00, 0x01, 0x00, 0x1C, 0x00,  // header
                                       32,   2,    0x12, 0x34,              // reply port
                                       21,   4,    0,    0,    0,    0,     // MAC writable
                                       22,   4,    0,    0,    0,    0,     // addresses
                                       23,   4,    0,    0,    0,    0,     // texts
                                       15,   4,    0x69, 0x09, 0xAC, 0xB0}; // crc
    EXPECT_EQ(q, want);
    EXPECT_EQ(int(q.size()), QUERY_LEN);
}

TEST(IddCvipLocator, SettersRecomputeAndItemsRoundTrip) {
    R r = sample_record();
    EXPECT_EQ(r.crc, r.compute_crc());
    EXPECT_NE(r.crc, R().crc);
    // A setter must refresh the stored crc itself; nothing here asks for it to be recomputed.
    const uint32_t before = r.crc;
    r.set_text(R::TEXT_LOCATION, "Rack 2");
    EXPECT_NE(r.crc, before);

    R back;
    // Starts at 99 so that the 0 expected below must have been written by read_items().
    uint32_t old = 99;
    ASSERT_TRUE(R::read_items(r.items().data(), r.items().size(), &back, &old));
    EXPECT_EQ(old, 0u);
    // Two separate checks: the crc arrived as sent, and the decoded fields, hashed again, still
    // give the same value.
    EXPECT_EQ(back.crc, r.crc);
    EXPECT_EQ(back.compute_crc(), r.crc);
    EXPECT_EQ(back.get_text(R::TEXT_NAME), "Studio A");
    EXPECT_TRUE(back.text[R::TEXT_NAME].writable);
    EXPECT_EQ(back.details, r.details);
    ASSERT_NE(back.detail("ModletID"), nullptr);
    EXPECT_EQ(*back.detail("ModletID"), "12");
    EXPECT_TRUE(back.reboot);
    EXPECT_EQ(std::memcmp(back.mac, r.mac, 6), 0);

    // host_data is cut to 31 characters, whether set or received.
    r.set_text(R::TEXT_HOST_DATA, std::string(40, 'h'));
    EXPECT_EQ(r.get_text(R::TEXT_HOST_DATA).size(), 31u);
    const auto items = item_text(TAG_HOST_DATA, std::string(40, 'h'));
    ASSERT_TRUE(R::read_items(items.data(), items.size(), &back, nullptr));
    EXPECT_EQ(back.get_text(R::TEXT_HOST_DATA).size(), 31u);
}

TEST(IddCvipLocator, ItemsDegradeAsDescribed) {
    // The three bytes hold no closing zero. The name then counts as present but reads as empty,
    // and the characters are not kept.
    const std::vector<uint8_t> unterminated{TAG_NAME, 3, 'a', 'b', 'c'};
    const std::vector<uint8_t> empty_text{TAG_LOCATION, 0};
    const std::string long_text(254, 'x'); // the longest that fits: 254 + its zero = 255
    // Two bytes where four are needed: the address is marked present with value 0. The MAC of five
    // bytes and the reboot flag of two are treated the same way, present but zero or false.
    const std::vector<uint8_t> short_int{TAG_IPADDR, 2, 1, 2};
    const std::vector<uint8_t> mac5{TAG_MACADDR, 5, 1, 2, 3, 4, 5};
    const std::vector<uint8_t> reboot2{TAG_REBOOT, 2, 1, 1};
    // The last byte is the lowest of the four, and its bit 0x02 is the one that makes TEXT_NAME
    // writable.
    const std::vector<uint8_t> bits{TAG_TEXT_WRITABLE, 4, 0, 0, 0, 0x02};
    const std::vector<uint8_t> no_bits{TAG_TEXT_WRITABLE, 4, 0, 0, 0, 0};
    const std::vector<uint8_t> crc{TAG_CRC, 4, 0xAA, 0xBB, 0xCC, 0xDD};
    const std::vector<uint8_t> old{TAG_OLD_CRC, 4, 0, 0, 0, 7};
    const std::vector<uint8_t> unknown{99, 2, 1, 1};
    // The inner name length claims 9 bytes, but only 2 are left in the item, so the name is cut to
    // "ab" instead of the item being refused.
    const std::vector<uint8_t> detail_overlong{TAG_DETAIL_RO, 3, 9, 'a', 'b'};

    // All the odd items go into one payload, so each must be passed over by its own length for the
    // next to be found. The order matters: no_bits has to follow bits to show that it clears
    // nothing. The final tag has no length byte and is ignored without failing the read.
    const auto payload = cat({unterminated,
                              empty_text,
                              item_text(TAG_SW, long_text),
                              short_int,
                              mac5,
                              reboot2,
                              bits,
                              no_bits,
                              unknown,
                              detail_overlong,
                              old,
                              crc,
                              {TAG_VENDOR}}); // a lone last byte
    R r;
    uint32_t o = 0;
    ASSERT_TRUE(R::read_items(payload.data(), payload.size(), &r, &o));
    EXPECT_TRUE(r.has_text(R::TEXT_NAME));
    EXPECT_EQ(r.get_text(R::TEXT_NAME), "");
    EXPECT_TRUE(r.has_text(R::TEXT_LOCATION));
    EXPECT_EQ(r.get_text(R::TEXT_SW), long_text);
    EXPECT_TRUE(r.addr[R::ADDR_IP].present);
    EXPECT_EQ(r.addr[R::ADDR_IP].value, 0u);
    EXPECT_TRUE(r.mac_present);
    EXPECT_EQ(r.mac[0], 0);
    EXPECT_TRUE(r.reboot_present);
    EXPECT_FALSE(r.reboot);
    EXPECT_TRUE(r.text[R::TEXT_NAME].writable); // a later item of 0 bits clears nothing
    ASSERT_EQ(r.details.size(), 1u);
    EXPECT_EQ(r.details[0].name, "ab");
    EXPECT_EQ(o, 7u);
    EXPECT_EQ(r.crc, 0xAABBCCDDu); // the crc item overrides the computed one
    EXPECT_FALSE(r.has_text(R::TEXT_VENDOR));
}

TEST(IddCvipLocator, ItemRunningPastThePayloadKeepsWhatCameBefore) {
    // The location item claims 50 bytes with 3 left. It is left out as a whole, not cut short, and
    // the read still succeeds.
    const auto payload = cat({item_text(TAG_NAME, "Kept"), {TAG_LOCATION, 50, 'L', 'o', 0}});
    R r;
    ASSERT_TRUE(R::read_items(payload.data(), payload.size(), &r, nullptr));
    EXPECT_EQ(r.get_text(R::TEXT_NAME), "Kept");
    EXPECT_FALSE(r.has_text(R::TEXT_LOCATION));
    // With no crc item in the payload, the record ends up with the crc computed from what was
    // read.
    EXPECT_EQ(r.crc, r.compute_crc());

    // A basic item of any length but 18 makes the whole message invalid.
    std::vector<uint8_t> bad{TAG_BASIC, 17};
    bad.insert(bad.end(), 17, 0);
    EXPECT_FALSE(R::read_items(bad.data(), bad.size(), &r, nullptr));
    // The 18 bytes are six for the MAC, four for the IP address, four more, and four for the
    // gateway, each address high byte first: 10 0 0 5 is 0x0A000005.
    std::vector<uint8_t> good{TAG_BASIC, 18, 1,   2, 3, 4, 5,  6, 10, 0,
                              0,         5,  255, 0, 0, 0, 10, 0, 0,  1};
    ASSERT_TRUE(R::read_items(good.data(), good.size(), &r, nullptr));
    EXPECT_EQ(r.addr[R::ADDR_IP].value, 0x0A000005u);
    EXPECT_EQ(r.addr[R::ADDR_GATEWAY].value, 0x0A000001u);
    EXPECT_EQ(r.mac[5], 6);
}

TEST(IddCvipLocator, ParserCutsMessagesAndDropsBadHeaders) {
    const auto info = build_message(MSG_DEVICE_INFO, item_text(TAG_NAME, "One"));
    const auto removed = build_message(MSG_DEVICE_REMOVED, {TAG_OLD_CRC, 4, 1, 2, 3, 4});
    // Type 7 with no payload: the parser must hand on an empty message and leave the meaning of
    // the type to the sink.
    const auto empty = build_message(7, {});
    // Byte 3 belongs to the header checksum, and byte 4, changed below, is the low byte of the
    // header length, which must be 12.
    auto off_by_one = info;
    off_by_one[3]++;
    auto long_header = info;
    long_header[4] = 13;
    // A header claiming 1441 payload bytes, with a checksum that agrees.
    std::vector<uint8_t> too_long(HEADER_LEN);
    // One byte over the limit of 1440. The refusal has to come from the header alone: a parser
    // that waited for the payload would swallow the message placed after it.
    write_header(MSG_DEVICE_INFO, 1441, too_long.data());

    struct tsCase {
        const char* what;
        std::vector<uint8_t> datagram;
        std::vector<uint16_t> types;
    };
    // A DE that is not followed by ED may still be followed by a real start. The garbage ends in
    // DE right before a message, and the last row has DE DE ED, so the second DE must be tried as
    // a new beginning.
    const tsCase cases[] = {
        {"two messages, garbage first",
         cat({{1, 2, 0xDE, 0x00, 0xDE}, info, removed}),
         {MSG_DEVICE_INFO, MSG_DEVICE_REMOVED}},
        {"checksum off by one", cat({off_by_one, removed}), {MSG_DEVICE_REMOVED}},
        {"header length 13", long_header, {}},
        {"payload above 1440", cat({too_long, removed}), {MSG_DEVICE_REMOVED}},
        {"empty payload", empty, {7}},
        {"cut short", std::vector<uint8_t>(info.begin(), info.end() - 1), {}},
        {"DE DE ED", cat({{0xDE}, removed}), {MSG_DEVICE_REMOVED}},
    };
    for (const tsCase& c : cases) {
        tsCollect sink;
        tcRxParser parser(&sink);
        parser.parse(c.datagram.data(), c.datagram.size(), 0x7F000001u);
        std::vector<uint16_t> types;
        for (const auto& m : sink.got) {
            types.push_back(m.type);
            EXPECT_EQ(m.from, 0x7F000001u) << c.what;
        }
        // Compares the whole list, so an extra message or a wrong order fails as well as a missing
        // one.
        EXPECT_EQ(types, c.types) << c.what;
    }

    // The state is reset per datagram: half a message does not join the next datagram.
    tsCollect sink;
    tcRxParser parser(&sink);
    // Eight bytes end inside the 12-byte header. If the state survived the call, the next one
    // would complete the message and the sink would not be empty.
    parser.parse(info.data(), 8, 1);
    parser.parse(info.data() + 8, info.size() - 8, 1);
    EXPECT_TRUE(sink.got.empty());
    EXPECT_GT(parser.bad(), 0u);
}
