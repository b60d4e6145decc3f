#pragma once
// What the analysis window offers the skin: a value door (the same interface the screens use
// for processor parameters) over the view selection and the live controls of the current
// view. The skin binds its objects by these names (control_combo, control_cbox, control_knob):
//   "Analysis"   the view shown, 0..16 (a global); its value texts are the views' names
//   "peak_hold"  E vs F: peak markers on or off (bool)
//   "intg_time"  E vs F and SDR: integration time, 100..1000 ms in steps of 10 (float)
//   "rls_rate"   E vs F and SDR: release rate, 1..50 (int, "%d")
// A live control exists only while the current view has it (is_preset answers false
// otherwise), so a screen can hide what does not apply. Choosing a view goes the way of a
// swipe: the window switches and stores the global "Analysis" (source 2).
//
// Thread contract: GUI thread only.

#include "tcGSVmapBase.h"

#include <QString>

class tcAnalysis;

class tcAnalysisControls : public tcGSVmapBase {
public:
    static constexpr uint16_t VIEW = 0x0205; // the global "Analysis"
    // The live controls; the low bits are the views' own live ids.
    static constexpr uint16_t LIVE_BASE = 0xA000;
    static constexpr uint16_t PEAK_HOLD = LIVE_BASE + 0;
    static constexpr uint16_t INTG_TIME = LIVE_BASE + 1;
    static constexpr uint16_t RLS_RATE = LIVE_BASE + 2;
    static constexpr int INTG_MIN = 100;
    static constexpr int INTG_MAX = 1000;
    static constexpr int INTG_STEP = 10;

    explicit tcAnalysisControls(tcAnalysis& window) : m_window(window) {}

    // The name a view is chosen by: its title, or what it shows when it has none.
    static QString view_name(int id);

    bool is_preset(uint16_t id) const override;
    bool is_global(uint16_t id) const override { return id == VIEW; }
    uint16_t id_by_name(const char* name) const override;

    int preset_type(uint16_t id) const override;
    const char* preset_name(uint16_t id) const override;
    tcGString preset_text(uint16_t id) const override;
    uint32_t preset_int(uint16_t id) const override;
    uint32_t preset_min(uint16_t id) const override;
    uint32_t preset_max(uint16_t id) const override;
    int set_preset_int(uint16_t id, uint32_t value) override;
    float preset_float(uint16_t id) const override;
    float preset_float_min(uint16_t id) const override;
    float preset_float_max(uint16_t id) const override;
    int set_preset_float(uint16_t id, float value) override;
    bool preset_bool(uint16_t id) const override;
    int set_preset_bool(uint16_t id, bool value) override;
    uint32_t preset_current(uint16_t id) const override;
    int set_preset_current(uint16_t id, uint32_t value) override;
    tcGString preset_value_text(uint16_t id, uint32_t value) const override;

    int global_type(uint16_t id) const override { return id == VIEW ? 2 : 0; }
    const char* global_name(uint16_t id) const override { return id == VIEW ? "Analysis" : ""; }
    tcGString global_text(uint16_t id) const override;
    uint32_t global_int(uint16_t id) const override { return global_current(id); }
    uint32_t global_min(uint16_t) const override { return 0; }
    bool global_bool(uint16_t id) const override { return global_current(id) != 0; }
    int set_global_bool(uint16_t, bool) override { return -1; }
    uint32_t global_current(uint16_t id) const override;
    uint32_t global_max(uint16_t id) const override;
    int set_global_current(uint16_t id, uint32_t value) override;
    tcGString global_value_text(uint16_t id, uint32_t value) const override;

    int tweeker_page() const override { return 0; } // no tweekers here

private:
    // The current view's value of a live control; false when it has none.
    bool live(uint16_t id, double* value) const;
    int set_live(uint16_t id, double value);

    tcAnalysis& m_window;
};
