/*
 * Turns one raw meter message into a tsMeterReading. decode() checks the header first, because the
 * later reads at fixed offsets have no bounds checks of their own, then copies the clock, states
 * and bar bytes, and derives the dB values from the stored bytes. A rejected message leaves the
 * caller's reading untouched.
 */
#include "tcMeterDecoder.h"

#include "tcMeterRecv.h"

#include <cstring>

namespace {

// Level bars: levels then peak holds, pair by pair (left, right).
void level_bars(const uint8_t* msg, int ofs, tsMeterBar* bars, int count) {
    for (int i = 0; i < count; ++i) {
        const int pair = i / 2, side = i % 2;
        tsMeterBar& b = bars[i];
        // Each pair takes four bytes. For bar 3 (pair 1, side 1) the level is at ofs + 5 and the
        // peak at ofs + 7.
        b.level_byte = msg[ofs + 4 * pair + side];
        b.peak_byte = msg[ofs + 4 * pair + 2 + side];
        b.has_peak = true;
    }
}

void gr_bar(tsMeterBar* b, uint8_t level) {
    b->level_byte = level;
    // Cleared because the caller may pass a reading that still holds an older message.
    b->peak_byte = 0;
    b->has_peak = false;
}

void to_db(tsMeterBar* bars, int count) {
    for (int i = 0; i < count; ++i) {
        bars[i].level_db = tcMeterDecoder::scale_db(bars[i].level_byte);
        bars[i].peak_db = bars[i].has_peak ? tcMeterDecoder::scale_db(bars[i].peak_byte) : 0.0f;
    }
}

tsMeterInput input_of(uint8_t s) {
    tsMeterInput in;
    in.code = s;
    in.active = tcMeterDecoder::input_active(s);
    in.lamp = tcMeterDecoder::input_lamp(s);
    return in;
}

} // namespace

// The length test has to come before the memcmp and the indexed reads; longer messages pass. The
// tag is compared as one byte, so 257 matches a message tagged 1, while ANY_TAG is tested on the
// full int.
bool tcMeterDecoder::header_ok(const uint8_t* msg, int length, int tag) {
    return msg && length >= FIXED_PART &&
           std::memcmp(msg, tcMeterRecv::MAGIC, tcMeterRecv::MAGIC_LEN) == 0 &&
           msg[OFS_VERSION] == tcMeterRecv::FORMAT_VERSION &&
           (tag == ANY_TAG || msg[OFS_TAG] == uint8_t(tag));
}

// Assembles the value byte by byte, so host byte order and alignment do not matter: 78 56 34 12
// (hex) gives 0x12345678.
uint32_t tcMeterDecoder::u32_at(const uint8_t* msg, int ofs) {
    const uint8_t* p = msg + ofs;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float tcMeterDecoder::temperature(const uint8_t* msg) {
    const uint32_t bits = u32_at(msg, OFS_TEMPERATURE);
    float celsius;
    std::memcpy(&celsius, &bits, sizeof celsius);
    return celsius;
}

bool tcMeterDecoder::decode(const uint8_t* msg, int length, tsMeterReading* out, int tag) {
    if (!out || !header_ok(msg, length, tag))
        return false;
    tsMeterReading& r = *out;
    r.tag = msg[OFS_TAG];
    r.dr_mode = msg[OFS_DR_MODE];

    const uint8_t* k = msg + OFS_CLOCK;
    // The year byte counts from 2000, so 25 gives 2025. The clock fields are passed on as
    // received, without a range check.
    r.year = 2000 + k[0];
    r.month = k[1];
    r.day = k[2];
    r.hour = k[4];
    r.minute = k[5];
    r.second = k[6];
    r.clock_synced = msg[OFS_CLOCK_SYNCED] != 0;
    r.clock_sync_value = u32_at(msg, OFS_CLOCK_SYNC_VALUE);

    r.analog = input_of(msg[OFS_ANALOG_STATE]);
    r.digital = input_of(msg[OFS_DIGITAL_STATE]);
    r.insert_return = input_of(msg[OFS_INSERT_STATE]);
    r.aoip_link = msg[OFS_AOIP_LINK];
    // Only the value 1 means connected; aoip_link keeps the raw byte for the others.
    r.aoip_connected = r.aoip_link == 1;
    r.temperature_alarm = msg[OFS_TEMP_ALARM] != 0;
    r.temperature_c = temperature(msg);
    r.status_word = u32_at(msg, OFS_STATUS);

    level_bars(msg, OFS_INPUT, r.input, tsMeterReading::INPUT_BARS);
    level_bars(msg, OFS_OUTPUT, r.output, tsMeterReading::OUTPUT_BARS);
    level_bars(msg, OFS_LOOP, r.loop, tsMeterReading::LOOP_BARS);

    gr_bar(&r.agc[0], agc_wideband_shown(msg[OFS_AGC_WIDEBAND]));
    for (int i = 0; i < 5; ++i) {
        r.agc[1 + i].level_byte = msg[OFS_AGC_BANDS + i];
        r.agc[1 + i].peak_byte = msg[OFS_AGC_HOLDS + i];
        r.agc[1 + i].has_peak = true;
    }
    // The limiter byte feeds two bars, this one and final_gr[0].
    gr_bar(&r.agc[6], msg[OFS_LIMITER]);

    // The final meter's bars 3 to 6 come from bytes 132, 134, 133, 135 in that order.
    static const int final_ofs[] = {OFS_FINAL + 1, OFS_FINAL + 3, OFS_FINAL + 2, OFS_FINAL + 4};
    gr_bar(&r.final_gr[0], msg[OFS_LIMITER]);
    gr_bar(&r.final_gr[1], clipper_shown(msg[OFS_FINAL]));
    for (int i = 0; i < 4; ++i)
        gr_bar(&r.final_gr[2 + i], msg[final_ofs[i]]);

    // Has to follow the filling of the bars, since to_db() reads level_byte and has_peak; a bar
    // without a peak gets a peak_db of 0.0.
    to_db(r.input, tsMeterReading::INPUT_BARS);
    to_db(r.output, tsMeterReading::OUTPUT_BARS);
    to_db(r.loop, tsMeterReading::LOOP_BARS);
    to_db(r.agc, tsMeterReading::AGC_BARS);
    to_db(r.final_gr, tsMeterReading::FINAL_BARS);

    for (int i = 0; i < tsMeterReading::BAND_LAMPS; ++i)
        r.band_lamp[i] = uint8_t(band_lamp(msg[OFS_BAND_LAMPS + i]));
    // Low byte first: 2C 01 (hex) gives 300.
    r.analysis_length = uint16_t(msg[OFS_ANALYSIS_LEN] | msg[OFS_ANALYSIS_LEN + 1] << 8);
    return true;
}
