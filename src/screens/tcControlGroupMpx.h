#pragma once
// The MPX / outputs screen ("FLOW_FM_PLEX", screen 11, output password), in four pages:
//   0 processing and SCA   stereo generator, MPX limiter, BS.412, SCA levels (or, while the SCA
//                          input feeds the analyser, look-alike knobs reading "OFF")
//   1 outputs              MPX (transmitter levels in dB or in V P-P, by global 519), analog
//                          L/R, FM digital and HD digital outputs with their follow checks
//   2 HD delay and tests   the HD delay in seconds, milliseconds and extra samples, HD sync,
//                          the receiver block and the test tone
//   3 AoIP MPX stream      enable and the multicast address, port and packet type
// All pages share the screen area, so their skin regions overlap; which page an object belongs
// to is told by its name (page_of_name), not by the region that contains it.
//
// Thread contract: GUI thread.

#include "tcN8GuiControlGroup.h"

#include <utility>
#include <vector>

class tcControlGroupMpx : public tcN8GuiControlGroup {
    Q_OBJECT
public:
    static constexpr const char* SCREEN_NAME = "FLOW_FM_PLEX";
    static constexpr int SCREEN_NUMBER = 11;
    static constexpr int PAGES = 4;
    enum tePage { PAGE_PROC_SCA = 0, PAGE_OUTPUT, PAGE_DLY_TEST, PAGE_CVIP_CFG };
    enum teId {
        MPX_FREE_DRAW = 1388,
        MPX_PROC_SCA_DRAW,
        MPX_OUTPUT_DRAW,
        MPX_DLY_TEST_DRAW,
        MPX_CVIP_CFG_DRAW,
        MPX_PROC_SCA_BTN,
        MPX_OUTPUT_BTN,
        MPX_DLY_TEST_BTN,
        MPX_CVIP_CFG_BTN,
        // Knombos with their displays, in the order of their parameters.
        MPX_PROC_MODE_KNOB,
        MPX_PROC_MODE_DSPY,
        MPX_PROC_MPX_STYLE_KNOB,
        MPX_PROC_MPX_STYLE_DSPY,
        MPX_PROC_BS_PROC_KNOB,
        MPX_PROC_BS_PROC_DSPY,
        MPX_SIDEBAND_MODE_KNOB,
        MPX_SIDEBAND_MODE_DSPY,
        MPX_PROC_BS_STYLE_KNOB,
        MPX_PROC_BS_STYLE_DSPY,
        MPX_OUT_MPX_USE_TXV_KNOB,
        MPX_OUT_MPX_USE_TXV_DSPY,
        MPX_OUT_MPX_TX2_M_KNOB,
        MPX_OUT_MPX_TX2_M_DSPY,
        MPX_OUT_ANA_SRC_KNOB,
        MPX_OUT_ANA_SRC_DSPY,
        MPX_OUT_ANA_PREDLY_KNOB,
        MPX_OUT_ANA_PREDLY_DSPY,
        MPX_OUT_ANA_DEEPMH_KNOB,
        MPX_OUT_ANA_DEEPMH_DSPY,
        MPX_OUT_FMD_PREDLY_KNOB,
        MPX_OUT_FMD_PREDLY_DSPY,
        MPX_OUT_FMD_TYPE_KNOB,
        MPX_OUT_FMD_TYPE_DSPY,
        MPX_OUT_FMD_DEEMPH_KNOB,
        MPX_OUT_FMD_DEEMPH_DSPY,
        MPX_OUT_HDD_SWAP_KNOB,
        MPX_OUT_HDD_SWAP_DSPY,
        MPX_OUT_HDD_PHASE_KNOB,
        MPX_OUT_HDD_PHASE_DSPY,
        MPX_PROC_SCAINPUT_KNOB,
        MPX_PROC_SCAINPUT_DSPY,
        HDDELAY_ENABLE_KNOB,
        HDDELAY_ENABLE_DSPY,
        HDDELAY_STYLE_KNOB,
        HDDELAY_STYLE_DSPY,
        HDDELAY_SPEED_KNOB,
        HDDELAY_SPEED_DSPY,
        MPX_TEST_ENABLE_KNOB,
        MPX_TEST_ENABLE_DSPY,
        CVIP_MPX_ENABLE_KNOB,
        CVIP_MPX_ENABLE_DSPY,
        // Knobs with their displays.
        MPX_PROC_MP_LIM_KNOB,
        MPX_PROC_MP_LIM_DSPY,
        MPX_PROC_MPX_PROC_KNOB,
        MPX_PROC_MPX_PROC_DSPY,
        MPX_PROC_BS_THR_KNOB,
        MPX_PROC_BS_THR_DSPY,
        MPX_PROC_SCA1_KNOB,
        MPX_PROC_SCA1_DSPY,
        MPX_PROC_SCA2_KNOB,
        MPX_PROC_SCA2_DSPY,
        MPX_PROC_PILOT_KNOB,
        MPX_PROC_PILOT_DSPY,
        MPX_OUT_MPX_TX1_KNOB,
        MPX_OUT_MPX_TX1_DSPY,
        MPX_OUT_MPX_TX2_KNOB,
        MPX_OUT_MPX_TX2_DSPY,
        MPX_OUT_MPX_TX1V_KNOB,
        MPX_OUT_MPX_TX1V_DSPY,
        MPX_OUT_MPX_TX2V_KNOB,
        MPX_OUT_MPX_TX2V_DSPY,
        MPX_OUT_ANA_LEVEL_KNOB,
        MPX_OUT_ANA_LEVEL_DSPY,
        MPX_OUT_FMD_LEVEL_KNOB,
        MPX_OUT_FMD_LEVEL_DSPY,
        MPX_OUT_HDD_LEVEL_KNOB,
        MPX_OUT_HDD_LEVEL_DSPY,
        HDSYNC_OFFSET_KNOB,
        HDSYNC_OFFSET_DSPY,
        HDDELAY_RXFREQ_KNOB,
        HDDELAY_RXFREQ_DSPY,
        MPX_TEST_LEVEL_KNOB,
        MPX_TEST_LEVEL_DSPY,
        MPX_TEST_FREQ_KNOB,
        MPX_TEST_FREQ_DSPY,
        HDDELAY_SECS_KNOB,
        HDDELAY_SECS_DSPY,
        HDDELAY_MSECS_KNOB,
        HDDELAY_MSECS_DSPY,
        HDDELAY_EXTRA_KNOB,
        HDDELAY_EXTRA_DSPY,
        // Stand-ins for the SCA level knobs while the SCA input feeds the analyser.
        MPX_PROC_DISABLED_SCA1_KNOB,
        MPX_PROC_DISABLED_SCA1_DSPY,
        MPX_PROC_DISABLED_SCA2_KNOB,
        MPX_PROC_DISABLED_SCA2_DSPY,
        TWEEKER_38_KNOB,
        TWEEKER_38_DSPY,
        TWEEKER_38_LABEL,
        MPX_FOLLOW_CHK,
        FMO_FOLLOW_CHK,
        HDO_FOLLOW_CHK,
        ALR_FOLLOW_CHK,
        HDDELAY_TOTSAMPLE_DSPY,
        HDDELAY_TOTTIME_DSPY,
        HDDELAY_ERRSAMPLE_DSPY,
        HDDELAY_ERRTIME_DSPY,
        RADIO_RSSI_LABEL,
        RADIO_RSSI_METER,
        RADIO_MULTIPATH_LABEL,
        RADIO_MULTIPATH_METER,
        RADIO_FM_METER,
        RADIO_HD_METER,
        RADIO_RECORD_BTN,
        CVIP_MPX_MCADDR_EDIT,
        CVIP_MPX_MCPORT_EDIT,
        CVIP_MPX_MCTYPE_EDIT,
        // Captions whose text the screen sets.
        MPX_PAGE_LABEL,        // the current page's title
        MPX_OUT_MPX_TX1_LABEL, // transmitter level captions with their unit
        MPX_OUT_MPX_TX2_LABEL,
        MPX_PROC_SCA1_LABEL, // SCA level captions, telling when the input feeds the analyser
        MPX_PROC_SCA2_LABEL, // 1508
    };
    static constexpr int FIRST_ID = MPX_FREE_DRAW;
    static constexpr int LAST_ID = MPX_PROC_SCA2_LABEL;

    static constexpr uint16_t PARAM_SCA_ANALYSIS = 0x310D; // SCA input used for analysis
    static constexpr uint16_t GLOBAL_TX_VPP = 0x0207;      // 519: levels in V P-P
    static constexpr uint16_t GLOBAL_DELAY_SAMPLES = 0x1001;
    static constexpr uint16_t GLOBAL_MC_ADDR = 0x1201;
    static constexpr uint16_t GLOBAL_MC_PORT = 0x1202;
    static constexpr uint16_t GLOBAL_MC_TYPE = 0x1203;
    static constexpr uint32_t DELAY_MAX_SAMPLES = 480000; // 10 s at 48 kHz
    static constexpr int RECORD_SECONDS = 60;

    // The HD delay in the three knobs' units, and back (integer arithmetic).
    struct tsDelay {
        uint32_t secs, msecs, extra;
    };
    static tsDelay split_delay(uint32_t samples);
    // Samples for the three knob values, limited to DELAY_MAX_SAMPLES.
    static uint32_t join_delay(uint32_t secs, uint32_t msecs, uint32_t extra);

    // "a.b.c.d" to a number; false for anything else.
    static bool parse_dotted(const QString& text, uint32_t* out);
    static QString dotted(uint32_t a);
    // The page an object name belongs to, or −1 for the objects every page shows.
    static int page_of_name(const QString& name);

    static const tsCtrlTables& static_tables();

    tcControlGroupMpx(tcAP3Bench& bench, const tsScreenContext& ctx);

    void setup() override;
    void select_page(int page) override;
    int current_page() const override { return m_page; }

    void show_region(int region_id, bool on) override;
    void refresh_all() override;
    void refresh_setting(uint16_t id) override;
    void refresh_global(uint16_t id) override;
    void setting_changed(int id, int channel) override;
    void global_changed(int id) override;
    void init_knob(int knob_id, int display_id, uint32_t param) override;
    void init_knombo_lists() override;
    void init_edits() override;
    void knob_value_changed(int id, int value) override;
    void button_push_callback(int id, QPoint point) override;
    void check_value_changed(int id, int state) override;
    void editbox_enter_callback(int id, const char* text) override;
    void receiver_update() override;

public slots:
    // The output password changed: a locked screen gives way to home.
    void slot_outp_pswd_changed() { access_changed(); }

private:
    // Shows the current page's objects and hides the others', then the swaps within a page.
    void apply_page();
    // The SCA stand-ins where the SCA levels stand, reading "OFF".
    void refresh_stand_ins();
    void refresh_delay();
    void refresh_stream_edits();

    int m_page = PAGE_PROC_SCA;
    // Objects of a page (from the screen's regions), with that page; built at setup.
    std::vector<std::pair<tcGuiObject*, int>> m_paged;
};
