#pragma once
// The home screen ("FLOW_HOME", screen 7): the signal-flow diagram whose blocks lead to the
// processing screens, and the input status lamps.
//
// Thread contract: GUI thread.

#include "tcN8GuiControlGroup.h"

class tcControlGroupHome : public tcN8GuiControlGroup {
    Q_OBJECT
public:
    static constexpr const char* SCREEN_NAME = "FLOW_HOME";
    static constexpr int SCREEN_NUMBER = 7;
    enum teId {
        HOME_FREE_DRAW = 1230,
        HOME_INP_BTN,
        HOME_EQ_BTN,
        HOME_AGC_BTN,
        HOME_MBLIM_BTN,
        HOME_FMCLP_BTN,
        HOME_HDLIM_BTN,
        HOME_HDDELAY_BTN,
        HOME_STGEN_BTN,
        HOME_FMOUT_BTN,
        HOME_HDOUT_BTN,
        HOME_ANALR_BTN,
        HOME_MUX_LAMP,
        HOME_ANA_LAMP,
        HOME_DIG_LAMP,
        HOME_CVIP_LAMP,
        HOME_INSERT_LAMP, // 1246
    };
    // Input selection: AoIP is selected when both are 1; the insert loop lamp follows 0x3A03.
    static constexpr uint16_t PARAM_INPUT_DIGITAL = 0x3A02;
    static constexpr uint16_t PARAM_INSERT = 0x3A03;
    static constexpr uint16_t PARAM_INPUT_AOIP = 0x3A04;

    // The four status lamps' states for one meter message.
    struct tsLampStates {
        int analog, digital, aoip, insert;
    };
    static tsLampStates lamp_states(const uint8_t* msg, bool aoip_selected);

    // The names this screen binds (its tables have no others).
    static const tsCtrlTables& static_tables();

    tcControlGroupHome(tcAP3Bench& bench, const tsScreenContext& ctx);

    void setup() override;
    bool aoip_selected() const { return m_aoip; }

    // The analysis window's view selector, which the ANALYZER block opens.
    static constexpr const char* VIEW_SELECTOR = "ANALYSIS_VIEW_COMBO";
    // Focuses the selector and drops its list; false when the skin shows none.
    bool open_view_selector();

    void button_push_callback(int id, QPoint point) override;
    void setting_changed(int id, int channel) override;
    void refresh_all() override;
    void meter_update(const uint8_t* msg) override;
    void bench_reset() override;

private:
    void update_input_flags();
    bool m_aoip = false;
};
