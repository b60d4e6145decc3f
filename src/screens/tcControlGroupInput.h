#pragma once
// The input screen ("FLOW_INP", screen 8, processing password): the source selector with its
// on-air lamps, input gains, symmetry, fail-over and insert switches, the follow checks of the
// input and insert groups, three tweekers, and the input status lamps (updated on every sixth
// meter message).
//
// Thread contract: GUI thread.

#include "tcN8GuiControlGroup.h"

class tcControlGroupInput : public tcN8GuiControlGroup {
    Q_OBJECT
public:
    static constexpr const char* SCREEN_NAME = "FLOW_INP";
    static constexpr int SCREEN_NUMBER = 8;
    enum teId {
        INP_FREE_DRAW = 1274,
        INP_SRC_KNOB,
        INP_SRC_DSPY,
        INP_STAT_ANA_ONAIR_LAMP,
        INP_STAT_DIG_ONAIR_LAMP,
        INP_STAT_CVIP_ONAIR_LAMP,
        INP_SYMMETRY_CHK,
        INP_FAILOVER_CHK,
        INP_INSERT_CHK,
        INP_FOLLOW_CHK,
        INSRT_FOLLOW_CHK,
        INP_ANA_GAIN_KNOB,
        INP_ANA_GAIN_DSPY,
        INP_DIG_GAIN_KNOB,
        INP_DIG_GAIN_DSPY,
        INP_OFFSET_KNOB,
        INP_OFFSET_DSPY,
        TWEEKER_00_KNOB,
        TWEEKER_00_DSPY,
        TWEEKER_00_LABEL,
        TWEEKER_04_KNOB,
        TWEEKER_04_DSPY,
        TWEEKER_04_LABEL,
        TWEEKER_05_KNOB,
        TWEEKER_05_DSPY,
        TWEEKER_05_LABEL,
        INP_STAT_ANA_LAMP,
        INP_STAT_DIG_LAMP,
        INP_STAT_INSERT_LAMP,
        INP_SRC_LABEL, // 1303: the source selector's caption
    };
    static constexpr int FIRST_ID = INP_FREE_DRAW;
    static constexpr int LAST_ID = INP_SRC_LABEL;

    // The source is two preset settings: digital (0x3A02 = 1) and, when digital, the network
    // input instead of AES/EBU (0x3A04 = 1).
    static constexpr uint16_t PARAM_INPUT_DIGITAL = 0x3A02;
    static constexpr uint16_t PARAM_INSERT = 0x3A03;
    static constexpr uint16_t PARAM_INPUT_AOIP = 0x3A04;
    // The selector's choices. The first three are the screen's own; the others are the
    // remaining values the two settings can hold (0x3A04 = 2 while digital, 0x3A02 = 2), shown
    // with the settings' own texts so that the screen never passes them off as another source.
    enum teSource {
        SRC_ANALOG = 0,
        SRC_AES = 1,
        SRC_AOIP = 2,
        SRC_DIGITAL_OTHER = 3, // 0x3A02 = 1, 0x3A04 = 2
        SRC_INPUT_OTHER = 4,   // 0x3A02 = 2
        SRC_COUNT
    };
    // Status lamps are redrawn on every this many meter messages.
    static constexpr int STATUS_EVERY = 6;

    // A status lamp's text and state for its input-state byte.
    struct tsLamp {
        QString text;
        int state;
    };
    static tsLamp status_lamp(const char* name, uint8_t s);

    static const tsCtrlTables& static_tables();

    tcControlGroupInput(tcAP3Bench& bench, const tsScreenContext& ctx);

    void setup() override;
    // The selected source as the two settings say (teSource).
    int source_index() const;
    // The selector's choice texts, in teSource order.
    static QStringList source_choices();

    void init_knombo_lists() override;
    void knombo_select_callback(int id, int index) override;
    void check_value_changed(int id, int state) override;
    void setting_changed(int id, int channel) override;
    void global_changed(int id) override;
    void refresh_all() override;
    void meter_update(const uint8_t* msg) override;
    void bench_reset() override;

public slots:
    // The processing password changed: a locked screen gives way to home.
    void slot_proc_pswd_changed() { access_changed(); }

private:
    void refresh_source();
    int m_count = 0; // meter messages since the last status redraw
};
