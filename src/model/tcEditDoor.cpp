/*
 * Puts a guard and an undo record in front of the setters of the wrapped door. Each typed setter
 * hands write() a lambda with the inner call, so int, float, bool and raw writes share one path:
 * guard, reading before, call, reading after, history entry, hook. apply() checks the same guard
 * but calls the inner setters directly, so replaying a step adds nothing to the history.
 */
#include "tcEditDoor.h"

int tcEditDoor::write(uint16_t id, bool global, const std::function<int()>& set) {
    if (!edits_allowed()) {
        if (m_refused)
            m_refused();
        return -1;
    }
    // Has to be read before set() runs, since the call may overwrite it.
    const uint32_t before = global ? m_inner.global_current(id) : m_inner.preset_current(id);
    const int rc = set();
    if (rc < 0)
        return rc;
    // Read back from the inner door instead of taken from the caller: a float setter is given a
    // float, while the history keeps the raw current value that apply() can write again.
    const uint32_t after = global ? m_inner.global_current(id) : m_inner.preset_current(id);
    const char* name = global ? m_inner.global_name(id) : m_inner.preset_name(id);
    // Without a clock each edit is stamped 0, so time no longer keeps steps on the same parameters
    // apart.
    m_history.record(id, global, before, after, name ? name : "", m_clock ? m_clock() : 0);
    if (m_recorded)
        m_recorded();
    return rc;
}

int tcEditDoor::set_preset_int(uint16_t id, uint32_t value) {
    return write(id, false, [&] { return m_inner.set_preset_int(id, value); });
}

int tcEditDoor::set_preset_float(uint16_t id, float value) {
    return write(id, false, [&] { return m_inner.set_preset_float(id, value); });
}

int tcEditDoor::set_preset_bool(uint16_t id, bool value) {
    return write(id, false, [&] { return m_inner.set_preset_bool(id, value); });
}

int tcEditDoor::set_preset_current(uint16_t id, uint32_t value) {
    return write(id, false, [&] { return m_inner.set_preset_current(id, value); });
}

int tcEditDoor::set_global_bool(uint16_t id, bool value) {
    return write(id, true, [&] { return m_inner.set_global_bool(id, value); });
}

int tcEditDoor::set_global_current(uint16_t id, uint32_t value) {
    return write(id, true, [&] { return m_inner.set_global_current(id, value); });
}

bool tcEditDoor::apply(const tcEditHistory::tsStep& step, bool undo) {
    if (!edits_allowed()) {
        if (m_refused)
            m_refused();
        return false;
    }
    auto put = [&](const tcEditHistory::tsEdit& e) {
        const uint32_t v = undo ? e.before : e.after;
        if (e.global)
            m_inner.set_global_current(e.id, v);
        else
            m_inner.set_preset_current(e.id, v);
    };
    // Undo walks back in reverse, so a parameter two edits touched ends where it began.
    if (undo) {
        for (auto it = step.edits.rbegin(); it != step.edits.rend(); ++it)
            put(*it);
    } else {
        for (const tcEditHistory::tsEdit& e : step.edits)
            put(e);
    }
    return true;
}
