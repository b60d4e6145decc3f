#pragma once
// The AGC screen ("FLOW_AGC", screen 4): the wideband and intelligent AGC on the master page,
// each band's compressor and AGC on the band pages, and the per-band stereo enhance, band mix
// and density on the effects page.
//
// Pages: 0 master, 1..5 band 1..5, 6 effects. All pages share one area; each has a region
// (AGC_MASTER_DRAW, AGC_BAND_DRAW, AGC_EFFECTS_DRAW) for its own decorations, and the screen
// shows each page's knobs, displays and tweekers by id, because the controls of every page lie
// inside every page region. The page survives hiding; showing the screen re-applies it.
//
// Thread contract: GUI thread.

#include "tcN8GuiControlGroup.h"

class tcControlGroupAGC : public tcN8GuiControlGroup {
    Q_OBJECT
public:
    static constexpr const char* SCREEN_NAME = "FLOW_AGC";
    static constexpr int SCREEN_NUMBER = 4;
    static constexpr int BANDS = 5;
    enum tePage { PAGE_MASTER = 0, PAGE_BAND1 = 1, PAGE_EFFECTS = 6, PAGES = 7 };

    enum teId {
        AGC_FREE_DRAW = 1001,
        AGC_MASTER_DRAW,
        AGC_BAND_DRAW,
        AGC_EFFECTS_DRAW,
        AGC_MSTR_BTN, // 1005
        AGC_BAND1_BTN,
        AGC_BAND5_BTN = AGC_BAND1_BTN + BANDS - 1,
        AGC_EFCTS_BTN, // 1011
        // Knob/display pairs: the knob's id, its display's id + 1.
        AGC_MB_AGC_G_THR_KNOB, // 1012
        AGC_MB_AGC_G_THR_DSPY,
        AGC_DRIVE_KNOB,
        AGC_DRIVE_DSPY,
        AGC_IAGC_T_THR_KNOB,
        AGC_IAGC_T_THR_DSPY,
        AGC_IAGC_D_ZERO_KNOB,
        AGC_IAGC_D_ZERO_DSPY,
        AGC_IAGC_U_ZERO_KNOB,
        AGC_IAGC_U_ZERO_DSPY,
        AGC_IAGC_C_MIN_KNOB,
        AGC_IAGC_C_MIN_DSPY,
        AGC_IAGC_C_MAX_KNOB,
        AGC_IAGC_C_MAX_DSPY,
        // AGC_BANDn_<kind>_KNOB for band n and kind k (teBandKind): band_knob(n, k).
        AGC_BAND_FIRST, // 1026
        // AGC_EFCTS_BMIXn_KNOB: bmix_knob(n).
        AGC_EFCTS_BMIX_FIRST = AGC_BAND_FIRST + 2 * 10 * BANDS,  // 1126
        AGC_IAGC_MB_REF_KNOB = AGC_EFCTS_BMIX_FIRST + 2 * BANDS, // 1136, knombo
        AGC_IAGC_MB_REF_DSPY,
        AGC_IAGC_G_MODE_KNOB, // knombo
        AGC_IAGC_G_MODE_DSPY,
        // Tweeker triples (knob, display, label) in table order: tweeker_knob(row).
        AGC_TWEEKER_FIRST,                            // 1140
        AGC_LAST_ID = AGC_TWEEKER_FIRST + 3 * 25 - 1, // 1214
    };
    // The band controls, in table order within a band.
    enum teBandKind {
        BAND_ST_EN,
        BAND_BANDM,
        BAND_RATIO,
        BAND_C_ATK,
        BAND_C_RLS,
        BAND_DENSE,
        BAND_G_THR,
        BAND_A_ATK,
        BAND_A_RLS,
        BAND_COUPL,
        BAND_KINDS
    };
    static constexpr int band_knob(int band, int kind) {
        return AGC_BAND_FIRST + 2 * (10 * (band - 1) + kind);
    }
    static constexpr int bmix_knob(int band) { return AGC_EFCTS_BMIX_FIRST + 2 * (band - 1); }
    static constexpr int tweeker_knob(int row) { return AGC_TWEEKER_FIRST + 3 * row; }

    // Parameters the tests and the master page refer to.
    static constexpr uint16_t PARAM_DRIVE = 0x340E;
    static constexpr uint16_t PARAM_BANDM_BASE = 0x3424; // band mix of band n: base + n - 1

    static const tsCtrlTables& static_tables();

    tcControlGroupAGC(tcAP3Bench& bench, const tsScreenContext& ctx);

    void setup() override;
    void select_page(int page) override;
    int current_page() const override { return m_page; }
    // The page (0..6) on which a knob, display or tweeker label is shown; -1 for the others.
    static int page_of(int id);

    void button_push_callback(int id, QPoint point) override;
    void refresh_all() override;
    void init_knombo_lists() override;

public slots:
    // The processing password changed: leave if it is now locked.
    void slot_proc_pswd_changed() { access_changed(); }

private:
    void apply_page();
    int m_page = PAGE_MASTER;
};
