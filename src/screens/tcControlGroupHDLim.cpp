/*
 * Describes the HD limiter screen as constant tables: names for the ids, knobs with their units,
 * and knombos for the switches. setup() passes them to the base class and then binds, in that
 * order, because binding works from the installed tables. init_knombo_lists() gives the switches
 * their texts.
 */
#include "tcControlGroupHDLim.h"

namespace {

using H = tcControlGroupHDLim;

const tsCtrlName k_names[] = {
    {H::HDLIM_FREE_DRAW, "HDLIM_FREE_DRAW"},     {H::HDLIM_ENABLE_KNOB, "HDLIM_ENABLE_KNOB"},
    {H::HDLIM_ENABLE_DSPY, "HDLIM_ENABLE_DSPY"}, {H::HDLIM_LRLINK_KNOB, "HDLIM_LRLINK_KNOB"},
    {H::HDLIM_LRLINK_DSPY, "HDLIM_LRLINK_DSPY"}, {H::HDLIM_EDRLS_KNOB, "HDLIM_EDRLS_KNOB"},
    {H::HDLIM_EDRLS_DSPY, "HDLIM_EDRLS_DSPY"},   {H::HDLIM_DRV_KNOB, "HDLIM_DRV_KNOB"},
    {H::HDLIM_DRV_DSPY, "HDLIM_DRV_DSPY"},       {H::HDLIM_ATK_KNOB, "HDLIM_ATK_KNOB"},
    {H::HDLIM_ATK_DSPY, "HDLIM_ATK_DSPY"},       {H::HDLIM_RLS_KNOB, "HDLIM_RLS_KNOB"},
    {H::HDLIM_RLS_DSPY, "HDLIM_RLS_DSPY"},       {H::HDLIM_DRLS_KNOB, "HDLIM_DRLS_KNOB"},
    {H::HDLIM_DRLS_DSPY, "HDLIM_DRLS_DSPY"},     {0, nullptr},
};

const tsCtrlKnob k_knobs[] = {
    {H::HDLIM_DRV_KNOB, H::HDLIM_DRV_DSPY, 0x3800, "dB"},
    {H::HDLIM_ATK_KNOB, H::HDLIM_ATK_DSPY, 0x3803, "mS"},
    {H::HDLIM_RLS_KNOB, H::HDLIM_RLS_DSPY, 0x3807, "mS"},
    {H::HDLIM_DRLS_KNOB, H::HDLIM_DRLS_DSPY, 0x3808, "mS"},
    {CTRL_END, 0, 0, nullptr},
};

const tsCtrlKnombo k_knombos[] = {
    {H::HDLIM_ENABLE_KNOB, H::HDLIM_ENABLE_DSPY, 0x3802, 0},
    {H::HDLIM_LRLINK_KNOB, H::HDLIM_LRLINK_DSPY, 0x3805, 0},
    {H::HDLIM_EDRLS_KNOB, H::HDLIM_EDRLS_DSPY, 0x3809, 0},
    {CTRL_END, 0, 0, 0},
};

// This screen has no tweekers, so that member keeps its default. The arrays are static, so what
// the tables refer to lasts as long as the program.
const tsCtrlTables k_tables = [] {
    tsCtrlTables t;
    t.names = k_names;
    t.knobs = k_knobs;
    t.knombos = k_knombos;
    return t;
}();

} // namespace

const tsCtrlTables& tcControlGroupHDLim::static_tables() {
    return k_tables;
}

tcControlGroupHDLim::tcControlGroupHDLim(tcAP3Bench& bench, const tsScreenContext& ctx)
    : tcN8GuiControlGroup(bench, QString::fromLatin1(SCREEN_NAME), ctx, ACCESS_PROCESSING) {}

void tcControlGroupHDLim::setup() {
    set_tables(k_tables);
    bind_controls();
}

void tcControlGroupHDLim::init_knombo_lists() {
    // The three switches share one two-entry list; a new knombo that is not a No/Yes switch needs
    // its own set_choices() call.
    for (int id : {HDLIM_ENABLE_KNOB, HDLIM_LRLINK_KNOB, HDLIM_EDRLS_KNOB})
        set_choices(id, QStringLiteral("No;Yes"));
}
