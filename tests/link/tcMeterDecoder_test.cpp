// Meter messages into named readings: which messages are taken, and where each reading comes
// from in a hand-built message.
#include "tcMeterDecoder.h"
#include "tcMeterRecv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using Bytes = std::vector<uint8_t>;

namespace {

// A message of length bytes: magic, version 2, tag, the analysis length that fills it.
Bytes message(int length, uint8_t tag = 7) {
    Bytes m(size_t(length), 0);
    std::memcpy(m.data(), tcMeterRecv::MAGIC, tcMeterRecv::MAGIC_LEN);
    m[16] = 2;
    m[17] = tag;
    // Bytes 142 and 143 hold the analysis length low byte first: 644 gives 500 = 0x01F4, stored as
    // F4 01, and 1168 gives 1024 = 0x0400, stored as 00 04.
    const int analysis = length - 144;
    m[142] = uint8_t(analysis);
    m[143] = uint8_t(analysis >> 8);
    return m;
}

} // namespace

// Each row builds a message with tag 7, changes at most one byte, and puts the result to both
// decode() and header_ok(), so the two must reach the same verdict.
TEST(tcMeterDecoder, TakesShortAndFullMessagesAndRefusesTheRest) {
    struct tsCase {
        const char* what;
        int length;
        int at; // byte to change, -1 none
        uint8_t value;
        // An int and not a byte, because ANY_TAG and request counters above 255 are passed too.
        // Only the low byte of a counter is compared: 263 - 256 = 7 matches tag 7, and 256 matches
        // tag 0.
        int tag; // the tag asked for
        bool taken;
    };
    const tsCase cases[] = {
        {"short message", 644, -1, 0, tcMeterDecoder::ANY_TAG, true},
        {"full message", 1168, -1, 0, tcMeterDecoder::ANY_TAG, true},
        {"just the fixed part", 144, -1, 0, tcMeterDecoder::ANY_TAG, true},
        {"cut inside the fixed part", 143, -1, 0, tcMeterDecoder::ANY_TAG, false},
        {"first magic byte", 644, 0, 'X', tcMeterDecoder::ANY_TAG, false},
        {"last magic byte", 1168, 15, 'x', tcMeterDecoder::ANY_TAG, false},
        {"version 1", 644, 16, 1, tcMeterDecoder::ANY_TAG, false},
        {"version 3", 1168, 16, 3, tcMeterDecoder::ANY_TAG, false},
        {"the tag asked for", 644, -1, 0, 7, true},
        {"the previous request's tag", 644, -1, 0, 8, false},
        {"counter 256 takes tag 0", 644, 17, 0, 256, true},
        {"counter 263 takes tag 7", 1168, -1, 0, 263, true},
    };
    for (const tsCase& c : cases) {
        Bytes m = message(c.length);
        if (c.at >= 0)
            m[size_t(c.at)] = c.value;
        tsMeterReading r;
        r.dr_mode = 99; // untouched unless taken
        // Written after the row's own change; no row touches byte 18, so a taken message must give
        // 5 and a refused one must leave the 99.
        m[18] = 5;
        EXPECT_EQ(tcMeterDecoder::decode(m.data(), int(m.size()), &r, c.tag), c.taken) << c.what;
        EXPECT_EQ(r.dr_mode, c.taken ? 5 : 99) << c.what;
        EXPECT_EQ(tcMeterDecoder::header_ok(m.data(), int(m.size()), c.tag), c.taken) << c.what;
    }
    tsMeterReading r;
    // A null pointer is refused even though the length given with it is that of a full message.
    EXPECT_FALSE(tcMeterDecoder::decode(nullptr, 1168, &r));
}

TEST(tcMeterDecoder, ReadsEveryFieldFromItsBytes) {
    Bytes m = message(1168, 42);
    // Every meter byte holds its own offset, so a reading taken from the wrong byte shows.
    for (int ofs = 48; ofs < 136; ++ofs)
        m[size_t(ofs)] = uint8_t(ofs);
    // Copied to bytes 20 to 26. The year byte counts from 2000, so 24 reads as 2024, and the zero
    // at offset 23, between day and hour, matches none of the readings checked below.
    const uint8_t clock[] = {24, 2, 29, 0, 23, 59, 58};
    std::memcpy(&m[20], clock, sizeof clock);
    m[18] = 3;
    m[28] = 0;
    m[29] = 3;
    m[30] = 9;
    m[31] = 1;
    m[32] = 1;
    m[35] = 1;
    // Multi-byte values are sent low byte first: 78 56 34 12 must read back as 0x12345678.
    const uint8_t sync[] = {0x78, 0x56, 0x34, 0x12}, status[] = {0x04, 0x03, 0x02, 0x01};
    std::memcpy(&m[36], sync, 4);
    std::memcpy(&m[40], status, 4);
    const float celsius = 41.5f;
    uint32_t bits;
    std::memcpy(&bits, &celsius, 4);
    // Shifting the bits out keeps the message low byte first on a host of either byte order; 41.5f
    // is 0x42260000, so bytes 44 to 47 become 00 00 26 42.
    for (int i = 0; i < 4; ++i)
        m[size_t(44 + i)] = uint8_t(bits >> (8 * i));

    tsMeterReading r;
    ASSERT_TRUE(tcMeterDecoder::decode(m.data(), int(m.size()), &r, 42));
    // The expected scale, written out here so that the decoder's own scale_db() does not check
    // itself: byte 255 gives 0 dB and byte 48 gives 12 - 63.75 = -51.75 dB.
    auto db = [](int b) { return 0.25f * float(b) - 63.75f; };

    EXPECT_EQ(r.tag, 42);
    EXPECT_EQ(r.dr_mode, 3);
    EXPECT_EQ((std::vector<int>{r.year, r.month, r.day, r.hour, r.minute, r.second}),
              (std::vector<int>{2024, 2, 29, 23, 59, 58}));
    EXPECT_TRUE(r.clock_synced);
    EXPECT_EQ(r.clock_sync_value, 0x12345678u);
    EXPECT_EQ(r.status_word, 0x01020304u);
    EXPECT_FLOAT_EQ(r.temperature_c, 41.5f);
    EXPECT_TRUE(r.temperature_alarm);
    EXPECT_TRUE(r.aoip_connected);

    // Input and output pairs: levels first, then their holds.
    const struct {
        // The bytes run in groups of four, two levels and then their two holds, so the third input
        // level is at 52 and not at 50. Reading them as one plain run would fail from the third
        // bar on.
        const tsMeterBar* bars;
        int count;
        int level[6], hold[6];
    } level_meters[] = {
        {r.input, 4, {48, 49, 52, 53}, {50, 51, 54, 55}},
        {r.output, 6, {56, 57, 60, 61, 64, 65}, {58, 59, 62, 63, 66, 67}},
        {r.loop, 4, {68, 69, 72, 73}, {70, 71, 74, 75}},
    };
    for (const auto& lm : level_meters) {
        for (int i = 0; i < lm.count; ++i) {
            EXPECT_EQ(lm.bars[i].level_byte, lm.level[i]);
            EXPECT_EQ(lm.bars[i].peak_byte, lm.hold[i]);
            EXPECT_FLOAT_EQ(lm.bars[i].level_db, db(lm.level[i]));
            EXPECT_FLOAT_EQ(lm.bars[i].peak_db, db(lm.hold[i]));
        }
    }
    // AGC: wideband lifted to half scale, bands 1-5 with holds, the limiter.
    EXPECT_EQ(r.agc[0].level_byte, 98 + (255 - 98) / 2);
    EXPECT_FALSE(r.agc[0].has_peak);
    // Band i has its level at 82 + i and its hold at 87 + i, so levels fill bytes 83 to 87 and
    // holds 88 to 92.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(r.agc[i].level_byte, 82 + i);
        EXPECT_EQ(r.agc[i].peak_byte, 87 + i);
    }
    EXPECT_EQ(r.agc[6].level_byte, 99);
    // Final: limiter, clipper five times coarser, then 132, 134, 133, 135.
    const int final_bytes[] = {99, 255 - (255 - 131) / 5, 132, 134, 133, 135};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.final_gr[i].level_byte, final_bytes[i]) << i;
        EXPECT_FLOAT_EQ(r.final_gr[i].level_db, db(final_bytes[i])) << i;
        EXPECT_FALSE(r.final_gr[i].has_peak);
    }
    EXPECT_EQ(r.analysis_length, 1024);
}

TEST(tcMeterDecoder, ScalesLampsAndInputStatesAtTheirBoundaries) {
    // The top of a scale reads 0 (not -0), each step a quarter decibel.
    const struct {
        uint8_t b;
        float db;
    } scale[] = {{255, 0.0f}, {254, -0.25f}, {207, -12.0f}, {0, -63.75f}};
    // Exact comparison works because multiples of a quarter in this range have exact float values.
    for (const auto& s : scale)
        EXPECT_EQ(tcMeterDecoder::scale_db(s.b), s.db) << int(s.b);
    // -0.0f == 0.0f holds, so the loop above would let a negative zero through; only the sign bit
    // tells them apart.
    EXPECT_FALSE(std::signbit(tcMeterDecoder::scale_db(255)));
    EXPECT_EQ(tcMeterDecoder::agc_wideband_shown(0), 127);
    EXPECT_EQ(tcMeterDecoder::agc_wideband_shown(255), 255);
    // 255 - 255 / 5 = 204. For 251 the distance is 4, and 4 / 5 is 0 in integers, so it shows as
    // 255.
    EXPECT_EQ(tcMeterDecoder::clipper_shown(0), 204);
    EXPECT_EQ(tcMeterDecoder::clipper_shown(251), 255); // within one shown step of none

    Bytes m = message(644);
    // The rows sit on both sides of each threshold: 254 and up give lamp 0, 253 down to 243 give
    // lamp 1, and 242 and below give lamp 2. On the decibel scale, 253 is -0.5, 243 is -3 and 242
    // is -3.25.
    const struct {
        uint8_t b;
        int lamp;
    } lamps[] = {{255, 0}, {254, 0}, {253, 1}, {243, 1}, {242, 2}, {0, 2}};
    for (int i = 0; i < 6; ++i)
        m[size_t(100 + i)] = lamps[i].b;
    // Codes 0 and 2 are the active ones, while the lamp depends on the pair: 1 for codes 0 and 1,
    // 0 for codes 2 and 3. A code outside 0 to 3 counts as inactive with lamp 2.
    const struct {
        uint8_t s;
        bool active;
        int lamp;
    } inputs[] = {{0, true, 1},  {1, false, 1}, {2, true, 0},
                  {3, false, 0}, {4, false, 2}, {255, false, 2}};
    for (const auto& in : inputs) {
        m[28] = m[29] = m[30] = in.s;
        m[31] = in.s; // the network link: only 1 is connected
        tsMeterReading r;
        ASSERT_TRUE(tcMeterDecoder::decode(m.data(), int(m.size()), &r));
        for (const tsMeterInput* got : {&r.analog, &r.digital, &r.insert_return}) {
            EXPECT_EQ(got->code, in.s);
            EXPECT_EQ(got->active, in.active) << int(in.s);
            EXPECT_EQ(got->lamp, in.lamp) << int(in.s);
        }
        EXPECT_EQ(r.aoip_connected, in.s == 1);
        // Checked again for each input code, since the band lamps must not depend on the input
        // states.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(r.band_lamp[i], lamps[i].lamp) << int(lamps[i].b);
    }
}
