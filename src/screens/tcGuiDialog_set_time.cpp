/*
 * Sets the processor's clock from knob values, from this computer's clock, or by handing it to an
 * SNTP server. pre_show() copies the processor's reported state into members and knobs; afterwards
 * the callbacks clamp a turned knob's index, store it as a real value and show it back. The chosen
 * source decides which controls are visible and which values clock_set() puts in the message. A
 * timer refreshes the computer's time labels until OK or Cancel stops it. The 12-hour choice
 * changes texts, not the stored hour, and is saved on OK.
 */
#include "tcGuiDialog_set_time.h"

#include "tcGuiDialog_sched.h"
#include "tcTouchy.h"

#include <QDate>
#include <QLocale>
#include <QTimer>
#include <cstdlib>

namespace {

using T = tcGuiDialog_set_time;

// Builds the name text from the enumerator itself, so an id and its name cannot drift apart when
// one is renamed.
#define N8_NAME(x)                                                                                 \
    { T::x, #x }
const tsCtrlName k_names[] = {
    N8_NAME(SETTIME_ADJ_KNOB),        N8_NAME(SETTIME_ADJ_DSPY),
    N8_NAME(SETTIME_24HR_KNOB),       N8_NAME(SETTIME_24HR_DSPY),
    N8_NAME(SETTIME_SNTPADDR_EDIT),   N8_NAME(SETTIME_SNTPADDR_LABEL),
    N8_NAME(SETTIME_MON_KNOB),        N8_NAME(SETTIME_MON_DSPY),
    N8_NAME(SETTIME_DAY_KNOB),        N8_NAME(SETTIME_DAY_DSPY),
    N8_NAME(SETTIME_YEAR_KNOB),       N8_NAME(SETTIME_YEAR_DSPY),
    N8_NAME(SETTIME_HOUR_KNOB),       N8_NAME(SETTIME_HOUR_DSPY),
    N8_NAME(SETTIME_MIN_KNOB),        N8_NAME(SETTIME_MIN_DSPY),
    N8_NAME(SETTIME_SEC_KNOB),        N8_NAME(SETTIME_SEC_DSPY),
    N8_NAME(SETTIME_TZONE_KNOB),      N8_NAME(SETTIME_TZONE_DSPY),
    N8_NAME(SETTIME_PC_PROMPT_LABEL), N8_NAME(SETTIME_PC_TIME_LABEL),
    N8_NAME(SETTIME_PC_TZONE_LABEL),  N8_NAME(SETTIME_OKAY_BTN),
    N8_NAME(SETTIME_CANCEL_BTN),      N8_NAME(SETTIME_MON_CAPTION),
    N8_NAME(SETTIME_MON_RING),        N8_NAME(SETTIME_DAY_CAPTION),
    N8_NAME(SETTIME_DAY_RING),        N8_NAME(SETTIME_YEAR_CAPTION),
    N8_NAME(SETTIME_YEAR_RING),       N8_NAME(SETTIME_HOUR_CAPTION),
    N8_NAME(SETTIME_HOUR_RING),       N8_NAME(SETTIME_MIN_CAPTION),
    N8_NAME(SETTIME_MIN_RING),        N8_NAME(SETTIME_SEC_CAPTION),
    N8_NAME(SETTIME_SEC_RING),        N8_NAME(SETTIME_TZONE_CAPTION),
    N8_NAME(SETTIME_TZONE_RING),      {0, nullptr},
};
#undef N8_NAME

const tsCtrlKnombo k_knombos[] = {
    {T::SETTIME_ADJ_KNOB, T::SETTIME_ADJ_DSPY, 0, 0},
    {T::SETTIME_24HR_KNOB, T::SETTIME_24HR_DSPY, 0, 0},
    {T::SETTIME_MON_KNOB, T::SETTIME_MON_DSPY, 0, 0},
    {T::SETTIME_DAY_KNOB, T::SETTIME_DAY_DSPY, 0, 0},
    {T::SETTIME_YEAR_KNOB, T::SETTIME_YEAR_DSPY, 0, 0},
    {T::SETTIME_HOUR_KNOB, T::SETTIME_HOUR_DSPY, 0, 0},
    {T::SETTIME_MIN_KNOB, T::SETTIME_MIN_DSPY, 0, 0},
    {T::SETTIME_SEC_KNOB, T::SETTIME_SEC_DSPY, 0, 0},
    {T::SETTIME_TZONE_KNOB, T::SETTIME_TZONE_DSPY, 0, 0},
    {CTRL_END, 0, 0, 0},
};

const tsCtrlEdit k_edits[] = {
    {T::SETTIME_SNTPADDR_EDIT, "IPADDR"},
    {CTRL_END, nullptr},
};

// first..last as ";"-separated texts, right-aligned in width with pad.
QString numbers(int first, int last, int width = 0, char pad = ' ') {
    QStringList l;
    for (int i = first; i <= last; ++i)
        l << QStringLiteral("%1").arg(i, width, 10, QLatin1Char(pad));
    return l.join(QLatin1Char(';'));
}

// The first number is the top byte, the same order in which parse_dotted() shifts the parts in.
QString dotted(uint32_t a) {
    return QString::asprintf("%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
}

// Writes *out after all four parts have passed, so a refused text leaves the caller's value as it
// was.
bool parse_dotted(const QString& text, uint32_t* out) {
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    uint32_t a = 0;
    for (const QString& p : parts) {
        bool ok = false;
        const uint v = p.toUInt(&ok);
        if (!ok || v > 255 || p.isEmpty() || p.size() > 3)
            return false;
        // The limit of 255 above keeps a part inside its own byte: 10 followed by 2 gives 0x0A02.
        a = (a << 8) | v;
    }
    *out = a;
    return true;
}

} // namespace

// The position in this table is the knob index, and UTC_INDEX must stay the position of the 0
// entry (15). A new zone therefore needs ZONES raised, and UTC_INDEX too if it goes in before 0.
const int tcGuiDialog_set_time::ZONE_TABLE[ZONES] = {
    -1200, -1100, -1000, -930, -900, -800, -700, -600, -500, -400, -330, -300, -230, -200,
    -100,  0,     100,   200,  300,  330,  400,  430,  500,  530,  545,  600,  630,  700,
    800,   845,   900,   930,  1000, 1030, 1100, 1200, 1245, 1300, 1345, 1400};

// Splits the absolute value and prints the sign separately, so the minutes carry no minus: -330
// becomes 3 and 30, shown as "UTC - 03:30".
QString tcGuiDialog_set_time::zone_text(int zone) {
    const int z = std::abs(zone);
    return QString::asprintf("UTC %c %02d:%02d", zone < 0 ? '-' : '+', z / 100, z % 100);
}

// An exact match returns at once. Otherwise the smallest distance wins, and on a tie the earlier
// entry stays because the test is a strict less-than: 1130 is 30 minutes from both 1100 and 1200
// and gives 1100.
int tcGuiDialog_set_time::zone_index(int zone) {
    // Distances in minutes, so that -330 lies nearer -300 than -400.
    auto minutes = [](int z) {
        // Hours x 100 + minutes is not evenly spaced, so it is turned into plain minutes before
        // subtracting: -330 becomes -(3 * 60 + 30) = -210.
        return z < 0 ? -((-z) / 100 * 60 + (-z) % 100) : z / 100 * 60 + z % 100;
    };
    int best = -1, best_d = 2401;
    for (int i = 0; i < ZONES; ++i) {
        if (ZONE_TABLE[i] == zone)
            return i;
        const int d = std::abs(minutes(ZONE_TABLE[i]) - minutes(zone));
        // The range test uses the hours x 100 form, while the distance compared is in minutes.
        if (std::abs(ZONE_TABLE[i] - zone) <= 2400 && d < best_d) {
            best = i;
            best_d = d;
        }
    }
    // No entry was in range, as for a reported 9999, which is 8599 away from even the last entry,
    // 1400.
    return best >= 0 ? best : UTC_INDEX;
}

// Division and remainder both take the sign of the offset in C++, so zones west of UTC come out
// right: -210 minutes gives -3 * 100 - 30 = -330.
int tcGuiDialog_set_time::pc_zone(const QDateTime& t) {
    const int off_min = t.offsetFromUtc() / 60;
    return off_min / 60 * 100 + off_min % 60;
}

const tsCtrlTables& tcGuiDialog_set_time::static_tables() {
    static const tsCtrlTables t = [] {
        tsCtrlTables r;
        r.names = k_names;
        r.knombos = k_knombos;
        r.edits = k_edits;
        return r;
    }();
    return t;
}

// The timer is a child of the dialog, which deletes it. It is not started here but in pre_show(),
// once there are values to show.
tcGuiDialog_set_time::tcGuiDialog_set_time(tcAP3Bench& bench, const tsSkinDialog& dialog,
                                           const tsScreenContext& ctx)
    : tcGuiDialog(bench, dialog, ctx), m_timer(new QTimer(this)),
      m_pc_now([] { return QDateTime::currentDateTime(); }) {
    m_timer->setInterval(TICK_MS);
    connect(m_timer, &QTimer::timeout, this, &tcGuiDialog_set_time::tick);
}

tcGuiDialog_set_time::~tcGuiDialog_set_time() = default;

void tcGuiDialog_set_time::setup() {
    set_tables(static_tables());
    bind_controls();
}

// Both clocks have 24 texts in hour order, so the knob index is the hour 0 to 23 either way and
// m_hour needs no conversion.
QString tcGuiDialog_set_time::hour_choices() const {
    return m_twelve ? tcGuiDialog_sched::hour_texts(true).join(QLatin1Char(';'))
                    : numbers(0, 23, 2, '0');
}

// The order of the texts matters: the sources follow teSource, and "12 Hour" must stay at index 0,
// which the knob callback reads as twelve-hour. The day list has 31 entries whatever the month, so
// OK has to check the date.
void tcGuiDialog_set_time::init_knombo_lists() {
    set_choices(SETTIME_ADJ_KNOB, QStringLiteral("Manual;PC Clock;SNTP"));
    set_choices(SETTIME_24HR_KNOB, QStringLiteral("12 Hour;24 Hour"));
    set_choices(SETTIME_MON_KNOB,
                QStringLiteral("Jan;Feb;Mar;Apr;May;Jun;Jul;Aug;Sep;Oct;Nov;Dec"));
    set_choices(SETTIME_DAY_KNOB, numbers(1, 31));
    set_choices(SETTIME_YEAR_KNOB, numbers(FIRST_YEAR, LAST_YEAR));
    set_choices(SETTIME_HOUR_KNOB, hour_choices());
    set_choices(SETTIME_MIN_KNOB, numbers(0, 59, 2, '0'));
    set_choices(SETTIME_SEC_KNOB, numbers(0, 59, 2, '0'));
    QStringList zones;
    for (int z : ZONE_TABLE)
        zones << zone_text(z);
    set_choices(SETTIME_TZONE_KNOB, zones.join(QLatin1Char(';')));
}

void tcGuiDialog_set_time::show_knob(int id, int index) {
    set_knombo_index_quiet(id, index);
    update_knombo_display(id);
}

// Starts again from the processor's state at each showing, dropping edits left from an earlier
// one. Without a proc_clock_state function, m_proc keeps what it held.
void tcGuiDialog_set_time::pre_show() {
    tcGuiDialog::pre_show();
    m_twelve = param_bool(GLOBAL_TIME_AMPM);
    if (context().proc_clock_state)
        m_proc = context().proc_clock_state();
    const tsScreenClock& c = m_proc.time;
    // The processor counts years from 2000. Clamping keeps the knob indexes inside their lists
    // even for an unset clock: year 0 and month 0 become 2017 and January.
    m_year = qBound(FIRST_YEAR, 2000 + c.year, LAST_YEAR);
    m_month = qBound(1, int(c.month), 12);
    m_day = qBound(1, int(c.day), 31);
    m_hour = qBound(0, int(c.hour), 23);
    m_minute = qBound(0, int(c.minute), 59);
    m_second = qBound(0, int(c.second), 59);
    m_sntp = m_proc.sntp_server;
    m_source = m_proc.synchronised ? SRC_SNTP : SRC_PC;
    m_zone_index = zone_index(m_proc.time_zone);

    // The lists may have been filled under the other clock setting, so the hour texts are rebuilt
    // before the hour is shown.
    set_choices(SETTIME_HOUR_KNOB, hour_choices());
    show_knob(SETTIME_ADJ_KNOB, m_source);
    show_knob(SETTIME_24HR_KNOB, m_twelve ? 0 : 1);
    show_knob(SETTIME_MON_KNOB, m_month - 1);
    show_knob(SETTIME_DAY_KNOB, m_day - 1);
    show_knob(SETTIME_YEAR_KNOB, m_year - FIRST_YEAR);
    show_knob(SETTIME_HOUR_KNOB, m_hour);
    show_knob(SETTIME_MIN_KNOB, m_minute);
    show_knob(SETTIME_SEC_KNOB, m_second);
    show_knob(SETTIME_TZONE_KNOB, m_zone_index);
    set_text(SETTIME_SNTPADDR_EDIT, dotted(m_sntp));
    set_text(SETTIME_PC_PROMPT_LABEL, QStringLiteral("The processor's clock will be set to this "
                                                     "computer's clock:"));
    apply_visibility();
    // Fills the computer's time labels now instead of one timer interval after the dialog appears.
    tick();
    m_timer->start();
}

void tcGuiDialog_set_time::apply_visibility() {
    const bool manual = m_source == SRC_MANUAL;
    for (int id : {SETTIME_MON_KNOB, SETTIME_MON_DSPY, SETTIME_DAY_KNOB, SETTIME_DAY_DSPY,
                   SETTIME_YEAR_KNOB, SETTIME_YEAR_DSPY, SETTIME_HOUR_KNOB, SETTIME_HOUR_DSPY,
                   SETTIME_MIN_KNOB, SETTIME_MIN_DSPY, SETTIME_SEC_KNOB, SETTIME_SEC_DSPY})
        set_visible(id, manual);
    // Relies on the captions and rings of month to second having consecutive ids just before
    // SETTIME_TZONE_CAPTION; an id inserted in that range would be shown and hidden with them.
    for (int id = SETTIME_MON_CAPTION; id < SETTIME_TZONE_CAPTION; ++id)
        set_visible(id, manual);
    // The zone knob is hidden for the PC clock because clock_set() then takes the computer's own
    // offset instead of m_zone_index.
    for (int id :
         {SETTIME_TZONE_KNOB, SETTIME_TZONE_DSPY, SETTIME_TZONE_CAPTION, SETTIME_TZONE_RING})
        set_visible(id, m_source != SRC_PC);
    for (int id : {SETTIME_SNTPADDR_EDIT, SETTIME_SNTPADDR_LABEL})
        set_visible(id, m_source == SRC_SNTP);
    for (int id : {SETTIME_PC_PROMPT_LABEL, SETTIME_PC_TIME_LABEL, SETTIME_PC_TZONE_LABEL})
        set_visible(id, m_source == SRC_PC);
}

void tcGuiDialog_set_time::tick() {
    const QDateTime now = m_pc_now();
    const QString pattern = m_twelve ? QStringLiteral("MMM d, yyyy hh:mm:ss ap")
                                     : QStringLiteral("MMM d, yyyy hh:mm:ss");
    // The C locale keeps the month names in English whatever the computer's language.
    set_text(SETTIME_PC_TIME_LABEL, QLocale::c().toString(now, pattern));
    set_text(SETTIME_PC_TZONE_LABEL, QStringLiteral("Time Zone: ") + zone_text(pc_zone(now)));
}

// Clamps the index before storing it, so clock_set() can use m_zone_index on ZONE_TABLE without a
// check, and shows the knob again with the value kept.
void tcGuiDialog_set_time::knombo_select_callback(int id, int index) {
    switch (id) {
    case SETTIME_ADJ_KNOB:
        m_source = qBound(0, index, 2);
        show_knob(id, m_source);
        apply_visibility();
        return;
    case SETTIME_24HR_KNOB:
        m_twelve = index == 0;
        // The texts change but the index does not: hour 13 stays index 13, so the same hour is
        // shown again in the new form. tick() then rewrites the computer's time in that form.
        set_choices(SETTIME_HOUR_KNOB, hour_choices());
        show_knob(SETTIME_HOUR_KNOB, m_hour);
        show_knob(id, m_twelve ? 0 : 1);
        tick();
        return;
    case SETTIME_MON_KNOB:
        m_month = qBound(0, index, 11) + 1;
        show_knob(id, m_month - 1);
        return;
    case SETTIME_DAY_KNOB:
        m_day = qBound(0, index, 30) + 1;
        show_knob(id, m_day - 1);
        return;
    case SETTIME_YEAR_KNOB:
        m_year = qBound(0, index, LAST_YEAR - FIRST_YEAR) + FIRST_YEAR;
        show_knob(id, m_year - FIRST_YEAR);
        return;
    case SETTIME_HOUR_KNOB:
        m_hour = qBound(0, index, 23);
        show_knob(id, m_hour);
        return;
    case SETTIME_MIN_KNOB:
        m_minute = qBound(0, index, 59);
        show_knob(id, m_minute);
        return;
    case SETTIME_SEC_KNOB:
        m_second = qBound(0, index, 59);
        show_knob(id, m_second);
        return;
    case SETTIME_TZONE_KNOB:
        m_zone_index = qBound(0, index, ZONES - 1);
        show_knob(id, m_zone_index);
        return;
    default:
        tcGuiDialog::knombo_select_callback(id, index);
    }
}

// An address that does not parse, or a null text, leaves m_sntp alone, and the field goes back to
// the last accepted address.
void tcGuiDialog_set_time::editbox_enter_callback(int id, const char* text) {
    if (id != SETTIME_SNTPADDR_EDIT) {
        tcGuiDialog::editbox_enter_callback(id, text);
        return;
    }
    uint32_t a = 0;
    if (parse_dotted(QString::fromUtf8(text ? text : ""), &a))
        m_sntp = a;
    set_text(SETTIME_SNTPADDR_EDIT, dotted(m_sntp));
}

tcApMessages::tsClockSet tcGuiDialog_set_time::clock_set() const {
    tcApMessages::tsClockSet c;
    QDate date;
    if (m_source == SRC_PC) {
        // Read once, so that date, time and zone belong to the same moment even around midnight.
        const QDateTime now = m_pc_now();
        date = now.date();
        c.hour = uint8_t(now.time().hour());
        c.minute = uint8_t(now.time().minute());
        c.second = uint8_t(now.time().second());
        c.time_zone = pc_zone(now);
    } else {
        if (m_source == SRC_MANUAL) {
            date = QDate(m_year, m_month, m_day);
            c.hour = uint8_t(m_hour);
            c.minute = uint8_t(m_minute);
            c.second = uint8_t(m_second);
        } else {
            // SNTP: the processor's own last time; its server takes over from there.
            const tsScreenClock& p = m_proc.time;
            date = QDate(2000 + p.year, p.month, p.day);
            c.hour = p.hour;
            c.minute = p.minute;
            c.second = p.second;
            c.sync_mode = 1;
            c.sync_value = m_sntp;
        }
        c.time_zone = ZONE_TABLE[m_zone_index];
    }
    // The date can be invalid when the processor reports something like month 0. The year is then
    // passed on as it stands, while month and day come from the members, which pre_show() and the
    // knobs keep in range.
    c.year =
        date.isValid() ? date.year() : (m_source == SRC_MANUAL ? m_year : 2000 + m_proc.time.year);
    c.month = uint8_t(date.isValid() ? date.month() : m_month);
    c.day = uint8_t(date.isValid() ? date.day() : m_day);
    // The remainder turns Sunday's 7 into 0 and leaves Monday to Saturday at 1 to 6; an invalid
    // date also gives 0.
    c.day_of_week = uint8_t(date.isValid() ? date.dayOfWeek() % 7 : 0); // Qt: Monday 1 .. Sunday 7
    return c;
}

// Cancel sends and stores nothing, so a changed 12/24-hour choice is dropped with the rest.
void tcGuiDialog_set_time::button_push_callback(int id, QPoint point) {
    if (id == SETTIME_CANCEL_BTN) {
        m_timer->stop();
        reject();
        return;
    }
    if (id != SETTIME_OKAY_BTN) {
        tcGuiDialog::button_push_callback(id, point);
        return;
    }
    // A date the calendar does not have (31 February) would set the processor's clock to
    // nonsense: it is refused here.
    if (m_source == SRC_MANUAL && !QDate(m_year, m_month, m_day).isValid()) {
        touchy_warning(widget() ? static_cast<QWidget*>(widget()) : bench().widget(),
                       QStringLiteral("Entry Error"),
                       QStringLiteral("%1 %2, %3 is not a date.")
                           .arg(QLocale::c().monthName(m_month, QLocale::ShortFormat))
                           .arg(m_day)
                           .arg(m_year));
        return;
    }
    // Reached after the date check, so a refused entry leaves the dialog open with its labels
    // still running.
    m_timer->stop();
    if (context().send_clock_set)
        context().send_clock_set(clock_set());
    set_param_bool(GLOBAL_TIME_AMPM, m_twelve);
    accept();
}
