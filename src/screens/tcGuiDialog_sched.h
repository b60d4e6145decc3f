#pragma once
// The two event dialogs of the scheduler screen: "sched_week" (days of the week and a time)
// and "sched_long" (month, day and time). Both choose what the event recalls (a preset, an RDS
// data set or both), show a one-line summary, and check the entry on OK.
//
//   tcGuiDialogData_sched_week data;            // the weekly defaults, no preset chosen
//   data.twelve_hour = true;
//   tcGuiDialog::show_dialog(bench, ctx, "sched_week", &data);
//   if (data.accepted) ... data.event ...
//
// The preset list holds every slot that the context's preset_name() names.
//
// Thread contract: GUI thread.

#include "tcApMessages.h"
#include "tcGuiDialog.h"

#include <vector>

class tcGuiDialogData_sched : public tcGuiDialogData {
public:
    enum teAction { PSET_ONLY = 0, RDS_ONLY = 1, PSET_AND_RDS = 2 };
    static constexpr uint32_t NO_PRESET_SELECTED = 0xFFFF;

    // The time word, and the preset (0xFFFF: none chosen yet), no-preset bit and data set.
    tcApMessages::tsEventEntry event;
    bool twelve_hour = false;
    int action = PSET_ONLY;
};

class tcGuiDialogData_sched_week : public tcGuiDialogData_sched {
public:
    tcGuiDialogData_sched_week();
};

class tcGuiDialogData_sched_long : public tcGuiDialogData_sched {
public:
    tcGuiDialogData_sched_long();
};

// What both dialogs share; the subclasses name their objects and their time-word layout.
class tcGuiDialog_sched : public tcGuiDialog {
    Q_OBJECT
public:
    using tcGuiDialog::tcGuiDialog;

    static const char* const TYPE_TEXTS[3];
    static constexpr int MAX_DATASET = 253;
    // The hour knob's 24 texts on either clock.
    static QStringList hour_texts(bool twelve_hour);

    void pre_show() override;
    void init_knombo_lists() override;
    void knombo_select_callback(int id, int index) override;
    void listbox_select_callback(int id, int row) override;
    void button_push_callback(int id, QPoint point) override;

    // The event as edited so far and the summary line.
    const tcApMessages::tsEventEntry& edited_event() const { return m_event; }
    int action() const { return m_action; }
    int selected_preset() const { return m_preset; }
    QString summary() const;

protected:
    struct tsIds {
        int hour_knob, min_knob, sec_knob, type_knob, dsn_knob;
        int pset_list, summary_label, okay_btn, cancel_btn;
        int mon_knob = 0, day_knob = 0; // date dialog
        int first_day_btn = 0;          // weekly dialog: Sunday; Saturday is +6
    };
    virtual const tsIds& ids() const = 0;
    virtual uint32_t kind() const = 0;
    // The time and date fields of the time word.
    virtual int field(int knob_id) const = 0;
    virtual void set_field(int knob_id, int value) = 0;
    virtual QString when_text() const = 0; // days or date, before the time
    // OK's own check before the preset check; false when it showed its message.
    virtual bool check_entry() { return true; }

    void update_summary();
    void show_knob(int id, int index);
    QWidget* box_parent() const;

    tcApMessages::tsEventEntry m_event;
    bool m_twelve = false;
    int m_action = 0;
    int m_dataset_index = 0;
    int m_preset = -1;             // 0-based slot chosen in the list, -1 none
    std::vector<int> m_list_slots; // the list's rows
};

class tcGuiDialog_sched_week : public tcGuiDialog_sched {
    Q_OBJECT
public:
    static constexpr const char* DIALOG_NAME = "sched_week";
    enum teId {
        SCHED_WEEK_SUN_BTN = 1830,
        SCHED_WEEK_MON_BTN,
        SCHED_WEEK_TUE_BTN,
        SCHED_WEEK_WED_BTN,
        SCHED_WEEK_THU_BTN,
        SCHED_WEEK_FRI_BTN,
        SCHED_WEEK_SAT_BTN,
        SCHED_WEEK_HOUR_KNOB,
        SCHED_WEEK_HOUR_DSPY,
        SCHED_WEEK_MIN_KNOB,
        SCHED_WEEK_MIN_DSPY,
        SCHED_WEEK_SEC_KNOB,
        SCHED_WEEK_SEC_DSPY,
        SCHED_WEEK_TYPE_KNOB,
        SCHED_WEEK_TYPE_DSPY,
        SCHED_WEEK_DSN_KNOB,
        SCHED_WEEK_DSN_DSPY,
        SCHED_WEEK_PSET_LIST,
        SCHED_WEEK_SUMMARY_LABEL,
        SCHED_WEEK_OKAY_BTN,
        SCHED_WEEK_CANCEL_BTN, // 1850
    };
    static const tsCtrlTables& static_tables();

    using tcGuiDialog_sched::tcGuiDialog_sched;
    void setup() override;
    void pre_show() override;
    void button_push_callback(int id, QPoint point) override;

protected:
    const tsIds& ids() const override;
    uint32_t kind() const override { return 1; }
    int field(int knob_id) const override;
    void set_field(int knob_id, int value) override;
    QString when_text() const override;
    bool check_entry() override;

private:
    void show_days();
};

class tcGuiDialog_sched_long : public tcGuiDialog_sched {
    Q_OBJECT
public:
    static constexpr const char* DIALOG_NAME = "sched_long";
    enum teId {
        SCHED_LONG_MON_KNOB = 1860,
        SCHED_LONG_MON_DSPY,
        SCHED_LONG_DAY_KNOB,
        SCHED_LONG_DAY_DSPY,
        SCHED_LONG_HOUR_KNOB,
        SCHED_LONG_HOUR_DSPY,
        SCHED_LONG_MIN_KNOB,
        SCHED_LONG_MIN_DSPY,
        SCHED_LONG_SEC_KNOB,
        SCHED_LONG_SEC_DSPY,
        SCHED_LONG_TYPE_KNOB,
        SCHED_LONG_TYPE_DSPY,
        SCHED_LONG_DSN_KNOB,
        SCHED_LONG_DSN_DSPY,
        SCHED_LONG_PSET_LIST,
        SCHED_LONG_SUMMARY_LABEL,
        SCHED_LONG_OKAY_BTN,
        SCHED_LONG_CANCEL_BTN, // 1877
    };
    static const tsCtrlTables& static_tables();

    using tcGuiDialog_sched::tcGuiDialog_sched;
    void setup() override;
    void init_knombo_lists() override;

protected:
    const tsIds& ids() const override;
    uint32_t kind() const override { return 2; }
    int field(int knob_id) const override;
    void set_field(int knob_id, int value) override;
    QString when_text() const override;
};
