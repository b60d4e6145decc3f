#pragma once
// The scheduler screen ("scheduler", screen 12): the processor's scheduled events, weekly or
// date events at a time, the weekly ones filtered by a day, with buttons to add, edit and
// delete. Every change sends the whole list to the processor at once.
//
// The list shows the scheduler as it stands whenever the screen refreshes; showing the screen
// asks the processor for its list again, and the list follows when the answer arrives.
//
// Thread contract: GUI thread.

#include "tcApMessages.h"
#include "tcN8GuiControlGroup.h"

#include <vector>

class tcEventScheduler;

class tcGuiScreenSCHED : public tcN8GuiControlGroup {
    Q_OBJECT
public:
    static constexpr const char* SCREEN_NAME = "scheduler";
    static constexpr int SCREEN_NUMBER = 12;
    enum teId {
        SCHED_FREE_DRAW = 1800,
        SCHED_WEEK_BTN,
        SCHED_LONG_BTN,
        SCHED_ALL_BTN,
        SCHED_SUN_BTN,
        SCHED_MON_BTN,
        SCHED_TUE_BTN,
        SCHED_WED_BTN,
        SCHED_THU_BTN,
        SCHED_FRI_BTN,
        SCHED_SAT_BTN,
        SCHED_ADD_BTN,
        SCHED_EDIT_BTN,
        SCHED_DEL_BTN,
        SCHED_LIST, // 1814
    };
    enum teMode { MODE_WEEK = 0, MODE_DATE = 1 };
    static constexpr uint16_t GLOBAL_TIME_AMPM = 0x0500; // true: 12-hour clock

    static const tsCtrlTables& static_tables();

    tcGuiScreenSCHED(tcAP3Bench& bench, const tsScreenContext& ctx);

    void setup() override;
    void show(bool on) override;
    void refresh_all() override;
    void button_push_callback(int id, QPoint point) override;
    void listbox_select_callback(int id, int row) override;

    int mode() const { return m_mode; }
    uint32_t day_filter() const { return m_filter; }
    // The events of the rows now listed.
    const std::vector<tcApMessages::tsEventEntry>& row_events() const { return m_rows; }
    int selected_row() const { return m_selected; }
    // Today's month and day for new date events (tests fix it).
    void set_today(std::function<QDate()> today) { m_today = std::move(today); }

    void refresh_list();

private:
    void add_event();
    void edit_event();
    void delete_event();
    // The mode's event dialog, starting from `from` (a new event when null); on OK the entered
    // event is remembered for the mode and returned.
    bool run_event_dialog(const tcApMessages::tsEventEntry* from,
                          tcApMessages::tsEventEntry* entered);
    bool twelve_hour() const;
    QWidget* parent_widget() const;
    tcApMessages::tsEventEntry& last_of_mode() {
        return m_mode == MODE_WEEK ? m_last_week : m_last_date;
    }

    tcEventScheduler* m_sched;
    int m_mode = MODE_WEEK;
    uint32_t m_filter = 0x7F;
    tcApMessages::tsEventEntry m_last_week;
    tcApMessages::tsEventEntry m_last_date;
    std::vector<tcApMessages::tsEventEntry> m_rows;
    int m_selected = -1;
    std::function<QDate()> m_today;
};
