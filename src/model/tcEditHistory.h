#pragma once
// Undo and redo of the parameter edits made in this application. An edit is recorded as the
// parameter's value before and after (steps for floats, as the value door reads them); the
// edits of one user action (a knob step, a tweeker move with every parameter it drags along)
// gather in an open step that close_step() ends. A closed step that touches the same
// parameters as the step before it within MERGE_MS merges into it, so one knob turn, wheel
// burst or drag is one step. Values the processor reports drop every step whose result they
// overwrite: undoing it would undo someone else's edit.
//
// Thread contract: one thread (the GUI thread); no locks. Times are milliseconds of the
// caller's clock.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class tcEditHistory {
public:
    static constexpr size_t MAX_STEPS = 200;
    static constexpr uint32_t MERGE_MS = 500;

    struct tsEdit {
        uint16_t id = 0;
        bool global = false;
        uint32_t before = 0;
        uint32_t after = 0;
    };
    struct tsStep {
        std::vector<tsEdit> edits; // in the order made; the first names the step
        std::string label;         // the first parameter's name
        uint32_t last_ms = 0;      // time of the step's latest edit
    };

    // An edit of the open step (opens one when none is open). A second edit of the same
    // parameter keeps the first "before" and takes the new "after".
    void record(uint16_t id, bool global, uint32_t before, uint32_t after, const std::string& name,
                uint32_t now);
    bool step_open() const { return !m_open.edits.empty(); }
    // Ends the open step: merged into the last one (same parameters, within MERGE_MS), or
    // pushed; either way the redo list is cleared. A step whose edits changed nothing is
    // dropped.
    void close_step();

    bool can_undo() const { return !m_undo.empty(); }
    bool can_redo() const { return !m_redo.empty(); }
    // The name of the step that undo / redo would apply ("" when none).
    std::string undo_label() const { return can_undo() ? m_undo.back().label : std::string(); }
    std::string redo_label() const { return can_redo() ? m_redo.back().label : std::string(); }
    // Moves the last step to the redo list and returns it (the caller writes each "before",
    // in reverse order). False when there is nothing to undo.
    bool take_undo(tsStep* out);
    // Moves the last undone step back and returns it (the caller writes each "after").
    bool take_redo(tsStep* out);

    // The processor reported parameter id with this value. When it is not the value this
    // history last left there, someone else changed it: every step (undo or redo) holding the
    // parameter is dropped.
    void reported(uint16_t id, bool global, uint32_t value);
    // Forgets everything (a preset take).
    void clear();

    size_t undo_count() const { return m_undo.size(); }
    size_t redo_count() const { return m_redo.size(); }
    const std::deque<tsStep>& undo_steps() const { return m_undo; }
    const std::deque<tsStep>& redo_steps() const { return m_redo; }

private:
    tsStep m_open;
    std::deque<tsStep> m_undo;
    std::deque<tsStep> m_redo;
    std::map<uint32_t, uint32_t> m_expected; // (id, global) -> the value we last left there
};
