/*
 * Keeps two stacks of closed steps and one open step that collects edits. record() fills the open
 * step; close_step() merges it into the newest undo step, pushes it or drops it; take_undo() and
 * take_redo() close it first and then move one step across. Beside the stacks, m_expected holds
 * the value last left in each parameter, which lets reported() tell an echo of our own write from
 * a change made elsewhere.
 */
#include "tcEditHistory.h"

#include <algorithm>

namespace {

// Compares position by position, so the same parameters edited in another order do not match.
// close_step() relies on this when it copies values by index.
bool same_params(const tcEditHistory::tsStep& a, const tcEditHistory::tsStep& b) {
    if (a.edits.size() != b.edits.size())
        return false;
    for (size_t i = 0; i < a.edits.size(); ++i) {
        if (a.edits[i].id != b.edits[i].id || a.edits[i].global != b.edits[i].global)
            return false;
    }
    return true;
}

bool holds(const tcEditHistory::tsStep& s, uint16_t id, bool global) {
    return std::any_of(s.edits.begin(), s.edits.end(), [&](const tcEditHistory::tsEdit& e) {
        return e.id == id && e.global == global;
    });
}

// Bit 16 keeps the two id spaces apart in one map: preset 0x0201 stays 0x00201, global 0x0201
// becomes 0x10201.
uint32_t key(uint16_t id, bool global) {
    return uint32_t(id) | (global ? 0x10000u : 0u);
}

} // namespace

void tcEditHistory::record(uint16_t id, bool global, uint32_t before, uint32_t after,
                           const std::string& name, uint32_t now) {
    if (m_open.edits.empty())
        m_open.label = name;
    m_open.last_ms = now;
    m_expected[key(id, global)] = after;
    for (tsEdit& e : m_open.edits) {
        if (e.id == id && e.global == global) {
            e.after = after;
            return;
        }
    }
    m_open.edits.push_back({id, global, before, after});
}

void tcEditHistory::close_step() {
    tsStep step;
    // Leaves m_open empty before any return below, so the next record() starts a new step with its
    // own label.
    std::swap(step, m_open);
    if (step.edits.empty())
        return;
    // Redo values were taken from a state that this newer edit has left.
    m_redo.clear();
    if (!m_undo.empty()) {
        tsStep& last = m_undo.back();
        // The unsigned difference stays right when the millisecond clock wraps. With steps ending
        // at 1000 and 1500 the gap is 500 and they merge; at 1501 they do not.
        if (same_params(last, step) && step.last_ms - last.last_ms <= MERGE_MS) {
            // Only "after" moves on: 5 to 7 merged with 7 to 9 becomes 5 to 9, so one undo returns
            // to 5.
            for (size_t i = 0; i < step.edits.size(); ++i)
                last.edits[i].after = step.edits[i].after;
            last.last_ms = step.last_ms;
            // A burst that came back to where it started is no step at all.
            if (std::all_of(last.edits.begin(), last.edits.end(),
                            [](const tsEdit& e) { return e.before == e.after; }))
                m_undo.pop_back();
            return;
        }
    }
    if (std::all_of(step.edits.begin(), step.edits.end(),
                    [](const tsEdit& e) { return e.before == e.after; }))
        return;
    m_undo.push_back(std::move(step));
    // The oldest steps give way once the limit is passed.
    while (m_undo.size() > MAX_STEPS)
        m_undo.pop_front();
}

bool tcEditHistory::take_undo(tsStep* out) {
    // Edits still gathering become the step to undo, or part of it.
    close_step();
    if (m_undo.empty())
        return false;
    *out = m_undo.back();
    // Set before the caller writes the values, so the processor's report of them counts as our
    // own.
    for (const tsEdit& e : out->edits)
        m_expected[key(e.id, e.global)] = e.before;
    m_redo.push_back(std::move(m_undo.back()));
    m_undo.pop_back();
    // An undone step never merges with the next edit.
    if (!m_undo.empty())
        m_undo.back().last_ms -= MERGE_MS + 1;
    return true;
}

bool tcEditHistory::take_redo(tsStep* out) {
    // If edits were still open, this clears the redo list and the call returns false.
    close_step();
    if (m_redo.empty())
        return false;
    *out = m_redo.back();
    for (const tsEdit& e : out->edits)
        m_expected[key(e.id, e.global)] = e.after;
    m_undo.push_back(std::move(m_redo.back()));
    m_redo.pop_back();
    // Moves the time back 501 ms: a step stamped 1000 becomes 499, so even an edit at 1000 is too
    // late to merge.
    m_undo.back().last_ms -= MERGE_MS + 1;
    return true;
}

void tcEditHistory::reported(uint16_t id, bool global, uint32_t value) {
    const auto it = m_expected.find(key(id, global));
    // The value we left there (a reconnect reports everything again): nothing was overwritten.
    if (it == m_expected.end() || it->second == value)
        return;
    // With the entry gone, further reports of this parameter are ignored until it is recorded
    // again.
    m_expected.erase(it);
    auto drop = [&](std::deque<tsStep>& steps) {
        // The whole step goes, including its edits of other parameters, so no step is ever
        // replayed in part.
        steps.erase(std::remove_if(steps.begin(), steps.end(),
                                   [&](const tsStep& s) { return holds(s, id, global); }),
                    steps.end());
    };
    drop(m_undo);
    drop(m_redo);
    // The open step's edit of it is overwritten as well.
    m_open.edits.erase(
        std::remove_if(m_open.edits.begin(), m_open.edits.end(),
                       [&](const tsEdit& e) { return e.id == id && e.global == global; }),
        m_open.edits.end());
}

void tcEditHistory::clear() {
    m_open = tsStep();
    m_undo.clear();
    m_redo.clear();
    m_expected.clear();
}
