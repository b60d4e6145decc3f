#pragma once
// The HD limiter screen ("FLOW_HDLIM", screen 3): the limiter's switches on knombos and its
// drive and times on knobs.
//
// Thread contract: GUI thread.

#include "tcN8GuiControlGroup.h"

class tcControlGroupHDLim : public tcN8GuiControlGroup {
    Q_OBJECT
public:
    static constexpr const char* SCREEN_NAME = "FLOW_HDLIM";
    static constexpr int SCREEN_NUMBER = 3;
    enum teId {
        HDLIM_FREE_DRAW = 1215,
        HDLIM_ENABLE_KNOB, // knombos
        HDLIM_ENABLE_DSPY,
        HDLIM_LRLINK_KNOB,
        HDLIM_LRLINK_DSPY,
        HDLIM_EDRLS_KNOB,
        HDLIM_EDRLS_DSPY,
        HDLIM_DRV_KNOB, // knobs
        HDLIM_DRV_DSPY,
        HDLIM_ATK_KNOB,
        HDLIM_ATK_DSPY,
        HDLIM_RLS_KNOB,
        HDLIM_RLS_DSPY,
        HDLIM_DRLS_KNOB,
        HDLIM_DRLS_DSPY, // 1229
    };

    static const tsCtrlTables& static_tables();

    tcControlGroupHDLim(tcAP3Bench& bench, const tsScreenContext& ctx);

    void setup() override;
    void init_knombo_lists() override;

public slots:
    void slot_proc_pswd_changed() { access_changed(); }
};
