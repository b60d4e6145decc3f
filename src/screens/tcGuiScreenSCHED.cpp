/*
 * Keeps the scheduler's events on screen as a filtered list and turns button presses into changes
 * of the scheduler. Mode and day filter decide which entries refresh_list copies into m_rows; the
 * list control gets its texts in the same order, so a row number from the list indexes m_rows. Add
 * and edit go through run_event_dialog, which also remembers the accepted event, and the
 * refresh_list that follows selects it if it is listed. Edit and delete hand the scheduler the
 * event itself, since a row number says nothing about its place in the unfiltered list.
 */
#include "tcGuiScreenSCHED.h"

#include "tcEventScheduler.h"
#include "tcGuiDialog_sched.h"
#include "tcGuiListbox.h"
#include "tcTouchy.h"

#include <QDate>

namespace {
using S = tcGuiScreenSCHED;
using ES = tcEventScheduler;

#define N8_NAME(x)                                                                                 \
    { S::x, #x }
const tsCtrlName k_names[] = {
    N8_NAME(SCHED_FREE_DRAW), N8_NAME(SCHED_WEEK_BTN),
    N8_NAME(SCHED_LONG_BTN),  N8_NAME(SCHED_ALL_BTN),
    N8_NAME(SCHED_SUN_BTN),   N8_NAME(SCHED_MON_BTN),
    N8_NAME(SCHED_TUE_BTN),   N8_NAME(SCHED_WED_BTN),
    N8_NAME(SCHED_THU_BTN),   N8_NAME(SCHED_FRI_BTN),
    N8_NAME(SCHED_SAT_BTN),   N8_NAME(SCHED_ADD_BTN),
    N8_NAME(SCHED_EDIT_BTN),  N8_NAME(SCHED_DEL_BTN),
    N8_NAME(SCHED_LIST),      {0, nullptr},
};
#undef N8_NAME

const char* const k_no_event = "No Event Selected";
} // namespace

tcGuiScreenSCHED::tcGuiScreenSCHED(tcAP3Bench& bench, const tsScreenContext& ctx)
    : tcN8GuiControlGroup(bench, QString::fromLatin1(SCREEN_NAME), ctx),
      m_sched(ctx.scheduler), m_last_week{ES::WEEK_DEFAULT_A, 0}, m_last_date{ES::DATE_DEFAULT_A,
                                                                              0},
      m_today([] { return QDate::currentDate(); }) {
    // The list asked for on showing arrives after the screen is up: show it when it does.
    if (m_sched)
        connect(
            m_sched, &tcEventScheduler::sig_new_events, this,
            [this] {
                // A hidden screen can skip this, as show(true) rebuilds the list anyway.
                if (is_visible())
                    refresh_list();
            },
            Qt::QueuedConnection);
}

const tsCtrlTables& tcGuiScreenSCHED::static_tables() {
    static const tsCtrlTables t = [] {
        tsCtrlTables r;
        r.names = k_names;
        return r;
    }();
    return t;
}

void tcGuiScreenSCHED::setup() {
    set_tables(static_tables());
    bind_controls();
}

QWidget* tcGuiScreenSCHED::parent_widget() const {
    return bench().widget();
}

bool tcGuiScreenSCHED::twelve_hour() const {
    return param_bool(GLOBAL_TIME_AMPM);
}

void tcGuiScreenSCHED::show(bool on) {
    if (on) {
        if (m_sched)
            m_sched->request_list();
        // Each showing starts with all weekly events, but the remembered events stay, so the last
        // one entered is selected again if it is listed.
        m_mode = MODE_WEEK;
        m_filter = ES::ALL_DAYS;
    }
    tcN8GuiControlGroup::show(on);
    if (on)
        refresh_list();
}

void tcGuiScreenSCHED::refresh_all() {
    tcN8GuiControlGroup::refresh_all();
    refresh_list();
}

void tcGuiScreenSCHED::refresh_list() {
    m_rows.clear();
    m_selected = -1;
    std::vector<QStringList> texts;
    const bool twelve = twelve_hour();
    const uint32_t want = m_mode == MODE_WEEK ? ES::KIND_WEEK : ES::KIND_DATE;
    const tcApMessages::tsEventEntry last = last_of_mode();
    for (int i = 0; m_sched && i < m_sched->get(); ++i) {
        const tcApMessages::tsEventEntry e = m_sched->entry(i);
        // The day filter counts only for weekly events; in date mode every date event passes.
        if (ES::kind(e) != want || (m_mode == MODE_WEEK && !ES::day_test(m_filter, e)))
            continue;
        // The index is taken before the push, so it is the place e is about to get; of several
        // equal events the first is selected.
        if (m_selected < 0 && e == last)
            m_selected = int(m_rows.size());
        m_rows.push_back(e);
        texts.push_back(ES::entry_texts(e, twelve, context().preset_name));
    }
    if (auto* list = dynamic_cast<tcGuiListbox*>(object_of(SCHED_LIST))) {
        list->set_header(0,
                         m_mode == MODE_WEEK ? QStringLiteral("Day(s)") : QStringLiteral("Date"));
        list->set_rows(texts);
        if (m_selected >= 0)
            list->set_selection(m_selected);
    }
    set_state(SCHED_WEEK_BTN, m_mode == MODE_WEEK ? 1 : 0);
    set_state(SCHED_LONG_BTN, m_mode == MODE_DATE ? 1 : 0);
    set_state(SCHED_ALL_BTN, m_mode == MODE_WEEK && m_filter == ES::ALL_DAYS ? 1 : 0);
    set_enabled(SCHED_ALL_BTN, m_mode == MODE_WEEK);
    for (int d = 0; d < 7; ++d) {
        // Button ids and mask bits both run from Sunday: d = 3 is SCHED_WED_BTN, lit when the
        // filter is exactly 0x08. In date mode the day buttons go dark, but m_filter keeps its
        // value for the return to week mode.
        set_state(SCHED_SUN_BTN + d, m_mode == MODE_WEEK && m_filter == (1u << d) ? 1 : 0);
        set_enabled(SCHED_SUN_BTN + d, m_mode == MODE_WEEK);
    }
}

void tcGuiScreenSCHED::listbox_select_callback(int id, int row) {
    if (id != SCHED_LIST) {
        tcN8GuiControlGroup::listbox_select_callback(id, row);
        return;
    }
    // A row outside m_rows becomes -1, which edit_event and delete_event take as no selection.
    m_selected = row >= 0 && row < int(m_rows.size()) ? row : -1;
}

void tcGuiScreenSCHED::button_push_callback(int id, QPoint point) {
    switch (id) {
    case SCHED_WEEK_BTN:
    case SCHED_LONG_BTN:
        m_mode = id == SCHED_WEEK_BTN ? MODE_WEEK : MODE_DATE;
        break;
    case SCHED_ALL_BTN:
        m_filter = ES::ALL_DAYS;
        break;
    case SCHED_SUN_BTN:
    case SCHED_MON_BTN:
    case SCHED_TUE_BTN:
    case SCHED_WED_BTN:
    case SCHED_THU_BTN:
    case SCHED_FRI_BTN:
    case SCHED_SAT_BTN:
        // SCHED_SAT_BTN is 6 above SCHED_SUN_BTN and gives 0x40. A press replaces the filter, so
        // it holds a single day or ALL_DAYS, not a mix.
        m_filter = 1u << (id - SCHED_SUN_BTN);
        break;
    case SCHED_ADD_BTN:
        add_event();
        return;
    case SCHED_EDIT_BTN:
        edit_event();
        return;
    case SCHED_DEL_BTN:
        delete_event();
        return;
    default:
        tcN8GuiControlGroup::button_push_callback(id, point);
        return;
    }
    refresh_list();
}

void tcGuiScreenSCHED::add_event() {
    // Checked before the dialog opens, so a full list is reported before anything is typed in.
    if (m_sched && m_sched->get() > ES::MAX_EVENTS - 1) {
        touchy_information(parent_widget(), QStringLiteral("Event Scheduler"),
                           QStringLiteral("You have already defined the maximum number of "
                                          "scheduled events."));
        return;
    }
    tcApMessages::tsEventEntry entered;
    if (!run_event_dialog(nullptr, &entered))
        return;
    if (m_sched) {
        m_sched->append(entered);
        m_sched->send_list();
    }
    refresh_list();
}

void tcGuiScreenSCHED::edit_event() {
    if (m_selected < 0 || m_selected >= int(m_rows.size())) {
        touchy_information(parent_widget(), QString::fromLatin1(k_no_event),
                           QStringLiteral("You must select an event to edit."));
        return;
    }
    // A copy, not a reference: refresh_list clears m_rows, and the old event must still be intact
    // for replace after the dialog.
    const tcApMessages::tsEventEntry old = m_rows[size_t(m_selected)];
    tcApMessages::tsEventEntry entered;
    if (!run_event_dialog(&old, &entered))
        return;
    if (m_sched) {
        m_sched->replace(old, entered);
        m_sched->send_list();
    }
    refresh_list();
}

bool tcGuiScreenSCHED::run_event_dialog(const tcApMessages::tsEventEntry* from,
                                        tcApMessages::tsEventEntry* entered) {
    tcGuiDialogData_sched_week week;
    tcGuiDialogData_sched_long date;
    // Both data objects exist, and the mode picks the one the dialog works on. The cast gives both
    // branches the base type, so the reference binds to the chosen object itself.
    tcGuiDialogData_sched& data =
        m_mode == MODE_WEEK ? static_cast<tcGuiDialogData_sched&>(week) : date;
    if (from) {
        data.event = *from;
    } else if (m_mode == MODE_DATE) {
        // A new date event gets today's month and day; a new weekly event keeps the defaults of
        // its dialog data.
        const QDate today = m_today();
        date.event.a = ES::with_date(date.event.a, today.month(), today.day());
    }
    data.twelve_hour = twelve_hour();
    tcGuiDialog::show_dialog(bench(), context(),
                             QString::fromLatin1(m_mode == MODE_WEEK
                                                     ? tcGuiDialog_sched_week::DIALOG_NAME
                                                     : tcGuiDialog_sched_long::DIALOG_NAME),
                             &data);
    if (!data.accepted)
        return false;
    // Reached only when the dialog was accepted, so a cancel leaves the remembered event, and with
    // it the next selection, as it was.
    last_of_mode() = data.event;
    *entered = data.event;
    return true;
}

void tcGuiScreenSCHED::delete_event() {
    if (m_selected < 0 || m_selected >= int(m_rows.size())) {
        touchy_information(parent_widget(), QString::fromLatin1(k_no_event),
                           QStringLiteral("You must select an event to delete."));
        return;
    }
    if (m_sched) {
        // The refresh below selects the mode's remembered event if that is still listed, otherwise
        // nothing.
        m_sched->remove(m_rows[size_t(m_selected)]);
        m_sched->send_list();
    }
    refresh_list();
}
