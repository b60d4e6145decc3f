/*
 * Runs the frame around the screens: a button click is looked up in one table, checked for access,
 * and becomes either a page change or a signal. Status texts, the link indicator and the undo
 * state are pushed in from outside through small setters. An alarm text and the test-tone flag
 * share one banner, painted over the brand after everything else in the group; changing either
 * invalidates that area, and paint decides which of the two is shown.
 */
#include "tcControlGroupMain.h"

#include "tcGSVmapBase.h"
#include "tcGuiDisplay.h"
#include "tcGuiObject.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

using M = tcControlGroupMain;

const tsCtrlName k_names[] = {
    {M::MAIN_FREE_DRAW, "MAIN_FREE_DRAW"},
    {M::SYS_ABOUT_BTN, "SYS_ABOUT_BTN"},
    {M::SYS_MINIMIZE_BTN, "SYS_MINIMIZE_BTN"},
    {M::SYS_POS_LT_BTN, "SYS_POS_LT_BTN"},
    {M::SYS_POS_RT_BTN, "SYS_POS_RT_BTN"},
    {M::SYS_EXIT_BTN, "SYS_EXIT_BTN"},
    {M::FLOW_HOME_BTN, "FLOW_HOME_BTN"},
    {M::FLOW_INP_BTN, "FLOW_INP_BTN"},
    {M::FLOW_PEQ_BTN, "FLOW_PEQ_BTN"},
    {M::FLOW_AGC_BTN, "FLOW_AGC_BTN"},
    {M::FLOW_MBLIM_BTN, "FLOW_MBLIM_BTN"},
    {M::FLOW_FM_CLIP_BTN, "FLOW_FM_CLIP_BTN"},
    {M::FLOW_MPX_BTN, "FLOW_MPX_BTN"},
    {M::FLOW_RDS_BTN, "FLOW_RDS_BTN"},
    {M::FLOW_HDLIM_BTN, "FLOW_HDLIM_BTN"},
    {M::FLOW_SYS_BTN, "FLOW_SYS_BTN"},
    {M::FLOW_LOG_BTN, "FLOW_LOG_BTN"},
    {M::SAVE_BTN, "SAVE_BTN"},
    {M::TAKE_BTN, "TAKE_BTN"},
    {M::PRESETS_BTN, "PRESETS_BTN"},
    {M::SCHEDULER_BTN, "SCHEDULER_BTN"},
    {M::DEVICES_BTN, "DEVICES_BTN"},
    {M::STAT_ONLINE_DSPY, "STAT_ONLINE_DSPY"},
    {M::STAT_DEVICE_DSPY, "STAT_DEVICE_DSPY"},
    {M::STAT_PRESET_DSPY, "STAT_PRESET_DSPY"},
    {M::ONLINE_CHK, "ONLINE_CHK"},
    {M::LINK_STATUS_BTN, "LINK_STATUS_BTN"},
    {M::UNDO_BTN, "UNDO_BTN"},
    {M::REDO_BTN, "REDO_BTN"},
    {0, nullptr},
};

// ONLINE_CHK has no parameter: it is the application's option, handled here.
const tsCtrlCheck k_checks[] = {
    {M::ONLINE_CHK, 0, 0},
    {CTRL_END, 0, 0},
};

// Lets button_push_callback switch on what a button does, so that ids and access classes stay in
// the table.
enum teAction {
    ACT_SCREEN,
    ACT_ABOUT,
    ACT_MINIMIZE,
    ACT_POS_LT,
    ACT_POS_RT,
    ACT_EXIT,
    ACT_SAVE,
    ACT_TAKE,
    ACT_PRESETS,
    ACT_DEVICES,
    ACT_LINK,
    ACT_UNDO,
    ACT_REDO
};

// The screen field is read for ACT_SCREEN only; the other rows carry 0.
struct tsButton {
    int id;
    int access; // teAccessClass
    teAction action;
    int screen; // for ACT_SCREEN
};

// An id without a row does nothing when pushed. Most screens ask for the processing password,
// FLOW_MPX_BTN for the output one, and home, system and log for none. Each ACT_SCREEN row needs a
// partner in k_nav with the same screen number.
const tsButton k_buttons[] = {
    {M::SYS_ABOUT_BTN, ACCESS_NONE, ACT_ABOUT, 0},
    {M::SYS_MINIMIZE_BTN, ACCESS_NONE, ACT_MINIMIZE, 0},
    {M::SYS_POS_LT_BTN, ACCESS_NONE, ACT_POS_LT, 0},
    {M::SYS_POS_RT_BTN, ACCESS_NONE, ACT_POS_RT, 0},
    {M::SYS_EXIT_BTN, ACCESS_NONE, ACT_EXIT, 0},
    {M::FLOW_HOME_BTN, ACCESS_NONE, ACT_SCREEN, 7},
    {M::FLOW_INP_BTN, ACCESS_PROCESSING, ACT_SCREEN, 8},
    {M::FLOW_PEQ_BTN, ACCESS_PROCESSING, ACT_SCREEN, 5},
    {M::FLOW_AGC_BTN, ACCESS_PROCESSING, ACT_SCREEN, 4},
    {M::FLOW_MBLIM_BTN, ACCESS_PROCESSING, ACT_SCREEN, 9},
    {M::FLOW_FM_CLIP_BTN, ACCESS_PROCESSING, ACT_SCREEN, 10},
    {M::FLOW_MPX_BTN, ACCESS_OUTPUT, ACT_SCREEN, 11},
    {M::FLOW_RDS_BTN, ACCESS_PROCESSING, ACT_SCREEN, 13},
    {M::FLOW_HDLIM_BTN, ACCESS_PROCESSING, ACT_SCREEN, 3},
    {M::FLOW_SYS_BTN, ACCESS_NONE, ACT_SCREEN, 2},
    {M::FLOW_LOG_BTN, ACCESS_NONE, ACT_SCREEN, 14},
    {M::SAVE_BTN, ACCESS_PROCESSING, ACT_SAVE, 0},
    {M::TAKE_BTN, ACCESS_PROCESSING, ACT_TAKE, 0},
    {M::PRESETS_BTN, ACCESS_PROCESSING, ACT_PRESETS, 0},
    {M::SCHEDULER_BTN, ACCESS_PROCESSING, ACT_SCREEN, 12},
    {M::DEVICES_BTN, ACCESS_NONE, ACT_DEVICES, 0},
    {M::LINK_STATUS_BTN, ACCESS_NONE, ACT_LINK, 0},
    {M::UNDO_BTN, ACCESS_PROCESSING, ACT_UNDO, 0},
    {M::REDO_BTN, ACCESS_PROCESSING, ACT_REDO, 0},
};

// Navigation buttons by screen number.
const struct {
    // Has to agree with the ACT_SCREEN rows above: a screen present there but absent here would
    // open with no button lit.
    int screen;
    int button;
} k_nav[] = {
    {7, M::FLOW_HOME_BTN},  {2, M::FLOW_SYS_BTN},      {3, M::FLOW_HDLIM_BTN},
    {4, M::FLOW_AGC_BTN},   {5, M::FLOW_PEQ_BTN},      {8, M::FLOW_INP_BTN},
    {9, M::FLOW_MBLIM_BTN}, {10, M::FLOW_FM_CLIP_BTN}, {11, M::FLOW_MPX_BTN},
    {12, M::SCHEDULER_BTN}, {13, M::FLOW_RDS_BTN},     {14, M::FLOW_LOG_BTN},
};

} // namespace

tcControlGroupMain::tcControlGroupMain(tcAP3Bench& bench, const tsScreenContext& ctx)
    : tcN8GuiControlGroup(bench, QString::fromLatin1(SCREEN_NAME), ctx) {}

void tcControlGroupMain::setup() {
    tsCtrlTables t;
    t.names = k_names;
    t.checks = k_checks;
    set_tables(t);
    // The steps below reach objects through their ids, so they follow the binding.
    bind_controls();
    set_text(STAT_ONLINE_DSPY, "Offline ");
    set_text(STAT_DEVICE_DSPY, "unknown ");
    set_clickable(STAT_ONLINE_DSPY, true);
    set_clickable(STAT_DEVICE_DSPY, true);
    // Two units are told apart by the end of their names ("Site A", "Site B"): a name too
    // long for the display loses its start.
    for (tcGuiObject* o : objects_of(STAT_DEVICE_DSPY)) {
        // One id can stand for several objects of different kinds, so the type is tested before
        // the cast.
        if (o->type() == GUI_DISPLAY)
            static_cast<tcGuiDisplay*>(o)->set_elide(tcGuiDisplay::ELIDE_START);
    }
    // What tells the link state stays live whatever the link does.
    for (int id :
         {int(STAT_ONLINE_DSPY), int(STAT_DEVICE_DSPY), int(ONLINE_CHK), int(LINK_STATUS_BTN)}) {
        for (tcGuiObject* o : objects_of(id))
            o->set_always_live(true);
    }
    // Starts as off line with an empty history: the indicator red, undo and redo greyed.
    set_link_level(0);
    set_undo_enabled(false, false);
}

void tcControlGroupMain::set_link_level(int level) {
    set_state(LINK_STATUS_BTN, level);
}

void tcControlGroupMain::set_preset_line_live(bool on) {
    for (tcGuiObject* o : objects_of(STAT_PRESET_DSPY)) {
        o->set_always_live(on);
        // The text itself has not changed, so the new look has to be asked for.
        o->repaint();
    }
}

void tcControlGroupMain::set_undo_enabled(bool undo, bool redo) {
    // State 3 is the buttons' greyed face.
    set_state(UNDO_BTN, undo ? 0 : 3);
    set_state(REDO_BTN, redo ? 0 : 3);
}

void tcControlGroupMain::set_device_text(const QString& text) {
    set_text(STAT_DEVICE_DSPY, text);
}

void tcControlGroupMain::set_online_text(const QString& text, int state) {
    set_text(STAT_ONLINE_DSPY, text);
    set_display_state(STAT_ONLINE_DSPY, state);
}

void tcControlGroupMain::set_preset_text(const QString& text, int state) {
    set_text(STAT_PRESET_DSPY, text);
    set_display_state(STAT_PRESET_DSPY, state);
}

void tcControlGroupMain::set_online_check(bool on) {
    set_check_state(ONLINE_CHK, on ? 1 : 0);
}

// 0 can mean "none" because no button has that id.
int tcControlGroupMain::nav_button(int screen) {
    for (const auto& n : k_nav) {
        if (n.screen == screen)
            return n.button;
    }
    return 0;
}

// Writes all the navigation buttons on each call, so the previous one needs no remembering. Screen
// 8 gives FLOW_INP_BTN state 1 and the others 0; a screen without a button gives lit = 0, which
// matches nothing, and all go dark.
void tcControlGroupMain::light_nav(int screen) {
    const int lit = nav_button(screen);
    for (const auto& n : k_nav)
        set_state(n.button, n.button == lit ? 1 : 0);
}

void tcControlGroupMain::button_push_callback(int id, QPoint point) {
    for (const tsButton& b : k_buttons) {
        if (b.id != id)
            continue;
        // Asked before any action: when access is refused, no page is shown and no signal leaves.
        if (!context().access(b.access, ACCESS_SCREEN))
            return;
        switch (b.action) {
        case ACT_SCREEN:
            // Does not light the button; that is left to light_nav.
            bench().show_screen_page(b.screen, -1);
            break;
        case ACT_ABOUT:
            emit sig_about();
            break;
        case ACT_MINIMIZE:
            emit sig_minimize();
            break;
        case ACT_POS_LT:
            // Only the two position actions pass the click point on; the others drop it.
            emit sig_pos_lt(point);
            break;
        case ACT_POS_RT:
            emit sig_pos_rt(point);
            break;
        case ACT_EXIT:
            emit sig_exit_app();
            break;
        case ACT_SAVE:
            emit sig_pset_save();
            break;
        case ACT_TAKE:
            emit sig_pset_take();
            break;
        case ACT_PRESETS:
            emit sig_pset_dlg();
            break;
        case ACT_DEVICES:
            emit sig_device_dlg();
            break;
        case ACT_LINK:
            emit sig_link_status();
            break;
        case ACT_UNDO:
            emit sig_undo();
            break;
        case ACT_REDO:
            emit sig_redo();
            break;
        }
        // An id has one row, so the search ends with the first match.
        return;
    }
}

// The two displays that setup made clickable send the same signals as DEVICES_BTN and
// LINK_STATUS_BTN. Those rows have ACCESS_NONE, which is why no access is asked here; a password
// added to a row would have to be added here too.
void tcControlGroupMain::display_click_callback(int id) {
    if (id == STAT_DEVICE_DSPY)
        emit sig_device_dlg();
    else if (id == STAT_ONLINE_DSPY)
        emit sig_link_status();
}

void tcControlGroupMain::check_value_changed(int id, int state) {
    if (id != ONLINE_CHK) {
        tcN8GuiControlGroup::check_value_changed(id, state);
        return;
    }
    // Show, store, then signal: the option is stored before sig_online goes out, so a receiver
    // that reads it finds the new value.
    set_check_state(id, state);
    // The setter may be unset; the signal is sent in either case.
    if (context().set_online_option)
        context().set_online_option(state != 0);
    emit sig_online();
}

QRect tcControlGroupMain::banner_rect() const {
    // Over the brand at the left of the top bar: seen on every screen, hiding nothing that
    // works.
    QRect r;
    // Joins the rectangles of the two brand objects; one that is not found is left out.
    for (const char* name : {"MAIN::BRAND", "MAIN::BRAND_SUB"}) {
        if (const tcGuiObject* o = bench().find_object(QString::fromLatin1(name)))
            r |= o->rect();
    }
    // The margin is 8 at the sides and 2 above and below: a brand at (16, 8) of 190 by 38 gives
    // (8, 6) and 206 by 42, the same as the fixed rectangle used when neither object exists.
    return r.isValid() ? r.adjusted(-8, -2, 8, 2) : QRect(8, 6, 206, 42);
}

void tcControlGroupMain::update_banner() {
    // The value is read only if is_global holds; otherwise the tone counts as off.
    const bool on = is_global(GLOBAL_TEST_TONE) && param_bool(GLOBAL_TEST_TONE);
    // Called on every full refresh, so an unchanged state must not cause a repaint.
    if (on == m_tone)
        return;
    m_tone = on;
    invalidate_banner();
}

// A text that contains a running time differs on each step and is repainted each time. An empty
// text ends the alarm, and the test-tone banner takes its place if the tone is still on.
void tcControlGroupMain::set_alarm_banner(const QString& text) {
    if (text == m_alarm)
        return;
    m_alarm = text;
    invalidate_banner();
}

void tcControlGroupMain::invalidate_banner() {
    // Also used when the banner goes away, so that paint draws the brand again beneath it.
    bench().invalidate(banner_rect().adjusted(-2, -2, 2, 2));
}

void tcControlGroupMain::refresh_all() {
    tcN8GuiControlGroup::refresh_all();
    update_banner();
}

void tcControlGroupMain::paint(QPainter& p, const QRect& rect) {
    // Drawn first, so that the banner lies on top of the brand.
    tcN8GuiControlGroup::paint(p, rect);
    if ((!m_tone && m_alarm.isEmpty()) || !is_visible())
        return;
    const QRect r = banner_rect();
    // Nothing to do when the area being repainted does not touch the banner.
    if (!r.intersects(rect))
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(255, 230, 220), 2));
    p.setBrush(QColor(200, 24, 16));
    // A pen of width 2 is centred on the outline, so moving it in by 1 keeps the whole border
    // inside the rectangle.
    p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 6, 6);
    // Dead air outranks a tone on air. A long text takes a smaller size to fit.
    const QString text = m_alarm.isEmpty() ? QString::fromLatin1(TEST_TONE_BANNER) : m_alarm;
    QFont f(QStringLiteral("Lato"));
    f.setBold(true);
    // Two fifths of the height, but at least 10: a height of 42 gives 84 / 5 = 16.
    int px = qMax(10, r.height() * 2 / 5);
    f.setPixelSize(px);
    // Shrinks pixel by pixel until the text leaves 12 free, so a width of 206 allows 194. It stops
    // at size 9, and a text still wider than that is drawn at 9.
    while (px > 9 && QFontMetrics(f).horizontalAdvance(text) > r.width() - 12)
        f.setPixelSize(--px);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
}

void tcControlGroupMain::global_changed(int id) {
    tcN8GuiControlGroup::global_changed(id);
    if (id == GLOBAL_TEST_TONE)
        update_banner();
    // Sent only when the change is reported for this id; refresh_all does not send it.
    if (id == GLOBAL_ANALYSIS && is_global(GLOBAL_ANALYSIS))
        emit sig_set_analysis(int(param_value(GLOBAL_ANALYSIS)), 3);
}
