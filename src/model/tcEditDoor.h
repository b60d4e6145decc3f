#pragma once
// The value door the screens write through: passes every read to the real door (every read
// of the base is pure, so one left out does not compile) and lets a write through only while
// the guard allows edits (the processor fully on line), so that no edit is ever queued for a
// processor that cannot take it. Each write that gets through is recorded in the edit
// history with the value before and after.
//
// Thread contract: GUI thread, as the door it wraps.

#include "tcEditHistory.h"
#include "tcGSVmapBase.h"

#include <functional>

class tcEditDoor : public tcGSVmapBase {
public:
    // inner and history are not owned and outlive the door.
    tcEditDoor(tcGSVmapBase& inner, tcEditHistory& history) : m_inner(inner), m_history(history) {}

    // Whether a write may go through now; empty allows every write.
    void set_guard(std::function<bool()> guard) { m_guard = std::move(guard); }
    // Told of every refused write.
    void set_refused_hook(std::function<void()> hook) { m_refused = std::move(hook); }
    // Told after every recorded write (the owner closes the step when the action is over).
    void set_recorded_hook(std::function<void()> hook) { m_recorded = std::move(hook); }
    // The clock the history's times come from (ms).
    void set_clock(std::function<uint32_t()> clock) { m_clock = std::move(clock); }

    bool edits_allowed() const { return !m_guard || m_guard(); }
    // Writes the "before" (undo) or "after" (redo) values of a step, unrecorded, through the
    // same setters a knob uses. False when the guard refuses.
    bool apply(const tcEditHistory::tsStep& step, bool undo);

    bool is_preset(uint16_t id) const override { return m_inner.is_preset(id); }
    bool is_global(uint16_t id) const override { return m_inner.is_global(id); }
    uint16_t id_by_name(const char* name) const override { return m_inner.id_by_name(name); }

    int preset_type(uint16_t id) const override { return m_inner.preset_type(id); }
    const char* preset_name(uint16_t id) const override { return m_inner.preset_name(id); }
    tcGString preset_text(uint16_t id) const override { return m_inner.preset_text(id); }
    uint32_t preset_int(uint16_t id) const override { return m_inner.preset_int(id); }
    uint32_t preset_min(uint16_t id) const override { return m_inner.preset_min(id); }
    uint32_t preset_max(uint16_t id) const override { return m_inner.preset_max(id); }
    int set_preset_int(uint16_t id, uint32_t value) override;
    float preset_float(uint16_t id) const override { return m_inner.preset_float(id); }
    float preset_float_min(uint16_t id) const override { return m_inner.preset_float_min(id); }
    float preset_float_max(uint16_t id) const override { return m_inner.preset_float_max(id); }
    int set_preset_float(uint16_t id, float value) override;
    bool preset_bool(uint16_t id) const override { return m_inner.preset_bool(id); }
    int set_preset_bool(uint16_t id, bool value) override;
    uint32_t preset_current(uint16_t id) const override { return m_inner.preset_current(id); }
    int set_preset_current(uint16_t id, uint32_t value) override;

    int global_type(uint16_t id) const override { return m_inner.global_type(id); }
    const char* global_name(uint16_t id) const override { return m_inner.global_name(id); }
    tcGString global_text(uint16_t id) const override { return m_inner.global_text(id); }
    uint32_t global_int(uint16_t id) const override { return m_inner.global_int(id); }
    uint32_t global_min(uint16_t id) const override { return m_inner.global_min(id); }
    bool global_bool(uint16_t id) const override { return m_inner.global_bool(id); }
    int set_global_bool(uint16_t id, bool value) override;
    uint32_t global_current(uint16_t id) const override { return m_inner.global_current(id); }
    uint32_t global_max(uint16_t id) const override { return m_inner.global_max(id); }
    int set_global_current(uint16_t id, uint32_t value) override;

    tcGString preset_value_text(uint16_t id, uint32_t value) const override {
        return m_inner.preset_value_text(id, value);
    }
    tcGString global_value_text(uint16_t id, uint32_t value) const override {
        return m_inner.global_value_text(id, value);
    }

    int tweeker_page() const override { return m_inner.tweeker_page(); }

private:
    // The one place a screen's write passes: the guard, the write, the record.
    int write(uint16_t id, bool global, const std::function<int()>& set);

    tcGSVmapBase& m_inner;
    tcEditHistory& m_history;
    std::function<bool()> m_guard;
    std::function<void()> m_refused;
    std::function<void()> m_recorded;
    std::function<uint32_t()> m_clock;
};
