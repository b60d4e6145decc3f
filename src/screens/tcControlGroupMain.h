#pragma once
// The main frame ("FLOW_MAIN", always shown): navigation buttons, status displays, preset
// buttons, window buttons and the on-line check box. Navigation goes through the bench's
// show screen with page -1; the window operations leave as signals for the main window.
//
// Thread contract: GUI thread.

#include "tcN8GuiControlGroup.h"

class tcControlGroupMain : public tcN8GuiControlGroup {
    Q_OBJECT
public:
    static constexpr const char* SCREEN_NAME = "FLOW_MAIN";
    enum teId {
        MAIN_FREE_DRAW = 1304,
        SYS_ABOUT_BTN,
        SYS_MINIMIZE_BTN,
        SYS_POS_LT_BTN,
        SYS_POS_RT_BTN,
        SYS_EXIT_BTN,
        FLOW_HOME_BTN,
        FLOW_INP_BTN,
        FLOW_PEQ_BTN,
        FLOW_AGC_BTN,
        FLOW_MBLIM_BTN,
        FLOW_FM_CLIP_BTN,
        FLOW_MPX_BTN,
        FLOW_RDS_BTN,
        FLOW_HDLIM_BTN,
        FLOW_SYS_BTN,
        FLOW_LOG_BTN,
        SAVE_BTN,
        TAKE_BTN,
        PRESETS_BTN,
        SCHEDULER_BTN,
        DEVICES_BTN,
        STAT_ONLINE_DSPY,
        STAT_DEVICE_DSPY,
        STAT_PRESET_DSPY,
        ONLINE_CHK, // 1329
        LINK_STATUS_BTN = 1990,
        UNDO_BTN,
        REDO_BTN,
    };
    // The global whose change selects the analysis view.
    static constexpr uint16_t GLOBAL_ANALYSIS = 517;

    tcControlGroupMain(tcAP3Bench& bench, const tsScreenContext& ctx);

    void setup() override;

    // --- for the main window ----------------------------------------------------------------
    void set_device_text(const QString& text);
    // state: display state (0 normal, 1 error, 2 warning).
    void set_online_text(const QString& text, int state);
    void set_preset_text(const QString& text, int state);
    // Shows the on-line state without storing the option or emitting sig_online.
    void set_online_check(bool on);
    // The link indicator: 0 red (off line), 1 green (on line, meters fresh), 2 amber.
    void set_link_level(int level);
    // While a notice is shown on the preset line it stays readable even if values are stale.
    void set_preset_line_live(bool on);
    // Undo and redo buttons follow the history.
    void set_undo_enabled(bool undo, bool redo);

    // Lights the navigation button of screen n and unlights the others.
    void light_nav(int screen);
    // The navigation button of a screen number (0 when none).
    static int nav_button(int screen);

    // While the test tone is in, a banner over the brand says so on every screen.
    static constexpr uint16_t GLOBAL_TEST_TONE = 0x0204;
    static constexpr const char* TEST_TONE_BANNER = "TEST TONE ON AIR";
    bool test_tone_banner() const { return m_tone; }
    // An alarm the main window raises ("SILENCE ON FM OUTPUT 0:12"), drawn in the same place
    // and before the test tone's; empty for none.
    void set_alarm_banner(const QString& text);
    QString alarm_banner() const { return m_alarm; }
    QRect banner_rect() const;
    void paint(QPainter& p, const QRect& rect) override;
    void refresh_all() override;

    void button_push_callback(int id, QPoint point) override;
    void display_click_callback(int id) override;
    void check_value_changed(int id, int state) override;
    void global_changed(int id) override;

private:
    void update_banner();
    void invalidate_banner();
    bool m_tone = false;
    QString m_alarm;
};
