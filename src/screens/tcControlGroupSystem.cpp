/*
 * Shows status, version and network texts gathered from the context's functions and from meter
 * messages, and handles a time-out that is not a parameter. Showing the screen pulls the version
 * and network texts, the slots pull them again on change, and every sixth meter message redraws
 * the live lines while the screen is visible. Many of the context's functions may be unset, so
 * they are tested before the call and a default takes their place. Ordinary knobs and buttons fall
 * through to the base class.
 */
#include "tcControlGroupSystem.h"

#include "tcGuiDialog_set_time.h"

#include "tcGuiObject.h"
#include "tcTouchy.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>

namespace {

using S = tcControlGroupSystem;

// Builds the id and its text from one token, so the two cannot drift apart.
#define N8_NAME(x)                                                                                 \
    { S::x, #x }
const tsCtrlName k_names[] = {
    N8_NAME(SYS_FREE_DRAW),
    N8_NAME(SYS_HDPN_SRC_KNOB),
    N8_NAME(SYS_HDPN_SRC_DSPY),
    N8_NAME(SYS_TIMEOUT_KNOB),
    N8_NAME(SYS_TIMEOUT_DSPY),
    N8_NAME(SYS_TIME_SET_BTN),
    N8_NAME(SYS_SET_NIC_BTN),
    N8_NAME(SYS_CP_VER_BOOT_LABEL),
    N8_NAME(SYS_CP_VER_FPGA_LABEL),
    N8_NAME(SYS_CP_VER_DSP_LABEL),
    N8_NAME(SYS_CP_VER_SWVER_LABEL),
    N8_NAME(SYS_CP_VER_SWDATE_LABEL),
    N8_NAME(SYS_CP_VER_SWTIME_LABEL),
    N8_NAME(SYS_PG_NICADDR_LABEL),
    N8_NAME(SYS_PG_VER_SWVER_LABEL),
    N8_NAME(SYS_PG_VER_SWDATE_LABEL),
    N8_NAME(SYS_PG_VER_SWTIME_LABEL),
    N8_NAME(SYS_STAT_GUI_LABEL),
    N8_NAME(SYS_STAT_CP_IPADDR_LABEL),
    N8_NAME(SYS_STAT_CP_MACADDR_LABEL),
    N8_NAME(SYS_STAT_LG_IPADDR_LABEL),
    N8_NAME(SYS_STAT_LG_MACADDR_LABEL),
    N8_NAME(SYS_STAT_RG_IPADDR_LABEL),
    N8_NAME(SYS_STAT_RG_MACADDR_LABEL),
    N8_NAME(SYS_RG_VER_SWVER_LABEL),
    N8_NAME(SYS_RG_VER_SWDATE_LABEL),
    N8_NAME(SYS_RG_VER_SWTIME_LABEL),
    N8_NAME(SYS_LG_VER_SWVER_LABEL),
    N8_NAME(SYS_LG_VER_SWDATE_LABEL),
    N8_NAME(SYS_LG_VER_SWTIME_LABEL),
    N8_NAME(SYS_STAT_CVIP_LABEL),
    N8_NAME(SYS_STAT_TEMP_LABEL),
    N8_NAME(SYS_STAT_TIME_LABEL),
    N8_NAME(SYS_STAT_CVIP_LAMP),
    {0, nullptr},
};
#undef N8_NAME
// Fails the build when an id is added or removed without a new range being chosen.
static_assert(S::LAST_ID == 1567, "the System screen owns ids 1534..1567");
// 1567 - 1534 is 33, plus 1 for the inclusive range and 1 for the end row makes 35 rows. It checks
// the number of rows, not which ids they hold.
static_assert(sizeof(k_names) / sizeof(k_names[0]) == S::LAST_ID - S::FIRST_ID + 2,
              "one name per id");

// The time-out knob stores an application option, not a parameter: handled here.
const tsCtrlKnob k_knobs[] = {
    {S::SYS_TIMEOUT_KNOB, S::SYS_TIMEOUT_DSPY, 0, "S"},
    {CTRL_END, 0, 0, nullptr},
};

const tsCtrlKnombo k_knombos[] = {
    {S::SYS_HDPN_SRC_KNOB, S::SYS_HDPN_SRC_DSPY, 0, S::GLOBAL_HDPN_SRC},
    {CTRL_END, 0, 0, 0},
};

// Used by refresh_timeout when the context offers no function to read the time-out; it shows as
// 10.0 S.
constexpr int k_default_timeout_ms = 10000;

// The fallback keeps the text coloured when the bench has no colour under that name.
QColor skin_colour(const tcAP3Bench& bench, const char* name, const QColor& fallback) {
    QColor c;
    return bench.find_colour(QString::fromLatin1(name), &c) ? c : fallback;
}

void not_available(QWidget* parent, const QString& what) {
    touchy_information(parent, what,
                       what + QStringLiteral(" is not available in this version yet."));
}

QString version_text(int major, int minor, int build) {
    return QString::asprintf("%d.%d.%d", major, minor, build);
}

} // namespace

// --- pure helpers ---------------------------------------------------------------------------

QString tcControlGroupSystem::clock_text(const tsScreenClock& c, bool twelve_hour) {
    // The clock's year counts from 2000, so 24 means 2024.
    const QDateTime t(QDate(2000 + c.year, c.month, c.day), QTime(c.hour, c.minute, c.second));
    // A date that does not exist, such as one with month 0, leaves the line blank.
    if (!t.isValid())
        return QString();
    // Month names in English whatever the desktop's language, as the processor shows them.
    return QLocale::c().toString(t, twelve_hour ? QStringLiteral("MMM d, yyyy hh:mm:ss ap")
                                                : QStringLiteral("MMM d, yyyy hh:mm:ss"));
}

QString tcControlGroupSystem::timeout_text(int seconds) {
    // 0 means no time-out; 10 gives "10.0 S".
    return seconds == 0 ? QStringLiteral("OFF") : QString::asprintf("%0.1f S", double(seconds));
}

QString tcControlGroupSystem::panels_text(const tsScreenPanelsHeard& heard) {
    if (heard.heard <= 0)
        return QStringLiteral("Offline");
    // The limit is inclusive, so 120000 ms still reads Online. Above it the age is cut to whole
    // minutes: 185000 ms gives 3, and the smallest number shown is 2.
    if (heard.newest_age_ms <= PANEL_QUIET_MS)
        return QStringLiteral("Online");
    // The panels speak when they have something to say: quiet is not the same as gone.
    return QStringLiteral("Last heard %1 min ago").arg(heard.newest_age_ms / 60000);
}

QString tcControlGroupSystem::after_prefix(const QString& text, const char* prefix) {
    const QString p = QString::fromLatin1(prefix);
    // A text that is exactly the prefix also gives an empty result, so callers that must tell the
    // two cases apart test startsWith themselves.
    return text.startsWith(p) ? text.mid(p.size()) : QString();
}

// Built on the first call and then shared, so the returned reference stays valid for later
// callers.
const tsCtrlTables& tcControlGroupSystem::static_tables() {
    static const tsCtrlTables t = [] {
        tsCtrlTables r;
        r.names = k_names;
        r.knobs = k_knobs;
        r.knombos = k_knombos;
        return r;
    }();
    return t;
}

// --- screen ---------------------------------------------------------------------------------

tcControlGroupSystem::tcControlGroupSystem(tcAP3Bench& bench, const tsScreenContext& ctx)
    : tcN8GuiControlGroup(bench, QString::fromLatin1(SCREEN_NAME), ctx) {}

void tcControlGroupSystem::setup() {
    set_tables(static_tables());
    bind_controls();
    // The preview time-out is this application's own option: usable whatever the link does.
    for (int id : {int(SYS_TIMEOUT_KNOB), int(SYS_TIMEOUT_DSPY)}) {
        for (tcGuiObject* o : objects_of(id))
            o->set_always_live(true);
    }
    // Starts the live lines blank, with the lamp in its neutral state, until a meter message fills
    // them.
    bench_reset();
}

// The slots run only when something changes, so the version and network texts are fetched here as
// well.
void tcControlGroupSystem::show(bool on) {
    tcN8GuiControlGroup::show(on);
    if (on) {
        slot_recv_version();
        slot_recv_netinfo();
    }
}

void tcControlGroupSystem::refresh_all() {
    tcN8GuiControlGroup::refresh_all();
    // The time-out's table row holds parameter 0, so its value has to come from the context
    // instead.
    refresh_timeout();
}

// The time-out has no parameter to take a range from, so it gets 0..60 seconds here; other knobs
// go to the base class.
void tcControlGroupSystem::init_knob(int knob_id, int display_id, uint32_t param) {
    if (knob_id == SYS_TIMEOUT_KNOB)
        set_knob_range(knob_id, 0, TIMEOUT_MAX_S);
    else
        tcN8GuiControlGroup::init_knob(knob_id, display_id, param);
}

void tcControlGroupSystem::init_knombo_lists() {
    set_choices(SYS_HDPN_SRC_KNOB, QStringLiteral("Input;Analog Input;Digital Input;HD Output;"
                                                  "FM PreDelay;FM Output;Insert Return"));
}

void tcControlGroupSystem::refresh_timeout() {
    const int ms =
        context().knombo_timeout_ms ? context().knombo_timeout_ms() : k_default_timeout_ms;
    // The division drops part seconds before the limits apply: 2500 ms shows as 2, 90000 ms
    // becomes 90 and then 60, and a negative result becomes 0.
    int s = ms / 1000;
    s = s < 0 ? 0 : s > TIMEOUT_MAX_S ? TIMEOUT_MAX_S : s;
    set_knob_position(SYS_TIMEOUT_KNOB, s);
    set_text(SYS_TIMEOUT_DSPY, timeout_text(s));
}

// Other knobs go to the base class. The time-out is limited, shown, and handed to the context in
// milliseconds: 75 becomes 60 and is passed on as 60000.
void tcControlGroupSystem::knob_value_changed(int id, int value) {
    if (id != SYS_TIMEOUT_KNOB) {
        tcN8GuiControlGroup::knob_value_changed(id, value);
        return;
    }
    const int s = value < 0 ? 0 : value > TIMEOUT_MAX_S ? TIMEOUT_MAX_S : value;
    set_knob_position(id, s);
    set_text(SYS_TIMEOUT_DSPY, timeout_text(s));
    // With no setter the new value is only displayed, and the next refresh_timeout shows the
    // context's value again.
    if (context().set_knombo_timeout)
        context().set_knombo_timeout(s * 1000);
}

void tcControlGroupSystem::button_push_callback(int id, QPoint point) {
    switch (id) {
    case SYS_TIME_SET_BTN:
        // Access is asked for first, so a refusal opens neither form of the time dialog.
        if (!context().access(ACCESS_EITHER, ACCESS_DIALOG))
            return;
        // The context's own function takes precedence; the named dialog is the fallback.
        if (context().show_set_time)
            context().show_set_time();
        else
            tcGuiDialog::show_dialog(bench(), context(),
                                     QString::fromLatin1(tcGuiDialog_set_time::DIALOG_NAME),
                                     nullptr);
        return;
    case SYS_SET_NIC_BTN:
        if (context().select_nic)
            context().select_nic();
        else
            not_available(bench().widget(), QStringLiteral("Network card selection"));
        return;
    default:
        tcN8GuiControlGroup::button_push_callback(id, point);
    }
}

// The texts start empty, so an unknown version, or a version without one of its lines, clears that
// label instead of leaving an older text there.
void tcControlGroupSystem::slot_recv_version() {
    const tsScreenProcVersion v =
        context().proc_version ? context().proc_version() : tsScreenProcVersion();
    QString boot, fpga, dsp, swver, date, time;
    if (v.known()) {
        // The two numbers after the dashes are hexadecimal with leading zeros: 1, 4, 0xABC and
        // 0x1F give "1.4-000ABC-001F".
        boot = QString::asprintf("%d.%d-%06X-%04X", int(v.boot_major), int(v.boot_minor),
                                 unsigned(v.boot_u32), unsigned(v.boot_u16));
        swver = version_text(v.major, v.minor, v.build);
        // Lines are recognised by prefix, so their order does not matter and unknown ones are
        // skipped. If a prefix occurs twice, the later line wins.
        for (const QString& t : v.text) {
            if (t.startsWith(QLatin1String("FPGA: ")))
                fpga = after_prefix(t, "FPGA: ");
            else if (t.startsWith(QLatin1String("DSP: ")))
                dsp = after_prefix(t, "DSP: ");
            else if (t.startsWith(QLatin1String("Built: "))) {
                // "Mmm dd yyyy" then the time; a blank or comma between them is not part of
                // either.
                const QString built = after_prefix(t, "Built: ");
                date = built.left(11);
                // In "Mmm dd yyyy, hh:mm:ss" the date fills positions 0 to 10, the comma and blank
                // at 11 and 12 are skipped, and the time starts at 13. A text of 11 characters or
                // fewer ends the loop at once and leaves the time empty.
                int i = 11;
                while (i < built.size() &&
                       (built[i] == QLatin1Char(' ') || built[i] == QLatin1Char(',')))
                    ++i;
                time = built.mid(i, 8);
            }
        }
    }
    set_text(SYS_CP_VER_BOOT_LABEL, boot);
    set_text(SYS_CP_VER_FPGA_LABEL, fpga);
    set_text(SYS_CP_VER_DSP_LABEL, dsp);
    set_text(SYS_CP_VER_SWVER_LABEL, swver);
    set_text(SYS_CP_VER_SWDATE_LABEL, date);
    set_text(SYS_CP_VER_SWTIME_LABEL, time);

    // This application's own address and version are shown whether or not the processor's version
    // is known.
    show_nic();
    const tsScreenContext& c = context();
    set_text(SYS_PG_VER_SWVER_LABEL,
             version_text(c.app_version_major, c.app_version_minor, c.app_version_build));
    set_text(SYS_PG_VER_SWDATE_LABEL, c.app_build_date);
    set_text(SYS_PG_VER_SWTIME_LABEL, c.app_build_time);
}

void tcControlGroupSystem::show_nic() {
    set_text(SYS_PG_NICADDR_LABEL, context().nic_address ? context().nic_address() : QString());
    // Nothing in this class clears the flag, so once set, each later redraw of the address is red
    // too.
    if (m_nic_changed)
        set_colour(SYS_PG_NICADDR_LABEL, skin_colour(bench(), "RED", QColor(0xFF, 0x50, 0x40)));
}

// Called from the meter path as well as the network slot, because the age of the last panel
// message grows without any event. A missing function counts as a default record.
void tcControlGroupSystem::show_panels() {
    set_text(SYS_STAT_GUI_LABEL, panels_text(context().panels_heard ? context().panels_heard()
                                                                    : tsScreenPanelsHeard()));
}

void tcControlGroupSystem::slot_nic_changed() {
    // Set before show_nic, which reads it to choose the colour.
    m_nic_changed = true;
    show_nic();
}

void tcControlGroupSystem::slot_recv_netinfo() {
    const tsScreenNetInfo n = context().net_info ? context().net_info() : tsScreenNetInfo();
    show_panels();
    set_text(SYS_STAT_CP_IPADDR_LABEL, n.coproc.ip);
    set_text(SYS_STAT_CP_MACADDR_LABEL, n.coproc.mac);
    set_text(SYS_STAT_LG_IPADDR_LABEL, n.left.ip);
    set_text(SYS_STAT_LG_MACADDR_LABEL, n.left.mac);
    set_text(SYS_STAT_RG_IPADDR_LABEL, n.right.ip);
    set_text(SYS_STAT_RG_MACADDR_LABEL, n.right.mac);
    const struct {
        // A reference into n above, so n must stay alive as long as this table is used.
        const tsScreenPeer& peer;
        int ver, date, time;
    } guis[] = {
        {n.right, SYS_RG_VER_SWVER_LABEL, SYS_RG_VER_SWDATE_LABEL, SYS_RG_VER_SWTIME_LABEL},
        {n.left, SYS_LG_VER_SWVER_LABEL, SYS_LG_VER_SWDATE_LABEL, SYS_LG_VER_SWTIME_LABEL},
    };
    for (const auto& g : guis) {
        // A computer that has not reported its software shows placeholders.
        const bool known = g.peer.major != 0 || g.peer.minor != 0;
        // Major and minor both 0 count as not reported whatever the build says, so 0.0.7 still
        // shows placeholders.
        set_text(g.ver, known ? version_text(g.peer.major, g.peer.minor, g.peer.build)
                              : QStringLiteral("--.--.--"));
        set_text(g.date, known ? g.peer.date : QStringLiteral("----"));
        set_text(g.time, known ? g.peer.time : QStringLiteral("----"));
    }
}

// Calls one to five only count; the sixth resets the counter and redraws.
void tcControlGroupSystem::meter_update(const uint8_t* msg) {
    if (++m_count < STATUS_EVERY)
        return;
    // Reset before the visibility test, so a hidden screen keeps counting in sixes and a newly
    // shown one waits at most six messages for its live lines.
    m_count = 0;
    if (!is_visible())
        return;
    show_panels();
    // Only the value 1 counts as connected; any other value shows as disconnected.
    const bool link = msg[MOFS_AOIP_LINK] == 1;
    set_text(SYS_STAT_CVIP_LABEL, link ? "Connected" : "Disconnected");
    set_state(SYS_STAT_CVIP_LAMP, link ? 1 : 0);

    const float celsius = tcMeterDecoder::temperature(msg);
    set_text(SYS_STAT_TEMP_LABEL, QString::asprintf("%0.1f C", double(celsius)));
    // The colour follows the alarm byte in the message, not a limit on the temperature computed
    // above.
    set_colour(SYS_STAT_TEMP_LABEL, msg[MOFS_TEMP_ALARM]
                                        ? skin_colour(bench(), "RED", QColor(0xFF, 0x50, 0x40))
                                        : skin_colour(bench(), "GREEN", QColor(0x30, 0xE0, 0x60)));

    // The context's clock is preferred; the time carried in the message is used only when there is
    // none.
    const tsScreenClock c =
        context().proc_clock ? context().proc_clock() : tsScreenClock::from_meter(msg);
    set_text(SYS_STAT_TIME_LABEL, clock_text(c, param_bool(GLOBAL_TIME_AMPM)));
}

// Blanks the lines that meter_update fills and puts the lamp in state 2, apart from its 0 for down
// and 1 for up. The message counter is left running, so the next redraw may come after fewer than
// six messages.
void tcControlGroupSystem::bench_reset() {
    set_text(SYS_STAT_CVIP_LABEL, "");
    set_text(SYS_STAT_TEMP_LABEL, "");
    set_text(SYS_STAT_TIME_LABEL, "");
    set_state(SYS_STAT_CVIP_LAMP, 2);
}
