/*
 * Runs the signal-flow home screen: a pushed block is looked up in a table and, if access is
 * granted, opens its screen and page, while the analyzer block first tries the view selector. The
 * lamps have two sources. Settings drive the insert loop lamp and the cached m_aoip flag; meter
 * messages drive the four status lamps, with m_aoip deciding whether the digital state goes to the
 * digital lamp or the AoIP lamp.
 */
#include "tcControlGroupHome.h"

#include "tcAPBench.h"
#include "tcGuiCombo.h"

namespace {

using H = tcControlGroupHome;

const tsCtrlName k_names[] = {
    {H::HOME_FREE_DRAW, "HOME_FREE_DRAW"},     {H::HOME_INP_BTN, "HOME_INP_BTN"},
    {H::HOME_EQ_BTN, "HOME_EQ_BTN"},           {H::HOME_AGC_BTN, "HOME_AGC_BTN"},
    {H::HOME_MBLIM_BTN, "HOME_MBLIM_BTN"},     {H::HOME_FMCLP_BTN, "HOME_FMCLP_BTN"},
    {H::HOME_HDLIM_BTN, "HOME_HDLIM_BTN"},     {H::HOME_HDDELAY_BTN, "HOME_HDDELAY_BTN"},
    {H::HOME_STGEN_BTN, "HOME_STGEN_BTN"},     {H::HOME_FMOUT_BTN, "HOME_FMOUT_BTN"},
    {H::HOME_HDOUT_BTN, "HOME_HDOUT_BTN"},     {H::HOME_ANALR_BTN, "HOME_ANALR_BTN"},
    {H::HOME_MUX_LAMP, "HOME_MUX_LAMP"},       {H::HOME_ANA_LAMP, "HOME_ANA_LAMP"},
    {H::HOME_DIG_LAMP, "HOME_DIG_LAMP"},       {H::HOME_CVIP_LAMP, "HOME_CVIP_LAMP"},
    {H::HOME_INSERT_LAMP, "HOME_INSERT_LAMP"}, {0, nullptr},
};

// The flow diagram's blocks: access class, screen and page (−1 keeps the page).
const struct {
    int id;
    int access;
    int screen;
    int page;
} k_blocks[] = {
    {H::HOME_INP_BTN, ACCESS_PROCESSING, 8, -1},    {H::HOME_EQ_BTN, ACCESS_PROCESSING, 5, -1},
    {H::HOME_AGC_BTN, ACCESS_PROCESSING, 4, -1},    {H::HOME_MBLIM_BTN, ACCESS_PROCESSING, 9, -1},
    {H::HOME_FMCLP_BTN, ACCESS_PROCESSING, 10, -1}, {H::HOME_HDLIM_BTN, ACCESS_PROCESSING, 3, -1},
    {H::HOME_HDDELAY_BTN, ACCESS_OUTPUT, 11, 2},    {H::HOME_STGEN_BTN, ACCESS_OUTPUT, 11, 0},
    {H::HOME_FMOUT_BTN, ACCESS_OUTPUT, 11, 1},      {H::HOME_HDOUT_BTN, ACCESS_OUTPUT, 11, 1},
};

// The lamps that meter messages drive. HOME_MUX_LAMP is left out because it follows a setting, so
// bench_reset() must not touch it.
const int k_status_lamps[] = {H::HOME_ANA_LAMP, H::HOME_DIG_LAMP, H::HOME_CVIP_LAMP,
                              H::HOME_INSERT_LAMP};

} // namespace

// Works only from its arguments, so the mapping can be checked without a screen. The message must
// reach all four MOFS_ offsets read here.
tcControlGroupHome::tsLampStates tcControlGroupHome::lamp_states(const uint8_t* msg,
                                                                 bool aoip_selected) {
    tsLampStates s;
    s.analog = status_lamp_state(msg[MOFS_ANALOG_STATE]);
    s.insert = status_lamp_state(msg[MOFS_INSERT_STATE]);
    const int digital = status_lamp_state(msg[MOFS_DIGITAL_STATE]);
    if (aoip_selected) {
        // The digital state then reports the network input, gated by its link.
        const uint8_t link = msg[MOFS_AOIP_LINK];
        s.digital = 2;
        // Link 1 passes the digital state on, link 0 gives state 1, and any other value gives 2,
        // off. With a digital state of 0, links 1, 0 and 3 thus give 0, 1 and 2.
        s.aoip = link == 1 ? digital : link != 0 ? 2 : 1;
    } else {
        s.digital = digital;
        // Not the selected input: off, never a state left over from when it was.
        s.aoip = 2;
    }
    return s;
}

tcControlGroupHome::tcControlGroupHome(tcAP3Bench& bench, const tsScreenContext& ctx)
    : tcN8GuiControlGroup(bench, QString::fromLatin1(SCREEN_NAME), ctx) {}

const tsCtrlTables& tcControlGroupHome::static_tables() {
    static const tsCtrlTables t = [] {
        tsCtrlTables n;
        n.names = k_names;
        return n;
    }();
    return t;
}

void tcControlGroupHome::setup() {
    set_tables(static_tables());
    bind_controls();
    // Comes after binding, so that the status lamps exist when they are set to off.
    bench_reset();
}

bool tcControlGroupHome::open_view_selector() {
    for (tcGuiObject* o : bench().find_objects(QString::fromLatin1(VIEW_SELECTOR))) {
        // Several objects may share the name; the first visible combo is used, and false tells the
        // caller to fall back.
        if (o->type() != GUI_COMBO || !o->visible())
            continue;
        bench().set_focus_object(o);
        static_cast<tcGuiCombo*>(o)->open_popup();
        return true;
    }
    return false;
}

void tcControlGroupHome::button_push_callback(int id, QPoint point) {
    (void)point;
    if (id == HOME_ANALR_BTN) {
        // The analyzer's own choice of view; a skin without the selector shows the outputs.
        if (!open_view_selector() && context().access(ACCESS_OUTPUT, ACCESS_SCREEN))
            bench().show_screen_page(11, 1);
        return;
    }
    // An id without a row does nothing. HOME_HDDELAY_BTN, for example, needs ACCESS_OUTPUT and
    // opens screen 11 at page 2.
    for (const auto& b : k_blocks) {
        if (b.id != id)
            continue;
        if (context().access(b.access, ACCESS_SCREEN))
            bench().show_screen_page(b.screen, b.page);
        return;
    }
}

void tcControlGroupHome::update_input_flags() {
    // m_aoip is kept so that meter_update() need not read the parameters for each message. After a
    // change of input, the digital and AoIP lamps follow with the next meter message.
    m_aoip = param_value(PARAM_INPUT_DIGITAL) == 1 && param_value(PARAM_INPUT_AOIP) == 1;
    set_state(HOME_MUX_LAMP, param_bool(PARAM_INSERT) ? 1 : 0);
}

void tcControlGroupHome::setting_changed(int id, int channel) {
    tcN8GuiControlGroup::setting_changed(id, channel);
    // Changes on a channel other than the one this screen shows leave the flag and the lamp alone.
    if (channel == settings_channel() &&
        (id == PARAM_INPUT_DIGITAL || id == PARAM_INPUT_AOIP || id == PARAM_INSERT))
        update_input_flags();
}

void tcControlGroupHome::refresh_all() {
    tcN8GuiControlGroup::refresh_all();
    update_input_flags();
}

void tcControlGroupHome::meter_update(const uint8_t* msg) {
    // Hidden lamps are not drawn; they catch up with the first message after showing.
    if (!is_visible())
        return;
    const tsLampStates s = lamp_states(msg, m_aoip);
    set_state(HOME_ANA_LAMP, s.analog);
    set_state(HOME_DIG_LAMP, s.digital);
    set_state(HOME_CVIP_LAMP, s.aoip);
    set_state(HOME_INSERT_LAMP, s.insert);
}

void tcControlGroupHome::bench_reset() {
    for (int id : k_status_lamps)
        set_state(id, 2);
}
