/*
 * Feeds byte streams to the receive parser in chosen chunks and checks the frames, the drop count
 * and the final state, then checks the sending side with a fake transport. A frame is two sync
 * bytes A5, a 16-bit length that includes the 6-byte header, a 16-bit id and the payload. Fixed
 * streams cover the edges, and random ones are compared with a reference parser that gets the same
 * bytes in one piece.
 */
#include "tcCmndRecvState.h"
#include "tcFrameSender.h"
#include "tcScriptedPeer.h"

#include "n8ref_frame_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using tcIddApGui::tcCmndRecvState;
using tcIddApGui::tsGenericMsg;
using Bytes = std::vector<uint8_t>;

namespace {

using n8test::ReferenceParser;

// Collects what a parser delivers.
struct Collector {
    std::vector<Bytes> frames;
    std::vector<int> conns;
    // The callback captures this, so a Collector must stay where it was built and not be copied or
    // moved. The vectors are declared first because the callback appends to them.
    tcCmndRecvState parser{[this](int conn, const tsGenericMsg& msg) {
        frames.emplace_back(msg.bytes, msg.bytes + msg.length());
        conns.push_back(conn);
    }};
    // Cuts are rising offsets from the start of the stream, not chunk sizes: {3, 5} on 8 bytes
    // feeds 3, 2 and 3. No cuts means one single chunk.
    void feed_in_chunks(const Bytes& bytes, const std::vector<size_t>& cuts) {
        size_t at = 0;
        for (size_t cut : cuts) {
            parser.feed(bytes.data() + at, cut - at);
            at = cut;
        }
        parser.feed(bytes.data() + at, bytes.size() - at);
    }
};

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Only the low 16 bits of the length are kept, low byte first, so 42405 (0xA5A5) looks like two
// more sync bytes.
Bytes header_with_length(int length) {
    return {0xA5, 0xA5, uint8_t(length), uint8_t(length >> 8)};
}

// The shortest valid frame, a header of 6 bytes with no payload.
const Bytes PING = tcScriptedPeer::frame(0x0015);

} // namespace

TEST(tcCmndRecvState, TableCases) {
    struct Case {
        const char* name;
        Bytes stream;
        std::vector<size_t> cuts; // chunk boundaries
        std::vector<Bytes> frames;
        uint64_t dropped;
    };
    const Bytes eight = {0xA5, 0xA5, 0x08, 0x00, 0x15, 0x00, 0x01, 0x02};
    // Only a header with a bad length counts as dropped; noise and a lone A5 do not. In a run of
    // four A5 the second pair is taken as the length 42405 and used up, so the 06 00 15 00 behind
    // it is noise and no frame results. The longest frame has 2042 payload bytes plus 6 of header,
    // 2048 in all.
    const Case cases[] = {
        {"length 8 with id 0x0015", eight, {}, {eight}, 0},
        {"length 4095 rejected, hunting resumes",
         cat({{0xA5, 0xA5, 0xFF, 0x0F, 0x01, 0x02}, PING}),
         {},
         {PING},
         1},
        {"A5 A5 A5 A5 reads as length 42405",
         {0xA5, 0xA5, 0xA5, 0xA5, 0x06, 0x00, 0x15, 0x00},
         {},
         {},
         1},
        {"split over three chunks", eight, {3, 5}, {eight}, 0},
        {"every byte its own chunk", eight, {1, 2, 3, 4, 5, 6, 7}, {eight}, 0},
        {"bytes after a frame start the next",
         cat({eight, PING, eight}),
         {9},
         {eight, PING, eight},
         0},
        {"lone A5 then garbage", cat({{0xA5, 0x41, 0x00}, PING}), {}, {PING}, 0},
        {"empty payload", PING, {}, {PING}, 0},
        {"longest frame",
         tcScriptedPeer::frame(0x4000, Bytes(2042, 0x5A)),
         {1000},
         {tcScriptedPeer::frame(0x4000, Bytes(2042, 0x5A))},
         0},
        {"noise only", Bytes(3000, 0x00), {}, {}, 0},
    };
    for (const Case& c : cases) {
        Collector col;
        col.feed_in_chunks(c.stream, c.cuts);
        EXPECT_EQ(col.frames, c.frames) << c.name;
        EXPECT_EQ(col.parser.frames_dropped(), c.dropped) << c.name;
        // Each stream ends between frames, so the parser must be back to hunting for sync bytes.
        EXPECT_EQ(col.parser.state(), tcCmndRecvState::ST_HUNT) << c.name;
    }
}

TEST(tcCmndRecvState, LengthsOutsideSixTo2048AreDroppedAndTheNextFrameStillArrives) {
    // 5 and 2049 are the nearest values outside the valid range, and 42405 is the length whose
    // bytes are themselves sync bytes.
    for (int length : {0, 1, 2, 3, 4, 5, 2049, 2050, 4095, 42405, 65535}) {
        Collector col;
        // The header of the bad frame is followed by a few body bytes, then a good frame.
        col.parser.feed(cat({header_with_length(length), {0x15, 0x00, 0x01}, PING}).data(),
                        4 + 3 + PING.size());
        // One frame and one drop show that the bad header costs only itself and does not swallow
        // the body bytes it claims.
        ASSERT_EQ(col.frames.size(), 1u) << length;
        EXPECT_EQ(col.frames[0], PING) << length;
        EXPECT_EQ(col.parser.frames_dropped(), 1u) << length;
    }
}

// Chunk borders must not affect the result, so the chunked parser has to agree with the reference
// on frames and state for every stream.
TEST(tcCmndRecvState, MatchesTheByteWiseTableOnRandomStreamsAndChunkings) {
    // The fixed seed repeats the same streams on each run with the same standard library, so a
    // failing round can be reproduced from its number.
    std::mt19937 rng(20260115);
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 200; ++round) {
        Bytes stream;
        while (stream.size() < 20000) {
            switch (rnd(0, 4)) {
            case 0: { // a good frame of random length
                Bytes payload(size_t(rnd(0, 2042)));
                // At least a quarter of the payload bytes become A5 on average, so sync pairs
                // occur inside bodies, where they must not start a new frame.
                for (auto& b : payload)
                    b = uint8_t(rnd(0, 3) == 0 ? 0xA5 : rnd(0, 255));
                const Bytes f = tcScriptedPeer::frame(uint16_t(rnd(0, 0xFFFF)), payload);
                stream.insert(stream.end(), f.begin(), f.end());
                break;
            }
            case 1: { // a header with a length that must be refused
                const int bad = rnd(0, 1) ? rnd(0, 5) : rnd(2049, 65535);
                const Bytes h = header_with_length(bad);
                stream.insert(stream.end(), h.begin(), h.end());
                break;
            }
            case 2: // runs of sync bytes
                // Runs of odd and even length shift how the bytes pair up, and a run of four or
                // more can be read as a header with a bad length.
                stream.insert(stream.end(), size_t(rnd(1, 5)), uint8_t(0xA5));
                break;
            default: // noise
                for (int i = rnd(1, 40); i > 0; --i)
                    stream.push_back(uint8_t(rnd(0, 255)));
                break;
            }
        }
        ReferenceParser ref;
        ref.feed(stream);

        std::vector<size_t> cuts;
        // Steps are 1 to 2048 bytes, and the loop ends before the stream does, so the last chunk
        // is never empty.
        for (size_t at = size_t(rnd(1, 2048)); at < stream.size(); at += size_t(rnd(1, 2048)))
            cuts.push_back(at);
        Collector col;
        col.feed_in_chunks(stream, cuts);
        ASSERT_EQ(col.frames, ref.frames) << "round " << round;
        // A random stream may stop in the middle of a frame, so the state is compared with the
        // reference and not with ST_HUNT.
        ASSERT_EQ(col.parser.state(), ref.state) << "round " << round;
        ASSERT_EQ(col.parser.frames_delivered(), ref.frames.size());
    }
}

// The first frame is 106 bytes long and the second 8. Bytes 8 to 105 must read zero afterwards, or
// a parser of a short frame could pick up the 0xEE of the one before.
TEST(tcCmndRecvState, AShortFrameReadsZeroPastItsEnd) {
    Bytes long_payload(100, 0xEE);
    tsGenericMsg seen{};
    tcCmndRecvState parser([&](int, const tsGenericMsg& msg) { seen = msg; });
    const Bytes first = tcScriptedPeer::frame(0x0002, long_payload);
    parser.feed(first.data(), first.size());
    const Bytes second = tcScriptedPeer::frame(0x0002, {0x01, 0x00});
    parser.feed(second.data(), second.size());
    EXPECT_EQ(seen.length(), 8);
    EXPECT_EQ(seen.get_u16(6), 1);
    for (int i = 8; i < 106; ++i)
        ASSERT_EQ(seen.bytes[i], 0) << i;
}

TEST(tcCmndRecvState, ResetDropsAPartialFrameAndRecordsTheConnection) {
    Collector col;
    const Bytes big = tcScriptedPeer::frame(0x4000, Bytes(500, 0x11));
    col.parser.reset(0);
    // Only 200 of the 506 bytes arrive, so the parser still waits for 306. Without the reset it
    // would take the PING as part of that body.
    col.parser.feed(big.data(), 200); // the peer stopped mid-frame
    EXPECT_EQ(col.parser.state(), tcCmndRecvState::ST_BODY);
    col.parser.reset(3); // connection lost and made again
    col.parser.feed(PING.data(), PING.size());
    ASSERT_EQ(col.frames.size(), 1u);
    EXPECT_EQ(col.frames[0], PING);
    // The number given to reset is what the callback gets with each later frame.
    EXPECT_EQ(col.conns[0], 3);
}

TEST(tsGenericMsg, FieldsAreLittleEndianAtFrameOffsets) {
    tsGenericMsg m{};
    m.begin(0x4000);
    m.put_u16(6, 0x1234);
    m.put_u32(8, 0x11223344);
    m.put_f32(12, 1.0f);
    m.put_i32(16, -2);
    m.set_length(20);
    // 1.0f is 0x3F800000 and goes out as 00 00 80 3F; -2 goes out as FE FF FF FF.
    const Bytes expect = {0xA5, 0xA5, 20,   0,    0x00, 0x40, 0x34, 0x12, 0x44, 0x33,
                          0x22, 0x11, 0x00, 0x00, 0x80, 0x3F, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Bytes(m.bytes, m.bytes + 20), expect);
    EXPECT_EQ(m.get_u32(8), 0x11223344u);
    EXPECT_EQ(m.get_f32(12), 1.0f);
    EXPECT_EQ(m.get_i32(16), -2);
    EXPECT_EQ(m.msg_id(), 0x4000);
}

TEST(tcFrameSender, BuildsTheHeaderRefusesBadLengthsAndSendsNothingWhileShuttingDown) {
    std::vector<Bytes> sent;
    bool shutting_down = false;
    int transport_result = 0;
    // The result and the shutdown flag are captured by reference, so the test can change them
    // between calls on the same sender.
    tcFrameSender sender(
        [&](const uint8_t* bytes, int length) {
            sent.emplace_back(bytes, bytes + length);
            return transport_result;
        },
        [&] { return shutting_down; });

    tsGenericMsg m{};
    m.put_u8(6, 'x');
    EXPECT_EQ(sender.send_frame(0x0003, m, 40), tcFrameSender::SEND_OK);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 40u);
    // The header is written by send_frame around the payload byte at +6, which must come through
    // unchanged.
    EXPECT_EQ(Bytes(sent[0].begin(), sent[0].begin() + 7),
              (Bytes{0xA5, 0xA5, 40, 0, 0x03, 0x00, 'x'}));

    // The generic path sends a prepared frame as it stands, and refuses anything longer than
    // a frame or shorter than its header.
    EXPECT_EQ(sender.send_generic(m, 2048), tcFrameSender::SEND_OK);
    EXPECT_EQ(sender.send_generic(m, 2049), tcFrameSender::SEND_BAD_LENGTH);
    EXPECT_EQ(sender.send_generic(m, 65535), tcFrameSender::SEND_BAD_LENGTH);
    EXPECT_EQ(sender.send_frame(0x0001, m, 5), tcFrameSender::SEND_BAD_LENGTH);
    // The refused calls never reached the transport, so only the two good sends are recorded.
    EXPECT_EQ(sent.size(), 2u);

    transport_result = -1;
    EXPECT_EQ(sender.send_frame(0x0001, m, 6), tcFrameSender::SEND_TRANSPORT);
    // A length of 6 is accepted, so the transport was called and recorded the frame before its
    // failure was reported.
    EXPECT_EQ(sent.size(), 3u);

    shutting_down = true;
    EXPECT_EQ(sender.send_frame(0x0001, m, 6), tcFrameSender::SEND_SHUTTING_DOWN);
    // During shutdown the transport is not called at all, so the count stays at 3.
    EXPECT_EQ(sent.size(), 3u);
}
