#pragma once
// The FM clipper screen ("FLOW_FMCLIP", screen 10): pre-emphasis, MPX drive, texture and
// ducking depth, and the clipper's tweekers.
//
// Thread contract: GUI thread.

#include "tcN8GuiControlGroup.h"

class tcControlGroupFMClip : public tcN8GuiControlGroup {
    Q_OBJECT
public:
    static constexpr const char* SCREEN_NAME = "FLOW_FMCLIP";
    static constexpr int SCREEN_NUMBER = 10;
    static constexpr int TWEEKERS = 6; // 31..36
    enum teId {
        FMCLIP_FREE_DRAW = 1247,
        FMCLIP_PREEMPH_KNOB, // knombo
        FMCLIP_PREEMPH_DSPY,
        FMCLIP_MPXDRV_KNOB,
        FMCLIP_MPXDRV_DSPY,
        FMCLIP_TB_TXTURE_KNOB,
        FMCLIP_TB_TXTURE_DSPY,
        FMCLIP_DUCKDEPTH_KNOB,
        FMCLIP_DUCKDEPTH_DSPY,
        // FMCLIP_TWEEKER_30 .. 35: knob, display, label each.
        FMCLIP_TWEEKER_FIRST,                                     // 1256
        FMCLIP_LAST_ID = FMCLIP_TWEEKER_FIRST + 3 * TWEEKERS - 1, // 1273
    };
    static constexpr int tweeker_knob(int i) { return FMCLIP_TWEEKER_FIRST + 3 * i; }

    static const tsCtrlTables& static_tables();

    tcControlGroupFMClip(tcAP3Bench& bench, const tsScreenContext& ctx);

    void setup() override;
    void init_knombo_lists() override;

public slots:
    void slot_proc_pswd_changed() { access_changed(); }
};
