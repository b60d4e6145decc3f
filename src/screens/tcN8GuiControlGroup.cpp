/*
 * Turns a combo choice into a parameter value, stores it and refreshes what depends on it, and
 * sends a visible screen home when its access class becomes locked.
 */
#include "tcN8GuiControlGroup.h"

tcN8GuiControlGroup::tcN8GuiControlGroup(tcAP3Bench& bench, const QString& name,
                                         const tsScreenContext& ctx, int access_class)
    : tcControlGroup(bench, name, ctx), m_access_class(access_class) {}

void tcN8GuiControlGroup::combo_select_callback(int id, int index) {
    const tsCtrlCombo* r = combo_row(id);
    if (!r || !(is_preset(r->param) || is_global(r->param)))
        return;
    long long v;
    if (r->mode == CTRL_COMBO_USER) {
        // Signed 64-bit arithmetic keeps a step below zero from wrapping: value 2 with step -5
        // gives -3, which becomes 0.
        v = (long long)param_value(r->param) + index;
        if (v < 0)
            v = 0;
    } else {
        // A drop-down or rolling list reports the index it now shows.
        v = (long long)param_min(r->param) + (index < 0 ? 0 : index);
    }
    // The cap comes before the cast: 0xFFFFFFFF with step 1 stays 0xFFFFFFFF, where the cast alone
    // would give 0.
    set_param_value(r->param, uint32_t(v > 0xFFFFFFFFLL ? 0xFFFFFFFFLL : v));
    refresh_combo(*r);
    if (is_preset(r->param))
        refresh_setting(r->param);
    else
        refresh_global(r->param);
}

void tcN8GuiControlGroup::access_revoked() {
    bench().show_screen(tcAPBench::HOME_SCREEN);
}

void tcN8GuiControlGroup::status_update(const void* status) {
    if (status)
        meter_update(static_cast<const uint8_t*>(status));
}

void tcN8GuiControlGroup::access_changed() {
    if (is_visible() && m_access_class != ACCESS_NONE && context().locked(m_access_class))
        access_revoked();
}
