/*
 * Defines a screen by tables alone: one two-way selector and five tweekers, each tied to a
 * parameter id. setup hands the tables to the base class and binds the controls, and no callback
 * is overridden, so value changes are left to the base class.
 */
#include "tcControlGroupMBLim.h"

namespace {

using M = tcControlGroupMBLim;

const tsCtrlName k_names[] = {
    {M::MBLIM_FREE_DRAW, "MBLIM_FREE_DRAW"},
    {M::MBLIM_MB_KNEE_KNOB, "MBLIM_MB_KNEE_KNOB"},
    {M::MBLIM_MB_KNEE_DSPY, "MBLIM_MB_KNEE_DSPY"},
    {M::TWEEKER_01_KNOB, "TWEEKER_01_KNOB"},
    {M::TWEEKER_01_DSPY, "TWEEKER_01_DSPY"},
    {M::TWEEKER_01_LABEL, "TWEEKER_01_LABEL"},
    {M::TWEEKER_02_KNOB, "TWEEKER_02_KNOB"},
    {M::TWEEKER_02_DSPY, "TWEEKER_02_DSPY"},
    {M::TWEEKER_02_LABEL, "TWEEKER_02_LABEL"},
    {M::TWEEKER_03_KNOB, "TWEEKER_03_KNOB"},
    {M::TWEEKER_03_DSPY, "TWEEKER_03_DSPY"},
    {M::TWEEKER_03_LABEL, "TWEEKER_03_LABEL"},
    {M::TWEEKER_30_KNOB, "TWEEKER_30_KNOB"},
    {M::TWEEKER_30_DSPY, "TWEEKER_30_DSPY"},
    {M::TWEEKER_30_LABEL, "TWEEKER_30_LABEL"},
    {M::TWEEKER_36_KNOB, "TWEEKER_36_KNOB"},
    {M::TWEEKER_36_DSPY, "TWEEKER_36_DSPY"},
    {M::TWEEKER_36_LABEL, "TWEEKER_36_LABEL"},
    {0, nullptr},
};

const tsCtrlKnombo k_knombos[] = {
    {M::MBLIM_MB_KNEE_KNOB, M::MBLIM_MB_KNEE_DSPY, 0x3502, 0},
    {CTRL_END, 0, 0, 0},
};

// The first column is one above the number in the names, and the parameter is 0x3000 plus that
// number: 31 goes with TWEEKER_30 and 0x301E, as 0x1E is 30.
const tsCtrlTweeker k_tweekers[] = {
    {2, M::TWEEKER_01_KNOB, M::TWEEKER_01_DSPY, M::TWEEKER_01_LABEL, 0x3001},
    {3, M::TWEEKER_02_KNOB, M::TWEEKER_02_DSPY, M::TWEEKER_02_LABEL, 0x3002},
    {4, M::TWEEKER_03_KNOB, M::TWEEKER_03_DSPY, M::TWEEKER_03_LABEL, 0x3003},
    {31, M::TWEEKER_30_KNOB, M::TWEEKER_30_DSPY, M::TWEEKER_30_LABEL, 0x301E},
    {37, M::TWEEKER_36_KNOB, M::TWEEKER_36_DSPY, M::TWEEKER_36_LABEL, 0x3024},
    {CTRL_END, 0, 0, 0, 0},
};

// Stands below the arrays because it refers to them; setup and static_tables share this one
// object.
const tsCtrlTables k_tables = [] {
    tsCtrlTables t;
    t.names = k_names;
    t.knombos = k_knombos;
    t.tweekers = k_tweekers;
    return t;
}();

} // namespace

const tsCtrlTables& tcControlGroupMBLim::static_tables() {
    return k_tables;
}

tcControlGroupMBLim::tcControlGroupMBLim(tcAP3Bench& bench, const tsScreenContext& ctx)
    : tcN8GuiControlGroup(bench, QString::fromLatin1(SCREEN_NAME), ctx, ACCESS_PROCESSING) {}

void tcControlGroupMBLim::setup() {
    // Must precede bind_controls, which works from these tables.
    set_tables(k_tables);
    bind_controls();
}

void tcControlGroupMBLim::init_knombo_lists() {
    // The position in the list is the choice's index: Soft is 0, Hard is 1.
    set_choices(MBLIM_MB_KNEE_KNOB, QStringLiteral("Soft;Hard"));
}
