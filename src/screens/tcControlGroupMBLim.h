#pragma once
// The multiband limiter screen ("FLOW_MBLIM", screen 9): the limiters' knee and the tweekers
// that shape the limiter, the loudness and the bass.
//
// Thread contract: GUI thread.

#include "tcN8GuiControlGroup.h"

class tcControlGroupMBLim : public tcN8GuiControlGroup {
    Q_OBJECT
public:
    static constexpr const char* SCREEN_NAME = "FLOW_MBLIM";
    static constexpr int SCREEN_NUMBER = 9;
    enum teId {
        MBLIM_FREE_DRAW = 1330,
        MBLIM_MB_KNEE_KNOB, // knombo
        MBLIM_MB_KNEE_DSPY,
        // Tweeker triples (knob, display, label): 2, 3, 4, 31, 37.
        TWEEKER_01_KNOB,
        TWEEKER_01_DSPY,
        TWEEKER_01_LABEL,
        TWEEKER_02_KNOB,
        TWEEKER_02_DSPY,
        TWEEKER_02_LABEL,
        TWEEKER_03_KNOB,
        TWEEKER_03_DSPY,
        TWEEKER_03_LABEL,
        TWEEKER_30_KNOB,
        TWEEKER_30_DSPY,
        TWEEKER_30_LABEL,
        TWEEKER_36_KNOB,
        TWEEKER_36_DSPY,
        TWEEKER_36_LABEL, // 1347
    };

    static const tsCtrlTables& static_tables();

    tcControlGroupMBLim(tcAP3Bench& bench, const tsScreenContext& ctx);

    void setup() override;
    void init_knombo_lists() override;

public slots:
    void slot_proc_pswd_changed() { access_changed(); }
};
