/*
 * Keeps a set of equaliser knobs and a response graph in step with the same preset parameters. The
 * tables name the controls and tie knobs to parameter numbers, and the handle arrays translate a
 * graph handle into its parameters. Changes flow two ways: a setting that changes leads to
 * update_graph, which redraws the sections from the preset, while a drag arrives through the
 * eqgraph methods and store_float, which writes the preset and shows the value read back. No
 * setting is cached here; the context's map is the one source of values.
 */
#include "tcControlGroupPEQ.h"

#include "tcGSVmapBase.h"
#include "tcGuiEqGraph.h"

namespace {

using P = tcControlGroupPEQ;

// The row with id 0 and a null name ends the list, so new names go above it.
const tsCtrlName k_names[] = {
    {P::PEQ_FREE_DRAW, "PEQ_FREE_DRAW"}, {P::PEQ_POS_KNOB, "PEQ_POS_KNOB"},
    {P::PEQ_POS_DSPY, "PEQ_POS_DSPY"},   {P::MSTR_IN_CHK, "MSTR_IN_CHK"},
    {P::PEQ2_F_KNOB, "PEQ2_F_KNOB"},     {P::PEQ2_F_DSPY, "PEQ2_F_DSPY"},
    {P::PEQ2_Q_KNOB, "PEQ2_Q_KNOB"},     {P::PEQ2_Q_DSPY, "PEQ2_Q_DSPY"},
    {P::PEQ2_L_KNOB, "PEQ2_L_KNOB"},     {P::PEQ2_L_DSPY, "PEQ2_L_DSPY"},
    {P::PEQ3_F_KNOB, "PEQ3_F_KNOB"},     {P::PEQ3_F_DSPY, "PEQ3_F_DSPY"},
    {P::PEQ3_Q_KNOB, "PEQ3_Q_KNOB"},     {P::PEQ3_Q_DSPY, "PEQ3_Q_DSPY"},
    {P::PEQ3_L_KNOB, "PEQ3_L_KNOB"},     {P::PEQ3_L_DSPY, "PEQ3_L_DSPY"},
    {P::SEQL_F_KNOB, "SEQL_F_KNOB"},     {P::SEQL_F_DSPY, "SEQL_F_DSPY"},
    {P::SEQL_L_KNOB, "SEQL_L_KNOB"},     {P::SEQL_L_DSPY, "SEQL_L_DSPY"},
    {P::SEQH_F_KNOB, "SEQH_F_KNOB"},     {P::SEQH_F_DSPY, "SEQH_F_DSPY"},
    {P::SEQH_L_KNOB, "SEQH_L_KNOB"},     {P::SEQH_L_DSPY, "SEQH_L_DSPY"},
    {P::EQ_GRAPH, "EQ_GRAPH"},           {0, nullptr},
};

const tsCtrlCheck k_checks[] = {
    {P::MSTR_IN_CHK, P::PARAM_IN, 0},
    {CTRL_END, 0, 0},
};

// The parameter numbers must agree with k_freq, k_lift and k_width below, because store_float
// finds the knob row to redraw by parameter: 0x3207 here is also k_freq[1].
const tsCtrlKnob k_knobs[] = {
    {P::PEQ2_F_KNOB, P::PEQ2_F_DSPY, 0x3207, "Hz"},
    {P::PEQ2_Q_KNOB, P::PEQ2_Q_DSPY, 0x320B, ""},
    {P::PEQ2_L_KNOB, P::PEQ2_L_DSPY, 0x320F, "dB"},
    {P::PEQ3_F_KNOB, P::PEQ3_F_DSPY, 0x3208, "Hz"},
    {P::PEQ3_Q_KNOB, P::PEQ3_Q_DSPY, 0x320C, ""},
    {P::PEQ3_L_KNOB, P::PEQ3_L_DSPY, 0x3210, "dB"},
    {P::SEQL_F_KNOB, P::SEQL_F_DSPY, 0x3214, "Hz"},
    {P::SEQL_L_KNOB, P::SEQL_L_DSPY, 0x3215, "dB"},
    {P::SEQH_F_KNOB, P::SEQH_F_DSPY, 0x3216, "Hz"},
    {P::SEQH_L_KNOB, P::SEQH_L_DSPY, 0x3217, "dB"},
    {CTRL_END, 0, 0, nullptr},
};

const tsCtrlKnombo k_knombos[] = {
    {P::PEQ_POS_KNOB, P::PEQ_POS_DSPY, P::PARAM_POSITION, 0},
    {CTRL_END, 0, 0, 0},
};

// The lambda lets the tables be const although they are filled member by member.
const tsCtrlTables k_tables = [] {
    tsCtrlTables t;
    t.names = k_names;
    t.checks = k_checks;
    t.knobs = k_knobs;
    t.knombos = k_knombos;
    return t;
}();

// Per handle: low shelf, bell 2, bell 3, high shelf.
const uint16_t k_freq[4] = {0x3214, 0x3207, 0x3208, 0x3216};
const uint16_t k_lift[4] = {0x3215, 0x320F, 0x3210, 0x3217};
// 0 marks a shelf, which has no width; is_eq_param and store_float both test for it.
const uint16_t k_width[4] = {0, 0x320B, 0x320C, 0};

// The outer bells are fixed: drawn by nobody, summed by nobody, kept flat.
constexpr float FIXED_LOW_HZ = 50.0f;
constexpr float FIXED_HIGH_HZ = 16000.0f;

} // namespace

const tsCtrlTables& tcControlGroupPEQ::static_tables() {
    return k_tables;
}

// A handle outside 0..3 gives 0, which store_float takes as nothing to store.
uint16_t tcControlGroupPEQ::freq_param(int handle) {
    return handle >= 0 && handle < 4 ? k_freq[handle] : 0;
}
uint16_t tcControlGroupPEQ::lift_param(int handle) {
    return handle >= 0 && handle < 4 ? k_lift[handle] : 0;
}
uint16_t tcControlGroupPEQ::width_param(int handle) {
    return handle >= 0 && handle < 4 ? k_width[handle] : 0;
}

// Relies on the enum order: the ids of one section must stay contiguous from its F_KNOB to its
// L_DSPY. PEQ2_Q_DSPY is 1516, inside 1513..1518, so it gives handle 1.
int tcControlGroupPEQ::handle_of(int id) {
    if (id >= PEQ2_F_KNOB && id <= PEQ2_L_DSPY)
        return 1;
    if (id >= PEQ3_F_KNOB && id <= PEQ3_L_DSPY)
        return 2;
    if (id >= SEQL_F_KNOB && id <= SEQL_L_DSPY)
        return 0;
    if (id >= SEQH_F_KNOB && id <= SEQH_L_DSPY)
        return 3;
    return -1;
}

// PARAM_POSITION is left out because update_graph does not read it.
bool tcControlGroupPEQ::is_eq_param(int id) {
    if (id == PARAM_IN)
        return true;
    for (int h = 0; h < 4; ++h) {
        // The extra test on the width keeps id 0 from matching the empty shelf entries.
        if (id == k_freq[h] || id == k_lift[h] || (k_width[h] && id == k_width[h]))
            return true;
    }
    return false;
}

tcControlGroupPEQ::tcControlGroupPEQ(tcAP3Bench& bench, const tsScreenContext& ctx)
    : tcN8GuiControlGroup(bench, QString::fromLatin1(SCREEN_NAME), ctx, ACCESS_PROCESSING) {}

void tcControlGroupPEQ::setup() {
    set_tables(k_tables);
    bind_controls();
}

void tcControlGroupPEQ::init_knombo_lists() {
    set_choices(PEQ_POS_KNOB, QStringLiteral("Pre AGC;Post AGC"));
}

void tcControlGroupPEQ::update_graph() {
    if (!context().map)
        return;
    const tcGSVmapBase& m = *context().map;
    // An id that is_preset rejects is drawn as 0 instead of being read from the map.
    auto f = [&](uint16_t id) { return is_preset(id) ? m.preset_float(id) : 0.0f; };
    for (tcGuiObject* o : objects_of(EQ_GRAPH)) {
        // The type is checked first because the static_cast below does no check of its own.
        if (o->type() != GUI_EQGRAPH)
            continue;
        auto* g = static_cast<tcGuiEqGraph*>(o);
        g->set_bell(0, FIXED_LOW_HZ, 1.0f, 0.0f, true, true);
        // A bell's handle is also its bell index; the shelves differ, with handles 0 and 3 being
        // shelves 0 and 1.
        for (int h = 1; h <= 2; ++h)
            g->set_bell(h, f(k_freq[h]), f(k_width[h]), f(k_lift[h]), true, true);
        g->set_bell(3, FIXED_HIGH_HZ, 1.0f, 0.0f, true, true);
        g->set_shelf(0, f(k_freq[0]), f(k_lift[0]), true, true);
        g->set_shelf(1, f(k_freq[3]), f(k_lift[3]), true, true);
        // The in/out switch reaches only the sum; the sections are set the same way whether it is
        // on or off.
        g->set_sum(param_bool(PARAM_IN));
    }
}

// Selects the section's handle before the base class handles the value. Controls outside the four
// sections, such as PEQ_POS_KNOB, give -1 and leave the selection alone.
void tcControlGroupPEQ::knob_change_callback(int id, int value) {
    const int h = handle_of(id);
    if (h >= 0) {
        for (tcGuiObject* o : objects_of(EQ_GRAPH)) {
            if (o->type() == GUI_EQGRAPH)
                static_cast<tcGuiEqGraph*>(o)->select(h);
        }
    }
    tcN8GuiControlGroup::knob_change_callback(id, value);
}

void tcControlGroupPEQ::setting_changed(int id, int channel) {
    tcN8GuiControlGroup::setting_changed(id, channel);
    // Changes on other channels do not touch this graph, which shows the context's map.
    if (channel == settings_channel() && is_eq_param(id))
        update_graph();
}

void tcControlGroupPEQ::refresh_setting(uint16_t id) {
    // Called after every edit made on this screen and with ALL_PARAMS on show.
    if (id == ALL_PARAMS || is_eq_param(id))
        update_graph();
}

// The graph appears only in the name table, not among the knobs, checks or knombos, so it is
// redrawn separately.
void tcControlGroupPEQ::refresh_all() {
    tcN8GuiControlGroup::refresh_all();
    update_graph();
}

// Turns a handle and part into a parameter, stores the value, then updates the knob display and
// the graph. Handle 3 with PART_LIFT gives 0x3217; handle 0 with PART_WIDTH gives 0 and ends at
// the test below.
void tcControlGroupPEQ::store_float(int handle, int part, double value) {
    const uint16_t param = part == PART_FREQ   ? freq_param(handle)
                           : part == PART_LIFT ? lift_param(handle)
                                               : width_param(handle);
    if (!param || !is_preset(param))
        return;
    context().map->set_preset_float(param, float(value));
    for (const tsCtrlKnob* r : m_knob_rows) {
        if (r->param == param)
            show_knob_value(*r);
    }
    // Only the part just stored goes back into the graph (as stored, on the parameter's grid):
    // a drag reports the frequency first and reads the lift it reports next from the graph.
    const float v = context().map->preset_float(param);
    const bool shelf = handle == 0 || handle == 3;
    // Handle 3 becomes shelf 1, handle 0 stays shelf 0, and bells keep 1 or 2.
    const int index = handle == 0 ? 0 : handle == 3 ? 1 : handle;
    for (tcGuiObject* o : objects_of(EQ_GRAPH)) {
        if (o->type() != GUI_EQGRAPH)
            continue;
        auto* g = static_cast<tcGuiEqGraph*>(o);
        if (part == PART_FREQ && shelf)
            g->set_shelf_freq(index, v, true);
        else if (part == PART_FREQ)
            g->set_bell_freq(index, v, true);
        else if (part == PART_LIFT && shelf)
            g->set_shelf_lift(index, v, true);
        else if (part == PART_LIFT)
            g->set_bell_lift(index, v, true);
        else {
            // Only a bell gets here, since a shelf has no width parameter. The width is set
            // together with the other values, so the bell's present frequency, lift and enabled
            // state are passed back unchanged.
            const tcGuiEqGraph::tsBell& b = g->bell(index);
            g->set_bell(index, b.freq, v, b.lift, b.enabled != 0, true);
        }
    }
}

// The id is not needed: store_float updates every graph object under EQ_GRAPH, whichever one was
// dragged.
void tcControlGroupPEQ::eqgraph_freq(int id, int handle, double hz) {
    (void)id;
    store_float(handle, PART_FREQ, hz);
}

void tcControlGroupPEQ::eqgraph_lift(int id, int handle, double db) {
    (void)id;
    store_float(handle, PART_LIFT, db);
}

void tcControlGroupPEQ::eqgraph_width(int id, int handle, double width) {
    (void)id;
    store_float(handle, PART_WIDTH, width);
}

void tcControlGroupPEQ::eqgraph_enable(int id, int handle, bool on) {
    (void)id;
    (void)handle;
    (void)on;
    // The sections have no switch of their own in the settings: show what they hold.
    update_graph();
}
