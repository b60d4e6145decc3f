#pragma once
// The clock dialog ("set_time"): sets the processor's clock by hand, from this computer's
// clock, or by naming an SNTP server, together with its time zone and the 12/24-hour display.
//
// Time zones are signed hours x 100 + minutes everywhere (UTC + 05:45 is 545, UTC - 03:30 is
// -330): in the zone table, in what the processor reports and in the clock-set message.
//
// It starts from the processor's last reported state (context().proc_clock_state): the source
// is "SNTP" when the processor is synchronised, else "PC Clock"; the zone knob takes the table
// entry equal to the reported zone, else the nearest one. OK sends the clock-set message
// (context().send_clock_set) and stores "TIME AM/PM".
//
// Thread contract: GUI thread.

#include "tcApMessages.h"
#include "tcGuiDialog.h"

#include <QDateTime>
#include <functional>

class QTimer;

class tcGuiDialog_set_time : public tcGuiDialog {
    Q_OBJECT
public:
    static constexpr const char* DIALOG_NAME = "set_time";
    enum teId {
        SETTIME_ADJ_KNOB = 1900,
        SETTIME_ADJ_DSPY,
        SETTIME_24HR_KNOB,
        SETTIME_24HR_DSPY,
        SETTIME_SNTPADDR_EDIT,
        SETTIME_SNTPADDR_LABEL,
        SETTIME_MON_KNOB,
        SETTIME_MON_DSPY,
        SETTIME_DAY_KNOB,
        SETTIME_DAY_DSPY,
        SETTIME_YEAR_KNOB,
        SETTIME_YEAR_DSPY,
        SETTIME_HOUR_KNOB,
        SETTIME_HOUR_DSPY,
        SETTIME_MIN_KNOB,
        SETTIME_MIN_DSPY,
        SETTIME_SEC_KNOB,
        SETTIME_SEC_DSPY,
        SETTIME_TZONE_KNOB,
        SETTIME_TZONE_DSPY,
        SETTIME_PC_PROMPT_LABEL,
        SETTIME_PC_TIME_LABEL,
        SETTIME_PC_TZONE_LABEL,
        SETTIME_OKAY_BTN,
        SETTIME_CANCEL_BTN, // 1924
        // The caption and ring beside each knob that may be hidden go with it.
        SETTIME_MON_CAPTION = 1930,
        SETTIME_MON_RING,
        SETTIME_DAY_CAPTION,
        SETTIME_DAY_RING,
        SETTIME_YEAR_CAPTION,
        SETTIME_YEAR_RING,
        SETTIME_HOUR_CAPTION,
        SETTIME_HOUR_RING,
        SETTIME_MIN_CAPTION,
        SETTIME_MIN_RING,
        SETTIME_SEC_CAPTION,
        SETTIME_SEC_RING,
        SETTIME_TZONE_CAPTION,
        SETTIME_TZONE_RING, // 1943
    };
    enum teSource { SRC_MANUAL = 0, SRC_PC = 1, SRC_SNTP = 2 };
    static constexpr uint16_t GLOBAL_TIME_AMPM = 0x0500;
    static constexpr int FIRST_YEAR = 2017;
    static constexpr int LAST_YEAR = 2059;
    static constexpr int ZONES = 40;
    static constexpr int UTC_INDEX = 15;
    static const int ZONE_TABLE[ZONES];
    static constexpr int TICK_MS = 100;

    // "UTC + 05:45" for 545.
    static QString zone_text(int zone);
    // The entry equal to zone, else the nearest within 2400, else UTC.
    static int zone_index(int zone);
    // The computer's offset from UTC at a moment, as hours x 100 + minutes.
    static int pc_zone(const QDateTime& t);

    static const tsCtrlTables& static_tables();

    tcGuiDialog_set_time(tcAP3Bench& bench, const tsSkinDialog& dialog, const tsScreenContext& ctx);
    ~tcGuiDialog_set_time() override;

    void setup() override;
    void pre_show() override;
    void init_knombo_lists() override;
    void knombo_select_callback(int id, int index) override;
    void editbox_enter_callback(int id, const char* text) override;
    void button_push_callback(int id, QPoint point) override;

    // The computer's clock (tests fix it).
    void set_pc_clock(std::function<QDateTime()> now) { m_pc_now = std::move(now); }
    int source() const { return m_source; }
    bool twelve_hour() const { return m_twelve; }
    int zone() const { return ZONE_TABLE[m_zone_index]; }
    // The message OK would send now.
    tcApMessages::tsClockSet clock_set() const;
    // One step of the 100 ms timer: the computer's time and zone labels.
    void tick();

private:
    void apply_visibility();
    void show_knob(int id, int index);
    QString hour_choices() const;

    QTimer* m_timer;
    std::function<QDateTime()> m_pc_now;
    tsScreenProcClockState m_proc;
    int m_source = SRC_PC;
    bool m_twelve = false;
    int m_year = FIRST_YEAR, m_month = 1, m_day = 1;
    int m_hour = 0, m_minute = 0, m_second = 0;
    uint32_t m_sntp = 0;
    int m_zone_index = UTC_INDEX;
};
