#pragma once
// Reads one meter message into named readings, in the units the meter screens show: level bars
// in dBFS, gain-reduction bars in dB on their scales (0 = none, negative = reduced), the
// processor's clock, its input and network status, temperature and the limiter band lamps.
//
// No widgets and no allocation: the screens call the per-byte helpers on every meter tick, and
// tools decode whole messages into a plain struct.

#include <cstdint>

struct tsMeterBar {
    uint8_t level_byte = 0; // as the meter is given it (after the scale adjustment of its bar)
    uint8_t peak_byte = 0;  // 0 where the bar has no peak hold
    float level_db = 0;
    float peak_db = 0;
    bool has_peak = false;
};

struct tsMeterInput {
    uint8_t code = 0xFF; // as sent: 0 .. 3, or anything else for unknown
    bool active = false; // the input on air
    int lamp = 2;        // status lamp state: 1 lit, 0 dark, 2 unknown
};

struct tsMeterReading {
    enum : int { INPUT_BARS = 4, OUTPUT_BARS = 6, LOOP_BARS = 4, AGC_BARS = 7, FINAL_BARS = 6 };
    enum : int { BAND_LAMPS = 31 };

    uint8_t tag = 0;     // the meters request this message answers (low 8 bits)
    uint8_t dr_mode = 0; // dynamic-range meter mode; 0 leaves that meter as it is

    int year = 2000; // processor clock
    int month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool clock_synced = false;
    uint32_t clock_sync_value = 0;

    tsMeterInput analog, digital, insert_return;
    bool aoip_connected = false; // the Corvonet-IP link byte is 1
    uint8_t aoip_link = 0;       // as sent
    float temperature_c = 0;
    bool temperature_alarm = false;
    uint32_t status_word = 0;

    // Peak L, peak R, VU L, VU R.
    tsMeterBar input[INPUT_BARS];
    // FM L, FM R, HD L, HD R, analog L, analog R.
    tsMeterBar output[OUTPUT_BARS];
    // Send L, send R, return L, return R.
    tsMeterBar loop[LOOP_BARS];
    // Wideband AGC, bands 1 to 5 (with holds), the multiband limiter's average.
    tsMeterBar agc[AGC_BARS];
    // Limiter, clipper, bass clipper, HD limiter, MPX limiter, stereo width.
    tsMeterBar final_gr[FINAL_BARS];
    // Lowest band first: 0 no limiting, 1 limiting, 2 heavy limiting.
    uint8_t band_lamp[BAND_LAMPS] = {};
    uint16_t analysis_length = 0;
};

class tcMeterDecoder {
public:
    // Byte positions in a message.
    enum : int {
        OFS_VERSION = 16,
        OFS_TAG = 17,
        OFS_DR_MODE = 18,
        OFS_CLOCK = 20, // year - 2000, month, day, (unused), hour, minute, second
        OFS_ANALOG_STATE = 28,
        OFS_DIGITAL_STATE = 29,
        OFS_INSERT_STATE = 30,
        OFS_AOIP_LINK = 31,
        OFS_TEMP_ALARM = 32,
        OFS_CLOCK_SYNCED = 35,
        OFS_CLOCK_SYNC_VALUE = 36,
        OFS_STATUS = 40,
        OFS_TEMPERATURE = 44,
        OFS_INPUT = 48,
        OFS_OUTPUT = 56,
        OFS_LOOP = 68,
        OFS_AGC_BANDS = 83,
        OFS_AGC_HOLDS = 88,
        OFS_AGC_WIDEBAND = 98,
        OFS_LIMITER = 99,
        OFS_BAND_LAMPS = 100,
        OFS_FINAL = 131,
        OFS_ANALYSIS_LEN = 142,
        FIXED_PART = 144,
    };
    // Where no tag is to be checked.
    static constexpr int ANY_TAG = -1;

    // Fills *out from msg when it is a meter message: at least the fixed part, the magic,
    // format version 2 and, unless ANY_TAG, the given request tag. False leaves *out as it was.
    static bool decode(const uint8_t* msg, int length, tsMeterReading* out, int tag = ANY_TAG);
    // The same header checks without decoding.
    static bool header_ok(const uint8_t* msg, int length, int tag = ANY_TAG);

    // One level byte on a meter scale: 0.25 dB a step below the top (255).
    // (Written so that the top reads 0, never -0.)
    static float scale_db(uint8_t b) { return 0.25f * float(b) - 63.75f; }
    // The wideband AGC bar shows its byte at half scale.
    static uint8_t agc_wideband_shown(uint8_t b) { return uint8_t(b + (255 - b) / 2); }
    // The clipper bar comes in finer steps and is shown five times coarser.
    static uint8_t clipper_shown(uint8_t b) { return uint8_t(255 - (255 - b) / 5); }
    // Input states: 0, 1 lit; 2, 3 dark; else unknown. 0 and 2 mark the input on air.
    static int input_lamp(uint8_t s) { return s <= 1 ? 1 : s <= 3 ? 0 : 2; }
    static bool input_active(uint8_t s) { return s == 0 || s == 2; }
    // Band lamps: 254, 255 dark; 243 .. 253 lit; lower, heavy limiting.
    static int band_lamp(uint8_t b) { return b >= 254 ? 0 : b >= 243 ? 1 : 2; }
    // Little-endian fields, whatever this machine's order.
    static uint32_t u32_at(const uint8_t* msg, int ofs);
    static float temperature(const uint8_t* msg);
};
