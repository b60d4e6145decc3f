/*
 * Connects a screen's controls to parameters through static tables and adds by hand what a table
 * row cannot hold: a source selector made of two settings, two follow checks that edit bits of a
 * shared global, and status lamps fed by meter messages. A pick on the selector runs through
 * knombo_select_callback, which asks once, writes one or two settings and redraws. Changes
 * reported by setting_changed end in the same refresh_source, so the selector and the on-air lamps
 * follow the stored settings and not the last click.
 */
#include "tcControlGroupInput.h"

#include "tcOnAirGuard.h"
#include "tcValueTexts.h"
#include "tsFollowCheck.h"

namespace {

using I = tcControlGroupInput;

// Takes the string from the enumerator itself, so that an id and its name cannot drift apart.
#define N8_NAME(x)                                                                                 \
    { I::x, #x }
const tsCtrlName k_names[] = {
    N8_NAME(INP_FREE_DRAW),
    N8_NAME(INP_SRC_KNOB),
    N8_NAME(INP_SRC_DSPY),
    N8_NAME(INP_STAT_ANA_ONAIR_LAMP),
    N8_NAME(INP_STAT_DIG_ONAIR_LAMP),
    N8_NAME(INP_STAT_CVIP_ONAIR_LAMP),
    N8_NAME(INP_SYMMETRY_CHK),
    N8_NAME(INP_FAILOVER_CHK),
    N8_NAME(INP_INSERT_CHK),
    N8_NAME(INP_FOLLOW_CHK),
    N8_NAME(INSRT_FOLLOW_CHK),
    N8_NAME(INP_ANA_GAIN_KNOB),
    N8_NAME(INP_ANA_GAIN_DSPY),
    N8_NAME(INP_DIG_GAIN_KNOB),
    N8_NAME(INP_DIG_GAIN_DSPY),
    N8_NAME(INP_OFFSET_KNOB),
    N8_NAME(INP_OFFSET_DSPY),
    N8_NAME(TWEEKER_00_KNOB),
    N8_NAME(TWEEKER_00_DSPY),
    N8_NAME(TWEEKER_00_LABEL),
    N8_NAME(TWEEKER_04_KNOB),
    N8_NAME(TWEEKER_04_DSPY),
    N8_NAME(TWEEKER_04_LABEL),
    N8_NAME(TWEEKER_05_KNOB),
    N8_NAME(TWEEKER_05_DSPY),
    N8_NAME(TWEEKER_05_LABEL),
    N8_NAME(INP_STAT_ANA_LAMP),
    N8_NAME(INP_STAT_DIG_LAMP),
    N8_NAME(INP_STAT_INSERT_LAMP),
    N8_NAME(INP_SRC_LABEL),
    {0, nullptr},
};
#undef N8_NAME
// The ids count up from the first enumerator, so one inserted in the middle shifts those after it;
// this stops the build when the last one moves.
static_assert(I::LAST_ID == 1303, "the input screen owns ids 1274..1303");
// 1303 - 1274 + 2 = 31 rows: 30 names and the {0, nullptr} end row. It checks the number of rows,
// not which ids they hold.
static_assert(sizeof(k_names) / sizeof(k_names[0]) == I::LAST_ID - I::FIRST_ID + 2,
              "one name per id");

// The two follow checks have no parameter of their own: they edit bits of global 512.
const tsCtrlCheck k_checks[] = {
    {I::INP_SYMMETRY_CHK, 0x3103, 0},
    {I::INP_FAILOVER_CHK, 0, 0x0206},
    {I::INP_INSERT_CHK, I::PARAM_INSERT, 0},
    {I::INP_FOLLOW_CHK, 0, 0},
    {I::INSRT_FOLLOW_CHK, 0, 0},
    {CTRL_END, 0, 0},
};

const tsCtrlKnob k_knobs[] = {
    {I::INP_ANA_GAIN_KNOB, I::INP_ANA_GAIN_DSPY, 0x3100, "dB"},
    {I::INP_DIG_GAIN_KNOB, I::INP_DIG_GAIN_DSPY, 0x3104, "dB"},
    {I::INP_OFFSET_KNOB, I::INP_OFFSET_DSPY, 0x3101, "dB"},
    {CTRL_END, 0, 0, nullptr},
};

// The source selector is two settings: handled here.
const tsCtrlKnombo k_knombos[] = {
    {I::INP_SRC_KNOB, I::INP_SRC_DSPY, 0, 0},
    {CTRL_END, 0, 0, 0},
};

// The first column is one more than the number in the control names and than the parameter's
// distance from 0x3000: 6 goes with TWEEKER_05 and 0x3005.
const tsCtrlTweeker k_tweekers[] = {
    {1, I::TWEEKER_00_KNOB, I::TWEEKER_00_DSPY, I::TWEEKER_00_LABEL, 0x3000},
    {5, I::TWEEKER_04_KNOB, I::TWEEKER_04_DSPY, I::TWEEKER_04_LABEL, 0x3004},
    {6, I::TWEEKER_05_KNOB, I::TWEEKER_05_DSPY, I::TWEEKER_05_LABEL, 0x3005},
    {CTRL_END, 0, 0, 0, 0},
};

// Two separate single bits, 0x01 and 0x20, of the one global that both checks share.
const tsFollowCheck k_follow[] = {
    {I::INP_FOLLOW_CHK, 0x01},
    {I::INSRT_FOLLOW_CHK, 0x20},
};

// The order is that of teSource: refresh_source compares a position in this list with the source
// index, so moving an entry lights the wrong lamp.
const int k_onair[] = {I::INP_STAT_ANA_ONAIR_LAMP, I::INP_STAT_DIG_ONAIR_LAMP,
                       I::INP_STAT_CVIP_ONAIR_LAMP};

// Shared by meter_update and bench_reset, so a lamp added here is both updated and reset.
const struct {
    int id;
    const char* text;
    int offset;
} k_status[] = {
    {I::INP_STAT_ANA_LAMP, "Analog", MOFS_ANALOG_STATE},
    {I::INP_STAT_DIG_LAMP, "Digital", MOFS_DIGITAL_STATE},
    {I::INP_STAT_INSERT_LAMP, "Insert Return", MOFS_INSERT_STATE},
};

} // namespace

const tsCtrlTables& tcControlGroupInput::static_tables() {
    // Built on the first call and kept until the program ends. The arrays it refers to are static
    // too, so the returned reference can be held.
    static const tsCtrlTables t = [] {
        tsCtrlTables r;
        r.names = k_names;
        r.checks = k_checks;
        r.knobs = k_knobs;
        r.knombos = k_knombos;
        r.tweekers = k_tweekers;
        return r;
    }();
    return t;
}

// Depends on its arguments alone, so it can be called without a screen. "Analog" with byte 2 gives
// "Analog (active)", with byte 1 plain "Analog"; the lamp state is worked out from the same byte.
tcControlGroupInput::tsLamp tcControlGroupInput::status_lamp(const char* name, uint8_t s) {
    const QString text = QString::fromLatin1(name);
    // 0 and 2 mark the input the processor is taking its audio from.
    const bool active = s == 0 || s == 2;
    return {active ? text + QStringLiteral(" (active)") : text, status_lamp_state(s)};
}

tcControlGroupInput::tcControlGroupInput(tcAP3Bench& bench, const tsScreenContext& ctx)
    : tcN8GuiControlGroup(bench, QString::fromLatin1(SCREEN_NAME), ctx, ACCESS_PROCESSING) {}

// The tables come first because the binding goes by them. The reset comes last, to give the bound
// status lamps a caption and a neutral state before the first meter message.
void tcControlGroupInput::setup() {
    set_tables(static_tables());
    bind_controls();
    bench_reset();
}

// The network setting counts only while the digital setting is 1: digital 0 is SRC_ANALOG whatever
// the other holds, and 1 with 2 is SRC_DIGITAL_OTHER. Unlisted values fall into the two "other"
// entries, so the result stays within 0..4 and fits the choice list.
int tcControlGroupInput::source_index() const {
    switch (param_value(PARAM_INPUT_DIGITAL)) {
    case 0:
        return SRC_ANALOG;
    case 1:
        break;
    default:
        return SRC_INPUT_OTHER;
    }
    switch (param_value(PARAM_INPUT_AOIP)) {
    case 0:
        return SRC_AES;
    case 1:
        return SRC_AOIP;
    default:
        return SRC_DIGITAL_OTHER;
    }
}

QStringList tcControlGroupInput::source_choices() {
    // The two further pairs carry the settings' own value texts.
    return {QStringLiteral("Analog"), QStringLiteral("AES/EBU"), QStringLiteral("Corvonet"),
            QString::fromLatin1(LIST_DIG_SOURCE.texts[2]).trimmed(),
            QString::fromLatin1(LIST_INP_SOURCE.texts[2]).trimmed()};
}

// The index goes in through the quiet setter because knombo_select_callback itself ends here. Lamp
// state 0 is lit and 2 is dark; sources 3 and 4 match no lamp index, so all three go dark.
void tcControlGroupInput::refresh_source() {
    const int src = source_index();
    set_knombo_index_quiet(INP_SRC_KNOB, src);
    update_knombo_display(INP_SRC_KNOB);
    // A lamp lights only for the source the settings name exactly.
    for (int i = 0; i < 3; ++i)
        set_state(k_onair[i], i == src ? 0 : 2);
}

void tcControlGroupInput::init_knombo_lists() {
    // The semicolon separates the choices, so none of the joined texts may contain one.
    set_choices(INP_SRC_KNOB, source_choices().join(QLatin1Char(';')));
}

void tcControlGroupInput::knombo_select_callback(int id, int index) {
    if (id != INP_SRC_KNOB) {
        tcN8GuiControlGroup::knombo_select_callback(id, index);
        return;
    }
    // One question for the pair of settings that make the source.
    const QStringList names = source_choices();
    // Picking the current source or an index outside 0..4 raises no question. The first writes the
    // same values again, the second reaches the default branch and writes nothing.
    const bool change = index >= SRC_ANALOG && index < SRC_COUNT && index != source_index();
    if (change && tcOnAirGuard::enabled())
        bench().cancel_capture(); // the question takes the pointer
    if (change && !tcOnAirGuard::confirm_text(
                      bench().widget(),
                      QStringLiteral("Switch the input source to %1?").arg(names.value(index)))) {
        // The settings are still untouched here, so redrawing from them takes the selector back
        // from the refused choice.
        refresh_source();
        return;
    }
    // Lives until the function returns and so spans both writes of a pair, which the single
    // question above has already covered.
    const tcOnAirGuard::tsApproved approved;
    switch (index) {
    case SRC_ANALOG:
        // The network setting keeps its old value: source_index ignores it while digital is 0, and
        // a later pick of AES or AOIP writes it anyway.
        set_param_value(PARAM_INPUT_DIGITAL, 0);
        break;
    case SRC_AES:
        set_param_value(PARAM_INPUT_DIGITAL, 1);
        set_param_value(PARAM_INPUT_AOIP, 0);
        break;
    case SRC_AOIP:
        set_param_value(PARAM_INPUT_DIGITAL, 1);
        set_param_value(PARAM_INPUT_AOIP, 1);
        break;
    case SRC_DIGITAL_OTHER:
        set_param_value(PARAM_INPUT_DIGITAL, 1);
        set_param_value(PARAM_INPUT_AOIP, 2);
        break;
    case SRC_INPUT_OTHER:
        set_param_value(PARAM_INPUT_DIGITAL, 2);
        break;
    default:
        break;
    }
    // Runs after the last write, so the selector and lamps show the finished pair, and also when
    // no setting was written.
    refresh_source();
}

void tcControlGroupInput::check_value_changed(int id, int state) {
    // The follow checks have parameter 0 in k_checks, so they are dealt with here and kept from
    // the base class.
    if (toggle_follow_check(*this, k_follow, id, state))
        return;
    tcN8GuiControlGroup::check_value_changed(id, state);
    if (id == INP_INSERT_CHK)
        refresh_source();
}

void tcControlGroupInput::setting_changed(int id, int channel) {
    tcN8GuiControlGroup::setting_changed(id, channel);
    // Changes on a channel other than the one this screen edits leave the selector alone.
    if (channel == settings_channel() &&
        (id == PARAM_INPUT_DIGITAL || id == PARAM_INPUT_AOIP || id == PARAM_INSERT))
        refresh_source();
}

void tcControlGroupInput::global_changed(int id) {
    tcN8GuiControlGroup::global_changed(id);
    if (id == GLOBAL_FOLLOW_FLAGS)
        refresh_follow_checks(*this, k_follow);
}

// The base class goes first; the follow checks and the selector have no parameter in the tables
// and need their own refresh.
void tcControlGroupInput::refresh_all() {
    tcN8GuiControlGroup::refresh_all();
    refresh_follow_checks(*this, k_follow);
    refresh_source();
}

void tcControlGroupInput::meter_update(const uint8_t* msg) {
    // Five messages return here and the sixth resets the count and goes on. Counting continues
    // while the screen is hidden, so the wait after showing is one to six messages.
    if (++m_count < STATUS_EVERY)
        return;
    m_count = 0;
    // Hidden lamps are not drawn; they catch up six messages after showing.
    if (!is_visible())
        return;
    for (const auto& s : k_status) {
        const tsLamp l = status_lamp(s.text, msg[s.offset]);
        set_text(s.id, l.text);
        set_state(s.id, l.state);
    }
}

// Sets the captions without " (active)". m_count is left alone, so the first update after a reset
// can come before six messages have passed.
void tcControlGroupInput::bench_reset() {
    for (const auto& s : k_status) {
        set_text(s.id, s.text);
        set_state(s.id, 2);
    }
}
