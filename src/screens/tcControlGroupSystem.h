#pragma once
// The system screen ("FLOW_SYS", screen 2, no password): the headphone source, the knombo
// time-out, the processor's and this application's versions, the network addresses and
// versions of the processor's computers, and the status lines (AoIP link, temperature, clock)
// updated on every sixth meter message. What it shows from outside the settings model comes
// through the context's functions; the main window calls the three slots when that changes.
//
// Thread contract: GUI thread.

#include "tcN8GuiControlGroup.h"

class tcControlGroupSystem : public tcN8GuiControlGroup {
    Q_OBJECT
public:
    static constexpr const char* SCREEN_NAME = "FLOW_SYS";
    static constexpr int SCREEN_NUMBER = 2;
    enum teId {
        SYS_FREE_DRAW = 1534,
        SYS_HDPN_SRC_KNOB,
        SYS_HDPN_SRC_DSPY,
        SYS_TIMEOUT_KNOB,
        SYS_TIMEOUT_DSPY,
        SYS_TIME_SET_BTN,
        SYS_SET_NIC_BTN,
        SYS_CP_VER_BOOT_LABEL,
        SYS_CP_VER_FPGA_LABEL,
        SYS_CP_VER_DSP_LABEL,
        SYS_CP_VER_SWVER_LABEL,
        SYS_CP_VER_SWDATE_LABEL,
        SYS_CP_VER_SWTIME_LABEL,
        SYS_PG_NICADDR_LABEL,
        SYS_PG_VER_SWVER_LABEL,
        SYS_PG_VER_SWDATE_LABEL,
        SYS_PG_VER_SWTIME_LABEL,
        SYS_STAT_GUI_LABEL,
        SYS_STAT_CP_IPADDR_LABEL,
        SYS_STAT_CP_MACADDR_LABEL,
        SYS_STAT_LG_IPADDR_LABEL,
        SYS_STAT_LG_MACADDR_LABEL,
        SYS_STAT_RG_IPADDR_LABEL,
        SYS_STAT_RG_MACADDR_LABEL,
        SYS_RG_VER_SWVER_LABEL,
        SYS_RG_VER_SWDATE_LABEL,
        SYS_RG_VER_SWTIME_LABEL,
        SYS_LG_VER_SWVER_LABEL,
        SYS_LG_VER_SWDATE_LABEL,
        SYS_LG_VER_SWTIME_LABEL,
        SYS_STAT_CVIP_LABEL,
        SYS_STAT_TEMP_LABEL,
        SYS_STAT_TIME_LABEL,
        SYS_STAT_CVIP_LAMP, // 1567: lit while the AoIP link is up
    };
    static constexpr int FIRST_ID = SYS_FREE_DRAW;
    static constexpr int LAST_ID = SYS_STAT_CVIP_LAMP;

    static constexpr uint16_t GLOBAL_HDPN_SRC = 0x0201;
    static constexpr uint16_t GLOBAL_TIME_AMPM = 0x0500; // true: 12-hour clock
    static constexpr int MOFS_CLOCK = tsScreenClock::MSG_OFS;
    static constexpr int TIMEOUT_MAX_S = 60;
    static constexpr int STATUS_EVERY = 6;
    static constexpr int MOFS_TEMPERATURE = 44; // float, degrees Celsius

    // "MMM d, yyyy hh:mm:ss ap" (12-hour) or "MMM d, yyyy hh:mm:ss"; empty for no valid date.
    static QString clock_text(const tsScreenClock& c, bool twelve_hour);
    // "%0.1f S" of the seconds, "OFF" for 0.
    static QString timeout_text(int seconds);
    // The front-panel GUI status: "Offline" while none has been heard, "Online" while one
    // spoke within PANEL_QUIET_MS, else how long ago the newest was heard.
    static constexpr uint32_t PANEL_QUIET_MS = 120000;
    static QString panels_text(const tsScreenPanelsHeard& heard);
    // The part of a version text after its prefix, or an empty text when it has none.
    static QString after_prefix(const QString& text, const char* prefix);

    static const tsCtrlTables& static_tables();

    tcControlGroupSystem(tcAP3Bench& bench, const tsScreenContext& ctx);

    void setup() override;
    bool nic_changed() const { return m_nic_changed; }

    void show(bool on) override;
    void refresh_all() override;
    void init_knob(int knob_id, int display_id, uint32_t param) override;
    void init_knombo_lists() override;
    void knob_value_changed(int id, int value) override;
    void button_push_callback(int id, QPoint point) override;
    void meter_update(const uint8_t* msg) override;
    void bench_reset() override;

public slots:
    // The processor's version reply arrived.
    void slot_recv_version();
    // Network addresses or the front-panel computers' records changed.
    void slot_recv_netinfo();
    // Another network card was chosen: its address is shown in red until the restart.
    void slot_nic_changed();

private:
    void refresh_timeout();
    void show_nic();
    void show_panels();
    int m_count = 0; // meter messages since the last status redraw
    bool m_nic_changed = false;
};
