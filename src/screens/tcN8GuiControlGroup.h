#pragma once
// The product's screen base: the combo value rule, the meter/status hook and the access
// revoked action. Every processing screen derives from it.
//
// Writing a screen: derive, give the constructor (bench, ctx), pass the screen name and the
// password class to this constructor; whoever creates the screen (the factory, a test) calls
// setup() once after construction. setup() fills a tsCtrlTables with the screen's static tables
// (each ended by its CTRL_END row) and calls set_tables() and bind_controls(). Override the
// callbacks the screen handles itself (button_push_callback, check_value_changed for rows with no
// parameter, init_knombo_lists to give knombos their choices, meter_update, bench_reset,
// setting_changed/global_changed for derived state, refresh_all for pages).
//
// Thread contract: GUI thread.

#include "tcControlGroup.h"
#include "tcMeterDecoder.h"

#include <cstdint>

// Byte offsets of the meter message (as the meter receiver hands it over: the whole datagram,
// at least tcMeterRecv::FIXED_PART bytes).
enum teMeterOfs : int {
    MOFS_DR_MODE = tcMeterDecoder::OFS_DR_MODE, // METER_DR's mode; 0 leaves that meter unchanged
    MOFS_ANALOG_STATE = tcMeterDecoder::OFS_ANALOG_STATE, // see status_lamp_state
    MOFS_DIGITAL_STATE = tcMeterDecoder::OFS_DIGITAL_STATE,
    MOFS_INSERT_STATE = tcMeterDecoder::OFS_INSERT_STATE,
    MOFS_AOIP_LINK = tcMeterDecoder::OFS_AOIP_LINK, // 1 connected
    MOFS_TEMP_ALARM = tcMeterDecoder::OFS_TEMP_ALARM,
    MOFS_INPUT = tcMeterDecoder::OFS_INPUT, // the level, AGC and final meters: see the strip
    MOFS_BAND_LAMPS = tcMeterDecoder::OFS_BAND_LAMPS, // MB_LAMP_01 .. MB_LAMP_31
    MOFS_FIXED_END = tcMeterDecoder::FIXED_PART,
};

class tcN8GuiControlGroup : public tcControlGroup {
    Q_OBJECT
public:
    // access_class: teAccessClass of the screen's password (0 none).
    tcN8GuiControlGroup(tcAP3Bench& bench, const QString& name, const tsScreenContext& ctx,
                        int access_class = ACCESS_NONE);

    int access_class() const { return m_access_class; }

    // Mode 0: value = minimum + index; mode 1 (the combo reports its new index): the same;
    // mode 2 (the combo reports a step): value = current + step, never below 0.
    void combo_select_callback(int id, int index) override;
    // The bench shows the home screen.
    void access_revoked() override;
    // Forwards the meter message to meter_update.
    void status_update(const void* status) override;
    // A password state changed: a visible screen whose class is now locked shows home.
    void access_changed() override;
    // One meter message (at least MOFS_FIXED_END bytes). Keep it allocation-free.
    virtual void meter_update(const uint8_t* msg) { (void)msg; }

    // Lamp state of an input state byte: 1 for 0 or 1, 0 for 2 or 3, 2 otherwise.
    static int status_lamp_state(uint8_t s) { return tcMeterDecoder::input_lamp(s); }

private:
    int m_access_class;
};
