/*
 * Shows the lock state of the two access classes and passes button presses to the context's
 * security_action. refresh_all reads the state from the context each time; no copy of it is kept
 * here. It runs on showing, after each press handled here and on an access change while visible,
 * so a change that came while hidden is picked up at the next show.
 */
#include "tcGuiScreenSECURITY.h"

namespace {

using S = tcGuiScreenSECURITY;

#define N8_NAME(x)                                                                                 \
    { S::x, #x }
const tsCtrlName k_names[] = {
    N8_NAME(SECURITY_FREE_DRAW),       N8_NAME(SECURITY_PROC_LAMP),
    N8_NAME(SECURITY_OUTP_LAMP),       N8_NAME(SECURITY_PROC_LOCK_BTN),
    N8_NAME(SECURITY_OUTP_LOCK_BTN),   N8_NAME(SECURITY_PROC_SET_BTN),
    N8_NAME(SECURITY_OUTP_SET_BTN),    N8_NAME(SECURITY_CLEAR_BTN),
    N8_NAME(SECURITY_PROC_LOCK_LABEL), N8_NAME(SECURITY_OUTP_LOCK_LABEL),
    N8_NAME(SECURITY_CLEAR_LABEL),     {0, nullptr},
};
#undef N8_NAME
// The 11 ids from 1568 to 1578 plus the closing null row make 12; an id added within the range
// without a name stops the build.
static_assert(sizeof(k_names) / sizeof(k_names[0]) == S::LAST_ID - S::FIRST_ID + 2,
              "one name per id");

} // namespace

const tsCtrlTables& tcGuiScreenSECURITY::static_tables() {
    static const tsCtrlTables t = [] {
        tsCtrlTables x;
        x.names = k_names;
        return x;
    }();
    return t;
}

tcGuiScreenSECURITY::tcGuiScreenSECURITY(tcAP3Bench& bench, const tsScreenContext& ctx)
    : tcN8GuiControlGroup(bench, QString::fromLatin1(SCREEN_NAME), ctx) {}

void tcGuiScreenSECURITY::setup() {
    set_tables(static_tables());
    bind_controls();
}

void tcGuiScreenSECURITY::show(bool on) {
    tcN8GuiControlGroup::show(on);
    if (on)
        refresh_all();
}

void tcGuiScreenSECURITY::refresh_all() {
    tcN8GuiControlGroup::refresh_all();
    // An unset has_password hook counts as no password, which hides the lock controls.
    const auto has = [this](int cls) {
        return context().has_password && context().has_password(cls);
    };
    struct {
        int cls, lamp, button, label;
    } const rows[] = {
        {ACCESS_PROCESSING, SECURITY_PROC_LAMP, SECURITY_PROC_LOCK_BTN, SECURITY_PROC_LOCK_LABEL},
        {ACCESS_OUTPUT, SECURITY_OUTP_LAMP, SECURITY_OUTP_LOCK_BTN, SECURITY_OUTP_LOCK_LABEL},
    };
    for (const auto& r : rows) {
        const bool locked = context().locked(r.cls);
        set_state(r.lamp, locked ? 0 : 1);
        set_visible(r.button, has(r.cls));
        set_visible(r.label, has(r.cls));
        // The button names what a press is for, the label what holds now: a locked class reads
        // UNLOCK on the button and LOCKED on the label.
        set_text(r.button, locked ? "UNLOCK" : "LOCK");
        set_text(r.label, locked ? "LOCKED" : "UNLOCKED");
    }
    const bool any = has(ACCESS_PROCESSING) || has(ACCESS_OUTPUT);
    set_visible(SECURITY_CLEAR_BTN, any);
    set_visible(SECURITY_CLEAR_LABEL, any);
}

// Does not call the base's handler, so an access change redraws this screen and does not lead to
// the home screen.
void tcGuiScreenSECURITY::access_changed() {
    if (is_visible())
        refresh_all();
}

void tcGuiScreenSECURITY::button_push_callback(int id, QPoint point) {
    int action = 0, cls = 0;
    switch (id) {
    case SECURITY_PROC_LOCK_BTN:
        action = SECURITY_LOCK, cls = ACCESS_PROCESSING;
        break;
    case SECURITY_OUTP_LOCK_BTN:
        action = SECURITY_LOCK, cls = ACCESS_OUTPUT;
        break;
    case SECURITY_PROC_SET_BTN:
        action = SECURITY_CHANGE, cls = ACCESS_PROCESSING;
        break;
    case SECURITY_OUTP_SET_BTN:
        action = SECURITY_CHANGE, cls = ACCESS_OUTPUT;
        break;
    case SECURITY_CLEAR_BTN:
        // cls stays 0 here, as the clear names no single class.
        action = SECURITY_CLEAR;
        break;
    default:
        tcN8GuiControlGroup::button_push_callback(id, point);
        return;
    }
    if (context().security_action)
        context().security_action(action, cls);
    refresh_all();
}
