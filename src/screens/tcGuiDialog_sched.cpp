/*
 * Edits one scheduler event, either weekly or on a date, on a working copy in m_event. The shared
 * base class runs both dialogs through ids(), which names the controls, and through field() and
 * set_field(), which read and write time parts packed in m_event.a. pre_show() unpacks the
 * caller's event into controls and members. Knob turns change m_event.a at once, while preset,
 * dataset and action stay in members until OK packs them into m_event.b. The caller's record is
 * written only after the OK checks pass.
 */
#include "tcGuiDialog_sched.h"

#include "tcEventScheduler.h"
#include "tcGuiListbox.h"
#include "tcTouchy.h"
#include "tsPresetSummary.h"

namespace {

using ES = tcEventScheduler;
using W = tcGuiDialog_sched_week;
using D = tcGuiDialog_sched_long;

// Takes the class as well, because the two dialogs have their own id enums; the bound name is the
// enumerator without the class.
#define N8_NAME(C, x)                                                                              \
    { C::x, #x }
const tsCtrlName k_week_names[] = {
    N8_NAME(W, SCHED_WEEK_SUN_BTN),       N8_NAME(W, SCHED_WEEK_MON_BTN),
    N8_NAME(W, SCHED_WEEK_TUE_BTN),       N8_NAME(W, SCHED_WEEK_WED_BTN),
    N8_NAME(W, SCHED_WEEK_THU_BTN),       N8_NAME(W, SCHED_WEEK_FRI_BTN),
    N8_NAME(W, SCHED_WEEK_SAT_BTN),       N8_NAME(W, SCHED_WEEK_HOUR_KNOB),
    N8_NAME(W, SCHED_WEEK_HOUR_DSPY),     N8_NAME(W, SCHED_WEEK_MIN_KNOB),
    N8_NAME(W, SCHED_WEEK_MIN_DSPY),      N8_NAME(W, SCHED_WEEK_SEC_KNOB),
    N8_NAME(W, SCHED_WEEK_SEC_DSPY),      N8_NAME(W, SCHED_WEEK_TYPE_KNOB),
    N8_NAME(W, SCHED_WEEK_TYPE_DSPY),     N8_NAME(W, SCHED_WEEK_DSN_KNOB),
    N8_NAME(W, SCHED_WEEK_DSN_DSPY),      N8_NAME(W, SCHED_WEEK_PSET_LIST),
    N8_NAME(W, SCHED_WEEK_SUMMARY_LABEL), N8_NAME(W, SCHED_WEEK_OKAY_BTN),
    N8_NAME(W, SCHED_WEEK_CANCEL_BTN),    {0, nullptr},
};
const tsCtrlKnombo k_week_knombos[] = {
    {W::SCHED_WEEK_HOUR_KNOB, W::SCHED_WEEK_HOUR_DSPY, 0, 0},
    {W::SCHED_WEEK_MIN_KNOB, W::SCHED_WEEK_MIN_DSPY, 0, 0},
    {W::SCHED_WEEK_SEC_KNOB, W::SCHED_WEEK_SEC_DSPY, 0, 0},
    {W::SCHED_WEEK_TYPE_KNOB, W::SCHED_WEEK_TYPE_DSPY, 0, 0},
    {W::SCHED_WEEK_DSN_KNOB, W::SCHED_WEEK_DSN_DSPY, 0, 0},
    {CTRL_END, 0, 0, 0},
};
const tsCtrlName k_long_names[] = {
    N8_NAME(D, SCHED_LONG_MON_KNOB),
    N8_NAME(D, SCHED_LONG_MON_DSPY),
    N8_NAME(D, SCHED_LONG_DAY_KNOB),
    N8_NAME(D, SCHED_LONG_DAY_DSPY),
    N8_NAME(D, SCHED_LONG_HOUR_KNOB),
    N8_NAME(D, SCHED_LONG_HOUR_DSPY),
    N8_NAME(D, SCHED_LONG_MIN_KNOB),
    N8_NAME(D, SCHED_LONG_MIN_DSPY),
    N8_NAME(D, SCHED_LONG_SEC_KNOB),
    N8_NAME(D, SCHED_LONG_SEC_DSPY),
    N8_NAME(D, SCHED_LONG_TYPE_KNOB),
    N8_NAME(D, SCHED_LONG_TYPE_DSPY),
    N8_NAME(D, SCHED_LONG_DSN_KNOB),
    N8_NAME(D, SCHED_LONG_DSN_DSPY),
    N8_NAME(D, SCHED_LONG_PSET_LIST),
    N8_NAME(D, SCHED_LONG_SUMMARY_LABEL),
    N8_NAME(D, SCHED_LONG_OKAY_BTN),
    N8_NAME(D, SCHED_LONG_CANCEL_BTN),
    {0, nullptr},
};
#undef N8_NAME
const tsCtrlKnombo k_long_knombos[] = {
    {D::SCHED_LONG_MON_KNOB, D::SCHED_LONG_MON_DSPY, 0, 0},
    {D::SCHED_LONG_DAY_KNOB, D::SCHED_LONG_DAY_DSPY, 0, 0},
    {D::SCHED_LONG_HOUR_KNOB, D::SCHED_LONG_HOUR_DSPY, 0, 0},
    {D::SCHED_LONG_MIN_KNOB, D::SCHED_LONG_MIN_DSPY, 0, 0},
    {D::SCHED_LONG_SEC_KNOB, D::SCHED_LONG_SEC_DSPY, 0, 0},
    {D::SCHED_LONG_TYPE_KNOB, D::SCHED_LONG_TYPE_DSPY, 0, 0},
    {D::SCHED_LONG_DSN_KNOB, D::SCHED_LONG_DSN_DSPY, 0, 0},
    {CTRL_END, 0, 0, 0},
};

// first..last as ";"-separated texts, right-aligned in width with pad.
QString numbers(int first, int last, int width = 0, char pad = ' ') {
    // The width counts the padded characters: numbers(1, 3, 3) gives "  1;  2;  3", and numbers(0,
    // 59, 2, '0') runs from "00" to "59". A first above last gives an empty string.
    QStringList l;
    for (int i = first; i <= last; ++i)
        l << QStringLiteral("%1").arg(i, width, 10, QLatin1Char(pad));
    return l.join(QLatin1Char(';'));
}

const char* const k_entry_error = "Entry Error";

} // namespace

// A new weekly event starts with the default time word and no preset, so pre_show() opens it as
// RDS_ONLY.
tcGuiDialogData_sched_week::tcGuiDialogData_sched_week() {
    event = {ES::WEEK_DEFAULT_A, NO_PRESET_SELECTED};
}

tcGuiDialogData_sched_long::tcGuiDialogData_sched_long() {
    event = {ES::DATE_DEFAULT_A, NO_PRESET_SELECTED};
}

// --- shared ---------------------------------------------------------------------------------

const char* const tcGuiDialog_sched::TYPE_TEXTS[3] = {"PSET Only", "RDS Only", "PSET & RDS"};

// Both forms give 24 texts whose position is the hour from 0 to 23, so knob indexes mean the same
// in either clock mode. In the twelve-hour form index 0 is "12 am", 12 is "12 pm" and 13 is " 1
// pm".
QStringList tcGuiDialog_sched::hour_texts(bool twelve_hour) {
    QStringList l;
    if (!twelve_hour) {
        l << QStringLiteral("00");
        for (int h = 1; h < 24; ++h)
            l << QString::asprintf("  %02d ", h);
        return l;
    }
    l << QStringLiteral("12 am");
    for (int h = 1; h < 12; ++h)
        l << QString::asprintf("%2d am", h);
    l << QStringLiteral("12 pm");
    for (int h = 1; h < 12; ++h)
        l << QString::asprintf("%2d pm", h);
    return l;
}

QWidget* tcGuiDialog_sched::box_parent() const {
    return widget() ? static_cast<QWidget*>(widget()) : bench().widget();
}

// The hour texts set here are only a start: the clock mode comes with the data record, so
// pre_show() replaces them. Dataset texts count from 1 while knob indexes count from 0.
void tcGuiDialog_sched::init_knombo_lists() {
    const tsIds& i = ids();
    set_choices(i.min_knob, numbers(0, 59, 2, '0'));
    set_choices(i.sec_knob, numbers(0, 59, 2, '0'));
    set_choices(i.dsn_knob, numbers(1, MAX_DATASET, 3));
    set_choices(i.type_knob, QStringLiteral("%1;%2;%3")
                                 .arg(QLatin1String(TYPE_TEXTS[0]), QLatin1String(TYPE_TEXTS[1]),
                                      QLatin1String(TYPE_TEXTS[2])));
    set_choices(i.hour_knob, numbers(0, 23, 2, '0'));
}

// Index and display are set together; the display does not follow from the index call alone.
void tcGuiDialog_sched::show_knob(int id, int index) {
    set_knombo_index_quiet(id, index);
    update_knombo_display(id);
}

// The event has to be loaded first, because the list selection, action, dataset and time knobs are
// all derived from it. Without a matching record the members keep their present values.
void tcGuiDialog_sched::pre_show() {
    tcGuiDialog::pre_show();
    const tsIds& i = ids();
    if (const auto* d = dynamic_cast<const tcGuiDialogData_sched*>(data())) {
        m_event = d->event;
        m_twelve = d->twelve_hour;
    }
    set_choices(i.hour_knob, hour_texts(m_twelve).join(QLatin1Char(';')));

    // The preset list: every slot holding a preset, the event's own selected.
    m_list_slots.clear();
    std::vector<QStringList> rows;
    const auto& name_of = context().preset_name;
    // An unset preset_name ends the loop at once and leaves the list empty.
    for (int slot = 0; name_of && slot < tsPresetSummary::NUM_SLOTS; ++slot) {
        QString name;
        if (!name_of(slot, &name))
            continue;
        // Empty slots are skipped, so rows and slots differ: with only slots 0 and 4 filled, row 1
        // is slot 4. listbox_select_callback() uses this table to get back from row to slot.
        m_list_slots.push_back(slot);
        rows.push_back({QString::asprintf("%03d - ", slot + 1) + name});
    }
    // Stays -1 if the event has no preset or its slot is now empty; OK then refuses any action
    // that needs a preset until one is selected.
    m_preset = -1;
    const int want = ES::no_preset(m_event) ? -1 : ES::preset(m_event);
    if (auto* list = dynamic_cast<tcGuiListbox*>(object_of(i.pset_list))) {
        list->set_rows(rows);
        for (size_t r = 0; r < m_list_slots.size(); ++r) {
            if (m_list_slots[r] == want) {
                list->set_selection(int(r));
                m_preset = want;
            }
        }
    } else {
        // Without a list box the event's preset is still looked up among the filled slots, so it
        // survives an OK.
        for (int s : m_list_slots)
            m_preset = s == want ? want : m_preset;
    }

    const int dsn = ES::dataset(m_event);
    // The no-preset mark decides first, whatever the dataset. With a preset, a dataset from 1 to
    // MAX_DATASET means both, and any other number, such as 0, means the preset alone.
    m_action = ES::no_preset(m_event)           ? tcGuiDialogData_sched::RDS_ONLY
               : dsn >= 1 && dsn <= MAX_DATASET ? tcGuiDialogData_sched::PSET_AND_RDS
                                                : tcGuiDialogData_sched::PSET_ONLY;
    m_dataset_index = dsn >= 1 && dsn <= MAX_DATASET ? dsn - 1 : 0;
    // A zero id stands for a control this dialog does not have, such as the month and day knobs in
    // the weekly one.
    for (int id : {i.hour_knob, i.min_knob, i.sec_knob, i.mon_knob, i.day_knob}) {
        if (id)
            show_knob(id, field(id));
    }
    show_knob(i.type_knob, m_action);
    show_knob(i.dsn_knob, m_dataset_index);
    update_summary();
}

// Each branch limits the index, stores it and takes the stored value back, so the knob never shows
// something the event does not hold. Ids of other controls go to the base class and leave the
// summary alone.
void tcGuiDialog_sched::knombo_select_callback(int id, int index) {
    const tsIds& i = ids();
    if (id == i.type_knob) {
        m_action = qBound(0, index, 2);
        index = m_action;
    } else if (id == i.dsn_knob) {
        m_dataset_index = qBound(0, index, MAX_DATASET - 1);
        index = m_dataset_index;
    } else if (id == i.hour_knob || id == i.min_knob || id == i.sec_knob ||
               (id && (id == i.mon_knob || id == i.day_knob))) {
        // The id test in the condition above keeps an id of 0 from matching a month or day knob
        // that is not set.
        set_field(id, index);
        index = field(id);
    } else {
        tcGuiDialog::knombo_select_callback(id, index);
        return;
    }
    show_knob(id, index);
    update_summary();
}

void tcGuiDialog_sched::listbox_select_callback(int id, int row) {
    if (id != ids().pset_list) {
        tcGuiDialog::listbox_select_callback(id, row);
        return;
    }
    // A row outside the table clears the choice. The summary shows only day and time, so it needs
    // no update here.
    m_preset = row >= 0 && row < int(m_list_slots.size()) ? m_list_slots[size_t(row)] : -1;
}

QString tcGuiDialog_sched::summary() const {
    const int hour = field(ids().hour_knob);
    const int minute = field(ids().min_knob);
    const int second = field(ids().sec_knob);
    if (!m_twelve)
        return when_text() + QString::asprintf(" %02d:%02d:%02d", hour, minute, second);
    // Hours 0 and 12 both read as 12, told apart by the suffix: 0 gives "12 ... am", 12 gives "12
    // ... pm" and 15 gives "03 ... pm".
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return when_text() +
           QString::asprintf(" %02d:%02d:%02d %s", h12, minute, second, hour < 12 ? "am" : "pm");
}

void tcGuiDialog_sched::update_summary() {
    set_text(ids().summary_label, summary());
}

// OK runs check_entry() first, then the preset check; either failure shows a warning and returns
// with the dialog still open. Only after both is the event packed, handed over and the dialog
// accepted.
void tcGuiDialog_sched::button_push_callback(int id, QPoint point) {
    const tsIds& i = ids();
    if (id == i.cancel_btn) {
        reject();
        return;
    }
    if (id != i.okay_btn) {
        tcGuiDialog::button_push_callback(id, point);
        return;
    }
    if (!check_entry())
        return;
    // An RDS_ONLY event carries no slot, so it passes without a selected preset.
    if (m_action != tcGuiDialogData_sched::RDS_ONLY && m_preset < 0) {
        touchy_warning(box_parent(), QString::fromLatin1(k_entry_error),
                       QStringLiteral("You must select an event to edit."));
        return;
    }
    // Bits of the flag byte other than "no preset" are carried as they were.
    uint32_t b = m_event.b & 0x007F0000u;
    switch (m_action) {
    case tcGuiDialogData_sched::PSET_ONLY:
        b |= uint32_t(m_preset);
        break;
    case tcGuiDialogData_sched::RDS_ONLY:
        b |= ES::NO_PRESET_BIT | (uint32_t(m_dataset_index + 1) << 24);
        break;
    default:
        b |= uint32_t(m_preset) | (uint32_t(m_dataset_index + 1) << 24);
        break;
    }
    m_event.b = b;
    // The kind bits come from the dialog class, whatever kind the incoming event had; the rest of
    // the word is kept.
    m_event.a = (m_event.a & ~ES::KIND_MASK) | kind();
    if (auto* d = dynamic_cast<tcGuiDialogData_sched*>(data())) {
        // Must happen before accept(), as the caller reads the record when the dialog has ended.
        d->event = m_event;
        d->action = m_action;
    }
    accept();
}

// --- weekly ---------------------------------------------------------------------------------

const tsCtrlTables& tcGuiDialog_sched_week::static_tables() {
    static const tsCtrlTables t = [] {
        tsCtrlTables r;
        r.names = k_week_names;
        r.knombos = k_week_knombos;
        return r;
    }();
    return t;
}

void tcGuiDialog_sched_week::setup() {
    set_tables(static_tables());
    bind_controls();
}

// The braces fill tsIds by position, so their order must follow the struct. The month and day
// knobs are not named here, which makes the shared code skip them.
const tcGuiDialog_sched::tsIds& tcGuiDialog_sched_week::ids() const {
    static const tsIds i = [] {
        tsIds r{SCHED_WEEK_HOUR_KNOB,     SCHED_WEEK_MIN_KNOB, SCHED_WEEK_SEC_KNOB,
                SCHED_WEEK_TYPE_KNOB,     SCHED_WEEK_DSN_KNOB, SCHED_WEEK_PSET_LIST,
                SCHED_WEEK_SUMMARY_LABEL, SCHED_WEEK_OKAY_BTN, SCHED_WEEK_CANCEL_BTN};
        r.first_day_btn = SCHED_WEEK_SUN_BTN;
        return r;
    }();
    return i;
}

// Unpacks the time anew on each call, so m_event.a is the only place it is held. Ids other than
// the hour and minute knobs give the seconds.
int tcGuiDialog_sched_week::field(int knob_id) const {
    const ES::tsTime t = ES::week_time(m_event.a);
    return knob_id == SCHED_WEEK_HOUR_KNOB  ? t.hour
           : knob_id == SCHED_WEEK_MIN_KNOB ? t.minute
                                            : t.second;
}

// Unpacks the time, replaces one part and packs it again, so the other two parts stay.
// Out-of-range input is limited: minute 75 is stored as 59.
void tcGuiDialog_sched_week::set_field(int knob_id, int value) {
    ES::tsTime t = ES::week_time(m_event.a);
    if (knob_id == SCHED_WEEK_HOUR_KNOB)
        t.hour = qBound(0, value, 23);
    else if (knob_id == SCHED_WEEK_MIN_KNOB)
        t.minute = qBound(0, value, 59);
    else
        t.second = qBound(0, value, 59);
    m_event.a = ES::with_week_time(m_event.a, t);
}

QString tcGuiDialog_sched_week::when_text() const {
    return ES::days_text(m_event.a);
}

// Days sit in bits 8 to 14 with Sunday lowest, so Wednesday (d = 3) is bit 11. The seven button
// ids must be consecutive in the same order.
void tcGuiDialog_sched_week::show_days() {
    for (int d = 0; d < 7; ++d)
        set_state(SCHED_WEEK_SUN_BTN + d, (m_event.a >> (8 + d)) & 1 ? 1 : 0);
}

// The base call loads m_event, so the day buttons can be set only after it.
void tcGuiDialog_sched_week::pre_show() {
    tcGuiDialog_sched::pre_show();
    show_days();
}

// Each press flips one day: the Tuesday button, two after Sunday, flips bit 10. The last day can
// be switched off too; check_entry() catches an empty week on OK.
void tcGuiDialog_sched_week::button_push_callback(int id, QPoint point) {
    if (id >= SCHED_WEEK_SUN_BTN && id <= SCHED_WEEK_SAT_BTN) {
        m_event.a ^= 1u << (8 + id - SCHED_WEEK_SUN_BTN);
        show_days();
        update_summary();
        return;
    }
    tcGuiDialog_sched::button_push_callback(id, point);
}

bool tcGuiDialog_sched_week::check_entry() {
    if ((m_event.a >> 8) & ES::ALL_DAYS)
        return true;
    touchy_warning(box_parent(), QString::fromLatin1(k_entry_error),
                   QStringLiteral("You must select one or more days."));
    return false;
}

// --- date -----------------------------------------------------------------------------------

const tsCtrlTables& tcGuiDialog_sched_long::static_tables() {
    static const tsCtrlTables t = [] {
        tsCtrlTables r;
        r.names = k_long_names;
        r.knombos = k_long_knombos;
        return r;
    }();
    return t;
}

void tcGuiDialog_sched_long::setup() {
    set_tables(static_tables());
    bind_controls();
}

// The base fills the shared lists; this adds month and day. The day list runs to 31 for every
// month and is not rebuilt when the month changes.
void tcGuiDialog_sched_long::init_knombo_lists() {
    tcGuiDialog_sched::init_knombo_lists();
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << ES::month_name(m);
    set_choices(SCHED_LONG_MON_KNOB, months.join(QLatin1Char(';')));
    set_choices(SCHED_LONG_DAY_KNOB, numbers(1, 31));
}

// Names the month and day knobs as well, which brings them into the shared refresh and callback
// code.
const tcGuiDialog_sched::tsIds& tcGuiDialog_sched_long::ids() const {
    static const tsIds i = [] {
        tsIds r{SCHED_LONG_HOUR_KNOB,     SCHED_LONG_MIN_KNOB, SCHED_LONG_SEC_KNOB,
                SCHED_LONG_TYPE_KNOB,     SCHED_LONG_DSN_KNOB, SCHED_LONG_PSET_LIST,
                SCHED_LONG_SUMMARY_LABEL, SCHED_LONG_OKAY_BTN, SCHED_LONG_CANCEL_BTN};
        r.mon_knob = SCHED_LONG_MON_KNOB;
        r.day_knob = SCHED_LONG_DAY_KNOB;
        return r;
    }();
    return i;
}

// June, stored as 6, gives index 5. A stored month or day of 0 would give -1 and is raised to 0,
// the first entry.
int tcGuiDialog_sched_long::field(int knob_id) const {
    // Knob indexes: month and day count from 0.
    if (knob_id == SCHED_LONG_MON_KNOB)
        return qMax(0, ES::date_month(m_event.a) - 1);
    if (knob_id == SCHED_LONG_DAY_KNOB)
        return qMax(0, ES::date_day(m_event.a) - 1);
    const ES::tsTime t = ES::date_time(m_event.a);
    return knob_id == SCHED_LONG_HOUR_KNOB  ? t.hour
           : knob_id == SCHED_LONG_MIN_KNOB ? t.minute
                                            : t.second;
}

// Month and day share one packing call and the time another, so changing a date knob leaves the
// time alone and the reverse. Limits apply to the index before 1 is added: a day index of 40
// becomes 30 and is stored as day 31.
void tcGuiDialog_sched_long::set_field(int knob_id, int value) {
    if (knob_id == SCHED_LONG_MON_KNOB || knob_id == SCHED_LONG_DAY_KNOB) {
        int month = ES::date_month(m_event.a), day = ES::date_day(m_event.a);
        // No check against the month's length: 31 February is kept as entered.
        if (knob_id == SCHED_LONG_MON_KNOB)
            month = qBound(0, value, 11) + 1;
        else
            day = qBound(0, value, 30) + 1;
        m_event.a = ES::with_date(m_event.a, month, day);
        return;
    }
    ES::tsTime t = ES::date_time(m_event.a);
    if (knob_id == SCHED_LONG_HOUR_KNOB)
        t.hour = qBound(0, value, 23);
    else if (knob_id == SCHED_LONG_MIN_KNOB)
        t.minute = qBound(0, value, 59);
    else
        t.second = qBound(0, value, 59);
    m_event.a = ES::with_date_time(m_event.a, t);
}

// The day is padded to two places, so the time that summary() appends keeps its distance from the
// month name for days 5 and 15 alike.
QString tcGuiDialog_sched_long::when_text() const {
    return ES::month_name(ES::date_month(m_event.a)) +
           QString::asprintf(" %2d", ES::date_day(m_event.a));
}
