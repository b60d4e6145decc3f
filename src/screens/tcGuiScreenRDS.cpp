/*
 * Binds the RDS controls to the RDS controller and shows one page of them at a time. Constant
 * tables tie each control id to its name, page, display and, for flags, its field and setter, and
 * both the refresh methods and the callbacks walk these tables. An edit runs from a callback to a
 * controller setter, and then a refresh reads the value back, so the controls show what the
 * controller holds rather than what was entered. The data-set list is not updated with each edit:
 * m_list_stale is raised and the timer, the next show() or the PI generator rebuilds it. setup()
 * must run before the pages can be filtered, since it collects the objects that apply_page()
 * switches. Without a controller the screen still works, showing default-constructed settings.
 */
#include "tcGuiScreenRDS.h"

#include "QRDSTextValidator.h"
#include "QSoftKeyValidator.h"
#include "tcGuiDialog_rds_pidgen.h"
#include "tcGuiEditBox.h"
#include "tcGuiListbox.h"
#include "tcGuiObject.h"
#include "tcRDSCntrlr.h"
#include "tcTouchy.h"

#include <QDebug>
#include <QFileDialog>
#include <cmath>

namespace {

using R = tcGuiScreenRDS;

// The same X-macro that makes the enum makes this table, so a control added to N8_RDS_CONTROLS
// gets its id, name and page together. The null name at the end stops the loop in page_of_name().
const tsCtrlName k_names[] = {
    {R::RDS_FREE_DRAW, "RDS_FREE_DRAW"},
#define N8_RDS_NAME(name, page) {R::name, #name},
    N8_RDS_CONTROLS(N8_RDS_NAME)
#undef N8_RDS_NAME
        {0, nullptr},
};
// With N controls in the macro, LAST_ID - FIRST_ID is N, and the table holds N + 2 rows: the
// free-draw region, the N controls and the terminator.
static_assert(sizeof(k_names) / sizeof(k_names[0]) == R::LAST_ID - R::FIRST_ID + 2,
              "one name per id");

// RDS_FREE_DRAW is not in this table, so page_of_id() gives -1 for it, as for the page buttons.
const struct {
    int id;
    int page;
} k_pages_of_ids[] = {
#define N8_RDS_PAGE(name, page) {R::name, page},
    N8_RDS_CONTROLS(N8_RDS_PAGE)
#undef N8_RDS_PAGE
};

const tsCtrlCheck k_checks[] = {
    {R::RDS_UDP_ENABLE_1_CHK, 0, 0},
    {R::RDS_UDP_ENABLE_2_CHK, 0, 0},
    {R::RDS_UDP_ENABLE_3_CHK, 0, 0},
    {R::RDS_UDP_ENABLE_4_CHK, 0, 0},
    {CTRL_END, 0, 0},
};

// The level is an RDS setting, not a parameter: handled here.
const tsCtrlKnob k_knobs[] = {
    {R::RDS_LEVEL_KNOB, R::RDS_LEVEL_DSPY, 0, "%"},
    {CTRL_END, 0, 0, nullptr},
};

// Each row pairs a knombo with the display that carries its text. The choices are not here:
// init_knombo_lists() sets them, and knombo_select_callback() acts on the index, so a new knombo
// needs a place in all three.
const tsCtrlKnombo k_knombos[] = {
    {R::RDS_ENABLE_KNOB, R::RDS_ENABLE_DSPY, 0, 0},
    {R::RDS_CLKT_KNOB, R::RDS_CLKT_DSPY, 0, 0},
    {R::RDS_COUNTRY_KNOB, R::RDS_COUNTRY_DSPY, 0, 0},
    {R::RDS_DSN_VIEW1_KNOB, R::RDS_DSN_VIEW1_DSPY, 0, 0},
    {R::RDS_PTY_KNOB, R::RDS_PTY_DSPY, 0, 0},
    {R::RDS_DYN_PTY_KNOB, R::RDS_DYN_PTY_DSPY, 0, 0},
    {R::RDS_TADV_KNOB, R::RDS_TADV_DSPY, 0, 0},
    {R::RDS_TPRG_KNOB, R::RDS_TPRG_DSPY, 0, 0},
    {R::RDS_MUSP_KNOB, R::RDS_MUSP_DSPY, 0, 0},
    {R::RDS_STMN_KNOB, R::RDS_STMN_DSPY, 0, 0},
    {R::RDS_COMP_KNOB, R::RDS_COMP_DSPY, 0, 0},
    {R::RDS_DSN_VIEW2_KNOB, R::RDS_DSN_VIEW2_DSPY, 0, 0},
    {R::RDS_UDP_FMT_1_KNOB, R::RDS_UDP_FMT_1_DSPY, 0, 0},
    {R::RDS_UDP_FMT_2_KNOB, R::RDS_UDP_FMT_2_DSPY, 0, 0},
    {R::RDS_UDP_FMT_3_KNOB, R::RDS_UDP_FMT_3_DSPY, 0, 0},
    {R::RDS_UDP_FMT_4_KNOB, R::RDS_UDP_FMT_4_DSPY, 0, 0},
    {CTRL_END, 0, 0, 0},
};

// The second column names the kind of entry. init_edits() then narrows single boxes with a length,
// a pattern or a validator.
const tsCtrlEdit k_edits[] = {
    {R::RDS_CC_EDIT, "HEXADECIMAL"},
    {R::RDS_ECC_EDIT, "HEXADECIMAL"},
    {R::RDS_MFREQ_EDIT, "FLOAT"},
    {R::RDS_PID_EDIT, "HEXADECIMAL"},
    {R::RDS_PSRV_EDIT, "QWERTYEX"},
    {R::RDS_RTXT_EDIT, "QWERTYEX"},
    {R::RDS_AFREQ_EDIT, "MULTIFLOAT"},
    {R::RDS_UDP_PORT_1_EDIT, "NUMERIC_ONLY"},
    {R::RDS_UDP_PORT_2_EDIT, "NUMERIC_ONLY"},
    {R::RDS_UDP_PORT_3_EDIT, "NUMERIC_ONLY"},
    {R::RDS_UDP_PORT_4_EDIT, "NUMERIC_ONLY"},
    {R::RDS_UECP_SITE_EDIT, "MULTIINT"},
    {R::RDS_UECP_ENCODER_EDIT, "MULTIINT"},
    {CTRL_END, nullptr},
};

// Patterns that replace the kinds' own expressions.
const char* const k_pattern_freq = "([1|8|9][0-9]{1,2}(\\.[0-9])?)";
// One frequency, then any number of further ones, each led by a single space and with at most one
// decimal: "87.6 98.5 101.1" matches.
const char* const k_pattern_freq_list =
    "([1|8|9][0-9]{1,2}(\\.[0-9])?)( [1|8|9][0-9]{1,2}(\\.[0-9])?)*";
// Whole numbers parted by spaces, such as "1 12 300".
const char* const k_pattern_int_list = "([0-9][0-9]*)( [0-9]*)*";
// PS has no length of its own: the RDS character check takes at most this many characters.
constexpr int k_ps_max = 128;
// Room for long frequency and address lists.
constexpr int k_list_max = 200;

// The index is the page number, so the rows must keep the order of tePage and agree with the page
// column of N8_RDS_CONTROLS. apply_page(), page_of_name() and button_push_callback() all rely on
// that.
const struct {
    int button;
    const char* title;
    const char* container; // decorations of the page: "RDS::<container>::..."
} k_pages[R::PAGES] = {
    {R::RDS_BASIC_BTN, "BASIC SETTINGS", "BASIC"},
    {R::RDS_STATIC_BTN, "DATA SET: PROGRAMME TYPE AND FLAGS", "STATIC"},
    {R::RDS_IDS_BTN, "DATA SET: IDENTIFICATION AND TEXT", "IDS"},
    {R::RDS_DATASET_BTN, "DATA SETS", "DSET"},
    {R::RDS_AUTO_BTN, "AUTOMATION INPUTS", "AUTO"},
    {R::RDS_LOG_BTN, "RDS LOG", "LOG"},
};

// The two-way knombos of the data-set flags, with the field each edits.
struct tsFlagKnombo {
    // The display is listed for completeness of the pair; the loops over k_flags use only the
    // knombo id.
    int knombo, display;
    // The order matters: the first choice is index 0 and stands for false, the second is index 1
    // and stands for true, so "Speech;Music" makes true mean music.
    const char* choices;
    // A pointer to member, so that refresh_dataset_pages() can read any flag with one loop instead
    // of a line for each.
    bool tsRDSDataSet::*field;
    // Takes the origin (false for an edit made here), the data set's index and the new value.
    // knombo_select_callback() calls it through the pointer.
    void (tcRDSCntrlr::*setter)(bool, int, bool);
};
const tsFlagKnombo k_flags[] = {
    {R::RDS_DYN_PTY_KNOB, R::RDS_DYN_PTY_DSPY, "No;Yes", &tsRDSDataSet::DPTY,
     &tcRDSCntrlr::set_DPTY},
    {R::RDS_TADV_KNOB, R::RDS_TADV_DSPY, "Off;On", &tsRDSDataSet::TADV, &tcRDSCntrlr::set_TADV},
    {R::RDS_TPRG_KNOB, R::RDS_TPRG_DSPY, "No;Yes", &tsRDSDataSet::TPRG, &tcRDSCntrlr::set_TPRG},
    {R::RDS_MUSP_KNOB, R::RDS_MUSP_DSPY, "Speech;Music", &tsRDSDataSet::MUSP,
     &tcRDSCntrlr::set_MUSP},
    {R::RDS_STMN_KNOB, R::RDS_STMN_DSPY, "Mono;Stereo", &tsRDSDataSet::STMN,
     &tcRDSCntrlr::set_STMN},
    {R::RDS_COMP_KNOB, R::RDS_COMP_DSPY, "Off;On", &tsRDSDataSet::COMP, &tcRDSCntrlr::set_COMP},
};

// The UDP receive units' controls, unit 0..3.
const struct {
    int check, port, format, format_display;
} k_units[tcRDSSettings::NUM_UDP_UNITS] = {
    {R::RDS_UDP_ENABLE_1_CHK, R::RDS_UDP_PORT_1_EDIT, R::RDS_UDP_FMT_1_KNOB, R::RDS_UDP_FMT_1_DSPY},
    {R::RDS_UDP_ENABLE_2_CHK, R::RDS_UDP_PORT_2_EDIT, R::RDS_UDP_FMT_2_KNOB, R::RDS_UDP_FMT_2_DSPY},
    {R::RDS_UDP_ENABLE_3_CHK, R::RDS_UDP_PORT_3_EDIT, R::RDS_UDP_FMT_3_KNOB, R::RDS_UDP_FMT_3_DSPY},
    {R::RDS_UDP_ENABLE_4_CHK, R::RDS_UDP_PORT_4_EDIT, R::RDS_UDP_FMT_4_KNOB, R::RDS_UDP_FMT_4_DSPY},
};

// Maps a check box, port box or format knombo to its unit, so that one piece of code serves all
// units: RDS_UDP_PORT_3_EDIT gives 2. The format displays are not matched. The callbacks take -1
// as "not a UDP control" and pass the id on to the base class.
int unit_of(int id) {
    for (int u = 0; u < tcRDSSettings::NUM_UDP_UNITS; ++u) {
        const auto& k = k_units[u];
        if (id == k.check || id == k.port || id == k.format)
            return u;
    }
    return -1;
}

// The data set shared by every RDS screen object.
int g_current_dsn = 0;

// Both Qt calls are modal and return an empty string on cancel, which is the contract
// save_dataset() and load_dataset() test for. A replacement dialog must keep it.
QString qt_file_dialog(const tcGuiScreenRDS::tsFileRequest& r) {
    return r.save ? QFileDialog::getSaveFileName(r.parent, r.title, r.folder, r.filter)
                  : QFileDialog::getOpenFileName(r.parent, r.title, r.folder, r.filter);
}

// Holds the one dialog function that all RDS screen objects share. It is returned by reference so
// that set_file_dialog() can replace it in place.
tcGuiScreenRDS::tfFileDialog& file_dialog() {
    static tcGuiScreenRDS::tfFileDialog d = qt_file_dialog;
    return d;
}

QString yes_no(bool on) {
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

} // namespace

// --- pure helpers ---------------------------------------------------------------------------

void tcGuiScreenRDS::set_file_dialog(tfFileDialog dialog) {
    // An empty std::function throws when called, so null is turned into the Qt dialogs here and
    // the callers need no test.
    file_dialog() = dialog ? std::move(dialog) : qt_file_dialog;
}

// An id that is not in the table gives -1 too, so an unknown id can't be told from a control that
// every page shows.
int tcGuiScreenRDS::page_of_id(int id) {
    for (const auto& r : k_pages_of_ids) {
        if (r.id == id)
            return r.page;
    }
    return -1;
}

// Tries the decoration prefixes first, then the control names. "RDS::BASIC::" followed by anything
// gives 0, and "RDS_PTY_KNOB" is looked up by id and gives 1. The closing "::" belongs to the
// prefix, so a container whose name merely begins with "BASIC" does not match.
int tcGuiScreenRDS::page_of_name(const QString& name) {
    for (int p = 0; p < PAGES; ++p) {
        if (name.startsWith(QStringLiteral("RDS::%1::").arg(QLatin1String(k_pages[p].container))))
            return p;
    }
    for (const tsCtrlName* r = k_names; r->name; ++r) {
        if (name == QLatin1String(r->name))
            return page_of_id(r->id);
    }
    return -1;
}

// The order of the cells is the order of the list's columns. Data sets count from 0 inside and
// from 1 on screen, so dsn 6 is shown as "7"; a PI of 0x1A is padded to "001A".
QStringList tcGuiScreenRDS::list_row(int dsn, const tsRDSDataSet& ds) {
    return {QString::number(dsn + 1),
            QString::asprintf("%04X", unsigned(ds.PI)),
            tcRDSCntrlr::pty_name(ds.PTY),
            yes_no(ds.DPTY),
            yes_no(ds.TADV),
            yes_no(ds.TPRG),
            ds.MUSP ? QStringLiteral("Mu") : QStringLiteral("Sp"),
            ds.STMN ? QStringLiteral("St") : QStringLiteral("Mn"),
            yes_no(ds.COMP),
            ds.AF,
            ds.PS,
            ds.RT};
}

// Gives "1;2;3;..." up to NUM_DATASETS. Choice 0 reads "1", so the knombo's index is the data
// set's index and needs no conversion.
QString tcGuiScreenRDS::dataset_choices() {
    QStringList l;
    for (int i = 1; i <= tcRDSSettings::NUM_DATASETS; ++i)
        l << QString::number(i);
    return l.join(QLatin1Char(';'));
}

// Keeps the order of countries(), because knombo_select_callback() uses the chosen index to look
// up the name in that same array.
QString tcGuiScreenRDS::country_choices() {
    QStringList l;
    for (int i = 0; i < tcRDSCntrlr::num_countries(); ++i)
        l << QString::fromLatin1(tcRDSCntrlr::countries()[i].name);
    return l.join(QLatin1Char(';'));
}

// MAX_PTY is itself a valid type, hence the "<=". The index of a choice is the PTY value that gets
// stored.
QString tcGuiScreenRDS::pty_choices() {
    QStringList l;
    for (int i = 0; i <= tcRDSSettings::MAX_PTY; ++i)
        l << tcRDSCntrlr::pty_name(i);
    return l.join(QLatin1Char(';'));
}

// Filled once, on the first call, and shared from then on. It holds pointers to the constant
// tables above, which live as long as the program.
const tsCtrlTables& tcGuiScreenRDS::static_tables() {
    static const tsCtrlTables t = [] {
        tsCtrlTables r;
        r.names = k_names;
        r.checks = k_checks;
        r.knobs = k_knobs;
        r.knombos = k_knombos;
        r.edits = k_edits;
        return r;
    }();
    return t;
}

int tcGuiScreenRDS::current_dataset() {
    return g_current_dsn;
}

// --- screen ---------------------------------------------------------------------------------

tcGuiScreenRDS::tcGuiScreenRDS(tcAP3Bench& bench, const tsScreenContext& ctx, const QString& name)
    : tcN8GuiControlGroup(bench, name, ctx, ACCESS_PROCESSING), m_rds(ctx.rds),
      m_ps_validator(std::make_unique<QRDSTextValidator>()),
      m_rt_validator(std::make_unique<QRDSTextValidator>()) {
    if (m_rds) {
        // Queued slots run later from the receiver's event loop, not inside the controller call
        // that emitted the signal. This is why the callbacks refresh by themselves after an edit
        // instead of waiting for a signal.
        const auto q = Qt::QueuedConnection;
        connect(m_rds, &tcRDSCntrlr::sig_RDS_setting_changed, this,
                &tcGuiScreenRDS::slot_RDS_setting_changed, q);
        connect(m_rds, &tcRDSCntrlr::sig_RDS_dataset_changed, this,
                &tcGuiScreenRDS::slot_RDS_dataset_changed, q);
        connect(m_rds, &tcRDSCntrlr::sig_active_dataset_changed, this,
                &tcGuiScreenRDS::slot_active_dataset_changed, q);
        // Only the log form listens to the logger; on the other form the log list stays empty, as
        // fill_log() also sees to.
        if (is_log_form()) {
            connect(&m_rds->logger(), &tcRDSLogger::sig_log_event, this,
                    &tcGuiScreenRDS::slot_log_event, q);
            connect(&m_rds->logger(), &tcRDSLogger::sig_log_clear, this,
                    &tcGuiScreenRDS::slot_log_clear, q);
        }
    }
    // Only the interval is set here. The timer starts at the end of setup(), when the list exists
    // and has been filled.
    m_list_timer.setInterval(LIST_CHECK_MS);
    connect(&m_list_timer, &QTimer::timeout, this, &tcGuiScreenRDS::slot_check_dataset_list);
}

// Defined here and not in the header, because the unique_ptr members need the complete
// QRDSTextValidator to delete it and the header only declares that class.
tcGuiScreenRDS::~tcGuiScreenRDS() = default;

bool tcGuiScreenRDS::is_log_form() const {
    return name() == QLatin1String(SCREEN_NAME_LOG);
}

void tcGuiScreenRDS::setup() {
    set_tables(static_tables());
    bind_controls();
    // The page regions would overlap (every page fills the same area), so the screen's objects
    // are sorted by name into the page they belong to.
    m_paged.clear();
    // Starts from an empty m_paged, so a second setup() doesn't enter objects twice. Objects with
    // page -1 are left out, and apply_page() therefore never touches their visibility.
    for (tcGuiObject* o : attached()) {
        const int page = page_of_name(o->name());
        if (page >= 0)
            m_paged.emplace_back(o, page);
    }
    rebuild_list();
    fill_log();
    refresh_all();
    m_list_timer.start();
}

// A page outside 0 to PAGES - 1 is ignored. m_page must stay in that range because apply_page()
// uses it as an index into k_pages.
void tcGuiScreenRDS::select_page(int page) {
    if (page < 0 || page >= PAGES)
        return;
    m_page = page;
    apply_page();
}

void tcGuiScreenRDS::show(bool on) {
    tcN8GuiControlGroup::show(on);
    if (on) {
        // A stale list is brought up to date at once, so the user doesn't have to wait for the
        // next timer tick.
        if (m_list_stale)
            rebuild_list();
        fill_log();
    }
    apply_page();
}

// The page filter runs after the base class has switched the region, so that the objects of the
// other pages don't stay on top of the current one.
void tcGuiScreenRDS::show_region(int region_id, bool on) {
    tcN8GuiControlGroup::show_region(region_id, on);
    if (region_id == RDS_FREE_DRAW)
        apply_page();
}

// Shows an object only if the screen is visible and the object is on the current page, and does
// nothing to objects the screen doesn't own. It also lights the one matching page button and sets
// the heading. Call it after anything that changes m_page or the visibility.
void tcGuiScreenRDS::apply_page() {
    for (const auto& e : m_paged) {
        if (owns(e.first))
            e.first->show(is_visible() && e.second == m_page);
    }
    for (int p = 0; p < PAGES; ++p)
        set_state(k_pages[p].button, p == m_page ? 1 : 0);
    set_text(RDS_PAGE_LABEL, k_pages[m_page].title);
}

void tcGuiScreenRDS::refresh_all() {
    tcN8GuiControlGroup::refresh_all();
    refresh_basic();
    refresh_auto();
    refresh_dataset_pages();
    refresh_active_label();
}

// Moves the knombo and then its text, which are separate steps in the base class. The refreshes go
// through here so that the two can't drift apart.
void tcGuiScreenRDS::set_knombo(int knombo_id, int index) {
    set_knombo_index_quiet(knombo_id, index);
    update_knombo_display(knombo_id);
}

// Takes one copy of the settings and fills the whole page from it. The callbacks also call this
// after a refused entry, which puts the stored value back in the box.
void tcGuiScreenRDS::refresh_basic() {
    const tsRDSBasic b = m_rds ? m_rds->basic() : tsRDSBasic();
    set_knombo(RDS_ENABLE_KNOB, b.enabled ? 1 : 0);
    // The stored level may still be the first-run 50.0: the knob stops at its end, the
    // display tells the truth.
    const int steps = int(std::lround(double(b.level) * 10.0));
    set_knob_position(RDS_LEVEL_KNOB, steps < 0 ? 0 : steps > 100 ? 100 : steps);
    set_text(RDS_LEVEL_DSPY, QString::asprintf("%0.1f %%", double(b.level)));
    set_knombo(RDS_CLKT_KNOB, b.CLKT ? 1 : 0);
    set_knombo(RDS_COUNTRY_KNOB, m_rds ? m_rds->country_index() : 0);
    // CC is a single hex digit, so only the low four bits are shown. ECC below has two digits, and
    // a value of 5 appears as "05".
    set_text(RDS_CC_EDIT, QString::asprintf("%1X", unsigned(b.CC & 0x0F)));
    set_text(RDS_ECC_EDIT, QString::asprintf("%02X", unsigned(b.ECC)));
    set_text(RDS_MFREQ_EDIT, b.MF);
}

void tcGuiScreenRDS::refresh_auto() {
    for (int u = 0; u < tcRDSSettings::NUM_UDP_UNITS; ++u) {
        const tsRDSUdpRx x = m_rds ? m_rds->udp(u) : tsRDSUdpRx();
        set_check_state(k_units[u].check, x.enable ? 1 : 0);
        set_text(k_units[u].port, QString::number(x.port));
        set_knombo(k_units[u].format, x.format);
    }
    // The UECP address lists are part of the basic settings although they appear on the automation
    // page.
    const tsRDSBasic b = m_rds ? m_rds->basic() : tsRDSBasic();
    set_text(RDS_UECP_SITE_EDIT, b.uecp_site);
    set_text(RDS_UECP_ENCODER_EDIT, b.uecp_enc);
}

// Both view knombos follow the same data set, so pages 1 and 2 always agree after a refresh.
void tcGuiScreenRDS::refresh_dataset_pages() {
    const int dsn = g_current_dsn;
    const tsRDSDataSet ds = m_rds ? m_rds->dataset(dsn) : tsRDSDataSet();
    set_knombo(RDS_DSN_VIEW1_KNOB, dsn);
    set_knombo(RDS_DSN_VIEW2_KNOB, dsn);
    set_knombo(RDS_PTY_KNOB, ds.PTY);
    for (const tsFlagKnombo& f : k_flags)
        set_knombo(f.knombo, ds.*f.field ? 1 : 0);
    set_text(RDS_PID_EDIT, QString::asprintf("%04X", unsigned(ds.PI)));
    set_text(RDS_PSRV_EDIT, ds.PS);
    set_text(RDS_RTXT_EDIT, ds.RT);
    set_text(RDS_AFREQ_EDIT, ds.AF);
    // The row is selected only if it exists, since the list may be missing or not yet filled.
    if (auto* list = dynamic_cast<tcGuiListbox*>(object_of(RDS_DATASET_LIST))) {
        if (list->selected() != dsn && dsn < list->row_count())
            list->set_selection(dsn);
    }
}

void tcGuiScreenRDS::refresh_active_label() {
    const int active = m_rds ? m_rds->active_dataset() : 0;
    // The active index counts from 0, so 0 is shown as "1". An index of NUM_DATASETS or more names
    // no data set and is shown as "Unknown".
    set_text(RDS_ACTIVE_DATASET_LABEL, active < tcRDSSettings::NUM_DATASETS
                                           ? QString::asprintf("%u", unsigned(active + 1))
                                           : QStringLiteral("Unknown"));
    set_text(RDS_COPY_SOURCE_LABEL, QString::asprintf("%d", m_copy_source + 1));
}

void tcGuiScreenRDS::rebuild_list() {
    // Cleared before the list is looked up, so a skin without the list doesn't cause a new attempt
    // at every tick.
    m_list_stale = false;
    auto* list = dynamic_cast<tcGuiListbox*>(object_of(RDS_DATASET_LIST));
    if (!list)
        return;
    std::vector<QStringList> rows;
    rows.reserve(tcRDSSettings::NUM_DATASETS);
    // Row i is data set i. listbox_select_callback() depends on this when it takes the row as the
    // index.
    for (int i = 0; i < tcRDSSettings::NUM_DATASETS; ++i)
        rows.push_back(list_row(i, m_rds ? m_rds->dataset(i) : tsRDSDataSet()));
    // The view stays where the user left it; the current data set stays selected.
    list->set_rows(rows);
    list->set_selection(g_current_dsn);
}

// Empties the list first and then copies all that the logger holds, so showing the screen again
// doesn't add the lines a second time. Later lines come one by one through slot_log_event().
void tcGuiScreenRDS::fill_log() {
    auto* list = dynamic_cast<tcGuiListbox*>(object_of(RDS_LOG_LIST));
    if (!list)
        return;
    list->clear_rows();
    if (!m_rds || !is_log_form())
        return;
    const int n = m_rds->logger().count();
    for (int i = 0; i < n; ++i)
        list->add_row({m_rds->logger().text(i)});
}

int tcGuiScreenRDS::list_rows() const {
    auto* list = dynamic_cast<tcGuiListbox*>(object_of(RDS_DATASET_LIST));
    return list ? list->row_count() : 0;
}

int tcGuiScreenRDS::log_rows() const {
    auto* list = dynamic_cast<tcGuiListbox*>(object_of(RDS_LOG_LIST));
    return list ? list->row_count() : 0;
}

// Every way of choosing a data set, by knombo or by list row, ends here. An index out of range is
// ignored, which keeps g_current_dsn usable as an index everywhere else. It is set before the
// refresh because the refresh reads it.
void tcGuiScreenRDS::set_current_dataset(int dsn) {
    if (dsn < 0 || dsn >= tcRDSSettings::NUM_DATASETS)
        return;
    g_current_dsn = dsn;
    refresh_dataset_pages();
}

// --- the processor's globals ----------------------------------------------------------------

void tcGuiScreenRDS::global_changed(int id) {
    tcN8GuiControlGroup::global_changed(id);
    if (!m_rds || !is_global(uint16_t(id)))
        return;
    if (id == GLOBAL_RDS_ENABLE) {
        const bool on = param_bool(GLOBAL_RDS_ENABLE);
        // The controller is called only when the value differs. Otherwise a global that merely
        // repeats the known state would go out again as a local change.
        if (on != m_rds->basic().enabled)
            m_rds->set_enabled(false, on);
        set_knombo(RDS_ENABLE_KNOB, on ? 1 : 0);
    } else if (id == GLOBAL_RDS_LEVEL) {
        const uint32_t steps = param_value(GLOBAL_RDS_LEVEL);
        const float level = float(steps) / 10.0f;
        // Compared in whole steps of 0.1 %, not as floats: 47 steps match a stored 4.7, whose
        // float value is not exact.
        if (std::lround(double(m_rds->basic().level) * 10.0) != long(steps))
            m_rds->set_level(false, level);
        // Only the knob stops at 100. The controller has been given the full value, and the
        // display shows the parameter's own text.
        set_knob_position(RDS_LEVEL_KNOB, int(steps > 100 ? 100 : steps));
        set_text(RDS_LEVEL_DSPY, param_text(GLOBAL_RDS_LEVEL));
    }
}

// --- controls -------------------------------------------------------------------------------

void tcGuiScreenRDS::init_knob(int knob_id, int display_id, uint32_t param) {
    // The knob counts steps of 0.1 %, so 0 to 100 covers 0.0 to 10.0 %.
    if (knob_id == RDS_LEVEL_KNOB)
        set_knob_range(knob_id, 0, 100);
    else
        tcN8GuiControlGroup::init_knob(knob_id, display_id, param);
}

void tcGuiScreenRDS::init_knombo_lists() {
    set_choices(RDS_ENABLE_KNOB, QStringLiteral("Off;On"));
    set_choices(RDS_CLKT_KNOB, QStringLiteral("Off;On"));
    set_choices(RDS_COUNTRY_KNOB, country_choices());
    const QString sets = dataset_choices();
    set_choices(RDS_DSN_VIEW1_KNOB, sets);
    set_choices(RDS_DSN_VIEW2_KNOB, sets);
    set_choices(RDS_PTY_KNOB, pty_choices());
    for (const tsFlagKnombo& f : k_flags)
        set_choices(f.knombo, QString::fromLatin1(f.choices));
    QStringList formats;
    // The index of a name in FORMAT_NAMES is the format number stored for the unit, so the order
    // must not be changed here.
    for (const char* f : tcRDSSettings::FORMAT_NAMES)
        formats << QString::fromLatin1(f);
    for (const auto& u : k_units)
        set_choices(u.format, formats.join(QLatin1Char(';')));
}

void tcGuiScreenRDS::init_edits() {
    // The kinds come from the edit table (bound after this); lengths, patterns, titles and
    // the RDS character check here.
    const struct {
        // A length of 0 or a null pattern leaves what the box's kind has set. Five characters are
        // enough for a main frequency such as "107.9" and for a port up to 65535.
        int id;
        int max_len; // 0: the kind's
        const char* pattern;
        const char* title;
    } edits[] = {
        {RDS_CC_EDIT, 1, "[1-F]", "Country Code (CC)"},
        {RDS_ECC_EDIT, 2, nullptr, "Extended Country Code (ECC)"},
        {RDS_MFREQ_EDIT, 5, k_pattern_freq, "Main Frequency (MHz)"},
        {RDS_PID_EDIT, 4, nullptr, "PI Code"},
        {RDS_PSRV_EDIT, k_ps_max, nullptr, "Programme Service Name (PS)"},
        {RDS_RTXT_EDIT, tcRDSSettings::RT_MAX, nullptr, "Radiotext (RT)"},
        {RDS_AFREQ_EDIT, k_list_max, k_pattern_freq_list, "Alternative Frequencies (MHz)"},
        {RDS_UDP_PORT_1_EDIT, 5, nullptr, "UDP Port, Unit 1"},
        {RDS_UDP_PORT_2_EDIT, 5, nullptr, "UDP Port, Unit 2"},
        {RDS_UDP_PORT_3_EDIT, 5, nullptr, "UDP Port, Unit 3"},
        {RDS_UDP_PORT_4_EDIT, 5, nullptr, "UDP Port, Unit 4"},
        {RDS_UECP_SITE_EDIT, k_list_max, k_pattern_int_list, "UECP Site Addresses"},
        {RDS_UECP_ENCODER_EDIT, k_list_max, k_pattern_int_list, "UECP Encoder Addresses"},
    };
    for (const auto& e : edits) {
        for (tcGuiObject* o : objects_of(e.id)) {
            // The type is checked first because the static_cast below doesn't check it, and other
            // kinds of object may share the id.
            if (o->type() != GUI_EDITBOX)
                continue;
            auto* box = static_cast<tcGuiEditBox*>(o);
            if (e.max_len)
                box->set_max_length(e.max_len);
            if (e.pattern)
                box->set_regexp(QString::fromLatin1(e.pattern));
            // PS and RT have a validator each. The boxes get a plain pointer, and the screen keeps
            // the ownership.
            box->set_title(QString::fromLatin1(e.title));
            // PS and RT take only what the RDS character set carries.
            if (e.id == RDS_PSRV_EDIT)
                box->set_validator(m_ps_validator.get(), QSoftKeyValidator::MODE_BOTH);
            else if (e.id == RDS_RTXT_EDIT)
                box->set_validator(m_rt_validator.get(), QSoftKeyValidator::MODE_BOTH);
        }
    }
}

void tcGuiScreenRDS::knob_value_changed(int id, int value) {
    if (id != RDS_LEVEL_KNOB) {
        tcN8GuiControlGroup::knob_value_changed(id, value);
        return;
    }
    // Limited before it is sent, so the knob can't set more than 10.0 %; a value of 47 becomes
    // 4.7.
    const int steps = value < 0 ? 0 : value > 100 ? 100 : value;
    if (m_rds)
        m_rds->set_level(false, float(steps) / 10.0f);
    refresh_basic();
}

void tcGuiScreenRDS::knombo_select_callback(int id, int index) {
    const int dsn = g_current_dsn;
    // Right for all two-way knombos, whose second choice is the true one. The cases with longer
    // lists use index itself.
    const bool on = index == 1;
    switch (id) {
    case RDS_DSN_VIEW1_KNOB:
    case RDS_DSN_VIEW2_KNOB:
        set_current_dataset(index);
        return;
    case RDS_ENABLE_KNOB:
        if (m_rds)
            m_rds->set_enabled(false, on);
        refresh_basic();
        return;
    case RDS_CLKT_KNOB:
        if (m_rds)
            m_rds->set_CLKT(false, on);
        refresh_basic();
        return;
    case RDS_COUNTRY_KNOB:
        if (m_rds && index >= 0 && index < tcRDSCntrlr::num_countries()) {
            // Choosing a country passes the current CC and ECC along with the new name, while the
            // CC and ECC boxes pass an empty name. refresh_basic() then shows whatever codes and
            // country the controller has settled on.
            const tsRDSBasic b = m_rds->basic();
            m_rds->set_country(false, b.CC, b.ECC,
                               QString::fromLatin1(tcRDSCntrlr::countries()[index].name));
        }
        refresh_basic();
        return;
    case RDS_PTY_KNOB:
        if (m_rds)
            m_rds->set_PTY(false, dsn, index);
        refresh_dataset_pages();
        // Raised after every data-set edit, since the list shows these fields too. Several edits
        // within one timer period cost a single rebuild.
        m_list_stale = true;
        return;
    default:
        break;
    }
    for (const tsFlagKnombo& f : k_flags) {
        if (f.knombo == id) {
            if (m_rds)
                (m_rds->*f.setter)(false, dsn, on);
            refresh_dataset_pages();
            m_list_stale = true;
            return;
        }
    }
    const int unit = unit_of(id);
    if (unit >= 0) {
        if (m_rds)
            m_rds->set_udp_format(false, unit, index);
        refresh_auto();
        return;
    }
    tcN8GuiControlGroup::knombo_select_callback(id, index);
}

void tcGuiScreenRDS::check_value_changed(int id, int state) {
    const int unit = unit_of(id);
    if (unit < 0) {
        tcN8GuiControlGroup::check_value_changed(id, state);
        return;
    }
    if (m_rds)
        m_rds->set_udp_enable(false, unit, state != 0);
    refresh_auto();
}

// Entries that can't be parsed or are out of range are not sent. Whatever happens, the page is
// refreshed, so a refused entry gives way to the stored value. A null text counts as empty.
void tcGuiScreenRDS::editbox_enter_callback(int id, const char* text) {
    const QString entry = QString::fromUtf8(text ? text : "");
    const int dsn = g_current_dsn;
    // Nothing can be stored without a controller, so all pages go back to the defaults.
    if (!m_rds) {
        refresh_all();
        return;
    }
    bool ok = false;
    switch (id) {
    case RDS_CC_EDIT: {
        // Read as hex: "E" gives 14. Zero is refused, and this is the one entry here that is
        // refused with a message.
        const unsigned cc = entry.trimmed().toUInt(&ok, 16);
        if (!ok || cc == 0 || cc > 0xF) {
            touchy_warning(bench().widget(), QStringLiteral("Entry Error"),
                           QStringLiteral("The CC code can not be 0."));
        } else {
            m_rds->set_country(false, uint8_t(cc), m_rds->basic().ECC, QString());
        }
        refresh_basic();
        return;
    }
    case RDS_ECC_EDIT: {
        const unsigned ecc = entry.trimmed().toUInt(&ok, 16);
        if (ok && ecc <= 0xFF)
            m_rds->set_country(false, m_rds->basic().CC, uint8_t(ecc), QString());
        refresh_basic();
        return;
    }
    case RDS_MFREQ_EDIT:
        m_rds->set_MF(false, entry);
        refresh_basic();
        return;
    case RDS_PID_EDIT: {
        const unsigned pi = entry.trimmed().toUInt(&ok, 16);
        // An empty box fails the conversion and leaves the PI as it is; the list is marked only
        // when a PI was really sent.
        if (ok && pi <= 0xFFFF) {
            m_rds->set_PI(false, dsn, uint16_t(pi));
            m_list_stale = true;
        }
        refresh_dataset_pages();
        return;
    }
    case RDS_PSRV_EDIT:
        m_rds->set_PS(false, dsn, entry);
        m_list_stale = true;
        refresh_dataset_pages();
        return;
    case RDS_RTXT_EDIT:
        m_rds->set_RT(false, dsn, entry);
        m_list_stale = true;
        refresh_dataset_pages();
        return;
    case RDS_AFREQ_EDIT:
        m_rds->set_AF(false, dsn, entry);
        m_list_stale = true;
        refresh_dataset_pages();
        return;
    case RDS_UECP_SITE_EDIT:
        m_rds->set_uecp_site(false, entry);
        refresh_auto();
        return;
    case RDS_UECP_ENCODER_EDIT:
        m_rds->set_uecp_enc(false, entry);
        refresh_auto();
        return;
    default:
        break;
    }
    const int unit = unit_of(id);
    if (unit >= 0) {
        const unsigned port = entry.trimmed().toUInt(&ok, 10);
        // Five digits can spell up to 99999, so the length limit alone is not enough: "70000"
        // stops here.
        if (ok && port <= 0xFFFF)
            m_rds->set_udp_port(false, unit, int(port));
        refresh_auto();
        return;
    }
    tcN8GuiControlGroup::editbox_enter_callback(id, text);
}

void tcGuiScreenRDS::listbox_select_callback(int id, int row) {
    if (id == RDS_DATASET_LIST && row >= 0) {
        set_current_dataset(row);
        return;
    }
    tcN8GuiControlGroup::listbox_select_callback(id, row);
}

void tcGuiScreenRDS::button_push_callback(int id, QPoint point) {
    // The page buttons are looked up in k_pages first; the switch handles only the remaining ones.
    for (int p = 0; p < PAGES; ++p) {
        if (k_pages[p].button == id) {
            select_page(p);
            return;
        }
    }
    switch (id) {
    case RDS_PIDGEN_BTN:
        open_pidgen();
        return;
    case RDS_DATASET_COPY_BTN:
        // Copy notes the index and not the contents. Paste therefore takes the source as it is at
        // that moment, with any edits made since copy was pressed.
        m_copy_source = g_current_dsn;
        refresh_active_label();
        return;
    case RDS_DATASET_PASTE_BTN:
        // The target comes first, then the source. Pasting a data set onto itself is skipped.
        if (m_rds && m_copy_source != g_current_dsn)
            m_rds->copy_dataset(g_current_dsn, m_copy_source);
        return;
    case RDS_DATASET_TAKE_BTN:
        if (m_rds)
            m_rds->set_active_dataset(false, g_current_dsn);
        return;
    case RDS_DATASET_SAVE_BTN:
        save_dataset();
        return;
    case RDS_DATASET_OPEN_BTN:
        load_dataset();
        return;
    case RDS_LOG_CLR_BTN:
        if (m_rds)
            m_rds->clear_log();
        return;
    default:
        tcN8GuiControlGroup::button_push_callback(id, point);
    }
}

// --- data-set files and the PI generator ----------------------------------------------------

void tcGuiScreenRDS::save_dataset() {
    if (!m_rds)
        return;
    // Read once, so the number in the title and the data set that is saved are the same, whatever
    // changes while the dialog is open. load_dataset() and open_pidgen() do likewise.
    const int dsn = g_current_dsn;
    tsFileRequest r;
    r.save = true;
    r.title = QString::asprintf("Save RDS Data Set #%d To File", dsn + 1);
    r.folder = m_rds->dataset_folder();
    r.filter = QStringLiteral("RDS Data Sets (*.%1)").arg(QLatin1String(tcRDSCntrlr::DATASET_EXT));
    r.parent = bench().widget();
    QString path = file_dialog()(r);
    if (path.isEmpty())
        return;
    // Adds the extension if the chosen name lacks it, so "evening" becomes "evening.rdsdataset".
    if (!path.endsWith(QLatin1Char('.') + QLatin1String(tcRDSCntrlr::DATASET_EXT)))
        path += QLatin1Char('.') + QLatin1String(tcRDSCntrlr::DATASET_EXT);
    QString why;
    if (m_rds->save_dataset_file(dsn, path, &why) != 0)
        touchy_warning(bench().widget(), QStringLiteral("Error"),
                       QStringLiteral("The data set could not be saved to %1:\n%2").arg(path, why));
}

void tcGuiScreenRDS::load_dataset() {
    if (!m_rds)
        return;
    const int dsn = g_current_dsn;
    tsFileRequest r;
    r.save = false;
    r.title = QString::asprintf("Load RDS Data Set #%d From File", dsn + 1);
    r.folder = m_rds->dataset_folder();
    r.filter = QStringLiteral("RDS Data Sets (*.%1)").arg(QLatin1String(tcRDSCntrlr::DATASET_EXT));
    r.parent = bench().widget();
    const QString path = file_dialog()(r);
    if (path.isEmpty())
        return;
    // Any result but 0 counts as a failure and brings up the same message, since no reason is
    // returned here.
    if (m_rds->load_dataset_file(dsn, path) != 0)
        touchy_warning(bench().widget(), QStringLiteral("Parse Error"),
                       QStringLiteral("The selected file did not parse properly."));
}

void tcGuiScreenRDS::open_pidgen() {
    const int dsn = g_current_dsn;
    // Lives on the stack and carries values both ways: the current PI and CC go in, the new PI and
    // the accepted mark come out. It is read as soon as show_dialog() returns, so that call must
    // not return before the dialog is finished.
    tcGuiDialogData_rds_pidgen data;
    if (m_rds) {
        data.pi = QString::asprintf("%04X", unsigned(m_rds->dataset(dsn).PI));
        data.cc = m_rds->basic().CC & 0x0F;
    }
    tcGuiDialog::show_dialog(bench(), context(), QLatin1String(tcGuiDialog_rds_pidgen::DIALOG_NAME),
                             &data);
    if (!data.accepted || !m_rds)
        return;
    bool ok = false;
    const unsigned pi = data.pi.toUInt(&ok, 16);
    if (!ok || pi > 0xFFFF)
        return;
    m_rds->set_PI(false, dsn, uint16_t(pi));
    refresh_dataset_pages();
    // Rebuilt at once, which also clears the stale mark, so the new PI is in the list without
    // waiting for the timer.
    rebuild_list();
}

// --- the controller's and the logger's signals ----------------------------------------------

void tcGuiScreenRDS::slot_RDS_setting_changed() {
    // The signal doesn't say which setting changed, so both pages that show settings are
    // refreshed.
    refresh_basic();
    refresh_auto();
}

void tcGuiScreenRDS::slot_RDS_dataset_changed(int dsn) {
    // The edit pages show only the current data set, so a change to another one just marks the
    // list.
    if (dsn == g_current_dsn)
        refresh_dataset_pages();
    m_list_stale = true;
}

void tcGuiScreenRDS::slot_active_dataset_changed(int dsn) {
    (void)dsn;
    refresh_active_label();
}

void tcGuiScreenRDS::slot_check_dataset_list() {
    // Most ticks end here, so the short period costs next to nothing while no data set changes.
    if (!m_list_stale)
        return;
    qDebug().noquote() << "tcGuiScreenRDS::slot_check_dataset_list  UPDATING DATASET LIST";
    rebuild_list();
}

void tcGuiScreenRDS::slot_log_event(QString text) {
    if (auto* list = dynamic_cast<tcGuiListbox*>(object_of(RDS_LOG_LIST)))
        list->add_row({text});
}

void tcGuiScreenRDS::slot_log_clear() {
    if (auto* list = dynamic_cast<tcGuiListbox*>(object_of(RDS_LOG_LIST)))
        list->clear_rows();
}
