#pragma once
// The parametric equaliser screen ("FLOW_PEQ", screen 5): two bells and two shelves on knobs,
// the equaliser's position and in/out switch, and the response graph. The graph shows the
// settings (on show, refresh and every change of an equaliser parameter) and writes its drags
// back; turning a section's knob selects that section's handle in the graph.
//
// Graph handles: 0 low shelf, 1 bell 2, 2 bell 3, 3 high shelf.
//
// Thread contract: GUI thread.

#include "tcN8GuiControlGroup.h"

class tcControlGroupPEQ : public tcN8GuiControlGroup {
    Q_OBJECT
public:
    static constexpr const char* SCREEN_NAME = "FLOW_PEQ";
    static constexpr int SCREEN_NUMBER = 5;
    enum teId {
        PEQ_FREE_DRAW = 1509,
        PEQ_POS_KNOB, // knombo
        PEQ_POS_DSPY,
        MSTR_IN_CHK,
        PEQ2_F_KNOB,
        PEQ2_F_DSPY,
        PEQ2_Q_KNOB,
        PEQ2_Q_DSPY,
        PEQ2_L_KNOB,
        PEQ2_L_DSPY,
        PEQ3_F_KNOB,
        PEQ3_F_DSPY,
        PEQ3_Q_KNOB,
        PEQ3_Q_DSPY,
        PEQ3_L_KNOB,
        PEQ3_L_DSPY,
        SEQL_F_KNOB,
        SEQL_F_DSPY,
        SEQL_L_KNOB,
        SEQL_L_DSPY,
        SEQH_F_KNOB,
        SEQH_F_DSPY,
        SEQH_L_KNOB,
        SEQH_L_DSPY,
        EQ_GRAPH, // 1533
    };
    static constexpr uint16_t PARAM_POSITION = 0x3200;
    static constexpr uint16_t PARAM_IN = 0x3201;
    // Per graph handle (0..3): frequency and lift; width for the bells (handles 1 and 2).
    static uint16_t freq_param(int handle);
    static uint16_t lift_param(int handle);
    static uint16_t width_param(int handle); // 0 for the shelves
    // The graph handle a knob or display belongs to, -1 for none.
    static int handle_of(int id);

    static const tsCtrlTables& static_tables();

    tcControlGroupPEQ(tcAP3Bench& bench, const tsScreenContext& ctx);

    void setup() override;
    void init_knombo_lists() override;
    void knob_change_callback(int id, int value) override;
    void setting_changed(int id, int channel) override;
    void refresh_setting(uint16_t id) override;
    void refresh_all() override;
    void eqgraph_freq(int id, int handle, double hz) override;
    void eqgraph_lift(int id, int handle, double db) override;
    void eqgraph_width(int id, int handle, double width) override;
    void eqgraph_enable(int id, int handle, bool on) override;

    // Sets every section of the graph from the settings.
    void update_graph();

public slots:
    void slot_proc_pswd_changed() { access_changed(); }

private:
    static bool is_eq_param(int id);
    enum tePart { PART_FREQ, PART_LIFT, PART_WIDTH };
    // Stores a value the graph reports, then shows the stored (grid-rounded) value everywhere.
    void store_float(int handle, int part, double value);
};
