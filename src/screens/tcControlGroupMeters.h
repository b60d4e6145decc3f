#pragma once
// The meters strip ("Meters", always shown): input, AGC, final, dynamic-range, output and
// loop meters and the 31 band-limiter lamps, fed from every meter message. An update touches
// only the meters and lamps whose bytes changed and allocates nothing.
//
// Thread contract: GUI thread.

#include "tcN8GuiControlGroup.h"

#include <array>

class tcGuiMeter;
class tcGuiMeterDynRange;
class tcGuiStated;

class tcControlGroupMeters : public tcN8GuiControlGroup {
    Q_OBJECT
public:
    static constexpr const char* SCREEN_NAME = "Meters";
    static constexpr int BAND_LAMPS = 31;
    enum teId {
        METERS_FREE_DRAW = 1348,
        METERS_MB_DRAW,
        METER_INP,
        METER_AGC,
        METER_FIN,
        METER_DR,
        METER_OUT,
        METER_LOOP,
        MB_LAMP_01, // .. MB_LAMP_31 = 1386
        METERS_MB_LABEL = MB_LAMP_01 + BAND_LAMPS,
    };
    static constexpr int BAR_METERS = 5; // INP, AGC, FIN, OUT, LOOP
    static constexpr int MAX_BARS = 8;

    // Level (first) and peak (second) bytes of one bar meter, with their datagram offsets.
    struct tsMeterBytes {
        int count = 0;
        uint8_t level[MAX_BARS] = {};
        uint8_t peak[MAX_BARS] = {};
    };
    // The bytes of bar meter id (METER_INP, METER_AGC, METER_FIN, METER_OUT, METER_LOOP) taken
    // from a meter message, with the AGC and final meters' scalings.
    static tsMeterBytes meter_bytes(int id, const uint8_t* msg);
    // Lamp state of a band-lamp byte: 243..253 → 1, 254..255 → 0, below 243 → 2.
    static int band_lamp_state(uint8_t b) { return tcMeterDecoder::band_lamp(b); }

    tcControlGroupMeters(tcAP3Bench& bench, const tsScreenContext& ctx);

    void setup() override;
    void meter_update(const uint8_t* msg) override;
    void bench_reset() override;

private:
    void collect();
    // Objects cached at bind time (the update runs ten times a second).
    std::vector<tcGuiMeter*> m_meters[BAR_METERS];
    std::vector<tcGuiMeterDynRange*> m_dr;
    std::array<std::vector<tcGuiStated*>, BAND_LAMPS> m_lamps;
};
