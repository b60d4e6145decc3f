#pragma once
// The controls beside the analysis window ("ANALYSIS", always shown): the view selector and
// the live controls of the view shown (peak hold, integration time, release rate). The skin
// declares them (control_combo, control_cbox, control_knob with page "ANALYSIS") by the names
// the analysis window's door offers; this group reads and writes through that door, not the
// processor's. A live control the current view does not have is hidden, with its caption
// (the object named like it with "_LABEL" for its kind suffix). The hint at the other way to
// change views gives way to live controls that would cover it.
//
// Thread contract: GUI thread.

#include "tcN8GuiControlGroup.h"

class tcControlGroupAnalysis : public tcN8GuiControlGroup {
    Q_OBJECT
public:
    static constexpr const char* SCREEN_NAME = "ANALYSIS";
    enum teId { ANALYSIS_FREE_DRAW = 1360 };
    // The skin's hint at the other way to change views (a sideways drag over the window).
    static constexpr const char* HINT_NAME = "ANALYSIS::VIEW_HINT";
    static constexpr const char* HINT_NAME_2 = "ANALYSIS::VIEW_HINT_2";

    tcControlGroupAnalysis(tcAP3Bench& bench, const tsScreenContext& ctx);

    void setup() override;
    void refresh_all() override;
    void global_changed(int id) override;
    // A view chosen here shows its own live controls at once.
    void combo_select_callback(int id, int index) override;

    // Whether the control bound to this parameter is shown now.
    bool offered(uint16_t param) const { return is_preset(param) || is_global(param); }

protected:
    void init_combo(const tsCtrlCombo& row) override;

private:
    void update_visibility();
    void show_row(int id, int display_id, bool on);
};
