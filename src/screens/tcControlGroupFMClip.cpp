/*
 * Describes the FM clipper screen as constant tables and hands them to the base class, leaving the
 * general control handling there. One table pairs ids with control names; the others tie knob,
 * display and label ids to the parameter each control stands for. setup() installs the tables
 * before it binds, and init_knombo_lists() supplies the texts for the one control that picks from
 * a list.
 */
#include "tcControlGroupFMClip.h"

namespace {

using F = tcControlGroupFMClip;

// Tweeker i takes three ids in a row, for knob, display and label. So tweeker_knob(2) is 1256 + 3
// * 2 = 1262, its display 1263 and its label 1264. The null row marks the end, so new rows go
// above it.
const tsCtrlName k_names[] = {
    {F::FMCLIP_FREE_DRAW, "FMCLIP_FREE_DRAW"},
    {F::FMCLIP_PREEMPH_KNOB, "FMCLIP_PREEMPH_KNOB"},
    {F::FMCLIP_PREEMPH_DSPY, "FMCLIP_PREEMPH_DSPY"},
    {F::FMCLIP_MPXDRV_KNOB, "FMCLIP_MPXDRV_KNOB"},
    {F::FMCLIP_MPXDRV_DSPY, "FMCLIP_MPXDRV_DSPY"},
    {F::FMCLIP_TB_TXTURE_KNOB, "FMCLIP_TB_TXTURE_KNOB"},
    {F::FMCLIP_TB_TXTURE_DSPY, "FMCLIP_TB_TXTURE_DSPY"},
    {F::FMCLIP_DUCKDEPTH_KNOB, "FMCLIP_DUCKDEPTH_KNOB"},
    {F::FMCLIP_DUCKDEPTH_DSPY, "FMCLIP_DUCKDEPTH_DSPY"},
    {F::tweeker_knob(0) + 0, "FMCLIP_TWEEKER_30_KNOB"},
    {F::tweeker_knob(0) + 1, "FMCLIP_TWEEKER_30_DSPY"},
    {F::tweeker_knob(0) + 2, "FMCLIP_TWEEKER_30_LABEL"},
    {F::tweeker_knob(1) + 0, "FMCLIP_TWEEKER_31_KNOB"},
    {F::tweeker_knob(1) + 1, "FMCLIP_TWEEKER_31_DSPY"},
    {F::tweeker_knob(1) + 2, "FMCLIP_TWEEKER_31_LABEL"},
    {F::tweeker_knob(2) + 0, "FMCLIP_TWEEKER_32_KNOB"},
    {F::tweeker_knob(2) + 1, "FMCLIP_TWEEKER_32_DSPY"},
    {F::tweeker_knob(2) + 2, "FMCLIP_TWEEKER_32_LABEL"},
    {F::tweeker_knob(3) + 0, "FMCLIP_TWEEKER_33_KNOB"},
    {F::tweeker_knob(3) + 1, "FMCLIP_TWEEKER_33_DSPY"},
    {F::tweeker_knob(3) + 2, "FMCLIP_TWEEKER_33_LABEL"},
    {F::tweeker_knob(4) + 0, "FMCLIP_TWEEKER_34_KNOB"},
    {F::tweeker_knob(4) + 1, "FMCLIP_TWEEKER_34_DSPY"},
    {F::tweeker_knob(4) + 2, "FMCLIP_TWEEKER_34_LABEL"},
    {F::tweeker_knob(5) + 0, "FMCLIP_TWEEKER_35_KNOB"},
    {F::tweeker_knob(5) + 1, "FMCLIP_TWEEKER_35_DSPY"},
    {F::tweeker_knob(5) + 2, "FMCLIP_TWEEKER_35_LABEL"},
    {0, nullptr},
};

const tsCtrlKnob k_knobs[] = {
    {F::FMCLIP_MPXDRV_KNOB, F::FMCLIP_MPXDRV_DSPY, 0x3715, "dB"},
    {F::FMCLIP_TB_TXTURE_KNOB, F::FMCLIP_TB_TXTURE_DSPY, 0x3508, "%"},
    {F::FMCLIP_DUCKDEPTH_KNOB, F::FMCLIP_DUCKDEPTH_DSPY, 0x40C5, "%"},
    {CTRL_END, 0, 0, nullptr},
};

// Pre-emphasis is a choice between texts, not a figure with a unit, so it has its row here and not
// among the knobs.
const tsCtrlKnombo k_knombos[] = {
    {F::FMCLIP_PREEMPH_KNOB, F::FMCLIP_PREEMPH_DSPY, 0x3716, 0},
    {CTRL_END, 0, 0, 0},
};

// Tweekers 31..36 as FMCLIP_TWEEKER_30..35.
const tsCtrlTweeker k_tweekers[] = {
    {31, F::tweeker_knob(0), F::tweeker_knob(0) + 1, F::tweeker_knob(0) + 2, 0x301E},
    {32, F::tweeker_knob(1), F::tweeker_knob(1) + 1, F::tweeker_knob(1) + 2, 0x301F},
    {33, F::tweeker_knob(2), F::tweeker_knob(2) + 1, F::tweeker_knob(2) + 2, 0x3020},
    {34, F::tweeker_knob(3), F::tweeker_knob(3) + 1, F::tweeker_knob(3) + 2, 0x3021},
    {35, F::tweeker_knob(4), F::tweeker_knob(4) + 1, F::tweeker_knob(4) + 2, 0x3022},
    {36, F::tweeker_knob(5), F::tweeker_knob(5) + 1, F::tweeker_knob(5) + 2, 0x3023},
    {CTRL_END, 0, 0, 0, 0},
};

// static_tables() and setup() share this one object, so a caller of static_tables() sees the same
// rows that the screen binds.
const tsCtrlTables k_tables = [] {
    tsCtrlTables t;
    t.names = k_names;
    t.knobs = k_knobs;
    t.knombos = k_knombos;
    t.tweekers = k_tweekers;
    return t;
}();

} // namespace

const tsCtrlTables& tcControlGroupFMClip::static_tables() {
    return k_tables;
}

tcControlGroupFMClip::tcControlGroupFMClip(tcAP3Bench& bench, const tsScreenContext& ctx)
    : tcN8GuiControlGroup(bench, QString::fromLatin1(SCREEN_NAME), ctx, ACCESS_PROCESSING) {}

void tcControlGroupFMClip::setup() {
    set_tables(k_tables);
    bind_controls();
}

void tcControlGroupFMClip::init_knombo_lists() {
    // Semicolons separate the choices, so this list has three.
    set_choices(FMCLIP_PREEMPH_KNOB, QStringLiteral("Flat;pre 50uS;pre 75uS"));
}
